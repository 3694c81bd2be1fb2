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
// Runs a command of a window: a failure it does not catch itself, or
// running out of memory, is shown in the "I/O Error" box and the program
// goes on.
void RunReported(Prompter& prompter, QWidget* parent, const std::function<void()>& command);

}  // namespace pelvane
