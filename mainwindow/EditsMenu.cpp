/*
 * Rebuilds the Stop Editing submenu from PaintEdits on every editsChanged: one action per edit,
 * which stops that bitmap's edit, and Stop All when there are at least two. The menu's action is
 * disabled while there are no edits.
 */
#include "mainwindow/EditsMenu.h"

#include <vector>

#include <QAction>
#include <QDir>

#include "app/PaintEdits.h"
#include "picture/Paths.h"
#include "widgets/Look.h"

namespace pelvane {

EditsMenu::EditsMenu(PaintEdits& edits, QAction* action, QWidget* parent)
    : QMenu(parent), edits_(edits), action_(action)
{
    setObjectName(QStringLiteral("mStopEditFiles"));
    setFont(WindowFont());  // a popup is a window of its own and inherits no font
    action_->setMenu(this);
    connect(&edits_, &PaintEdits::editsChanged, this, &EditsMenu::Fill);
    Fill();
}

void EditsMenu::Fill()
{
    // Removes the previous fill's actions, so each edit appears once.
    clear();
    const std::vector<PaintEdits::EditedFile> edits = edits_.Edits();
    action_->setEnabled(!edits.empty());
    int number = 0;
    for (const PaintEdits::EditedFile& edit : edits) {
        // A name's own "&" is no Alt key.
        QString caption = QDir::toNativeSeparators(FromPath(edit.bitmap)).replace(u'&', QStringLiteral("&&"));
        // Only the first nine edits get an Alt key, "&1 " to "&9 "; the tenth and later show the
        // bare name but still get numbered object names, such as mStopEdit10.
        if (++number <= 9)
            caption = QStringLiteral("&%1 ").arg(number) + caption;
        QAction* stop = addAction(caption);
        stop->setObjectName(QStringLiteral("mStopEdit%1").arg(number));
        // The bitmap is captured by value, so the action stops that file even after the edits list
        // changes.
        connect(stop, &QAction::triggered, &edits_, [this, bitmap = edit.bitmap] { edits_.Stop(bitmap); });
    }
    if (edits.size() > 1) {
        addSeparator();
        QAction* all = addAction(tr("Stop &All"));
        all->setObjectName(QStringLiteral("mStopEditAll"));
        connect(all, &QAction::triggered, &edits_, &PaintEdits::StopAll);
    }
}

}  // namespace pelvane

#include "moc_EditsMenu.cpp"
