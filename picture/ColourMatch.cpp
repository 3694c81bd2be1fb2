#include "picture/ColourMatch.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include <lcms2.h>

#include "core/FailureCode.h"
#include "picture/ColourTable.h"

namespace pelvane {

double SrgbToLinear(unsigned value)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (std::size_t v = 0; v < 256; ++v) {
            const double c = static_cast<double>(v) / 255.0;
            table[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return linear[value & 0xFF];
}

int LinearToSrgb(double light)
{
    const double c = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

namespace {

constexpr std::uint32_t Rgb(QRgb colour)
{
    return colour & 0xFFFFFFu;
}

}  // namespace

HeldColours::HeldColours(const QList<QRgb>& palette) : palette_(palette.mid(0, 256))
{
    for (qsizetype i = palette_.size(); i-- > 0;)
        first_[Rgb(palette_[i])] = static_cast<int>(i);
}

int HeldColours::FirstOf(QRgb colour) const
{
    const auto found = first_.find(Rgb(colour));
    return found == first_.end() ? NotHeld : found->second;
}

std::array<int, 256> HeldColours::KeptNumbers(const QList<QRgb>& table) const
{
    const QList<QRgb> full = FullColourTable(table);
    std::array<int, 256> kept{};
    for (qsizetype n = 0; n < full.size(); ++n)
        kept[static_cast<std::size_t>(n)] =
            n < palette_.size() && Rgb(palette_[n]) == Rgb(full[n]) ? static_cast<int>(n) : FirstOf(full[n]);
    return kept;
}

namespace {

// sRGB to CIELAB under D65, the white that sRGB is defined for.
cmsCIELab ToLab(std::uint32_t rgb)
{
    const double r = SrgbToLinear((rgb >> 16) & 0xFF), g = SrgbToLinear((rgb >> 8) & 0xFF), b = SrgbToLinear(rgb & 0xFF);
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double x = f((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047);
    const double y = f(0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
    const double z = f((0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883);
    return {116.0 * y - 16.0, 500.0 * (x - y), 200.0 * (y - z)};
}

double Ciede2000(const cmsCIELab& a, const cmsCIELab& b)
{
    return cmsCIE2000DeltaE(&a, &b, 1.0, 1.0, 1.0);
}

// A colour whose nearest entry is this close (CIEDE2000; about where two
// colours side by side start to look different) takes that entry alone:
// dithering it would add speckle to hide a difference nobody sees. A paint
// program's own palette a unit or three off the template's stays well
// inside it; 2.5 left photographs' near colours undithered and their
// error seen from a step back larger (bench/colour_quality.sh).
constexpr double CloseEnough = 2.1;

struct Match {
    unsigned char entry = 0;
    bool close = false;  // within CloseEnough of its colour
};

// How many of a picture's pixels a loop goes through between two looks at
// whether the match is cancelled: some milliseconds' work. Gathering and
// looking up the colours of millions of pixels takes seconds too, before
// and after their searches.
constexpr std::size_t StepsBetweenChecks = std::size_t(1) << 16;

// Whether the match is cancelled, asked once every StepsBetweenChecks
// steps of a loop and told `done` of `total` searches: 0 of 0 while the
// colours to search are still being gathered.
bool Cancelled(const MatchProgress& progress, std::size_t step, std::size_t done, std::size_t total)
{
    return progress && step % StepsBetweenChecks == StepsBetweenChecks - 1
           && !progress(static_cast<int>(done), static_cast<int>(total));
}

// Each colour's nearest entry, worked out once per distinct colour: a
// 256x256 photograph has some 40,000 colours in its 65,536 pixels, a
// painted livery a few thousand, and the search is the costly part.
class Matcher {
public:
    // The palette's first 256 entries, all that a palette number reaches.
    explicit Matcher(const QList<QRgb>& palette)
    {
        const qsizetype size = std::min<qsizetype>(palette.size(), 256);
        for (qsizetype i = 0; i < size; ++i) {
            const cmsCIELab lab = ToLab(Rgb(palette[i]));
            labs_.push_back(lab);
            lightness_.push_back(static_cast<float>(lab.L));
            red_.push_back(static_cast<float>(lab.a));
            yellow_.push_back(static_cast<float>(lab.b));
            chroma_.push_back(std::hypot(red_.back(), yellow_.back()));
        }
        // The palette's own colours, found without a search.
        for (qsizetype i = size - 1; i >= 0; --i)
            Remember(Rgb(palette[i]), {static_cast<unsigned char>(i), true});
    }

    // Searches the nearest entry of each of `colours` not yet known, on
    // every core when at least `threadsFrom` colours need it. A search reads
    // only the palette, so the threads share nothing but the list of
    // colours, and each writes its own part of the results.
    // Between batches of searches, `progress` is told how many are done.
    // Gives how many colours were searched.
    std::size_t Prepare(const std::vector<std::uint32_t>& colours, std::size_t threadsFrom,
                        const MatchProgress& progress = {})
    {
        std::vector<std::uint32_t> unknown;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            if (const std::uint32_t rgb = colours[i]; (i == 0 || rgb != colours[i - 1]) && Find(rgb).key != rgb) {
                Remember(rgb, {});  // its place in the table, filled in below
                unknown.push_back(rgb);
            }
            if (Cancelled(progress, i, 0, 0))
                throw MatchCancelled{};
        }
        std::vector<Match> found(unknown.size());
        const auto search = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                found[i] = Search(ToLab(unknown[i]));
        };
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        // In batches when someone is told of the progress, so that a
        // picture of millions of colours can be cancelled part way.
        const std::size_t batch = progress ? std::size_t(1) << 14 : unknown.size();
        for (std::size_t start = 0; start < unknown.size(); start += batch) {
            const std::size_t end = std::min(start + batch, unknown.size()), count = end - start;
            // This thread searches the first share, and whatever no helper took.
            const std::size_t share = count >= threadsFrom && cores > 1 ? (count + cores - 1) / cores : count;
            std::size_t left = end;
            std::vector<std::jthread> helpers;
            for (std::size_t from = start + share; from < end; from += share)
                try {
                    helpers.emplace_back(search, from, std::min(from + share, end));
                } catch (const std::system_error&) {
                    left = from;  // no more threads to be had
                    break;
                }
            search(start, start + share);
            search(left, end);
            helpers.clear();  // joins them
            if (progress && !progress(static_cast<int>(end), static_cast<int>(unknown.size())))
                throw MatchCancelled{};
        }
        for (std::size_t i = 0; i < unknown.size(); ++i)
            Find(unknown[i]).match = found[i];
        return unknown.size();
    }

    Match Nearest(std::uint32_t rgb)
    {
        Slot& slot = Find(rgb);
        if (slot.key == rgb)
            return slot.match;
        const Match match = Search(ToLab(rgb));
        Remember(rgb, match);
        return match;
    }

private:
    struct Slot {
        std::uint32_t key = Empty;
        Match match;
    };
    static constexpr std::uint32_t Empty = ~0u;  // never a key: keys have no alpha

    Match Search(const cmsCIELab& lab) const
    {
        // CIE94 (squared) to every entry first: a tenth of CIEDE2000's work,
        // in a loop the compiler turns into vector instructions.
        const float l = static_cast<float>(lab.L), a = static_cast<float>(lab.a), b = static_cast<float>(lab.b);
        const float chroma = std::hypot(a, b);
        const float sc = 1 + 0.045f * chroma, sh = 1 + 0.015f * chroma;
        const float bySc2 = 1 / (sc * sc), bySh2 = 1 / (sh * sh);
        // Through plain pointers: the library's checked operator[] is a call
        // per element where the build does not inline it (the sanitizer
        // build), and can keep the loop from being vectorised. The four
        // lists have one element per entry, at most 256.
        const std::size_t count = lightness_.size();
        std::array<float, 256> cie94Entries{};
        float* const cie94 = cie94Entries.data();
        const float *const lightness = lightness_.data(), *const red = red_.data(), *const yellow = yellow_.data(),
                           *const chromas = chroma_.data();
        for (std::size_t i = 0; i < count; ++i) {
            const float dl = l - lightness[i], da = a - red[i], db = b - yellow[i], dc = chroma - chromas[i];
            const float dh2 = da * da + db * db - dc * dc;
            cie94[i] = dl * dl + dc * dc * bySc2 + (dh2 > 0 ? dh2 : 0) * bySh2;
        }
        const float nearest94 = *std::min_element(cie94, cie94 + count);

        // CIE94 ranks much like CIEDE2000: entries much farther by it than
        // its nearest are never nearest by CIEDE2000 either, and a few
        // candidates are left. (On photographs the mean error stays within
        // about 1% of a search of every entry.)
        const float reach = std::pow(std::sqrt(nearest94) * 1.5f + 1.0f, 2.0f);
        std::size_t best = count;
        double bestDistance = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (cie94[i] > reach)
                continue;
            const double d = Ciede2000(lab, labs_[i]);
            if (best == count || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return {static_cast<unsigned char>(best), bestDistance <= CloseEnough};
    }

    Slot& Find(std::uint32_t rgb)
    {
        // Fibonacci hashing: the product's high bits depend on every bit of
        // the colour.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::uint32_t>(rgb * 2654435769u) >> (32 - bits_);; i = (i + 1) & mask)
            if (slots_[i].key == Empty || slots_[i].key == rgb)
                return slots_[i];
    }
    void Remember(std::uint32_t rgb, Match match)
    {
        Slot& slot = Find(rgb);
        if (slot.key == Empty && ++used_ * 2 > slots_.size()) {
            slot = {rgb, match};
            Grow();
            return;
        }
        slot = {rgb, match};
    }
    void Grow()
    {
        std::vector<Slot> old(std::size_t(1) << ++bits_);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.key != Empty)
                Find(slot.key) = slot;
    }

    // The entries in CIELAB, and as floats, one array to a quantity.
    std::vector<cmsCIELab> labs_;
    std::vector<float> lightness_, red_, yellow_, chroma_;
    int bits_ = 12;
    std::vector<Slot> slots_ = std::vector<Slot>(std::size_t(1) << bits_);
    std::size_t used_ = 0;
};

// A pixel's colour, and the entry it keeps when the palette holds that
// colour (-1 when it does not).
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> colours;
    std::vector<int> exact;
    std::size_t searched = 0;  // distinct colours whose nearest entry was searched
};

Pixels ReadPixels(const QImage& picture, const QList<QRgb>& palette, Matcher& matcher, std::size_t threadsFrom,
                  const MatchProgress& progress)
{
    Pixels pixels;
    pixels.width = picture.width();
    pixels.height = picture.height();
    const std::size_t count = static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height);
    // Filled as they are read, row by row, so that a cancel is heard while
    // the memory of millions of pixels is still being taken.
    pixels.colours.reserve(count);
    // Asked at the row that reaches the next StepsBetweenChecks pixels.
    const auto heardCancel = [&](int y) {
        const std::size_t read = static_cast<std::size_t>(y) * pixels.width;
        return progress && read / StepsBetweenChecks != (read + pixels.width) / StepsBetweenChecks
               && !progress(0, 0);
    };

    const auto exactEntry = [&](std::uint32_t rgb) {
        const Match match = matcher.Nearest(rgb);
        return Rgb(palette[match.entry]) == rgb ? int(match.entry) : -1;
    };
    if (picture.format() == QImage::Format_Indexed8) {
        // A number past the end of the picture's own palette is black, as
        // Qt shows it.
        const QList<QRgb> table = FullColourTable(picture.colorTable());
        const std::array<int, 256> exact = HeldColours(palette).KeptNumbers(table);
        pixels.exact.reserve(count);
        for (int y = 0; y < pixels.height; ++y) {
            if (heardCancel(y))
                throw MatchCancelled{};
            const uchar* row = picture.constScanLine(y);
            for (int x = 0; x < pixels.width; ++x) {
                pixels.colours.push_back(Rgb(table[row[x]]));
                pixels.exact.push_back(exact[row[x]]);
            }
        }
        return pixels;
    }
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height; ++y) {
        if (heardCancel(y))
            throw MatchCancelled{};
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < pixels.width; ++x)
            pixels.colours.push_back(Rgb(row[x]));
    }
    // Every colour's search at once, shared between the cores; the loop
    // below then only looks them up.
    pixels.searched = matcher.Prepare(pixels.colours, threadsFrom, progress);
    pixels.exact.resize(count);
    for (std::size_t p = 0; p < count; ++p) {
        if (Cancelled(progress, p, pixels.searched, pixels.searched))
            throw MatchCancelled{};
        pixels.exact[p] = p > 0 && pixels.colours[p] == pixels.colours[p - 1] ? pixels.exact[p - 1]
                                                                             : exactEntry(pixels.colours[p]);
    }
    return pixels;
}

// The error carried (its length in sRGB values) past which dithering stops
// taking the perceptually nearest entry; found by measuring photographs on
// a game's palette and on ours (bench/colour_quality.sh: 40 to 60 all do
// well on both; the largest channel's error against 48, as before, did
// worse on one or the other).
constexpr float LargeError = 50;

unsigned char NearestInSrgb(const std::array<float, 3>& wanted, const QList<QRgb>& palette)
{
    int best = 0;
    float bestDistance = 0;
    for (int i = 0; i < std::min<int>(static_cast<int>(palette.size()), 256); ++i) {
        const float dr = wanted[0] - static_cast<float>(qRed(palette[i])),
                    dg = wanted[1] - static_cast<float>(qGreen(palette[i])),
                    db = wanted[2] - static_cast<float>(qBlue(palette[i]));
        const float d = dr * dr + dg * dg + db * db;
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<unsigned char>(best);
}

// The pixel and its eight neighbours (those inside the picture) are of one
// colour.
bool Flat(const Pixels& pixels, int x, int y)
{
    const std::uint32_t colour = pixels.colours[static_cast<std::size_t>(y) * pixels.width + x];
    for (int ny = std::max(0, y - 1); ny <= std::min(pixels.height - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(pixels.width - 1, x + 1); ++nx)
            if (pixels.colours[static_cast<std::size_t>(ny) * pixels.width + nx] != colour)
                return false;
    return true;
}

// A pixel that keeps its nearest entry in error diffusion: one whose
// colour the palette holds, or has an entry close to (Close), whatever its
// neighbours, or that lies in flat paint, which takes its nearest entry
// however far that is (FlatPaint). Only paint of
// exactly one colour counts as flat: a photograph's smooth gradients vary
// by a step or less from pixel to pixel too, and taking them for flat
// paint bands them (bench/colour_quality.sh: the dithered error seen from
// a step back grows from 1.22 to 1.51 on a game's palette).
enum Kept : unsigned char { Dithered, Close, FlatPaint };
Kept TakesItsNearestEntry(const Pixels& pixels, Matcher& matcher, int x, int y, unsigned char& entry)
{
    const std::size_t p = static_cast<std::size_t>(y) * pixels.width + x;
    if (pixels.exact[p] >= 0) {
        entry = static_cast<unsigned char>(pixels.exact[p]);
        return Close;
    }
    const Match match = matcher.Nearest(pixels.colours[p]);
    entry = match.entry;
    return match.close ? Close : Flat(pixels, x, y) ? FlatPaint : Dithered;
}

// Error diffusion in serpentine order, with Sierra's small filter (half
// of the error to the next pixel in the row, a quarter to each of the two
// below it), in sRGB values, which is also how a picture averages when
// seen from a step back. Kept this close, the error is made up within a
// pixel or two, where a step back still blends it: Floyd and Steinberg's
// shares left the error seen from a step back 1% to 4% larger, and the
// wider filters (Jarvis, Judice and Ninke; Stucki; Sierra's full one) 25%
// to 45% larger (bench/colour_quality.sh). Carrying only part of the error
// (0.8 to 0.95 of it) made it no smaller. Pixels the palette holds exactly or nearly, and flat paint, take
// their entry and take no error: their colour is as right as it can be,
// or meant as one, and error pushed into them would speckle them. Their
// share goes to the neighbours that do take error, so that what is lost
// next to them is still made up. A pixel the palette nearly holds passes
// on the little it misses by, as any dithered pixel does (taking a
// photograph's near colours as exact left its error seen from a step back
// 4% larger); flat paint passes nothing, so that no field's difference
// speckles the paint round it.
void Diffuse(const Pixels& pixels, const QList<QRgb>& palette, Matcher& matcher, std::vector<unsigned char>& numbers,
             const MatchProgress& progress)
{
    const int width = pixels.width, height = pixels.height;
    std::vector<unsigned char> fixed(pixels.colours.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * width + x;
            fixed[p] = TakesItsNearestEntry(pixels, matcher, x, y, numbers[p]);
        }

    // Error still to come, for this row and the next, with a pixel of
    // margin on either side.
    using Error = std::array<float, 3>;
    std::vector<Error> here(static_cast<std::size_t>(width) + 2), below(here.size());
    for (int y = 0; y < height; ++y) {
        // The error carried makes new colours to search for on the way.
        if (progress && y % 64 == 63 && !progress(y, height))
            throw MatchCancelled{};
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            const int x = forward ? i : width - 1 - i;
            const std::size_t p = static_cast<std::size_t>(y) * width + x;
            if (fixed[p] == FlatPaint)
                continue;
            const std::uint32_t colour = pixels.colours[p];
            const Error& carried = here[static_cast<std::size_t>(x) + 1];
            std::array<float, 3> wanted{};
            std::uint32_t rounded = 0;
            for (int c = 0; c < 3; ++c) {
                const float own = static_cast<float>((colour >> (16 - 8 * c)) & 0xFF);
                wanted[c] = std::clamp(own + carried[c], 0.0f, 255.0f);
                rounded = rounded << 8 | static_cast<std::uint32_t>(std::lround(wanted[c]));
            }
            const bool close = fixed[p] == Close;
            // The entry nearest as a person sees it, while the error carried is
            // small. Where the palette lacks colours round a paint, that entry
            // can miss the same way pixel after pixel and the error only
            // grows; the entry nearest in the values the error is carried in
            // always pays it back, so it takes over there.
            const bool largeError =
                carried[0] * carried[0] + carried[1] * carried[1] + carried[2] * carried[2] > LargeError * LargeError;
            const unsigned char entry = close        ? numbers[p]
                                        : largeError ? NearestInSrgb(wanted, palette)
                                                     : matcher.Nearest(rounded).entry;
            numbers[p] = entry;

            // The neighbours still to come, with the filter's shares.
            struct Share {
                int dx, dy;
                float weight;
            };
            const std::array<Share, 3> shares{{{step, 0, 2}, {-step, 1, 1}, {0, 1, 1}}};
            float taking = 0;
            for (const Share& s : shares) {
                const int nx = x + s.dx, ny = y + s.dy;
                if (nx >= 0 && nx < width && ny < height && !fixed[static_cast<std::size_t>(ny) * width + nx])
                    taking += s.weight;
            }
            if (taking == 0)
                continue;
            const QRgb got = palette[entry];
            const Error error{wanted[0] - static_cast<float>(qRed(got)), wanted[1] - static_cast<float>(qGreen(got)),
                              wanted[2] - static_cast<float>(qBlue(got))};
            for (const Share& s : shares) {
                const int nx = x + s.dx, ny = y + s.dy;
                if (nx < 0 || nx >= width || ny >= height || fixed[static_cast<std::size_t>(ny) * width + nx])
                    continue;
                Error& to = (s.dy == 0 ? here : below)[static_cast<std::size_t>(nx) + 1];
                for (int c = 0; c < 3; ++c)
                    to[c] += error[c] * s.weight / taking;
            }
        }
        here.swap(below);
        std::fill(below.begin(), below.end(), Error{});
    }
}

}  // namespace

std::vector<int> NearestEntries(const std::vector<QRgb>& colours, const QList<QRgb>& palette,
                                std::size_t threadsFrom, const MatchProgress& progress)
{
    std::vector<int> entries;
    if (palette.isEmpty())
        return entries;
    Matcher matcher(palette);
    std::vector<std::uint32_t> rgbs;
    rgbs.reserve(colours.size());
    for (const QRgb colour : colours)
        rgbs.push_back(Rgb(colour));
    matcher.Prepare(rgbs, threadsFrom, progress);
    entries.reserve(colours.size());
    for (const std::uint32_t rgb : rgbs)
        entries.push_back(matcher.Nearest(rgb).entry);
    return entries;
}

MatchedPicture MatchPicture(const QImage& picture, const QList<QRgb>& palette, Dithering dithering,
                            std::size_t threadsFrom, const MatchProgress& progress)
{
    if (palette.isEmpty())
        throw FailureCode(EINVAL, "there is no palette to match the picture's colours to");
    MatchedPicture matched;
    if (picture.isNull())
        return matched;
    Matcher matcher(palette);
    const Pixels pixels = ReadPixels(picture, palette, matcher, threadsFrom, progress);
    matched.width = pixels.width;
    matched.height = pixels.height;
    matched.numbers.resize(pixels.colours.size());
    matched.changedPixels = static_cast<std::size_t>(std::count(pixels.exact.begin(), pixels.exact.end(), -1));
    if (dithering == Dithering::WhereItHelps) {
        Diffuse(pixels, palette, matcher, matched.numbers, progress);
        return matched;
    }
    for (std::size_t p = 0; p < pixels.colours.size(); ++p) {
        if (Cancelled(progress, p, pixels.searched, pixels.searched))
            throw MatchCancelled{};
        matched.numbers[p] = static_cast<unsigned char>(
            pixels.exact[p] >= 0 ? pixels.exact[p] : matcher.Nearest(pixels.colours[p]).entry);
    }
    return matched;
}

}  // namespace pelvane
