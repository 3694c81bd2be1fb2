// Putting a picture's colours onto a fixed palette as a person sees them:
// each colour takes the entry nearest by CIEDE2000, and "Match and dither"
// spreads what is lost over the neighbours where that brings the picture
// closer seen from a step back, and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QList>
#include <QRgb>

namespace pelvane {

// An sRGB channel value, 0 to 255, as linear light from 0 to 1, and back,
// rounded to the nearest value: the one conversion matching and scaling
// use, so that a colour taken apart and put together again is itself.
double SrgbToLinear(unsigned value);
int LinearToSrgb(double light);

// A colour that a palette lacks has no entry of its own there.
inline constexpr int NotHeld = -1;

// Where a palette holds each of its colours (alpha ignored; its first 256
// entries), which decides the number a pixel whose colour it holds keeps,
// in Match colours, Match and dither and the texture view alike.
class HeldColours {
public:
    explicit HeldColours(const QList<QRgb>& palette);
    // The palette's first entry of `colour`, which a picture without
    // numbers takes; NotHeld where the palette lacks the colour.
    int FirstOf(QRgb colour) const;
    // For each number of an 8-bit picture's colour table (the numbers past
    // its end black, as Decode fills it), the number a pixel of it keeps:
    // the number itself where the palette has that number's colour there,
    // so that a palette's duplicate colours keep their places, else
    // FirstOf its colour.
    std::array<int, 256> KeptNumbers(const QList<QRgb>& table) const;

private:
    QList<QRgb> palette_;
    std::unordered_map<std::uint32_t, int> first_;
};

// Told how far a long match has come (`done` of `total` steps, on the
// thread that runs the match) between its steps, and every some thousands
// of pixels while it reads the picture (0 of 0 before the steps are
// known); false cancels the match, which then throws MatchCancelled within
// milliseconds, whatever the picture's size.
using MatchProgress = std::function<bool(int done, int total)>;
struct MatchCancelled {};

// The nearest entries of many colours are searched on every core once at
// least this many colours need a search (a photograph has tens of
// thousands; a livery painted in the palette's own colours none), and on
// one below that, where starting threads costs more than it saves. The
// entries are the same either way.
inline constexpr std::size_t SearchOnAllCoresFrom = 512;

// Each colour's nearest palette entry: the first entry of the colour when
// the palette holds it, else the entry nearest by CIEDE2000 (the lower
// number of two equally near). Alpha is ignored. Searched on every core
// from `threadsFrom` colours on.
std::vector<int> NearestEntries(const std::vector<QRgb>& colours, const QList<QRgb>& palette,
                                std::size_t threadsFrom = SearchOnAllCoresFrom, const MatchProgress& progress = {});

enum class Dithering {
    None,          // every pixel its colour's nearest entry
    // Error diffusion only where the picture varies: a colour the palette
    // holds or nearly holds, and flat paint however far off, takes its
    // nearest entry.
    WhereItHelps,
};

struct MatchedPicture {
    int width = 0, height = 0;
    // One palette number per pixel, rows top-down.
    std::vector<unsigned char> numbers;
    // The pixels whose colour the palette lacks.
    std::size_t changedPixels = 0;
};

// The picture's pixels as palette numbers. A pixel whose colour the palette
// holds keeps it exactly: the same number when the picture is 8-bit and its
// own palette has that colour at that number too (so duplicate colours
// keep their places), else the first entry of that colour. Deterministic:
// the same picture and palette always give the same numbers. Only the
// palette's first 256 entries are used; an empty palette throws
// FailureCode EINVAL.
//
// The nearest entries of a picture's colours are searched on every core
// once at least `threadsFrom` colours need a search (SearchOnAllCoresFrom);
// the numbers are the same either way.
MatchedPicture MatchPicture(const QImage& picture, const QList<QRgb>& palette, Dithering dithering,
                            std::size_t threadsFrom = SearchOnAllCoresFrom, const MatchProgress& progress = {});

}  // namespace pelvane
