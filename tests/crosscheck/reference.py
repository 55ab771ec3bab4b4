#!/usr/bin/env python3
"""A second, independent rendering in Python, for differential checks.

Usage: reference.py FILTER FILE [--whole]

Reads the table from `FILTER --table`, renders FILE line by line (or whole,
with --whole) and prints the result, in the same shape as the filter's
`--lines` (or default) output. Python's own Unicode database backs the
character classes and case mappings: compare only with a Python whose
unicodedata.unidata_version matches the ICU the engine is built with.
"""
import re
import subprocess
import sys

CONTRACTIONS = [
    "isn't", "wasn't", "can't", "don't", "doesn't", "won't", "aren't", "weren't",
    "I'd", "I'll", "I'm", "I've", "you'd", "you'll", "you're", "you've",
    "he'd", "he'll", "he's", "she'd", "she'll", "she's", "we'd", "we'll",
    "we're", "we've", "they'd", "they'll", "they're",
]


def load_table(filter_path):
    listing = subprocess.run([filter_path, "--table"], capture_output=True, text=True, check=True).stdout
    return [tuple(line.split("\t")) for line in listing.splitlines()]


def make_renderer(table):
    values = dict(table)
    contraction = re.compile(r"\b(" + "|".join(map(re.escape, CONTRACTIONS)) + r")\b")
    token = re.compile(r"\w+|[.,!?;]")

    def translate_word(word):
        lower = word.lower()
        translated = values.get(lower, lower)
        if word.istitle():
            return translated.capitalize()
        if word.isupper():
            return translated.upper()
        return translated

    def render(text):
        text = contraction.sub(lambda m: values[m.group(0)], text)
        for key, value in table:
            if key in text:
                text = text.replace(key, value)
        tokens = [translate_word(t) if t.isalpha() else t for t in token.findall(text)]
        return re.sub(r"\s+([.,!?;])", r"\1", " ".join(tokens))

    return render


def main():
    filter_path, path = sys.argv[1], sys.argv[2]
    render = make_renderer(load_table(filter_path))
    with open(path, encoding="utf-8") as f:
        data = f.read()
    if "--whole" in sys.argv[3:]:
        sys.stdout.write(render(data) + "\n")
        return
    lines = data.split("\n")
    if data.endswith("\n"):
        lines.pop()
    sys.stdout.writelines(render(line) + "\n" for line in lines)


if __name__ == "__main__":
    main()
