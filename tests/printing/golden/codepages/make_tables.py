#!/usr/bin/env python3
"""Writes the upper half (bytes 0x80 to 0xFF) of each code page the printers
are fed in, as Python's own codecs decode it: one line per byte, "80 20AC"
(byte, then the character's code point in hex), or "81 -" for a byte the
page leaves undefined. The tables the program carries are checked against
these files, which this program never writes."""

import pathlib

PAGES = {"windows-1252": "cp1252", "pc850": "cp850", "pc860": "cp860"}

here = pathlib.Path(__file__).resolve().parent
for name, codec in PAGES.items():
    lines = []
    for byte in range(0x80, 0x100):
        try:
            char = bytes([byte]).decode(codec)
            lines.append(f"{byte:02X} {ord(char):04X}")
        except UnicodeDecodeError:
            lines.append(f"{byte:02X} -")
    (here / f"{name}.txt").write_text("\n".join(lines) + "\n")
