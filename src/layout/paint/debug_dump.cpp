/*
 * Turns a draw list into indented text, one item per line, with numbers cut to at most three
 * decimals. debug_dump starts with an empty string at depth zero; dump walks a list and hands its
 * items to dump_item, which indents, visits the stored value and writes its fields. Items that
 * hold children call dump again one level deeper, so nesting in the list becomes nesting in the
 * text. All of them append to the one string passed down by reference.
 */
#include "base/utf8.h"
#include "base/overloaded.h"
#include "layout/paint/display_list.h"

#include <fmt/format.h>

#include <string>

namespace calvera::layout::paint {

namespace {

// Formats with three decimals, then cuts what carries no information: 12.500 becomes 12.5, and
// 3.000 becomes 3.
std::string num(double v)
{
    std::string s = fmt::format("{:.3f}", v);
    // A finite number has a decimal point here, so the cut stops there at the latest: 100.000
    // shrinks to "100." and keeps the zeros of the hundred.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative value such as -0.0002 is formatted as -0.000 and has shrunk to -0 by now.
    // Dropping the sign makes it read like a plain zero.
    if (s == "-0")
        s = "0";
    return s;
}

std::string rgb(doc::Rgb c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }
// An absent colour reads as "none", which keeps it apart from black, #000000.
std::string rgb(const std::optional<doc::Rgb>& c) { return c ? rgb(*c) : std::string("none"); }

// Quotes and backslashes escaped, control characters as \u{..}.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        // Both characters are ASCII, so the cast to char below loses nothing.
        if (d.scalar == U'"' || d.scalar == U'\\') {
            out += '\\';
            out += static_cast<char>(d.scalar);
        } else if (d.scalar < 0x20) {
            out += fmt::format("\\u{{{:X}}}", static_cast<std::uint32_t>(d.scalar));
        } else {
            out.append(text.substr(i, d.length));
        }
        // The step is the decoded length in bytes, so a character of several bytes is copied whole
        // and never split.
        i += d.length;
    }
    out += '"';
    return out;
}

std::string rect_text(const layout::Rect& r) { return fmt::format("({}, {}, {}, {})", num(r.x), num(r.y), num(r.w), num(r.h)); }

// Full opacity is left out. The test is exact while the number is rounded, so 0.9999 still prints,
// as " opacity=1".
std::string opacity_text(float opacity) { return opacity == 1 ? std::string() : " opacity=" + num(opacity); }

const char* dash_name(Dash d)
{
    switch (d) {
    case Dash::Solid: return "solid";
    case Dash::Dotted: return "dotted";
    case Dash::Dashed: return "dashed";
    case Dash::Double: return "double";
    case Dash::Wavy: return "wavy";
    }
    // Reached only by a value outside the enumerators, as the switch has no default.
    return "solid";
}

// Declared ahead because dump and dump_item call each other.
void dump(const DrawList& items, int depth, std::string& out);

void dump_item(const DrawItem& item, int depth, std::string& out)
{
    // Two spaces for each level of nesting.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    std::visit(base::overloaded{
                   [&](const Glyphs& g) {
                       out += fmt::format("Glyphs {} {} size={} color={}", quoted(g.text),
                                          g.face ? g.face->family + " " + g.face->style : std::string("no face"),
                                          num(g.size), rgb(g.color));
                       if (g.background)
                           out += " background=" + rgb(g.background);
                       if (g.synthetic_bold)
                           out += " bold";
                       if (g.synthetic_italic)
                           out += " italic";
                       out += opacity_text(g.opacity);
                       if (g.source)
                           out += fmt::format(" source={}:[{}]", doc::story_debug_text(g.source->story),
                                              fmt::join(g.source->path, ","));
                       out += " glyphs=";
                       for (std::size_t i = 0; i < g.glyphs.size(); ++i) {
                           const PlacedGlyphId& p = g.glyphs[i];
                           out += fmt::format("{}{}@{},{}", i ? " " : "", p.glyph, num(p.x), num(p.y));
                           // The cluster list may be shorter than the glyph list; glyphs past its
                           // end are written without a range.
                           if (i < g.clusters.size())
                               out += fmt::format("[{}-{}]", g.clusters[i].start, g.clusters[i].end);
                       }
                   },
                   [&](const Rect& r) {
                       out += fmt::format("Rect ({}, {}, {}, {}) color={}", num(r.x), num(r.y), num(r.w), num(r.h),
                                          rgb(r.color));
                       // The flags are separate bits, so a rectangle can carry both words.
                       if (r.flags & kRectBackground)
                           out += " background";
                       if (r.flags & kRectPlaceholder)
                           out += " placeholder";
                       if (r.alt)
                           out += " alt=" + quoted(r.alt.view());
                       out += opacity_text(r.opacity);
                   },
                   [&](const Line& l) {
                       out += fmt::format("Line ({}, {}) - ({}, {}) width={} {} color={}", num(l.x0), num(l.y0),
                                          num(l.x1), num(l.y1), num(l.width), dash_name(l.dash), rgb(l.color));
                       if (l.background)
                           out += " background=" + rgb(l.background);
                       out += opacity_text(l.opacity);
                   },
                   [&](const Picture& p) {
                       // A picture without loaded data is written with zero bytes.
                       out += fmt::format("Picture {} {} bytes={}", quoted(p.media), rect_text(p.frame),
                                          p.data ? p.data->size() : 0);
                       out += opacity_text(p.opacity);
                   },
                   [&](const Shape& s) {
                       out += fmt::format("Shape kind={} {} fill={} outline={} width={}", s.kind, rect_text(s.frame),
                                          rgb(s.fill), rgb(s.outline), num(s.width));
                       out += opacity_text(s.opacity);
                   },
                   [&](const Polyline& p) {
                       out += fmt::format("Polyline points={} width={} color={}", p.points.size(), num(p.width),
                                          rgb(p.color));
                   },
                   [&](const Path& p) {
                       out += fmt::format("Path segments={} fill={} outline={} width={}", p.segments.size(),
                                          rgb(p.fill), rgb(p.outline), num(p.width));
                       out += opacity_text(p.opacity);
                   },
                   [&](const GraphicGroup& g) {
                       // Nesting items end their own line before the children are written, so that
                       // the first child starts on a new one.
                       out += fmt::format("GraphicGroup {}\n", quoted(g.text));
                       dump(g.children, depth + 1, out);
                       return;
                   },
                   [&](const Mark& m) {
                       // At least four hex digits, padded with zeros: the code B6 reads U+00B6.
                       out += fmt::format("Mark U+{:04X} at ({}, {}) size={} color={}", static_cast<std::uint32_t>(m.code),
                                          num(m.x), num(m.y), num(m.size), rgb(m.color));
                   },
                   [&](const VerticalBlock& v) {
                       out += fmt::format("VerticalBlock at ({}, {}) turn={}\n", num(v.origin.x), num(v.origin.y),
                                          static_cast<int>(v.turn));
                       dump(v.children, depth + 1, out);
                   },
                   [&](const Transform& t) {
                       out += fmt::format("Transform about ({}, {}) deg={}{}{}\n", num(t.centre.x), num(t.centre.y),
                                          num(t.rotation.deg), t.rotation.flip_h ? " flipH" : "",
                                          t.rotation.flip_v ? " flipV" : "");
                       dump(t.children, depth + 1, out);
                   },
                   [&](const Clip& c) {
                       out += fmt::format("Clip {}\n", rect_text(c.clip));
                       dump(c.children, depth + 1, out);
                   },
                   [&](const TextPath& t) {
                       out += fmt::format("TextPath elements={} color={} size={}", t.outline.elements.size(),
                                          rgb(t.color), num(t.size));
                       out += opacity_text(t.opacity);
                   },
                   [&](const Label& l) {
                       out += fmt::format("Label {} at ({}, {}) size={}", quoted(l.text), num(l.x), num(l.y),
                                          num(l.size));
                   },
               },
               item.value);
    // These four kinds have already ended their line, and their children theirs, so another line
    // feed would leave a blank line. A new kind with children that ends its own line must be added
    // here too.
    bool container = item.get_if<GraphicGroup>() || item.get_if<VerticalBlock>() || item.get_if<Transform>() ||
                     item.get_if<Clip>();
    if (!container)
        out += '\n';
}

void dump(const DrawList& items, int depth, std::string& out)
{
    for (const DrawItem& item : items)
        dump_item(item, depth, out);
}

}

// An empty list gives an empty string; otherwise the text ends with a line feed.
std::string debug_dump(const DrawList& items)
{
    std::string out;
    dump(items, 0, out);
    return out;
}

}
