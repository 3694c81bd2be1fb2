// Save as Texture's sentences to the user: its questions, its refusals and
// the notes on a texture written, in the user's language where the
// program has loaded a catalogue (pelvane-convert loads none: English).
#pragma once

#include <string>
#include <vector>

#include "core/HeaderTemplate.h"
#include "picture/TextureAssessment.h"
#include "picture/TextureMaking.h"

namespace pelvane {

struct QuestionText {
    std::string summary;  // what the question is about
    std::string text;     // the summary, and what each answer does
};

// A bitmap whose pixels are not all in its file: the question (Save
// Anyway or Cancel), and the refusal where it is not taken.
QuestionText PixelsMissingQuestion(const TextureAssessment& a);
std::string PixelsMissingRefusal(const TextureAssessment& a);
// Colours that the template's palette lacks: the question, which offers
// Keep numbers too where the picture has numbers (a.hasNumbers).
QuestionText ColoursMissingQuestion(const TextureAssessment& a);
// A square picture of `side` pixels, of another size than the template's.
QuestionText OtherSizeQuestion(const TextureAssessment& a, int side);

// Why nothing is saved: a picture of the wrong size, a template without a
// palette, bytes that begin as a bitmap does but that no decoder takes.
std::string WrongSizeRefusal(const TextureAssessment& a);
std::string NoPaletteRefusal(const HeaderTemplate& headerTemplate);
std::string UnreadableRefusal(const TextureAssessment& a);

// What the user is told of the texture written: a picture taken at a
// smaller size, the pixels that changed colour or number, and a bitmap's
// pixels that were past its palette or not in its file.
std::vector<std::string> TextureNotes(const TextureAssessment& a, const MadeTexture& made);

}  // namespace pelvane
