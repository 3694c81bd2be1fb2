/*
 * Builds the Edits dialog: a four-column list of the paint program edits going on and a Stop
 * Editing button. Fill rebuilds the rows from PaintEdits on every editsChanged and keeps the
 * chosen row by the bitmap path stored in column 0's user data; Stop hands that path back to
 * PaintEdits::Stop. The dialog is deleted once closed.
 */
#include "mainwindow/EditsWindow.h"

#include <vector>

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/PaintEdits.h"
#include "core/Names.h"
#include "picture/Paths.h"
#include "widgets/Look.h"

namespace pelvane {

namespace {

// Gives the State column's text; the empty text after the switch is reached only for a value that
// is none of the listed states.
QString StateText(PaintEdits::State state)
{
    switch (state) {
    case PaintEdits::State::Started:
        return EditsWindow::tr("no save yet");
    case PaintEdits::State::TakenBack:
        return EditsWindow::tr("taken back");
    case PaintEdits::State::Matched:
        return EditsWindow::tr("taken back, colours matched");
    case PaintEdits::State::Asking:
        return EditsWindow::tr("waiting for your answer");
    case PaintEdits::State::NotPutBack:
        return EditsWindow::tr("not put back (cancelled)");
    case PaintEdits::State::Failed:
        return EditsWindow::tr("could not be put back");
    case PaintEdits::State::Reloaded:
        return EditsWindow::tr("reloaded");
    }
    return {};
}

}  // namespace

EditsWindow::EditsWindow(PaintEdits& edits, QWidget* parent) : QDialog(parent), edits_(edits)
{
    setObjectName(QStringLiteral("EditsWindow"));
    setWindowTitle(tr("Edits in the Paint Program"));
    setFont(WindowFont());
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    lstEdits = new QTreeWidget(this);
    lstEdits->setObjectName(QStringLiteral("lstEdits"));
    lstEdits->setRootIsDecorated(false);
    lstEdits->setHeaderLabels({tr("Bitmap"), tr("Texture"), tr("Last save"), tr("State")});
    lstEdits->setAccessibleName(tr("Edits going on"));
    lstEdits->setMinimumSize(560, 160);
    layout->addWidget(lstEdits);

    auto* buttons = new QDialogButtonBox(this);
    cmdStop = buttons->addButton(tr("&Stop Editing"), QDialogButtonBox::ActionRole);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setAutoDefault(false);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    layout->addWidget(buttons);

    connect(cmdStop, &QPushButton::clicked, this, [this] {
        // The path comes from the user data, not from the shown text, which has native separators;
        // ToPath turns it back into a path.
        if (const QTreeWidgetItem* item = lstEdits->currentItem())
            edits_.Stop(ToPath(item->data(0, Qt::UserRole).toString()));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // After clear() the current item is null, so the button is disabled until a row is chosen.
    connect(lstEdits, &QTreeWidget::currentItemChanged, this,
            [this](const QTreeWidgetItem* item) { cmdStop->setEnabled(item != nullptr); });
    connect(&edits_, &PaintEdits::editsChanged, this, &EditsWindow::Fill);
    Fill();
    // Beside the main window, where the screen has room for it.
    if (parent)
        move(parent->frameGeometry().topRight() + QPoint(9, 0));
    KeepOnScreen(this);
}

void EditsWindow::Fill()
{
    // Read before clear(), which deletes the items; an empty text matches no row.
    const QString chosen = lstEdits->currentItem() ? lstEdits->currentItem()->data(0, Qt::UserRole).toString()
                                                    : QString();
    lstEdits->clear();
    for (const PaintEdits::EditedFile& edit : edits_.Edits()) {
        auto* item = new QTreeWidgetItem(lstEdits);
        item->setText(0, QDir::toNativeSeparators(FromPath(edit.bitmap)));
        // An empty texture means the edit is of the opened picture itself; otherwise only the
        // texture's file name is shown.
        item->setText(1, edit.texture.empty() ? tr("(the picture itself)") : FromPath(FileName(edit.texture)));
        item->setText(2, edit.lastSave);
        item->setText(3, StateText(edit.state));
        item->setData(0, Qt::UserRole, FromPath(edit.bitmap));
        // The edit chosen before the refill is chosen again when it is still listed.
        if (item->data(0, Qt::UserRole).toString() == chosen)
            lstEdits->setCurrentItem(item);
    }
    // When that edit has gone, or none was chosen, the first row is chosen, so Stop has a target
    // whenever the list is not empty.
    if (!lstEdits->currentItem() && lstEdits->topLevelItemCount() > 0)
        lstEdits->setCurrentItem(lstEdits->topLevelItem(0));
    cmdStop->setEnabled(lstEdits->currentItem() != nullptr);
    // Refit after every fill, since paths and states change length.
    for (int column = 0; column < lstEdits->columnCount(); ++column)
        lstEdits->resizeColumnToContents(column);
}

}  // namespace pelvane

#include "moc_EditsWindow.cpp"
