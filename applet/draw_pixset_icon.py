#!/usr/bin/env python3
"""Draws the applet's icon: a handheld whose screen shows one small pixel grid and, below it,
the same grid with every pixel doubled. 32 x 32 pixels, 16 colours (4 bits a pixel), one image
in an .ico file. Run it again to change the picture:

    python3 draw_pixset_icon.py pixset.ico
"""
import struct
import sys

SIZE = 32

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_GREY, LIGHT_GREY, NAVY, YELLOW, CYAN, WHITE = 0, 8, 7, 4, 11, 14, 15

BODY = (5, 1, 27, 31)     # left, top, right, bottom (exclusive) of the handheld
SCREEN = (8, 4, 24, 24)   # its screen
BUTTON = (13, 26, 19, 29) # the button below the screen
PATTERN = [YELLOW, CYAN, CYAN, YELLOW]  # a 2 x 2 pattern of pixels, row by row


def inside(box, x, y):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


def on_edge(box, x, y):
    return inside(box, x, y) and not inside((box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1), x, y)


def grid(x, y, left, top, cell):
    """The pattern drawn at (left, top) with cells of cell x cell pixels, or None outside."""
    cx, cy = (x - left) // cell, (y - top) // cell
    if 0 <= cx < 2 and 0 <= cy < 2 and x >= left and y >= top:
        return PATTERN[cy * 2 + cx]
    return None


def pixel(x, y):
    """A palette index, or None where the icon is transparent."""
    if on_edge(BODY, x, y) or on_edge(SCREEN, x, y):
        return BLACK
    if inside(SCREEN, x, y):
        small = grid(x, y, 10, 6, 2)
        big = grid(x, y, 14, 12, 4)
        if small is not None:
            return small
        if big is not None:
            return big
        # An arrow from the small grid to the doubled one.
        if (x - 10 == y - 10 and 10 <= y <= 13) or (y == 13 and 11 <= x <= 13) or (x == 13 and 11 <= y <= 13):
            return WHITE
        return NAVY
    if inside(BUTTON, x, y):
        return DARK_GREY
    if inside(BODY, x, y):
        return LIGHT_GREY
    return None


def icon():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    xor_rows, and_rows = [], []
    for row in reversed(rows):  # bottom-up
        colours = [0 if p is None else p for p in row]
        xor_rows.append(bytes((colours[i] << 4) | colours[i + 1] for i in range(0, SIZE, 2)))
        mask = 0
        for p in row:
            mask = (mask << 1) | (1 if p is None else 0)
        and_rows.append(struct.pack(">I", mask))  # 32 bits: already a multiple of 4 bytes
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    # The image's height counts the colour rows and the mask rows.
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, 0, 0, 0, 16, 0)
    image = info + palette + b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return header + entry + image


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "pixset.ico", "wb") as out:
        out.write(icon())
