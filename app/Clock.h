// The time of day as the status strip gives it when it says what was done.
#pragma once

#include <QString>
#include <QTime>

namespace pelvane {

inline QString ClockTime()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace pelvane
