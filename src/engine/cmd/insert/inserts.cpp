/*
 * Inserts page breaks, blank pages and symbols at the caret, and sets drop caps and horizontal
 * lines on the selected paragraphs. The first group goes through insert_text_at_caret, which works
 * from the session's selection and typing formatting, so these handlers read or set that session
 * state around the call. The second group inserts no text: it changes paragraph properties through
 * update_selected_paragraphs. The command tables at the end tie each handler to its id and
 * declared parameters.
 */
#include "engine/cmd/insert/inserts.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace calvera::engine {

namespace {

// A page break is an ordinary form feed character in the paragraph's text, so it is inserted by
// the same calls as typed text.
constexpr std::string_view kPageBreak = "\f";
constexpr std::uint8_t kDefaultDropCapLines = 3;
constexpr std::uint8_t kMaxDropCapLines = 10;
constexpr float kHorizontalLineWidth = 1.5F;
constexpr std::size_t kMaxSymbolChars = 64;
constexpr std::size_t kMaxFontNameBytes = 256;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

[[nodiscard]] Result<json::Value> insert_page_break(Session& session, const json::Value&)
{
    TRY(insert_text_at_caret(session, kPageBreak, EndLists::Yes));
    return selection_to_json(session);
}

// A page of its own at the caret: a break ends the caret's paragraph, and the text after the caret
// moves to a new paragraph that starts with a second break, so the caret stands between the two.
[[nodiscard]] Result<json::Value> insert_blank_page(Session& session, const json::Value&)
{
    TRY(insert_text_at_caret(session, kPageBreak, EndLists::Yes));
    // Read after the first insertion, because the new paragraph has to begin where that insertion
    // left the caret, behind the first break.
    const doc::Pos after_break = session.selection.focus;
    doc::Pos start = TRY(new_paragraph_at(session, after_break, EndLists::Yes));
    // Offset 0 puts the second break ahead of any text that moved into the new paragraph, so that
    // text lands on the page after the blank one.
    start.off = 0;
    TRY(doc::insert_text_at(session.document, start, kPageBreak, doc::CharProps{}));
    // The second break was written straight into the document, so the selection is set by hand to
    // the point before it, on the blank page.
    session.selection = selection_caret(start);
    return selection_to_json(session);
}

// Lines are read once, before any paragraph changes; a value that names no count of lines gives
// the usual three.
std::uint8_t drop_cap_lines(const json::Value& params)
{
    // A missing value, or one that isn't a number, counts as naming no lines.
    const auto* lines = param_member(params, "lines");
    if (!lines || !lines->is_number())
        return kDefaultDropCapLines;
    // The limit is applied before narrowing to eight bits; otherwise 256 would wrap round to 0 and
    // remove the drop cap instead of giving 10 lines.
    if (const auto whole = lines->as_u64())
        return static_cast<std::uint8_t>(std::min<std::uint64_t>(*whole, kMaxDropCapLines));
    // A whole number that fits only the signed form is negative, so it gets the default.
    if (lines->as_i64())
        return kDefaultDropCapLines;
    // What remains is read as a floating-point number and cut down: 2.7 gives 2, 0.5 gives 0 and
    // 1e300 gives 10, while -0.5 gives the default 3.
    const double value = *lines->as_f64();
    if (!std::isfinite(value) || value < 0)
        return kDefaultDropCapLines;
    return static_cast<std::uint8_t>(std::min(std::trunc(value), static_cast<double>(kMaxDropCapLines)));
}

[[nodiscard]] Result<json::Value> insert_drop_cap(Session& session, const json::Value& params)
{
    const std::uint8_t lines = drop_cap_lines(params);
    // Zero is stored like any other count and stands for no drop cap.
    return update_selected_paragraphs(session, [lines](doc::ParaProps& props) { props.dropCap = lines; });
}

[[nodiscard]] Result<json::Value> insert_horizontal_line(Session& session, const json::Value&)
{
    // The line is the bottom border of each selected paragraph. A fresh set of borders replaces
    // the old one whole, so borders the paragraph had on other sides do not survive.
    return update_selected_paragraphs(session, [](doc::ParaProps& props) {
        doc::Borders line;
        line.bottom = doc::Border{doc::BorderStyle::Single, kHorizontalLineWidth, std::nullopt, 0};
        props.borders = line;
    });
}

// The symbol's font holds for the symbol alone: text typed next continues in the formatting that
// was in force before it.
[[nodiscard]] Result<json::Value> insert_symbol(Session& session, const json::Value& params)
{
    const std::string_view text = TRY(param_str_required(params, "char"));
    // Counts code points, not bytes or visible signs: a letter with a separate combining accent
    // counts as two.
    const std::size_t chars = base::utf8::scalar_count(text);
    if (chars < 1 || chars > kMaxSymbolChars)
        return tl::make_unexpected(bad("char: 1–64 characters"));
    std::string_view font;
    if (const auto given = param_str(params, "font"))
        font = base::trim_whitespace(*given);
    if (font.size() > kMaxFontNameBytes)
        return tl::make_unexpected(bad("font: a family name"));
    // A font that is missing or only white space means the symbol takes the formatting in force,
    // so the typing formatting needs no changing or restoring.
    if (font.empty()) {
        TRY(insert_text_at_caret(session, text, EndLists::Yes));
        return selection_to_json(session);
    }
    doc::CharProps before = typing_char_props(session);
    doc::CharProps with_font = before;
    with_font.font = font;
    session.typing_props = std::move(with_font);
    // The result is held back, not unwrapped at once, so that the earlier formatting is restored
    // even when the insertion fails; an early return here would leave the symbol's font on for
    // later typing.
    auto inserted = insert_text_at_caret(session, text, EndLists::Yes);
    session.typing_props = std::move(before);
    TRY(std::move(inserted));
    return selection_to_json(session);
}

// Fills in what the commands here share, above all that they are always available; a command with
// a condition of its own needs a full CommandSpec.
constexpr CommandSpec insert_spec(std::string_view id, std::string_view label, std::string_view group,
                                  HandlerFn handler, std::string_view params = "{}", ParamList declared = {})
{
    return CommandSpec{id, label, group, "", params, always_available, handler, true, {}, declared};
}

constexpr ParamSpec kSymbolDecl[] = {
    {.name = "char", .type = ParamType::String, .required = true, .description = "1 to 64 characters"},
    {.name = "font", .type = ParamType::String, .description = "the symbol's own font family"},
};
constexpr ParamSpec kDropCapDecl[] = {
    {.name = "lines", .type = ParamType::Count, .fallback = "3", .max = 10, .description = "0 removes the drop cap"}};

constexpr std::array kPageInsertCommands = {
    insert_spec("insert.pageBreak", "Page Break", "Insert › Pages", insert_page_break, "{}", kNoParams),
    insert_spec("insert.blankPage", "Blank Page", "Insert › Pages", insert_blank_page, "{}", kNoParams),
};

constexpr std::array kSymbolInsertCommands = {
    insert_spec("insert.symbol", "Symbol", "Insert › Symbols", insert_symbol,
                R"({"char": string, "font"?: family (the symbol's own font)})", declare_params(kSymbolDecl)),
};

constexpr std::array kDecorationInsertCommands = {
    insert_spec("insert.dropCap", "Drop Cap", "Insert › Text", insert_drop_cap, R"({"lines"?: n (0 = none)})",
                declare_params(kDropCapDecl)),
    insert_spec("insert.horizontalLine", "Horizontal Line", "Home › Paragraph › Borders", insert_horizontal_line, "{}",
                kNoParams),
};

}

// These spans view constant arrays that last as long as the program, so callers may keep them.
std::span<const CommandSpec> page_insert_commands() { return kPageInsertCommands; }
std::span<const CommandSpec> symbol_insert_commands() { return kSymbolInsertCommands; }
std::span<const CommandSpec> decoration_insert_commands() { return kDecorationInsertCommands; }

}
