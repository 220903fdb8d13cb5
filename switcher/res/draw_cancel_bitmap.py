#!/usr/bin/env python3
"""Draws the settings sheet's Cancel button image: a white X on a red square, 28 x 28 pixels,
24 bits a pixel, as an uncompressed BMP. Run it again to change the picture:

    python3 draw_cancel_bitmap.py cancel.bmp
"""
import struct
import sys

SIZE = 28
RED = (0x20, 0x20, 0xD0)    # blue, green, red: BMP pixels are stored in that order
WHITE = (0xFF, 0xFF, 0xFF)
MARGIN = 6                  # the X keeps this far from the square's edge
HALF_STROKE = 1.6           # half the X's stroke width, in pixels


def pixel(x, y):
    # Distance from the pixel's centre to each diagonal of the X's box.
    cx, cy = x + 0.5, y + 0.5
    inside = MARGIN <= cx <= SIZE - MARGIN and MARGIN <= cy <= SIZE - MARGIN
    on_diagonal = abs(cx - cy) / 2 ** 0.5 <= HALF_STROKE
    on_anti = abs(cx + cy - SIZE) / 2 ** 0.5 <= HALF_STROKE
    return WHITE if inside and (on_diagonal or on_anti) else RED


def bitmap():
    row_bytes = (SIZE * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        row = b"".join(bytes(pixel(x, y)) for x in range(SIZE))
        rows.append(row + b"\0" * (row_bytes - len(row)))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "cancel.bmp", "wb") as out:
        out.write(bitmap())
