#!/usr/bin/python3
"""How close Match colours and Match and dither stay to the painted picture,
against the limit of pixel-by-pixel matching and against ImageMagick and
Pillow, on nine photographs and two palettes; and whether flat paint stays
flat. Prints a Markdown table and the goals.

usage: bench/colour_quality.sh [BUILD-FOLDER]    (installs what this needs)
       /usr/bin/python3 bench/colour_quality.py [BUILD-FOLDER]

The photographs are the sample pictures of Debian's python3-skimage, cut to
their middle 256x256; the game palette is PLAYPAL from the WAD of Debian's
freedoom; the other is the palette pelvane-header makes. Nothing of them is
kept. Error is the mean CIEDE2000 per pixel; "seen from a step back" blurs
both pictures (Gaussian, sigma 1 px, on sRGB values) before comparing.
"""
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from scipy import ndimage
from skimage import color, io

PHOTOGRAPHS = ["astronaut.png", "camera.png", "chelsea.png", "coffee.png", "hubble_deep_field.jpg", "ihc.png",
               "motorcycle_left.png", "retina.jpg", "rocket.jpg"]
WAD = "/usr/share/games/doom/freedoom2.wad"
SIZE = 256


def skimage_data():
    import skimage.data
    return os.path.dirname(skimage.data.__file__)


def photograph(name):
    picture = io.imread(os.path.join(skimage_data(), name))
    if picture.ndim == 2:
        picture = np.stack([picture] * 3, axis=-1)
    picture = picture[..., :3]
    top, left = (picture.shape[0] - SIZE) // 2, (picture.shape[1] - SIZE) // 2
    return np.ascontiguousarray(picture[top:top + SIZE, left:left + SIZE])


def playpal():
    wad = open(WAD, "rb").read()
    count, directory = struct.unpack("<ii", wad[4:12])
    for i in range(count):
        start, size, name = struct.unpack("<ii8s", wad[directory + 16 * i:directory + 16 * i + 16])
        if name.rstrip(b"\0") == b"PLAYPAL":
            return np.frombuffer(wad[start:start + 768], np.uint8).reshape(256, 3).copy()
    sys.exit(f"colour_quality: no PLAYPAL in {WAD}")


def template_palette(path):
    header = open(path, "rb").read()
    return np.frombuffer(header[54:1078], np.uint8).reshape(256, 4)[:, 2::-1].copy()


def lab(rgb):
    return color.rgb2lab(np.asarray(rgb, np.float64).reshape(-1, 1, 3) / 255.0).reshape(-1, 3)


def ciede2000_nearest(picture, palette):
    """Each pixel's palette entry nearest by CIEDE2000, searched in full."""
    colours, inverse = np.unique(picture.reshape(-1, 3), axis=0, return_inverse=True)
    colours_lab, palette_lab = lab(colours), lab(palette)
    distances = np.stack([color.deltaE_ciede2000(colours_lab, np.broadcast_to(entry, colours_lab.shape))
                          for entry in palette_lab], axis=1)
    return palette[distances.argmin(axis=1)[inverse.ravel()]].reshape(picture.shape)


def rgb_nearest(picture, palette):
    """Each pixel's first palette entry nearest by RGB distance, as Match
    colours chose before (Qt's conversion to an 8-bit picture)."""
    colours, inverse = np.unique(picture.reshape(-1, 3), axis=0, return_inverse=True)
    distances = ((colours[:, None, :].astype(np.int64) - palette[None, :, :].astype(np.int64)) ** 2).sum(axis=-1)
    return palette[distances.argmin(axis=1)[inverse.ravel()]].reshape(picture.shape)


def error(a, b, step_back=False):
    a, b = a.astype(np.float64), b.astype(np.float64)
    if step_back:
        a = ndimage.gaussian_filter(a, sigma=(1, 1, 0), mode="nearest")
        b = ndimage.gaussian_filter(b, sigma=(1, 1, 0), mode="nearest")
    return float(color.deltaE_ciede2000(lab(a), lab(b)).mean())


class Work:
    def __init__(self, build, folder):
        self.build, self.folder = build, folder
        self.count = 0

    def path(self, name):
        return os.path.join(self.folder, name)

    def run(self, *command):
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def pelvane(self, picture, template, palette, option):
        self.count += 1
        source, texture = self.path(f"in{self.count}.bmp"), self.path(f"out{self.count}.r8")
        Image.fromarray(picture).save(source)
        self.run(os.path.join(self.build, "pelvane-convert"), "to-texture", "--template", template, option,
                 "-o", texture, source)
        numbers = np.frombuffer(open(texture, "rb").read(), np.uint8).reshape(picture.shape[:2])[::-1]
        return palette[numbers]

    def imagemagick(self, picture, palette, dither):
        self.count += 1
        source, swatch, result = (self.path(f"{n}{self.count}.png") for n in ("in", "palette", "out"))
        Image.fromarray(picture).save(source)
        Image.fromarray(palette.reshape(16, 16, 3)).save(swatch)
        self.run("convert", source, "-dither", dither, "-remap", swatch, result)
        return np.asarray(Image.open(result).convert("RGB"))


def pillow(picture, palette):
    swatch = Image.new("P", (1, 1))
    swatch.putpalette(palette.ravel().tolist())
    return np.asarray(Image.fromarray(picture).quantize(palette=swatch, dither=Image.Dither.FLOYDSTEINBERG)
                      .convert("RGB"))


def livery(palette, seed):
    """Flat paint in colours a step or two off palette entries: a ground, bands,
    a disc and a diagonal, their edges smoothed as a paint program leaves
    them."""
    rng = np.random.default_rng(seed)
    paints = np.clip(palette[rng.choice(len(palette), 6, replace=False)].astype(int)
                     + rng.integers(-2, 3, (6, 3)), 0, 255)
    y, x = np.mgrid[0:SIZE * 4, 0:SIZE * 4] / 4.0  # four samples a pixel, for the smoothed edges
    which = np.zeros(y.shape, int)
    which[(y > 40) & (y < 90)] = 1
    which[(y > 150) & (y < 170)] = 2
    which[(x - 180) ** 2 + (y - 120) ** 2 < 45 ** 2] = 3
    which[(x + y > 300) & (x + y < 330)] = 4
    which[(x > 20) & (x < 60) & (y > 190) & (y < 240)] = 5
    samples = paints[which].reshape(SIZE, 4, SIZE, 4, 3).mean(axis=(1, 3))
    return np.round(samples).astype(np.uint8)


def flat_inside(picture):
    """Pixels whose 5x5 neighbourhood is all of their colour."""
    packed = picture.astype(np.int64) @ np.array([65536, 256, 1])
    return (ndimage.maximum_filter(packed, size=5, mode="nearest") == packed) & (
        ndimage.minimum_filter(packed, size=5, mode="nearest") == packed)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    with tempfile.TemporaryDirectory(prefix="pelvane-colour-") as folder:
        work = Work(build, folder)
        ours_template, game_template = work.path("header-ours"), work.path("header-game")
        work.run(os.path.join(build, "pelvane-header"), ours_template)
        game = playpal()
        swatch = Image.new("P", (SIZE, SIZE))
        swatch.putpalette(game.ravel().tolist())
        swatch.save(work.path("game.bmp"))
        work.run(os.path.join(build, "pelvane-header"), "--palette-from", work.path("game.bmp"), game_template)
        palettes = [("game", game_template, template_palette(game_template)),
                    ("ours", ours_template, template_palette(ours_template))]
        assert (palettes[0][2] == game).all()

        methods = [
            ("Nearest by RGB distance, as Match colours chose before", lambda p, t, pal: rgb_nearest(p, pal)),
            ("Match colours", lambda p, t, pal: work.pelvane(p, t, pal, "--match-colours")),
            ("Limit: each colour to the entry nearest by CIEDE2000", lambda p, t, pal: ciede2000_nearest(p, pal)),
            ("ImageMagick `-remap`, no dither", lambda p, t, pal: work.imagemagick(p, pal, "None")),
            ("Match and dither", lambda p, t, pal: work.pelvane(p, t, pal, "--dither")),
            ("Pillow `quantize(palette=…)`, Floyd–Steinberg", lambda p, t, pal: pillow(p, pal)),
            ("ImageMagick `-dither FloydSteinberg -remap`", lambda p, t, pal: work.imagemagick(p, pal, "FloydSteinberg")),
        ]
        pictures = [(name, photograph(name)) for name in PHOTOGRAPHS]
        near, back = {}, {}
        worst = {}
        for method, make in methods:
            for palette_name, template, palette in palettes:
                errors, backs = [], []
                for name, picture in pictures:
                    result = make(picture, template, palette)
                    errors.append(error(picture, result))
                    backs.append(error(picture, result, step_back=True))
                near[method, palette_name] = float(np.mean(errors))
                back[method, palette_name] = float(np.mean(backs))
                worst[method, palette_name] = errors
            print(f"colour_quality: {method} done", file=sys.stderr)

        print("| method | error, game palette | error, our palette | error seen from a step back, game / ours |")
        print("|---|---|---|---|")
        for method, _ in methods:
            print(f"| {method} | {near[method, 'game']:.2f} | {near[method, 'ours']:.2f} | "
                  f"{back[method, 'game']:.2f} / {back[method, 'ours']:.2f} |")

        limit = "Limit: each colour to the entry nearest by CIEDE2000"
        print()
        print("Per photograph, Match colours against the limit (game / ours):")
        for i, (name, _) in enumerate(pictures):
            print(f"  {name:24} " + " / ".join(
                f"{worst['Match colours', p][i]:.2f} vs {worst[limit, p][i]:.2f}" for p in ("game", "ours")))

        print()
        for palette_name, _, _ in palettes:
            ratio = near["Match colours", palette_name] / near[limit, palette_name]
            print(f"Nearest, {palette_name} palette: {ratio:.3f} x the limit (goal <= 1.03)")
        for palette_name, _, _ in palettes:
            best = min(back["Pillow `quantize(palette=…)`, Floyd–Steinberg", palette_name],
                       back["ImageMagick `-dither FloydSteinberg -remap`", palette_name])
            ratio = back["Match and dither", palette_name] / best
            print(f"Dithered, {palette_name} palette: step-back error {ratio:.3f} x the better peer's (goal <= 0.9)")

        for seed, (palette_name, template, palette) in enumerate(palettes):
            paint = livery(palette, seed)
            inside = flat_inside(paint)
            nearest = work.pelvane(paint, template, palette, "--match-colours")
            dithered = work.pelvane(paint, template, palette, "--dither")
            speckled = int((np.any(dithered != nearest, axis=-1) & inside).sum())
            peer = work.imagemagick(paint, palette, "FloydSteinberg")
            peer_speckled = int((np.any(peer != nearest, axis=-1) & inside).sum())
            print(f"Flat paint, {palette_name} palette: {speckled} of {int(inside.sum())} pixels inside flat regions "
                  f"differ from their nearest match (goal 0; ImageMagick's Floyd–Steinberg: {peer_speckled})")


if __name__ == "__main__":
    main()
