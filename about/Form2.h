// The About box: the program's name and version, and what it does.
#pragma once

#include <QWidget>

namespace pelvane {

class Form2 : public QWidget {
    Q_OBJECT
public:
    // Closes itself for good: the next showing creates it anew.
    explicit Form2(QWidget* main);
};

}  // namespace pelvane
