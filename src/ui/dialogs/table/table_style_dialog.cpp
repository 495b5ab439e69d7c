/*
 * Builds and runs the dialog that creates a table style or modifies the one under the caret.
 * Opening resolves a style into one form per table region and keeps a second copy as the baseline;
 * both travel as JSON inside the Dialog between frames. Each frame the body rebuilds the form,
 * lets the widgets edit it, turns the difference from the baseline into command parameters,
 * previews them and writes the form back. OK validates the form and dispatches those same
 * parameters, and a failure stays in the dialog as a message. Form arrays are ordered by display
 * row, while the document model numbers regions differently, so kRows must translate between them.
 */
#include "ui/dialogs/table/table_style_dialog.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/overlay.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/table/table_access.h"
#include "engine/cmd/table/table_styles.h"
#include "engine/session.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/styles/style_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace calvera::ui {

namespace {

using doc::Border;
using doc::Borders;
using doc::BorderStyle;

// The display order of the regions, each with its number in doc::TableRegion and its control key.
// The position here indexes the form arrays; the number indexes everything of the document. Row 5,
// the odd banded rows, is region 7, so the two must not be mixed up. table_style_row_for_part
// holds the inverse and has to change along with this table.
constexpr std::array<TableStyleRegionRow, doc::kTableRegionCount> kRows = { {
    { tr_noop("Whole Table"), 0, "wholeTable" },
    { tr_noop("Header Row"), 1, "firstRow" },
    { tr_noop("Total Row"), 2, "lastRow" },
    { tr_noop("First Column"), 3, "firstCol" },
    { tr_noop("Last Column"), 4, "lastCol" },
    { tr_noop("Odd Banded Rows"), 7, "band1Horz" },
    { tr_noop("Even Banded Rows"), 8, "band2Horz" },
    { tr_noop("Odd Banded Columns"), 5, "band1Vert" },
    { tr_noop("Even Banded Columns"), 6, "band2Vert" },
    { tr_noop("Top Left Cell"), 10, "nwCell" },
    { tr_noop("Top Right Cell"), 9, "neCell" },
    { tr_noop("Bottom Left Cell"), 12, "swCell" },
    { tr_noop("Bottom Right Cell"), 11, "seCell" },
} };

// Command parameter names, indexed by region number and not by display row: row 5 has region 7 and
// so yields "band1Horz".
constexpr std::array<std::string_view, doc::kTableRegionCount> kRegionKeys = { "wholeTable", "firstRow", "lastRow",
    "firstCol", "lastCol", "band1Vert", "band2Vert", "band1Horz", "band2Horz", "neCell", "nwCell", "seCell", "swCell" };

// Indexed by the numeric value of BorderStyle. The names serve the saved form, the command
// parameters and the control ids, so the order must follow the enum.
constexpr std::array<std::string_view, 9> kStyleNames
    = { "none", "single", "double", "dotted", "dashed", "thick", "triple", "dotDash", "wave" };
// Runs parallel to kStyleNames. Entry 0, for a pen whose style is None, also reads "Single",
// because the pen's menu offers no None.
constexpr std::array<std::string_view, 9> kStyleLabels = { tr_noop("Single"), tr_noop("Single"), tr_noop("Double"),
    tr_noop("Dotted"), tr_noop("Dashed"), tr_noop("Thick"), tr_noop("Triple"), tr_noop("Dot dash"), tr_noop("Wave") };
// The pen's style list, in the menu's order.
constexpr std::array<BorderStyle, 8> kPenStyles = { BorderStyle::Single, BorderStyle::Dotted, BorderStyle::Dashed,
    BorderStyle::DotDash, BorderStyle::Double, BorderStyle::Triple, BorderStyle::Thick, BorderStyle::Wave };
// In points. The body compares them exactly with the pen's width to mark the chosen entry, so a
// width outside this list is shown in the combo but matches no entry.
constexpr std::array<float, 9> kPenWidths = { 0.25f, 0.5f, 0.75f, 1, 1.5f, 2.25f, 3, 4.5f, 6 };

// One entry of the Borders menu. The key drives the icon, the active mark, the change itself and
// the control id, so a new key needs a case in paint_preset_icon, apply_border_preset and
// border_preset_active.
struct Preset {
    std::string_view label;
    std::string_view key;
};
constexpr std::array<Preset, 10> kPresets = { {
    { tr_noop("All Borders"), "all" },
    { tr_noop("No Border"), "none" },
    { tr_noop("Outside Borders"), "outside" },
    { tr_noop("Inside Borders"), "inside" },
    { tr_noop("Top Border"), "top" },
    { tr_noop("Bottom Border"), "bottom" },
    { tr_noop("Left Border"), "left" },
    { tr_noop("Right Border"), "right" },
    { tr_noop("Inside Horizontal Border"), "insideH" },
    { tr_noop("Inside Vertical Border"), "insideV" },
} };

// One of the nine combined alignments. The form stores only the key, which is sent on as
// "cellAlign".
struct AlignCell {
    std::string_view key;
    std::string_view hover;
    doc::ContentVAlign v;
    doc::ParaAlign h;
};
// Three rows from top to bottom, each from left to right. Both region_form_from_style and the body
// index it as row * 3 + column, so center right is 1 * 3 + 2 = 5, and reordering would give the
// wrong key.
constexpr std::array<AlignCell, 9> kAlignCells = { {
    { "topLeft", tr_noop("Align Top Left"), doc::ContentVAlign::Top, doc::ParaAlign::Left },
    { "topCenter", tr_noop("Align Top Center"), doc::ContentVAlign::Top, doc::ParaAlign::Center },
    { "topRight", tr_noop("Align Top Right"), doc::ContentVAlign::Top, doc::ParaAlign::Right },
    { "centerLeft", tr_noop("Align Center Left"), doc::ContentVAlign::Center, doc::ParaAlign::Left },
    { "center", tr_noop("Align Center"), doc::ContentVAlign::Center, doc::ParaAlign::Center },
    { "centerRight", tr_noop("Align Center Right"), doc::ContentVAlign::Center, doc::ParaAlign::Right },
    { "bottomLeft", tr_noop("Align Bottom Left"), doc::ContentVAlign::Bottom, doc::ParaAlign::Left },
    { "bottomCenter", tr_noop("Align Bottom Center"), doc::ContentVAlign::Bottom, doc::ParaAlign::Center },
    { "bottomRight", tr_noop("Align Bottom Right"), doc::ContentVAlign::Bottom, doc::ParaAlign::Right },
} };

constexpr double kMinFontSize = doc::kMinFontSize;
constexpr double kMaxFontSize = doc::kMaxFontSize;
// Counted in UTF-8 bytes, so a name in a non-Latin script reaches the limit with fewer characters.
constexpr std::size_t kMaxNameBytes = 253;
constexpr std::size_t kMaxFontNameBytes = 128;

// Six upper-case digits without a leading sign; the buffer holds them and the terminator. Forms
// and command parameters both use this spelling, so an untouched colour compares equal as text.
std::string hex(const doc::Rgb& rgb)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return buffer;
}

// None when the trimmed text does not parse as a colour. A border then has no colour of its own,
// which the sample paints black.
std::optional<doc::Rgb> rgb_of(std::string_view text)
{
    const std::optional<FormRgb> c = parse_form_color(base::trim_whitespace(text));
    if (!c)
        return std::nullopt;
    return doc::Rgb { c->r, c->g, c->b };
}

// Whole sizes lose their decimals and others keep one: 11 gives "11" and 10.5 gives "10.5". The
// tolerance of 0.01 lets a size such as 11.004 still read as "11".
std::string size_text(float size)
{
    char buffer[32];
    if (std::fabs(size - std::round(size)) < 0.01f)
        std::snprintf(buffer, sizeof buffer, "%.0f", std::round(size));
    else
        std::snprintf(buffer, sizeof buffer, "%.1f", size);
    return buffer;
}

// %g drops trailing zeros, so 2.25 gives "2.25" and 1 gives "1". The result is also part of the
// ids of the width entries.
std::string width_text(float width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", width);
    return buffer;
}

// An edge has three states: unset, so that a lower layer shows through; set but off, which hides
// the lower layer; and on. Only the last one passes here, and it needs both a style and a width
// above zero.
bool border_on(const std::optional<Border>& b)
{
    return b && b->style != BorderStyle::None && b->width > 0;
}

// A border that is present but draws nothing. Unlike an unset optional it overrides what another
// layer puts on that edge.
Border off_border()
{
    return Border { BorderStyle::None, 0, std::nullopt, 0 };
}

Border pen_border(const BorderPen& pen)
{
    return Border { pen.style, pen.width, rgb_of(pen.color), 0 };
}

// Pointers to the edges, the four outer ones at 0 to 3 and the two inner ones at 4 and 5. The
// presets and the parameter code rely on these positions. The pointers refer into the argument,
// which must outlive them; callers holding a const value make a copy first.
std::array<std::optional<Border>*, 6> edges_of(Borders& b)
{
    return { &b.top, &b.left, &b.bottom, &b.right, &b.between, &b.inside_v };
}

// ---- The JSON form ------------------------------------------------------------------------------

json::Value border_to_json(const std::optional<Border>& b)
{
    // An unset edge becomes null, which border_from_json reads back as unset. An edge that is off
    // is written as an object, so the two stay distinct from frame to frame.
    if (!b)
        return json::Value();
    return json::Value::object({ { "style", kStyleNames[static_cast<std::size_t>(b->style) % kStyleNames.size()] },
        { "width", static_cast<double>(b->width) }, { "color", b->color ? json::Value(hex(*b->color)) : json::Value() },
        { "space", static_cast<double>(b->space) } });
}

std::optional<Border> border_from_json(const json::Value* v)
{
    if (!v || !v->is_object())
        return std::nullopt;
    Border b;
    const std::string style = json_string_or_empty(*v, "style");
    // A name that is not in the list leaves the default style of Border in place.
    for (std::size_t i = 0; i < kStyleNames.size(); ++i)
        if (kStyleNames[i] == style)
            b.style = static_cast<BorderStyle>(i);
    b.width = json_number_as_f32(*v, "width");
    b.color = rgb_of(json_string_or_empty(*v, "color"));
    b.space = json_number_as_f32(*v, "space");
    return b;
}

json::Value region_to_json(const TableStyleRegionForm& r)
{
    Borders b = r.borders;
    return json::Value::object({ { "font", r.font }, { "size", r.size }, { "bold", r.bold }, { "italic", r.italic },
        { "underline", r.underline }, { "color", r.color }, { "fill", r.fill }, { "align", r.align },
        { "borders",
            json::Value::object({ { "top", border_to_json(b.top) }, { "left", border_to_json(b.left) },
                { "bottom", border_to_json(b.bottom) }, { "right", border_to_json(b.right) },
                { "between", border_to_json(b.between) }, { "inside_v", border_to_json(b.inside_v) } }) } });
}

// A missing member or one that is not a boolean counts as false.
bool flag(const json::Value& v, std::string_view key)
{
    const json::Value* m = v.get(key);
    return m && m->is_bool() && m->boolean();
}

TableStyleRegionForm region_from_json(const json::Value& v)
{
    TableStyleRegionForm r;
    r.font = json_string_or_empty(v, "font");
    r.size = json_string_or_empty(v, "size");
    r.color = json_string_or_empty(v, "color");
    r.fill = json_string_or_empty(v, "fill");
    r.align = json_string_or_empty(v, "align");
    r.bold = flag(v, "bold");
    r.italic = flag(v, "italic");
    r.underline = flag(v, "underline");
    if (const json::Value* b = v.get("borders"); b && b->is_object()) {
        r.borders.top = border_from_json(b->get("top"));
        r.borders.left = border_from_json(b->get("left"));
        r.borders.bottom = border_from_json(b->get("bottom"));
        r.borders.right = border_from_json(b->get("right"));
        r.borders.between = border_from_json(b->get("between"));
        r.borders.inside_v = border_from_json(b->get("inside_v"));
    }
    return r;
}

json::Value regions_to_json(const std::array<TableStyleRegionForm, doc::kTableRegionCount>& regions)
{
    json::Value out = json::Value::array();
    for (const TableStyleRegionForm& r : regions)
        out.push(region_to_json(r));
    return out;
}

// Fills the forms by display row. A missing or short array leaves the remaining regions at their
// defaults, and surplus items are ignored.
std::array<TableStyleRegionForm, doc::kTableRegionCount> regions_from_json(const json::Value* v)
{
    std::array<TableStyleRegionForm, doc::kTableRegionCount> out {};
    if (const json::Array* items = v ? v->as_array() : nullptr)
        for (std::size_t i = 0; i < out.size() && i < items->size(); ++i)
            out[i] = region_from_json((*items)[i]);
    return out;
}

// Two unset edges are equal, but an unset edge differs from one that is explicitly off. Turning
// off an edge that was unset therefore counts as a change and is sent.
bool same_border(const std::optional<Border>& a, const std::optional<Border>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->width == b->width && a->space == b->space && a->style == b->style && a->color == b->color;
}

// ---- The sample ---------------------------------------------------------------------------------

constexpr std::array<std::array<std::string_view, 5>, 5> kSample = { {
    { "", tr_noop("Mon"), tr_noop("Tue"), tr_noop("Wed"), tr_noop("Sum") },
    { tr_noop("North"), "4", "7", "2", "13" },
    { tr_noop("South"), "6", "1", "5", "12" },
    { tr_noop("West"), "3", "8", "4", "15" },
    { tr_noop("Total"), "13", "16", "11", "40" },
} };

// Tells words from figures in the sample, so that only words go through tr. The numbers and the
// empty corner have no letters and are used as they stand. Setting bit 0x20 folds ASCII upper case
// to lower case, so "M" is tested as "m".
bool has_letter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

// A line of sample text: through the text layer when the toolkit's own font lacks its letters
// (Arabic), else the toolkit's font. Returns its extent.
ImVec2 sample_extent(const std::string& text, float size)
{
    if (TextLayer* layer = current_text_layer(); layer && needs_text_layer(text)) {
        const ShapedLine line = layer->shape(text, size, false);
        return ImVec2(static_cast<float>(line.width), static_cast<float>(line.height));
    }
    return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
}

// Chooses between the text layer and the toolkit's font by the same test as sample_extent. The two
// must agree, or centred and right-aligned text would be placed by the measure of another font.
void draw_sample_text(ImDrawList* dl, ImVec2 at, const std::string& text, float size, ImU32 ink)
{
    if (TextLayer* layer = current_text_layer(); layer && needs_text_layer(text)) {
        (void)layer->draw(Point2 { at.x, at.y }, text, size, ink, false);
        return;
    }
    dl->AddText(ImGui::GetFont(), size, at, ink, text.c_str());
}

void paint_edge(ImDrawList* dl, ImVec2 a, ImVec2 b, const std::optional<Border>& border)
{
    if (!border_on(border))
        return;
    const ImU32 colour
        = border->color ? IM_COL32(border->color->r, border->color->g, border->color->b, 255) : IM_COL32(0, 0, 0, 255);
    // Limits the line to what a small cell can show: a 6 point border is drawn as 3 * 1.3 = 3.9
    // pixels and a 0.25 point one as 0.5 * 1.3 = 0.65.
    const float width = std::clamp(border->width, 0.5f, 3.0f) * 1.3f;
    // The three broken styles share one dash pattern in the sample, and the remaining ones, double
    // and wave included, are drawn as a single solid line.
    const bool dashed = border->style == BorderStyle::Dotted || border->style == BorderStyle::Dashed
        || border->style == BorderStyle::DotDash;
    if (!dashed) {
        dl->AddLine(a, b, colour, width);
        return;
    }
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // A line without length has no direction, and the step below would divide by zero.
    if (length <= 0)
        return;
    const ImVec2 step((b.x - a.x) / length, (b.y - a.y) / length);
    // Dashes of 3 pixels with gaps of 2. The last dash is cut at the end of the line so that it
    // does not run into the next cell.
    for (float t = 0; t < length; t += 5) {
        const float end = std::min(length, t + 3);
        dl->AddLine(
            ImVec2(a.x + step.x * t, a.y + step.y * t), ImVec2(a.x + step.x * end, a.y + step.y * end), colour, width);
    }
}

// Paints a five by five sample table in the given style. For each cell it finds the regions that
// cover it, layers their formats from weakest to strongest, then draws fill, edges and text.
// Without a style only the empty white frame appears, and the space is still reserved so that the
// dialog does not jump.
void table_style_preview(
    AppState& state, const std::optional<doc::ResolvedTableStyle>& style, const doc::TableLook& look)
{
    const ThemePalette palette = current_palette(state);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    constexpr float kWidth = 360, kHeight = 130;
    ImGui::Dummy(ImVec2(kWidth, kHeight));
    record_dialog_control(state, "ts.preview");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, ImVec2(at.x + kWidth, at.y + kHeight), IM_COL32(255, 255, 255, 255), 2);
    dl->AddRect(at, ImVec2(at.x + kWidth, at.y + kHeight), palette.border, 2, 0, 1);
    if (!style)
        return;
    const doc::TableStyleParts& parts = style->parts;
    std::array<doc::PartFormat, doc::kTableRegionCount> formats;
    // Resolved once per frame, before the cells are visited, and indexed by region number.
    for (std::size_t i = 0; i < formats.size(); ++i)
        formats[i] = doc::table_style_region_props(parts, static_cast<doc::TableRegion>(i));
    const Borders table_borders = parts.borders.value_or(Borders {});
    std::uint32_t band = parts.bandSize.value_or(1);
    // The band size is a divisor below, so zero has to be raised to 1.
    band = std::clamp<std::uint32_t>(band, 1, 1000);
    const float cell_w = (kWidth - 28) / 5, cell_h = (kHeight - 20) / 5;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            using R = doc::TableRegion;
            std::array<bool, doc::kTableRegionCount> applies {};
            applies[0] = true;
            applies[static_cast<std::size_t>(R::FirstRow)] = look.headerRow && r == 0;
            applies[static_cast<std::size_t>(R::LastRow)] = look.totalRow && r == 4;
            applies[static_cast<std::size_t>(R::FirstCol)] = look.firstColumn && c == 0;
            applies[static_cast<std::size_t>(R::LastCol)] = look.lastColumn && c == 4;
            // Banding starts after the header row. With a header and a band size of 2, rows 1 and
            // 2 give k = 0 and are odd bands, while rows 3 and 4 give k = 1 and are even bands.
            // The header itself is excluded, which also keeps r - 1 from becoming negative.
            if (look.bandedRows && !(look.headerRow && r == 0)) {
                const std::uint32_t k = static_cast<std::uint32_t>(look.headerRow ? r - 1 : r) / band;
                applies[static_cast<std::size_t>(k % 2 == 0 ? R::Band1Horz : R::Band2Horz)] = true;
            }
            // Column bands are one column wide here and start after the first column when that has
            // its own format. With it on, column 1 gives j = 0 and is the first odd band.
            if (look.bandedColumns && !applies[static_cast<std::size_t>(R::FirstCol)]) {
                const int j = look.firstColumn ? c - 1 : c;
                applies[static_cast<std::size_t>(j % 2 == 0 ? R::Band1Vert : R::Band2Vert)] = true;
            }
            const auto on = [&](R region) { return applies[static_cast<std::size_t>(region)]; };
            // A corner region applies only where its row and its column are both switched on and
            // cross. This must follow the assignments above, as it reads their results.
            applies[static_cast<std::size_t>(R::NwCell)] = on(R::FirstRow) && on(R::FirstCol);
            applies[static_cast<std::size_t>(R::NeCell)] = on(R::FirstRow) && on(R::LastCol);
            applies[static_cast<std::size_t>(R::SwCell)] = on(R::LastRow) && on(R::FirstCol);
            applies[static_cast<std::size_t>(R::SeCell)] = on(R::LastRow) && on(R::LastCol);

            std::optional<doc::Rgb> fill;
            doc::ParaAlign h = style->para.align.value_or(doc::ParaAlign::Left);
            doc::ContentVAlign v = doc::ContentVAlign::Top;
            doc::CharProps chr;
            // The table's own borders form the lowest layer. A cell at the rim takes the outer
            // edge and any other cell the inside line, so the top of row 0 is the table's top and
            // the top of row 3 is "between".
            std::optional<Border> top = r == 0 ? table_borders.top : table_borders.between;
            std::optional<Border> bottom = r == 4 ? table_borders.bottom : table_borders.between;
            std::optional<Border> left = c == 0 ? table_borders.left : table_borders.inside_v;
            std::optional<Border> right = c == 4 ? table_borders.right : table_borders.inside_v;
            // Later regions overwrite earlier ones wherever they set a value, so the order of this
            // list decides which format wins. A value that a region leaves unset keeps what is
            // already there.
            for (const R region : doc::kTableRegionPrecedence) {
                if (!on(region))
                    continue;
                const doc::PartFormat& f = formats[static_cast<std::size_t>(region)];
                // For the whole table the text and paragraph settings come from the style itself
                // and not from a region part.
                doc::overlay_char_props(chr, region == R::WholeTable ? style->chr : f.chr);
                if (f.fill)
                    fill = f.fill;
                if (region == R::WholeTable ? style->para.align.has_value() : f.align.has_value())
                    h = region == R::WholeTable ? *style->para.align : *f.align;
                if (f.vAlign)
                    v = *f.vAlign;
                // The whole table's borders were already laid down by cell position above; taking
                // them again as region edges would put the outer border around each cell.
                if (region == R::WholeTable || !f.borders)
                    continue;
                const Borders& b = *f.borders;
                const bool column
                    = region == R::FirstCol || region == R::LastCol || region == R::Band1Vert || region == R::Band2Vert;
                const bool row
                    = region == R::FirstRow || region == R::LastRow || region == R::Band1Horz || region == R::Band2Horz;
                const auto take = [](std::optional<Border>& edge, const std::optional<Border>& candidate) {
                    if (candidate)
                        edge = candidate;
                };
                // A region's outer edges belong to its rim and its inside lines to the cells
                // within it. A column region continues through the rows, so below row 0 its upper
                // edge is "between"; a row region continues through the columns, so right of
                // column 0 its left edge is "inside_v". The top edge of a header cell in column 2
                // is the region's top, and its left and right edges are "inside_v". Corner cells
                // use their own four edges.
                take(top, column && r > 0 ? b.between : b.top);
                take(bottom, column && r < 4 ? b.between : b.bottom);
                take(left, row && c > 0 ? b.inside_v : b.left);
                take(right, row && c < 4 ? b.inside_v : b.right);
            }
            const ImVec2 lo(at.x + 14 + static_cast<float>(c) * cell_w, at.y + 10 + static_cast<float>(r) * cell_h);
            const ImVec2 hi(lo.x + cell_w, lo.y + cell_h);
            if (fill)
                dl->AddRectFilled(lo, hi, IM_COL32(fill->r, fill->g, fill->b, 255));
            // Neighbouring cells share the same line. The cell to the right or below is painted
            // later, so its fill and its edge land on top there.
            paint_edge(dl, lo, ImVec2(hi.x, lo.y), top);
            paint_edge(dl, ImVec2(lo.x, hi.y), hi, bottom);
            paint_edge(dl, lo, ImVec2(lo.x, hi.y), left);
            paint_edge(dl, ImVec2(hi.x, lo.y), hi, right);
            const std::string_view raw = kSample[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            const std::string text(has_letter(raw) ? tr(raw) : raw);
            if (text.empty())
                continue;
            // Only an explicit colour is used; without one the text is black.
            const std::optional<doc::Rgb> rgb = chr.color ? chr.color->explicit_rgb() : std::nullopt;
            const ImU32 ink = rgb ? IM_COL32(rgb->r, rgb->g, rgb->b, 255) : IM_COL32(0, 0, 0, 255);
            // The sample text keeps this size whatever the style sets, so that it fits the 22
            // pixel rows.
            const float size = 11;
            const ImVec2 extent = sample_extent(text, size);
            float x = lo.x + 4;
            if (h == doc::ParaAlign::Center)
                x = (lo.x + hi.x - extent.x) / 2;
            else if (h == doc::ParaAlign::Right)
                x = hi.x - 4 - extent.x;
            float y = lo.y + 2;
            if (v == doc::ContentVAlign::Center)
                y = (lo.y + hi.y - extent.y) / 2;
            else if (v == doc::ContentVAlign::Bottom)
                y = hi.y - 2 - extent.y;
            draw_sample_text(dl, ImVec2(x, y), text, size, ink);
            // Bold is imitated by drawing the text a second time, shifted by 0.6 pixels. An unset
            // value does not count as bold.
            if (chr.bold == std::optional(true))
                draw_sample_text(dl, ImVec2(x + 0.6f, y), text, size, ink);
            if (chr.underline && *chr.underline != doc::UnderlineKind::None)
                dl->AddLine(ImVec2(x, y + extent.y), ImVec2(x + extent.x, y + extent.y), ink, 0.8f);
        }
    }
}

// ---- Pieces of the body -------------------------------------------------------------------------

void paint_preset_icon(std::string_view key, ImU32 strong, ImU32 faint)
{
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(16, 16));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a(at.x + 2, at.y + 2), b(at.x + 14, at.y + 14);
    const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    struct Segment {
        std::string_view key;
        ImVec2 from, to;
    };
    // The order matters: the test below takes 0 to 3 as the outside and 4 and 5 as the inside.
    const std::array<Segment, 6> segments = { { { "top", a, ImVec2(b.x, a.y) }, { "bottom", ImVec2(a.x, b.y), b },
        { "left", a, ImVec2(a.x, b.y) }, { "right", ImVec2(b.x, a.y), b },
        { "insideH", ImVec2(a.x, my), ImVec2(b.x, my) }, { "insideV", ImVec2(mx, a.y), ImVec2(mx, b.y) } } };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const bool belongs = key == "all" || (key == "outside" && i < 4) || (key == "inside" && i >= 4) || key == s.key;
        if (belongs && key != "none") {
            dl->AddLine(s.from, s.to, strong, 1.5f);
            continue;
        }
        const float length = std::hypot(s.to.x - s.from.x, s.to.y - s.from.y);
        // Edges that the preset does not touch are dotted. On the 12 pixel box the dots fall at 0,
        // 2.5, 5, 7.5 and 10.
        for (float t = 0; t <= length; t += 2.5f)
            dl->AddCircleFilled(
                ImVec2(s.from.x + (s.to.x - s.from.x) * t / length, s.from.y + (s.to.y - s.from.y) * t / length), 0.6f,
                faint);
    }
}

// Draws a 22 pixel button with three short bars placed as the alignment would place text, and
// returns whether it was clicked. It does not change the form; the caller decides whether a click
// selects or clears.
bool alignment_cell(AppState& state, const AlignCell& cell, std::size_t row, std::size_t column, bool selected)
{
    const ThemePalette palette = current_palette(state);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const std::string id = "ts.align." + std::string(cell.key);
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(22, 22));
    const bool hovered = ImGui::IsItemHovered();
    if (hovered)
        show_tooltip(tr(cell.hover), dialog_rtl());
    record_dialog_control(state, id);
    // Marks the entry at the end of state.widgets, so it has to come directly after the control is
    // recorded.
    state.widgets.back().checked = selected;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 frame = selected ? palette.accent : hovered ? palette.border_strong : palette.border;
    if (selected)
        dl->AddRectFilled(at, ImVec2(at.x + 22, at.y + 22), palette.accent_tint, 2);
    dl->AddRect(at, ImVec2(at.x + 22, at.y + 22), frame, 2, 0, 1);
    const float inner_top = at.y + 4, inner_bottom = at.y + 18, inner_mid = (inner_top + inner_bottom) / 2;
    // The three bars are 3 pixels apart and start 4, 7 or 10 pixels below the top for the top,
    // center and bottom rows.
    float y = row == 0 ? at.y + 4 : row == 1 ? inner_mid - 4 : at.y + 22 - 12;
    for (const float w : { 10.0f, 6.0f, 10.0f }) {
        float x = at.x + 4;
        if (column == 1)
            x = at.x + 11 - w / 2;
        else if (column == 2)
            x = at.x + 18 - w;
        dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + 1.6f), palette.text_muted);
        y += 3;
    }
    return clicked;
}

// The id of the style of the table at the caret, or an empty string when there is no caret in a
// table, the table names no style, or the sheet has no table style with that id. A non-empty
// result therefore exists in the sheet, which open_table_style_form relies on when it looks the
// style up again.
std::string current_table_style(const AppState& state)
{
    const std::optional<engine::TableCaret> caret = engine::table_caret(state.session);
    if (!caret)
        return {};
    const doc::Table* table = doc::table_at(state.session.document, caret->story, caret->table);
    if (!table || !table->props.style)
        return {};
    const doc::Style* style = doc::style_by_exact_id(*state.session.document.styles, table->props.style.view());
    return style && style->kind == doc::StyleKind::Table ? style->id : std::string();
}

// The form keeps an empty string for an automatic colour, and region_form_params sends that as
// null. The word "auto" is removed after each colour field so that it neither reaches the
// parameters nor counts as a change.
void no_auto(std::string& colour)
{
    if (colour == "auto")
        colour.clear();
}

}

const std::array<TableStyleRegionRow, doc::kTableRegionCount>& table_style_regions()
{
    return kRows;
}

std::size_t table_style_row_for_part(std::size_t region)
{
    // The inverse of kRows: region 5 is shown in row 7, and region 7 in row 5. Region numbers
    // beyond the list fall back to the whole table.
    constexpr std::array<std::size_t, 13> kRowOf = { 0, 1, 2, 3, 4, 7, 8, 5, 6, 10, 9, 12, 11 };
    return region < kRowOf.size() ? kRowOf[region] : 0;
}

// Text settings show the effective result, the style's own with the region's laid over them,
// whereas fill, borders and alignment are what the region itself sets. Inherited text values do
// not leak into the region on OK, since the baseline holds them too and only differences are sent.
TableStyleRegionForm region_form_from_style(const doc::ResolvedTableStyle& style, std::size_t region)
{
    const doc::PartFormat props = doc::table_style_region_props(style.parts, static_cast<doc::TableRegion>(region));
    doc::CharProps chr = style.chr;
    std::optional<doc::ParaAlign> h = props.align;
    if (region == 0)
        h = style.para.align;
    else
        doc::overlay_char_props(chr, props.chr);
    TableStyleRegionForm form;
    form.font = chr.font ? std::string(chr.font.view()) : std::string();
    form.size = chr.size ? size_text(*chr.size) : std::string();
    const std::optional<doc::Rgb> colour = chr.color ? chr.color->explicit_rgb() : std::nullopt;
    form.color = colour ? hex(*colour) : std::string();
    form.fill = props.fill ? hex(*props.fill) : std::string();
    form.bold = chr.bold.value_or(false);
    form.italic = chr.italic.value_or(false);
    form.underline = chr.underline && *chr.underline != doc::UnderlineKind::None;
    form.borders = props.borders.value_or(Borders {});
    // If only one direction is set, the other counts as top or left: center vertically without a
    // horizontal value gives row 1, column 0, "centerLeft". With neither set the key stays empty
    // and no cell is marked. A horizontal value other than center or right also falls into the
    // left column.
    if (props.vAlign || h) {
        const std::size_t row = props.vAlign == doc::ContentVAlign::Center ? 1
            : props.vAlign == doc::ContentVAlign::Bottom                   ? 2
                                                                           : 0;
        const std::size_t column = h == doc::ParaAlign::Center ? 1 : h == doc::ParaAlign::Right ? 2 : 0;
        form.align = std::string(kAlignCells[row * 3 + column].key);
    }
    return form;
}

// Translates from region numbers to display rows, so the result can be indexed like kRows. An id
// that cannot be resolved gives forms with nothing set.
std::array<TableStyleRegionForm, doc::kTableRegionCount> load_table_style_region_forms(
    const AppState& state, std::string_view id)
{
    std::array<TableStyleRegionForm, doc::kTableRegionCount> out {};
    const std::optional<doc::ResolvedTableStyle> style = doc::resolve_table_style(*state.session.document.styles, id);
    if (!style)
        return out;
    for (std::size_t row = 0; row < kRows.size(); ++row)
        out[row] = region_form_from_style(*style, kRows[row].region);
    return out;
}

// "newTableStyle" starts a style based on the one at the caret, or on TableGrid without one. Any
// other name edits the style at the caret, and the result is none when there is no such style. A
// set id is what marks the form as an edit from here on.
std::optional<TableStyleForm> open_table_style_form(const AppState& state, std::string_view name)
{
    const doc::StyleSheet& sheet = *state.session.document.styles;
    const std::string current = current_table_style(state);
    TableStyleForm form;
    if (name == "newTableStyle") {
        form.based_on = current.empty() ? std::string("TableGrid") : current;
        // Takes the first number whose text is not yet the id of a style: with "Table Style 1" and
        // "Table Style 2" present it proposes "Table Style 3". If all 999 are taken the name is
        // left at its default.
        for (int n = 1; n <= 999; ++n) {
            const std::string candidate = "Table Style " + std::to_string(n);
            if (!doc::style_by_exact_id(sheet, candidate)) {
                form.name = candidate;
                break;
            }
        }
        form.regions = load_table_style_region_forms(state, form.based_on);
    } else {
        if (current.empty())
            return std::nullopt;
        const doc::Style* style = doc::style_by_exact_id(sheet, current);
        form.id = current;
        form.name = style->name;
        form.based_on = style->basedOn ? std::string(style->basedOn.view()) : std::string();
        form.regions = load_table_style_region_forms(state, current);
    }
    // The same values on both sides mean that no region parameters are sent until the user edits
    // something.
    form.baseline = form.regions;
    return form;
}

// The difference between an edited region and its baseline. A member left out means unchanged, and
// null means that the user cleared the value. Font and size are compared without surrounding
// blanks, so a stray space is no change.
json::Value region_form_params(const TableStyleRegionForm& f, const TableStyleRegionForm& b)
{
    json::Value out = json::Value::object();
    const std::string font(base::trim_whitespace(f.font));
    if (font != base::trim_whitespace(b.font))
        out.set("font", font.empty() ? json::Value() : json::Value(font));
    const std::string size(base::trim_whitespace(f.size));
    // The preview runs through here on each frame, before table_style_problem has looked at the
    // text. Half-typed input that is no number above zero is therefore skipped and not sent.
    if (size != base::trim_whitespace(b.size))
        if (const std::optional<double> v = base::parse_finite_number(size); v && *v > 0)
            out.set("size", *v);
    if (f.bold != b.bold)
        out.set("bold", f.bold);
    if (f.italic != b.italic)
        out.set("italic", f.italic);
    if (f.underline != b.underline)
        out.set("underline", f.underline);
    const auto text = [&](std::string_view key, const std::string& now, const std::string& was) {
        if (now != was)
            out.set(std::string(key), now.empty() ? json::Value() : json::Value(now));
    };
    text("color", f.color, b.color);
    text("fill", f.fill, b.fill);
    text("cellAlign", f.align, b.align);
    // Copies, because edges_of hands out pointers to mutable edges and both forms are const here.
    Borders now = f.borders, was = b.borders;
    const std::array<std::optional<Border>*, 6> n = edges_of(now), w = edges_of(was);
    // The parameter order of the edges: top, bottom, left, right, insideH, insideV.
    constexpr std::array<std::pair<std::size_t, std::string_view>, 6> kEdges
        = { { { 0, "top" }, { 2, "bottom" }, { 1, "left" }, { 3, "right" }, { 4, "insideH" }, { 5, "insideV" } } };
    json::Value borders = json::Value::array();
    for (const auto& [index, name] : kEdges) {
        const std::optional<Border>& edge = *n[index];
        // The list can say only that an edge is on or "none", so an unset edge is passed over. The
        // border presets do not produce one: they write either the pen or an explicit off border.
        if (same_border(edge, *w[index]) || !edge)
            continue;
        if (border_on(edge))
            borders.push(json::Value::object({ { "edges", name },
                { "style", kStyleNames[static_cast<std::size_t>(edge->style) % kStyleNames.size()] },
                { "width", static_cast<double>(edge->width) },
                { "color", edge->color ? json::Value(hex(*edge->color)) : json::Value() } }));
        else
            borders.push(json::Value::object({ { "edges", name }, { "style", "none" } }));
    }
    if (!borders.as_array()->empty())
        out.set("borders", std::move(borders));
    return out;
}

// Name and base are always included; a region appears only when it differs from the baseline. With
// only the header row made bold, the region part is just "firstRow" with "bold" true. The "style"
// member is added when an existing style is modified.
json::Value table_style_params(const TableStyleForm& form)
{
    json::Value out = json::Value::object(
        { { "name", std::string(base::trim_whitespace(form.name)) }, { "basedOn", form.based_on } });
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        json::Value region = region_form_params(form.regions[row], form.baseline[row]);
        if (!region.as_object()->empty())
            out.set(std::string(kRegionKeys[kRows[row].region]), std::move(region));
    }
    if (form.id)
        out.set("style", *form.id);
    return out;
}

// Checks before OK and returns the first problem found in display order, or none. The per-frame
// parameters are built without these checks.
std::optional<std::string> table_style_problem(const TableStyleForm& form)
{
    if (form.name.size() > kMaxNameBytes)
        return std::string(tr("The style name is too long."));
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        const TableStyleRegionForm& r = form.regions[row];
        const std::string size(base::trim_whitespace(r.size));
        // Only an edited size is checked, so a value that came with the style does not block OK
        // for unrelated changes.
        if (!size.empty() && size != base::trim_whitespace(form.baseline[row].size)) {
            const std::optional<double> v = base::parse_finite_number(size);
            // The message spells the range out as text, so it and its translations must be kept in
            // step with the two limits.
            if (!v || *v < kMinFontSize || *v > kMaxFontSize)
                return std::string(tr("The size must be a number between 1 and 1638."));
        }
        // Measured in bytes after trimming, the same form of the text that region_form_params
        // sends.
        if (base::trim_whitespace(r.font).size() > kMaxFontNameBytes)
            return std::string(tr("The font name is too long."));
    }
    return std::nullopt;
}

// The group presets set their edges and leave the others alone: "outside" does not clear the
// inside lines. The single-edge presets toggle. An edge that is on goes off, even when the pen has
// since changed, and an edge that is unset or off takes the pen. An unknown key changes nothing.
void apply_border_preset(Borders& borders, std::string_view key, const BorderPen& pen)
{
    const std::array<std::optional<Border>*, 6> e = edges_of(borders);
    const Border drawn = pen_border(pen);
    const auto toggle = [&](std::optional<Border>& edge) { edge = border_on(edge) ? off_border() : drawn; };
    if (key == "all")
        for (std::optional<Border>* edge : e)
            *edge = drawn;
    else if (key == "none")
        for (std::optional<Border>* edge : e)
            *edge = off_border();
    else if (key == "outside")
        for (std::size_t i = 0; i < 4; ++i)
            *e[i] = drawn;
    else if (key == "inside")
        borders.between = borders.inside_v = drawn;
    else if (key == "top")
        toggle(borders.top);
    else if (key == "bottom")
        toggle(borders.bottom);
    else if (key == "left")
        toggle(borders.left);
    else if (key == "right")
        toggle(borders.right);
    else if (key == "insideH")
        toggle(borders.between);
    else if (key == "insideV")
        toggle(borders.inside_v);
}

// Decides which menu entries are marked. Several can be at once: with every edge on, "all",
// "outside", "inside" and the single edges are all active.
bool border_preset_active(const Borders& borders, std::string_view key)
{
    Borders b = borders;
    const std::array<std::optional<Border>*, 6> e = edges_of(b);
    const auto all_on = [&](std::initializer_list<std::size_t> which) {
        return std::all_of(which.begin(), which.end(), [&](std::size_t i) { return border_on(*e[i]); });
    };
    if (key == "all")
        return all_on({ 0, 1, 2, 3, 4, 5 });
    // Needs each edge to be explicitly off. A region whose edges are merely unset is not marked as
    // having no border, because borders of a lower layer may still show.
    if (key == "none")
        return std::all_of(e.begin(), e.end(),
            [](const std::optional<Border>* edge) { return edge->has_value() && !border_on(*edge); });
    if (key == "outside")
        return all_on({ 0, 1, 2, 3 });
    if (key == "inside")
        return all_on({ 4, 5 });
    // In the order of edges_of, so the position found here is also the index of the edge.
    constexpr std::array<std::string_view, 6> kSingle = { "top", "left", "bottom", "right", "insideH", "insideV" };
    for (std::size_t i = 0; i < kSingle.size(); ++i)
        if (key == kSingle[i])
            return border_on(*e[i]);
    return false;
}

// Chooses the options for the preview. It starts from the look of the table at the caret, or from
// a fixed one when there is no table or its look is the default, and then switches on whatever the
// edited region needs. Otherwise edits to, say, the total row would be invisible in a table
// without one.
doc::TableLook table_style_look(const AppState& state, std::size_t row)
{
    doc::TableLook look { true, false, true, true, false, false };
    if (const std::optional<engine::TableCaret> caret = engine::table_caret(state.session))
        if (const doc::Table* table = doc::table_at(state.session.document, caret->story, caret->table))
            if (table->props.look != doc::TableLook {})
                look = table->props.look;
    switch (row < kRows.size() ? kRows[row].region : 0) {
    case 1:
        look.headerRow = true;
        break;
    case 2:
        look.totalRow = true;
        break;
    case 3:
        look.firstColumn = true;
        break;
    case 4:
        look.lastColumn = true;
        break;
    case 7:
    case 8:
        look.bandedRows = true;
        break;
    case 5:
    case 6:
        look.bandedColumns = true;
        break;
    // A corner appears only where its row and column formats cross, so both options have to be on.
    // The other three corners follow the same pattern.
    case 10:
        look.headerRow = look.firstColumn = true;
        break;
    case 9:
        look.headerRow = look.lastColumn = true;
        break;
    case 12:
        look.totalRow = look.firstColumn = true;
        break;
    case 11:
        look.totalRow = look.lastColumn = true;
        break;
    default:
        break;
    }
    return look;
}

// Packs the form for the next frame: editable values go into the dialog's form and the baseline
// into its memory. The memory is new and holds nothing else, so the body must add its message
// again.
Dialog table_style_dialog_from_form(const TableStyleForm& form)
{
    json::Value pen
        = json::Value::object({ { "color", form.pen.color }, { "width", static_cast<double>(form.pen.width) },
            { "style", kStyleNames[static_cast<std::size_t>(form.pen.style) % kStyleNames.size()] } });
    json::Value out = json::Value::object({ { "id", form.id ? json::Value(*form.id) : json::Value() },
        { "name", form.name }, { "based_on", form.based_on }, { "region", static_cast<std::uint64_t>(form.region) },
        { "regions", regions_to_json(form.regions) }, { "pen", std::move(pen) } });
    return Dialog { "tableStyle", std::move(out),
        json::Value::object({ { "baseline", regions_to_json(form.baseline) } }) };
}

// The reverse of table_style_dialog_from_form. Members that are missing or of the wrong type fall
// back to defaults, so an incomplete form can still be shown.
TableStyleForm table_style_form_of(const Dialog& dialog)
{
    const json::Value& f = dialog.form;
    TableStyleForm form;
    if (const json::Value* id = f.get("id"); id && id->is_string())
        form.id = std::string(id->str());
    form.name = json_string_or_empty(f, "name");
    form.based_on = json_string_or_empty(f, "based_on");
    const json::Value* region = f.get("region");
    // The cap only bounds the number; it can still exceed the rows, which is why the body compares
    // it with kRows.size() before using it as an index. Anything that is not an unsigned integer
    // selects row 0.
    form.region
        = region && region->is_u64() ? static_cast<std::size_t>(std::min<std::uint64_t>(region->u64(), 1000)) : 0;
    form.regions = regions_from_json(f.get("regions"));
    form.baseline = regions_from_json(dialog.memory.get("baseline"));
    if (const json::Value* pen = f.get("pen"); pen && pen->is_object()) {
        form.pen.color = json_string_or_empty(*pen, "color");
        form.pen.width = json_number_as_f32(*pen, "width");
        const std::string style = json_string_or_empty(*pen, "style");
        for (std::size_t i = 0; i < kStyleNames.size(); ++i)
            if (kStyleNames[i] == style)
                form.pen.style = static_cast<BorderStyle>(i);
    }
    return form;
}

std::optional<Dialog> table_style_dialog_open(AppState& state, std::string_view name)
{
    std::optional<TableStyleForm> form = open_table_style_form(state, name);
    if (!form)
        return std::nullopt;
    return table_style_dialog_from_form(*form);
}

// Draws one frame and returns true when the dialog should close, which is on Cancel or after the
// command has succeeded.
bool table_style_dialog_body(AppState& state, Dialog& dialog)
{
    TableStyleForm form = table_style_form_of(dialog);
    const bool rtl = dialog_rtl();
    const ThemePalette palette = current_palette(state);
    const doc::StyleSheet& sheet = *state.session.document.styles;

    // The header rows: name, base and the region being edited.
    bool base_changed = false;
    if (begin_form_grid("tstyle")) {
        form_row(tr_noop("Name:"));
        (void)form_text_field(state, "ts.name", form.name);
        form_row(tr_noop("Style based on:"));
        // The form stores the base by id. The combo shows its name, or the id itself when the
        // sheet has no such table style.
        std::string base_text = form.based_on;
        for (const doc::Style& s : sheet.styles)
            if (s.kind == doc::StyleKind::Table && s.id == form.based_on)
                base_text = s.name;
        ImGui::SetNextItemWidth(200);
        if (ImGui::BeginCombo("##tstyle_base", widget_label(base_text, rtl).c_str())) {
            for (const doc::Style& s : sheet.styles) {
                // A style being modified is left out of the list so that it cannot be based on
                // itself.
                if (s.kind != doc::StyleKind::Table || (form.id && s.id == *form.id))
                    continue;
                const std::string id = "ts.base." + s.id;
                // ImGui takes the identity from the part after "###", so translated or equal names
                // do not collide. Picking the current base again is ignored, as it would otherwise
                // discard the edits of a new style.
                if (ImGui::Selectable((widget_label(s.name, rtl) + "###" + id).c_str(), s.id == form.based_on)
                    && s.id != form.based_on) {
                    form.based_on = s.id;
                    base_changed = true;
                }
                record_dialog_control(state, id);
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "ts.base");
        form_row(tr_noop("Apply formatting to:"));
        ImGui::SetNextItemWidth(200);
        const std::string_view region_label = form.region < kRows.size() ? kRows[form.region].label : kRows[0].label;
        if (ImGui::BeginCombo("##tstyle_region", widget_label(tr(region_label), rtl).c_str())) {
            for (std::size_t row = 0; row < kRows.size(); ++row) {
                const std::string id = "ts.region." + std::string(kRows[row].key);
                if (ImGui::Selectable(
                        (widget_label(tr(kRows[row].label), rtl) + "###" + id).c_str(), row == form.region))
                    form.region = row;
                record_dialog_control(state, id);
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "ts.region");
        end_form_grid();
    }
    if (base_changed && !form.id) {
        // A new style starts over from its new base; a modified one keeps its edits.
        form.regions = load_table_style_region_forms(state, form.based_on);
        // The baseline has to move with the forms. Otherwise the differences between the old and
        // the new base would be sent as if the user had made them.
        form.baseline = form.regions;
    }

    ImGui::Separator();
    // A region beyond the rows hides the formatting section, while the combo above shows the first
    // label.
    if (form.region < kRows.size()) {
        section_heading(tr_noop("Formatting"));
        TableStyleRegionForm& r = form.regions[form.region];
        // The font row.
        const auto font_row = [&] {
            style_font_field(state, "ts.font", r.font, 170);
            ImGui::SameLine();
            (void)form_text_field(state, "ts.size", r.size, 36);
            if (ImGui::IsItemHovered())
                show_tooltip(tr("Size:"), rtl);
            const std::array<std::tuple<std::string_view, std::string_view, bool*>, 3> toggles
                = { { { "B", tr_noop("Bold"), &r.bold }, { "I", tr_noop("Italic"), &r.italic },
                    { "U", tr_noop("Underline"), &r.underline } } };
            for (std::size_t k = 0; k < toggles.size(); ++k) {
                // In a right-to-left dialog the buttons are emitted in reverse, U, I, B, so that
                // reading from the right still starts with bold.
                const auto& [caption, hover, value] = toggles[rtl ? toggles.size() - 1 - k : k];
                ImGui::SameLine();
                // The click below can flip the value between the push and the pop. Testing the
                // saved state keeps the two paired; testing the value again would unbalance
                // ImGui's style stack.
                const bool was = *value;
                if (was)
                    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
                const std::string id = "ts." + std::string(caption);
                if (ImGui::Button((std::string(caption) + "###" + id).c_str(), ImVec2(24, 0)))
                    *value = !*value;
                if (was)
                    ImGui::PopStyleColor();
                if (ImGui::IsItemHovered())
                    show_tooltip(tr(hover), rtl);
                record_dialog_control(state, id);
                state.widgets.back().checked = *value;
            }
        };
        font_row();
        if (begin_form_grid("tstyle_colours")) {
            form_row(tr_noop("Font color:"));
            (void)color_field(state, "ts.color", r.color, tr_noop("Automatic"));
            no_auto(r.color);
            form_row(tr_noop("Style:"));
            ImGui::SetNextItemWidth(90);
            const std::size_t shown = static_cast<std::size_t>(form.pen.style) % kStyleLabels.size();
            if (ImGui::BeginCombo("##tstyle_pen_style", widget_label(tr(kStyleLabels[shown]), rtl).c_str())) {
                for (const BorderStyle s : kPenStyles) {
                    const std::size_t i = static_cast<std::size_t>(s);
                    const std::string id = "ts.penStyle." + std::string(kStyleNames[i]);
                    if (ImGui::Selectable(
                            (widget_label(tr(kStyleLabels[i]), rtl) + "###" + id).c_str(), s == form.pen.style))
                        form.pen.style = s;
                    record_dialog_control(state, id);
                }
                ImGui::EndCombo();
            }
            record_dialog_control(state, "ts.penStyle");
            form_row(tr_noop("Width:"));
            ImGui::SetNextItemWidth(70);
            if (ImGui::BeginCombo("##tstyle_pen_width", (width_text(form.pen.width) + " pt").c_str())) {
                for (const float w : kPenWidths) {
                    const std::string id = "ts.penWidth." + width_text(w);
                    if (ImGui::Selectable((width_text(w) + " pt###" + id).c_str(), w == form.pen.width))
                        form.pen.width = w;
                    record_dialog_control(state, id);
                }
                ImGui::EndCombo();
            }
            record_dialog_control(state, "ts.penWidth");
            form_row(tr_noop("Color:"));
            (void)color_field(state, "ts.penColor", form.pen.color, tr_noop("Automatic"));
            no_auto(form.pen.color);
            form_row(tr_noop("Borders"));
            const std::string caption
                = widget_label(std::string(tr("Borders")) + " \xE2\x96\xBE", rtl) + "###ts.borders";
            if (ImGui::Button(caption.c_str()))
                ImGui::OpenPopup("ts_borders_menu");
            record_dialog_control(state, "ts.borders");
            if (ImGui::BeginPopup("ts_borders_menu")) {
                for (const Preset& p : kPresets) {
                    paint_preset_icon(p.key, palette.text, palette.border_strong);
                    ImGui::SameLine();
                    const std::string id = "ts.borders." + std::string(p.key);
                    if (ImGui::Selectable((widget_label(tr(p.label), rtl) + "###" + id).c_str(),
                            border_preset_active(r.borders, p.key), 0, ImVec2(200, 0))) {
                        // The pen is copied into the edges at this moment. Changing it later
                        // affects only the presets applied after that.
                        apply_border_preset(r.borders, p.key, form.pen);
                        ImGui::CloseCurrentPopup();
                    }
                    record_dialog_control(state, id);
                }
                ImGui::EndPopup();
            }
            form_row(tr_noop("Fill color:"));
            (void)color_field(state, "ts.fill", r.fill, tr_noop("No Color"));
            no_auto(r.fill);
            form_row(tr_noop("Alignment:"));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
            for (std::size_t row = 0; row < 3; ++row) {
                for (std::size_t k = 0; k < 3; ++k) {
                    // Right-to-left dialogs emit the columns in reverse, so k = 0 is column 2. The
                    // key is still looked up by column, so what is stored does not depend on the
                    // direction.
                    const std::size_t column = rtl ? 2 - k : k;
                    if (k > 0)
                        ImGui::SameLine();
                    const AlignCell& cell = kAlignCells[row * 3 + column];
                    // Clicking the marked cell again clears the alignment, which is then sent as
                    // null if the baseline had one.
                    if (alignment_cell(state, cell, row, column, r.align == cell.key))
                        r.align = r.align == cell.key ? std::string() : std::string(cell.key);
                }
            }
            ImGui::PopStyleVar();
            end_form_grid();
        }
    }

    // Built after the widgets have run, so it holds this frame's edits. The preview and the
    // command on OK use this same value, so both work from identical parameters.
    const json::Value params = table_style_params(form);
    ImGui::Dummy(ImVec2(0, 4));
    form_label(tr_noop("Preview"));
    table_style_preview(
        state, engine::table_style_preview(state.session, params), table_style_look(state, form.region));

    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    ImGui::Dummy(ImVec2(0, 6));
    const DialogButtons buttons = dialog_button_row(palette, tr("OK"));
    Dialog next = table_style_dialog_from_form(form);
    // Carries the last message over to the next frame. This must come before the memory is
    // replaced below, because the pointer refers into the old memory.
    next.memory.set("message", message && message->is_string() ? std::string(message->str()) : std::string());
    // The edits are stored before the buttons are acted on, so they survive when OK is refused.
    dialog.form = std::move(next.form);
    dialog.memory = std::move(next.memory);
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    if (const std::optional<std::string> problem = table_style_problem(form)) {
        dialog.memory.set("message", *problem);
        return false;
    }
    // The id decides between changing the existing style and creating one. If the command fails,
    // its error becomes the message and the dialog stays open with the edits intact.
    const TabResult ran = dispatch_command(state, form.id ? "table.modifyStyle" : "table.newStyle", params);
    if (!ran) {
        dialog.memory.set("message", ran.error());
        return false;
    }
    return true;
}

}
