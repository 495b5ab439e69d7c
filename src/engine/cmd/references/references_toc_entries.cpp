// The entries of a table of contents: the headings, outline levels and TC fields it lists, the
// instruction it is built from, and the bookmarks its links go to.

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
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/field_results.h"
#include "layout/run_preparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace calvera::engine {

namespace {

// Bounds the members of "styleLevels" that are examined, not the ones kept, so entries skipped for
// a bad level or name use up the allowance too.
constexpr std::size_t kMaxTocStyleLevels = 64;
// Counted in decoded characters rather than bytes, and before quotes, commas, backslashes and
// outer blanks are dropped.
constexpr std::size_t kMaxTocStyleNameChars = 64;

// The clamp happens in 64 bits before narrowing: 256 becomes 9, where narrowing first would have
// made it 0.
std::uint8_t clamp_level(std::uint64_t value) { return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(value, 1, 9)); }

}

std::string build_toc_instruction(const json::Value& params)
{
    const auto flag = [&](std::string_view key) { return param_bool(params, key); };
    std::uint64_t n = 3;
    if (const auto given = level_count_param(params, "levels"))
        n = clamp_level(*given);
    const std::string range = "\"1-" + std::to_string(n) + "\"";
    std::string out = "TOC";
    if (flag("headingStyles") != std::optional<bool>(false))
        out += " \\o " + range;
    if (flag("hyperlinks") != std::optional<bool>(false))
        out += " \\h";
    out += " \\z";
    if (flag("outlineLevels") != std::optional<bool>(false))
        out += " \\u";
    if (flag("tcFields") == std::optional<bool>(true))
        out += " \\f \\l " + range;
    // Hiding page numbers wins over their alignment. With no numbers shown, the separator set by
    // \p would have nothing to separate, so the two switches are never written together.
    if (flag("pageNumbers") == std::optional<bool>(false))
        out += " \\n " + range;
    else if (flag("rightAlign") == std::optional<bool>(false))
        out += " \\p \" \"";
    if (const json::Value* levels = param_member(params, "styleLevels"); levels && levels->is_object()) {
        std::vector<std::pair<std::string, std::uint64_t>> items;
        std::size_t looked_at = 0;
        for (const auto& member : *levels->as_object()) {
            // The field code holds the list whole, so only so many styles, each of a name no
            // longer than a style name in the style sheet, go into it.
            if (looked_at++ == kMaxTocStyleLevels)
                break;
            const auto& value = member.value;
            const auto level = value.as_u64();
            // A level that does not read as an unsigned whole number drops only its own pair.
            if (!value.is_number() || !level)
                continue;
            std::string cleaned;
            std::size_t chars = 0;
            const std::string_view name = member.key;
            // Stepping by whole characters keeps the cut at the length limit from splitting a
            // multi-byte sequence.
            for (std::size_t at = 0; at < name.size() && chars < kMaxTocStyleNameChars; ++chars) {
                const std::size_t length = base::utf8::decode(name, at).length;
                const std::string_view piece = name.substr(at, length);
                at += length;
                // A quote, a comma or a backslash would end the switch's argument or a pair of it.
                if (piece != "\"" && piece != "," && piece != "\\")
                    cleaned += piece;
            }
            cleaned = std::string(base::trim_whitespace(cleaned));
            // A name made only of blanks and separators is empty by now and would leave a pair
            // without a style, so it is left out.
            if (!cleaned.empty())
                items.emplace_back(std::move(cleaned), clamp_level(*level));
        }
        // Sorting makes the instruction independent of the member order. Names that clean to the
        // same text, such as "A,b" and "Ab", keep their relative order, and collect_toc_entries
        // uses the first of them.
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (!items.empty()) {
            std::string joined;
            // Title at 1 and Quote at 2 come out as \t "Quote,2,Title,1", the flat list of pairs
            // that collect_toc_entries splits again.
            for (const auto& [name, level] : items)
                joined += (joined.empty() ? "" : ",") + name + "," + std::to_string(level);
            out += " \\t \"" + joined + "\"";
        }
    }
    return out;
}

// Reads the level from the style id alone, without consulting the style sheet. "Heading2" and
// "Heading 2" both give 2; "Heading10" gives none because only 1 to 9 count.
std::optional<std::uint8_t> heading_level_from_style_id(const doc::ParaProps& props)
{
    if (!props.style)
        return std::nullopt;
    const std::string_view id = props.style.view();
    if (id.size() <= 6 || !id.starts_with("Heading"))
        return std::nullopt;
    const auto level = doc::parse_small_number(base::trim_whitespace(id.substr(7)));
    if (!level || *level < 1 || *level > 9)
        return std::nullopt;
    return level;
}

std::vector<TocEntry> collect_toc_entries(const doc::Document& doc, const doc::FieldInstruction& toc)
{
    std::optional<std::pair<std::uint8_t, std::uint8_t>> by_heading;
    if (const auto* o = doc::find_switch(toc, U'o')) {
        // A bare \o, or one whose range cannot be read, covers all nine levels. Without \o,
        // by_heading stays empty and heading styles are not consulted.
        by_heading = std::pair<std::uint8_t, std::uint8_t>{1, 9};
        if (o->arg) {
            if (auto r = doc::parse_level_range(*o->arg))
                by_heading = r;
        }
    }
    std::vector<std::pair<std::string, std::uint8_t>> style_levels;
    if (const auto* t = doc::find_switch(toc, U't'); t && t->arg) {
        std::vector<std::string> pieces;
        std::string current;
        for (char c : *t->arg) {
            if (c == ',' || c == ';') {
                pieces.emplace_back(base::trim_whitespace(current));
                current.clear();
            } else {
                current += c;
            }
        }
        // The last piece has no separator after it, so it is added once the loop has ended.
        pieces.emplace_back(base::trim_whitespace(current));
        // Pieces are taken two at a time; a trailing name without a level is ignored, so
        // "Quote,2,Title" yields only Quote at 2.
        for (std::size_t k = 0; k + 1 < pieces.size(); k += 2) {
            if (const auto level = doc::parse_small_number(pieces[k + 1]))
                style_levels.emplace_back(pieces[k], clamp_level(*level));
        }
    }
    const bool by_outline = doc::has_switch(toc, U'u');
    // Without \f no TC field is listed; a bare \f lists those of every type, and an argument
    // restricts them to that type, ignoring ASCII case.
    const auto* f = doc::find_switch(toc, U'f');
    std::optional<std::string> tc_type;
    if (f && f->arg)
        tc_type = base::to_ascii_lower(*f->arg);
    std::pair<std::uint8_t, std::uint8_t> tc_levels{1, 9};
    if (const auto* l = doc::find_switch(toc, U'l'); l && l->arg) {
        if (auto r = doc::parse_level_range(*l->arg))
            tc_levels = *r;
    }
    // The upper end of the \o range also caps direct outline levels; without \o the cap is 9.
    const std::uint8_t hi = by_heading ? by_heading->second : 9;

    std::vector<TocEntry> out;
    // Shared by the whole walk, since each label depends on the numbered paragraphs before it. It
    // must be advanced before any test that skips a paragraph.
    doc::ListCounters counters;
    for (std::size_t b = 0; b < doc.body.size(); ++b) {
        const auto* paragraph = doc.body[b]->paragraph();
        if (!paragraph)
            continue;
        const std::string_view sid = doc::paragraph_style_id(paragraph->props());
        // The label is counted for every numbered paragraph, so entries show the numbers the text has.
        std::optional<doc::ListLabel> label;
        std::optional<doc::NumRef> numbering = paragraph->props().numbering;
        if (!numbering) {
            // There is no early exit: the last style in the chain that sets numbering wins.
            for (const auto& style : doc::style_chain(*doc.styles, sid)) {
                if (style->para.numbering)
                    numbering = style->para.numbering;
            }
        }
        // A direct reference to list 0 is still a reference, so it keeps the style's numbering
        // from being looked up and leaves the paragraph without a label.
        if (numbering && numbering->num != 0)
            label = doc::list_label(counters, *doc.numbering, numbering->num, numbering->level);
        // Keeps a table of contents from listing its own lines. The test comes after the label so
        // that a skipped line still advances its list.
        if (sid.starts_with("TOC"))
            continue;
        const doc::BlockPath path{static_cast<std::uint32_t>(b)};
        std::optional<std::uint8_t> level;
        bool excluded = false;
        for (const auto& [name, pair_level] : style_levels) {
            const auto* style = doc::style_by_exact_id(*doc.styles, sid);
            // A pair may give the style's name, in any ASCII case, or its exact id. The first
            // matching pair decides.
            if ((style && base::equals_ignore_ascii_case(style->name, name)) || name == sid) {
                level = pair_level;
                break;
            }
        }
        const auto& direct = paragraph->props().outlineLevel;
        if (!level && by_outline && direct) {
            // Direct outline levels are zero-based, so 2 becomes level 3. A level beyond the cap
            // sets nothing and leaves the paragraph to the heading test below, whereas 9 stands
            // for body text and shuts that test out.
            if (*direct < 9 && *direct + 1 <= hi)
                level = static_cast<std::uint8_t>(*direct + 1);
            else if (*direct == 9)
                excluded = true;
        } else if (by_outline && direct && *direct == 9) {
            excluded = true;
        }
        if (!level && by_heading && !excluded) {
            auto heading = heading_level_from_style_id(paragraph->props());
            if (!heading) {
                // A style not named as a heading can still qualify through its own zero-based
                // outline level.
                if (const auto outline = style_outline_level(*doc.styles, sid))
                    heading = static_cast<std::uint8_t>(*outline + 1);
            }
            if (heading && *heading >= by_heading->first && *heading <= by_heading->second)
                level = heading;
        }
        if (level) {
            std::string text = visible_flat_text(*paragraph);
            // A paragraph without visible text gets no entry of its own, but its TC fields are
            // still looked at below.
            if (!text.empty()) {
                // Only real numbers go in front of the text. A label "2." with a tab suffix turns
                // "Scope" into "2.", a tab and "Scope"; bullets are left off.
                if (label && !label->text.empty() && label->level.format != doc::NumFormat::Bullet &&
                    label->level.format != doc::NumFormat::None) {
                    const std::string_view gap = label->level.suffix == doc::LevelSuffix::Tab     ? "\t"
                                                 : label->level.suffix == doc::LevelSuffix::Space ? " "
                                                                                                  : "";
                    text = label->text + std::string(gap) + text;
                }
                out.push_back({path, std::move(text), leading_form_feeds(*paragraph), static_cast<std::uint8_t>(*level - 1)});
            }
        }
        if (!f)
            continue;
        // Offsets and objects are matched by index, so the loop stops at the shorter of the two.
        const auto offsets = object_char_offsets(*paragraph);
        for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
            const auto* field = as_field(paragraph->objects()[i]);
            if (!field)
                continue;
            const auto tc = doc::parse_field_instruction(field->instr);
            if (tc.name != "TC")
                continue;
            const auto* type = doc::find_switch(tc, U'f');
            // A TC field without \f counts as type "c", so a table with \f c includes it. One
            // whose \f has no argument has the empty type instead.
            const std::string this_type = type ? base::to_ascii_lower(type->arg.value_or("")) : std::string("c");
            if (tc_type && *tc_type != this_type)
                continue;
            // A missing, unreadable or zero level stays 1 and a larger one is capped at 9, before
            // the table's \l range is applied.
            std::uint8_t tc_level = 1;
            if (const auto* l = doc::find_switch(tc, U'l'); l && l->arg) {
                if (const auto v = doc::parse_small_number(*l->arg); v && *v > 0)
                    tc_level = std::min<std::uint8_t>(*v, 9);
            }
            if (tc_level < tc_levels.first || tc_level > tc_levels.second)
                continue;
            const std::string text(tc.args.empty() ? std::string_view() : base::trim_whitespace(tc.args[0]));
            if (!text.empty())
                out.push_back({path, text, offsets[i], static_cast<std::uint8_t>(tc_level - 1)});
        }
    }
    return out;
}

// Reuses the table's collector with a fixed instruction, so link targets follow the same level
// rules and order. Style pairs and TC fields stay out because \t and \f are absent.
std::vector<TocEntry> heading_link_targets(const doc::Document& doc)
{
    return collect_toc_entries(doc, doc::parse_field_instruction("TOC \\o \"1-9\" \\u"));
}

// Returns the first table as an inclusive block range. With the field in block 4, TOC styles in 5
// and 6 and another style in 7, the result is 4 to 6. A block that is not a paragraph also ends
// the run.
std::optional<std::pair<std::size_t, std::size_t>> find_toc(const doc::Document& doc)
{
    for (std::size_t b = 0; b < doc.body.size(); ++b) {
        const auto* paragraph = doc.body[b]->paragraph();
        if (!paragraph || !toc_field_instruction(*paragraph))
            continue;
        std::size_t last = b;
        while (last + 1 < doc.body.size()) {
            const auto* next = doc.body[last + 1]->paragraph();
            const std::string_view id = next ? style_id(*next) : std::string_view();
            if (!next || id.size() < 3 || !id.starts_with("TOC") || id == "TOCHeading")
                break;
            ++last;
        }
        return std::pair{b, last};
    }
    return std::nullopt;
}

// Calling this again for the same place returns the bookmark already there, as long as its start
// mark sits exactly at the offset.
Result<std::string> ensure_heading_bookmark(Session& session, std::size_t block, std::uint64_t off)
{
    const auto* paragraph = body_paragraph(session.document, block);
    if (!paragraph)
        return tl::make_unexpected(CommandError::failed("heading is gone"));
    if (const auto* object = doc::object_at(*paragraph, off)) {
        if (const auto* start = std::get_if<doc::InlineObject::BookmarkStart>(&object->value);
            start && start->name.size() > 3 && start->name.starts_with("_Toc"))
            return start->name;
    }
    // One above the largest number in use, so the new name cannot collide with an existing
    // numbered one.
    const std::string name = numbered_name("_Toc", largest_bookmark_number(session.document, "_Toc") + 1);
    // Taken before the insertion lengthens the text; both the end mark's place and the selection
    // shift are measured in old offsets.
    const std::uint64_t old_end = paragraph->text().size();
    TRY(insert_bookmark_pair(session.document, doc::body_pos(static_cast<std::uint32_t>(block), off), old_end, name));
    // The start mark went in at off and the end mark at old_end. A selection end from off up to
    // old_end moves past the start mark only, and one beyond old_end moves past both. An end at
    // offset 0 stays in front of the start mark.
    for (doc::Pos* end : {&session.selection.anchor, &session.selection.focus}) {
        if (!end->story.is_body() || end->path.size() != 1 || end->path[0] != block)
            continue;
        if (end->off > old_end)
            end->off += 2 * kObjectBytes;
        else if (end->off != 0 && end->off >= off)
            end->off += kObjectBytes;
    }
    return name;
}

// Gives nothing for an unknown name or a lost paragraph, but an empty string for a bookmark that
// covers no visible text.
std::optional<std::string> bookmark_text(const doc::Document& doc, std::string_view name)
{
    for (const auto& bookmark : doc::bookmark_list(doc)) {
        if (bookmark.name != name)
            continue;
        const auto* paragraph = doc::paragraph_at(doc, bookmark.pos.story, bookmark.pos.path);
        if (!paragraph)
            return std::nullopt;
        // The paragraph's end is the fallback when no matching end mark follows in this paragraph,
        // so the text never runs into the next one.
        std::uint64_t end = paragraph->text().size();
        const auto offsets = object_char_offsets(*paragraph);
        for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
            const auto* mark = std::get_if<doc::InlineObject::BookmarkEnd>(&paragraph->objects()[i].value);
            if (mark && mark->name == name && offsets[i] > bookmark.pos.off) {
                end = offsets[i];
                break;
            }
        }
        // The covered text as plain text: field results and other objects' visible text included.
        std::string text;
        std::size_t object = 0;
        // Skips the objects before the bookmark, so that the index names the object behind the
        // first placeholder met in the loop below.
        for (std::size_t i = 0; i < offsets.size() && offsets[i] < bookmark.pos.off; ++i)
            ++object;
        for (std::uint64_t i = bookmark.pos.off; i < end;) {
            // An object occupies one placeholder character in the text. The index advances with
            // every placeholder, including objects that show no text, or later ones would be
            // paired wrongly.
            if (paragraph->text().compare(i, kObjectBytes, doc::kObjectReplacementUtf8) == 0) {
                if (object < paragraph->objects().size())
                    text += doc::object_visible_text(paragraph->objects()[object]);
                ++object;
                i += kObjectBytes;
            } else {
                text += paragraph->text()[i];
                ++i;
            }
        }
        return std::string(base::trim_whitespace(text));
    }
    return std::nullopt;
}

}
