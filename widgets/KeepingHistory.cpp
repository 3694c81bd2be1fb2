/*
 * Saves a texture's new bytes after first keeping its current bytes in the history. If keeping
 * that copy fails, the person is asked whether to save anyway.
 */
#include "widgets/KeepingHistory.h"

#include <QString>
#include <QStringList>

#include "core/FailureCode.h"
#include "core/History.h"
#include "widgets/Prompter.h"

namespace pelvane {

bool ReplaceKeepingHistory(const TextureHistory& history, const std::string& texture, const Bytes& bytes,
                           Prompter& prompter, QWidget* parent)
{
    try {
        history.KeepCurrent(texture, &bytes);
    } catch (const FailureCode& failure) {
        const QString text = QString::fromStdString("No copy of \"" + texture + "\" could be kept in the history: "
                                                    + failure.Description + "\n\nSave without keeping a copy?");
        // No is the default: Enter must not lose the texture's old bytes.
        if (prompter.Ask(parent, text, QString::fromUtf8(NoCopyQuestion), {QStringLiteral("Yes"), QStringLiteral("No")}, 1)
            != 0)
            return false;
    }
    // Reached only when KeepCurrent succeeded or the answer was Yes (index 0). Any other answer
    // returns false before this line, and nothing is written.
    history.Replace(texture, bytes, false);
    return true;
}

}  // namespace pelvane
