/*
 * Turns played items into text, so that a test can compare a whole drawing with one string. The
 * list form of dump joins the lines of single items; each item is written as an image or a path,
 * with its clip appended. Coordinates and widths go through num, which keeps equal values equal as
 * text. Tests hold these strings literally, so a change of format here changes what they must
 * expect.
 */
#pragma once

// Device items as one line each: kind, fill, stroke, fill rule, segment kinds and the box of all
// points (control points too), rounded to hundredths; images by size and rectangle; then the clip's
// areas, each as + (kept inside) or - (kept outside) and its box.

#include "metafile/playback.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::metafile::test {

inline std::string hex(Rgba c) { return fmt::format("{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

// Two decimals are always printed, so the loop stops at the point and 100.00 becomes 100. A tiny
// negative value such as -0.001 would leave "-0", which is written as 0.
inline std::string num(double v)
{
    std::string s = fmt::format("{:.2f}", v);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// Measures end points only; a curve's control points do not widen a clip's box.
inline std::string box_of(const std::vector<DeviceSeg>& segments)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& s : segments) {
        if (s.kind == DeviceSeg::Kind::Close)
            continue;
        x0 = std::min(x0, s.p.x), y0 = std::min(y0, s.p.y), x1 = std::max(x1, s.p.x), y1 = std::max(y1, s.p.y);
    }
    return fmt::format("[{},{} {},{}]", num(x0), num(y0), num(x1), num(y1));
}

inline std::string dump_clip(const ClipRef& clip)
{
    if (!clip)
        return {};
    std::string out = " clip";
    for (const auto& area : clip->areas)
        out += std::string(" ") + (area.exclude ? "-" : "+") + box_of(area.segments);
    return out;
}

inline std::string dump_path(const DevicePath& p);

inline std::string dump(const DeviceItem& item)
{
    if (const auto* im = std::get_if<DeviceImage>(&item))
        return fmt::format("image {}x{} [{},{} {}x{}]", im->width, im->height, num(im->x), num(im->y), num(im->w),
                           num(im->h)) +
               dump_clip(im->clip);
    const auto& p = std::get<DevicePath>(item);
    return dump_path(p) + dump_clip(p.clip);
}

inline std::string dump_path(const DevicePath& p)
{
    std::string out = "path";
    if (p.fill)
        out += " F=" + hex(*p.fill);
    if (p.stroke)
        out += " S=" + hex(p.stroke->color) + "/" + num(p.stroke->width);
    out += p.even_odd ? " E " : " N ";
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto add = [&](DPoint q) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    };
    for (const auto& s : p.segments) {
        // Relies on the segment kinds being numbered move, line, cubic, close from 0.
        out += "MLCZ"[int(s.kind)];
        // A close adds its letter but no point to the box.
        if (s.kind == DeviceSeg::Kind::Close)
            continue;
        if (s.kind == DeviceSeg::Kind::CubicTo)
            add(s.c1), add(s.c2);
        add(s.p);
    }
    return out + fmt::format(" [{},{} {},{}]", num(x0), num(y0), num(x1), num(y1));
}

inline std::string dump(const std::vector<DeviceItem>& items)
{
    std::string out;
    for (const auto& item : items) {
        if (!out.empty())
            out += "\n";
        out += dump(item);
    }
    return out;
}

}
