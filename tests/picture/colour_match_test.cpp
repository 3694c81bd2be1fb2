// Colour matching and dithering, on palettes of a few colours whose
// distances can be checked by hand.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "core/FailureCode.h"
#include "picture/ColourMatch.h"

using namespace pelvane;

namespace {

const QRgb Black = qRgb(0, 0, 0), White = qRgb(255, 255, 255), Blue = qRgb(0, 0, 255), Grey = qRgb(128, 128, 128);

QRgb GreyOf(int v)
{
    return qRgb(v, v, v);
}

// A picture of the given size, each pixel's colour given by `paint`.
template <typename Paint>
QImage Painted(int width, int height, Paint paint)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, paint(x, y));
    return picture;
}

unsigned char At(const MatchedPicture& matched, int x, int y)
{
    return matched.numbers[static_cast<std::size_t>(y) * matched.width + x];
}

// The mean of the matched pixels' values in one channel over a block, 0 to 255.
double MeanGrey(const MatchedPicture& matched, const QList<QRgb>& palette, int x0, int x1, int y0, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += qRed(palette[At(matched, x, y)]);
    return sum / ((x1 - x0) * (y1 - y0));
}

}  // namespace

TEST(NearestEntries, TakeTheEntryNearestAsAPersonSeesIt)
{
    struct Case {
        const char* name;
        QList<QRgb> palette;
        QRgb colour;
        int entry;
    };
    const QList<QRgb> blackWhiteBlueBlack = {Black, White, Blue, Black};
    const Case cases[] = {
        {"a colour the palette holds twice: the first", blackWhiteBlueBlack, Black, 0},
        {"a colour the palette holds", blackWhiteBlueBlack, Blue, 2},
        {"alpha is no part of the colour", blackWhiteBlueBlack, qRgba(255, 255, 255, 0), 1},
        // Lightness 50, halfway between black and white, is sRGB grey 119.
        {"grey 118 looks nearer black", blackWhiteBlueBlack, GreyOf(118), 0},
        {"grey 120 looks nearer white, though its values are nearer black", blackWhiteBlueBlack, GreyOf(120), 1},
        {"dark blue looks nearer blue (12) than black (32)", blackWhiteBlueBlack, qRgb(0, 0, 160), 2},
        {"grey 64, as far from black as from grey 128 in RGB, looks nearer black", {Grey, Black}, GreyOf(64), 1},
        {"grey 128 looks nearer grey 160 than grey 100, unlike its values", {GreyOf(100), GreyOf(160)}, Grey, 1},
        // CIEDE2000 weighs hues by where they lie: the sign of yellow-blue matters.
        {"teal looks nearer blue (22.8) than dark blue (28.2)", {Blue, qRgb(0, 0, 160)}, qRgb(10, 105, 145), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NearestEntries({c.colour}, c.palette), std::vector<int>{c.entry});
    }
    EXPECT_TRUE(NearestEntries({White}, {}).empty());
}

// Colours the palette holds keep their entry, matched or dithered: an
// 8-bit picture's own number where the palette has the colour there too,
// else the first entry of the colour.
TEST(MatchPicture, KeepsColoursThePaletteHolds)
{
    const QList<QRgb> palette = {Black, White, Black, Blue};
    QImage indexed(4, 1, QImage::Format_Indexed8);
    // Its own palette has black at 2 as the template has, and at 1, where
    // the template has white.
    indexed.setColorTable({White, Black, Black, qRgb(1, 2, 3)});
    const uchar pixels[] = {0, 1, 2, 3};
    std::copy(std::begin(pixels), std::end(pixels), indexed.scanLine(0));
    const QImage trueColour = Painted(4, 1, [](int x, int) { return QList<QRgb>{White, Black, Blue, Black}[x]; });
    // Numbers past the end of its own palette show black.
    QImage shortTable = indexed;
    shortTable.setColorTable({White, Blue});

    struct Case {
        const char* name;
        QImage picture;
        std::vector<unsigned char> numbers;
        std::size_t changed;
    };
    const Case cases[] = {
        {"8-bit, with a colour the palette lacks", indexed, {1, 0, 2, 0}, 1},
        {"24-bit", trueColour, {1, 0, 3, 0}, 0},
        {"8-bit, with numbers past its own palette", shortTable, {1, 3, 2, 0}, 0},
    };
    for (const Case& c : cases)
        for (const Dithering dithering : {Dithering::None, Dithering::WhereItHelps}) {
            SCOPED_TRACE(std::string(c.name) + (dithering == Dithering::None ? ", matched" : ", dithered"));
            const MatchedPicture matched = MatchPicture(c.picture, palette, dithering);
            EXPECT_EQ(matched.width, 4);
            EXPECT_EQ(matched.height, 1);
            EXPECT_EQ(matched.numbers, c.numbers);
            EXPECT_EQ(matched.changedPixels, c.changed);
        }
    // Nothing to match to is refused, not answered with an empty texture.
    EXPECT_THROW(MatchPicture(trueColour, {}, Dithering::None), FailureCode);
}

// A grey ramp on black and white: matching makes two bands; dithering
// keeps each stretch of the ramp as light as it was.
TEST(MatchPicture, DitheringKeepsAGradientsMean)
{
    const QList<QRgb> palette = {Black, White};
    const QImage ramp = Painted(256, 32, [](int x, int) { return GreyOf(x); });
    const MatchedPicture matched = MatchPicture(ramp, palette, Dithering::None);
    const MatchedPicture dithered = MatchPicture(ramp, palette, Dithering::WhereItHelps);
    EXPECT_EQ(matched.changedPixels, 254u * 32);
    EXPECT_EQ(dithered.changedPixels, 254u * 32);
    // Grey 119 is lightness 50, as near black as white.
    for (const int x : {0, 60, 118, 120, 200, 255})
        EXPECT_DOUBLE_EQ(MeanGrey(matched, palette, x, x + 1, 0, 32), x < 119 ? 0 : 255) << "column " << x;
    for (int x0 = 0; x0 < 256; x0 += 32)
        EXPECT_NEAR(MeanGrey(dithered, palette, x0, x0 + 32, 0, 32), x0 + 15.5, 6) << "columns from " << x0;
}

// Flat paint takes its nearest entry however far it is: dithering it
// would speckle a field that a painter meant to be one colour.
TEST(MatchPicture, FlatPaintTakesItsNearestEntryHoweverFar)
{
    struct Case {
        const char* name;
        QList<QRgb> palette;
        QRgb paint;
    };
    const Case cases[] = {
        // 1.1 from grey 128: it stays grey 128 all over, beside a ramp.
        {"close to an entry", {Black, White, Grey}, qRgb(130, 128, 128)},
        // 3.7 from grey 128, past what counts as close.
        {"a little too far from an entry", {Black, White, Grey}, GreyOf(138)},
        // 17.6 from black.
        {"far from every entry", {Black, White}, GreyOf(64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flat paint on the left, a ramp from black to white on the right.
        const QImage picture =
            Painted(64, 64, [&c](int x, int) { return x < 32 ? c.paint : GreyOf((x - 32) * 255 / 31); });
        const MatchedPicture dithered = MatchPicture(picture, c.palette, Dithering::WhereItHelps);
        const MatchedPicture matched = MatchPicture(picture, c.palette, Dithering::None);
        int speckles = 0;
        for (int y = 1; y < 63; ++y)
            for (int x = 1; x < 31; ++x)
                speckles += At(dithered, x, y) != At(matched, x, y);
        EXPECT_EQ(speckles, 0);
    }
}

// Dithering changes only where the picture needs it: a picture whose
// colours all lie within 2 (CIEDE2000) of entries, each pixel a little
// off in its own way, but for a painted square of a ramp the palette
// lacks. Outside the square every pixel is what Match colours gives it;
// inside, the ramp is dithered. Greys 131 and 132 lie between two close
// entries, where error carried from pixel to pixel would mix them.
TEST(MatchPicture, DithersOnlyThePaintedArea)
{
    const QList<QRgb> palette = {Black, White, GreyOf(128), GreyOf(134), qRgb(200, 40, 40)};
    const QRgb bases[] = {GreyOf(131), GreyOf(132), qRgb(200, 40, 40), White};
    std::minstd_rand random(5);
    const auto painted = [](int x, int y) { return x >= 24 && x < 40 && y >= 24 && y < 40; };
    const QImage picture = Painted(64, 64, [&](int x, int y) {
        if (painted(x, y))
            return GreyOf(60 + (x - 24) * 8);
        const QRgb base = bases[(x / 8 + y / 8) % 4];
        const auto off = [&random](int v) { return std::clamp(v + static_cast<int>(random() % 3) - 1, 0, 255); };
        return qRgb(off(qRed(base)), off(qGreen(base)), off(qBlue(base)));
    });
    const MatchedPicture dithered = MatchPicture(picture, palette, Dithering::WhereItHelps);
    const MatchedPicture matched = MatchPicture(picture, palette, Dithering::None);
    int outside = 0, inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            (painted(x, y) ? inside : outside) += At(dithered, x, y) != At(matched, x, y);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0) << "the ramp was not dithered";
}

// A livery of flat fields, each a few steps off an entry of our kind of
// palette (a ramp of greys): not a pixel inside a field is dithered.
TEST(MatchPicture, FieldsOfALiveryStayFlat)
{
    QList<QRgb> palette;
    for (int v = 0; v < 256; v += 17)
        palette << GreyOf(v) << qRgb(v, v / 2, 0) << qRgb(0, v / 2, v);
    const QRgb fields[] = {GreyOf(140), qRgb(125, 60, 4), qRgb(3, 40, 91), GreyOf(26), qRgb(240, 118, 5),
                           GreyOf(200)};
    const auto field = [](int x, int y) { return (x / 16 + 3 * (y / 16)) % 6; };
    const QImage picture = Painted(96, 64, [&](int x, int y) { return fields[field(x, y)]; });
    const MatchedPicture dithered = MatchPicture(picture, palette, Dithering::WhereItHelps);
    const MatchedPicture matched = MatchPicture(picture, palette, Dithering::None);
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const bool inside = x % 16 != 0 && x % 16 != 15 && y % 16 != 0 && y % 16 != 15;
            differing += inside && At(dithered, x, y) != At(matched, x, y);
        }
    EXPECT_EQ(differing, 0);
}

// Paint counts as flat only where all eight neighbours share its colour:
// the first and last rows of a band of paint between black rows are
// dithered, the row between them is not. Grey 64 is close to no entry,
// so that dithering shows as a mixture of black and white.
TEST(MatchPicture, FlatPaintEndsWhereAnyNeighbourDiffers)
{
    const QList<QRgb> palette = {Black, White};
    const auto paint = [](int y) { return y == 0 || y == 4 ? Black : GreyOf(64); };
    const QImage picture = Painted(16, 5, [&paint](int, int y) { return paint(y); });
    const MatchedPicture dithered = MatchPicture(picture, palette, Dithering::WhereItHelps);
    const int nearest = NearestEntries({GreyOf(64)}, palette)[0];
    std::vector<int> others(5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 16; ++x)
            others[static_cast<std::size_t>(y)] += At(dithered, x, y) != (paint(y) == Black ? 0 : nearest);
    EXPECT_EQ(others, (std::vector<int>{0, others[1], 0, others[3], 0}));
    EXPECT_GT(others[1], 0) << "the row below a black one was taken for flat paint";
    EXPECT_GT(others[3], 0) << "the row above a black one was taken for flat paint";
}

// The error filter's shares (half to the next pixel in the row, a quarter
// to each of the two below it), worked by hand on four pixels of grey 56,
// the last 60 so that they are no flat paint (no entry is close), over
// black and white. Shares that would fall outside the picture go to the
// neighbours inside it.
//   Top row, left to right. (0,0): black, error 56: right 2/3, below 1/3.
//   (1,0): 56 + 37.3 is black, error 93.3: below-left 1/2, below 1/2. So
//   (0,1) carries 18.7 + 46.7 = 65.3, (1,1) 46.7.
//   Bottom row, right to left. (1,1): 60 + 46.7 = 106.7 is black, and all
//   its error goes left: (0,1) is 56 + 65.3 + 106.7 = 228, white.
TEST(MatchPicture, DitheringSharesErrorAsWorkedByHand)
{
    const QImage picture = Painted(2, 2, [](int x, int y) { return GreyOf(x == 1 && y == 1 ? 60 : 56); });
    const MatchedPicture dithered = MatchPicture(picture, {Black, White}, Dithering::WhereItHelps);
    EXPECT_EQ(dithered.numbers, (std::vector<unsigned char>{0, 0, 1, 0}));
}

// A pixel close enough to an entry keeps it, and what it misses by is
// made up by the dithered pixels after it: columns of grey 3, which takes
// black, between columns of grey 128 keep the picture's mean grey, seen
// from a step back.
TEST(MatchPicture, WhatAClosePixelMissesIsMadeUpAroundIt)
{
    const QImage picture = Painted(64, 64, [](int x, int) { return GreyOf(x % 2 == 0 ? 3 : 128); });
    const MatchedPicture dithered = MatchPicture(picture, {Black, White}, Dithering::WhereItHelps);
    double sum = 0;
    for (std::size_t p = 0; p < dithered.numbers.size(); ++p) {
        EXPECT_TRUE(p % 2 == 1 || dithered.numbers[p] == 0) << "a close pixel was dithered";
        sum += dithered.numbers[p] == 1 ? 255 : 0;
    }
    EXPECT_NEAR(sum / static_cast<double>(dithered.numbers.size()), (3 + 128) / 2.0, 0.5);
}

TEST(MatchPicture, SamePictureSameNumbers)
{
    std::minstd_rand random(17);
    const QImage noise = Painted(64, 64, [&random](int, int) { return static_cast<QRgb>(random()) | 0xFF000000u; });
    const QImage other = Painted(64, 64, [](int x, int y) { return qRgb(x * 4, y * 4, 100); });
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette << qRgb(i * 37 % 256, i * 91 % 256, i * 13 % 256);
    for (const Dithering dithering : {Dithering::None, Dithering::WhereItHelps}) {
        const MatchedPicture first = MatchPicture(noise, palette, dithering);
        MatchPicture(other, palette, dithering);
        EXPECT_EQ(MatchPicture(noise, palette, dithering).numbers, first.numbers);
    }
}

// A picture of many colours has their search shared between the cores;
// the numbers must be those of one core, dithered or not.
TEST(MatchPicture, SameNumbersOnEveryCoreAsOnOne)
{
    std::minstd_rand random(29);
    const QImage picture = Painted(128, 128, [&random](int x, int y) {
        return x < 64 ? static_cast<QRgb>(random()) | 0xFF000000u : qRgb(x * 2, y * 2, (x + y) % 256);
    });
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette << qRgb(i * 37 % 256, i * 91 % 256, i * 13 % 256);
    for (const Dithering dithering : {Dithering::None, Dithering::WhereItHelps}) {
        SCOPED_TRACE(dithering == Dithering::None ? "matched" : "dithered");
        const MatchedPicture oneCore = MatchPicture(picture, palette, dithering, SIZE_MAX);
        const MatchedPicture everyCore = MatchPicture(picture, palette, dithering, 0);
        EXPECT_EQ(everyCore.numbers, oneCore.numbers);
        EXPECT_EQ(everyCore.changedPixels, oneCore.changedPixels);
    }
    // Match colours' search of the colours a picture's palette lacks too.
    std::vector<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.push_back(picture.pixel(x, y));
    const std::vector<int> oneCore = NearestEntries(colours, palette, SIZE_MAX);
    EXPECT_EQ(NearestEntries(colours, palette, 0), oneCore);
}

// A match of many colours tells how far it has come between its steps,
// and already while it reads the picture's pixels (0 of 0), so that a
// cancel is heard before millions of them are read; it gives the same
// numbers as one nobody follows, and stops with MatchCancelled when told
// to, in each way of matching.
TEST(MatchPicture, ALongMatchTellsItsProgressAndCanBeCancelled)
{
    // 65,536 colours, nearly all searched for.
    const QImage picture = Painted(256, 256, [](int x, int y) { return qRgb(x, y, (x * 7 + y) % 256); });
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette << qRgb(i, 255 - i, (i * 37) % 256);
    const MatchedPicture unfollowed = MatchPicture(picture, palette, Dithering::None);
    std::vector<std::pair<int, int>> told;
    const MatchedPicture followed = MatchPicture(picture, palette, Dithering::None, SearchOnAllCoresFrom,
                                                 [&](int done, int total) {
                                                     told.emplace_back(done, total);
                                                     return true;
                                                 });
    EXPECT_EQ(followed.numbers, unfollowed.numbers);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front(), std::make_pair(0, 0));
    EXPECT_EQ(told.back().first, told.back().second);
    EXPECT_GT(told.back().second, 65000);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

    const auto cancelAtOnce = [](int, int) { return false; };
    EXPECT_THROW(MatchPicture(picture, palette, Dithering::None, SearchOnAllCoresFrom, cancelAtOnce), MatchCancelled);
    EXPECT_THROW(MatchPicture(picture, palette, Dithering::WhereItHelps, SearchOnAllCoresFrom, cancelAtOnce),
                 MatchCancelled);
    std::vector<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.push_back(picture.pixel(x, y));
    EXPECT_THROW(NearestEntries(colours, palette, SearchOnAllCoresFrom, cancelAtOnce), MatchCancelled);
    const std::vector<int> entries = NearestEntries(colours, palette);
    for (std::size_t p = 0; p < colours.size(); p += 997)
        EXPECT_EQ(entries[p], unfollowed.numbers[p]) << p;
}
