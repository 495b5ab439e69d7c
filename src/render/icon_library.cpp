/*
 * Turns the path strings of the icon table into polylines on a 24 unit grid and draws them into
 * pixel buffers. A string is split into letters and numbers, a builder flattens curves and shapes
 * into points, and each layer's subpaths are collected per icon. All icons are parsed together the
 * first time the library is asked for, and the result is shared by every later drawing. Drawing
 * finds an icon by name, takes the outline at the same index as its record and lets cairo scale,
 * stroke or fill it.
 */
#include "render/icon_library.h"

#include "base/log.h"
#include "base/utf8.h"
#include "render/cairo_draw.h"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>

namespace calvera::render {

namespace {

constexpr float kGrid = 24;
constexpr float kStrokeWidth = 2;  // grid units, so the line grows with the icon
constexpr std::uint32_t kLeastIconSide = 8;
// The pixel buffer grows with the square of this: 4096 a side at 4 bytes a pixel is 64 MiB.
constexpr std::uint32_t kLargestIconSide = 4096;
constexpr int kQuadSegments = 12;
constexpr int kCubicSegments = 16;
constexpr int kCirclePoints = 48;
// Tied to kCirclePoints: 48 steps of 7.5° make exactly 360°, so a change to one needs a change to
// the other.
constexpr float kArcStepDegrees = 7.5F;
constexpr int kCornerPoints = 7;  // 0°, 15°, … 90° of each rounded corner
constexpr float kLargestArcSweep = 720;

struct Token {
    char command = 0;  // 0 for a number
    float number = 0;
};

// Numbers run over digits and full stops only, so "1-2" is two numbers and "1e5" is the number 1
// followed by the command e (which no table knows).
[[nodiscard]] tl::expected<std::vector<Token>, std::string> tokenize(std::string_view path)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < path.size()) {
        const auto decoded = base::utf8::decode(path, i);
        if (decoded.scalar == U',' || base::is_unicode_whitespace(decoded.scalar)) {
            i += decoded.length;
            continue;
        }
        const char c = path[i];
        // Either case counts as a command here; number_count knows capitals only, so a lowercase
        // letter is refused later as an unknown command.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            tokens.push_back(Token{c, 0});
            ++i;
            continue;
        }
        // The first character joins the number whatever it is. That is how a minus sign gets in,
        // and how a stray symbol ends up in the error text.
        std::size_t end = i + decoded.length;
        while (end < path.size() && ((path[end] >= '0' && path[end] <= '9') || path[end] == '.'))
            ++end;
        const std::string_view text = path.substr(i, end - i);
        // A leading plus is a sign the decimal reader does not take itself.
        const std::string_view digits = text.size() > 1 && text[0] == '+' ? text.substr(1) : text;
        float value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The reader must use up the whole text: for "1.2.3" it stops at the second full stop, and
        // the string is refused instead of being read as 1.2.
        if (ec != std::errc{} || ptr != digits.data() + digits.size() || !std::isfinite(value))
            return tl::make_unexpected("bad number " + std::string(text));
        tokens.push_back(Token{0, value});
        i = end;
    }
    return tokens;
}

// How many numbers one run of a command takes. -1 marks an unknown command and stays apart from
// the 0 of Z, which is valid and runs at once.
int number_count(char command)
{
    switch (command) {
    case 'M':
    case 'L':
        return 2;
    case 'Q':
        return 4;
    case 'C':
        return 6;
    case 'Z':
        return 0;
    case 'O':
        return 3;
    case 'R':
    case 'A':
        return 5;
    default:
        return -1;
    }
}

// As y points down, angles grow clockwise on screen: 0° is right of the centre, 90° is below it.
IconPoint on_circle(float cx, float cy, float r, float degrees)
{
    const double a = double(degrees) * std::numbers::pi / 180.0;
    return IconPoint{float(cx + r * std::cos(a)), float(cy + r * std::sin(a))};
}

// Collects the points of the subpath being drawn in m_current and moves it to m_out when it ends.
// L, Q and C continue from the last point, so they fail when nothing is open, which is also the
// case right after Z, O or R.
class PathBuilder {
public:
    explicit PathBuilder(bool filled) : m_filled(filled) {}

    [[nodiscard]] tl::expected<void, std::string> run(char command, const float* n)
    {
        switch (command) {
        case 'M':
            finish();
            m_current.push_back({n[0], n[1]});
            break;
        case 'L':
            if (m_current.empty())
                return tl::make_unexpected(std::string("L without a current point"));
            m_current.push_back({n[0], n[1]});
            break;
        case 'Q': {
            if (m_current.empty())
                return tl::make_unexpected(std::string("Q without a current point"));
            const IconPoint p0 = m_current.back();
            // Starts at 1 because p0 is already in the list; the last step has t = 1 and lands on
            // the end point, from which the next command goes on. From (0,0) with control (12,0)
            // and end (12,12), the middle step gives (9,3).
            for (int k = 1; k <= kQuadSegments; ++k) {
                const float t = float(k) / kQuadSegments, u = 1 - t;
                m_current.push_back({u * u * p0.x + 2 * u * t * n[0] + t * t * n[2],
                                     u * u * p0.y + 2 * u * t * n[1] + t * t * n[3]});
            }
            break;
        }
        case 'C': {
            if (m_current.empty())
                return tl::make_unexpected(std::string("C without a current point"));
            const IconPoint p0 = m_current.back();
            for (int k = 1; k <= kCubicSegments; ++k) {
                const float t = float(k) / kCubicSegments, u = 1 - t;
                const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                m_current.push_back(
                    {a * p0.x + b * n[0] + c * n[2] + d * n[4], a * p0.y + b * n[1] + c * n[3] + d * n[5]});
            }
            break;
        }
        case 'Z':
            m_closed = true;
            finish();
            break;
        case 'O': {
            if (!(n[2] > 0))
                return tl::make_unexpected(std::string("bad circle"));
            // Ends an open path first, so that it is kept as a subpath of its own, unclosed, and
            // not joined to the circle.
            finish();
            for (int k = 0; k < kCirclePoints; ++k)
                m_current.push_back(on_circle(n[0], n[1], n[2], float(k) * kArcStepDegrees));
            m_closed = true;
            finish();
            break;
        }
        case 'R': {
            const float x = n[0], y = n[1], w = n[2], h = n[3];
            if (!(w > 0) || !(h > 0))
                return tl::make_unexpected(std::string("bad rectangle"));
            // A radius above half the shorter side would make the corners overlap: a 20 by 10
            // rectangle asked for 9 gets 5.
            const float r = std::clamp(n[4], 0.0F, std::min(w, h) / 2);
            finish();
            // Top right, bottom right, bottom left, top left.
            const IconPoint centres[4] = {
                {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
            // Corner 0 runs from -90° to 0°, from the top edge round to the right edge, and each
            // further corner starts 90° on. The straight sides come from joining one corner's last
            // point to the next one's first.
            for (int corner = 0; corner < 4; ++corner)
                for (int k = 0; k < kCornerPoints; ++k)
                    m_current.push_back(
                        on_circle(centres[corner].x, centres[corner].y, r, float(corner * 90 - 90 + k * 15)));
            m_closed = true;
            finish();
            break;
        }
        case 'A': {
            const float r = n[2], start = n[3], end = n[4];
            if (!(r > 0) || std::fabs(end - start) > kLargestArcSweep)
                return tl::make_unexpected(std::string("bad arc"));
            // A quarter turn gives 90 / 7.5 = 12 segments and so 13 points. The sweep limit keeps
            // this at 96 or fewer, and at least 2 are used even when start and end are equal.
            const int segments = std::max(int(std::ceil(std::fabs(end - start) / kArcStepDegrees)), 2);
            // The arc is added to the open subpath without ending it: earlier points are joined to
            // its start by a straight line, and later commands go on from its end. An end angle
            // below the start runs the other way round.
            for (int k = 0; k <= segments; ++k)
                m_current.push_back(on_circle(n[0], n[1], r, start + (end - start) * float(k) / float(segments)));
            break;
        }
        default:
            break;
        }
        return {};
    }

    // A subpath holding only its move point draws nothing and is dropped.
    void finish()
    {
        if (m_current.size() >= 2)
            m_out.push_back(IconSubpath{std::move(m_current), m_closed, m_filled});
        // The vector may just have been moved from; clearing it gives it a known state for the
        // next subpath. The closed flag is reset too, or the next open path would be closed.
        m_current.clear();
        m_closed = false;
    }

    [[nodiscard]] std::vector<IconSubpath> take() { return std::move(m_out); }

private:
    bool m_filled;
    bool m_closed = false;
    std::vector<IconPoint> m_current;
    std::vector<IconSubpath> m_out;
};

[[nodiscard]] tl::expected<void, std::string> parse_layer(std::string_view path, bool filled,
                                                        std::vector<IconSubpath>& out)
{
    auto tokens = tokenize(path);
    if (!tokens)
        return tl::make_unexpected(std::move(tokens.error()));
    PathBuilder builder(filled);
    char command = 0;
    int count = 0;
    // Six is the most a command takes (C). `have` goes back to 0 as soon as a run is complete, so
    // the index stays within the array.
    float numbers[6];
    int have = 0;
    bool ran = false;  // the current command has run at least once
    // Called when a command ends, at the next letter or the end of the string. It refuses a
    // command that never ran or has numbers left over: "M 1 2 3" runs once, then fails on the lone
    // 3.
    auto complete = [&]() -> tl::expected<void, std::string> {
        if (command != 0 && count > 0 && (have > 0 || !ran))
            return tl::make_unexpected(std::string(1, command) + " needs " + std::to_string(count) + " numbers");
        return {};
    };
    for (const Token& token : *tokens) {
        if (token.command != 0) {
            if (auto done = complete(); !done)
                return done;
            const int n = number_count(token.command);
            if (n < 0)
                return tl::make_unexpected("unknown command " + std::string(1, token.command));
            command = token.command;
            count = n;
            have = 0;
            ran = false;
            if (n == 0) {
                // Only Z gets here, and it reads none of the numbers.
                if (auto r = builder.run(command, numbers); !r)
                    return r;
                ran = true;
            }
            continue;
        }
        // L, Q and C may repeat with more numbers after one letter; the shapes and Z need their
        // letter written again.
        if (command == 0 || (ran && (command == 'Z' || command == 'O' || command == 'R' || command == 'A')))
            return tl::make_unexpected(std::string("number without a command"));
        numbers[have++] = token.number;
        if (have == count) {
            // After a move, further pairs are lines from it.
            const char run_as = (ran && command == 'M') ? 'L' : command;
            if (auto r = builder.run(run_as, numbers); !r)
                return r;
            ran = true;
            have = 0;
        }
    }
    if (auto done = complete(); !done)
        return done;
    // Keeps a last path that no Z closed, as open lines end without one.
    builder.finish();
    for (auto& subpath : builder.take())
        out.push_back(std::move(subpath));
    return {};
}

}

// The pointer leads into the table itself, and render_icon relies on that to work out the record's
// index. Null when no record has the name.
const IconRecord* find_icon(std::string_view name)
{
    for (const IconRecord& record : icon_table())
        if (record.name == name)
            return &record;
    return nullptr;
}

tl::expected<std::vector<IconSubpath>, IconPathError> parse_icon_path(const IconRecord& record)
{
    std::vector<IconSubpath> subpaths;
    // The first layer that fails rejects the whole icon, so a partly parsed outline is never
    // returned.
    for (const IconLayer& layer : record.layer_list()) {
        if (auto parsed = parse_layer(layer.path, layer.kind == IconLayerKind::Fill, subpaths); !parsed)
            return tl::make_unexpected(IconPathError(std::string(record.name) + ": " + parsed.error()));
    }
    return subpaths;
}

const std::vector<std::vector<IconSubpath>>& icon_library()
{
    static std::once_flag once;
    static std::vector<std::vector<IconSubpath>> library;
    std::call_once(once, [] {
        const auto table = icon_table();
        library.reserve(table.size());
        for (const IconRecord& record : table) {
            auto parsed = parse_icon_path(record);
            if (!parsed) {
                base::log::error("scribova_render::icon_lib", "icon library: " + parsed.error().message());
                // An empty entry holds the place, so that later icons keep the index of their
                // table record.
                library.emplace_back();
            } else {
                library.push_back(std::move(*parsed));
            }
        }
    });
    return library;
}

Pixmap render_icon(std::string_view name, std::uint32_t size, std::uint32_t colour)
{
    size = std::clamp(size, kLeastIconSide, kLargestIconSide);
    Pixmap out;
    out.width = size;
    out.height = size;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(size));
    // All zero bytes are transparent pixels, which is what an unknown name returns.
    out.data.assign(std::size_t(stride) * size, 0);
    const IconRecord* record = find_icon(name);
    if (!record)
        return out;
    const auto& subpaths = icon_library()[std::size_t(record - icon_table().data())];
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(out.data.data(), CAIRO_FORMAT_ARGB32, int(size), int(size), stride);
    cairo_t* cr = cairo_create(surface);
    // Everything below is in grid units: at 48 pixels the scale is 2, and the 2 unit line comes
    // out 4 pixels wide.
    const double scale = double(size) / kGrid;
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgba(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0,
                          1.0);
    cairo_set_line_width(cr, kStrokeWidth);
    cairo_set_miter_limit(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Each subpath is painted on its own, so one lying inside another cannot cut a hole in it.
    // Taking front() relies on finish() having dropped subpaths of fewer than two points.
    for (const IconSubpath& subpath : subpaths) {
        cairo_new_path(cr);
        cairo_move_to(cr, subpath.points.front().x, subpath.points.front().y);
        for (std::size_t i = 1; i < subpath.points.size(); ++i)
            cairo_line_to(cr, subpath.points[i].x, subpath.points[i].y);
        if (subpath.closed)
            cairo_close_path(cr);
        if (subpath.filled)
            cairo_fill(cr);
        else
            cairo_stroke(cr);
    }
    // The surface draws straight into out.data, so it is flushed and released before the same
    // bytes are converted in place.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    cairo_to_rgba(out.data.data(), size, size, stride);
    return out;
}

}
