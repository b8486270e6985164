#!/usr/bin/env python3
"""Checks on a screenshot, with nothing beyond the standard library.

  png_check.py FILE size W H               the picture is W x H
  png_check.py FILE colours MIN            at least MIN distinct colours
  png_check.py FILE pixel X Y R G B TOL    the pixel (from the top-left) is within TOL per channel
  png_check.py FILE busy X Y W H MIN       at least MIN pixels of the area stand out from the
                                           area's most common colour (by more than 80 in a channel)
  png_check.py FILE unlike X Y W H R G B   the area's mean colour is more than 40 away from R G B
  png_check.py FILE count X Y W H R G B TOL MIN   at least MIN pixels of the area are within TOL
                                           of R G B per channel
  png_check.py FILE spread X Y W H MIN     the area is not one flat colour: the standard deviation
                                           of its pixels, averaged over R, G and B, is at least MIN
  png_check.py FILE flat X Y W H MAX       the area is nearly one colour: that spread is below MAX

Several checks can follow one FILE, separated by "--". Exit status 1 on the first failure."""

import struct
import sys
import zlib
from collections import Counter


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("only 8-bit, non-interlaced grey/RGB/RGBA pictures are read")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line

    def rgb(line, x):
        v = line[x * channels:(x + 1) * channels]
        return (v[0], v[0], v[0]) if channels < 3 else tuple(v[:3])

    return width, height, [[rgb(r, x) for x in range(width)] for r in rows]


def area(pixels, x, y, w, h):
    return [pixels[j][i] for j in range(y, y + h) for i in range(x, x + w)]


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    path = argv[1]
    width, height, pixels = read_png(path)
    checks, current = [], []
    for a in argv[2:]:
        if a == "--":
            checks.append(current)
            current = []
        else:
            current.append(a)
    checks.append(current)
    for c in checks:
        name, args = c[0], [int(v) for v in c[1:]]
        if name == "size":
            ok, what = (width, height) == tuple(args), f"size {width}x{height}, want {args[0]}x{args[1]}"
        elif name == "colours":
            n = len(Counter(p for row in pixels for p in row))
            ok, what = n >= args[0], f"{n} distinct colours, want at least {args[0]}"
        elif name == "pixel":
            x, y, r, g, b, tol = args
            p = pixels[y][x]
            ok = all(abs(p[k] - v) <= tol for k, v in enumerate((r, g, b)))
            what = f"pixel ({x}, {y}) is {p}, want ({r}, {g}, {b}) within {tol}"
        elif name == "busy":
            x, y, w, h, least = args
            px = area(pixels, x, y, w, h)
            common = Counter(px).most_common(1)[0][0]
            n = sum(1 for p in px if max(abs(p[k] - common[k]) for k in range(3)) > 80)
            ok, what = n >= least, f"{n} pixels of ({x}, {y}, {w}, {h}) stand out from {common}, want {least}"
        elif name == "unlike":
            x, y, w, h, r, g, b = args
            px = area(pixels, x, y, w, h)
            mean = tuple(sum(p[k] for p in px) / len(px) for k in range(3))
            ok = max(abs(mean[k] - v) for k, v in enumerate((r, g, b))) > 40
            what = f"mean of ({x}, {y}, {w}, {h}) is {tuple(round(m) for m in mean)}, must differ from ({r}, {g}, {b})"
        elif name == "count":
            x, y, w, h, r, g, b, tol, least = args
            n = sum(1 for p in area(pixels, x, y, w, h) if all(abs(p[k] - v) <= tol for k, v in enumerate((r, g, b))))
            ok, what = n >= least, f"{n} pixels of ({x}, {y}, {w}, {h}) near ({r}, {g}, {b}), want {least}"
        elif name in ("spread", "flat"):
            x, y, w, h, limit = args
            px = area(pixels, x, y, w, h)
            sd = 0.0
            for k in range(3):
                mean = sum(p[k] for p in px) / len(px)
                sd += (sum((p[k] - mean) ** 2 for p in px) / len(px)) ** 0.5 / 3
            if name == "spread":
                ok, what = sd >= limit, f"colour spread of ({x}, {y}, {w}, {h}) is {sd:.1f}, want at least {limit}"
            else:
                ok, what = sd < limit, f"colour spread of ({x}, {y}, {w}, {h}) is {sd:.1f}, want below {limit}"
        else:
            print(f"png_check: unknown check '{name}'")
            return 2
        print(("ok   " if ok else "FAIL ") + f"{path}: {what}")
        if not ok:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
