// How a failure reaches the person at the screen: the "I/O Error" box.
#pragma once

#include <functional>

#include <QString>

#include "widgets/Translations.h"

class QWidget;

namespace pelvane {

class FailureCode;
class Prompter;

inline const LaterText ErrorTitle = PELVANE_LATER("pelvane::Failures", "I/O Error");

// "Error N: description", the line a failure is reported with.
QString FailureText(const FailureCode& failure);
// What a command that runs out of memory reports.
FailureCode NotEnoughMemory();
// Shows the failure in the "I/O Error" box.
void ReportFailure(Prompter& prompter, QWidget* parent, const FailureCode& failure);
// Runs a window's command, reporting its failure in the "I/O Error" box: a
// FailureCode, or running out of memory (NotEnoughMemory), which nothing
// lets escape into Qt's event loop. False when it failed.
bool RunReportingFailure(Prompter& prompter, QWidget* parent, const std::function<void()>& command);

}  // namespace pelvane
