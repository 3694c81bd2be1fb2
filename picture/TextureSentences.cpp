/*
 * Builds Save as Texture's texts from an assessment and a made texture. Every text passes through
 * Translated, which looks it up in the "pelvane::SaveAsTexture" context and then fills in its
 * placeholders. QT_TRANSLATE_NOOP only marks the literals for extraction and leaves them
 * untranslated where they are written. Each question's full text begins with its summary and adds
 * what each answer does. Refusals and notes are plain strings.
 */
#include "picture/TextureSentences.h"

#include <cstdint>

#include <QCoreApplication>

#include "picture/Counts.h"

namespace pelvane {

namespace {

// One of Save as Texture's texts, in the user's language where the program
// has loaded a catalogue (pelvane-convert loads none: English), each %1 to
// %9 in it replaced by that one of `args`, in one pass and byte for byte:
// what an argument holds (a "%2" of its own, bytes that are not UTF-8) is
// kept as it is.
std::string Translated(const char* source, const std::vector<std::string>& args = {})
{
    // The scan below works on the UTF-8 bytes; '%' and digits are single bytes there, so a
    // placeholder is never split from its digit.
    const std::string text = QCoreApplication::translate("pelvane::SaveAsTexture", source).toStdString();
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only '%' followed by a digit 1 to 9 counts as a placeholder; "%0", "%%" and a final '%'
        // are copied as they stand.
        const bool placeholder = i + 1 < text.size() && text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9';
        const std::size_t number = placeholder ? static_cast<std::size_t>(text[i + 1] - '0') : 0;
        // A placeholder numbered past args is copied unchanged: "%3" with two args stays "%3".
        // Arguments go straight into result and are never rescanned.
        if (number != 0 && number <= args.size()) {
            result += args[number - 1];
            // Skips the digit that was just consumed.
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// A count in the texts' language.
std::string WithThousands(std::uint64_t n)
{
    return CountText(n).toStdString();
}

std::string MissingColoursText(const TextureAssessment& a)
{
    return Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                        "%1 of the %2 pixels have colours that the header template's palette lacks."),
                      {WithThousands(a.missingPixels), WithThousands(std::uint64_t(a.width) * std::uint64_t(a.height))});
}

std::string ScaleText(const TextureAssessment& a)
{
    // Indexed directly by a.scale, so a note exists only for scales 2, 3 and 4; the two empty
    // entries hold the places of 0 and 1.
    static const char* const texts[] = {
        "", "",
        QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                          "This bitmap is %1 × %2 pixels, twice the texture's size both ways; it was taken at half "
                          "size, each block of pixels becoming their mean colour."),
        QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                          "This bitmap is %1 × %2 pixels, three times the texture's size both ways; it was taken at "
                          "a third of its size, each block of pixels becoming their mean colour."),
        QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                          "This bitmap is %1 × %2 pixels, four times the texture's size both ways; it was taken at "
                          "a quarter of its size, each block of pixels becoming their mean colour.")};
    // a.width and a.height are the size after scaling, so they are multiplied back to give the
    // bitmap's own size: a width of 256 at scale 2 reports 512.
    return Translated(texts[a.scale], {std::to_string(a.width * a.scale), std::to_string(a.height * a.scale)});
}

}  // namespace

QuestionText PixelsMissingQuestion(const TextureAssessment& a)
{
    QuestionText question;
    // The shortfall text is inserted as %1 as it is, not translated.
    question.summary = Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                    "The bitmap's pixels are not all in its file (%1); it may still be "
                                                    "being saved."),
                                  {a.shortfall});
    question.text = question.summary
                    + Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                   "\n\nSave Anyway makes the texture all the same, the missing pixels "
                                                   "colour 0; Cancel leaves the texture as it is."));
    return question;
}

std::string PixelsMissingRefusal(const TextureAssessment& a)
{
    // Reuses the question's summary, so the refusal names the same shortfall the question would
    // have.
    return PixelsMissingQuestion(a).summary
           + Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture", " Nothing was saved."));
}

QuestionText ColoursMissingQuestion(const TextureAssessment& a)
{
    QuestionText question;
    question.summary = MissingColoursText(a);
    question.text = question.summary
                    + Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                   "\n\nMatch colours gives each of them the nearest colour the palette "
                                                   "has; Match and dither also spreads the difference over neighbouring "
                                                   "pixels, so that gradients do not band."));
    // The Keep numbers sentence is added under the same condition, hasNumbers, under which
    // TexturePreview::Answers offers that answer.
    if (a.hasNumbers)
        question.text += Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                      " Keep numbers keeps each pixel's palette number instead, for a "
                                                      "bitmap painted in another palette on purpose."));
    return question;
}

QuestionText OtherSizeQuestion(const TextureAssessment& a, int side)
{
    const std::string size = std::to_string(side);
    QuestionText question;
    // %1 appears twice and both are replaced by the side, since Translated replaces every
    // occurrence of a placeholder.
    question.summary = Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                    "This bitmap is %1 × %1 pixels; the header template's "
                                                    "textures are %2 × %3."),
                                  {size, std::to_string(a.templateWidth), std::to_string(a.templateHeight)});
    question.text = question.summary
                    + Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                   "\n\nSave at %1 × %1 writes a %1 × %1 texture with the header "
                                                   "template's palette; Cancel saves nothing."),
                                 {size});
    return question;
}

std::string WrongSizeRefusal(const TextureAssessment& a)
{
    return Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                        "This bitmap is %1 × %2 pixels; a texture for this header template must be "
                                        "%3 × %4. Nothing was saved."),
                      {std::to_string(a.width), std::to_string(a.height), std::to_string(a.templateWidth),
                       std::to_string(a.templateHeight)});
}

std::string NoPaletteRefusal(const HeaderTemplate& headerTemplate)
{
    // A template problem's description is used as it stands; only the fallback text passes through
    // the catalogue.
    return headerTemplate.Problem()
               ? headerTemplate.Problem()->Description
               : Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture", "the header template has no palette"));
}

std::string UnreadableRefusal(const TextureAssessment& a)
{
    return Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture", "This bitmap cannot be read: %1. Nothing was saved."),
                      {a.shortfall});
}

std::vector<std::string> TextureNotes(const TextureAssessment& a, const MadeTexture& made)
{
    std::vector<std::string> notes;
    if (a.scale > 1)
        notes.push_back(ScaleText(a));
    // The same two counts feed whichever of the three change notes applies.
    const std::vector<std::string> pixels = {WithThousands(made.changedPixels),
                                             WithThousands(std::uint64_t(a.width) * std::uint64_t(a.height))};
    // At most one change note is given: numbersKept wins over dithered, and nearest-colour
    // matching is the remaining case.
    if (made.changedPixels > 0 && made.numbersKept)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 of its %2 pixels show another colour in the header "
                                                     "template's palette; each kept its number."),
                                   pixels));
    else if (made.changedPixels > 0 && made.dithered)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 of its %2 pixels had colours that the header template's "
                                                     "palette lacks; they were dithered from the colours the palette "
                                                     "has."),
                                   pixels));
    else if (made.changedPixels > 0)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 of its %2 pixels had colours that the header template's "
                                                     "palette lacks; each took the nearest colour the palette has."),
                                   pixels));
    // Given independently of the change notes, so a texture can carry both kinds.
    if (made.equalColourPixels > 0)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 of its %2 pixels have a colour that the header template's "
                                                     "palette holds at several numbers; each kept the number the "
                                                     "texture it replaces had there where that number has its "
                                                     "colour, and took the first number of its colour elsewhere."),
                                   {WithThousands(made.equalColourPixels),
                                    WithThousands(std::uint64_t(a.width) * std::uint64_t(a.height))}));
    // The singular and plural texts are separate sentences; neither is given when numbers were
    // kept.
    if (a.pixelsPastPalette == 1 && !made.numbersKept)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "1 pixel uses a number past the bitmap's own palette of %1 "
                                                     "colours; it was taken as black."),
                                   {WithThousands(a.bitmapPaletteSize)}));
    else if (a.pixelsPastPalette > 1 && !made.numbersKept)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 pixels use numbers past the bitmap's own palette of %2 "
                                                     "colours; they were taken as black."),
                                   {WithThousands(a.pixelsPastPalette), WithThousands(a.bitmapPaletteSize)}));
    // The missing-pixels note is given for every kind except AfterHeader, and only when a
    // shortfall was recorded.
    if (a.kind != TextureAssessment::Kind::AfterHeader && !a.shortfall.empty())
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "The bitmap's pixels are not all in its file (%1); the missing "
                                                     "ones are colour 0."),
                                   {a.shortfall}));
    return notes;
}

}  // namespace pelvane
