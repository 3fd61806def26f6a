#!/usr/bin/env python3
"""Converts Xvfb's framebuffer file (XWD, 32-bit ZPixmap) into a PNG.

Usage: xwd-to-png.py XWD_FILE PNG_FILE [X Y WIDTH HEIGHT]
The optional rectangle crops the picture. Standard library only.
"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, fmt, width, height, byte_order = h[0], h[2], h[4], h[5], h[7]
    bits_per_pixel, bytes_per_line = h[11], h[12]
    masks, colours = h[14:17], h[19]
    if fmt != 2 or bits_per_pixel != 32:
        raise SystemExit(f"{path}: not a 32-bit ZPixmap")
    offset = header_size + colours * 12
    order = "<" if byte_order == 0 else ">"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        values = struct.unpack(f"{order}{width}I", data[start:start + width * 4])
        row = bytearray(width * 3)
        for x, v in enumerate(values):
            row[3 * x] = (v & masks[0]) >> shifts[0]
            row[3 * x + 1] = (v & masks[1]) >> shifts[1]
            row[3 * x + 2] = (v & masks[2]) >> shifts[2]
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (3, 7):
        raise SystemExit("usage: xwd-to-png.py XWD_FILE PNG_FILE [X Y WIDTH HEIGHT]")
    width, height, rows = read_xwd(argv[1])
    if len(argv) == 7:
        x, y, w, h = (int(v) for v in argv[3:7])
        x, y = max(0, x), max(0, y)
        w, h = min(w, width - x), min(h, height - y)
        rows = [r[3 * x:3 * (x + w)] for r in rows[y:y + h]]
        width, height = w, h
    write_png(argv[2], width, height, rows)


if __name__ == "__main__":
    main(sys.argv)
