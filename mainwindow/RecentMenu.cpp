#include "mainwindow/RecentMenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

#include "picture/Paths.h"

#include "app/Preferences.h"
#include "widgets/Look.h"
#include "widgets/Prompter.h"

namespace pelvane {

RecentMenu::RecentMenu(Preferences& preferences, Prompter& prompter, QWidget* parent)
    : QMenu(parent), preferences_(preferences), prompter_(prompter)
{
    setObjectName(QStringLiteral("mRecentFiles"));
    setFont(WindowFont());  // a popup is a window of its own and inherits no font
    connect(this, &QMenu::aboutToShow, this, &RecentMenu::Fill);
    Fill();
}

void RecentMenu::Fill()
{
    clear();
    const QStringList files = preferences_.RecentFiles();
    if (files.isEmpty()) {
        addAction(tr("No recent files"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // Kept as text that gives a name's bytes back, also a name that is
        // not UTF-8, which is shown as well as text can show it.
        const std::string name = PathOfText(path);
        QAction* action =
            addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QDir::toNativeSeparators(FromPath(name))));
        action->setObjectName(QStringLiteral("mRecent%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, path, name] {
            struct stat st {};
            if (::stat(name.c_str(), &st) == 0)
                return emit chosen(path);
            preferences_.RemoveRecentFile(path);
            prompter_.ShowMessage(parentWidget(),
                                  tr("%1 is no longer there; it was taken off the list.")
                                      .arg(QDir::toNativeSeparators(FromPath(name))),
                                  tr("Open Recent"));
        });
    }
}

}  // namespace pelvane

#include "moc_RecentMenu.cpp"
