// Save as Texture, for the window, the repaint loop and pelvane-convert
// alike. An image that is the header template and a texture of the
// template's length, or that is no picture at all, gives the bytes after
// its first 1078. A bitmap whose pixels are not all in its file is taken
// only when the user says so: a paint program may still be saving it. A picture of the
// template's size whose every colour the template's palette holds becomes
// a texture by colour, with no question; only when colours are missing is
// the user asked whether to match them or to keep an 8-bit bitmap's
// colour numbers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "core/HeaderTemplate.h"
#include "picture/ColourMatch.h"
#include "picture/TextureMaking.h"
#include "picture/TexturePreview.h"

namespace pelvane {

struct TextureQuestion {
    // "1,234 of the 65,536 pixels have colours that the header template's
    // palette lacks."
    std::string summary;
    // The summary, and what each answer does.
    std::string text;
    // In the order of the buttons; the first is the default, chosen by
    // Enter, and gives the right texture whenever there is one.
    std::vector<TextureAnswer> answers;
    // The picture's size, which OwnSize saves at ("Save at 128 × 128").
    int width = 0, height = 0;
    enum class Kind {
        ColoursMissing,  // some pixels' colours are not in the template's palette
        PixelsMissing,   // the bitmap's pixels are not all in its file: Cancel or AcceptDamaged
        OtherSize,       // a square picture of another size: Cancel or OwnSize
    };
    Kind kind = Kind::ColoursMissing;
    // For the colours question: the texture each answer makes, shown
    // before the answer is given and kept for the answer chosen. Null for
    // the other questions.
    std::shared_ptr<TexturePreview> preview = nullptr;
};

// What Save as Texture gives: the texture to write and what to tell the
// user of it, or why nothing is to be written.
struct TextureResult {
    enum class Refusal {
        None,       // the texture is made
        Cancelled,  // the question was answered with Cancel, or with an answer it did not offer
        WrongSize,  // a picture whose size is not the template's
        NoPalette,  // a picture, and a template without a palette
        Incomplete,  // a bitmap whose pixels are not all in its file, not accepted as it is
        Unreadable,  // bytes that begin as a bitmap does, but that no decoder takes
    };
    Refusal refusal = Refusal::None;
    // Why nothing is to be written ("This bitmap is 512 × 512 pixels; ...");
    // empty when the texture is made or the user cancelled.
    std::string reason;
    Bytes texture;
    // What the user is told after the texture was written: how many pixels
    // changed colour, and whether the bitmap's pixels were all there.
    std::vector<std::string> notes;
    // False for bytes that no decoder takes, whose texture is what follows
    // their first 1078.
    bool isPicture = false;
    int width = 0, height = 0;  // the picture's, where it has been decoded

    bool Made() const { return refusal == Refusal::None; }
};

// Asks Save as Texture's question and gives the answer.
using TextureAsk = std::function<TextureAnswer(const TextureQuestion&)>;

// Save as Texture's texture of `image` for the template, asking `ask` only
// when pixels are missing from the bitmap's file (first), or colours from
// the template's palette. A square picture of another size than the
// template's (see HeaderTemplate::OwnSquareSide) is made at its own size
// with the template's palette when `existingTexture` has that size, and
// otherwise only when the size question is answered OwnSize (its default
// is Cancel). Writes nothing: the caller writes the texture.
// `existingTexture` is the texture about to be replaced, or null when there
// is none; pixels of a colour that the template holds at several numbers
// keep its numbers (see MakeTexture). Throws FailureCode only for a failure of the machine (memory),
// never for what the image is.
// A long colour match tells `progress` how far it has come; when that
// cancels it, the result is Cancelled.
// `decoded`, when given, is the image decoded already (Decode); the image
// is decoded at most once either way.
TextureResult SaveAsTexture(const Bytes& image, const HeaderTemplate& headerTemplate, const Bytes* existingTexture,
                            const TextureAsk& ask, const MatchProgress& progress = {},
                            const DecodedPicture* decoded = nullptr);

// What a picture file holds against `texture`: the texture itself, when
// Save as Texture would make exactly it back by colour (whatever header
// holds it: another bit depth, palette or file layout, or the template's),
// or another picture (a repaint, another size, colours the palette lacks),
// or no picture at all. `headerTemplate` is the one in use; a texture of a
// square size of its own is looked at with the template at its size. The
// one rule for whether a bitmap beside a texture may be rewritten from it
// without losing paint. Throws FailureCode only for a failure of the
// machine (memory).
enum class HeldPicture { TheTexture, AnotherPicture, NoPicture };
HeldPicture WhatPictureHolds(const Bytes& file, const Bytes& texture, const HeaderTemplate& headerTemplate);

}  // namespace pelvane
