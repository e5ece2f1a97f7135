#!/usr/bin/env python3
"""Turns 24-bit BMP files (as the screenshot program writes them) into small PNG files.

    bmp2png.py OUT_DIR FILE.bmp...   writes OUT_DIR/FILE.png for each

A picture of at most 256 colours (every page of the wizard) becomes a palette PNG; others RGB.
Only the standard library: struct and zlib.
"""
import os
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0:
        raise ValueError(f"{path}: only uncompressed 24-bit BMP files are read")
    bottom_up = height > 0
    height = abs(height)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y if bottom_up else y) * stride
        row = data[start:start + width * 3]
        # BGR to RGB
        rgb = bytearray(len(row))
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::3], row[1::3], row[0::3]
        rows.append(bytes(rgb))
    return width, height, rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png_bytes(width, height, rows):
    colours = {}
    for row in rows:
        for x in range(0, len(row), 3):
            colours.setdefault(row[x:x + 3], len(colours))
            if len(colours) > 256:
                break
        if len(colours) > 256:
            break
    if len(colours) <= 256:
        raw = bytearray()
        for row in rows:
            raw.append(0)
            raw.extend(colours[row[x:x + 3]] for x in range(0, len(row), 3))
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        extra = chunk(b"PLTE", b"".join(sorted(colours, key=colours.get)))
    else:
        raw = bytearray()
        for row in rows:
            raw.append(0)
            raw.extend(row)
        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        extra = b""
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for path in argv[2:]:
        width, height, rows = read_bmp(path)
        name = os.path.splitext(os.path.basename(path))[0] + ".png"
        with open(os.path.join(out_dir, name), "wb") as out:
            out.write(png_bytes(width, height, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
