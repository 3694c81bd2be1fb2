// A long colour match in a window: a progress box with Cancel, shown only
// once the match has taken half a second, so that short ones show nothing.
#pragma once

#include <chrono>
#include <memory>

#include <QElapsedTimer>

#include "picture/ColourMatch.h"

class QProgressDialog;
class QWidget;

namespace pelvane {

class MatchProgressBox {
public:
    static constexpr std::chrono::milliseconds ShownAfter{500};

    explicit MatchProgressBox(QWidget* parent, std::chrono::milliseconds shownAfter = ShownAfter);
    ~MatchProgressBox();
    MatchProgressBox(const MatchProgressBox&) = delete;
    MatchProgressBox& operator=(const MatchProgressBox&) = delete;

    // What the match is to tell: false once Cancel has been pressed.
    MatchProgress Progress();

private:
    bool Told(int done, int total);

    QWidget* parent_;
    std::chrono::milliseconds shownAfter_;
    QElapsedTimer started_;
    std::unique_ptr<QProgressDialog> box_;
};

}  // namespace pelvane
