// Save as Texture itself, below the window and the converter: what each
// kind of picture a paint program writes gives, which question it asks,
// what each answer makes, and what the user is told.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "TestPalette.h"
#include "BitmapWriter.h"
#include "PaintedBitmaps.h"
#include "TempFolder.h"
#include "core/AppState.h"
#include "core/FailureCode.h"
#include "core/HeaderTemplate.h"
#include "picture/Pictures.h"
#include "picture/TemplateNumbers.h"
#include "picture/SaveAsTexture.h"
#include "picture/TextureAssessment.h"
#include "picture/TextureMaking.h"
#include "tools/BitmapHeader.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

using Answers = std::vector<TextureAnswer>;
// The answer Enter gives: the question's first.
constexpr std::optional<TextureAnswer> Enter = std::nullopt;

constexpr TextureAnswer Match = TextureAnswer::MatchColours, Dither = TextureAnswer::MatchAndDither,
                        Keep = TextureAnswer::KeepNumbers, Cancel = TextureAnswer::Cancel,
                        OwnSize = TextureAnswer::OwnSize, Anyway = TextureAnswer::AcceptDamaged;
const Answers MatchOnly = {Match, Dither, Cancel};
const Answers MatchOrKeep = {Match, Dither, Keep, Cancel};
// The size question's: Enter saves nothing.
const Answers CancelOrOwnSize = {Cancel, OwnSize};
const Answers CancelOrAnyway = {Cancel, Anyway};

// The question about a bitmap whose pixels are not all in its file, the
// refusal, and the note after Save Anyway, for the shortfall `why`.
std::string PixelsMissing(const std::string& why)
{
    return "The bitmap's pixels are not all in its file (" + why + "); it may still be being saved.";
}
std::string NothingSaved(const std::string& why)
{
    return PixelsMissing(why) + " Nothing was saved.";
}
std::string ColourZero(const std::string& why)
{
    return "The bitmap's pixels are not all in its file (" + why + "); the missing ones are colour 0.";
}

// One image and what Save as Texture makes of it.
struct SaveCase {
    const char* name;
    Bytes image;
    // The question's summary and whole text; none when none is asked.
    std::string summary, question;
    Answers answers;                     // the question's
    std::optional<TextureAnswer> answer;  // given to it
    std::optional<Bytes> texture;        // none: nothing is to be written
    std::vector<std::string> notes = {};
    std::string reason = {};  // why nothing is written; empty for a cancel
    const HeaderTemplate* headerTemplate = nullptr;  // the table's own where none
    bool isPicture = true;
    const Bytes* existingTexture = nullptr;  // the texture the save replaces
};

void Check(const SaveCase& c, const HeaderTemplate& headerTemplate)
{
    SCOPED_TRACE(c.name);
    std::vector<TextureQuestion> asked;
    const TextureResult result = SaveAsTexture(c.image, c.headerTemplate ? *c.headerTemplate : headerTemplate,
                                               c.existingTexture,
                                               [&](const TextureQuestion& question) {
                                                   asked.push_back(question);
                                                   return c.answer.value_or(question.answers.front());
                                               });
    if (c.summary.empty()) {
        EXPECT_TRUE(asked.empty()) << "a question was asked";
    } else if (asked.size() != 1) {
        ADD_FAILURE() << asked.size() << " questions were asked";
    } else {
        EXPECT_EQ(asked[0].summary, c.summary);
        if (!c.question.empty()) {
            EXPECT_EQ(asked[0].text, c.question);
        }
        EXPECT_EQ(asked[0].answers, c.answers);
    }
    EXPECT_EQ(result.Made(), c.texture.has_value());
    if (c.texture) {
        EXPECT_EQ(result.texture, *c.texture);
    }
    EXPECT_EQ(result.notes, c.notes);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.isPicture, c.isPicture);
}

// ---- 256 x 256 pictures on our own palette, as the window saves them ----

TEST(SaveAsTexture, GivesTheTextureWhateverThePaintProgramWrote)
{
    const HeaderTemplate ours(tools::MakeHeader(256, 256, tools::RampPalette()), "header2");
    const PaintedBitmaps painted;
    const Bytes texture = Texture(painted.picture);
    const auto layout = [&](std::size_t header, std::uint32_t compression, bool topDown, std::size_t colours) {
        BitmapLayout s;
        s.infoHeaderSize = header;
        s.compression = compression;
        s.topDown = topDown;
        s.palette.assign(painted.palette.begin(), painted.palette.begin() + static_cast<long>(colours));
        return s;
    };
    Picture fewColours = painted.picture;  // numbers 0 to 99 only
    for (Bytes& row : fewColours)
        for (unsigned char& n : row)
            n %= 100;
    // Every number 256 times, the template's duplicate blacks and whites
    // among them.
    Picture everyNumber(256, Bytes(256));
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256; ++x)
            everyNumber[y][x] = static_cast<unsigned char>(x + y);
    Bytes plain = ours.Header();
    plain.insert(plain.end(), texture.begin(), texture.end());

    const Colour odd{1, 2, 3};
    // A 24-bit picture all black: the template holds black sixteen times,
    // and the first of them, 0, is the one a colour without a number takes.
    BitmapLayout blackLayout = LayoutOf(40, 24, BiRgb, 0);
    blackLayout.width = blackLayout.height = 256;
    const Bytes allBlack = BitmapFile(blackLayout, Bytes(256 * 256 * 3, 0));
    Bytes oddTexture = texture;
    oddTexture[255 * 256] = 0;  // the top left pixel: black is nearest, and 0 the lowest black
    // The template's palette but for one entry, a shade off another one.
    const unsigned char foreign = tools::RampIndex(2, 5), near = tools::RampIndex(1, 5);
    BitmapLayout foreignLayout = layout(40, BiRgb, false, 256);
    foreignLayout.palette[foreign] = painted.palette[near];
    foreignLayout.palette[foreign].blue ^= 1;
    ASSERT_EQ(std::count(painted.palette.begin(), painted.palette.end(), foreignLayout.palette[foreign]), 0);
    Bytes foreignMatched = Texture(everyNumber);
    std::replace(foreignMatched.begin(), foreignMatched.end(), foreign, near);

    // The top half of its rows cut off: they are colour 0.
    const Bytes cut = Cut(Bitmap(layout(124, BiRgb, false, 256), painted.picture), 14 + 124 + 1024 + 128 * 256);
    Bytes cutTexture = texture;
    std::fill(cutTexture.begin() + 128 * 256, cutTexture.end(), 0);
    // A delta 5 right, a run of three whites numbered 15, an early end.
    BitmapLayout rle = layout(40, BiRle8, false, 256);
    rle.width = rle.height = 256;
    Bytes skipsTexture(65536, 0);
    std::fill_n(skipsTexture.begin() + 5, 3, 15);

    const std::string halfCut = "its pixels end after 32768 of the 65536 bytes its size needs";
    const std::string halfCut24 = "its pixels end after 98304 of the 196608 bytes its size needs";
    const std::string plainCut = "its pixels end after 38922 of the 65536 bytes its size needs";
    const std::string saveAnywaySays = "\n\nSave Anyway makes the texture all the same, the missing pixels colour 0; "
                                       "Cancel leaves the texture as it is.";
    const std::string lacks = " of the 65,536 pixels have colours that the header template's palette lacks.";
    const std::string matchSays = "\n\nMatch colours gives each of them the nearest colour the palette has; Match "
                                  "and dither also spreads the difference over neighbouring pixels, so that "
                                  "gradients do not band.";
    const std::string keepSays = " Keep numbers keeps each pixel's palette number instead, for a bitmap painted in "
                                 "another palette on purpose.";
    const std::string took = " had colours that the header template's palette lacks; each took the nearest colour "
                             "the palette has.";
    // Three pixels of that colour, and two of one a step off a colour the
    // palette holds once.
    const unsigned char nearFive = painted.unique[40];
    Colour nearColour = painted.palette[nearFive];
    nearColour.red = static_cast<std::uint8_t>(nearColour.red < 255 ? nearColour.red + 1 : 254);
    const std::vector<PaintedBitmaps::OddPixel> fivePixels = {
        {0, 0, odd}, {5, 0, odd}, {255, 255, odd}, {7, 100, nearColour}, {8, 100, nearColour}};
    Bytes fiveTexture = texture;
    for (const PaintedBitmaps::OddPixel& p : fivePixels)
        fiveTexture[(255 - p.y) * 256 + p.x] = p.colour == odd ? 0 : nearFive;
    // "Colours used" 0: all 256 entries, as many paint programs write it.
    const auto coloursUsed0 = [](const Bytes& bitmap) { return With32(bitmap, 46, 0); };
    const Bytes oneOdd = painted.TrueColour(24, {{0, 0, odd}});
    const Bytes text = Counting(3000, 'a');

    const SaveCase cases[] = {
        // Every colour in the template's palette: by colour, no question.
        {"the template's own header", plain, {}, {}, {}, {}, texture},
        {"124-byte information header", Bitmap(layout(124, BiRgb, false, 256), painted.picture), {}, {}, {}, {},
         texture},
        {"OS/2 12-byte header", Bitmap(layout(12, BiRgb, false, 256), painted.picture), {}, {}, {}, {}, texture},
        {"RLE8", Bitmap(layout(124, BiRle8, false, 256), painted.picture), {}, {}, {}, {}, texture},
        {"top-down rows", Bitmap(layout(40, BiRgb, true, 256), painted.picture), {}, {}, {}, {}, texture},
        {"100-colour palette", Bitmap(layout(40, BiRgb, false, 100), fewColours), {}, {}, {}, {}, Texture(fewColours)},
        {"reordered palette", painted.Reordered(), {}, {}, {}, {}, texture},
        {"duplicate colours keep their numbers", Bitmap(layout(124, BiRgb, false, 256), everyNumber), {}, {}, {}, {},
         Texture(everyNumber)},
        {"24-bit", painted.TrueColour(24), {}, {}, {}, {}, texture},
        {"32-bit", painted.TrueColour(32), {}, {}, {}, {}, texture},
        {"PNG", painted.Png(), {}, {}, {}, {}, texture},
        {"24-bit black, the first of the template's blacks", allBlack, {}, {}, {}, {}, Bytes(65536, 0)},
        {"colours used 0", coloursUsed0(Bitmap(layout(40, BiRgb, false, 256), painted.picture)), {}, {}, {}, {},
         texture},
        {"colours used 0, reordered palette", coloursUsed0(painted.Reordered()), {}, {}, {}, {}, texture},
        {"RLE8 with a delta and an early end", BitmapFile(rle, {0, 2, 5, 0, 3, 15, 0, 1}), {}, {}, {}, {},
         skipsTexture},
        // Pixels not all in the file: taken only with Save Anyway.
        {"truncated", cut, PixelsMissing(halfCut), PixelsMissing(halfCut) + saveAnywaySays, CancelOrAnyway, Enter,
         std::nullopt, {}, NothingSaved(halfCut)},
        {"truncated, save anyway", cut, PixelsMissing(halfCut), {}, CancelOrAnyway, Anyway, cutTexture,
         {ColourZero(halfCut)}},
        {"24-bit, truncated, save anyway: the missing pixels are black", Cut(painted.TrueColour(24), 54 + 128 * 256 * 3),
         PixelsMissing(halfCut24), {}, CancelOrAnyway, Anyway, cutTexture, {ColourZero(halfCut24)}},
        // The template's header, and a texture cut short or one byte long.
        {"the template's header and 38,922 bytes", Cut(plain, 40000), PixelsMissing(plainCut), {}, CancelOrAnyway,
         Enter, std::nullopt, {}, NothingSaved(plainCut)},
        {"the template's header and a byte more", Joined(plain, {7}), {}, {}, {}, {}, texture},
        // Cut before its pixels: refused, and no bytes after 1078 as for
        // bytes that are no picture.
        {"the template's header alone", ours.Header(), {}, {}, {}, {}, std::nullopt, {},
         "This bitmap cannot be read: its pixels end after 0 of the 65536 bytes its size needs. Nothing was saved.",
         nullptr, false},
        {"cut inside its palette", Cut(plain, 500), {}, {}, {}, {}, std::nullopt, {},
         "This bitmap cannot be read: its palette of 256 entries takes bytes 54 to 1077, past the end of the "
         "500-byte file. Nothing was saved.",
         nullptr, false},

        // Colours the palette lacks: the question, Enter matching them.
        {"24-bit with a colour the palette lacks", oneOdd, "1" + lacks, "1" + lacks + matchSays, MatchOnly, Enter,
         oddTexture, {"1 of its 65,536 pixels" + took}},
        // Its neighbours' colours are the palette's, so they take none of its error.
        {"24-bit with a colour the palette lacks, match and dither", oneOdd, "1" + lacks, {}, MatchOnly, Dither,
         oddTexture,
         {"1 of its 65,536 pixels had colours that the header template's palette lacks; they were dithered from the "
          "colours the palette has."}},
        {"24-bit with two colours the palette lacks", painted.TrueColour(24, fivePixels), "5" + lacks, {}, MatchOnly,
         Enter, fiveTexture, {"5 of its 65,536 pixels" + took}},
        {"24-bit with a colour the palette lacks, cancel", oneOdd, "1" + lacks, {}, MatchOnly, Cancel, std::nullopt},
        {"24-bit with a colour the palette lacks, keep numbers, which it does not offer", oneOdd, "1" + lacks, {},
         MatchOnly, Keep, std::nullopt},
        {"a foreign palette entry", Bitmap(foreignLayout, everyNumber), "256" + lacks,
         "256" + lacks + matchSays + keepSays, MatchOrKeep, Enter, foreignMatched, {"256 of its 65,536 pixels" + took}},
        {"a foreign palette entry, keep numbers", Bitmap(foreignLayout, everyNumber), "256" + lacks, {}, MatchOrKeep,
         Keep, Texture(everyNumber),
         {"256 of its 65,536 pixels show another colour in the header template's palette; each kept its number."}},
        {"a foreign palette entry, cancel", Bitmap(foreignLayout, everyNumber), "256" + lacks, {}, MatchOrKeep,
         Cancel, std::nullopt},

        // Twice the size both ways: taken at half size.
        {"512 x 512", Bitmap(layout(40, BiRgb, false, 256), Picture(512, Bytes(512, 7))), {}, {}, {}, {},
         Bytes(65536, 7),
         {"This bitmap is 512 \u00D7 512 pixels, twice the texture's size both ways; it was taken at half size, "
          "each block of pixels becoming their mean colour."}},
        // Pictures of another size: refused, whatever their colours.
        {"300 x 256", Bitmap(layout(40, BiRgb, false, 256), Picture(256, Bytes(300, 7))), {}, {}, {}, {},
         std::nullopt, {},
         "This bitmap is 300 \u00D7 256 pixels; a texture for this header template must be 256 \u00D7 256. Nothing "
         "was saved."},
        // Squares of another size, not a whole multiple, are asked about.
        {"384 x 384", Bitmap(layout(40, BiRgb, false, 256), Picture(384, Bytes(384, 7))),
         "This bitmap is 384 \u00D7 384 pixels; the header template's textures are 256 \u00D7 256.",
         "This bitmap is 384 \u00D7 384 pixels; the header template's textures are 256 \u00D7 256.\n\nSave at "
         "384 \u00D7 384 writes a 384 \u00D7 384 texture with the header template's palette; Cancel saves nothing.",
         CancelOrOwnSize, Enter, std::nullopt},
        {"384 x 384, saved at its own size", Bitmap(layout(40, BiRgb, false, 256), Picture(384, Bytes(384, 7))),
         "This bitmap is 384 \u00D7 384 pixels; the header template's textures are 256 \u00D7 256.", {},
         CancelOrOwnSize, OwnSize, Bytes(384 * 384, 7)},
        {"256 x 255", Bitmap(layout(40, BiRgb, false, 256), Picture(255, Bytes(256, 7))), {}, {}, {}, {},
         std::nullopt, {},
         "This bitmap is 256 \u00D7 255 pixels; a texture for this header template must be 256 \u00D7 256. Nothing "
         "was saved."},
        // Bytes that are no picture: all after their first 1078.
        {"text", text, {}, {}, {}, {}, Bytes(text.begin() + 1078, text.end()), {}, {}, nullptr, false},
        {"50 bytes", Bytes(50, 'x'), {}, {}, {}, {}, Bytes(), {}, {}, nullptr, false},
    };
    for (const SaveCase& c : cases)
        Check(c, ours);
}

// ---- 4 x 2 pictures on a palette whose colours all differ ----

BitmapLayout Sized(BitmapLayout layout, std::int32_t width, std::int32_t height)
{
    layout.width = width;
    layout.height = height;
    return layout;
}

TEST(SaveAsTexture, SmallPicturesOnAPaletteOfDistinctColours)
{
    const tools::Palette palette = TestTemplatePalette();
    const HeaderTemplate fourByTwo(tools::MakeHeader(4, 2, palette), "header2");
    const HeaderTemplate eightByTwo(tools::MakeHeader(8, 2, palette), "header8x2");
    // A template that says it uses only its first 16 colours: the rest are black.
    const HeaderTemplate sixteen(With32(tools::MakeHeader(4, 2, palette), 46, 16), "header16");
    const HeaderTemplate thirteenByThree(tools::MakeHeader(13, 3, palette), "header13x3");
    const Picture picture = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const Picture bigPicture = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
    const Picture runs = {{9, 9, 9, 200}, {0, 0, 255, 255}};

    BitmapLayout same;
    same.palette = Colours(palette, 0, 16);
    BitmapLayout rle;
    rle.infoHeaderSize = 124;
    rle.compression = BiRle8;
    rle.palette = Colours(palette, 0, 256);
    BitmapLayout other;  // each number shows the colour of the template's next one
    other.palette = Colours(palette, 1, 16);
    BitmapLayout foreign = same;  // entry 3 off the template's 13 by its blue alone
    foreign.palette[3] = {13, 242, 9};
    // The picture's colours, but for one the palette lacks, off entry 13 by
    // its blue alone; then two more: one of that colour, one off entry 8.
    std::vector<std::vector<Colour>> colours;
    for (const Bytes& row : picture) {
        colours.emplace_back();
        for (unsigned char n : row)
            colours.back().push_back({palette[n].red, palette[n].green, palette[n].blue});
    }
    const Bytes exact = TrueColourBitmap(colours);
    colours[0][1] = {13, 242, 9};
    const Bytes oneLacking = TrueColourBitmap(colours);
    colours[1][2] = {13, 242, 9};
    colours[1][3] = {8, 247, 9};
    const Bytes threeLacking = TrueColourBitmap(colours);
    // "Colours used" 0, as many paint programs write it: all 256 entries.
    BitmapLayout all = same;
    all.palette = Colours(palette, 0, 256);
    const Bytes allColours = With32(Bitmap(all, picture), 46, 0);
    all.palette = Colours(palette, 1, 255);
    all.palette.push_back(all.palette.front());
    const Bytes allOther = With32(Bitmap(all, picture), 46, 0);

    Bytes matched = Texture(picture);
    matched[4 + 1] = 13;  // the top row's second pixel, in the texture's upper row
    Bytes foreignMatched = Texture(picture);
    foreignMatched[4 + 2] = 13;  // each 3 took the template's nearest colour
    Bytes matchedThree = matched;
    matchedThree[2] = 13;  // the bottom row's third and fourth pixels
    matchedThree[3] = 8;
    const std::string oneLacks = "1 of the 8 pixels have colours that the header template's palette lacks.";
    const std::string took = " had colours that the header template's palette lacks; each took the nearest colour "
                             "the palette has.";
    const std::string dithered = "1 of its 8 pixels had colours that the header template's palette lacks; they were "
                                 "dithered from the colours the palette has.";
    const Bytes junk(2000, 'x');
    const std::string topRowCut = "its pixels end after 4 of the 8 bytes its size needs";

    const SaveCase cases[] = {
        {"the template's colours", Bitmap(same, picture), {}, {}, {}, {}, Texture(picture)},
        {"another template's size", Bitmap(same, bigPicture), {}, {}, {}, {}, Texture(bigPicture), {}, {},
         &eightByTwo},
        {"RLE8", Bitmap(rle, runs), {}, {}, {}, {}, Texture(runs)},
        // Runs of two 9s, a delta one right and one up, one 200, and an
        // early end: the pixels it skips are colour 0.
        {"RLE8 skipping pixels", BitmapFile(Sized(rle, 4, 2), {2, 9, 0, 2, 1, 1, 1, 200, 0, 1}), {}, {}, {}, {},
         Bytes{9, 9, 0, 0, 0, 0, 0, 200}},
        {"RLE8, only an end mark", BitmapFile(Sized(rle, 4, 2), {0, 1}), {}, {}, {}, {}, Bytes(8, 0)},
        {"its top row cut off, save anyway", Cut(Bitmap(same, picture), 118 + 4), PixelsMissing(topRowCut), {},
         CancelOrAnyway, Anyway, Bytes{5, 6, 7, 8, 0, 0, 0, 0}, {ColourZero(topRowCut)}},
        {"its top row cut off, cancel", Cut(Bitmap(same, picture), 118 + 4), PixelsMissing(topRowCut), {},
         CancelOrAnyway, Cancel, std::nullopt, {}, NothingSaved(topRowCut)},
        // Colours the template holds elsewhere go by colour, with no question.
        {"the template's colours at other numbers", Bitmap(other, picture), {}, {}, {}, {}, Plus(Texture(picture), 1)},
        // A colour it lacks: the question.
        {"a foreign entry, keep numbers", Bitmap(foreign, picture), oneLacks, {}, MatchOrKeep, Keep, Texture(picture),
         {"1 of its 8 pixels show another colour in the header template's palette; each kept its number."}},
        {"a foreign entry, match colours", Bitmap(foreign, picture), oneLacks, {}, MatchOrKeep, Match, foreignMatched,
         {"1 of its 8 pixels" + took}},
        {"a foreign entry, cancel", Bitmap(foreign, picture), oneLacks, {}, MatchOrKeep, Cancel, std::nullopt},
        {"24-bit in the template's colours", exact, {}, {}, {}, {}, Texture(picture)},
        {"24-bit, a colour lacking, match colours", oneLacking, oneLacks, {}, MatchOnly, Match, matched,
         {"1 of its 8 pixels" + took}},
        // Its neighbours' colours are the palette's, so they take none of its error.
        {"24-bit, a colour lacking, match and dither", oneLacking, oneLacks, {}, MatchOnly, Dither, matched,
         {dithered}},
        {"24-bit, a colour lacking, cancel", oneLacking, oneLacks, {}, MatchOnly, Cancel, std::nullopt},
        {"24-bit, a colour lacking, keep numbers, which it does not offer", oneLacking, oneLacks, {}, MatchOnly, Keep,
         std::nullopt},
        {"24-bit, three pixels lacking, match colours", threeLacking,
         "3 of the 8 pixels have colours that the header template's palette lacks.", {}, MatchOnly, Match,
         matchedThree, {"3 of its 8 pixels" + took}},
        {"colours used 0", allColours, {}, {}, {}, {}, Texture(picture)},
        // Every colour is the template's, at the next number: by colour.
        {"colours used 0, the template's colours at other numbers", allOther, {}, {}, {}, {},
         Plus(Texture(picture), 1)},
        // A template of 16 colours: an 8-bit bitmap's entries past them are
        // colours it lacks.
        {"a 16-colour template, colours it lists", allColours, {}, {}, {}, {}, Texture(picture), {}, {}, &sixteen},
        {"a 16-colour template, colours it lacks", Bitmap(rle, runs),
         "3 of the 8 pixels have colours that the header template's palette lacks.", {}, MatchOrKeep, Cancel,
         std::nullopt, {}, {}, &sixteen},
        // RLE4, with absolute runs of odd lengths and a delta, whose
        // palette's 16 colours are the template's first: by colour.
        {"RLE4", Rle4Bitmap(HandRle4Stream, Colours(palette, 0, 16)), {}, {}, {}, {}, HandRle4Texture, {}, {},
         &thirteenByThree},
        {"4 x 3", Bitmap(same, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}), {}, {}, {}, {}, std::nullopt, {},
         "This bitmap is 4 \u00D7 3 pixels; a texture for this header template must be 4 \u00D7 2. Nothing was "
         "saved."},
        {"8 x 2", Bitmap(same, bigPicture), {}, {}, {}, {}, std::nullopt, {},
         "This bitmap is 8 \u00D7 2 pixels; a texture for this header template must be 4 \u00D7 2. Nothing was "
         "saved."},
        {"no picture", junk, {}, {}, {}, {}, Bytes(junk.begin() + 1078, junk.end()), {}, {}, nullptr, false},
        {"a texture, shorter than a header", Counting(8, 201), {}, {}, {}, {}, Bytes(), {}, {}, nullptr, false},
    };
    for (const SaveCase& c : cases)
        Check(c, fourByTwo);
}

// A picture painted at each pixel `scale` times the size, both ways.
Picture Blocks(const Picture& picture, std::size_t scale)
{
    Picture big;
    for (const Bytes& row : picture) {
        Bytes wide;
        for (unsigned char n : row)
            wide.insert(wide.end(), scale, n);
        big.insert(big.end(), scale, wide);
    }
    return big;
}

ColourPicture InColours(const Picture& picture, const tools::Palette& palette)
{
    ColourPicture colours;
    for (const Bytes& row : picture) {
        colours.emplace_back();
        for (unsigned char n : row)
            colours.back().push_back({palette[n].red, palette[n].green, palette[n].blue});
    }
    return colours;
}

// A picture painted at twice, three or four times the texture's size both
// ways is taken at the texture's size, each block of pixels becoming
// their mean in linear light: blocks of one colour come back exactly, by
// colour, and an 8-bit bitmap's numbers are gone with its size.
TEST(SaveAsTexture, PicturesPaintedAtWholeMultiplesAreTakenAtTheTexturesSize)
{
    tools::Palette palette = TestTemplatePalette();
    palette[0] = {0, 0, 0};
    palette[1] = {255, 255, 255};
    palette[20] = {188, 188, 188};  // black and white mixed as light mixes
    palette[21] = {128, 128, 128};  // their sRGB values' mean
    const HeaderTemplate fourByTwo(tools::MakeHeader(4, 2, palette), "header2");
    const Picture picture = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    BitmapLayout same;
    same.palette = Colours(palette, 0, 256);
    BitmapLayout foreign = same;  // entry 3 off the template's by its blue alone
    foreign.palette[3].blue ^= 1;
    // The top left block a checker of black and white.
    ColourPicture checker = InColours(Blocks(picture, 4), palette);
    checker[0][1] = checker[1][0] = checker[2][3] = checker[3][2] = {0, 0, 0};
    checker[0][0] = checker[1][1] = checker[0][3] = checker[3][0] = {255, 255, 255};
    checker[2][0] = checker[0][2] = checker[1][3] = checker[3][1] = {0, 0, 0};
    checker[2][2] = checker[3][3] = checker[1][2] = checker[2][1] = {255, 255, 255};
    Bytes checkerTexture = Texture(picture);
    checkerTexture[4] = 20;
    const std::string half = "This bitmap is 8 \u00D7 4 pixels, twice the texture's size both ways; it was taken at "
                             "half size, each block of pixels becoming their mean colour.";
    const SaveCase cases[] = {
        {"8-bit, twice", Bitmap(same, Blocks(picture, 2)), {}, {}, {}, {}, Texture(picture), {half}},
        {"24-bit, three times", TrueColourBitmap(InColours(Blocks(picture, 3), palette)), {}, {}, {}, {},
         Texture(picture),
         {"This bitmap is 12 \u00D7 6 pixels, three times the texture's size both ways; it was taken at a third of "
          "its size, each block of pixels becoming their mean colour."}},
        {"24-bit, four times, a block of black and white", TrueColourBitmap(checker), {}, {}, {}, {}, checkerTexture,
         {"This bitmap is 16 \u00D7 8 pixels, four times the texture's size both ways; it was taken at a quarter of "
          "its size, each block of pixels becoming their mean colour."}},
        // Its numbers are not kept: Keep numbers is not offered.
        {"8-bit, twice, a foreign entry", Bitmap(foreign, Blocks(picture, 2)),
         "1 of the 8 pixels have colours that the header template's palette lacks.", {}, MatchOnly, Cancel,
         std::nullopt},
        {"twice as wide only", Bitmap(same, {{1, 2, 3, 4, 1, 2, 3, 4}, {5, 6, 7, 8, 5, 6, 7, 8}}), {}, {}, {}, {},
         std::nullopt, {},
         "This bitmap is 8 \u00D7 2 pixels; a texture for this header template must be 4 \u00D7 2. Nothing was "
         "saved."},
        {"five times", Bitmap(same, Blocks(picture, 5)), {}, {}, {}, {}, std::nullopt, {},
         "This bitmap is 20 \u00D7 10 pixels; a texture for this header template must be 4 \u00D7 2. Nothing was "
         "saved."},
    };
    for (const SaveCase& c : cases)
        Check(c, fourByTwo);
}

// An 8-bit picture in the template's colours as an indexed PNG.
Bytes IndexedPng(const Picture& picture, const tools::Palette& palette)
{
    QImage image(static_cast<int>(picture[0].size()), static_cast<int>(picture.size()), QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const auto& c : palette)
        table << qRgb(c.red, c.green, c.blue);
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

// Where the template holds a colour at several numbers, a pixel of it
// keeps the number the texture it replaces had there, when that number
// has its colour, and takes the first otherwise; an 8-bit picture's own
// number of the colour wins, and matched or dithered colours are no
// template colour. The note counts the pixels so chosen.
TEST(SaveAsTexture, EqualColoursKeepTheReplacedTexturesNumbers)
{
    tools::Palette palette = TestTemplatePalette();
    palette[3] = palette[5] = palette[9] = {0, 0, 0};
    palette[4] = palette[6] = {255, 255, 255};
    const HeaderTemplate fourByTwo(tools::MakeHeader(4, 2, palette), "header2");
    const Picture painted = {{3, 5, 9, 1}, {4, 6, 9, 2}};
    const Bytes old = Texture({{9, 1, 5, 1}, {6, 4, 7, 2}});
    const Bytes kept = Texture({{9, 3, 5, 1}, {6, 4, 3, 2}});
    const Bytes first = Texture({{3, 3, 3, 1}, {4, 4, 3, 2}});
    const Bytes odd = Texture({{9, 3, 5, 3}, {6, 4, 3, 2}});  // the pixel at 3, 0 matched to black
    const Bytes otherLength(5, 9);
    ColourPicture colours = InColours(painted, palette);
    ColourPicture oddColours = colours;
    oddColours[0][3] = {1, 2, 3};
    BitmapLayout same;
    same.palette = Colours(palette, 0, 256);
    BitmapLayout turned;
    turned.palette.assign(same.palette.rbegin(), same.palette.rend());
    Picture turnedPicture = painted;
    for (Bytes& row : turnedPicture)
        for (unsigned char& n : row)
            n = static_cast<unsigned char>(255 - n);
    const std::string six = "6 of its 8 pixels have a colour that the header template's palette holds at several "
                            "numbers; each kept the number the texture it replaces had there where that number has "
                            "its colour, and took the first number of its colour elsewhere.";
    const std::string oneMissing = "1 of the 8 pixels have colours that the header template's palette lacks.";
    const SaveCase cases[] = {
        {"24-bit", TrueColourBitmap(colours), {}, {}, {}, {}, kept, {six}, {}, nullptr, true, &old},
        {"24-bit, no texture replaced", TrueColourBitmap(colours), {}, {}, {}, {}, first},
        {"24-bit, a file of another length replaced", TrueColourBitmap(colours), {}, {}, {}, {}, first, {}, {},
         nullptr, true, &otherLength},
        {"8-bit in the template's palette", Bitmap(same, painted), {}, {}, {}, {}, Texture(painted), {}, {}, nullptr,
         true, &old},
        {"8-bit, palette turned round", Bitmap(turned, turnedPicture), {}, {}, {}, {}, kept, {six}, {}, nullptr, true,
         &old},
        {"indexed PNG in the template's palette", IndexedPng(painted, palette), {}, {}, {}, {}, Texture(painted)},
        {"24-bit, a colour matched", TrueColourBitmap(oddColours), oneMissing, {}, MatchOnly, Match, odd,
         {"1 of its 8 pixels had colours that the header template's palette lacks; each took the nearest colour the "
          "palette has.",
          six},
         {}, nullptr, true, &old},
        {"24-bit, a colour dithered", TrueColourBitmap(oddColours), oneMissing, {}, MatchOnly, Dither, odd,
         {"1 of its 8 pixels had colours that the header template's palette lacks; they were dithered from the "
          "colours the palette has.",
          six},
         {}, nullptr, true, &old},
    };
    for (const SaveCase& c : cases)
        Check(c, fourByTwo);
}

// A bitmap whose pixels use numbers its own palette does not reach shows
// them black, and its texture has them black too, with a note counting
// them; Keep numbers keeps them as they are.
TEST(SaveAsTexture, NumbersPastTheBitmapsOwnPaletteAreBlack)
{
    tools::Palette withBlack = TestTemplatePalette();
    withBlack[9] = {0, 0, 0};
    const HeaderTemplate blackAt9(tools::MakeHeader(4, 2, withBlack), "header2");
    const HeaderTemplate noBlack(tools::MakeHeader(4, 2, TestTemplatePalette()), "header-no-black");
    BitmapLayout sixteen;
    sixteen.palette = Colours(withBlack, 0, 16);
    BitmapLayout rle = sixteen;
    rle.compression = BiRle8;
    const Picture two = {{1, 2, 3, 200}, {5, 6, 7, 17}};
    const Picture one = {{1, 2, 3, 200}, {5, 6, 7, 8}};
    const SaveCase cases[] = {
        {"uncompressed", Bitmap(sixteen, two), {}, {}, {}, {}, Bytes{5, 6, 7, 9, 1, 2, 3, 9},
         {"2 pixels use numbers past the bitmap's own palette of 16 colours; they were taken as black."}},
        {"RLE8", Bitmap(rle, one), {}, {}, {}, {}, Bytes{5, 6, 7, 8, 1, 2, 3, 9},
         {"1 pixel uses a number past the bitmap's own palette of 16 colours; it was taken as black."}},
        {"a template without black, keep numbers", Bitmap(sixteen, one),
         "1 of the 8 pixels have colours that the header template's palette lacks.", {}, MatchOrKeep, Keep,
         Texture(one), {"1 of its 8 pixels show another colour in the header template's palette; each kept its number."},
         {}, &noBlack},
    };
    for (const SaveCase& c : cases)
        Check(c, blackAt9);
}

// A pixel whose number a bitmap's own palette does not reach is black, and
// keeps its number where the template has black there, as any pixel whose
// colour the template holds at its number does; else it takes the first
// black. Match colours, Match and dither and the numbers the texture view
// reads (TemplateNumbers) all go by that one rule.
TEST(SaveAsTexture, EveryMatchKeepsTheNumbersOfColoursTheTemplateHolds)
{
    tools::Palette palette = TestTemplatePalette();
    palette[9] = palette[200] = {0, 0, 0};
    const HeaderTemplate headerTemplate(tools::MakeHeader(4, 2, palette), "header2");
    BitmapLayout sixteen;
    sixteen.palette = Colours(palette, 0, 16);
    struct Case {
        const char* name;
        unsigned char number;  // the pixel's in the bitmap
        unsigned char kept;    // its number in the texture
    };
    const Case cases[] = {
        {"in its own palette", 1, 1},
        {"black in its own palette", 9, 9},
        {"past its own palette, the template black there", 200, 200},
        {"past its own palette, the template another colour there", 17, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes image = Bitmap(sixteen, {{c.number, 2, 3, 4}, {5, 6, 7, 8}});
        const Bytes texture = Texture({{c.kept, 2, 3, 4}, {5, 6, 7, 8}});
        const TextureResult saved = SaveAsTexture(image, headerTemplate, nullptr, [](const TextureQuestion&) {
            ADD_FAILURE() << "no question: the template holds every colour";
            return TextureAnswer::Cancel;
        });
        EXPECT_EQ(saved.texture, texture) << "Save as Texture";
        const TextureAssessment assessment = AssessForTexture(image, headerTemplate);
        EXPECT_EQ(MakeTexture(image, assessment, Match).texture, texture) << "Match colours";
        EXPECT_EQ(MakeTexture(image, assessment, Dither).texture, texture) << "Match and dither";
        const Bytes numbers = TemplateNumbers(Decode(image).image, ColourTable(headerTemplate.Palette()));
        EXPECT_EQ(numbers, (Bytes{c.kept, 2, 3, 4, 5, 6, 7, 8})) << "the texture view";
    }
}

// An RGB profile with sRGB's white and tone curves whose red and green
// primaries are swapped: a file's red is green, and its green red.
Bytes SwappedProfile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE primaries{{0.30, 0.60, 1}, {0.64, 0.33, 1}, {0.15, 0.06, 1}};
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

Bytes SrgbProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A bitmap with a 124-byte header naming a colour space.
Bytes InColourSpace(Bytes bitmap, std::uint32_t type)
{
    return With32(std::move(bitmap), 14 + 56, type);
}

// The profile after the pixels, where the header says it is.
Bytes WithProfile(Bytes bitmap, const Bytes& profile, std::uint32_t offsetPast = 0)
{
    bitmap = InColourSpace(std::move(bitmap), ProfileEmbedded);
    const std::size_t at = bitmap.size();
    bitmap.insert(bitmap.end(), profile.begin(), profile.end());
    bitmap = With32(std::move(bitmap), 14 + 112, static_cast<std::uint32_t>(at - 14 + offsetPast));
    return With32(std::move(bitmap), 14 + 116, static_cast<std::uint32_t>(profile.size()));
}

// Calibrated endpoints: sRGB's primaries (X, Y, Z under D65) with red and
// green swapped, and a gamma of 2.2.
Bytes WithSwappedEndpoints(Bytes bitmap)
{
    bitmap = InColourSpace(std::move(bitmap), LcsCalibratedRgb);
    const double endpoints[9] = {0.3576, 0.7152, 0.1192, 0.4124, 0.2126, 0.0193, 0.1805, 0.0722, 0.9505};
    for (std::size_t i = 0; i < 9; ++i)
        bitmap = With32(std::move(bitmap), 14 + 60 + 4 * i, static_cast<std::uint32_t>(endpoints[i] * (1u << 30)));
    for (std::size_t i = 0; i < 3; ++i)
        bitmap = With32(std::move(bitmap), 14 + 96 + 4 * i, static_cast<std::uint32_t>(2.2 * 65536));
    return bitmap;
}

// A bitmap whose header says its colours are in another colour space than
// sRGB is converted to sRGB before its colours are matched: a profile, or
// endpoints, that swap red and green make a picture painted with them
// swapped come out in the template's colours. Headers that name sRGB in
// any way, or a profile that the file does not hold, leave it as it is.
TEST(SaveAsTexture, ColourSpacesAreConvertedToSrgb)
{
    tools::Palette palette = TestTemplatePalette();
    palette[1] = {200, 30, 30};
    palette[2] = {40, 190, 60};
    palette[3] = {30, 40, 210};
    palette[4] = {230, 200, 40};
    const HeaderTemplate fourByTwo(tools::MakeHeader(4, 2, palette), "header2");
    const Picture picture = {{1, 2, 3, 4}, {4, 3, 2, 1}};
    tools::Palette swapped = palette;
    for (auto& entry : swapped)
        std::swap(entry.red, entry.green);
    // 24-bit, with a 124-byte header: its pixels after a 24-bit bitmap's 54 bytes of headers.
    const auto trueColour = [&](const tools::Palette& colours) {
        const Bytes plain = TrueColourBitmap(InColours(picture, colours));
        BitmapLayout layout = LayoutOf(124, 24, BiRgb, 0);
        layout.width = 4;
        layout.height = 2;
        return BitmapFile(layout, Bytes(plain.begin() + 54, plain.end()));
    };
    BitmapLayout eightBit = LayoutOf(124);
    eightBit.palette = Colours(swapped, 0, 256);
    const Bytes swappedEightBit = Bitmap(eightBit, picture);
    eightBit.palette = Colours(palette, 0, 256);
    const Bytes plainEightBit = Bitmap(eightBit, picture);

    struct ProfileCase {
        const char* name;
        Bytes image;
        bool byColour;  // taken as they are, in the template's colours: no question
    };
    const ProfileCase cases[] = {
        {"24-bit, an embedded profile that swaps red and green", WithProfile(trueColour(swapped), SwappedProfile()),
         false},
        {"8-bit, an embedded profile that swaps red and green", WithProfile(swappedEightBit, SwappedProfile()), false},
        {"24-bit, calibrated endpoints that swap red and green", WithSwappedEndpoints(trueColour(swapped)), false},
        {"8-bit, calibrated endpoints that swap red and green", WithSwappedEndpoints(swappedEightBit), false},
        // Taken as they are.
        {"24-bit, sRGB", trueColour(palette), true},
        {"24-bit, calibrated endpoints all 0", InColourSpace(trueColour(palette), LcsCalibratedRgb), true},
        {"24-bit, an embedded sRGB profile", WithProfile(trueColour(palette), SrgbProfile()), true},
        {"8-bit, an embedded sRGB profile", WithProfile(plainEightBit, SrgbProfile()), true},
        {"24-bit, a profile placed past the end of the file", WithProfile(trueColour(palette), SwappedProfile(), 1),
         true},
        {"24-bit, a profile that is no profile", WithProfile(trueColour(palette), Bytes(200, 'p')), true},
        {"24-bit, a linked profile", InColourSpace(trueColour(palette), ProfileLinked), true},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const TextureResult result = SaveAsTexture(c.image, fourByTwo, nullptr, [&](const TextureQuestion&) {
            ++asked;
            return TextureAnswer::MatchColours;
        });
        EXPECT_EQ(result.texture, Texture(picture));
        if (c.byColour) {
            EXPECT_EQ(asked, 0);
        }
    }
}

// A template without a palette has nothing to put a picture on: the
// picture is refused, saying what is wrong with the template, rather than
// made into a texture of the wrong colours. Bytes that begin with it still
// give what follows.
// A square picture of another size than the template's, 16 to 2048 pixels
// a side, is saved at its own size when the texture it replaces has that
// size, or when the user says so; Enter at the size question saves nothing.
// A picture twice the template's size is taken at half size, unless the
// texture it replaces is a square of the picture's own size: that one was
// painted at its size, and goes back at it.
TEST(SaveAsTexture, APictureOfTheTexturesOwnSizeIsNotScaled)
{
    const tools::Palette palette = TestTemplatePalette();
    const HeaderTemplate sixteen(tools::MakeHeader(16, 16, palette), "header2");
    BitmapLayout same;
    same.palette = Colours(palette, 0, 256);
    Picture picture(32, Bytes(32, 5));
    picture[0][0] = 9;  // one pixel of its own, which half size would average away
    const Bytes bitmap = Bitmap(same, picture);
    const Bytes own = Texture(picture);
    const auto ask = [](const TextureQuestion&) { return TextureAnswer::Cancel; };
    const TextureResult kept = SaveAsTexture(bitmap, sixteen, &own, ask);
    ASSERT_TRUE(kept.Made()) << kept.reason;
    EXPECT_EQ(kept.texture, own);
    const TextureResult halved = SaveAsTexture(bitmap, sixteen, nullptr, ask);
    ASSERT_TRUE(halved.Made()) << halved.reason;
    EXPECT_EQ(halved.texture.size(), 256u);
}

TEST(SaveAsTexture, SquaresOfTheirOwnSize)
{
    const tools::Palette palette = TestTemplatePalette();
    const HeaderTemplate fourByTwo(tools::MakeHeader(4, 2, palette), "header2");
    BitmapLayout same;
    same.palette = Colours(palette, 0, 256);
    // 17 pixels a side: rows of 20 bytes in the texture, 3 of them padding.
    Picture square(17, Bytes(17));
    for (std::size_t y = 0; y < 17; ++y)
        for (std::size_t x = 0; x < 17; ++x)
            square[y][x] = static_cast<unsigned char>(x * 17 + y);
    const Bytes squareBitmap = Bitmap(same, square);
    const Bytes texture = Texture(square);
    ASSERT_EQ(texture.size(), 340u);
    const Bytes otherSquare(16 * 16, 1);
    // A bitmap made of a 17 x 17 texture whose padding bytes are not 0:
    // the texture comes back byte for byte.
    const Bytes paddedTexture = Counting(340, 9);
    Bytes fromTexture = fourByTwo.AtSize(17, 17);
    fromTexture.insert(fromTexture.end(), paddedTexture.begin(), paddedTexture.end());
    const std::string asked = "This bitmap is 17 \u00D7 17 pixels; the header template's textures are 4 \u00D7 2.";
    const SaveCase cases[] = {
        {"asked, Enter", squareBitmap, asked,
         asked + "\n\nSave at 17 \u00D7 17 writes a 17 \u00D7 17 texture with the header template's palette; Cancel "
                 "saves nothing.",
         CancelOrOwnSize, Enter, std::nullopt},
        {"asked, saved at its own size", squareBitmap, asked, {}, CancelOrOwnSize, OwnSize, texture},
        {"asked, an answer it does not offer", squareBitmap, asked, {}, CancelOrOwnSize, Match, std::nullopt},
        {"from a texture of its size", squareBitmap, {}, {}, {}, {}, texture, {}, {}, nullptr, true, &texture},
        {"over a 16 x 16 texture", squareBitmap, asked, {}, CancelOrOwnSize, Enter, std::nullopt, {},
         {}, nullptr, true, &otherSquare},
        {"the bitmap of a texture of its size", fromTexture, {}, {}, {}, {}, paddedTexture, {}, {}, nullptr, true,
         &paddedTexture},
        {"16 x 15, no square", Bitmap(same, Picture(15, Bytes(16, 3))), {}, {}, {}, {}, std::nullopt, {},
         "This bitmap is 16 \u00D7 15 pixels; a texture for this header template must be 4 \u00D7 2. Nothing was "
         "saved."},
        {"8 x 8, under 16 a side", Bitmap(same, Picture(8, Bytes(8, 3))), {}, {}, {}, {}, std::nullopt, {},
         "This bitmap is 8 \u00D7 8 pixels; a texture for this header template must be 4 \u00D7 2. Nothing was "
         "saved."},
    };
    for (const SaveCase& c : cases)
        Check(c, fourByTwo);

    // Saved at its own size, a colour the palette lacks is asked about next.
    std::vector<std::vector<Colour>> colours(17, std::vector<Colour>(17, {5, 250, 7}));
    colours[0][1] = {13, 242, 9};  // off entry 13 by its blue alone
    std::vector<TextureQuestion> questions;
    const TextureResult result =
        SaveAsTexture(TrueColourBitmap(colours), fourByTwo, nullptr, [&](const TextureQuestion& question) {
            questions.push_back(question);
            return questions.size() == 1 ? OwnSize : question.answers.front();
        });
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].summary, asked);
    EXPECT_EQ(questions[1].summary, "1 of the 289 pixels have colours that the header template's palette lacks.");
    Bytes matched = Texture(Picture(17, Bytes(17, 5)));
    matched[16 * 20 + 1] = 13;  // the top row's second pixel
    EXPECT_EQ(result.texture, matched);
}

TEST(SaveAsTexture, ATemplateWithoutAPaletteRefusesPictures)
{
    const PaintedBitmaps painted;
    const Bytes noHeader = Counting(HeaderSize);
    Bytes deepHeader = tools::MakeHeader(256, 256, tools::RampPalette());
    deepHeader[28] = 24;
    const HeaderTemplate noBitmap(noHeader, "t1"), trueColour(deepHeader, "t2");
    const std::string noBitmapSays =
        "\"t1\" cannot be the header template: it is no bitmap header: it does not start with \"BM\"";
    const std::string trueColourSays =
        "\"t2\" cannot be the header template: it is the header of a bitmap of 24 bits per pixel; a texture needs 8";
    Bytes templateAndTexture = noHeader;
    templateAndTexture.insert(templateAndTexture.end(), {1, 2, 3});
    const SaveCase cases[] = {
        {"24-bit", painted.TrueColour(24), {}, {}, {}, {}, std::nullopt, {}, noBitmapSays, &noBitmap},
        {"8-bit", painted.Reordered(), {}, {}, {}, {}, std::nullopt, {}, noBitmapSays, &noBitmap},
        {"8-bit, a 24-bit template", painted.Reordered(), {}, {}, {}, {}, std::nullopt, {}, trueColourSays,
         &trueColour},
        // No bitmap's header: these bytes are no picture.
        {"the template and a texture", templateAndTexture, {}, {}, {}, {}, Bytes{1, 2, 3}, {}, {}, &noBitmap, false},
    };
    for (const SaveCase& c : cases)
        Check(c, noBitmap);
}

// A paint program's save read before it ends: the first bytes of a whole
// bitmap, just past its headers, part way, and one byte short. Nothing is
// made of it unless the answer is Save Anyway: not with Enter (Cancel),
// nor with an answer the question does not offer, such as the Match
// colours the repaint loop keeps for the rest of an edit. Save Anyway
// gives the pixels the file holds and colour 0 for the rest.
TEST(SaveAsTexture, TakesABitmapCutShortOnlyWhenTold)
{
    const HeaderTemplate ours(tools::MakeHeader(256, 256, tools::RampPalette()), "header2");
    const PaintedBitmaps painted;
    const Bytes texture = Texture(painted.picture);
    BitmapLayout eightBit;
    eightBit.infoHeaderSize = 124;
    eightBit.palette = painted.palette;
    // RLE8 by hand, a colour to each row: a run of 255, a run of 1 and an
    // end of line (the last row's an end of bitmap), six bytes a row.
    BitmapLayout rle = eightBit;
    rle.compression = BiRle8;
    rle.width = rle.height = 256;
    Bytes stream, rleTexture;
    for (std::size_t row = 0; row < 256; ++row) {
        const unsigned char c = painted.unique[row % painted.unique.size()];
        stream.insert(stream.end(), {255, c, 1, c, 0, static_cast<unsigned char>(row == 255 ? 1 : 0)});
        rleTexture.insert(rleTexture.end(), 256, c);
    }

    // The texture Save Anyway gives when `held` bytes of pixels are there.
    const auto firstPixels = [](const Bytes& whole, std::size_t pixels) {
        Bytes made(whole.size(), 0);
        std::copy_n(whole.begin(), std::min(pixels, whole.size()), made.begin());
        return made;
    };
    struct Whole {
        const char* name;
        Bytes file;
        std::size_t pixelsAt;
        std::function<Bytes(std::size_t held)> texture;
    };
    const Whole wholes[] = {
        {"the template's header", Joined(ours.Header(), texture), 1078,
         [&](std::size_t held) { return firstPixels(texture, held); }},
        {"8-bit, 124-byte header", Bitmap(eightBit, painted.picture), 14 + 124 + 1024,
         [&](std::size_t held) { return firstPixels(texture, held); }},
        // Whole pixels only; the missing ones black, the template's 0.
        {"24-bit", painted.TrueColour(24), 54, [&](std::size_t held) { return firstPixels(texture, held / 3); }},
        // Each command is painted once it is whole.
        {"RLE8", BitmapFile(rle, stream), 14 + 124 + 1024,
         [&](std::size_t held) {
             const std::size_t rem = held % 6;
             return firstPixels(rleTexture, held / 6 * 256 + (rem >= 4 ? 256 : rem >= 2 ? 255 : 0));
         }},
    };
    for (const Whole& whole : wholes) {
        {
            SCOPED_TRACE(std::string(whole.name) + ", whole");
            const TextureResult result = SaveAsTexture(whole.file, ours, nullptr, [](const TextureQuestion&) {
                ADD_FAILURE() << "a question was asked";
                return Cancel;
            });
            EXPECT_TRUE(result.Made());
            EXPECT_EQ(result.texture, whole.name == std::string("RLE8") ? rleTexture : texture);
            EXPECT_EQ(result.notes, std::vector<std::string>{});
        }
        const std::size_t size = whole.file.size(), pixels = size - whole.pixelsAt;
        for (const std::size_t cut : {whole.pixelsAt + 1, whole.pixelsAt + pixels / 3 + 2, whole.pixelsAt + pixels / 2 + 1,
                                      std::size_t{40000}, size - 1}) {
            if (cut >= size)
                continue;
            const Bytes file = Cut(whole.file, cut);
            for (const std::optional<TextureAnswer> answer : {Enter, std::optional(Match), std::optional(Anyway)}) {
                SCOPED_TRACE(std::string(whole.name) + ", the first " + std::to_string(cut) + " bytes, answer "
                             + std::to_string(answer ? static_cast<int>(*answer) : -1));
                std::vector<TextureQuestion> asked;
                const TextureResult result = SaveAsTexture(file, ours, nullptr, [&](const TextureQuestion& question) {
                    asked.push_back(question);
                    return answer.value_or(question.answers.front());
                });
                if (asked.size() != 1) {
                    ADD_FAILURE() << asked.size() << " questions were asked";
                    continue;
                }
                EXPECT_EQ(asked[0].kind, TextureQuestion::Kind::PixelsMissing);
                EXPECT_EQ(asked[0].answers, CancelOrAnyway);
                const std::string prefix = "The bitmap's pixels are not all in its file (";
                const std::string& summary = asked[0].summary;
                EXPECT_EQ(summary.rfind(prefix, 0), 0u) << summary;
                const std::string why = summary.substr(prefix.size(), summary.find("); ") - prefix.size());
                EXPECT_EQ(summary, PixelsMissing(why));
                if (answer == Anyway) {
                    EXPECT_TRUE(result.Made());
                    EXPECT_EQ(result.texture, whole.texture(cut - whole.pixelsAt));
                    EXPECT_EQ(result.notes, std::vector<std::string>{ColourZero(why)});
                    EXPECT_EQ(result.reason, "");
                } else {
                    EXPECT_EQ(result.refusal, TextureResult::Refusal::Incomplete);
                    EXPECT_EQ(result.reason, NothingSaved(why));
                    EXPECT_TRUE(result.texture.empty());
                }
            }
        }
    }
}

// Cut short and with a colour the palette lacks: both questions, the
// pixels first; Cancel at the first asks nothing more.
TEST(SaveAsTexture, ACutPictureWithColoursMissingAsksBoth)
{
    const HeaderTemplate ours(tools::MakeHeader(256, 256, tools::RampPalette()), "header2");
    const PaintedBitmaps painted;
    // The bottom row's first pixel odd; the top half of the rows cut off.
    const Bytes file = Cut(painted.TrueColour(24, {{0, 255, Colour{1, 2, 3}}}), 54 + 128 * 256 * 3);
    Bytes expected = Texture(painted.picture);
    std::fill(expected.begin() + 128 * 256, expected.end(), 0);
    expected[0] = 0;  // black is nearest, and 0 the lowest black
    for (const auto& [answers, made] : {std::pair{Answers{Anyway, Match}, true}, std::pair{Answers{Cancel}, false}}) {
        SCOPED_TRACE(made);
        std::vector<TextureQuestion::Kind> asked;
        // A binding is named in the capture: implicit captures of one are C++20's newer rules.
        const auto ask = [&, &answers = answers](const TextureQuestion& question) {
            asked.push_back(question.kind);
            return asked.size() <= answers.size() ? answers[asked.size() - 1] : Cancel;
        };
        const TextureResult result = SaveAsTexture(file, ours, nullptr, ask);
        EXPECT_EQ(asked.size(), answers.size());
        EXPECT_EQ(asked.front(), TextureQuestion::Kind::PixelsMissing);
        EXPECT_EQ(result.Made(), made);
        if (made) {
            EXPECT_EQ(asked.back(), TextureQuestion::Kind::ColoursMissing);
            EXPECT_EQ(result.texture, expected);
            EXPECT_EQ(result.notes.size(), 2u);
        }
    }
}

}  // namespace

// Save as Texture of a picture of many colours tells its progress, and a
// match cancelled part way writes nothing, as Cancel at the question.
namespace {

// A 256 x 256 picture of 65,536 colours, most of which our palette lacks:
// enough matching to be told of its progress, and cancelled.
Bytes ManyColoursPicture()
{
    std::vector<std::vector<Colour>> colours(256, std::vector<Colour>(256));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            colours[y][x] = {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                             static_cast<unsigned char>((x * 7 + y) % 256)};
    return TrueColourBitmap(colours);
}

}  // namespace

TEST(SaveAsTexture, ALongMatchCancelledMakesNothing)
{
    const HeaderTemplate ours(pelvane::tools::MakeHeader(256, 256, pelvane::tools::RampPalette()), "header2");
    const Bytes painted = ManyColoursPicture();
    for (const TextureAnswer answer : {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither}) {
        int told = 0;
        const TextureResult result = SaveAsTexture(
            painted, ours, nullptr, [&](const TextureQuestion&) { return answer; },
            [&](int, int) { return ++told < 2; });
        EXPECT_EQ(told, 2);
        EXPECT_EQ(result.refusal, TextureResult::Refusal::Cancelled);
        EXPECT_TRUE(result.texture.empty());
    }
}

// A preview's texture cut short (its question box closed while it was
// being made) is made anew by the answer that wants it, the same bytes as
// made in one go.
TEST(SaveAsTexture, APreviewCutShortIsMadeAnew)
{
    const HeaderTemplate ours(pelvane::tools::MakeHeader(256, 256, pelvane::tools::RampPalette()), "header2");
    const Bytes painted = ManyColoursPicture();
    const TextureAssessment assessment = AssessForTexture(painted, ours);
    for (const TextureAnswer answer : {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither}) {
        TexturePreview preview(assessment, nullptr);
        EXPECT_THROW(preview.Made(answer, [](int, int) { return false; }), MatchCancelled);
        EXPECT_FALSE(preview.IsMade(answer));
        EXPECT_EQ(preview.Made(answer).texture, MakeTexture(painted, assessment, answer).texture);
        EXPECT_TRUE(preview.IsMade(answer));
    }
}
