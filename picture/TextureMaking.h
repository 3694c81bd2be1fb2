// The texture an assessed image makes, by the answer to Save as Texture's
// question (or without one, by colour).
#pragma once

#include <cstddef>

#include "core/Bytes.h"
#include "picture/ColourMatch.h"
#include "picture/TextureAssessment.h"

namespace pelvane {

// The answers to Save as Texture's question, and the texture made without
// one (by colour, which is matching when no colour is missing).
// OwnSize answers the size question, asked of a square picture of another
// size than the template's: the texture is made at the picture's size.
// AcceptDamaged takes a bitmap whose pixels are not all in its file.
enum class TextureAnswer { MatchColours, MatchAndDither, KeepNumbers, Cancel, OwnSize, AcceptDamaged };

struct MadeTexture {
    Bytes texture;
    // The pixels whose colour changed: each took the nearest colour the
    // template's palette has, or kept its number, which shows another
    // colour in the template's palette.
    std::size_t changedPixels = 0;
    bool numbersKept = false;
    bool dithered = false;
    // The pixels of a colour that the template holds at several numbers,
    // whose number was chosen among them: the one the replaced texture had
    // there where that number has the colour, else the first.
    std::size_t equalColourPixels = 0;
};
// The texture for an assessed image and the answer (MatchColours where no
// question was asked; never Cancel). `existingTexture`, the texture about
// to be replaced (or null), gives the numbers of colours the template
// holds at several numbers, where the picture does not give them itself.
// Throws MatchCancelled when `progress` cancels the colour match.
MadeTexture MakeTexture(const Bytes& image, const TextureAssessment& assessment, TextureAnswer answer,
                        const Bytes* existingTexture = nullptr, const MatchProgress& progress = {});

}  // namespace pelvane
