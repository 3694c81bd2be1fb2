// Tools, Open Recent's submenu: the files opened last, the most recent
// first, listed afresh each time it opens.
#pragma once

#include <QMenu>
#include <QString>

namespace pelvane {

class Preferences;

class RecentMenu : public QMenu {
    Q_OBJECT
public:
    RecentMenu(Preferences& preferences, QWidget* parent);

signals:
    // A file still there was chosen.
    void chosen(const QString& path);
    // A file chosen had gone; it was taken off the list.
    void gone(const QString& path);

private:
    void Fill();

    Preferences& preferences_;
};

}  // namespace pelvane
