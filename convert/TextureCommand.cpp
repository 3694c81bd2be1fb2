/*
 * Turns a bitmap file into texture bytes by running SaveAsTexture. Its questions are answered from
 * the command-line options, and each refusal becomes a thrown FailureCode that names the option
 * that would let the file through. The ask callback records the message of a question it declines
 * in `unanswered`, and that message is thrown when SaveAsTexture ends cancelled or incomplete. The
 * progress callback draws a percentage line only on a terminal, and only after half a second.
 */
#include "convert/TextureCommand.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <iostream>
#include <optional>
#include <ostream>
#include <unistd.h>

#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/Text.h"
#include "picture/SaveAsTexture.h"

namespace pelvane::convert {

namespace {

TextureAnswer AnswerFor(MissingColours missingColours)
{
    switch (missingColours) {
    case MissingColours::Match:
        return TextureAnswer::MatchColours;
    case MissingColours::Dither:
        return TextureAnswer::MatchAndDither;
    case MissingColours::KeepNumbers:
        return TextureAnswer::KeepNumbers;
    case MissingColours::Refuse:
        break;
    }
    // Refuse, and any value outside the enum, give Cancel, which ask reads as no colour option
    // given.
    return TextureAnswer::Cancel;
}

}  // namespace

Bytes ToTexture(const std::string& input, const std::string& output, const HeaderTemplate& headerTemplate,
                const TextureOptions& options, std::ostream& err)
{
    const TextureAnswer missingColours = AnswerFor(options.missingColours);
    const Bytes image = ReadWholeFile(input);
    const std::optional<Bytes> existing = TextureToReplace(output, headerTemplate);
    // Holds the advice for a declined question, so that the advice, not a generic message, is what
    // gets thrown.
    std::optional<FailureCode> unanswered;
    const auto ask = [&](const TextureQuestion& question) {
        if (question.kind == TextureQuestion::Kind::OtherSize) {
            if (options.ownSize)
                return TextureAnswer::OwnSize;
            // A 512 by 256 picture gives "512x256", ready to pass to pelvane-header --size.
            const std::string size = std::to_string(question.width) + "x" + std::to_string(question.height);
            unanswered = Refusal(question.summary + " Nothing was written; use --own-size to write a texture of its "
                                 "size with the template's palette, or make a template of its size with "
                                 "pelvane-header --size " + size + " and pass it with --template.");
            return TextureAnswer::Cancel;
        }
        if (question.kind == TextureQuestion::Kind::PixelsMissing) {
            if (options.acceptDamaged)
                return TextureAnswer::AcceptDamaged;
            unanswered = Refusal(question.summary
                                 + " Nothing was written; use --accept-damaged to convert it with the missing pixels "
                                   "colour 0.");
            return TextureAnswer::Cancel;
        }
        // --keep-numbers is advised only when SaveAsTexture offers KeepNumbers among this
        // question's answers.
        const bool hasNumbers = std::count(question.answers.begin(), question.answers.end(),
                                           TextureAnswer::KeepNumbers) != 0;
        // Any other question is about missing colours: with no colour option it is refused, and
        // KeepNumbers that is not offered is refused rather than passed on.
        if (missingColours == TextureAnswer::Cancel)
            unanswered = Refusal(question.summary
                                 + " Nothing was written; use --match-colours to give them the nearest colour the "
                                   "palette has, --dither to dither them from its colours"
                                 + (hasNumbers ? ", or --keep-numbers to keep each pixel's palette number."
                                               : " (--keep-numbers is for 8-bit bitmaps only)."));
        else if (missingColours == TextureAnswer::KeepNumbers && !hasNumbers)
            unanswered = Refusal("is not an 8-bit bitmap and has no palette numbers to keep; "
                                 "--match-colours gives its pixels the nearest colour the palette has");
        // Once a refusal is recorded the answer is Cancel; otherwise the option's own answer goes
        // back.
        return unanswered ? TextureAnswer::Cancel : missingColours;
    };
    // Nothing for a short run; on a terminal, a line that counts a long one.
    const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO);
    const auto started = std::chrono::steady_clock::now();
    bool counting = false;
    const auto progress = [&](int done, int total) {
        // For done 3 of total 4 the line shows 75%; max(total, 1) keeps a total of 0 from dividing
        // by zero, and 100LL keeps the product from overflowing int.
        if (!terminal || std::chrono::steady_clock::now() - started < std::chrono::milliseconds(500))
            return true;
        err << "\rpelvane-convert: " << EscapeControls(input) << ": matching colours, "
            << (100LL * done / std::max(total, 1)) << "%" << std::flush;
        // Marks that a line was drawn, so that it is erased once SaveAsTexture returns.
        counting = true;
        return true;
    };
    TextureResult result = SaveAsTexture(image, headerTemplate, existing ? &*existing : nullptr, ask, progress);
    // "\r" returns to the line's start and "\033[K" clears it, so notes and errors do not follow
    // the percentage.
    if (counting)
        err << "\r\033[K" << std::flush;
    switch (result.refusal) {
    case TextureResult::Refusal::None:
        break;
    case TextureResult::Refusal::Cancelled:
    case TextureResult::Refusal::Incomplete:
        // With no recorded advice, for example when SaveAsTexture stops without asking, the
        // message is "was not converted".
        throw unanswered.value_or(Refusal("was not converted"));
    case TextureResult::Refusal::Unreadable:
        throw Refusal(result.reason);
    case TextureResult::Refusal::WrongSize:
        // Uses the picture's own width and height from the result to build the pelvane-header
        // advice.
        throw Refusal(result.reason + " Make a template of its size with pelvane-header --size "
                      + std::to_string(result.width) + "x" + std::to_string(result.height)
                      + " and pass it with --template.");
    case TextureResult::Refusal::NoPalette:
        throw Refusal(result.reason);
    }
    // The window would keep the bytes after the first 1078 of anything; a
    // script is better told.
    if (!result.isPicture)
        throw Refusal(image.empty() ? "is empty" : "is not a picture");
    for (const std::string& note : result.notes)
        err << "pelvane-convert: " << EscapeControls(input) << ": note: " << note << "\n";
    return std::move(result.texture);
}

}  // namespace pelvane::convert
