/*
 * Turns a field's instruction into the text layout draws, either computed from the page's context
 * or copied from the stored result. The instruction is cut into words first; the first word names
 * the field, and a `\*` switch may name a number format that overrides the context's own. Page
 * references look up a bookmark in the context, while style references walk the body's paragraphs
 * backwards and then forwards from the field's position. When a lookup in the context cannot be
 * made, the stored result is shown, but a style search that finds nothing shows a fixed message.
 * The digest for the cache key reruns the same style search, so it changes with the text drawn.
 */
#include "layout/para/field_results.h"

#include "base/utf8.h"
#include "doc/block.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "layout/para/sip_hash.h"

#include <unicode/uchar.h>

#include <array>
#include <vector>

namespace calvera::layout {

namespace {

namespace utf8 = base::utf8;

// The instruction cut at Unicode white space; empty pieces are skipped.
std::vector<std::string_view> instruction_words(std::string_view text)
{
    // The pieces are views into `text`, not copies. They are valid only while it lives, and
    // style_ref_argument uses their addresses to find their offsets.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = utf8::decode(text, i);
        // Bytes that do not decode count as part of a word, so a damaged character never splits
        // one.
        if (d.valid && base::is_unicode_whitespace(d.scalar)) {
            if (i > start)
                words.push_back(text.substr(start, i - start));
            i += d.length;
            start = i;
            continue;
        }
        i += d.length;
    }
    // The last word has no white space after it to close it, so it is added here.
    if (text.size() > start)
        words.push_back(text.substr(start));
    return words;
}

bool is_unicode_alnum(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC))
        return true;
    // Number characters need not be alphabetic in Unicode, so the three number categories are
    // tested apart.
    const auto type = u_charType(cp);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool ascii_fold_equal(std::string_view a, std::string_view b) { return base::equals_ignore_ascii_case(a, b); }

std::optional<doc::NumFormat> format_of_word(std::string_view word)
{
    using F = doc::NumFormat;
    struct Row {
        std::string_view word;
        F format;
    };
    // Case-sensitive: these are the spellings the switches are written in, and e.g. "ARABIC" is not one.
    static constexpr std::array<Row, 14> kRows = {{
        {"Arabic", F::Decimal},
        {"arabic", F::Decimal},
        {"ROMAN", F::UpperRoman},
        {"Roman", F::UpperRoman},
        {"roman", F::LowerRoman},
        {"ALPHABETIC", F::UpperLetter},
        {"Alphabetic", F::UpperLetter},
        {"alphabetic", F::LowerLetter},
        {"Ordinal", F::Ordinal},
        {"ordinal", F::Ordinal},
        {"CardText", F::CardinalText},
        {"cardtext", F::CardinalText},
        {"OrdText", F::OrdinalText},
        {"ordtext", F::OrdinalText},
    }};
    // Exact spellings come first, because case carries meaning here: "ROMAN" gives upper-case
    // numerals and "roman" lower-case ones. The Chinese names below are matched in any ASCII case.
    for (const auto& row : kRows) {
        if (row.word == word)
            return row.format;
    }
    if (ascii_fold_equal(word, "ChineseNum1"))
        return F::ChineseCountingThousand;
    if (ascii_fold_equal(word, "ChineseNum2"))
        return F::ChineseLegalSimplified;
    if (ascii_fold_equal(word, "ChineseNum3"))
        return F::IdeographDigital;
    return std::nullopt;
}

std::string format_number(std::uint32_t value, std::optional<doc::NumFormat> format_switch, doc::NumFormat fallback)
{
    return doc::format_list_number(format_switch.value_or(fallback), value);
}

// A backslash, "p" or "P", and then the end of the instruction or a character that is not a letter
// or digit: "\pages" and "\p2" are other switches.
bool has_position_switch(std::string_view instruction)
{
    // Written as `i + 1 < size` so that the next character can be read and an empty instruction
    // does not wrap below zero.
    for (std::size_t i = 0; i + 1 < instruction.size(); ++i) {
        if (instruction[i] != '\\' || (instruction[i + 1] != 'p' && instruction[i + 1] != 'P'))
            continue;
        const std::size_t after = i + 2;
        if (after >= instruction.size())
            return true;
        const auto d = utf8::decode(instruction, after);
        if (!d.valid || !is_unicode_alnum(d.scalar))
            return true;
    }
    return false;
}

FieldText stored(std::string_view result) { return FieldText{std::string(result), false}; }

std::optional<FieldText> page_ref_text(std::string_view instruction, const std::vector<std::string_view>& words,
                                       const FieldContext& context, std::optional<doc::NumFormat> format_switch)
{
    if (words.size() < 2)
        return std::nullopt;
    // A switch written against the name is cut off and quotes are stripped: `"intro"\h` becomes
    // `intro`. A word that starts with a backslash leaves an empty name, which counts as no
    // bookmark.
    std::string_view name = words[1];
    if (auto slash = name.find('\\'); slash != std::string_view::npos)
        name = name.substr(0, slash);
    while (!name.empty() && name.front() == '"')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == '"')
        name.remove_suffix(1);
    // A `\p` switch asks for a relative position rather than a plain number, so nothing is
    // computed and the caller falls back to the stored result.
    if (name.empty() || has_position_switch(instruction))
        return std::nullopt;
    const auto found = context.bookmark_pages.find(std::string(name));
    if (found == context.bookmark_pages.end())
        return std::nullopt;
    // The page number carries the format kept with its bookmark, which applies unless the
    // instruction has a format switch of its own.
    return FieldText{format_number(found->second.page, format_switch, found->second.format), true};
}

// The style argument of a STYLEREF instruction: a quoted name (which may hold spaces) or the word
// after the field name.
std::string_view style_ref_argument(std::string_view instruction)
{
    const auto words = instruction_words(instruction);
    if (words.size() < 2)
        return {};
    // The word is a view into the instruction, so the pointer difference is its offset. Going back
    // to the whole instruction lets a quoted name run past the spaces at which the words were cut.
    const std::size_t at = static_cast<std::size_t>(words[1].data() - instruction.data());
    std::string_view rest = instruction.substr(at);
    // `rest` has at least one character, since instruction_words yields no empty pieces.
    if (rest.front() == '"') {
        rest.remove_prefix(1);
        // Without a closing quote, find gives npos and the name runs to the end of the
        // instruction.
        return rest.substr(0, rest.find('"'));
    }
    return words[1];
}

const doc::Style* style_for_argument(const doc::StyleSheet& sheet, std::string_view argument)
{
    // Only a single digit from 1 to 9 means a heading level; "10" or "0" is looked up as an
    // ordinary style name.
    if (argument.size() == 1 && argument[0] >= '1' && argument[0] <= '9') {
        // Heading levels by their built-in names; the id of an imported sheet ("Heading1") may differ
        // from ours, its display name does not.
        const std::string id = std::string("Heading") + argument[0];
        if (const auto* style = doc::style_by_exact_id(sheet, id))
            return style;
        return doc::style_by_id(sheet, std::string("heading ") + argument[0]);
    }
    return doc::style_by_id(sheet, argument);
}

}

std::string field_instruction_name(std::string_view instruction)
{
    const auto words = instruction_words(instruction);
    if (words.empty())
        return {};
    std::string_view word = words.front();
    // An instruction whose first word is nothing but "=" signs ends with an empty name and so
    // matches no known field.
    while (!word.empty() && word.front() == '=')
        word.remove_prefix(1);
    std::string name(word);
    for (char& c : name)
        c = base::ascii_upper(c);
    return name;
}

std::optional<doc::NumFormat> field_number_format(std::string_view instruction)
{
    const auto words = instruction_words(instruction);
    // The switch must stand as a word of its own. In `PAGE \* MERGEFORMAT \* roman` the first
    // switch names no number format, so the loop goes on and the second gives lower-case Roman
    // numerals.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] != "\\*")
            continue;
        if (i + 1 >= words.size())
            return std::nullopt;
        ++i;  // the format word is consumed whether or not it names a format
        if (auto format = format_of_word(words[i]))
            return format;
    }
    return std::nullopt;
}

FieldText layout_field_text(std::string_view instruction, std::string_view stored_result,
                            const FieldContext& context, std::uint32_t page)
{
    const std::string name = field_instruction_name(instruction);
    const auto format_switch = field_number_format(instruction);
    using F = doc::NumFormat;
    if (name == "PAGE")
        return {format_number(page, format_switch, context.page_format), true};
    if (name == "NUMPAGES")
        return {format_number(context.total_pages, format_switch, F::Decimal), true};
    if (name == "SECTIONPAGES")
        return {format_number(context.section_pages, format_switch, F::Decimal), true};
    if (name == "SECTION")
        return {format_number(context.section_number, format_switch, F::Decimal), true};
    if (name == "PAGEREF") {
        // An empty optional means the page could not be worked out: no name, a `\p` switch or an
        // unknown bookmark.
        if (auto text = page_ref_text(instruction, instruction_words(instruction), context, format_switch))
            return *std::move(text);
        return stored(stored_result);
    }
    if (name == "STYLEREF") {
        // Both are needed: the document to search and the place to search from.
        if (context.paragraph_position && context.document)
            return {style_ref_text(*context.document, instruction, *context.paragraph_position), true};
        return stored(stored_result);
    }
    // A document property only fills in for a missing result; text already stored in one of these
    // fields wins over the property.
    if (stored_result.empty()) {
        if (name == "TITLE")
            return {context.title, true};
        if (name == "AUTHOR")
            return {context.author, true};
        if (name == "FILENAME")
            return {context.file_name, true};
    }
    return stored(stored_result);
}

std::string style_ref_text(const doc::Document& document, std::string_view instruction, const doc::Pos& position)
{
    const std::string_view argument = style_ref_argument(instruction);
    const doc::Style* style = argument.empty() ? nullptr : style_for_argument(*document.styles, argument);
    // A missing argument, an unknown style or a style that is not a paragraph style all end in the
    // same message, before any paragraph is visited.
    if (!style || style->kind != doc::StyleKind::Paragraph)
        return std::string(kStyleRefNoMatch);

    const auto paths = doc::story_paragraph_paths(document, doc::StoryRef::body());
    auto matches = [&](const doc::BlockPath& path) -> const doc::Paragraph* {
        const auto* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        // Ids are compared rather than names, so the argument is resolved to a style once and not
        // for each paragraph.
        if (paragraph && doc::paragraph_style_id(paragraph->props()) == style->id)
            return paragraph;
        return nullptr;
    };
    // From the field's own paragraph back to the start, then forward from it. A field outside the
    // body (a header, a note) has no place among the body paragraphs and searches from the start.
    std::size_t here = 0;
    bool found_here = false;
    if (position.story.is_body()) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (paths[i] == position.path) {
                here = i;
                found_here = true;
                break;
            }
        }
    }
    if (found_here) {
        // The decrement sits in the condition so that the unsigned index stops after 0 instead of
        // wrapping. With `here` at 2 it visits 2, 1 and 0, so the field's own paragraph is tried
        // first.
        for (std::size_t i = here + 1; i-- > 0;) {
            if (const auto* paragraph = matches(paths[i]))
                return doc::visible_text(*paragraph);
        }
    }
    // Starts just past the paragraphs already tried, or at 0 when the field's place was not found.
    for (std::size_t i = found_here ? here + 1 : 0; i < paths.size(); ++i) {
        if (const auto* paragraph = matches(paths[i]))
            return doc::visible_text(*paragraph);
    }
    return std::string(kStyleRefNoMatch);
}

std::uint64_t styleref_hash(const FieldContext& context, const doc::Paragraph& paragraph)
{
    if (!context.paragraph_position || !context.document)
        return 0;
    SipHasher13 hasher;
    // Only STYLEREF fields feed the digest. A paragraph without one still gets a nonzero value, as
    // long as the context has a position and a document.
    for (const auto& object : paragraph.objects()) {
        const auto* field = std::get_if<doc::InlineObject::Field>(&object.value);
        if (!field || field_instruction_name(field->instr) != "STYLEREF")
            continue;
        hasher.write_text(style_ref_text(*context.document, field->instr, *context.paragraph_position));
    }
    const std::uint64_t digest = hasher.finish();
    // A digest that happens to be 0 is moved to 1, because 0 is kept for "not applicable".
    return digest == 0 ? 1 : digest;
}

}
