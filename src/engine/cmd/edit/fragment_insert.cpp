/*
 * Prepares a fragment of blocks for pasting and inserts it at the selection. The parts of a
 * fragment point at notes, media, lists and revisions by id, name or index, so most of the work is
 * moving those references to the target document's own numbering. fragment_from_document does this
 * for a whole source document, first adding its resources to the target and then rewriting the
 * copied blocks through a Remap. merge_formatting can then restyle the fragment, and
 * insert_fragment adopts its notes, applies change tracking, inserts the blocks and places the
 * caret. Notes reach insert_fragment in the fragment's text_boxes map, where add_referenced_notes
 * puts them.
 */
#include "engine/cmd/edit/fragment_insert.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/fragment.h"
#include "doc/inline_object.h"
#include "doc/story.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/routines.h"
#include "engine/io/fit_pictures.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace calvera::engine {

namespace {

// Passes the level through unchanged; for_each_paragraph_mut raises it by one on entering a cell,
// and the two call each other until the depth limit.
void walk_blocks(doc::BlockList& blocks, std::size_t level, const std::function<void(doc::ParagraphEdit&)>& edit)
{
    for (auto& shared : blocks)
        for_each_paragraph_mut(shared.make_mut(), level, edit);
}

}

// Levels 0 to kFragmentTableDepth are visited, where 0 is a block outside any table of the
// fragment. Deeper content is left as it is, which bounds the recursion.
void for_each_paragraph_mut(doc::Block& block, std::size_t level, const std::function<void(doc::ParagraphEdit&)>& edit)
{
    if (level > kFragmentTableDepth)
        return;
    if (auto* paragraph = block.paragraph()) {
        auto change = paragraph->edit();
        edit(change);
        return;
    }
    if (auto* table = block.table()) {
        for (auto& row : table->rows)
            for (auto& cell : row.cells)
                walk_blocks(cell.blocks, level + 1, edit);
    }
}

namespace {

// Covers the fragment's blocks and the tables in them, but not the parts held in text_boxes.
void for_each_fragment_paragraph(doc::Fragment& fragment, const std::function<void(doc::ParagraphEdit&)>& edit)
{
    for (auto& block : fragment.blocks)
        for_each_paragraph_mut(block, 0, edit);
}

void mark_runs_inserted(doc::ParagraphEdit& edit, std::uint32_t revision)
{
    for (auto& run : edit.runs()) {
        auto& props = run.props.make_mut();
        props.ins = revision;
        props.fmtChange.reset();
    }
    // The paragraph mark is cleared, not stamped: insert_fragment marks the new paragraphs after
    // the insertion, once it is known which ones were made.
    auto mark = edit.paragraph().mark();
    mark.ins.reset();
    mark.del.reset();
    edit.set_mark(mark);
}

// The revision the pasted text carries when it is what this author just cut: the cut's deletion
// and the paste's insertion become the two halves of one move. The pending cut is used up either way.
std::optional<std::uint32_t> take_tracked_move(Session& session, std::string_view text)
{
    // Emptied before any test, so a cut can be paired with one paste at most.
    auto pending = std::exchange(session.pending_move, std::nullopt);
    if (!pending || pending->author != session.author || pending->text != text)
        return std::nullopt;
    auto& revisions = session.document.revisions.make_mut();
    // The stored index may no longer fit the revision list, so it is checked for range and kind. A
    // deletion that already has a move name belongs to another pair and is not reused.
    if (pending->revision >= revisions.size() || revisions[pending->revision].kind != doc::RevisionKind::Delete ||
        revisions[pending->revision].move_name)
        return std::nullopt;
    std::string name;
    // Takes the lowest free number: with move1 and move2 in use, the third pass settles on move3.
    // Both halves must share this name, as it is what ties them together.
    for (std::uint64_t n = 1;; ++n) {
        name = "move" + std::to_string(n);
        const bool used = std::any_of(revisions.begin(), revisions.end(), [&](const doc::Revision& r) {
            return r.move_name && std::string_view(*r.move_name) == name;
        });
        if (!used)
            break;
    }
    revisions[pending->revision].move_name = base::OptStr(name);
    doc::Revision insertion;
    insertion.kind = doc::RevisionKind::Insert;
    insertion.author = session.author;
    insertion.date = utc_now_iso8601();
    insertion.move_name = base::OptStr(name);
    revisions.push_back(std::move(insertion));
    return static_cast<std::uint32_t>(revisions.size() - 1);
}

}

namespace {

// Notes travel with their references: each pasted reference gets a copy of its note's story.
void adopt_notes(doc::Document& document, doc::Fragment& fragment)
{
    // Maps a note's old id to its new one, so several references to one note share a single copy:
    // if two references name 7 and the first is given part 12, both end up as 12.
    std::map<std::uint32_t, std::uint32_t> adopted;
    for_each_fragment_paragraph(fragment, [&](doc::ParagraphEdit& edit) {
        if (edit.paragraph().objects().empty())
            return;
        for (auto& object : edit.objects()) {
            auto* note = std::get_if<doc::InlineObject::NoteRef>(&object.value);
            if (!note)
                continue;
            auto known = adopted.find(note->id);
            if (known == adopted.end()) {
                const auto part = fragment.text_boxes.find(note->id);
                // A reference whose part is missing or is not a note is passed over and keeps its
                // id.
                if (part == fragment.text_boxes.end() ||
                    (part->second.kind != doc::PartKind::Footnote && part->second.kind != doc::PartKind::Endnote))
                    continue;
                const auto id = doc::add_part_or_zero(document, part->second.kind, part->second.blocks);
                if (id == 0)
                    continue;
                known = adopted.emplace(note->id, id).first;
            }
            note->id = known->second;
        }
    });
    // The adopted notes now live in the document under new ids, so their old entries must not go
    // on with the fragment.
    for (const auto& [old_id, new_id] : adopted)
        fragment.text_boxes.erase(old_id);
}

}

// Gathers the notes while the source document is at hand, so that adopt_notes can find them at
// insertion. A note referenced twice is simply stored again under the same id.
void add_referenced_notes(const doc::Document& source, doc::Fragment& fragment)
{
    for_each_fragment_paragraph(fragment, [&](doc::ParagraphEdit& edit) {
        for (const auto& object : edit.paragraph().objects()) {
            const auto* note = std::get_if<doc::InlineObject::NoteRef>(&object.value);
            if (!note)
                continue;
            if (const auto part = source.parts->find(note->id); part != source.parts->end())
                fragment.text_boxes.insert_or_assign(note->id, part->second);
        }
    });
}

Result<void> insert_fragment(Session& session, doc::Fragment fragment)
{
    // Both this check and the insertion point can end the paste with an error, so they come before
    // the notes are added to the document.
    TRY(content_control_edit_check(session));
    const doc::Pos at = TRY(insertion_point(session));
    adopt_notes(session.document, fragment);
    // Content pasted into an empty paragraph keeps its own paragraph look instead of taking the
    // empty paragraph's.
    if (!fragment.blocks.empty() && fragment.blocks.front().paragraph()) {
        // Applies only when the fragment starts with a paragraph; one that starts with a table
        // leaves the empty paragraph's properties alone.
        const auto* target = doc::paragraph_at(session.document, at.story, at.path);
        if (target && target->text().empty()) {
            auto paragraph = doc::paragraph_mut_at(session.document, at.story, at.path);
            if (paragraph)
                (*paragraph)->edit().set_props(fragment.blocks.front().paragraph()->props());
        }
    }
    std::optional<std::uint32_t> revision;
    if (session.document.settings->trackChanges) {
        // Runs after adopt_notes and before the insertion, so the runs enter the document already
        // marked. A paste that does not match the pending cut gets an ordinary insertion revision.
        revision = take_tracked_move(session, doc::fragment_plain_text(fragment.blocks));
        if (!revision)
            revision = intern_revision(session, doc::RevisionKind::Insert);
        for_each_fragment_paragraph(fragment, [&](doc::ParagraphEdit& edit) { mark_runs_inserted(edit, *revision); });
    }
    auto end = doc::insert_blocks_at(session.document, at, fragment);
    if (!end)
        return tl::make_unexpected(command_error_from_doc(end.error()));
    // Paragraph marks are stamped only when the insertion ended in a later sibling of the starting
    // paragraph. The sizes are compared before std::equal, which reads as many steps from the end
    // path as from the start path. Starting at index 4 and ending at 6 stamps 4 and 5; a paste
    // that stays within one paragraph stamps none.
    if (revision && at.story == end->story && !at.path.empty() && at.path.size() == end->path.size() &&
        std::equal(at.path.begin(), at.path.end() - 1, end->path.begin()) && at.path.back() < end->path.back()) {
        // The marks of the paragraphs the insertion made; the last one is the old paragraph's.
        for (std::uint32_t index = at.path.back(); index < end->path.back(); ++index) {
            auto paragraph = doc::paragraph_mut_at(session.document, at.story, doc::with_last_index(at.path, index));
            // An index that gives no paragraph is skipped, and the remaining ones are still
            // marked.
            if (!paragraph)
                continue;
            auto edit = (*paragraph)->edit();
            auto mark = edit.paragraph().mark();
            mark.ins = *revision;
            mark.del.reset();
            edit.set_mark(mark);
        }
    }
    session.selection = selection_caret(*end);
    return {};
}

namespace {

// "photo.jpeg" gives "jpeg", and a name without a dot falls back to "png".
std::string media_extension(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string("png") : std::string(name.substr(dot + 1));
}

// The name the bytes are kept under in the document: an item with the same bytes is reused.
std::string store_media(doc::Document& document, std::string_view name, const base::Bytes& bytes)
{
    auto& media = document.media.make_mut();
    for (const auto& [key, held] : media) {
        // The two handles are compared first, which also matches two empty ones; the contents are
        // read only when both are set. The extension plays no part, so the name returned may end
        // differently from the one passed in.
        if (held == bytes || (held && bytes && *held == *bytes))
            return key;
    }
    const std::string extension = media_extension(name);
    // Counting starts just past the number of items held: with three items the first try is
    // image4, then image5 if that is taken.
    for (std::size_t n = media.size() + 1;; ++n) {
        std::string candidate = "image" + std::to_string(n) + "." + extension;
        if (!media.contains(candidate)) {
            media.insert_or_assign(candidate, bytes);
            return candidate;
        }
    }
}

// Stays at the maximum instead of wrapping to 0, which would make the next id look like the lowest
// one.
std::uint32_t saturating_next(std::uint32_t value)
{
    return value == std::numeric_limits<std::uint32_t>::max() ? value : value + 1;
}

// Translates the source document's references into the target's. It must be filled before any
// block is rewritten.
struct Remap {
    std::map<std::string, std::string> media;
    std::map<std::uint32_t, std::uint32_t> lists;
    // How many revisions the target held before the source's were appended.
    std::uint32_t revision_offset = 0;
    std::uint32_t source_revisions = 0;

    // With an offset of 5 and 3 source revisions, index 2 becomes 7, while index 3 names no source
    // revision and gives nothing. The last test keeps the sum from overflowing.
    std::optional<std::uint32_t> revision(std::optional<std::uint32_t> index) const
    {
        if (!index || *index >= source_revisions ||
            *index > std::numeric_limits<std::uint32_t>::max() - revision_offset)
            return std::nullopt;
        return *index + revision_offset;
    }
};

// A formatting-change record keeps what the text looked like before; it names its revision by
// the source's numbering, so it moves to the copy of that revision, and goes when there is none.
template <typename Record>
void remap_change(Record& record, const Remap& remap)
{
    if (!record)
        return;
    if (const auto revision = remap.revision(record->rev))
        record->rev = *revision;
    else
        record.reset();
}

// Tables, rows and cells carry property changes, and rows their own tracked insertion or
// deletion, all by revision index; nested tables are reached through their cells.
void remap_table_refs(doc::Block& block, std::size_t level, const Remap& remap)
{
    auto* table = block.table();
    if (!table || level > kFragmentTableDepth)
        return;
    remap_change(table->props.fmtChange, remap);
    for (auto& row : table->rows) {
        remap_change(row.props.fmtChange, remap);
        row.props.ins = remap.revision(row.props.ins);
        row.props.del = remap.revision(row.props.del);
        for (auto& cell : row.cells) {
            remap_change(cell.props.fmtChange, remap);
            for (auto& shared : cell.blocks) {
                // Tested through the shared handle first, so make_mut is called only for nested
                // tables; paragraphs are handled by the separate paragraph walk.
                if (shared->is_table())
                    remap_table_refs(shared.make_mut(), level + 1, remap);
            }
        }
    }
}

void remap_paragraph_refs(doc::ParagraphEdit& edit, const Remap& remap)
{
    const doc::Paragraph& paragraph = edit.paragraph();
    // Here and for the runs below, the properties are read first and opened for writing only when
    // they hold something to translate.
    if (paragraph.props().numbering || paragraph.props().fmtChange || paragraph.props().numChange) {
        auto& props = edit.props();
        if (props.numbering && props.numbering->num != 0) {
            const auto found = remap.lists.find(props.numbering->num);
            // A list the source never defined becomes 0, the value the test above treats as no
            // list, so the paragraph cannot join an unrelated list of the target.
            props.numbering->num = found == remap.lists.end() ? 0 : found->second;
        }
        remap_change(props.fmtChange, remap);
        remap_change(props.numChange, remap);
    }
    for (auto& run : edit.runs()) {
        if (!run.props->ins && !run.props->del && !run.props->fmtChange)
            continue;
        auto& props = run.props.make_mut();
        props.ins = remap.revision(props.ins);
        props.del = remap.revision(props.del);
        remap_change(props.fmtChange, remap);
    }
    auto mark = paragraph.mark();
    mark.ins = remap.revision(mark.ins);
    mark.del = remap.revision(mark.del);
    remap_change(mark.fmtChange, remap);
    edit.set_mark(mark);
    if (!remap.media.empty() && !paragraph.objects().empty()) {
        for (auto& object : edit.objects()) {
            if (auto* image = std::get_if<doc::InlineObject::Image>(&object.value)) {
                // Each image is looked up once, so a new name that equals some other source name
                // is not translated again.
                if (auto found = remap.media.find(image->media); found != remap.media.end())
                    image->media = found->second;
            }
        }
    }
    // A pasted section break keeps its page set-up but not the headers and footers of its source.
    if (paragraph.section()) {
        auto& section = *edit.section();
        section.headers = {};
        section.footers = {};
        section.titlePage = false;
    }
}

}

// Adds to the session's document at once, before anything is inserted: media, lists, missing
// styles and revisions stay there whatever becomes of the fragment. The source is taken by value
// because its pictures are resized and its last section replaced on the way.
doc::Fragment fragment_from_document(Session& session, doc::Document source)
{
    doc::Document& target = session.document;
    Remap remap;
    for (const auto& [name, bytes] : *source.media)
        remap.media.emplace(name, store_media(target, name, bytes));

    std::map<std::uint32_t, std::uint32_t> abstract_ids;
    if (!source.numbering->abstracts.empty() || !source.numbering->nums.empty()) {
        auto& numbering = target.numbering.make_mut();
        std::uint32_t next_abstract = 0;
        // New ids start above the highest one in use: abstracts 0, 1 and 4 give 5 next, and an
        // empty list gives 0.
        for (const auto& abstract : numbering.abstracts)
            next_abstract = std::max(next_abstract, saturating_next(abstract.id));
        for (auto abstract : source.numbering->abstracts) {
            // If the source repeats an id, emplace keeps the first mapping, so lists naming that
            // id follow the first copy.
            abstract_ids.emplace(abstract.id, next_abstract);
            abstract.id = next_abstract;
            next_abstract = saturating_next(next_abstract);
            numbering.abstracts.push_back(std::move(abstract));
        }
        // List numbers start at 1 because remap_paragraph_refs takes 0 to mean no list.
        std::uint32_t next_num = 1;
        for (const auto& num : numbering.nums)
            next_num = std::max(next_num, saturating_next(num.id));
        for (auto num : source.numbering->nums) {
            remap.lists.emplace(num.id, next_num);
            num.id = next_num;
            next_num = saturating_next(next_num);
            // Relies on the abstracts having been renumbered above.
            if (auto found = abstract_ids.find(num.abstractId); found != abstract_ids.end())
                num.abstractId = found->second;
            numbering.nums.push_back(std::move(num));
        }
    }

    for (const auto& style : source.styles->styles) {
        // On a clash of ids the target's style wins, so pasted text using that style takes on the
        // target's look.
        if (!doc::style_by_exact_id(*target.styles, style.id))
            doc::upsert_style(target.styles.make_mut(), style);
    }

    // Must be read before the source's revisions are appended: with 5 held, source revision 0
    // lands at 5 and revision 1 at 6, which is what the offset expresses.
    const std::size_t held = target.revisions->size();
    remap.revision_offset = static_cast<std::uint32_t>(std::min<std::size_t>(held, std::numeric_limits<std::uint32_t>::max()));
    remap.source_revisions =
        static_cast<std::uint32_t>(std::min<std::size_t>(source.revisions->size(), std::numeric_limits<std::uint32_t>::max()));
    if (!source.revisions->empty()) {
        auto& revisions = target.revisions.make_mut();
        revisions.insert(revisions.end(), source.revisions->begin(), source.revisions->end());
    }

    // Imported pictures are sized by their pixels; an inline one wider than the page's text
    // would stick out of it.
    source.lastSection = target.lastSection;
    // Works on the source, so it has to run before the blocks are copied out of it.
    fit_pictures_to_text_width(source);

    doc::Fragment fragment;
    fragment.blocks.reserve(source.body.size());
    for (const auto& block : source.body)
        fragment.blocks.push_back(*block);
    for_each_fragment_paragraph(fragment, [&](doc::ParagraphEdit& edit) { remap_paragraph_refs(edit, remap); });
    // A second pass is needed because the paragraph walk hands over paragraphs only, not the
    // properties of tables, rows and cells.
    for (auto& block : fragment.blocks)
        remap_table_refs(block, 0, remap);
    for (const auto& [id, part] : *source.parts) {
        // Text boxes keep their source ids here; parts of other kinds, notes among them, are not
        // carried over.
        if (part.kind == doc::PartKind::TextBox)
            fragment.text_boxes.insert_or_assign(id, part);
    }
    return fragment;
}

// Gives the fragment the look of the text at the selection while keeping basic emphasis. It
// changes the fragment alone, so it has to be called before insert_fragment.
void merge_formatting(const Session& session, doc::Fragment& fragment)
{
    doc::CharProps typing = typing_char_props(session);
    // A formatting-change record describes the text at the caret and would be false on pasted
    // runs.
    typing.fmtChange.reset();
    const auto [start, end] = selection_range(session.selection);
    const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    const doc::ParaProps destination = paragraph ? paragraph->props() : doc::ParaProps{};
    for_each_fragment_paragraph(fragment, [&](doc::ParagraphEdit& edit) {
        // Replaces all paragraph properties, so a pasted list item loses its own numbering and
        // takes the destination's.
        edit.set_props(destination);
        for (auto& run : edit.runs()) {
            const doc::CharProps& own = *run.props;
            doc::CharProps merged = typing;
            // Emphasis is only ever added: a bold run pasted where typing is italic becomes bold
            // italic, but a run that is not bold stays bold where typing is bold.
            if (own.bold == true)
                merged.bold = true;
            if (own.italic == true)
                merged.italic = true;
            if (own.strike == true)
                merged.strike = true;
            if (own.underline && *own.underline != doc::UnderlineKind::None)
                merged.underline = own.underline;
            // Link and tracked-change marks come from the run even when it has none, so those of
            // the text at the caret do not spread to it.
            merged.link = own.link;
            merged.ins = own.ins;
            merged.del = own.del;
            run.props = doc::share_run_props(merged);
        }
    });
}

}
