/*
 * Reports what a document carries besides its visible content (comments, tracked changes, author
 * properties, hidden text, headers and footers) and removes the kinds the caller names. The scan
 * resolves each run's formatting through the styles and yields HiddenSpan entries, which serve
 * both the report and the removal. Findings are collected before anything is removed; afterwards
 * the hidden text is scanned again, so the caller sees what is left. Hidden text that the scan
 * can't reach, inside opaque objects or through table styles, is reported separately and never
 * removed here. Spans hold block paths and byte offsets, so they are valid only until the document
 * changes.
 */
#include "engine/cmd/file/inspect_document.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/block.h"
#include "doc/edit/range_edit.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/props/resolve.h"
#include "doc/props/resolved.h"
#include "doc/story.h"
#include "doc/styles/table_style.h"
#include "doc/table.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <set>

namespace calvera::engine {

namespace {

using json::Value;
using IO = doc::InlineObject;

// Limits the spans written to JSON, not the work: removal goes through the full list, and
// "hiddenCount" and "truncated" tell the caller when the list was cut.
constexpr std::size_t kMaxListedSpans = 1000;
// Limits the listing only; notes beyond it are still removed from the document.
constexpr std::size_t kMaxRemovedNotes = 1000;
constexpr std::size_t kMaxNoteTextChars = 1000;
constexpr std::size_t kMaxTableDepth = 32;
// The three bytes that hold an inline object's place in a paragraph's text. The object itself is
// looked up with doc::object_at at the same byte offset, and only_markers steps by this length.
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

std::string_view story_name(const doc::Document& document, doc::StoryRef story)
{
    if (story.is_body())
        return "body";
    const doc::Part* part = document.parts->get(story.id);
    if (!part)
        return "unknown";
    // Indexed by the numeric value of the part's kind, so the order must stay that of
    // doc::PartKind. A kind beyond the table gives "unknown" instead of reading past its end.
    static constexpr std::array<std::string_view, 6> kNames = {"header",  "footer",  "footnote",
                                                                "endnote", "comment", "textBox"};
    const auto kind = static_cast<std::size_t>(part->kind);
    return kind < kNames.size() ? kNames[kind] : "unknown";
}

// Markers bound a field, control, bookmark, comment or permission range and show nothing
// themselves. Other objects, such as note references and opaque ones, count as content.
bool is_marker(const IO& object)
{
    return std::holds_alternative<IO::FieldStart>(object.value) || std::holds_alternative<IO::FieldEnd>(object.value) ||
           std::holds_alternative<IO::ControlStart>(object.value) ||
           std::holds_alternative<IO::ControlEnd>(object.value) ||
           std::holds_alternative<IO::BookmarkStart>(object.value) ||
           std::holds_alternative<IO::BookmarkEnd>(object.value) ||
           std::holds_alternative<IO::CommentStart>(object.value) ||
           std::holds_alternative<IO::CommentEnd>(object.value) ||
           std::holds_alternative<IO::PermStart>(object.value) || std::holds_alternative<IO::PermEnd>(object.value);
}

// The subset of markers that decides whether a paragraph may be taken out whole and which delete
// function a range needs.
bool is_control_marker(const IO& object)
{
    return std::holds_alternative<IO::ControlStart>(object.value) ||
           std::holds_alternative<IO::ControlEnd>(object.value);
}

// Whether the stretch holds nothing but marker objects (and so no visible content).
bool only_markers(const doc::Paragraph& paragraph, std::uint64_t start, std::uint64_t end)
{
    // Expects start to lie within the text and not after end. An empty stretch passes the loop
    // untouched and gives true, which scan_story relies on for empty paragraphs.
    const std::string_view text = std::string_view(paragraph.text()).substr(start, end - start);
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, 3) != kObjectChar)
            return false;
        // The loop counts within the slice while objects are found by their place in the whole
        // paragraph, hence start + i.
        const IO* object = doc::object_at(paragraph, start + i);
        if (!object || !is_marker(*object))
            return false;
        i += 3;
    }
    return true;
}

bool holds_control_marker(const doc::Paragraph& paragraph, std::uint64_t start, std::uint64_t end)
{
    const std::string_view text = paragraph.text();
    // An object belongs to the range when its first byte does: with end 7, one at offset 4 counts
    // and one at 7 doesn't. Going on from at + 1 is enough, as the placeholder can't begin inside
    // itself.
    for (auto at = text.find(kObjectChar, start); at != std::string_view::npos && at < end;
         at = text.find(kObjectChar, at + 1)) {
        const IO* object = doc::object_at(paragraph, at);
        if (object && is_control_marker(*object))
            return true;
    }
    return false;
}

// Finds the block list that directly holds the paragraph of a path, or null when a step doesn't
// exist or isn't a table. The last index of the path is not checked here.
const doc::BlockList* list_of(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& path)
{
    const doc::BlockList* list = nullptr;
    if (story.is_body()) {
        list = &document.body;
    } else {
        const doc::Part* part = document.parts->get(story.id);
        if (!part)
            return nullptr;
        list = &part->blocks;
    }
    // A path is a run of block, row and cell triples followed by one block index. For {2, 0, 1, 4}
    // the loop enters block 2, row 0, cell 1 and stops, as 3 + 3 exceeds 4; the remaining 4 is the
    // place in that cell's list. For {4} it doesn't run at all.
    for (std::size_t i = 0; i + 3 <= path.size(); i += 3) {
        if (path[i] >= list->size())
            return nullptr;
        const doc::Table* table = (*list)[path[i]]->table();
        if (!table || path[i + 1] >= table->rows.size() || path[i + 2] >= table->rows[path[i + 1]].cells.size())
            return nullptr;
        list = &table->rows[path[i + 1]].cells[path[i + 2]].blocks;
    }
    return list;
}

// A hidden paragraph may go with its mark only where taking out its block leaves a sound document:
// not the last block of its list (every list ends in a paragraph), not the end of a section, no
// content control cut in half, and no two tables run together.
bool removable_whole(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& path,
                     const doc::Paragraph& paragraph)
{
    const doc::BlockList* list = list_of(document, story, path);
    const std::size_t k = path.back();
    if (!list || k + 1 >= list->size() || paragraph.section() ||
        holds_control_marker(paragraph, 0, paragraph.text().size()))
        return false;
    // In the list table, hidden paragraph, table, the paragraph at index 1 is kept as the
    // separator. At index 0 there is no block before it, so a table after it is no obstacle.
    const bool table_before = k > 0 && (*list)[k - 1]->is_table();
    const bool table_after = (*list)[k + 1]->is_table();
    return !(table_before && table_after);
}

void scan_story(const doc::Document& document, doc::StoryRef story, doc::StyleResolver& resolver,
                std::vector<HiddenSpan>& spans)
{
    for (const auto& path : doc::story_paragraph_paths(document, story)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, story, path);
        if (!paragraph)
            continue;
        const std::string_view style = doc::paragraph_style_id(paragraph->props());
        // What the paragraph's style gives its text; each run's own properties are resolved on
        // top, so text hidden by a style is found as well as text hidden directly.
        const doc::CharProps& base = resolver.text_base(style);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
        bool all_hidden = true;
        std::uint64_t at = 0;
        for (const doc::Run& run : paragraph->runs()) {
            const std::uint64_t start = at;
            at += run.len;
            // An empty run holds no text, so a visible one must not make the paragraph count as
            // visible or split a hidden range.
            if (run.len == 0)
                continue;
            if (!resolver.run(base, *run.props).hidden) {
                all_hidden = false;
                continue;
            }
            // Neighbouring hidden runs become one span. With hidden runs of 3 and 4 bytes from
            // offset 5, the first gives 5 to 8; the second starts at 8 and stretches it to 12.
            if (!ranges.empty() && ranges.back().second == start)
                ranges.back().second = at;
            else
                ranges.emplace_back(start, at);
        }
        const std::uint64_t size = paragraph->text().size();
        // The paragraph counts as a whole only if its mark is hidden too. With a visible mark, its
        // hidden text is reported as ranges and the paragraph remains. A paragraph without runs is
        // judged by its mark alone.
        if (all_hidden && resolver.run(base, paragraph->mark()).hidden) {
            // A hidden paragraph that can't go and holds at most markers is left out. An empty one
            // at the end of a cell, for example, would otherwise come back as residue after each
            // removal, with nothing left to delete.
            if (removable_whole(document, story, path, *paragraph) || !only_markers(*paragraph, 0, size))
                spans.push_back({story, path, 0, size, true});
            continue;
        }
        const std::string_view text = paragraph->text();
        for (const auto& [start, end] : ranges) {
            // Run lengths that overshoot the text or cut a character in two give no usable range,
            // and deleting by them would break the UTF-8 text.
            if (end > size || !base::utf8::is_char_boundary(text, start) || !base::utf8::is_char_boundary(text, end))
                continue;
            if (only_markers(*paragraph, start, end))
                continue;
            spans.push_back({story, path, start, end, false});
        }
    }
}

// Calls fn for the body first, then for each part. The parts are being iterated meanwhile, so fn
// must not add or remove any; remove_hidden therefore erases notes only after its walk.
template <typename Fn>
void for_each_story(const doc::Document& document, Fn&& fn)
{
    fn(doc::StoryRef::body());
    for (const auto& [id, part] : *document.parts)
        fn(doc::StoryRef::part(id));
}

bool chr_hidden(const doc::CharProps& props) { return props.hidden.value_or(false); }

// Looks at the style alone, not at the table: hidden text in a header row or last column format
// counts even when the table at hand shows no such region.
bool style_hides_text(const doc::ResolvedTableStyle& style)
{
    const auto& p = style.parts;
    if (chr_hidden(style.chr) || chr_hidden(p.headerChr) || chr_hidden(p.bandChr) || chr_hidden(p.firstColChr) ||
        chr_hidden(p.totalChr) || chr_hidden(p.lastColChr) || chr_hidden(p.colBandChr))
        return true;
    return std::any_of(p.regions.begin(), p.regions.end(), [](const auto& entry) { return chr_hidden(entry.second.chr); });
}

void find_table_style_hidden(const doc::Document& document, doc::StoryRef story, const doc::BlockList& blocks,
                             std::size_t depth, std::vector<Value>& findings)
{
    // Bounds the recursion through nested tables. The outermost table has depth 0, so depths up to
    // and including 32 are examined.
    if (depth > kMaxTableDepth)
        return;
    for (const auto& block : blocks) {
        const doc::Table* table = block->table();
        if (!table)
            continue;
        if (table->props.style) {
            // A style that can't be resolved gives no finding. Otherwise a table is reported at
            // most once, however many of the style's regions hide text.
            const auto style = doc::resolve_table_style(*document.styles, *table->props.style);
            if (style && style_hides_text(*style))
                findings.push_back(Value::object({{"story", story_name(document, story)},
                                                  {"object", "table"},
                                                  {"style", *table->props.style},
                                                  {"reason", "text hidden by a table style isn't inspected or removed"}}));
        }
        for (const doc::Row& row : table->rows)
            for (const doc::Cell& cell : row.cells)
                find_table_style_hidden(document, story, cell.blocks, depth + 1, findings);
    }
}

Value span_json(const doc::Document& document, const HiddenSpan& span)
{
    return location_json(document, span.story, span.path, span.start, span.end);
}

json::Array spans_json(const doc::Document& document, const std::vector<HiddenSpan>& spans)
{
    json::Array out;
    for (std::size_t i = 0; i < spans.size() && i < kMaxListedSpans; ++i)
        out.push_back(span_json(document, spans[i]));
    return out;
}

// Counts paragraphs of the body, not single changes: one with two inserted runs and a deleted one
// adds 1.
std::size_t revision_paragraphs(const doc::Document& document)
{
    std::size_t count = 0;
    for (const auto& path : doc::story_paragraph_paths(document, doc::StoryRef::body())) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        if (paragraph && std::any_of(paragraph->runs().begin(), paragraph->runs().end(), [](const doc::Run& run) {
                return run.props->ins.has_value() || run.props->del.has_value();
            }))
            ++count;
    }
    return count;
}

std::size_t header_footer_parts(const doc::Document& document)
{
    return static_cast<std::size_t>(std::count_if(document.parts->begin(), document.parts->end(), [](const auto& entry) {
        return entry.second.kind == doc::PartKind::Header || entry.second.kind == doc::PartKind::Footer;
    }));
}

// Appends to ids without clearing it, so one vector can gather over many ranges. The same id may
// be added repeatedly; the callers remove duplicates.
void note_refs_between(const doc::Paragraph& paragraph, std::uint64_t start, std::uint64_t end,
                       std::vector<std::uint32_t>& ids)
{
    const std::string_view text = paragraph.text();
    for (auto at = text.find(kObjectChar, start); at != std::string_view::npos && at < end;
         at = text.find(kObjectChar, at + 1))
        if (const IO* object = doc::object_at(paragraph, at))
            if (const auto* note = std::get_if<IO::NoteRef>(&object->value))
                ids.push_back(note->id);
}

std::string note_text(const doc::Document& document, std::uint32_t id)
{
    std::string text = doc::story_plain_text(document, doc::StoryRef::part(id), doc::PlainTextMode::Visible);
    // After an erase the following text has moved to the same offset, so the search goes on from
    // there without a step forward and also finds placeholders that stand side by side.
    for (auto at = text.find(kObjectChar); at != std::string::npos; at = text.find(kObjectChar, at))
        text.erase(at, kObjectChar.size());
    return std::string(base::utf8::take_chars(base::trim_whitespace(text), kMaxNoteTextChars));
}

// Deletes the hidden spans, then drops the footnotes and endnotes whose last reference went with
// them, and returns the dropped notes. Notes are handled at the end because only then is it known
// which references survived.
[[nodiscard]] Result<json::Array> remove_hidden(Session& session)
{
    doc::Document& document = session.document;
    const std::vector<HiddenSpan> spans = scan_hidden_text(document);
    std::vector<std::uint32_t> notes;
    // Goes from the last span to the first, so that a deletion doesn't shift the paths and offsets
    // still to come: of the spans 2 to 5 and 9 to 12, removing the later one first leaves the
    // earlier one in place.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, it->story, it->path);
        if (!paragraph)
            continue;
        const std::uint64_t end = std::min<std::uint64_t>(it->end, paragraph->text().size());
        // The references and control markers must be read before the deletion, which takes them
        // away with the text.
        note_refs_between(*paragraph, it->start, end, notes);
        const bool control = holds_control_marker(*paragraph, it->start, end);
        // Asked again because removals change the neighbours. In table, hidden A, hidden B, table,
        // both paragraphs are removable when scanned. B goes first, A then stands between the two
        // tables, and so only its text is deleted below.
        if (it->entire_paragraph && removable_whole(document, it->story, it->path, *paragraph)) {
            doc::BlockList* list = doc::blocks_mut_at(document, it->story, it->path).value_or(nullptr);
            if (list) {
                list->erase(list->begin() + it->path.back());
                continue;
            }
        }
        // An empty hidden paragraph whose block has to stay leaves nothing to delete.
        if (it->start >= end)
            continue;
        if (control) {
            auto deleted = doc::delete_range(document, doc::Pos{it->story, it->path, it->start},
                                             doc::Pos{it->story, it->path, end});
            if (!deleted)
                return tl::make_unexpected(command_error_from_doc(deleted.error()));
        } else {
            auto target = doc::paragraph_mut_at(document, it->story, it->path);
            if (!target)
                return tl::make_unexpected(command_error_from_doc(target.error()));
            auto deleted = doc::delete_in_paragraph(**target, it->start, end);
            if (!deleted)
                return tl::make_unexpected(command_error_from_doc(deleted.error()));
        }
    }
    json::Array removed_notes;
    if (notes.empty())
        return removed_notes;
    // A note may be referenced from several spans but can be listed and erased only once; unique
    // needs equal ids side by side, hence the sort.
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    // Gathers the references still in the document after the deletion, over all stories. A note
    // that is also referenced from visible text is found here and kept.
    std::set<std::uint32_t> referenced;
    for_each_story(document, [&](doc::StoryRef story) {
        for (const auto& path : doc::story_paragraph_paths(document, story)) {
            const doc::Paragraph* paragraph = doc::paragraph_at(document, story, path);
            if (!paragraph)
                continue;
            std::vector<std::uint32_t> ids;
            note_refs_between(*paragraph, 0, paragraph->text().size(), ids);
            // A reference inside the note's own story doesn't count, or a note that refers to
            // itself would keep itself alive.
            for (std::uint32_t id : ids)
                if (!(story.is_part() && story.id == id))
                    referenced.insert(id);
        }
    });
    for (std::uint32_t id : notes) {
        const doc::Part* part = document.parts->get(id);
        if (referenced.contains(id) || !part ||
            (part->kind != doc::PartKind::Footnote && part->kind != doc::PartKind::Endnote))
            continue;
        // The entry takes its kind and text from the part, so it is built before the part is
        // erased. Past the limit only the entry is skipped, not the erasing.
        if (removed_notes.size() < kMaxRemovedNotes)
            removed_notes.push_back(Value::object({{"kind", part->kind == doc::PartKind::Footnote ? "footnote" : "endnote"},
                                                   {"part", id},
                                                   {"text", note_text(document, id)}}));
        // The part pointer must not be used after this; the next round looks its own up.
        document.parts.make_mut().erase(id);
    }
    return removed_notes;
}

// Reports first, then removes in the order the caller gave, then scans again if hidden text was
// asked for. The first removal that fails ends the command with its error, and no report is
// returned.
[[nodiscard]] Result<json::Value> inspect_document(Session& session, const json::Value& params)
{
    std::vector<std::string> remove;
    // A missing or non-array "remove" asks for the findings alone, and items that aren't strings
    // are skipped.
    if (params.is_object())
        if (const json::Array* list = params.get("remove") ? params.get("remove")->as_array() : nullptr)
            for (const Value& item : *list)
                if (item.is_string())
                    remove.emplace_back(item.str());

    const doc::Document& document = session.document;
    const std::vector<HiddenSpan> spans = scan_hidden_text(document);
    json::Array unsupported;
    for (Value& finding : find_uninspectable_hidden(document))
        unsupported.push_back(std::move(finding));
    // Built from values before the removals, so "found" describes the document as the caller
    // passed it in, even though the reference above follows the session's document as it changes.
    const Value found = Value::object({
        {"comments", document.comments->size()},
        {"revisions", revision_paragraphs(document)},
        {"properties", !document.core->creator.empty() || !document.core->lastModifiedBy.empty()},
        {"hiddenText", !spans.empty()},
        {"hiddenCount", spans.size()},
        {"hidden", Value(spans_json(document, spans))},
        {"truncated", spans.size() > kMaxListedSpans},
        {"unsupported", Value(std::move(unsupported))},
        {"headers", header_footer_parts(document)},
    });

    json::Array removed;
    json::Array removed_notes;
    bool hidden_asked = false;
    for (const std::string& name : remove) {
        removed.emplace_back(name);
        if (name == "headers") {
            // These removals run as commands of their own through execute, so the rules for
            // headers, footers, comments and changes stay in one place.
            TRY(execute(session, "insert.removeHeader", Value::object()));
            TRY(execute(session, "insert.removeFooter", Value::object()));
        } else if (name == "comments") {
            TRY(execute(session, "review.deleteComment", Value::object({{"all", true}})));
        } else if (name == "revisions") {
            TRY(execute(session, "review.acceptAll", Value::object()));
        } else if (name == "properties") {
            doc::CoreProps& core = session.document.core.make_mut();
            // The title is kept as part of the document's content; all other core properties
            // return to their defaults, not just the two that "properties" reports on.
            const std::string title = core.title;
            core = doc::CoreProps{};
            core.title = title;
        } else if (name == "hidden") {
            hidden_asked = true;
            json::Array notes = TRY(remove_hidden(session));
            // The limit is applied again across calls, since "hidden" may be named more than once
            // and each round returns a list of its own.
            for (Value& note : notes)
                if (removed_notes.size() < kMaxRemovedNotes)
                    removed_notes.push_back(std::move(note));
        }
    }
    // The removals may have taken away the paragraph or text that the selection pointed at.
    clamp_selection(session);
    json::Array residual;
    // Filled only when hidden text was asked for; otherwise empty, which then says nothing about
    // hidden text. Spans that remain come first, then the findings that can't be removed, which
    // have a "reason" member.
    if (hidden_asked) {
        residual = spans_json(session.document, scan_hidden_text(session.document));
        for (Value& finding : find_uninspectable_hidden(session.document))
            residual.push_back(std::move(finding));
    }
    return Value::object({{"found", found},
                          {"removed", Value(std::move(removed))},
                          {"residual", Value(std::move(residual))},
                          {"removedNotes", Value(std::move(removed_notes))}});
}

constexpr ParamSpec kInspectParams[] = {
    {.name = "remove", .type = ParamType::Array,
     .description = "what to take out: comments, revisions, properties, hidden, headers; left out, only the findings"}};

constexpr std::array kInspectCommands = {
    CommandSpec{"file.inspect", "Inspect Document", "File › Info", "", R"({"remove"?: ["comments"|"revisions"|"properties"|"hidden"|"headers"]})",
                always_available, inspect_document, true,
                CommandTraits{.records_formatting = false, .protection = ProtectionClass::Exempt},
                declare_params(kInspectParams)},
};

}

// One resolver serves all stories, as they share the document's styles. The spans come out story
// by story with the body first, the order that remove_hidden walks backwards.
std::vector<HiddenSpan> scan_hidden_text(const doc::Document& document)
{
    std::vector<HiddenSpan> spans;
    doc::StyleResolver resolver(*document.styles);
    for_each_story(document, [&](doc::StoryRef story) { scan_story(document, story, resolver, spans); });
    return spans;
}

// Lists hidden text that scan_hidden_text can't express as a span: first, for each story, opaque
// objects whose source holds it, then tables whose style hides text.
std::vector<json::Value> find_uninspectable_hidden(const doc::Document& document)
{
    std::vector<Value> findings;
    doc::StyleResolver resolver(*document.styles);
    for_each_story(document, [&](doc::StoryRef story) {
        for (const auto& path : doc::story_paragraph_paths(document, story)) {
            const doc::Paragraph* paragraph = doc::paragraph_at(document, story, path);
            if (!paragraph)
                continue;
            const std::string_view text = paragraph->text();
            for (auto at = text.find(kObjectChar); at != std::string_view::npos; at = text.find(kObjectChar, at + 1)) {
                const IO* object = doc::object_at(*paragraph, at);
                const auto* opaque = object ? std::get_if<IO::Opaque>(&object->value) : nullptr;
                // A plain text search through the object's source: any occurrence of the word
                // counts, and the finding names the object rather than a place inside it.
                if (!opaque || opaque->xml.find("vanish") == std::string::npos)
                    continue;
                // The paragraph mark's properties stand in when no run covers the object's offset.
                const doc::CharProps* props = &paragraph->mark();
                std::uint64_t run_end = 0;
                for (const doc::Run& run : paragraph->runs()) {
                    run_end += run.len;
                    // Finds the run that holds the object's first byte. With runs of 4 and 3 bytes
                    // and an object at 4, the first sum, 4, isn't greater; the second, 7, is, so
                    // the second run applies.
                    if (run_end > at) {
                        props = &run.props.get();
                        break;
                    }
                }
                const doc::CharProps& base = resolver.text_base(doc::paragraph_style_id(paragraph->props()));
                // An object whose own run is hidden is already covered by a span and goes with it;
                // only objects in visible runs need this finding.
                if (!resolver.run(base, *props).hidden)
                    findings.push_back(Value::object({{"story", story_name(document, story)},
                                                      {"object", "opaque"},
                                                      {"format", opaque->format},
                                                      {"reason", "hidden text inside an object kept from the source file"}}));
            }
        }
        // The part is there because its id comes from the walk over the same parts.
        const doc::BlockList* blocks = story.is_body() ? &document.body : &document.parts->get(story.id)->blocks;
        find_table_style_hidden(document, story, *blocks, 0, findings);
    });
    return findings;
}

// Describes a place by story and text, without offsets. A missing paragraph, or a range that
// doesn't fit the text or cuts a character, gives an empty "text" rather than an error.
json::Value location_json(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& path,
                          std::uint64_t start, std::uint64_t end)
{
    std::string text;
    if (const doc::Paragraph* paragraph = doc::paragraph_at(document, story, path)) {
        const std::string_view whole = paragraph->text();
        if (start <= end && end <= whole.size() && base::utf8::is_char_boundary(whole, start) &&
            base::utf8::is_char_boundary(whole, end))
            text = std::string(whole.substr(start, end - start));
    }
    std::vector<json::Member> members{{"story", Value(story_name(document, story))}, {"text", Value(text)}};
    // Parts of one kind share a story name, so the id tells two footnotes apart; the body is
    // unique and gets none.
    if (story.is_part())
        members.push_back({"part", Value(story.id)});
    return Value(json::Object::from_unsorted(std::move(members)));
}

std::span<const CommandSpec> inspect_commands() { return kInspectCommands; }

}
