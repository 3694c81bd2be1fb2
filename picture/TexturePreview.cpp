/*
 * Keeps one assessed picture and, for each of the three answers that make a texture, a texture
 * made on first demand in its own slot. Each slot has its own mutex and an atomic flag that marks
 * it done. The constructor copies the replaced texture and records, per pixel, whether the
 * template's palette lacks its colour. Made fills a slot, and Picture turns the slot's texture
 * into an indexed image, top row first.
 */
#include "picture/TexturePreview.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "picture/ColourTable.h"

namespace pelvane {

TexturePreview::TexturePreview(TextureAssessment assessment, const Bytes* existingTexture)
    : assessment_(std::move(assessment))
{
    if (existingTexture)
        existing_ = *existingTexture;
    const TextureAssessment& a = assessment_;
    const QImage& picture = a.picture;
    lacking_.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            // An indexed picture's byte is the colour number itself; otherwise colourOfPixel is
            // read at the pixel's reading-order position, which lacking_.size() equals here
            // because one entry is pushed per pixel.
            const std::size_t colour = a.indexed ? row[x] : a.colourOfPixel[lacking_.size()];
            lacking_.push_back(a.numbers[colour] == NotHeld);
        }
    }
}

std::vector<TextureAnswer> TexturePreview::Answers() const
{
    std::vector<TextureAnswer> answers = {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither};
    if (assessment_.hasNumbers)
        answers.push_back(TextureAnswer::KeepNumbers);
    return answers;
}

std::size_t TexturePreview::Slot(TextureAnswer answer)
{
    switch (answer) {
    case TextureAnswer::MatchColours:
        return 0;
    case TextureAnswer::MatchAndDither:
        return 1;
    case TextureAnswer::KeepNumbers:
        return 2;
    default:
        throw std::invalid_argument("only Match colours, Match and dither and Keep numbers make a texture");
    }
}

const MadeTexture& TexturePreview::Made(TextureAnswer answer, const MatchProgress& progress)
{
    const std::size_t slot = Slot(answer);
    // The lock is taken before done_ is checked, so a second caller waits for the first maker. If
    // MakeTexture throws, done_ stays false and the lock is released, so the next call makes the
    // texture anew.
    const std::lock_guard<std::mutex> making(making_[slot]);
    if (!done_[slot]) {
        made_[slot] = MakeTexture(Bytes(), assessment_, answer, existing_ ? &*existing_ : nullptr, progress);
        // done_ is set only after made_ is assigned, so IsMade never reports a slot whose texture
        // is still being written.
        done_[slot] = true;
    }
    return made_[slot];
}

bool TexturePreview::IsMade(TextureAnswer answer) const
{
    // Reads the atomic flag without taking the lock; Slot throws invalid_argument for Cancel,
    // OwnSize and AcceptDamaged.
    return done_[Slot(answer)];
}

QImage TexturePreview::Picture(TextureAnswer answer)
{
    const Bytes& texture = Made(answer).texture;
    const int width = assessment_.width, height = assessment_.height;
    QImage picture(width, height, QImage::Format_Indexed8);
    // A null QImage means the pixel buffer could not be allocated.
    if (picture.isNull())
        throw std::bad_alloc();
    picture.setColorTable(ColourTable(assessment_.templatePalette));
    const std::size_t stride = TextureRowBytes(width);
    for (int y = 0; y < height; ++y)
        std::copy_n(texture.data() + stride * static_cast<std::size_t>(height - 1 - y), width, picture.scanLine(y));
    return picture;
}

QImage TexturePreview::Painted() const
{
    return assessment_.picture;
}

}  // namespace pelvane
