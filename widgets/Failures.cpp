/*
 * Turns a FailureCode into the line "Error N: description" and shows it through the Prompter under
 * the "I/O Error" title. RunReportingFailure wraps a command so that a FailureCode or
 * std::bad_alloc raised by it becomes that box and a false result, and does not propagate as an
 * exception.
 */
#include "widgets/Failures.h"

#include <cerrno>
#include <new>

#include <QCoreApplication>

#include "core/FailureCode.h"
#include "widgets/Prompter.h"

namespace pelvane {

QString FailureText(const FailureCode& failure)
{
    return QCoreApplication::translate("pelvane::Failures", "Error %1: %2").arg(failure.Number).arg(QString::fromStdString(failure.Description));
}

FailureCode NotEnoughMemory()
{
    return FailureCode(ENOMEM, QCoreApplication::translate("pelvane::Failures", "Not enough memory for the whole file")
                                   .toStdString());
}

void ReportFailure(Prompter& prompter, QWidget* parent, const FailureCode& failure)
{
    prompter.ShowMessage(parent, FailureText(failure), ErrorTitle);
}

bool RunReportingFailure(Prompter& prompter, QWidget* parent, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const FailureCode& failure) {
        ReportFailure(prompter, parent, failure);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc carries no number or text, so it is reported as ENOMEM with the
        // translated message.
        ReportFailure(prompter, parent, NotEnoughMemory());
    }
    return false;
}

}  // namespace pelvane
