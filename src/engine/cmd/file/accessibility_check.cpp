/*
 * Walks the body's paragraphs in order, then the tables that walk came across, then looks at the
 * title, and collects each finding as a JSON object. Walk carries what has to be remembered
 * between paragraphs: the current run of blank ones, the last heading level and the tables seen.
 * Its results therefore depend on document order and on a final flush of the blank run. Findings
 * pass through Issues, which bounds their number, and are sorted by severity and cut to the
 * reported limit at the end. The document is only read.
 */
#include "engine/cmd/file/accessibility_check.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "doc/block.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/props/resolve.h"
#include "doc/props/resolved.h"
#include "doc/story.h"
#include "doc/table.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::engine {

namespace {

using json::Value;

// The object replacement character U+FFFC takes three bytes in UTF-8, and offsets here count
// bytes.
constexpr std::uint64_t kObjectCharBytes = 3;
constexpr std::string_view kAltTextCommand = "object.altText";
constexpr std::string_view kWrapCommand = "arrange.wrap";

struct Issues {
    std::vector<Value> list;

    // Past the collection bound further findings are dropped and the walk goes on.
    void add(Value issue)
    {
        if (list.size() < kMaxCollectedAccessibilityIssues)
            list.push_back(std::move(issue));
    }
};

Value path_value(const doc::BlockPath& path)
{
    json::Array out;
    for (auto index : path)
        out.emplace_back(static_cast<std::uint64_t>(index));
    return Value(std::move(out));
}

doc::Pos body_at(const doc::BlockPath& path, std::uint64_t off)
{
    return doc::Pos{doc::StoryRef::body(), path, off};
}

// Row, cell and block index are appended to the table's path. Table {4}, row 1, cell 2 gives {4,
// 1, 2, 0}, the first block of that cell.
doc::BlockPath cell_path(const doc::BlockPath& table, std::size_t row, std::size_t cell)
{
    doc::BlockPath path = table;
    path.push_back(static_cast<std::uint32_t>(row));
    path.push_back(static_cast<std::uint32_t>(cell));
    path.push_back(0);
    return path;
}

// An object character isn't whitespace, so stored text that holds a picture doesn't count as
// blank.
bool blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

// The paragraph and table rules' common members.
Value block_issue(std::string_view kind, std::string_view rule, std::string issue, const doc::BlockPath& where,
                  const doc::Pos& pos, std::optional<std::string_view> fix = std::nullopt,
                  std::optional<Value> action = std::nullopt)
{
    // The optional members are left out when absent, not written as null.
    std::vector<json::Member> members{{"kind", Value(kind)},
                                      {"rule", Value(rule)},
                                      {"issue", Value(issue)},
                                      {"where", path_value(where)},
                                      {"pos", pos_value(pos)}};
    if (fix)
        members.push_back({"fix", Value(*fix)});
    if (action)
        members.push_back({"action", std::move(*action)});
    return Value(json::Object::from_unsorted(std::move(members)));
}

Value action(std::string_view label, std::string_view command, Value params)
{
    return Value::object({{"label", label}, {"command", command}, {"params", std::move(params)}});
}

// --- Objects -------------------------------------------------------------------------------------

struct ObjectFacts {
    std::string_view what;
    // This pointer and the alt view borrow from the inspected object, so the facts must not
    // outlive it or survive an edit to it.
    const doc::Float* placement = nullptr;
    std::string_view own_alt;
    bool graphic = false;
    std::optional<std::uint32_t> story;  // a text box's
    bool ink = false;
};

// Kinds not handled here give nullopt, and the caller passes over them. Shapes and groups leave
// own_alt empty, so a description for them has to come from the placement or, for a text box, from
// its text.
std::optional<ObjectFacts> object_facts(const doc::InlineObject& object)
{
    using IO = doc::InlineObject;
    if (const auto* image = std::get_if<IO::Image>(&object.value))
        return ObjectFacts{image->ole ? "object" : "picture", &image->placement, image->alt};
    if (const auto* graphic = std::get_if<IO::Graphic>(&object.value))
        return ObjectFacts{"chart", &graphic->placement, graphic->alt, true};
    if (const auto* shape = std::get_if<IO::Shape>(&object.value)) {
        ObjectFacts facts{shape->story ? "textBox" : "shape", &shape->placement, {}};
        facts.story = shape->story;
        // Ink counts only on a freeform shape; check_objects then leaves the shape out of both
        // object rules.
        facts.ink = shape->freeform && shape->freeform->ink.has_value();
        return facts;
    }
    if (const auto* group = std::get_if<IO::Group>(&object.value))
        return ObjectFacts{"group", &group->placement, {}};
    return std::nullopt;
}

// A text box that shows text describes itself.
bool text_box_has_text(const doc::Document& document, std::uint32_t story)
{
    // A missing part counts as having no text, so the box then needs alternative text like other
    // shapes. A table counts as text without a look into its cells.
    const doc::Part* part = document.parts->get(story);
    if (!part)
        return false;
    for (const auto& block : part->blocks) {
        if (block->is_table())
            return true;
        if (const auto* paragraph = block->paragraph(); paragraph && !blank(doc::visible_text(*paragraph)))
            return true;
    }
    return false;
}

void check_objects(Issues& issues, const doc::Document& document, const doc::BlockPath& path,
                   const doc::Paragraph& paragraph)
{
    const std::string_view text = paragraph.text();
    // Going on one byte further is enough: the bytes inside this character can't start another
    // match, since 0xEF is a lead byte in UTF-8.
    for (auto at = text.find("\xEF\xBF\xBC"); at != std::string_view::npos; at = text.find("\xEF\xBF\xBC", at + 1)) {
        const doc::InlineObject* object = doc::object_at(paragraph, at);
        // The character can also stand in the text without an object behind it.
        if (!object)
            continue;
        const auto facts = object_facts(*object);
        if (!facts)
            continue;
        const doc::Float& placement = *facts->placement;
        // These exemptions cover the floating rule as well as the alternative text rule, so they
        // come before both.
        if (placement.alt.decorative || placement.hidden || facts->ink)
            continue;
        const doc::Pos pos = body_at(path, at);
        // Both object rules share these members. "select" spans just the object: one at offset 5
        // gives anchor 5 and focus 8.
        const auto object_issue = [&](std::string_view kind, std::string_view rule, std::string_view message,
                                      std::string_view fix, std::optional<Value> act) {
            std::vector<json::Member> members{
                {"kind", Value(kind)},
                {"rule", Value(rule)},
                {"issue", Value(message)},
                {"what", Value(facts->what)},
                {"where", path_value(path)},
                {"pos", pos_value(pos)},
                {"select", Value::object({{"anchor", pos_value(pos)}, {"focus", pos_value(body_at(path, at + kObjectCharBytes))}})},
                {"fix", Value(fix)}};
            if (act)
                members.push_back({"action", std::move(*act)});
            issues.add(Value(json::Object::from_unsorted(std::move(members))));
        };
        // One non-blank source is enough: the object's own text, the placement's text or title, or
        // text shown inside a text box.
        const bool described = !blank(facts->own_alt) || !blank(placement.alt.text) || !blank(placement.alt.title) ||
                               (facts->story && text_box_has_text(document, *facts->story));
        if (!described)
            object_issue("error", "altText",
                         facts->graphic ? "Chart or diagram has no alternative text" : "Missing alternative text",
                         "Describe it in the Alt Text pane (object.altText), or mark it decorative",
                         action("Mark as decorative", kAltTextCommand, Value::object({{"decorative", true}})));
        // Independent of the rule above, so one object can yield both an error and a tip.
        if (placement.wrap != doc::WrapKind::Inline) {
            std::optional<Value> act;
            // A graphic gets the advice but no action to run.
            if (!facts->graphic)
                act = action("In Line with Text", kWrapCommand, Value::object({{"wrap", "inline"}}));
            object_issue("tip", "floating", "Object isn't in line with text, so its reading order is unclear",
                         "Place it in line with text (Layout › Wrap Text)", std::move(act));
        }
    }
}

// --- Paragraph rules -----------------------------------------------------------------------------

void report_blank_run(Issues& issues, std::vector<doc::BlockPath>& run)
{
    // One or two blank paragraphs pass without a finding. A longer run gives one issue placed at
    // its first paragraph, and the run is cleared in either case so that the next can start.
    if (run.size() >= 3)
        issues.add(block_issue("tip", "blankParagraphs", fmt::format("{} empty paragraphs in a row", run.size()),
                               run.front(), body_at(run.front(), 0),
                               "Use Space Before/After (Layout › Paragraph) or a page break instead of empty paragraphs"));
    run.clear();
}

// State kept across one pass over the body. Paragraphs must be handed in document order, since the
// blank run and the heading check compare each with what came before. The two references must
// outlive the walk.
struct Walk {
    Issues& issues;
    const doc::Document& document;
    doc::StyleResolver resolver;
    std::vector<doc::BlockPath> blank_run;
    std::optional<std::uint8_t> last_heading;
    std::vector<doc::BlockPath> tables;

    void blank_paragraphs(const doc::BlockPath& path, const doc::Paragraph& paragraph)
    {
        // Only top-level paragraphs take part, as their path has a single index. One that carries
        // a section break is not a candidate even when blank, because it does more than add space.
        const bool candidate = path.size() == 1 && blank(paragraph.text()) && !paragraph.section();
        // The indexes must follow on directly. Blanks at 4, 5 and 6 form one run; with a table at
        // 5, the blanks at 4 and 6 don't join.
        if (candidate && (blank_run.empty() || blank_run.back()[0] + 1 == path[0])) {
            blank_run.push_back(path);
            return;
        }
        // Reached when the run is broken. A blank paragraph that didn't adjoin the old run then
        // starts a new one.
        report_blank_run(issues, blank_run);
        if (candidate)
            blank_run.push_back(path);
    }

    void heading(const doc::BlockPath& path, const doc::Paragraph& paragraph)
    {
        // Outline levels count from 0 here, so 0 to 8 are headings and a value of 9 or more is
        // not. The level is the resolved one, so it may come from the paragraph's style.
        const doc::ResolvedParaFormat format = resolver.para(paragraph.props());
        if (!format.outlineLevel || *format.outlineLevel >= 9 || blank(doc::visible_text(paragraph)))
            return;
        const std::uint8_t level = *format.outlineLevel;
        // Only a jump downwards of more than one level is reported. Level 2 after level 0 reads
        // "Heading 3 after Heading 1". The first heading may have whichever level it likes, and
        // going back up is no gap.
        if (last_heading && level > *last_heading + 1)
            issues.add(block_issue("warning", "headingOrder",
                                   fmt::format("Heading level skipped (Heading {} after Heading {})", level + 1,
                                               *last_heading + 1),
                                   path, body_at(path, 0), "Use the next heading level down, so the outline has no gaps"));
        // Set even after a gap, so that one jump is reported once: levels 0, 2, 3 give a single
        // issue.
        last_heading = level;
    }

    void link_text(const doc::BlockPath& path, const doc::Paragraph& paragraph)
    {
        // Lower-casing the visible text lets "Click Here" match too. A paragraph gives at most one
        // such issue, however many links it has.
        const bool linked = std::any_of(paragraph.runs().begin(), paragraph.runs().end(),
                                        [](const doc::Run& run) { return run.props->link.has_value(); });
        if (linked && base::unicode_lower(doc::visible_text(paragraph)).find("click here") != std::string::npos)
            issues.add(block_issue("tip", "linkText", "Link text \"click here\" isn't descriptive", path, body_at(path, 0)));
    }

    // The last three indexes of a path inside a table are row, cell and block, so {4, 1, 2, 0}
    // means cell 2 of row 1 in table {4}. The cell's own shading wins over the table's. Outside a
    // table there is nothing to return, and the caller falls back to the page colour.
    std::optional<doc::Rgb> cell_shading(const doc::BlockPath& path) const
    {
        if (path.size() < 4)
            return std::nullopt;
        const doc::BlockPath table_path(path.begin(), path.end() - 3);
        const doc::Block* block = doc::block_at(document, doc::StoryRef::body(), table_path);
        const doc::Table* table = block ? block->table() : nullptr;
        if (!table)
            return std::nullopt;
        const std::size_t row = path[path.size() - 3];
        const std::size_t cell = path[path.size() - 2];
        if (row < table->rows.size() && cell < table->rows[row].cells.size())
            if (const auto& shading = table->rows[row].cells[cell].props.shading)
                return shading;
        return table->props.shading;
    }

    // Reports the first run in the paragraph whose colour is too close to what lies behind it. The
    // background is taken from the nearest source that is set: highlight, run shading, cell,
    // table, page colour, and white at last.
    void contrast(const doc::BlockPath& path, const doc::Paragraph& paragraph)
    {
        const doc::Rgb base_background =
            cell_shading(path).value_or(document.settings->pageColor.value_or(doc::Rgb{255, 255, 255}));
        const std::string_view text = paragraph.text();
        const std::string_view style = doc::paragraph_style_id(paragraph.props());
        const doc::CharProps& text_base = resolver.text_base(style);
        std::uint64_t at = 0;
        for (const doc::Run& run : paragraph.runs()) {
            // The offset moves on before the tests below, so a skipped run still counts towards
            // the start of the next.
            const std::uint64_t start = at;
            at += run.len;
            // Keeps the substr below within the text and off the middle of a character when run
            // lengths and text don't agree.
            if (at > text.size() || !base::utf8::is_char_boundary(text, start) || !base::utf8::is_char_boundary(text, at))
                continue;
            if (blank(text.substr(start, run.len)) || run.props->hidden.value_or(false))
                continue;
            const doc::ResolvedRunFormat format = resolver.run(text_base, *run.props);
            // Without an explicit colour there is no fixed value to measure, so the run is passed
            // over.
            const auto colour = format.color.explicit_rgb();
            if (!colour)
                continue;
            const doc::Rgb background = format.highlight.value_or(format.shading.value_or(base_background));
            const double ratio = contrast_ratio(*colour, background);
            // Large text, from size 18 or from 14 in bold, needs 3:1 and other text 4.5:1, as in
            // WCAG. A ratio of 3.5 at size 11 is a tip, 2.5 is a warning, and 3.5 at size 20
            // passes.
            const double needed = format.size >= 18.0f || (format.bold && format.size >= 14.0f) ? 3.0 : 4.5;
            if (!(ratio < needed))
                continue;
            issues.add(block_issue(ratio < 3.0 ? "warning" : "tip", "contrast",
                                   fmt::format("Text is hard to read: contrast {:.1f}:1, {}:1 needed", ratio, needed),
                                   path, body_at(path, 0),
                                   "Use a darker or lighter text colour, or change the shading behind it"));
            // One finding per paragraph is enough; the remaining runs aren't measured.
            return;
        }
    }

    void paragraph(const doc::BlockPath& path, const doc::Paragraph& paragraph)
    {
        // Tables are discovered through the paragraphs in their cells. Dropping row, cell and
        // block leaves the path of the innermost table: {2, 0, 0, 1, 0, 3, 0} yields the nested
        // table {2, 0, 0, 1}. The search keeps a table with many paragraphs from being listed
        // again.
        if (path.size() >= 4) {
            doc::BlockPath table_path(path.begin(), path.end() - 3);
            if (std::find(tables.begin(), tables.end(), table_path) == tables.end())
                tables.push_back(std::move(table_path));
        }
        check_objects(issues, document, path, paragraph);
        blank_paragraphs(path, paragraph);
        heading(path, paragraph);
        link_text(path, paragraph);
        contrast(path, paragraph);
    }
};

// --- Tables --------------------------------------------------------------------------------------

bool cell_has_content(const doc::Cell& cell)
{
    // A nested table counts as content whatever its cells hold, so a cell used for layout isn't
    // taken for an empty one.
    for (const auto& block : cell.blocks) {
        if (block->is_table())
            return true;
        if (const auto* paragraph = block->paragraph(); paragraph && !blank(paragraph->text()))
            return true;
    }
    return false;
}

// The rules run from the table as a whole down to its cells. Those on empty rows and columns apply
// only if some cell has content, so a table that is still blank isn't reported once for each row.
void check_table(Issues& issues, const doc::BlockPath& path, const doc::Table& table)
{
    const auto at = [&](std::size_t row, std::size_t cell) { return body_at(cell_path(path, row, cell), 0); };
    if (blank(*table.props.caption) && blank(*table.props.description))
        issues.add(block_issue("warning", "tableAltText", "Table has no alternative text", path, at(0, 0),
                               "Give it a title or description (table.altText)"));
    if (table.rows.empty())
        return;
    // A single row has no data below it to head, so the header rule starts at two rows.
    if (table.rows.size() >= 2 && !table.rows[0].props.header)
        issues.add(block_issue("warning", "tableHeader", "Table has no header row", path, at(0, 0),
                               "Repeat the first row as a header row (table.repeatHeader)",
                               action("Repeat Header Rows", "table.repeatHeader", Value::object({{"value", true}}))));
    const bool any_content = std::any_of(table.rows.begin(), table.rows.end(), [](const doc::Row& row) {
        return std::any_of(row.cells.begin(), row.cells.end(), cell_has_content);
    });
    if (any_content && table.rows.size() >= 2) {
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const auto& cells = table.rows[r].cells;
            if (std::none_of(cells.begin(), cells.end(), cell_has_content))
                issues.add(block_issue("warning", "blankRow",
                                       fmt::format("Row {} of a table is empty: it looks like spacing", r + 1), path,
                                       at(r, 0), "Delete the row and use cell margins or spacing instead"));
        }
    }
    if (any_content) {
        // Rows may differ in length, so the widest one sets how many columns are looked at.
        std::size_t columns = 0;
        for (const doc::Row& row : table.rows)
            columns = std::max(columns, row.cells.size());
        if (columns > 1) {
            // At most the first 63 columns are looked at. A row too short to have a cell at this
            // index doesn't count as using the column.
            for (std::size_t c = 0; c < std::min<std::size_t>(columns, 63); ++c) {
                const bool used = std::any_of(table.rows.begin(), table.rows.end(), [&](const doc::Row& row) {
                    return c < row.cells.size() && cell_has_content(row.cells[c]);
                });
                if (!used)
                    issues.add(block_issue("warning", "blankColumn",
                                           fmt::format("Column {} of a table is empty: it looks like spacing", c + 1),
                                           path, at(0, c), "Delete the column and use cell margins instead"));
            }
        }
    }
    // One merged cell is enough for the finding. The return leaves the whole function, so a rule
    // added below this loop would be skipped for tables with merged cells.
    for (const doc::Row& row : table.rows)
        for (const doc::Cell& cell : row.cells)
            if (cell.props.span > 1 || cell.props.vmerge != doc::VMerge::None) {
                issues.add(block_issue("tip", "mergedCells", "Table has merged cells, which screen readers can lose track of",
                                       path, at(0, 0), "Split the merged cells (Table Layout › Merge)"));
                return;
            }
}

// The sort key: errors 0, warnings 1, and 2 for the rest, including an issue whose kind is missing
// or not a string.
int severity(const Value& issue)
{
    const Value* kind = issue.get("kind");
    if (kind && kind->is_string() && kind->str() == "error")
        return 0;
    if (kind && kind->is_string() && kind->str() == "warning")
        return 1;
    return 2;
}

// Undoes the sRGB transfer curve, because luminance has to be summed from linear light. Channel 0
// gives 0 and 255 gives 1; near black the curve is a straight line, above it a power.
double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1.
double luminance(const doc::Rgb& rgb) { return 0.2126 * linear(rgb.r) + 0.7152 * linear(rgb.g) + 0.0722 * linear(rgb.b); }

[[nodiscard]] Result<json::Value> check_accessibility(Session& session, const json::Value&);

}

double contrast_ratio(const doc::Rgb& foreground, const doc::Rgb& background)
{
    // Taking the larger luminance as the numerator makes the result the same whichever colour is
    // in front. Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1. The
    // added 0.05 also keeps the divisor above zero.
    const double a = luminance(foreground);
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<json::Value> run_accessibility_check(const doc::Document& document)
{
    Issues issues;
    // The empty braces fill the blank run, the last heading and the tables, in the order the
    // members are declared.
    Walk walk{issues, document, doc::StyleResolver(*document.styles), {}, {}, {}};
    for (const auto& path : doc::story_paragraph_paths(document, doc::StoryRef::body())) {
        // A body paragraph's path has one index plus three for each table around it, so lengths 1,
        // 4 and 7 pass. Walk relies on this when it cuts off the last three.
        if ((path.size() - 1) % 3 != 0)
            continue;
        if (const doc::Paragraph* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path))
            walk.paragraph(path, *paragraph);
    }
    // A blank run that reaches the end of the body has no later paragraph to close it, so it is
    // reported here.
    report_blank_run(issues, walk.blank_run);
    for (const auto& path : walk.tables) {
        const doc::Block* block = doc::block_at(document, doc::StoryRef::body(), path);
        if (const doc::Table* table = block ? block->table() : nullptr)
            check_table(issues, path, *table);
    }
    // This finding concerns the whole document, so it has no "where" or "pos", and a caller must
    // not expect them on each issue.
    if (blank(document.core->title))
        issues.add(Value::object({{"kind", "tip"},
                                  {"rule", "docTitle"},
                                  {"issue", "Document has no title"},
                                  {"fix", "file.properties {title}"}}));
    // The stable sort keeps findings of equal severity in the order they were collected. It has to
    // come before the cut below, so that tips are dropped ahead of warnings and errors.
    std::stable_sort(issues.list.begin(), issues.list.end(),
                     [](const Value& a, const Value& b) { return severity(a) < severity(b); });
    if (issues.list.size() > kMaxAccessibilityIssues)
        issues.list.resize(kMaxAccessibilityIssues);
    // A member of a local variable isn't moved implicitly on return; without the move the list
    // would be copied.
    return std::move(issues.list);
}

namespace {

[[nodiscard]] Result<json::Value> check_accessibility(Session& session, const json::Value&)
{
    std::vector<json::Value> issues = run_accessibility_check(session.document);
    // Taken before the list is moved into the result below.
    const bool ok = issues.empty();
    return Value::object({{"ok", ok}, {"issues", Value(json::Array(std::move(issues)))}});
}

constexpr std::array kAccessibilityCommands = {
    CommandSpec{"file.accessibility", "Check Accessibility", "Review › Accessibility", "", "{}", always_available,
                check_accessibility, false, CommandTraits{.records_formatting = false, .protection = ProtectionClass::Exempt},
                kNoParams},
};

}

// The span refers to a constant array at namespace scope, so it stays valid for as long as the
// program runs.
std::span<const CommandSpec> accessibility_commands() { return kAccessibilityCommands; }

}
