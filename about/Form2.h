// The About box: the program's name and version, and what it does.
#pragma once

#include <QString>
#include <QWidget>

namespace pelvane {

// The contact line below the notice "see README.md", for a program that lies
// in `programFolder`: installed, it says where the README is, in the
// documentation folder beside bin/ (/usr/share/doc/pelvane for
// /usr/bin/pelvane); elsewhere the README.md beside the sources is meant.
QString ContactLine(const QString& programFolder);

// Form2 is the About box.
class Form2 : public QWidget {
    Q_OBJECT
public:
    // Closes itself for good: the next showing creates it anew.
    explicit Form2(QWidget* main);
};

}  // namespace pelvane
