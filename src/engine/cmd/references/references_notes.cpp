/*
 * Inserts footnotes and endnotes, sets their numbering and placement, converts one kind into the
 * other, steps the caret through their references and lists them. A note is a document part
 * holding its own story, plus a NoteRef object that carries the part's id and stands both in the
 * text and at the head of the note. Numbering options live on two levels, the document settings
 * and each section's properties, and a change made for the document clears the same options in the
 * sections. The commands check their parameters before they touch the document.
 */
#include "engine/cmd/references/references.h"
#include "engine/cmd/references/references_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/story_walks.h"
#include "doc/edit/fragment.h"
#include "doc/lists/numbering.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/availability.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_formula.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/field_results.h"
#include "layout/run_preparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace calvera::engine {

// --- Notes ----------------------------------------------------------------------------------------

namespace {

// Trims the mark, then copies it scalar by scalar, leaving out the control ranges below 0x20 and
// 0x7F to 0x9F. The limit of ten counts kept scalars, not bytes or dropped ones, and each step
// moves by the decoded length, so a multi-byte character is never cut in half. An empty or
// all-control mark comes out empty.
std::string clean_note_mark(std::string_view given)
{
    std::string kept;
    std::size_t count = 0;
    const std::string_view trimmed = base::trim_whitespace(given);
    for (std::size_t i = 0; i < trimmed.size() && count < 10;) {
        const auto d = base::utf8::decode(trimmed, i);
        if (!(d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F))) {
            kept.append(trimmed.substr(i, d.length));
            ++count;
        }
        i += d.length;
    }
    return kept;
}

// The part has to come first, because the reference carries its id. The same reference object then
// goes to the head of the note and into the text, so both show the same kind, id and mark. The
// caret ends up in the new note, after its text.
[[nodiscard]] Result<json::Value> insert_note(Session& session, const json::Value& params, doc::NoteKind kind)
{
    const bool foot = kind == doc::NoteKind::Footnote;
    const std::string text(param_str(params, "text").value_or(""));
    const std::string mark = clean_note_mark(param_str(params, "mark").value_or(""));
    const std::uint32_t id = TRY(doc::add_part(session.document, foot ? doc::PartKind::Footnote : doc::PartKind::Endnote, {}));
    doc::CharProps ref_props;
    ref_props.style = foot ? "FootnoteReference" : "EndnoteReference";
    const doc::InlineObject reference(doc::InlineObject::NoteRef{kind, id, mark});
    doc::Paragraph note = styled_paragraph("", foot ? "FootnoteText" : "EndnoteText");
    TRY(doc::insert_object_in_paragraph(note, 0, reference, ref_props));
    TRY(append_text(note, " " + text));
    // Taken before the paragraph is moved into the block list. With the text "abc" it is 7: three
    // bytes for the reference object, one for the space, three for the letters.
    const std::uint64_t end = note.text().size();
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(std::move(note))));
    TRY(doc::set_story_blocks(session.document, doc::StoryRef::part(id), std::move(blocks)));
    // The selection still names the place in the text here; it moves into the note only once the
    // reference is in.
    const doc::Pos at = TRY(insertion_point(session));
    TRY(doc::insert_object_at(session.document, at, reference, ref_props));
    session.selection = selection_caret(doc::Pos{doc::StoryRef::part(id), {0}, end});
    return json::Value::object({{"id", id}});
}

}

[[nodiscard]] Result<json::Value> insert_footnote(Session& session, const json::Value& params)
{
    return insert_note(session, params, doc::NoteKind::Footnote);
}
[[nodiscard]] Result<json::Value> insert_endnote(Session& session, const json::Value& params)
{
    return insert_note(session, params, doc::NoteKind::Endnote);
}

namespace {

// A missing parameter gives an empty optional, which callers read as "leave as it is"; a name that
// is no number format is an error, so a misspelling isn't taken for a missing value.
[[nodiscard]] Result<std::optional<doc::NumFormat>> note_format_param(const json::Value& params, std::string_view key)
{
    const auto name = param_str(params, key);
    if (!name)
        return std::optional<doc::NumFormat>();
    const auto format = json::enum_from_name<doc::NumFormat>(*name);
    if (!format)
        return tl::make_unexpected(CommandError::bad_params("unknown number format " + std::string(*name)));
    return format;
}

// The enum values index the name tables directly, so each table has to keep the order of its enum.
json::Value note_settings_json(const layout::NoteSettings& settings)
{
    return json::Value::object({{"start", settings.start},
                                {"format", json::Enum<doc::NumFormat>::names[static_cast<std::size_t>(settings.format)]},
                                {"position", json::Enum<doc::NotePos>::names[static_cast<std::size_t>(settings.position)]},
                                {"restart", json::Enum<doc::NoteRestart>::names[static_cast<std::size_t>(settings.restart)]}});
}

// Reads and checks all the options first, so a refused call leaves the document as it was. Then it
// writes them to the chosen scope and answers with the settings in force for both kinds at the
// caret's section. A call without options changes nothing and only reports.
[[nodiscard]] Result<json::Value> note_options(Session& session, const json::Value& params)
{
    const auto footnote_format = TRY(note_format_param(params, "footnoteFormat"));
    const auto endnote_format = TRY(note_format_param(params, "endnoteFormat"));
    const std::string_view kind_name = param_str(params, "kind").value_or("footnote");
    if (kind_name != "footnote" && kind_name != "endnote")
        return tl::make_unexpected(CommandError::bad_params("unknown `kind` " + std::string(kind_name) + "; use footnote or endnote"));
    const bool foot = kind_name == "footnote";
    std::optional<doc::NotePos> pos;
    if (const auto name = param_str(params, "pos")) {
        pos = json::enum_from_name<doc::NotePos>(*name);
        // The comparison rests on the order of NotePos: the footnote places run up to BeneathText,
        // the endnote places start at SectEnd. A new value must be put on the right side of that
        // border.
        const bool fits = pos && (foot ? *pos <= doc::NotePos::BeneathText : *pos >= doc::NotePos::SectEnd);
        if (!fits)
            return tl::make_unexpected(CommandError::bad_params("`pos` " + std::string(*name) + " doesn't apply here; use " +
                                                                (foot ? "pageBottom or beneathText" : "sectEnd or docEnd")));
    }
    std::optional<doc::NoteRestart> restart;
    if (const auto name = param_str(params, "numRestart")) {
        restart = json::enum_from_name<doc::NoteRestart>(*name);
        // An unknown name leaves `restart` empty, which doesn't equal EachPage, so it passes on to
        // the next check and gets that message.
        if (restart == doc::NoteRestart::EachPage && !foot)
            return tl::make_unexpected(CommandError::bad_params("endnotes can't start again on each page"));
        if (!restart)
            return tl::make_unexpected(CommandError::bad_params("unknown `numRestart` " + std::string(*name) +
                                                                "; use continuous, eachSect or eachPage"));
    }
    const auto num_format = TRY(note_format_param(params, "numFmt"));
    std::optional<std::uint32_t> start;
    // Rounded to the nearest whole number, then held between 1 and 32767: 2.5 gives 3, 0 gives 1
    // and 40000 gives 32767.
    if (const auto value = param_f32(params, "numStart"))
        start = static_cast<std::uint32_t>(std::clamp(std::round(static_cast<double>(*value)), 1.0, 32767.0));
    const std::string_view scope = param_str(params, "scope").value_or("document");
    if (scope != "document" && scope != "section")
        return tl::make_unexpected(CommandError::bad_params("unknown `scope` " + std::string(scope) + "; use document or section"));

    auto& doc = session.document;
    // Overwrites just the options that were given. `with_format` is false for the document
    // settings, whose number format is kept in a separate field beside the note properties.
    const auto apply = [&](doc::NoteProps& props, bool with_format) {
        if (pos)
            props.pos = pos;
        if (restart)
            props.numRestart = restart;
        if (start)
            props.numStart = start;
        if (with_format && num_format)
            props.numFmt = num_format;
    };
    // The counterpart for a change to the whole document: the options just given are emptied in a
    // section, so no section keeps its own value for them. Options that weren't given stay as the
    // section has them.
    const auto clear = [&](doc::NoteProps& props) {
        if (pos)
            props.pos.reset();
        if (restart)
            props.numRestart.reset();
        if (start)
            props.numStart.reset();
        if (num_format)
            props.numFmt.reset();
    };
    // Runs `fn` on the section properties in scope. A section is known by the block it ends at, so
    // it starts one past the end of the one before. With sections ending at blocks 4 and 9 and a
    // selection in blocks 5 to 6, the first covers 0 to 4 and is skipped, the second covers 5 to 9
    // and is changed. A selection outside the body has no block to compare, so all sections count
    // as touched.
    const auto for_sections = [&](auto&& fn) -> Result<void> {
        const auto sections = doc::section_list(doc);
        const auto [a, b] = selection_range(session.selection);
        const std::size_t lo = a.path.empty() ? 0 : a.path[0];
        const std::size_t hi = b.path.empty() ? 0 : b.path[0];
        const bool whole = scope == "document";
        std::size_t previous_end = 0;
        for (std::size_t s = 0; s < sections.size(); ++s) {
            const std::size_t first = s == 0 ? 0 : previous_end + 1;
            previous_end = sections[s].block;
            const bool touched = whole || (sections[s].block >= lo && first <= hi) || !a.story.is_body();
            if (!touched)
                continue;
            // The last section's properties belong to the document itself; those of an earlier one
            // sit in the paragraph that ends it and are reached through an edit of that paragraph.
            if (s + 1 == sections.size()) {
                fn(doc.lastSection);
            } else {
                auto paragraph = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(sections[s].block)}));
                auto edit = paragraph->edit();
                if (edit.section())
                    fn(*edit.section());
            }
        }
        return {};
    };
    if (pos || restart || num_format || start) {
        if (scope == "section") {
            TRY(for_sections([&](doc::SectionProps& section) { apply(foot ? section.footnotePr : section.endnotePr, true); }));
        } else {
            auto& settings = doc.settings.make_mut();
            apply(foot ? settings.footnotePr : settings.endnotePr, false);
            if (num_format)
                (foot ? settings.footnoteFormat : settings.endnoteFormat) = *num_format;
            TRY(for_sections([&](doc::SectionProps& section) { clear(foot ? section.footnotePr : section.endnotePr); }));
        }
    }
    // These two go by neither `kind` nor `scope` and write the document's format alone. Coming
    // after `numFmt`, they win when both name the document format of the same kind.
    if (footnote_format)
        doc.settings.make_mut().footnoteFormat = *footnote_format;
    if (endnote_format)
        doc.settings.make_mut().endnoteFormat = *endnote_format;
    // With the caret in a note or another story outside the body, the answer describes the section
    // that holds block 0.
    const std::size_t caret_block = session.selection.focus.story.is_body() && !session.selection.focus.path.empty()
                                        ? session.selection.focus.path[0]
                                        : 0;
    const doc::SectionProps section = section_holding_block(doc, caret_block);
    const auto& settings = *doc.settings;
    return json::Value::object(
        {{"footnote", note_settings_json(layout::note_settings_for_section(doc, section, layout::NoteKindIndex::Footnote))},
         {"endnote", note_settings_json(layout::note_settings_for_section(doc, section, layout::NoteKindIndex::Endnote))},
         {"footnoteFormat", json::Enum<doc::NumFormat>::names[static_cast<std::size_t>(settings.footnoteFormat)]},
         {"endnoteFormat", json::Enum<doc::NumFormat>::names[static_cast<std::size_t>(settings.endnoteFormat)]}});
}

}

// For "swap" both flags go into one call. Two conversions in a row wouldn't do: the second would
// also catch the notes the first had just changed.
[[nodiscard]] Result<json::Value> convert_notes(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kConvertNotesParams)));
    // The dereference relies on `to` being declared as required.
    const std::string_view value = *params.text("to");
    bool to_end = false;
    bool to_foot = false;
    if (value == "endnote" || value == "endnotes")
        to_end = true;
    else if (value == "footnote" || value == "footnotes")
        to_foot = true;
    else if (value == "swap")
        to_end = to_foot = true;
    else
        return tl::make_unexpected(
            CommandError::bad_params("unknown `to` " + json::Value(value).to_compact() + "; use endnote, footnote or swap"));
    return json::Value::object({{"converted", doc::convert_notes(session.document, to_end, to_foot)}});
}

// Gathers the positions of the references in the body's paragraphs, of footnotes and endnotes
// alike, and puts the caret at the first one after the focus. Past the last it goes round to the
// first; with no references the selection stays put.
[[nodiscard]] Result<json::Value> next_footnote(Session& session, const json::Value&)
{
    std::vector<doc::Pos> refs;
    for (const auto& path : doc::story_paragraph_paths(session.document, kBody)) {
        const auto* paragraph = doc::paragraph_at(session.document, kBody, path);
        if (!paragraph)
            continue;
        const auto offsets = object_char_offsets(*paragraph);
        for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
            if (std::holds_alternative<doc::InlineObject::NoteRef>(paragraph->objects()[i].value))
                refs.push_back(doc::Pos{kBody, path, offsets[i]});
        }
    }
    if (!refs.empty()) {
        const doc::Pos& focus = session.selection.focus;
        const auto next = std::find_if(refs.begin(), refs.end(), [&](const doc::Pos& p) { return pos_before(focus, p); });
        session.selection = selection_caret(next == refs.end() ? refs.front() : *next);
    }
    return selection_to_json(session);
}

// Walks the document's parts, not the references in the text, so the list follows the order of the
// parts, and a note counts whether or not a reference to it stands in the body.
[[nodiscard]] Result<json::Value> list_notes(Session& session, const json::Value&)
{
    auto out = json::Value::array();
    for (const auto& [id, part] : *session.document.parts) {
        if (part.kind != doc::PartKind::Footnote && part.kind != doc::PartKind::Endnote)
            continue;
        out.push(json::Value::object(
            {{"id", id},
             {"kind", part.kind == doc::PartKind::Footnote ? "footnote" : "endnote"},
             {"text", doc::story_plain_text(session.document, doc::StoryRef::part(id), doc::PlainTextMode::Visible)}}));
    }
    return out;
}

// Shared with the citation list, whose records the reference lists keep.
Result<json::Value> references_note_options(Session& session, const json::Value& params) { return note_options(session, params); }

}
