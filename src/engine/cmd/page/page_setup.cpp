/*
 * Applies whole-section setup, line numbers, hyphenation and the document grid. The section
 * commands follow one path: read the parameters, reject or clamp them, write through the walk over
 * the touched sections, then answer from the caret's section. Errors are returned before that
 * walk, so a refused request changes no section. Hyphenation differs in that it belongs to the
 * document's settings and ignores the selection. The grid helpers turn counts of lines and
 * characters into the pitches a section stores, using that section's own text area.
 */
#include "engine/cmd/page/page.h"
#include "engine/cmd/page/page_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "doc/range.h"
#include "doc/styles/style_sheet_fields.h"
#include "doc/text/char_class.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/command_table.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/params.h"
#include "engine/session.h"
#include "json/record_io.h"
#include "jsonform/instances.h"
#include "layout/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <functional>
#include <string>

namespace calvera::engine {

namespace {

// --- Whole-section setup ------------------------------------------------------------------------------

[[nodiscard]] Result<void> require_finite(bool finite, std::string_view what)
{
    if (!finite)
        return tl::make_unexpected(bad("section: " + std::string(what) + " must be a finite number"));
    return {};
}

// Folds the test over all its arguments, so one NaN or infinity among them makes the result false.
template <typename... F>
bool all_finite(F... values)
{
    return (std::isfinite(values) && ...);
}

}

// Without a `section` parameter this only asks the interface to open the dialog and reports the
// current values. With one, it checks the complete record on a local copy and then writes it.
[[nodiscard]] Result<json::Value> layout_page_setup(Session& session, const json::Value& params)
{
    const auto* given = params.get("section");
    if (!given) {
        session.interface_requests.push_back(json::Value::object({{"open", "pageSetup"}}));
        return caret_section_json(session);
    }
    auto read = json::read_tree<doc::SectionProps>(*given);
    if (!read)
        return tl::make_unexpected(bad(read.error().message()));
    doc::SectionProps s = std::move(*read);

    // These checks have to come before the clamping: NaN compares false with both bounds, so a
    // clamp would let it through into the section.
    TRY(require_finite(all_finite(s.pageW, s.pageH, s.marginTop, s.marginBottom, s.marginLeft, s.marginRight,
                                  s.header, s.footer, s.gutter, s.columns.space),
                       "sizes, margins, distances and column gaps"));
    TRY(require_finite(std::all_of(s.columns.widths.begin(), s.columns.widths.end(),
                                   [](const auto& w) { return all_finite(w.first, w.second); }),
                       "column widths"));
    TRY(require_finite(!s.lineNumbers || std::isfinite(s.lineNumbers->distance), "the line number distance"));
    TRY(require_finite(!s.docGrid || std::isfinite(s.docGrid->linePitch), "the grid pitch"));
    // Hands out pointers to the six optional sides, so that the check here and the clamping
    // further down cover the same set. They point into `s` and last only as long as its borders
    // do.
    const auto border_sides = [](doc::Borders& b) {
        return std::array<std::optional<doc::Border>*, 6>{&b.top, &b.left, &b.bottom, &b.right, &b.between, &b.inside_v};
    };
    if (s.pageBorders) {
        auto& borders = *s.pageBorders;
        for (auto* side : border_sides(borders))
            TRY(require_finite(!*side || all_finite((*side)->width, (*side)->space), "page border widths and distances"));
    }

    // The page sides are settled first because the orientation, the header and footer limits and
    // the margin check all depend on them.
    s.pageW = std::clamp(s.pageW, kMinPageSide, kMaxPageSide);
    s.pageH = std::clamp(s.pageH, kMinPageSide, kMaxPageSide);
    // The sides decide the orientation over the flag that was sent: 792 by 612 is landscape
    // whatever it said. A square page cannot tell, so there the given flag stands.
    if (s.pageW != s.pageH)
        s.landscape = s.pageW > s.pageH;
    const auto not_negative = [](float v) { return std::max(v, 0.0F); };
    // Margins are only raised to 0 here; their upper limit is the check for text room below, which
    // refuses rather than trims.
    s.marginTop = not_negative(s.marginTop), s.marginBottom = not_negative(s.marginBottom);
    s.marginLeft = not_negative(s.marginLeft), s.marginRight = not_negative(s.marginRight);
    s.header = std::clamp(s.header, 0.0F, s.pageH);
    s.footer = std::clamp(s.footer, 0.0F, s.pageH);
    s.gutter = std::clamp(s.gutter, 0.0F, doc::kMaxLength);
    // The gutter counts against the width. On a page 612 wide, margins and gutter may take up to
    // 576. The inner minimum keeps the allowance from going negative on a side shorter than 36,
    // where only zero margins pass.
    if (s.marginLeft + s.marginRight + s.gutter > s.pageW - std::min(s.pageW, kMinTextRoom) ||
        s.marginTop + s.marginBottom > s.pageH - std::min(s.pageH, kMinTextRoom))
        return tl::make_unexpected(bad("margins leave no room for text"));

    auto& columns = s.columns;
    columns.space = std::clamp(columns.space, 0.0F, kMaxColumnGap);
    // Extra columns are cut off here, whereas the columns command refuses a list that is too long.
    if (columns.widths.size() > kMaxColumnCount)
        columns.widths.resize(kMaxColumnCount);
    for (auto& [width, after] : columns.widths) {
        width = std::clamp(width, kMinColumnWidth, doc::kMaxLength);
        after = std::clamp(after, 0.0F, kMaxColumnGap);
    }
    // Two or more widths overrule the count that was sent: a count of 5 with three widths becomes
    // 3. A lone width is dropped and the count decides, so the stored count and widths agree.
    if (columns.widths.size() >= 2) {
        columns.count = static_cast<std::uint32_t>(columns.widths.size());
    } else {
        columns.widths.clear();
        columns.count = std::clamp<std::uint32_t>(columns.count, 1, kMaxColumnCount);
    }
    if (s.lineNumbers) {
        // Raises a zero interval or start to 1 and caps large values.
        s.lineNumbers->countBy = std::clamp<std::uint32_t>(s.lineNumbers->countBy, 1, kMaxCountBy);
        s.lineNumbers->start = std::clamp<std::uint32_t>(s.lineNumbers->start, 1, kMaxLineNumberStart);
        s.lineNumbers->distance = std::clamp(s.lineNumbers->distance, 0.0F, doc::kMaxLength);
    }
    if (s.docGrid) {
        s.docGrid->linePitch = std::clamp(s.docGrid->linePitch, 1.0F, doc::kMaxLength);
        s.docGrid->charSpace = std::clamp(s.docGrid->charSpace, -kMaxCharSpace, kMaxCharSpace);
    }
    // Only capped from above, so numbering from page 0 is kept; note numbers below start at 1 at
    // the lowest.
    if (s.pageNumStart)
        s.pageNumStart = std::min(*s.pageNumStart, kMaxPageNumberStart);
    for (auto* notes : {&s.footnotePr, &s.endnotePr}) {
        if (notes->numStart)
            notes->numStart = std::clamp<std::uint32_t>(*notes->numStart, 1, kMaxNoteStart);
    }
    if (s.pageBorders) {
        // Sides that are not set stay unset; only existing borders are brought into range.
        for (auto* side : border_sides(*s.pageBorders)) {
            if (*side) {
                (*side)->width = std::clamp((*side)->width, 0.25F, 6.0F);
                (*side)->space = std::clamp((*side)->space, 0.0F, 31.0F);
            }
        }
    }
    // The whole record is replaced, not merged: sections that differed before, for instance in
    // paper or columns, end up the same.
    for_each_touched(session, [&s](doc::SectionProps& section) { section = s; });
    return caret_section_json(session);
}

namespace {

// --- Line numbers, hyphenation and the document grid --------------------------------------------------

}

// With no parameters at all this turns numbering on with its defaults. An unknown `value` is
// refused before any section is touched.
[[nodiscard]] Result<json::Value> layout_line_numbers(Session& session, const json::Value& params)
{
    std::optional<doc::LineNumberRestart> restart;
    if (const auto value = param_str(params, "value")) {
        // Removes the numbering and returns at once, so a start or interval sent along with "none"
        // has no effect.
        if (*value == "none") {
            for_each_touched(session, [](doc::SectionProps& s) { s.lineNumbers.reset(); });
            return caret_section_json(session);
        }
        if (*value == "continuous")
            restart = doc::LineNumberRestart::Continuous;
        else if (*value == "restartPage")
            restart = doc::LineNumberRestart::Page;
        else if (*value == "restartSection")
            restart = doc::LineNumberRestart::Section;
        else
            return tl::make_unexpected(bad("unknown value `" + std::string(*value) + "`"));
    }
    // Clamps in 64 bits before narrowing. A start of 4294967296 therefore becomes 32767 instead of
    // wrapping to 0, and 0 becomes 1.
    const auto limit = [](std::optional<std::uint64_t> v, std::uint64_t high) {
        return v.transform([high](std::uint64_t n) { return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, high)); });
    };
    const auto start = limit(param_u64(params, "start"), kMaxLineNumberStart);
    const auto count_by = limit(param_u64(params, "countBy"), kMaxCountBy);
    const auto distance = param_f32(params, "distance").transform(
        [](float d) { return std::clamp(d, 0.0F, doc::kMaxLength); });
    // Choosing only a restart mode, or nothing, starts afresh: an earlier start of 10 or interval
    // of 5 is reset to 1.
    const bool fresh = !start && !count_by && !distance;
    for_each_touched(session, [&](doc::SectionProps& s) {
        if (fresh) {
            s.lineNumbers = doc::LineNumbers{1, 1, 0, restart.value_or(doc::LineNumberRestart::Continuous)};
            return;
        }
        // Once a number is given, what was left out comes from each section's own settings.
        // Sending only start 10 to a section counting by 5 keeps the 5 and its restart mode; a
        // section without numbering fills in from the defaults.
        const doc::LineNumbers old =
            s.lineNumbers.value_or(doc::LineNumbers{1, 1, 0, doc::LineNumberRestart::Continuous});
        s.lineNumbers = doc::LineNumbers{count_by.value_or(old.countBy), start.value_or(old.start),
                                         distance.value_or(old.distance), restart.value_or(old.restart)};
    });
    return caret_section_json(session);
}

// Changes the settings of the document as a whole and answers with the values now in force.
[[nodiscard]] Result<json::Value> layout_hyphenation(Session& session, const json::Value& params)
{
    auto& settings = session.document.settings.make_mut();
    const auto value = param_bool(params, "value");
    // Tells a plain toggle from a change of details. Without `value`, the bare command flips
    // hyphenation, while one that carries a zone, caps or limit leaves it on or off as it was.
    const bool tuning = param_member(params, "zone") || param_member(params, "caps") || param_member(params, "limit");
    if (tuning)
        settings.autoHyphenation = value.value_or(settings.autoHyphenation);
    else
        settings.autoHyphenation = value.value_or(!settings.autoHyphenation);
    if (const auto zone = param_f32(params, "zone"))
        settings.hyphenationZone = std::clamp(*zone, 0.0F, doc::kMaxLength);
    if (const auto caps = param_bool(params, "caps"))
        settings.hyphenateCaps = *caps;
    // Taking the minimum before narrowing keeps a huge number from wrapping; 0 is accepted as it
    // is.
    if (const auto limit = param_u64(params, "limit"))
        settings.consecutiveHyphenLimit = static_cast<std::uint32_t>(std::min<std::uint64_t>(*limit, kMaxHyphenLimit));
    // JSON has no way to write NaN or infinity, so a stored zone that is not finite is answered
    // with an empty value.
    return json::Value::object({{"value", settings.autoHyphenation},
                                {"zone", std::isfinite(settings.hyphenationZone)
                                             ? json::Value(static_cast<double>(settings.hyphenationZone))
                                             : json::Value()},
                                {"caps", settings.hyphenateCaps},
                                {"limit", static_cast<std::uint64_t>(settings.consecutiveHyphenLimit)}});
}

namespace {

// The size Normal text resolves to: the font size the character grid counts from.
float default_font_size(const Session& session)
{
    // Resolved from the style sheet with no direct formatting, so the text at the caret has no
    // influence. A size that is not finite falls back to 10.5.
    const float size =
        doc::resolve_char_style(*session.document.styles, std::string_view("Normal"), nullptr, doc::CharProps{}).size;
    return std::isfinite(size) ? std::clamp(size, 1.0F, doc::kMaxLength) : 10.5F;
}

// Page height less the top and bottom margins, never below the minimum extent, so that dividing it
// by a line count gives a usable pitch even on a badly sized page.
float text_height(const doc::SectionProps& s)
{
    const float height = s.pageH - s.marginTop - s.marginBottom;
    return std::isfinite(height) ? std::max(height, doc::kMinTextExtent) : doc::kMinTextExtent;
}

// Stores the difference between pitch and font size in 1/4096 point: a pitch of 12.5 at size 12
// gives 2048, and a pitch below the font size gives a negative value.
std::int32_t char_space_for_pitch(float pitch, float font_size)
{
    const double units = std::round((static_cast<double>(pitch) - font_size) * 4096.0);
    // Brought into the 32-bit range while still a double, because converting a value outside it to
    // an integer is undefined. The narrower limit of the setting is applied after that.
    const double saturated = std::clamp(units, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                        static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return std::clamp(static_cast<std::int32_t>(saturated), -kMaxCharSpace, kMaxCharSpace);
}

}

// Merges the given values into the grid of each touched section. With no usable parameter it
// writes nothing and only reports the caret section's grid.
[[nodiscard]] Result<json::Value> layout_document_grid(Session& session, const json::Value& params)
{
    std::optional<doc::DocGridType> type;
    if (const auto word = param_str(params, "type")) {
        if (*word == "none" || *word == "default")
            type = doc::DocGridType::Default;
        else if (const auto parsed = doc::parse_doc_grid_type(*word))
            type = *parsed;
        else
            return tl::make_unexpected(bad("unknown grid type `" + std::string(*word) + "`"));
    }
    // The lower bound of 1 also keeps these counts from being zero where they are used as
    // divisors.
    const auto count = [&](std::string_view key) {
        return param_u64(params, key).transform(
            [](std::uint64_t n) { return static_cast<float>(std::clamp<std::uint64_t>(n, 1, kMaxGridCount)); });
    };
    const auto lines_per_page = count("linesPerPage");
    const auto chars_per_line = count("charsPerLine");
    const auto line_pitch = param_f32(params, "linePitch").transform(
        [](float p) { return std::clamp(p, 1.0F, doc::kMaxLength); });
    // A value that is not a finite number is ignored rather than refused. Fractions are cut toward
    // zero, so -1.7 becomes -1.
    std::optional<std::int32_t> char_space;
    if (const auto* given = param_member(params, "charSpace")) {
        if (const auto v = given->as_f64(); v && std::isfinite(*v))
            char_space = static_cast<std::int32_t>(std::trunc(std::clamp<double>(*v, -kMaxCharSpace, kMaxCharSpace)));
    }
    // Taken once, so the conversion in each section and the summary at the end count from the same
    // size.
    const float font_size = default_font_size(session);
    if (type || lines_per_page || chars_per_line || line_pitch || char_space) {
        for_each_touched(session, [&](doc::SectionProps& s) {
            doc::DocGrid grid = s.docGrid.value_or(doc::DocGrid{});
            // An explicit pitch wins over a line count. The count is converted section by section:
            // 36 lines in 648 pt of text height give 18 pt, while a shorter page gets a smaller
            // pitch.
            if (line_pitch)
                grid.linePitch = *line_pitch;
            else if (lines_per_page)
                grid.linePitch = std::clamp(text_height(s) / *lines_per_page, 1.0F, doc::kMaxLength);
            // Explicit character spacing likewise wins over a character count.
            if (char_space) {
                grid.charSpace = *char_space;
            } else if (chars_per_line) {
                // For 36 characters in a text width of 468 the pitch is 13, which at font size 12
                // is stored as 4096. If the quotient is not finite, the font size serves as the
                // pitch and the spacing comes out as 0.
                const float quotient = doc::section_text_width(s) / *chars_per_line;
                const float pitch = std::isfinite(quotient) ? std::clamp(quotient, 1.0F, doc::kMaxLength) : font_size;
                grid.charSpace = char_space_for_pitch(pitch, font_size);
            }
            // The type changes only on request, so sending just a pitch keeps the section's grid
            // type.
            if (type)
                grid.type = *type;
            s.docGrid = grid;
        });
    }
    // Read back after the writes, so the answer shows the new grid. It describes the caret's
    // section only; others may have got different pitches from the same counts.
    return document_grid_summary(section_at_caret(session), font_size);
}

}
