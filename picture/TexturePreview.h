// What each answer to Save as Texture's colours question makes, worked out
// once and kept, on any thread, for the question's preview and the answer.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include <QImage>

#include "core/Bytes.h"
#include "picture/TextureAssessment.h"
#include "picture/TextureMaking.h"

namespace pelvane {

// What each answer to the colours question makes of an assessed picture,
// worked out when first wanted and then kept, so that the pictures shown
// with the question are the textures the answers write, made once. Any
// thread may ask; a texture being made on one is waited for on another.
class TexturePreview {
public:
    // `existingTexture` as MakeTexture takes it; copied.
    TexturePreview(TextureAssessment assessment, const Bytes* existingTexture);

    const TextureAssessment& Assessment() const { return assessment_; }
    // The answers the question offers that make a texture, in its order:
    // MatchColours, MatchAndDither, and KeepNumbers for an 8-bit bitmap.
    std::vector<TextureAnswer> Answers() const;
    // The texture `answer` makes (one of Answers()). Throws MatchCancelled
    // when `progress` cancels it; it is then made anew when next wanted.
    const MadeTexture& Made(TextureAnswer answer, const MatchProgress& progress = {});
    bool IsMade(TextureAnswer answer) const;
    // That texture as a picture: its numbers on the template's palette,
    // top row first (QImage::Format_Indexed8).
    QImage Picture(TextureAnswer answer);
    // The picture as it was painted (taken to the template's size), and a
    // byte for each of its pixels, top row first: 1 where the template's
    // palette lacks the pixel's colour, else 0.
    QImage Painted() const;
    const std::vector<unsigned char>& Lacking() const { return lacking_; }

private:
    static std::size_t Slot(TextureAnswer answer);

    TextureAssessment assessment_;
    std::optional<Bytes> existing_;
    std::vector<unsigned char> lacking_;
    // One maker at a time for each answer; a texture cut short by a cancel
    // is made anew by the next to want it (which std::call_once does not
    // promise after an exception everywhere).
    std::mutex making_[3];
    MadeTexture made_[3];
    std::atomic<bool> done_[3] = {false, false, false};
};

}  // namespace pelvane
