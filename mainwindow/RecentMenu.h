// Tools, Open Recent's submenu: the files opened last, the most recent
// first, listed afresh each time it opens. One that has gone is taken off
// the list, saying so.
#pragma once

#include <QMenu>
#include <QString>

namespace pelvane {

class Preferences;
class Prompter;

class RecentMenu : public QMenu {
    Q_OBJECT
public:
    // A file chosen that has gone is said through `prompter`.
    RecentMenu(Preferences& preferences, Prompter& prompter, QWidget* parent);

signals:
    // A file still there was chosen.
    void chosen(const QString& path);

private:
    void Fill();

    Preferences& preferences_;
    Prompter& prompter_;
};

}  // namespace pelvane
