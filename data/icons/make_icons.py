#!/usr/bin/env python3
"""Turns the icon drawings of drawings.txt into the compiled-in icon set.

Every drawing becomes one SVG text of the one shape the program reads: a 20 x 20 canvas holding a
single path filled with the non-zero rule. Strokes are turned into filled outlines here: a line is a
quadrilateral with a disc at each end, a rectangle or circle outline is an outer contour with an
inner one running the other way. All ink runs one way round, every hole the other, so overlapping
pieces join and holes stay open.

Run it from anywhere; it rewrites src/ui/theme/icon_set_data.cpp.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "src", "ui", "theme", "icon_set_data.cpp")

# The stroke font: letters as polylines in a box of height 1 (y downwards) and the given width.
# A closed figure repeats its first point.
FONT = {
    "A": (0.75, [[(0, 1), (0.375, 0), (0.75, 1)], [(0.14, 0.62), (0.61, 0.62)]]),
    "B": (0.7, [[(0, 0), (0, 1), (0.45, 1), (0.68, 0.88), (0.68, 0.62), (0.45, 0.48), (0, 0.48)],
                [(0, 0), (0.4, 0), (0.6, 0.1), (0.6, 0.38), (0.4, 0.48)]]),
    "I": (0.4, [[(0.2, 0), (0.2, 1)], [(0, 0), (0.4, 0)], [(0, 1), (0.4, 1)]]),
    "U": (0.7, [[(0, 0), (0, 0.72), (0.16, 0.96), (0.35, 1), (0.54, 0.96), (0.7, 0.72), (0.7, 0)]]),
    "S": (0.66, [[(0.66, 0.12), (0.5, 0), (0.16, 0), (0, 0.14), (0, 0.34), (0.16, 0.47), (0.5, 0.53),
                  (0.66, 0.66), (0.66, 0.86), (0.5, 1), (0.16, 1), (0, 0.88)]]),
    "Z": (0.7, [[(0, 0), (0.7, 0), (0, 1), (0.7, 1)]]),
    "x": (0.7, [[(0, 0.3), (0.7, 1)], [(0.7, 0.3), (0, 1)]]),
    "a": (0.6, [[(0.08, 0.36), (0.26, 0.3), (0.46, 0.32), (0.58, 0.44), (0.58, 1)],
                [(0.58, 0.62), (0.2, 0.62), (0.04, 0.72), (0.04, 0.9), (0.2, 1), (0.4, 1), (0.58, 0.88)]]),
    "b": (0.6, [[(0, 0), (0, 1)], [(0, 0.5), (0.2, 0.32), (0.45, 0.32), (0.6, 0.48), (0.6, 0.84),
                                   (0.45, 1), (0.2, 1), (0, 0.84)]]),
    "c": (0.55, [[(0.55, 0.4), (0.4, 0.3), (0.15, 0.3), (0, 0.45), (0, 0.85), (0.15, 1), (0.4, 1),
                  (0.55, 0.9)]]),
    "1": (0.5, [[(0.1, 0.2), (0.35, 0), (0.35, 1)], [(0.1, 1), (0.5, 1)]]),
    "2": (0.6, [[(0, 0.2), (0.15, 0.02), (0.45, 0.02), (0.6, 0.2), (0.6, 0.38), (0, 1), (0.6, 1)]]),
    "3": (0.6, [[(0, 0.02), (0.6, 0.02), (0.25, 0.42), (0.45, 0.45), (0.6, 0.6), (0.6, 0.85), (0.45, 1),
                 (0.15, 1), (0, 0.9)]]),
}
LETTER_GAP = 0.22


def num(v):
    text = f"{round(v, 2):.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class Drawing:
    def __init__(self):
        self.contours = []  # each: ("poly", [points], ink) or ("circle", cx, cy, r, ink)
        self.width = 1.4

    # ---- pieces ----
    def polygon(self, pts, ink=True):
        area = sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
                   for i in range(len(pts)))
        if abs(area) < 1e-9:
            return
        if (area > 0) != ink:
            pts = list(reversed(pts))
        self.contours.append(("poly", pts))

    def circle(self, cx, cy, r, ink=True):
        self.contours.append(("circle", cx, cy, r, ink))

    def segment(self, a, b):
        w = self.width / 2
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        if length < 1e-9:
            return
        nx, ny = -dy / length * w, dx / length * w
        self.polygon([(a[0] + nx, a[1] + ny), (b[0] + nx, b[1] + ny), (b[0] - nx, b[1] - ny),
                      (a[0] - nx, a[1] - ny)])

    def polyline(self, pts, closed=False):
        if closed:
            pts = pts + [pts[0]]
        for a, b in zip(pts, pts[1:]):
            self.segment(a, b)
        # Round joins and ends; a closed figure has no ends.
        for p in (pts[:-1] if closed else pts):
            self.circle(p[0], p[1], self.width / 2)

    def frame(self, x0, y0, x1, y1):
        w = self.width / 2
        self.polygon([(x0 - w, y0 - w), (x1 + w, y0 - w), (x1 + w, y1 + w), (x0 - w, y1 + w)])
        self.polygon([(x0 + w, y0 + w), (x1 - w, y0 + w), (x1 - w, y1 - w), (x0 + w, y1 - w)], ink=False)

    def ring(self, cx, cy, r):
        self.circle(cx, cy, r + self.width / 2)
        self.circle(cx, cy, r - self.width / 2, ink=False)

    def arc(self, cx, cy, r, a0, a1):
        steps = max(2, int(abs(a1 - a0) / 15))
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        self.polyline(pts)

    def letters(self, text, cx, cy, h, slant):
        widths = [FONT[ch][0] * h for ch in text]
        total = sum(widths) + LETTER_GAP * h * (len(text) - 1)
        x = cx - total / 2
        top = cy - h / 2
        for ch, w in zip(text, widths):
            for stroke in FONT[ch][1]:
                pts = []
                for px, py in stroke:
                    gx, gy = x + px * h, top + py * h
                    if slant:
                        gx += (0.5 - py) * h * 0.25
                    pts.append((gx, gy))
                self.polyline(pts)
            x += w + LETTER_GAP * h

    # ---- output ----
    def path_data(self, mirror):
        def fx(x):
            return 20 - x if mirror else x

        parts = []
        for c in self.contours:
            if c[0] == "poly":
                pts = c[1]
                parts.append("M" + num(fx(pts[0][0])) + " " + num(pts[0][1]))
                for p in pts[1:]:
                    parts.append("L" + num(fx(p[0])) + " " + num(p[1]))
                parts.append("Z")
            else:
                _, cx, cy, r, ink = c
                # Sweep 1 runs clockwise on the screen, the way the ink polygons run. Mirroring
                # turns every polygon the other way, so the circles turn with them; the non-zero
                # rule minds only that ink and holes keep running opposite ways.
                sweep = (1 if ink else 0) ^ (1 if mirror else 0)
                left, right = num(fx(cx - r)), num(fx(cx + r))
                y, rr = num(cy), num(r)
                parts.append(f"M{left} {y}A{rr} {rr} 0 1 {sweep} {right} {y}A{rr} {rr} 0 1 {sweep} {left} {y}Z")
        return "".join(parts)


def parse_shapes(text):
    d = Drawing()
    for shape in filter(None, (s.strip() for s in text.split(";"))):
        op, *args = shape.split()
        if op == "G":
            slant = len(args) > 4 and args[4] == "i"
            d.letters(args[0], float(args[1]), float(args[2]), float(args[3]), slant)
            continue
        v = [float(a) for a in args]
        pts = list(zip(v[0::2], v[1::2]))
        if op == "W":
            d.width = v[0]
        elif op == "L":
            d.polyline(pts)
        elif op == "P":
            d.polyline(pts)
        elif op == "C":
            d.polyline(pts, closed=True)
        elif op == "F":
            d.polygon(pts)
        elif op == "R":
            d.frame(*v)
        elif op == "B":
            d.polygon([(v[0], v[1]), (v[2], v[1]), (v[2], v[3]), (v[0], v[3])])
        elif op == "O":
            d.ring(*v)
        elif op == "D":
            d.circle(*v)
        elif op == "A":
            d.arc(*v)
        else:
            sys.exit(f"unknown shape {op!r} in {text!r}")
    return d


SVG = ('<svg width="20" height="20" viewBox="0 0 20 20" fill="none" xmlns="http://www.w3.org/2000/svg">'
       '<path d="{}" fill="#212121"/></svg>')


def main():
    icons = []  # (name, drawing, mirror, para, as_name)
    own_rtl = {}  # name: a right-to-left drawing of its own
    with open(os.path.join(HERE, "drawings.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            head, _, body = line.partition(":")
            words = head.split()
            if words[0].endswith("@rtl"):
                own_rtl[words[0][:-4]] = parse_shapes(body)
                continue
            as_name = next((w[3:] for w in words if w.startswith("as=")), None)
            icons.append((words[0], parse_shapes(body) if not as_name else None, "mirror" in words,
                          "para" in words, as_name))

    assets = []  # (file name, svg)
    position = {}
    for name, drawing, mirror, para, as_name in icons:
        if as_name:
            continue
        position[name] = len(assets)
        assets.append((name, SVG.format(drawing.path_data(False))))
        if name in own_rtl:
            position[name + "/rtl"] = len(assets)
            assets.append((name + "Rtl", SVG.format(own_rtl[name].path_data(False))))
        elif mirror:
            position[name + "/rtl"] = len(assets)
            assets.append((name + "Rtl", SVG.format(drawing.path_data(True))))

    entries = []
    for name, drawing, mirror, para, as_name in icons:
        source = as_name or name
        rtl = position.get(source + "/rtl")
        if para and rtl is None:
            sys.exit(f"{name} follows the paragraph but has no right-to-left drawing")
        entries.append((name, position[source], rtl, para))
    entries.sort(key=lambda e: e[0].encode())

    out = ["// Generated by data/icons/make_icons.py from data/icons/drawings.txt: edit those and run it again.",
           "", '#include "ui/theme/icon_table.h"', "", "namespace calvera::ui {", "",
           "namespace {", "", "constexpr IconAsset kAssets[] = {"]
    for i, (name, svg) in enumerate(assets):
        out.append(f'    {{"{i:03d}-{name}_20_regular.svg",')
        out.append(f'     R"svg({svg})svg"}},')
    out += ["};", "", "constexpr IconEntry kTable[] = {"]
    for name, asset, rtl, para in entries:
        rtl_text = str(rtl) if rtl is not None else "kNoIconAsset"
        out.append(f'    {{"{name}", {asset}, {rtl_text}, {"true" if para else "false"}}},')
    out += ["};", "", "}", "",
            "std::span<const IconAsset> icon_assets() { return kAssets; }", "",
            "std::span<const IconEntry> icon_table() { return kTable; }", "", "}", ""]
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    print(f"{len(assets)} drawings, {len(entries)} names")


if __name__ == "__main__":
    main()
