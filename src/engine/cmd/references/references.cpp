/*
 * Inserts captions and cross-references, refreshes field results across the body, and declares the
 * command table that also names the contents and note handlers. A caption is built as a paragraph
 * of text and fields, inserted, and then numbered by the same document-order pass that a full
 * field update starts with. The full update goes on to bookmark pages, simple and formula fields,
 * citations, reference lists and the table of contents, in that order. A cross-reference picks a
 * target, wraps it in a bookmark when it needs one, and inserts a field that names that bookmark.
 * Handlers work on the session's document and selection, and TRY hands the first error back to the
 * caller without undoing earlier edits.
 */
#include "engine/cmd/references/references.h"

#include "engine/cmd/references/references_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/lists/number_format.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/availability.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_formula.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/field_results.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace calvera::engine {

// Null when the index is past the end of the body, so a caller may probe a block number without
// checking it first. The pointer borrows from the document and is not a copy.
const doc::Paragraph* body_paragraph(const doc::Document& doc, std::size_t block)
{
    if (block >= doc.body.size())
        return nullptr;
    return doc.body[block]->paragraph();
}

// The style set directly on the paragraph, or an empty view when it has none. The view points into
// the paragraph's own properties, so it must not outlive them.
std::string_view style_id(const doc::Paragraph& paragraph)
{
    const auto& style = paragraph.props().style;
    return style ? style.view() : std::string_view();
}

// An empty `style` leaves the paragraph without a direct style instead of storing an empty name.
doc::Paragraph styled_paragraph(std::string_view text, std::string_view style)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, doc::CharProps{});
    if (!style.empty()) {
        // The edit object goes out of scope before the paragraph is returned.
        auto edit = paragraph.edit();
        edit.props().style = style;
    }
    return paragraph;
}

const doc::InlineObject::Field* as_field(const doc::InlineObject& object)
{
    return std::get_if<doc::InlineObject::Field>(&object.value);
}

// One-line form of the text: tabs, line breaks and form feeds each become one space, then the ends
// are trimmed. Runs are not collapsed, so "a\t\tb" keeps two spaces between the letters.
std::string visible_flat_text(const doc::Paragraph& paragraph)
{
    std::string text = doc::visible_text(paragraph);
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\f')
            c = ' ';
    }
    return std::string(base::trim_whitespace(text));
}

// Counts the unbroken run of form feeds at the start of the raw text, which is also the byte
// offset of the first other character.
std::uint64_t leading_form_feeds(const doc::Paragraph& paragraph)
{
    std::uint64_t n = 0;
    while (n < paragraph.text().size() && paragraph.text()[n] == '\f')
        ++n;
    return n;
}

// The largest number after `prefix` among the document's bookmark names, 0 when none.
std::uint64_t largest_bookmark_number(const doc::Document& doc, std::string_view prefix)
{
    std::uint64_t largest = 0;
    for (const auto& bookmark : doc::bookmark_list(doc)) {
        std::string_view rest = bookmark.name;
        if (!rest.starts_with(prefix))
            continue;
        rest.remove_prefix(prefix.size());
        // One plus sign before the digits is accepted, so "+12" counts as 12.
        if (!rest.empty() && rest.front() == '+')
            rest.remove_prefix(1);
        // At most 18 digits are read, which keeps the value below 10^18 and within 64 bits, so
        // stoull cannot throw. A name with anything but digits after the prefix does not take part
        // in the search.
        if (rest.empty() || rest.size() > 18 ||
            !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        largest = std::max<std::uint64_t>(largest, std::stoull(std::string(rest)));
    }
    return largest;
}

// Pads to at least nine digits: prefix "_Ref" and 12 give "_Ref000000012". Longer numbers are kept
// whole, and largest_bookmark_number reads the padded form back as 12.
std::string numbered_name(std::string_view prefix, std::uint64_t number)
{
    std::string digits = std::to_string(number);
    while (digits.size() < 9)
        digits.insert(digits.begin(), '0');
    return std::string(prefix) + digits;
}

// Both marks of a new bookmark around [start, end) of one paragraph, end first.
[[nodiscard]] Result<void> insert_bookmark_pair(doc::Document& doc, const doc::Pos& start, std::uint64_t end,
                                               const std::string& name)
{
    doc::Pos at_end = start;
    at_end.off = end;
    // The end mark goes in first because inserting the start mark moves everything behind it. In
    // the other order `end` would be stale and the end mark would land too early.
    TRY(doc::insert_object_at(doc, at_end, doc::InlineObject(doc::InlineObject::BookmarkEnd{name}), {}));
    TRY(doc::insert_object_at(doc, start, doc::InlineObject(doc::InlineObject::BookmarkStart{name}), {}));
    return {};
}

// Reads a count that may arrive as an integer or as a floating-point number. Missing, non-numeric,
// negative and non-finite values give no result; a fraction is cut, so 2.7 becomes 2. The caller
// checks the upper range.
std::optional<std::uint64_t> level_count_param(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value || !value->is_number())
        return std::nullopt;
    if (const auto u = value->as_u64())
        return *u;
    const double d = *value->as_f64();
    if (!std::isfinite(d) || d < 0)
        return std::nullopt;
    // The cap comes before the cast because converting a double too large for the integer type is
    // undefined behavior.
    return static_cast<std::uint64_t>(std::min(d, 1e18));
}

// Walks the whole style chain without stopping, so the last style in chain order that sets an
// outline level wins. No result means that no style in the chain sets one.
std::optional<std::uint8_t> style_outline_level(const doc::StyleSheet& sheet, std::string_view id)
{
    std::optional<std::uint8_t> out;
    for (const auto& style : doc::style_chain(sheet, id)) {
        if (style->para.outlineLevel)
            out = style->para.outlineLevel;
    }
    return out;
}

// Appends at the end of the raw text, so calls alternating with append_field build a paragraph
// from left to right.
[[nodiscard]] Result<void> append_text(doc::Paragraph& paragraph, std::string_view text)
{
    (void)TRY(doc::insert_text_in_paragraph(paragraph, paragraph.text().size(), text, {}));
    return {};
}

namespace {

// --- Sequence fields and captions -----------------------------------------------------------------

struct SeqState {
    std::uint32_t counter = 0;
    std::uint32_t seen = 0;
};

// Recomputes SEQ and STYLEREF results in one walk over the body. The walk must follow document
// order, since each number depends on the headings and SEQ fields before it. Counters start from
// zero on every call, so nothing is carried over from stored results.
[[nodiscard]] Result<void> update_sequence_fields(Session& session)
{
    auto& doc = session.document;
    std::array<std::uint32_t, 10> headings{};
    std::unordered_map<std::string, SeqState> states;
    for (const auto& path : doc::story_paragraph_paths(doc, kBody)) {
        const auto* paragraph = doc::paragraph_at(doc, kBody, path);
        if (!paragraph)
            continue;
        // The heading is counted before the paragraph's own fields are read, so a SEQ field inside
        // a heading already belongs to the chapter that heading opens. The count stops at its
        // maximum instead of wrapping to zero.
        if (const auto level = heading_level_from_style_id(paragraph->props()))
            headings[*level] = headings[*level] == UINT32_MAX ? UINT32_MAX : headings[*level] + 1;
        // Results are collected first and written after the scan, so a paragraph with nothing to
        // update is never opened for editing.
        std::vector<std::pair<std::size_t, std::string>> results;
        const auto offsets = object_char_offsets(*paragraph);
        const auto& objects = paragraph->objects();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto* field = as_field(objects[i]);
            // A locked field keeps its result and, being skipped here, does not advance its
            // sequence either.
            if (!field || field->locked)
                continue;
            const auto parsed = doc::parse_field_instruction(field->instr);
            if (parsed.name == "STYLEREF") {
                // The field's own offset is passed along so that the lookup runs from where the
                // field stands, not from the start of the paragraph.
                if (i < offsets.size())
                    results.emplace_back(i, layout::style_ref_text(doc, field->instr, doc::Pos{kBody, path, offsets[i]}));
                continue;
            }
            if (parsed.name != "SEQ" || parsed.args.empty())
                continue;
            // The first argument is the identifier; a new one starts at zero, so "Figure" and
            // "Table" count independently.
            SeqState& state = states[parsed.args[0]];
            // The \s switch restarts numbering by chapter. With "\s 1", counter 4 and `seen` 1, a
            // second level 1 heading makes the heading count 2: the counter drops to 0, `seen`
            // becomes 2, and the increment below numbers this field 1. The next field in the
            // chapter finds equal counts and becomes 2.
            if (const auto* s = doc::find_switch(parsed, U's'); s && s->arg) {
                const auto level = doc::parse_small_number(*s->arg);
                if (level && *level >= 1 && *level <= 9 && headings[*level] != state.seen) {
                    state.counter = 0;
                    state.seen = headings[*level];
                }
            }
            const auto* r = doc::find_switch(parsed, U'r');
            std::optional<std::uint32_t> reset;
            // Ten digits are enough for any 32-bit value and keep stoull from overflowing; the
            // comparison below then drops values above the 32-bit maximum. A rejected argument
            // acts as if \r were absent.
            if (r && r->arg && !r->arg->empty() && r->arg->size() <= 10 &&
                std::all_of(r->arg->begin(), r->arg->end(), [](char c) { return c >= '0' && c <= '9'; })) {
                const auto value = std::stoull(*r->arg);
                if (value <= UINT32_MAX)
                    reset = static_cast<std::uint32_t>(value);
            }
            // An explicit \r value is shown as it stands and wins over \c. After "\r 5" shows 5,
            // the next plain field shows 6. With \c the counter does not move, so the previous
            // number is repeated.
            if (reset)
                state.counter = *reset;
            else if (!doc::has_switch(parsed, U'c') && state.counter != UINT32_MAX)
                ++state.counter;
            const auto format = layout::field_number_format(field->instr).value_or(doc::NumFormat::Decimal);
            // A field with \h still takes part in the counting above; its result is just empty.
            results.emplace_back(i, doc::has_switch(parsed, U'h') ? std::string()
                                                                   : doc::format_list_number(format, state.counter));
        }
        if (results.empty())
            continue;
        auto writable = TRY(doc::paragraph_mut_at(doc, kBody, path));
        auto edit = writable->edit();
        for (auto& [index, text] : results) {
            // The stored indexes are still valid here because this loop changes results and
            // neither adds nor removes objects.
            if (auto* field = std::get_if<doc::InlineObject::Field>(&edit.objects()[index].value)) {
                field->result = std::move(text);
                field->dirty = false;
            }
        }
    }
    return {};
}

// Makes a label fit to stand in a field instruction: control characters, quotes and backslashes
// are dropped, since the last two have meaning in field syntax. At most 40 characters are kept,
// counted as decoded characters and not as bytes. A label with nothing left after trimming becomes
// "Figure".
std::string clean_caption_label(std::string_view given)
{
    std::string kept;
    std::size_t count = 0;
    for (std::size_t i = 0; i < given.size() && count < 40;) {
        const auto d = base::utf8::decode(given, i);
        const bool control = d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F);
        if (!control && d.scalar != '"' && d.scalar != '\\') {
            kept.append(given.substr(i, d.length));
            ++count;
        }
        i += d.length;
    }
    std::string out(base::trim_whitespace(kept));
    return out.empty() ? std::string("Figure") : out;
}

// Maps list-format names and field-switch words to the word written after "\*". Case matters, as
// "roman" and "ROMAN" are different formats, and an unknown or empty name gives "ARABIC".
std::string caption_number_format(std::string_view name)
{
    if (name == "lowerLetter" || name == "alphabetic")
        return "alphabetic";
    if (name == "upperLetter" || name == "ALPHABETIC")
        return "ALPHABETIC";
    if (name == "lowerRoman" || name == "roman")
        return "roman";
    if (name == "upperRoman" || name == "ROMAN")
        return "ROMAN";
    return "ARABIC";
}

// Splits at Unicode white space. Runs of it, and blanks at either end, give no empty words, unlike
// second_piece.
std::vector<std::string> white_space_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (base::is_unicode_whitespace(d.scalar)) {
            if (!current.empty())
                words.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is cleared before the next word
            // is gathered.
            current.clear();
        } else {
            current.append(text.substr(i, d.length));
        }
        i += d.length;
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

// The field is added without a result. insert_caption relies on the later sequence pass to fill it
// in.
[[nodiscard]] Result<void> append_field(doc::Paragraph& paragraph, std::string instr)
{
    doc::InlineObject::Field field;
    field.instr = std::move(instr);
    TRY(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), doc::InlineObject(std::move(field)), {}));
    return {};
}

// With label "Figure", chapter 1 and text "Cats", the paragraph is "Figure ", a field "STYLEREF 1
// \s", "-", a field "SEQ Figure \* ARABIC \s 1" and ": Cats". Unusable options fall back to
// defaults and do not fail the command.
[[nodiscard]] Result<json::Value> insert_caption(Session& session, const json::Value& params)
{
    const std::string label = clean_caption_label(param_str(params, "label").value_or("Figure"));
    // The identifier has to be a single word, because the numbering pass takes the first argument
    // as its key. "My Label" becomes "My_Label" in the field, while the visible label keeps its
    // space.
    std::string identifier;
    for (const auto& word : white_space_words(label))
        identifier += (identifier.empty() ? "" : "_") + word;
    const std::string format = caption_number_format(param_str(params, "format").value_or(""));
    const auto chapter = level_count_param(params, "chapter");
    // A chapter outside 1-9 is ignored and gives plain numbering. The range matches what the
    // numbering pass accepts after \s.
    const bool numbered_by_chapter = chapter && *chapter >= 1 && *chapter <= 9;
    std::string separator = "-";
    if (const auto given = param_str(params, "separator")) {
        // A separator that is not in this list leaves "-" in place.
        for (std::string_view allowed : {"-", ".", ":", "\u2014", "\u2013"}) {
            if (*given == allowed)
                separator = std::string(allowed);
        }
    }
    const std::string text(param_str(params, "text").value_or(""));
    doc::Paragraph caption = styled_paragraph("", "Caption");
    if (param_bool(params, "excludeLabel") != std::optional<bool>(true))
        TRY(append_text(caption, label + " "));
    std::string seq = "SEQ " + identifier + " \\* " + format;
    if (numbered_by_chapter) {
        TRY(append_field(caption, "STYLEREF " + std::to_string(*chapter) + " \\s"));
        TRY(append_text(caption, separator));
        seq += " \\s " + std::to_string(*chapter);
    }
    TRY(append_field(caption, seq));
    if (!text.empty())
        TRY(append_text(caption, ": " + text));
    const doc::StoryRef story = session.selection.anchor.story;
    // Only the first path element is used, so with the selection inside a table the caption is
    // placed beside the whole top-level block and not inside the cell.
    const std::uint32_t block = session.selection.anchor.path.empty() ? 0 : session.selection.anchor.path[0];
    const bool above = param_str(params, "position") == std::optional<std::string_view>("above");
    const std::uint32_t index = above ? block : block + 1;
    // Measured before the paragraph is moved into the document; the caret is later set to this
    // offset, the end of the caption.
    const std::uint64_t length = caption.text().size();
    TRY(doc::insert_block_at(session.document, story, {index}, std::move(caption)));
    // Runs after the insertion so that the new caption gets its number and the ones behind it move
    // up.
    TRY(update_sequence_fields(session));
    session.selection = selection_caret(doc::Pos{story, {index}, length});
    return selection_to_json(session);
}

// --- Field update ---------------------------------------------------------------------------------

std::string second_piece(std::string_view instruction)
{
    // Split at every white-space character, so two adjacent blanks give an empty second piece.
    std::size_t i = 0;
    // Number of pieces already closed. The piece wanted is the one that ends while this is 1: "REF
    // _Ref1 \h" gives "_Ref1".
    std::size_t piece = 0;
    std::size_t start = 0;
    while (i <= instruction.size()) {
        // The end of the text closes a piece just as a blank does, so a name with nothing after it
        // is found too.
        const bool at_end = i == instruction.size();
        const auto d = at_end ? base::utf8::Decoded{} : base::utf8::decode(instruction, i);
        if (at_end || base::is_unicode_whitespace(d.scalar)) {
            if (piece == 1)
                return std::string(instruction.substr(start, i - start));
            ++piece;
            if (at_end)
                break;
            i += d.length;
            start = i;
            continue;
        }
        i += d.length;
    }
    return {};
}

// Computes fields that need no counting. No result means that the caller leaves the stored one
// alone, as with an unhandled field name or a PAGEREF whose bookmark is not in `pages`. The page
// map is built once by update_fields and shared by all fields of the pass.
std::optional<std::string> simple_field_result(Session& session, const doc::InlineObject::Field& field,
                                               const std::unordered_map<std::string, ShownPage>& pages)
{
    const std::string name = layout::field_instruction_name(field.instr);
    const auto& doc = session.document;
    if (name == "REF")
        return bookmark_text(doc, second_piece(field.instr));
    if (name == "PAGEREF") {
        const auto found = pages.find(second_piece(field.instr));
        if (found == pages.end())
            return std::nullopt;
        // A number format in the instruction takes the place of the one used by the target's
        // section.
        return page_text(found->second, layout::field_number_format(field.instr));
    }
    if (name == "DATE" || name == "SAVEDATE" || name == "PRINTDATE" || name == "CREATEDATE")
        return format_current_date(date_picture_switch(field.instr).value_or("M/d/yyyy"));
    if (name == "TIME")
        return format_current_date(date_picture_switch(field.instr).value_or("h:mm am/pm"));
    if (name == "TITLE")
        return doc.core->title;
    if (name == "AUTHOR")
        return doc.core->creator;
    if (name == "NUMWORDS")
        return std::to_string(doc::story_word_count(doc, kBody));
    return std::nullopt;
}

[[nodiscard]] Result<json::Value> references_update_fields(Session& session, const json::Value&)
{
    TRY(update_fields(session));
    TRY(show_field_results(session));
    return selection_to_json(session);
}

// --- Cross-references -----------------------------------------------------------------------------

struct ReferenceTarget {
    std::string text;
    doc::Pos position;
    std::string bookmark;
};

// Lists targets in the order they are found. Captions need both the "Caption" style and visible
// text that begins with the label; a kind not named here is treated as "heading".
std::vector<ReferenceTarget> reference_targets(const doc::Document& doc, std::string_view kind)
{
    std::vector<ReferenceTarget> out;
    if (kind == "bookmark") {
        for (const auto& bookmark : doc::bookmark_list(doc))
            out.push_back({bookmark.name, bookmark.pos, bookmark.name});
        return out;
    }
    const std::string_view label = kind == "figure"     ? "Figure"
                                   : kind == "table"    ? "Table"
                                   : kind == "equation" ? "Equation"
                                                        : "";
    for (const auto& path : doc::story_paragraph_paths(doc, kBody)) {
        const auto* paragraph = doc::paragraph_at(doc, kBody, path);
        if (!paragraph)
            continue;
        if (!label.empty()) {
            if (style_id(*paragraph) != "Caption")
                continue;
            std::string text = doc::visible_text(*paragraph);
            if (text.starts_with(label))
                out.push_back({std::move(text), doc::Pos{kBody, path, 0}, {}});
            continue;
        }
        // A paragraph counts as a heading when its style chain gives it an outline level, whatever
        // the style is called.
        const auto outline = style_outline_level(*doc.styles, doc::paragraph_style_id(paragraph->props()));
        if (!outline)
            continue;
        std::string text(base::trim_whitespace(doc::visible_text(*paragraph)));
        if (!text.empty())
            out.push_back({std::move(text), doc::Pos{kBody, path, 0}, {}});
    }
    return out;
}

// The first target whose text begins with `given` wins, so a short prefix can match several:
// "Figure 1" also fits "Figure 10: Map" if that stands earlier. The pointer goes into `targets`
// and is invalid once the vector is reassigned.
const ReferenceTarget* match_target(const std::vector<ReferenceTarget>& targets, std::string_view given)
{
    for (const auto& target : targets) {
        if (std::string_view(target.text).starts_with(given))
            return &target;
    }
    return nullptr;
}

// Without "target" it changes nothing and returns the texts of the possible targets. Otherwise it
// inserts a PAGEREF or REF field and returns the text shown.
[[nodiscard]] Result<json::Value> insert_cross_reference(Session& session, const json::Value& params)
{
    const std::string kind(param_str(params, "to").value_or("heading"));
    auto targets = reference_targets(session.document, kind);
    const auto given = param_str(params, "target");
    if (!given) {
        auto out = json::Value::array();
        for (const auto& target : targets)
            out.push(target.text);
        return out;
    }
    const std::string wanted(*given);
    const auto no_target = [&] { return CommandError::bad_params("no " + kind + " `" + wanted + "`"); };
    const ReferenceTarget* target = match_target(targets, wanted);
    if (!target)
        return tl::make_unexpected(no_target());
    const std::string show(param_str(params, "show").value_or("text"));
    std::string shown;
    // The shown text is worked out before the insertion point is requested and before marks are
    // added, so it describes the document as the caller saw it.
    if (show == "page") {
        shown = page_text_at(session, target->position);
    } else if (show == "number") {
        const std::string_view text = target->text;
        // Takes the part before the first colon: "Figure 3: Cats" shows "Figure 3". Without a
        // colon the whole text is used.
        shown = std::string(base::trim_whitespace(text.substr(0, text.find(':'))));
    } else if (show == "aboveBelow") {
        shown = pos_before(target->position, session.selection.focus) ? "above" : "below";
    } else {
        shown = target->bookmark.empty() ? target->text : bookmark_text(session.document, target->bookmark).value_or("");
    }
    const bool is_bookmark = kind == "bookmark";
    const std::string target_bookmark = target->bookmark;
    const doc::CharProps props = typing_char_props(session);
    doc::Pos at = TRY(insertion_point(session));
    std::string name = target_bookmark;
    if (!is_bookmark) {
        // The targets are read again after insertion_point, so the bookmark is placed by a current
        // position. Reassigning the vector also ends the old `target` pointer, hence the second
        // match.
        targets = reference_targets(session.document, kind);
        target = match_target(targets, wanted);
        if (!target)
            return tl::make_unexpected(no_target());
        const doc::Pos place = target->position;
        const auto* paragraph = doc::paragraph_at(session.document, place.story, place.path);
        if (!paragraph)
            return tl::make_unexpected(CommandError::bad_params("cross-reference target is gone"));
        const std::string& text = paragraph->text();
        // These are offsets in the raw text, where inline objects take up bytes too. With no
        // colon, find gives its largest value and the minimum turns that into the full length.
        const std::uint64_t ref_end = show == "number" ? std::min(text.find(':'), text.size()) : text.size();
        // A "_Ref" bookmark already around the same text is reused.
        const auto* first = doc::object_at(*paragraph, 0);
        const auto* start_mark = first ? std::get_if<doc::InlineObject::BookmarkStart>(&first->value) : nullptr;
        // The size check comes first because the subtraction below is unsigned and would wrap for
        // a very short text. Reuse needs a start mark at offset 0 and its partner directly before
        // `ref_end`; a bookmark over another range does not qualify.
        if (start_mark && start_mark->name.starts_with("_Ref") && ref_end >= kObjectBytes) {
            const auto* last = doc::object_at(*paragraph, ref_end - kObjectBytes);
            const auto* end_mark = last ? std::get_if<doc::InlineObject::BookmarkEnd>(&last->value) : nullptr;
            if (end_mark && end_mark->name == start_mark->name)
                name = start_mark->name;
        }
        if (name.empty()) {
            // One above the highest number in use, so the new name cannot collide with an existing
            // numbered one.
            name = numbered_name("_Ref", largest_bookmark_number(session.document, "_Ref") + 1);
            TRY(insert_bookmark_pair(session.document, place, ref_end, name));
            // The new marks shift the insertion point when it is in the same paragraph. At or past
            // `ref_end` both marks lie before it; further in, just the start mark does. With
            // `ref_end` 10, offset 12 moves by two objects and offset 4 by one. Offset 0 stays,
            // which keeps the field in front of the start mark.
            if (at.story == place.story && at.path == place.path && at.off > 0)
                at.off += at.off >= ref_end ? 2 * kObjectBytes : kObjectBytes;
        }
    }
    doc::InlineObject::Field field;
    field.instr = std::string(show == "page" ? "PAGEREF " : "REF ") + name + " \\h";
    field.result = shown;
    const doc::Pos after = TRY(doc::insert_object_at(session.document, at, doc::InlineObject(std::move(field)), props));
    session.selection = selection_caret(after);
    return json::Value::object({{"inserted", shown}});
}

constexpr std::string_view kTocGroup = "References › Table of Contents";
constexpr std::string_view kNotesGroup = "References › Footnotes";

constexpr std::string_view kTabLeaders[] = {"dot", "hyphen", "underscore", "none"};
// Fallbacks are written as JSON text, which is why the string defaults carry their own quotes.
constexpr ParamSpec kTocParams[] = {
    {.name = "levels", .type = ParamType::Count, .min = 1, .max = 9},
    {.name = "title", .type = ParamType::String, .fallback = "\"Contents\""},
    {.name = "pageNumbers", .type = ParamType::Boolean, .fallback = "true"},
    {.name = "rightAlign", .type = ParamType::Boolean, .fallback = "true"},
    {.name = "tabLeader", .type = ParamType::String, .fallback = "\"dot\"", .choices = kTabLeaders},
    {.name = "hyperlinks", .type = ParamType::Boolean, .fallback = "true"},
    {.name = "headingStyles", .type = ParamType::Boolean, .fallback = "true"},
    {.name = "outlineLevels", .type = ParamType::Boolean, .fallback = "true"},
    {.name = "tcFields", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "styleLevels", .type = ParamType::Object, .description = "{style name: level 1-9}"},
};
constexpr ParamSpec kAddTextParams[] = {
    {.name = "level", .type = ParamType::Count, .fallback = "0", .max = 9, .description = "0: not shown in the table"}};
constexpr ParamSpec kNoteParams[] = {
    {.name = "text", .type = ParamType::String, .fallback = "\"\""},
    {.name = "mark", .type = ParamType::String, .description = "a custom mark instead of the number"},
};
constexpr std::string_view kCaptionPositions[] = {"below", "above"};
constexpr std::string_view kCaptionFormats[] = {"ARABIC", "alphabetic", "ALPHABETIC", "roman", "ROMAN"};
// No range is declared for "chapter"; insert_caption checks it and numbers plainly when it is
// outside 1-9.
constexpr ParamSpec kCaptionParams[] = {
    {.name = "label", .type = ParamType::String, .fallback = "\"Figure\"", .description = "Figure, Table, Equation or any label"},
    {.name = "text", .type = ParamType::String, .fallback = "\"\""},
    {.name = "position", .type = ParamType::String, .choices = kCaptionPositions},
    {.name = "excludeLabel", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "format", .type = ParamType::String, .choices = kCaptionFormats},
    {.name = "chapter", .type = ParamType::Count, .description = "number by chapter: the heading level, 1-9"},
    {.name = "separator", .type = ParamType::String, .description = "between chapter and number: - . : — –"},
};

// Ties each command id to its handler and its parameters. The usage strings repeat the names and
// choices of the parameter arrays above by hand, so a change to one needs the same change in the
// other.
constexpr CommandSpec kReferenceCommands[] = {
    {"references.toc", "Table of Contents", kTocGroup, "",
     R"({"levels"?: 1-9, "title"?: string, "pageNumbers"?: bool, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|none", "hyperlinks"?: bool, "headingStyles"?: bool, "outlineLevels"?: bool, "tcFields"?: bool, "styleLevels"?: {style name: 1-9}} (replaces an existing table; {} updates it))",
     always_available, references_toc, true, {}, declare_params(kTocParams)},
    {"references.updateToc", "Update Table", kTocGroup, "", "{}", always_available, references_update_toc, true, {},
     kNoParams},
    {"references.removeToc", "Remove Table of Contents", kTocGroup, "", "{}", always_available, references_remove_toc,
     true, {}, kNoParams},
    {"references.addText", "Add Text", kTocGroup, "", R"({"level"?: 0 (do not show, the default) | 1-9})", always_available,
     references_add_text, true, {}, declare_params(kAddTextParams)},
    {"references.footnote", "Insert Footnote", kNotesGroup, "Mod+Alt+F",
     R"({"text"?: string, "mark"?: string (a custom mark instead of the number)})", always_available, insert_footnote,
     true, {}, declare_params(kNoteParams)},
    {"references.endnote", "Insert Endnote", kNotesGroup, "Mod+Alt+D",
     R"({"text"?: string, "mark"?: string (a custom mark instead of the number)})", always_available, insert_endnote,
     true, {}, declare_params(kNoteParams)},
    {"references.convertNotes", "Convert Notes", kNotesGroup, "",
     R"({"to": "endnote" (footnotes become endnotes) | "footnote" (endnotes become footnotes) | "swap"})",
     always_available, convert_notes, true, {}, declare_params(kConvertNotesParams)},
    {"references.nextFootnote", "Next Footnote", kNotesGroup, "Alt+Shift+> / Alt+Shift+.", "{}", always_available,
     next_footnote, false, {}, kNoParams},
    {"references.notes", "Show Notes", kNotesGroup, "", "{}", always_available, list_notes, false, {}, kNoParams},
    {"references.caption", "Insert Caption", "References › Captions", "",
     R"({"label"?: "Figure|Table|Equation|any label", "text"?: string, "position"?: "below|above", "excludeLabel"?: bool, "format"?: "ARABIC|alphabetic|ALPHABETIC|roman|ROMAN", "chapter"?: heading level 1-9, "separator"?: "-|.|:|—|–"})",
     always_available, insert_caption, true, {}, declare_params(kCaptionParams)},
    {"references.updateFields", "Update Field", "References", "F9", "{}", always_available, references_update_fields,
     true, {}, kNoParams},
};

}
// Gives the handler external linkage, since insert_cross_reference itself is local to this source.
Result<json::Value> references_cross_reference(Session& session, const json::Value& params)
{
    return insert_cross_reference(session, params);
}

// A formula field inside a table cell is computed over its table, as the table commands compute
// it; one outside any table, or one the evaluator cannot read, keeps the result it has.
std::optional<std::string> table_formula_result(const Session& session, const doc::BlockPath& path,
                                                std::string_view instr)
{
    // A paragraph in a cell has a path that ends in table, row, cell and paragraph, so fewer than
    // four elements means it is not in a table.
    if (path.size() < 4)
        return std::nullopt;
    // Dropping the last three elements leaves the innermost table. {5, 2, 0, 0} is row 2, cell 0
    // of table {5}; in a nested case, {5, 2, 0, 1, 0, 1, 0} is row 0, cell 1 of table {5, 2, 0,
    // 1}.
    const doc::BlockPath table_path(path.begin(), path.end() - 3);
    const auto* table = doc::table_at(session.document, kBody, table_path);
    const std::size_t row = path[path.size() - 3];
    const std::size_t cell = path[path.size() - 2];
    if (!table || row >= table->rows.size() || cell >= table->rows[row].cells.size())
        return std::nullopt;
    const auto language = cell_language(table->rows[row].cells[cell], *session.document.styles);
    auto result = table_formula_eval(*table, *session.document.styles,
                                     language ? std::optional<std::string_view>(*language) : std::nullopt, row, cell,
                                     base::trim_whitespace(instr));
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

Result<void> update_fields(Session& session)
{
    // Sequence numbers come first, so that bookmark texts read further down are taken from
    // renumbered captions.
    TRY(update_sequence_fields(session));
    std::unordered_map<std::string, ShownPage> pages;
    {
        // The section list holds good while the body's blocks stay in place, so it is confined to
        // this scope and gone before any later step can move them.
        const BodySections sections(session.document);
        for (const auto& bookmark : doc::bookmark_list(session.document))
            pages.emplace(bookmark.name, shown_page_at(session, bookmark.pos, sections));
    }
    for (const auto& path : doc::story_paragraph_paths(session.document, kBody)) {
        const auto* paragraph = doc::paragraph_at(session.document, kBody, path);
        if (!paragraph || paragraph->objects().empty())
            continue;
        std::vector<std::pair<std::size_t, std::string>> results;
        const auto& objects = paragraph->objects();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto* field = as_field(objects[i]);
            if (!field || field->locked)
                continue;
            // A formula that cannot be computed keeps its old result; it is not tried as a named
            // field.
            if (base::trim_whitespace(field->instr).starts_with("=")) {
                if (auto value = table_formula_result(session, path, field->instr))
                    results.emplace_back(i, std::move(*value));
                continue;
            }
            if (auto result = simple_field_result(session, *field, pages))
                results.emplace_back(i, std::move(*result));
        }
        // Fields without a new value are left as they were, including their dirty flag.
        if (results.empty())
            continue;
        auto writable = TRY(doc::paragraph_mut_at(session.document, kBody, path));
        auto edit = writable->edit();
        for (auto& [index, text] : results) {
            if (auto* field = std::get_if<doc::InlineObject::Field>(&edit.objects()[index].value)) {
                field->result = std::move(text);
                field->dirty = false;
            }
        }
    }
    TRY(refresh_citations(session));
    TRY(update_reference_lists(session));
    // The table of contents is rebuilt last, after the steps above have changed the body.
    TRY(rebuild_toc(session, std::nullopt));
    return {};
}

std::span<const CommandSpec> references_command_list() { return kReferenceCommands; }

}
