#!/usr/bin/env python3
"""Writes THIRD_PARTY_NOTICES.md: the licence of everything the game ships or bundles, each
copied word for word from the copyright file of the Debian package it comes from
(/usr/share/doc/<package>/copyright), so the notices say what the packages themselves say.

    python3 tools/notices/build_notices.py           write the file
    python3 tools/notices/build_notices.py --check   fail when the file is not what it writes
"""
import argparse
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "THIRD_PARTY_NOTICES.md"

# (heading, Debian package, what the game uses it for). The headings are the names
# `pebblecove --version` lists the libraries by.
ENTRIES = [
    ("DejaVu Sans", "fonts-dejavu-core",
     "the font of the labels and counters (DejaVuSans-Bold.ttf), packed into the web page"),
    ("SDL2", "libsdl2-dev", "window, input, timing and audio output"),
    ("SDL2_mixer", "libsdl2-mixer-dev", "mixing the game's sounds"),
    ("Bullet", "libbullet-dev", "physics (collision and dynamics)"),
    ("SQLite", "libsqlite3-dev", "the save file"),
    ("nlohmann-json", "nlohmann-json3-dev", "reading the content and writing the state dumps"),
    ("glm", "libglm-dev", "vector and matrix maths"),
    ("CLI11", "libcli11-dev", "the command line"),
    ("stb", "libstb-dev",
     "stb_truetype (the font), stb_image and stb_image_write (pictures and screenshots)"),
]


def upstream_version(package):
    """The package's upstream version: without the epoch, Debian's revision and the "+dfsg"
    marks, which a stable update changes while the licence stays."""
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True,
                             capture_output=True, text=True).stdout.strip()
    version = version.split(":", 1)[-1].rsplit("-", 1)[0]
    return version.split("+", 1)[0]


def render():
    lines = [
        "# Third-party notices",
        "",
        "Pebblecove itself is under the zlib licence (LICENSE). It is built with the libraries",
        "below and shows the font below; the desktop game links them, and the web page carries",
        "them compiled in (and the font packed in its data). Each licence is the copyright",
        "file of the Debian package the game is built from, word for word.",
        "",
    ]
    for heading, package, use in ENTRIES:
        text = pathlib.Path(f"/usr/share/doc/{package}/copyright").read_text(encoding="utf-8")
        if "````" in text:
            sys.exit(f"{package}: its copyright file holds a fence this file cannot quote")
        lines += [
            f"## {heading}",
            "",
            f"Used for {use}. Version {upstream_version(package)}, from Debian's {package}.",
            "",
            "````text",
            text.rstrip("\n"),
            "````",
            "",
        ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    text = render()
    if args.check:
        if not OUT.exists() or OUT.read_text(encoding="utf-8") != text:
            sys.exit(f"{OUT.name} is not what {pathlib.Path(__file__).name} writes: run it")
        return
    OUT.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
