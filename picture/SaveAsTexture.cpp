#include "picture/SaveAsTexture.h"

#include <algorithm>
#include <optional>

#include "picture/TextureAssessment.h"
#include "picture/TextureSentences.h"

namespace pelvane {

namespace {

// The template made for a square texture of `side` pixels, another size
// than its own: its header at that size, from the same place.
HeaderTemplate AtSquareSize(const HeaderTemplate& headerTemplate, int side)
{
    return HeaderTemplate(headerTemplate.AtSize(side, side), headerTemplate.Place());
}

// A bitmap whose pixels are not all in its file is taken only when `ask`
// says so; true when it is taken, or whole. Anything else leaves `result`
// refused, saying why.
bool PixelsAllThereOrAccepted(const TextureAssessment& a, const TextureAsk& ask, TextureResult& result)
{
    if (a.shortfall.empty()
        || (a.kind != TextureAssessment::Kind::ByColour && a.kind != TextureAssessment::Kind::ColoursMissing))
        return true;
    const QuestionText text = PixelsMissingQuestion(a);
    TextureQuestion question;
    question.kind = TextureQuestion::Kind::PixelsMissing;
    question.summary = text.summary;
    question.text = text.text;
    question.answers = {TextureAnswer::Cancel, TextureAnswer::AcceptDamaged};
    // Any other answer, such as one kept from an earlier question, is Cancel.
    if (ask(question) == TextureAnswer::AcceptDamaged)
        return true;
    result.refusal = TextureResult::Refusal::Incomplete;
    result.reason = PixelsMissingRefusal(a);
    return false;
}

// The question about colours the template's palette lacks: match them,
// match and dither them, or (for a picture with numbers) keep its numbers.
TextureQuestion ColoursQuestion(const TextureAssessment& a)
{
    const QuestionText text = ColoursMissingQuestion(a);
    TextureQuestion question;
    question.summary = text.summary;
    question.text = text.text;
    question.answers = {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither};
    if (a.hasNumbers)
        question.answers.push_back(TextureAnswer::KeepNumbers);
    question.answers.push_back(TextureAnswer::Cancel);
    return question;
}

// The template made for a square picture of another size than its own,
// when the picture comes from a texture of that size or the user says so
// at the size question; none when the picture keeps the wrong-size
// refusal, or (with `cancelled`) when the user cancelled.
std::optional<HeaderTemplate> OwnSizeTemplate(const TextureAssessment& a, const HeaderTemplate& headerTemplate,
                                              const Bytes* existingTexture, const TextureAsk& ask, bool& cancelled)
{
    const int side = a.width;
    if (a.height != side || headerTemplate.OwnSquareSide(TextureLengthOf(side, side)) != side)
        return std::nullopt;
    if (!existingTexture || headerTemplate.OwnSquareSide(existingTexture->size()) != side) {
        const QuestionText text = OtherSizeQuestion(a, side);
        TextureQuestion question;
        question.summary = text.summary;
        question.text = text.text;
        question.answers = {TextureAnswer::Cancel, TextureAnswer::OwnSize};
        question.kind = TextureQuestion::Kind::OtherSize;
        question.width = question.height = side;
        cancelled = ask(question) != TextureAnswer::OwnSize;
        if (cancelled)
            return std::nullopt;
    }
    return AtSquareSize(headerTemplate, side);
}

}  // namespace

TextureResult SaveAsTexture(const Bytes& image, const HeaderTemplate& headerTemplate, const Bytes* existingTexture,
                            const TextureAsk& ask, const MatchProgress& progress, const DecodedPicture* decoded)
{
    // Decoded once, for every look at the image against a template below.
    std::optional<DecodedPicture> once;
    if (!decoded && !IsTemplateAndTexture(image, headerTemplate)) {
        try {
            once = Decode(image);
            decoded = &*once;
        } catch (const FailureCode& failure) {
            if (failure.Number != NotAPicture)
                throw;
            // No picture: the assessment says what it is.
        }
    }
    TextureAssessment assessment = AssessForTexture(image, headerTemplate, decoded);
    TextureResult result;
    bool cancelled = false;
    // A picture taken at a smaller size would be a whole multiple of the
    // template's; one the size of the texture it replaces goes back at that
    // size, as a square texture of its own size was painted.
    if (assessment.scale != 1 && existingTexture) {
        const std::optional<int> side = headerTemplate.OwnSquareSide(existingTexture->size());
        if (side && *side == assessment.width * assessment.scale && assessment.width == assessment.height)
            assessment = AssessForTexture(image, AtSquareSize(headerTemplate, *side), decoded);
    }
    if (assessment.kind == TextureAssessment::Kind::WrongSize) {
        if (const auto own = OwnSizeTemplate(assessment, headerTemplate, existingTexture, ask, cancelled))
            assessment = AssessForTexture(image, *own, decoded);
    }
    result.isPicture = assessment.isPicture;
    result.width = assessment.width;
    result.height = assessment.height;
    if (!PixelsAllThereOrAccepted(assessment, ask, result))
        return result;
    TextureAnswer answer = TextureAnswer::MatchColours;  // by colour, losslessly, when none is missing
    switch (assessment.kind) {
    case TextureAssessment::Kind::AfterHeader:
    case TextureAssessment::Kind::ByColour:
        break;
    case TextureAssessment::Kind::WrongSize:
        if (cancelled) {
            result.refusal = TextureResult::Refusal::Cancelled;
            return result;
        }
        result.refusal = TextureResult::Refusal::WrongSize;
        result.reason = WrongSizeRefusal(assessment);
        return result;
    case TextureAssessment::Kind::NoPalette:
        result.refusal = TextureResult::Refusal::NoPalette;
        result.reason = NoPaletteRefusal(headerTemplate);
        return result;
    case TextureAssessment::Kind::Unreadable:
        result.refusal = TextureResult::Refusal::Unreadable;
        result.reason = UnreadableRefusal(assessment);
        return result;
    case TextureAssessment::Kind::ColoursMissing: {
        TextureQuestion question = ColoursQuestion(assessment);
        question.preview = std::make_shared<TexturePreview>(std::move(assessment), existingTexture);
        answer = ask(question);
        // An answer the question did not offer makes nothing, as Cancel.
        if (answer == TextureAnswer::Cancel
            || std::find(question.answers.begin(), question.answers.end(), answer) == question.answers.end()) {
            result.refusal = TextureResult::Refusal::Cancelled;
            return result;
        }
        // The texture the preview showed for the answer, made once.
        const MadeTexture* made = nullptr;
        try {
            made = &question.preview->Made(answer, progress);
        } catch (const MatchCancelled&) {
            result.refusal = TextureResult::Refusal::Cancelled;
            return result;
        }
        result.notes = TextureNotes(question.preview->Assessment(), *made);
        result.texture = made->texture;
        return result;
    }
    }
    MadeTexture made;
    try {
        made = MakeTexture(image, assessment, answer, existingTexture, progress);
    } catch (const MatchCancelled&) {
        result.refusal = TextureResult::Refusal::Cancelled;
        return result;
    }
    result.notes = TextureNotes(assessment, made);
    result.texture = std::move(made.texture);
    return result;
}

HeldPicture WhatPictureHolds(const Bytes& file, const Bytes& texture, const HeaderTemplate& headerTemplate)
{
    const std::optional<int> side = headerTemplate.OwnSquareSide(texture.size());
    const HeaderTemplate sized = side ? AtSquareSize(headerTemplate, *side) : headerTemplate;
    const TextureAssessment assessment = AssessForTexture(file, sized);
    if (!assessment.isPicture)
        return HeldPicture::NoPicture;
    bool same = false;
    // The header, then a texture's length: the texture if those bytes are its.
    if (assessment.kind == TextureAssessment::Kind::AfterHeader)
        same = file.size() == sized.Header().size() + texture.size()
               && std::equal(texture.begin(), texture.end(), file.begin() + sized.Header().size());
    // Against the texture, so that colours the template holds at several
    // numbers keep the texture's numbers, as the texture saved from the
    // picture did.
    else if (assessment.kind == TextureAssessment::Kind::ByColour)
        same = MakeTexture(file, assessment, TextureAnswer::MatchColours, &texture).texture == texture;
    return same ? HeldPicture::TheTexture : HeldPicture::AnotherPicture;
}

}  // namespace pelvane
