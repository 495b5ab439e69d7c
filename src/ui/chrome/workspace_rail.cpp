/*
 * Turns a rectangle into the clickable rows of the rail or the buttons of the bottom bar, and
 * holds the constant table of categories and tools they refer to. Both layout functions work in
 * distances from the start edge and leave mirroring to one helper, then return items that carry
 * indexes into the table instead of labels or commands. A reader resolves those indexes through
 * the category span and gets a tool's arguments from its command string. No state is kept, so the
 * calls can come in any order.
 */
#include "ui/chrome/workspace_rail.h"

#include "base/utf8.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <optional>

namespace calvera::ui {

namespace {

// Order matters: items carry positions in this table, and the first entry is the fallback for
// unknown tab names.
constexpr std::array<WorkspaceCategory, 6> kCategories = {{
    {"home", tr_noop("Home"), "styles", 0xF59E0B,
     {{{tr_noop("Font"), "format.fontDialog"}, {tr_noop("Paragraph"), "para.dialog"}, {tr_noop("Styles"), "view.stylesPane"}}}},
    {"insert", tr_noop("Insert"), "table", 0xFB7185,
     {{{tr_noop("Table"), "insert.table"}, {tr_noop("Pictures"), "insert.picture"}, {tr_noop("Shapes"), "insert.shape"}}}},
    {"layout", tr_noop("Layout"), "columns", 0xD8EE73,
     {{{tr_noop("Margins"), "layout.margins"}, {tr_noop("Columns"), "layout.columns"},
       {tr_noop("Page Setup"), "layout.pageSetup"}}}},
    {"review", tr_noop("Review"), "spelling", 0x5CDCA6,
     {{{tr_noop("Spelling & Grammar"), "review.spelling"}, {tr_noop("New Comment"), "review.newComment"},
       {tr_noop("Track Changes"), "review.trackChanges"}}}},
    {"language", tr_noop("Language"), "language", 0x7A93F0,
     {{{tr_noop("Proofing language"), "review.language"}, {tr_noop("Tashkeel"), "review.tashkeelOpen"},
       {tr_noop("Loose Arabic matching"), "language.looseSearch"}}}},
    {"view", tr_noop("View"), "zoom", 0x06B6D4,
     {{{tr_noop("Zoom"), "view.zoom"}, {tr_noop("Read Mode"), "view.readMode"}, {tr_noop("Focus"), "view.focus"}}}},
}};

// A band across the area, `from_start` points in from its start edge and `to_end` from its end
// edge; the start edge is the right one when mirrored.
struct Span {
    // Held by reference, so the rectangle must outlive the span.
    const Rect& area;
    bool mirrored;
    Rect across(float from_start, float to_end, float top, float bottom) const
    {
        const float a = area.min.x + from_start, b = area.max.x - to_end;
        if (!mirrored)
            return Rect{{a, top}, {b, bottom}};
        // Swaps the two insets and keeps the width: in an area from x 0 to 200, insets 20 and 6
        // give 20 to 194 unmirrored and 6 to 180 mirrored.
        return Rect{{area.max.x - (b - area.min.x), top}, {area.max.x - from_start, bottom}};
    }
};

}

std::span<const WorkspaceCategory> workspace_categories() { return kCategories; }

const WorkspaceCategory& workspace_category(std::string_view ribbon_tab)
{
    const std::string_view name = base::trim_whitespace(ribbon_tab);
    for (const WorkspaceCategory& c : kCategories) {
        if (base::equals_ignore_ascii_case(name, c.key))
            return c;
    }
    return kCategories[0];
}

// Commands are matched exactly, so a command renamed in the table must be renamed here too or it
// gets the empty object.
json::Value rail_tool_params(std::string_view command)
{
    if (command == "insert.table")
        return json::Value::object({{"rows", json::Value(std::uint64_t{3})}, {"cols", json::Value(std::uint64_t{3})}});
    if (command == "insert.shape")
        return json::Value::object({{"kind", "rect"}});
    if (command == "review.newComment")
        return json::Value::object({{"text", ""}});
    return json::Value::object();
}

std::vector<RailItem> rail_items(const Rect& rail, bool expanded, bool mirrored, std::size_t current)
{
    const Span span{rail, mirrored};
    const float y0 = rail.min.y, y1 = rail.max.y;
    std::vector<RailItem> out;
    float y = y0 + 6;
    // With the top at 0, the toggle takes 6 to 40, the search button 44 to 78, the divider 84, and
    // the first category starts at 90.
    if (y1 >= y0 + 40) {
        out.push_back({RailItemKind::Toggle, span.across(6, 6, y0 + 6, y0 + 40)});
        y = y0 + 44;
        if (y + 34 <= y1) {
            out.push_back({RailItemKind::Search, span.across(6, 6, y, y + 34)});
            y += 40;
        }
    }
    if (y + 4 > y1)
        return out;
    out.push_back({RailItemKind::Divider, span.across(6, 6, y, y + 1)});
    y += 6;
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        if (y + 34 > y1 - 4)
            break;
        // A `current` past the table's end selects nothing and so lists no tools.
        const bool selected = i == current;
        out.push_back({RailItemKind::Category, span.across(6, 6, y, y + 34), i, 0, selected});
        float next = y + 37;
        if (expanded && selected) {
            float tool_top = y + 37;
            std::optional<float> last_tool;
            for (std::size_t t = 0; t < kCategories[i].tools.size(); ++t, tool_top += 28) {
                if (tool_top + 26 > y1 - 4)
                    break;
                out.push_back({RailItemKind::Tool, span.across(20, 6, tool_top, tool_top + 26), i, t, false});
                last_tool = tool_top;
            }
            // The next category follows the last tool placed: a category at 90 with tools at 127,
            // 155 and 183 puts the next one at 211. When a tool did not fit, the taller category
            // row at that same height does not fit either, so the loop ends there.
            if (last_tool)
                next = *last_tool + 28;
        }
        y = next;
    }
    return out;
}

std::vector<RailItem> bottom_bar_items(const Rect& bar, bool mirrored, std::size_t current)
{
    const Span span{bar, mirrored};
    const float width = bar.width();
    const float slot = std::max(width - 8, 14.0f) / 8;
    const float top = bar.min.y + 4, bottom = std::max(bar.max.y - 4, bar.min.y + 5);
    std::vector<RailItem> out;
    for (std::size_t k = 0; k < 8; ++k) {
        // Neighbours stay 2 points apart: a bar 368 wide has slots of 45, giving buttons at 4 to
        // 47, 49 to 92 and so on.
        const float from = 4 + static_cast<float>(k) * slot, to = 2 + static_cast<float>(k + 1) * slot;
        // `to` is measured from the start edge, but the helper wants the distance from the end
        // edge.
        const Rect rect = span.across(from, width - to, top, bottom);
        if (k == 0)
            out.push_back({RailItemKind::Toggle, rect});
        else if (k == 1)
            out.push_back({RailItemKind::Search, rect});
        else
            out.push_back({RailItemKind::Category, rect, k - 2, 0, k - 2 == current});
    }
    return out;
}

}
