/*
 * Turns the icons' SVG drawings into outlines made of moves, lines, curves and closes.
 * parse_icon_svg accepts one narrow shape of drawing and refuses the rest; it reads tags one at a
 * time and hands the path's "d" text to PathReader. That reader keeps a current point, a subpath
 * start and a last control point, which relative and shorthand commands depend on, and rewrites
 * arcs as cubic curves, so users of an outline meet no arcs. icon_paths does this once for the
 * whole icon table and keeps the results.
 */
#include "ui/theme/icon_outline.h"

#include "ui/theme/icon_table.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace calvera::ui {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// ---- Path data ---------------------------------------------------------------------------------

class PathReader {
public:
    // Keeps a view, so the text must outlive the reader. One reader serves one read, which moves
    // the path out.
    explicit PathReader(std::string_view d)
        : m_d(d)
    {
    }

    // Takes one command with its numbers per turn. When no letter stands at the position, the last
    // command is repeated, so "L1 1 2 2" gives two lines. The turn always advances or fails: a
    // repeated command must read at least one number, and a close cannot be repeated without its
    // letter. Text with nothing but separators gives an empty path, not none.
    std::optional<IconPath> read()
    {
        char command = 0;
        skip_separators();
        while (m_at < m_d.size()) {
            const char c = m_d[m_at];
            if (std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) != std::string_view::npos) {
                command = c;
                ++m_at;
            } else if (command == 0 || command == 'Z' || command == 'z') {
                return std::nullopt;  // numbers without a command
            }
            if (m_path.elements.empty() && command != 'M' && command != 'm')
                return std::nullopt;  // path data begins with a move
            if (!step(command))
                return std::nullopt;
            // A move's further pairs are lines.
            if (command == 'M')
                command = 'L';
            else if (command == 'm')
                command = 'l';
            skip_separators();
        }
        return std::move(m_path);
    }

private:
    void skip_separators()
    {
        while (m_at < m_d.size() && (is_space(m_d[m_at]) || m_d[m_at] == ','))
            ++m_at;
    }

    // Reading stops at the first character that cannot belong to the number, so separators are
    // optional: "10-5" gives 10 and -5, and "1.5.5" gives 1.5 and .5. The position moves only on
    // success.
    bool number(double& out)
    {
        skip_separators();
        const char* begin = m_d.data() + m_at;
        const char* end = m_d.data() + m_d.size();
        // from_chars takes no leading '+'.
        if (begin < end && *begin == '+')
            ++begin;
        const auto [ptr, ec] = std::from_chars(begin, end, out);
        // from_chars also accepts words such as "inf" and "nan", which must not reach the
        // geometry.
        if (ec != std::errc() || !std::isfinite(out))
            return false;
        m_at = static_cast<std::size_t>(ptr - m_d.data());
        return true;
    }

    // Reads exactly one character, since arc flags may be run together with what follows: "01.5.5"
    // is the flags 0 and 1, then the point .5 .5. Reading them as numbers would swallow the
    // coordinates.
    bool flag(bool& out)
    {
        skip_separators();
        if (m_at >= m_d.size() || (m_d[m_at] != '0' && m_d[m_at] != '1'))
            return false;
        out = m_d[m_at++] == '1';
        return true;
    }

    // Offsets count from the point where the command began. The current point moves only after all
    // of a command's points are read, so the control points and the end of a relative curve share
    // one origin.
    bool point(bool relative, double& x, double& y)
    {
        if (!number(x) || !number(y))
            return false;
        if (relative) {
            x += m_x;
            y += m_y;
        }
        return true;
    }

    void add(IconPathElement::Kind kind, std::initializer_list<std::array<double, 2>> points)
    {
        IconPathElement e;
        e.kind = kind;
        std::size_t i = 0;
        for (const auto& p : points) {
            e.p[i][0] = p[0];
            e.p[i][1] = p[1];
            ++i;
        }
        m_path.elements.push_back(e);
    }

    bool step(char command)
    {
        // Small letters are relative. In ASCII they lie 32 above their capitals, so 'c' (99)
        // becomes 'C' (67) and one case below serves both forms.
        const bool rel = command >= 'a';
        const char c = static_cast<char>(rel ? command - 32 : command);
        double x = 0, y = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Taken before m_previous is overwritten: S and T need to know what the command before
        // them was. After an arc the last control point belongs to the arc's own cubics, and this
        // letter keeps it from being used.
        char previous = m_previous;
        m_previous = c;
        switch (c) {
        case 'M':
            if (!point(rel, x, y))
                return false;
            add(IconPathElement::Kind::Move, {{x, y}});
            // Remembered because a close brings the current point back here.
            m_start_x = m_x = x;
            m_start_y = m_y = y;
            return true;
        case 'L':
            if (!point(rel, x, y))
                return false;
            return line_to(x, y);
        case 'H':
            if (!number(x))
                return false;
            return line_to(rel ? m_x + x : x, m_y);
        case 'V':
            if (!number(y))
                return false;
            return line_to(m_x, rel ? m_y + y : y);
        case 'C':
            if (!point(rel, x1, y1) || !point(rel, x2, y2) || !point(rel, x, y))
                return false;
            return cubic_to(x1, y1, x2, y2, x, y);
        case 'S':
            if (!point(rel, x2, y2) || !point(rel, x, y))
                return false;
            reflect(previous == 'C' || previous == 'S', x1, y1);
            return cubic_to(x1, y1, x2, y2, x, y);
        case 'Q':
            if (!point(rel, x1, y1) || !point(rel, x, y))
                return false;
            return quad_to(x1, y1, x, y);
        case 'T':
            if (!point(rel, x, y))
                return false;
            reflect(previous == 'Q' || previous == 'T', x1, y1);
            return quad_to(x1, y1, x, y);
        case 'A': {
            double rx = 0, ry = 0, angle = 0;
            bool large = false, sweep = false;
            if (!number(rx) || !number(ry) || !number(angle) || !flag(large) || !flag(sweep) || !point(rel, x, y))
                return false;
            arc_to(std::abs(rx), std::abs(ry), angle, large, sweep, x, y);
            return true;
        }
        case 'Z':
            add(IconPathElement::Kind::Close, {});
            // A relative command after a close counts from the subpath's start: in "M2 2h4v4zl1 1"
            // the last line ends at 3,3, not 7,7.
            m_x = m_start_x;
            m_y = m_start_y;
            return true;
        default:
            return false;
        }
    }

    bool line_to(double x, double y)
    {
        add(IconPathElement::Kind::Line, {{x, y}});
        m_x = x;
        m_y = y;
        return true;
    }
    bool cubic_to(double x1, double y1, double x2, double y2, double x, double y)
    {
        add(IconPathElement::Kind::Cubic, {{x1, y1}, {x2, y2}, {x, y}});
        m_cx = x2;
        m_cy = y2;
        m_x = x;
        m_y = y;
        return true;
    }
    bool quad_to(double x1, double y1, double x, double y)
    {
        add(IconPathElement::Kind::Quad, {{x1, y1}, {x, y}});
        m_cx = x1;
        m_cy = y1;
        m_x = x;
        m_y = y;
        return true;
    }
    // The first control point of a shorthand curve: the last one mirrored through the current
    // point, so the curves join smoothly. With the current point 10,10 and the control 8,6 it is
    // 12,14. After any other command it is the current point itself.
    void reflect(bool after_curve, double& x, double& y) const
    {
        x = after_curve ? 2 * m_x - m_cx : m_x;
        y = after_curve ? 2 * m_y - m_cy : m_y;
    }

    // The endpoint form of an elliptical arc turned into its centre form, then cut into pieces of at
    // most a quarter turn, each a cubic curve: well within a tenth of a unit at icon sizes.
    void arc_to(double rx, double ry, double angle_deg, bool large, bool sweep, double x, double y)
    {
        const double x0 = m_x, y0 = m_y;
        // Equal ends leave the ellipse's centre undetermined, so nothing is drawn. A zero radius
        // would divide by zero further down, so it becomes a straight line.
        if ((x0 == x && y0 == y))
            return;
        if (rx == 0 || ry == 0) {
            (void)line_to(x, y);
            return;
        }
        const double phi = angle_deg * std::numbers::pi / 180;
        const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
        // Half the chord, then turned by -phi so that the ellipse's axes lie along x and y.
        const double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
        const double x1p = cos_phi * dx + sin_phi * dy, y1p = -sin_phi * dx + cos_phi * dy;
        // Above 1, the ellipse is too small to reach both ends, and both radii grow by the same
        // factor until it just does. Two circle radii of 1 with ends 4 apart give lambda 4, so the
        // radii become 2.
        const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
        const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
        // After the radii have grown, num should be exactly 0, and rounding can leave it slightly
        // negative; without the max the root would be NaN.
        double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        // Two ellipses of these radii pass through both ends, with centres on opposite sides of
        // the chord's middle. The two flags together choose between them.
        if (large == sweep)
            coef = -coef;
        const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
        // Turned back by phi and moved to the chord's middle, which was the origin of the primed
        // coordinates.
        const double cx = cos_phi * cxp - sin_phi * cyp + (x0 + x) / 2;
        const double cy = sin_phi * cxp + cos_phi * cyp + (y0 + y) / 2;
        // The signed angle from the first vector to the second, between -pi and pi. Their lengths
        // need not be 1, as atan2 depends only on the ratio.
        const auto angle_of = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double theta = angle_of(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
        double delta = angle_of((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
        // The angle so far may run the wrong way round; a full turn corrects it to the direction
        // asked for. With sweep set, -90 degrees becomes 270.
        if (!sweep && delta > 0)
            delta -= 2 * std::numbers::pi;
        else if (sweep && delta < 0)
            delta += 2 * std::numbers::pi;
        // An arc of 100 degrees makes two pieces of 50. The small subtraction keeps rounding from
        // cutting an exact half turn into three pieces instead of two.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
        const double step = delta / pieces;
        // How far the control points lie along the tangents, about 0.5523 for a quarter turn. It
        // takes the sign of the step, so arcs in the negative direction need no case of their own.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        const auto at = [&](double t, double ex, double ey) {
            return std::array<double, 2>{cx + cos_phi * ex * rx * std::cos(t) - sin_phi * ey * ry * std::sin(t),
                                         cy + sin_phi * ex * rx * std::cos(t) + cos_phi * ey * ry * std::sin(t)};
        };
        double t = theta;
        for (int i = 0; i < pieces; ++i) {
            const double t2 = t + step;
            const std::array<double, 2> a = at(t, 1, 1), b = at(t2, 1, 1);
            // Tangents of the ellipse at both ends.
            const double ax = -rx * std::sin(t), ay = ry * std::cos(t);
            const double bx = -rx * std::sin(t2), by = ry * std::cos(t2);
            const double c1x = a[0] + k * (cos_phi * ax - sin_phi * ay), c1y = a[1] + k * (sin_phi * ax + cos_phi * ay);
            const double c2x = b[0] - k * (cos_phi * bx - sin_phi * by), c2y = b[1] - k * (sin_phi * bx + cos_phi * by);
            // The last piece ends on the very point given, not the computed one, so rounding does
            // not carry over into the commands that follow.
            const bool last = i + 1 == pieces;
            (void)cubic_to(c1x, c1y, c2x, c2y, last ? x : b[0], last ? y : b[1]);
            t = t2;
        }
    }

    std::string_view m_d;
    std::size_t m_at = 0;
    IconPath m_path;
    // The current point, the subpath's start and the last control point. Starting at zero makes a
    // leading relative move act as an absolute one.
    double m_x = 0, m_y = 0, m_start_x = 0, m_start_y = 0, m_cx = 0, m_cy = 0;
    char m_previous = 0;
};

// ---- The drawing's shape -----------------------------------------------------------------------

// The five XML escapes and numeric character references; false for anything else.
bool unescape(std::string_view raw, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '<')
            return false;
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos)
            return false;
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            // Decimal and hexadecimal forms both work: "&#65;" and "&#x41;" give 'A'. The whole
            // text up to the semicolon must be digits, and a number too large for 32 bits fails in
            // from_chars.
            std::uint32_t code = 0;
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || code == 0 || code > 0x7F)
                return false;  // the drawings' attributes are ASCII
            out += static_cast<char>(code);
        } else {
            return false;
        }
        // Leaves the index on the semicolon; the loop's own step goes past it.
        i = end;
    }
    return true;
}

// read_tag only sets the flags and appends attributes, it never resets them, so each call needs a
// fresh Tag.
struct Tag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in order, unescaped
    bool closing = false;
    bool self_closing = false;
};

bool name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '.';
}

// One tag starting at `at` (on its '<'); false for a malformed one, or a comment, declaration or
// processing instruction, which the shape does not allow.
bool read_tag(std::string_view text, std::size_t& at, Tag& tag)
{
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t name_start = i;
    while (i < text.size() && name_char(text[i]))
        ++i;
    if (i == name_start)
        return false;
    tag.name = std::string(text.substr(name_start, i - name_start));
    while (true) {
        const std::size_t before = i;
        while (i < text.size() && is_space(text[i]))
            ++i;
        if (i >= text.size())
            return false;
        if (text[i] == '>') {
            at = i + 1;
            return true;
        }
        if (text[i] == '/' && !tag.closing) {
            if (i + 1 >= text.size() || text[i + 1] != '>')
                return false;
            tag.self_closing = true;
            at = i + 2;
            return true;
        }
        if (tag.closing || i == before)
            return false;  // attributes need a space before them; end tags take none
        const std::size_t attr_start = i;
        while (i < text.size() && name_char(text[i]))
            ++i;
        if (i == attr_start)
            return false;
        std::string name(text.substr(attr_start, i - attr_start));
        while (i < text.size() && is_space(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=')
            return false;
        ++i;
        while (i < text.size() && is_space(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return false;
        const char quote = text[i++];
        // Only the same kind of quote ends the value, so it may hold the other kind, or a '>' that
        // does not end the tag.
        const std::size_t end = text.find(quote, i);
        if (end == std::string_view::npos)
            return false;
        std::string value;
        if (!unescape(text.substr(i, end - i), value))
            return false;
        // Repeated names are refused. The count of attributes checked on the svg tag relies on
        // this.
        for (const auto& [seen, _] : tag.attributes) {
            if (seen == name)
                return false;
        }
        tag.attributes.emplace_back(std::move(name), std::move(value));
        i = end + 1;
    }
}

}

std::optional<IconPath> parse_path_data(std::string_view d) { return PathReader(d).read(); }

// Goes through three states: before the svg tag, inside it and after its end. White space between
// tags is skipped in each of them, and the first departure from the expected shape gives none.
std::optional<IconPath> parse_icon_svg(std::string_view svg)
{
    enum class State : std::uint8_t { Before, Inside, After };
    State state = State::Before;
    std::optional<IconPath> kept;
    std::size_t at = 0;
    while (at < svg.size()) {
        if (svg[at] != '<') {
            if (!is_space(svg[at]))
                return std::nullopt;  // text other than white space
            ++at;
            continue;
        }
        Tag tag;
        if (!read_tag(svg, at, tag))
            return std::nullopt;
        if (state == State::Before) {
            // Five distinct names, each found below with its wanted value, mean that all five are
            // present, in whatever order.
            if (tag.closing || tag.self_closing || tag.name != "svg" || tag.attributes.size() != 5)
                return std::nullopt;
            const std::map<std::string, std::string> want = {{"width", "20"},
                                                             {"height", "20"},
                                                             {"viewBox", "0 0 20 20"},
                                                             {"fill", "none"},
                                                             {"xmlns", "http://www.w3.org/2000/svg"}};
            for (const auto& [name, value] : tag.attributes) {
                const auto found = want.find(name);
                if (found == want.end() || found->second != value)
                    return std::nullopt;
            }
            state = State::Inside;
        } else if (state == State::Inside) {
            if (tag.closing) {
                if (tag.name != "svg")
                    return std::nullopt;
                state = State::After;
                continue;
            }
            if (tag.name != "path" || !tag.self_closing || kept)
                return std::nullopt;
            bool filled = false;
            std::optional<IconPath> outline;
            for (const auto& [name, value] : tag.attributes) {
                if (name == "d") {
                    outline = parse_path_data(value);
                    if (!outline)
                        return std::nullopt;
                } else if (name == "fill" && value == "#212121") {
                    filled = true;
                } else {
                    return std::nullopt;
                }
            }
            // The fill colour is required, not merely allowed.
            if (!filled)
                return std::nullopt;
            kept = std::move(outline);  // a path without "d" keeps nothing
        } else {
            return std::nullopt;  // anything after the end tag
        }
    }
    // Also refuses text that ends before the closing svg tag, and a drawing that left no outline.
    if (state != State::After || !kept)
        return std::nullopt;
    return kept;
}

// Parsed on the first call and kept. The results stand in the order of icon_assets(), and a
// drawing that does not parse keeps an empty place, so one index serves both lists.
std::span<const std::optional<IconPath>> icon_paths()
{
    static const std::vector<std::optional<IconPath>> paths = [] {
        std::vector<std::optional<IconPath>> out;
        out.reserve(icon_assets().size());
        for (const IconAsset& asset : icon_assets())
            out.push_back(parse_icon_svg(asset.svg));
        return out;
    }();
    return paths;
}

}
