#include "app/KeepingHistory.h"

#include <optional>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "core/FailureCode.h"
#include "core/History.h"
#include "widgets/Prompter.h"

namespace pelvane {

bool ReplaceKeepingHistory(const TextureHistory& history, const std::string& texture, const Bytes& bytes,
                           Prompter& prompter, QWidget* parent)
{
    std::optional<FailureCode> noCopy;
    {
        // The copy and the replacement under one lock, so that no other
        // writer's version comes between them unkept. The question waits
        // outside it: no other writer is to wait for the user.
        const TextureLocks locked = history.Lock({texture});
        try {
            history.KeepCurrent(texture, &bytes);
        } catch (const FailureCode& failure) {
            noCopy = failure;
        }
        if (!noCopy) {
            history.Replace(texture, bytes, false);
            return true;
        }
    }
    const QString text = QCoreApplication::translate("pelvane::KeepingHistory",
                                                     "No copy of \"%1\" could be kept in the history: %2\n\n"
                                                     "Save without keeping a copy?")
                             .arg(QString::fromStdString(texture), QString::fromStdString(noCopy->Description));
    // No is the default: Enter must not lose the texture's old bytes.
    if (prompter.Ask(parent, text, NoCopyQuestion,
                     {QCoreApplication::translate("pelvane::KeepingHistory", "Yes"),
                      QCoreApplication::translate("pelvane::KeepingHistory", "No")},
                     1)
        != 0)
        return false;
    history.Replace(texture, bytes, false);
    return true;
}

}  // namespace pelvane
