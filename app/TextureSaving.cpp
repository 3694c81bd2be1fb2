/*
 * Runs SaveAsTexture with a callback that answers its questions, then writes the texture through
 * ReplaceKeepingHistory so the old bytes enter the history first. With `kept`, the call serves an
 * edit in the paint program: a stored answer is reused where the question offers it, a
 * PixelsMissing question cancels without asking, and an Incomplete refusal gives nothing without a
 * message. Other refusals show their reason. Success gives the texture and its notes.
 */
#include "app/TextureSaving.h"

#include <algorithm>

#include <QCoreApplication>
#include <QStringList>

#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/History.h"
#include "app/KeepingHistory.h"
#include "widgets/MatchProgressBox.h"
#include "widgets/Prompter.h"

namespace pelvane {

std::optional<SavedTexture> SaveTextureAsked(QWidget* parent, Prompter& prompter, const TextureHistory& history,
                                             const HeaderTemplate& headerTemplate, const std::string& target,
                                             const Bytes& image, std::optional<TextureAnswer>* kept,
                                             const QString& asked, const DecodedPicture* decoded,
                                             const std::function<void()>& asking)
{
    const QString title =
        asked.isEmpty() ? QCoreApplication::translate("pelvane::TextureSaving", "Save as Texture") : asked;
    // The bytes already at `target`, if any, are passed to SaveAsTexture as a pointer, or null
    // when there are none.
    const std::optional<Bytes> existing = TextureToReplace(target, headerTemplate);
    MatchProgressBox progress(parent);
    const TextureResult result = SaveAsTexture(
        image, headerTemplate, existing ? &*existing : nullptr, [&](const TextureQuestion& question) {
            // An answer kept for the rest of an edit in the paint program,
            // where this question offers it.
            if (kept && *kept && std::count(question.answers.begin(), question.answers.end(), **kept) != 0)
                return **kept;
            // A save still being written is not taken back: a later whole save will be.
            if (kept && question.kind == TextureQuestion::Kind::PixelsMissing)
                return TextureAnswer::Cancel;
            // Called just before the question is shown.
            if (asking)
                asking();
            const TextureAnswer answer = prompter.AskTexture(parent, question, title);
            // Only answers to a ColoursMissing question are kept for the edit, and Cancel is never
            // kept.
            if (kept && answer != TextureAnswer::Cancel && question.kind == TextureQuestion::Kind::ColoursMissing)
                *kept = answer;
            return answer;
        },
        progress.Progress(), decoded);
    // A cancel, or an edit's save not yet complete, ends quietly with nothing written.
    if (result.refusal == TextureResult::Refusal::Cancelled
        || (kept && result.refusal == TextureResult::Refusal::Incomplete))
        return std::nullopt;
    if (!result.Made()) {
        prompter.ShowMessage(parent, QString::fromStdString(result.reason), title);
        return std::nullopt;
    }
    // When the replace fails or the user declines it, nothing is reported as written.
    if (!ReplaceKeepingHistory(history, target, result.texture, prompter, parent))
        return std::nullopt;
    QStringList notes;
    for (const std::string& note : result.notes)
        notes << QString::fromStdString(note);
    // The notes are joined with single spaces into one message, which is empty when there are
    // none.
    return SavedTexture{result.texture, notes.join(u' ')};
}

}  // namespace pelvane
