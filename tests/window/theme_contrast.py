#!/usr/bin/env python3
"""Measures, in a screenshot of the window, how well its labels and the text
typed into the input area stand out (WCAG 2 contrast), and checks that the
input area is dark, so that a dark theme is really in effect.

The window's background is the fixed light grey; the rows between the
widgets show nothing else, which cuts the column into its seven widgets.

Usage: theme_contrast.py SCREENSHOT.ppm
Exit status 0 when each label and the typed text read at 4.5:1 or more and
the input area is dark; 1 otherwise."""

import sys

BACKGROUND = (0xF0, 0xF0, 0xF0)
WIDGETS = ["input label", "input area", "Translate", "output label", "output area", "Clear",
           "Copy to Clipboard"]


def read_ppm(path):
    with open(path, "rb") as file:
        data = file.read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position + 1:]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return rows


def luminance(colour):
    def linear(channel):
        channel /= 255
        return channel / 12.92 if channel <= 0.04045 else ((channel + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(c) for c in colour)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(one, other):
    lighter, darker = sorted((luminance(one), luminance(other)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def text_contrast(pixels):
    """The commonest colour is the background; the text's is what the cores
    of its glyphs reach (the 20th strongest pixel, so no stray one counts)."""
    counts = {}
    for pixel in pixels:
        counts[pixel] = counts.get(pixel, 0) + 1
    background = max(counts, key=counts.get)
    strengths = sorted((contrast(pixel, background) for pixel in pixels), reverse=True)
    return strengths[min(20, len(strengths) - 1)], background


def main():
    rows = read_ppm(sys.argv[1])
    # Runs of rows that show more than the background: the widgets.
    bands = []
    for y, row in enumerate(rows):
        if any(pixel != BACKGROUND for pixel in row):
            if bands and bands[-1][1] == y:
                bands[-1][1] = y + 1
            else:
                bands.append([y, y + 1])
    if len(bands) != len(WIDGETS):
        raise SystemExit(f"FAIL: the window shows {len(bands)} widgets (rows {bands}), not {len(WIDGETS)}:"
                         " some do not show against the background at all")

    failed = False
    for name, (top, bottom) in zip(WIDGETS, bands):
        if not name.endswith("label"):
            continue
        columns = [x for x in range(len(rows[0])) if any(rows[y][x] != BACKGROUND for y in range(top, bottom))]
        pixels = [rows[y][x] for y in range(top, bottom) for x in range(columns[0], columns[-1] + 1)]
        measured, _ = text_contrast(pixels)
        print(f"{name}: {measured:.2f}:1")
        failed |= measured < 4.5

    # Inside the input area's frame, left of its scroll bar.
    top, bottom = bands[1]
    columns = [x for x in range(len(rows[0])) if rows[(top + bottom) // 2][x] != BACKGROUND]
    pixels = [rows[y][x] for y in range(top + 4, bottom - 4) for x in range(columns[0] + 6, columns[-1] - 24)]
    measured, base = text_contrast(pixels)
    print(f"text typed into the input area: {measured:.2f}:1 on {'#%02x%02x%02x' % base}")
    failed |= measured < 4.5
    if luminance(base) > 0.2:
        print("FAIL: the input area is light: the dark theme is not in effect", file=sys.stderr)
        return 1
    if failed:
        print("FAIL: a text reads at less than 4.5:1", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
