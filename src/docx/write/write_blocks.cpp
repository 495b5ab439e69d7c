// Block lists, tables and section properties of a story, and the revision marks around their
// contents: the identities of the marks, the wrappers of runs, property changes and move ranges.

#include "docx/write/write_blocks_internal.h"
#include "docx/collect.h"
#include "docx/write/write_controls.h"
#include "docx/write/write_inline.h"

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace calvera::docx {

using namespace write_blocks_detail;

namespace {

using doc::CharProps;
using doc::InlineObject;
using doc::Paragraph;

// Nested tables recurse through write_blocks with depth + 1. Counting from 0, levels 0 to 24 are
// written in full and level 25 becomes one empty paragraph, which bounds the recursion.
constexpr std::uint32_t kMaxDepth = 25;

}  // namespace

namespace write_blocks_detail {

// An empty name means that no wrapper is written: a format revision is recorded inside the
// properties and does not surround the run. Opening and closing both ask here, so their tags
// agree.
std::string_view wrapper_name(const WriterContext& ctx, std::uint32_t index, bool insert)
{
    const doc::Revision* rev = revision_at(ctx, index);
    if (is_format(rev))
        return {};
    if (insert)
        return is_move(rev) ? w::kMoveTo : w::kIns;
    return is_move(rev) ? w::kMoveFrom : w::kDel;
}

}

// The insertion goes outside and the deletion inside. An insertion equal to ctx.enclosingInsertion
// is skipped. Each wrapper draws a fresh id, so two runs of one revision carry different ids.
void open_revision_wrappers(WriterContext& ctx, std::string& out, const CharProps& p)
{
    if (p.ins && p.ins != ctx.enclosingInsertion) {
        if (auto name = wrapper_name(ctx, *p.ins, true); !name.empty())
            start_tag_with_attrs(out, name, revision_attributes(ctx, *p.ins));
    }
    if (p.del) {
        if (auto name = wrapper_name(ctx, *p.del, false); !name.empty())
            start_tag_with_attrs(out, name, revision_attributes(ctx, *p.del));
    }
}

// Mirrors open_revision_wrappers in reverse order under the same conditions.
// ctx.enclosingInsertion and the revisions must not change between the two calls, or the tags no
// longer pair up.
void close_revision_wrappers(const WriterContext& ctx, std::string& out, const CharProps& p)
{
    if (p.del) {
        if (auto name = wrapper_name(ctx, *p.del, false); !name.empty())
            xml_end_tag(out, name);
    }
    if (p.ins && p.ins != ctx.enclosingInsertion) {
        if (auto name = wrapper_name(ctx, *p.ins, true); !name.empty())
            xml_end_tag(out, name);
    }
}

// The body is appended as it stands, so it must already be escaped, well-formed run content. The
// properties come before it because WordprocessingML wants them first in a run.
void write_run_around(WriterContext& ctx, std::string& out, const CharProps& props, std::string_view body)
{
    open_revision_wrappers(ctx, out, props);
    out += "<w:r>";
    write_rpr_element(out, props);
    out += body;
    out += "</w:r>";
    close_revision_wrappers(ctx, out, props);
}

bool is_deleted_text(const WriterContext& ctx, const CharProps& p)
{
    if (!p.del)
        return false;
    const doc::Revision* rev = revision_at(ctx, *p.del);
    // An index that resolves to no revision still counts as a deletion. Move sources and format
    // changes do not.
    return !rev || (!is_format(rev) && !is_move(rev));
}

namespace write_blocks_detail {

// Lists the source side (false) before the destination side (true); a run can be on both. Without
// moves the list is empty, which makes sync_move_ranges end whatever is open.
std::vector<Membership> move_memberships(const WriterContext& ctx, const CharProps& p)
{
    std::vector<Membership> list;
    if (p.del && is_move(revision_at(ctx, *p.del)))
        list.emplace_back(*p.del, false);
    if (p.ins && is_move(revision_at(ctx, *p.ins)))
        list.emplace_back(*p.ins, true);
    return list;
}

// Brings the open ranges in line with the wanted list: first it ends those no longer listed, then
// it starts the new ones. With revision 4 open as a source and a list of 4 as source and 6 as
// destination, only a start for 6 is written, so neighbouring runs of one move share a range.
void sync_move_ranges(WriterContext& ctx, std::string& out, const std::vector<Membership>& list)
{
    auto& open = ctx.openMoves;
    for (auto it = open.begin(); it != open.end();) {
        const bool kept = std::find(list.begin(), list.end(), Membership{it->rev, it->to}) != list.end();
        if (kept) {
            ++it;
            continue;
        }
        // The end mark must repeat the id stored at the start. Asking revision_identity again
        // would give a new number and the two marks would not match.
        xml_empty_tag(out, it->to ? w::kMoveToRangeEnd : w::kMoveFromRangeEnd, {{w::kId, it->id}});
        it = open.erase(it);
    }
    for (const auto& [rev, to] : list) {
        // The side is part of the comparison, since one revision may be open as source and
        // destination at once. Ranges started in this loop are found too, so a duplicate in the
        // list starts only one.
        const bool already = std::any_of(open.begin(), open.end(),
                                         [&, rev = rev, to = to](const OpenMoveRange& r) { return r.rev == rev && r.to == to; });
        if (already)
            continue;
        const doc::Revision* revision = revision_at(ctx, rev);
        const std::string name = revision && revision->move_name ? std::string(*revision->move_name) : std::string();
        RevisionIdentity identity = revision_identity(ctx, rev);
        OwnedAttrs attrs{{w::kId, identity.id}, {w::kName, name}, {w::kAuthor, identity.author}};
        if (!identity.date.empty())
            attrs.emplace_back(w::kDate, identity.date);
        xml_empty_tag(out, to ? w::kMoveToRangeStart : w::kMoveFromRangeStart, attrs);
        open.push_back({identity.id, rev, to});
    }
}

}

// Expects to be called while a run properties element is open. The former properties sit in a
// properties element of their own inside the change record.
void write_rpr_change(WriterContext& ctx, std::string& out, const doc::PropChange<CharProps>& change)
{
    start_tag_with_attrs(out, w::kRPrChange, revision_attributes(ctx, change.rev));
    xml_start_tag(out, w::kRPr);
    write_char_props(out, change.old);
    xml_end_tag(out, w::kRPr);
    xml_end_tag(out, w::kRPrChange);
}

void write_run_props_with_change(WriterContext& ctx, std::string& out, const CharProps& p)
{
    // With a recorded change the element is opened by hand, so that the change record can follow
    // the current properties inside it.
    if (p.fmtChange) {
        xml_start_tag(out, w::kRPr);
        write_char_props(out, p);
        write_rpr_change(ctx, out, *p.fmtChange);
        xml_end_tag(out, w::kRPr);
    } else {
        write_rpr_element(out, p);
    }
}

namespace {

void write_table(WriterContext& ctx, std::string& out, const doc::Table& table, RelationshipRegistry& rels,
                 std::uint32_t depth)
{
    // Rows without cells are left out, and a table with no other rows writes nothing at all. The
    // pointers refer into table.rows, which must stay unchanged while the table is written.
    std::vector<const doc::Row*> rows;
    for (const doc::Row& row : table.rows)
        if (!row.cells.empty())
            rows.push_back(&row);
    if (rows.empty())
        return;
    out += "<w:tbl>";
    // The optional keeps the attributes alive while a pointer to them is passed on; a null pointer
    // stands for no property change. Rows below use the same pattern.
    std::optional<OwnedAttrs> change;
    if (table.props.fmtChange)
        change = revision_attributes(ctx, table.props.fmtChange->rev);
    write_tblpr_element(out, table.props, change ? &*change : nullptr);

    // The grid must cover the widest row. With 2 stored widths and a row whose cells span 1 and 3,
    // the sum is 4, so 4 columns are written and the last two take the default width of 72. The
    // total is held between 1 and 63.
    std::size_t columns = table.grid.size();
    for (const doc::Row* row : rows) {
        std::size_t sum = 0;
        for (const doc::Cell& cell : row->cells)
            sum += std::clamp<std::uint32_t>(cell.props.span, 1, 63);
        columns = std::max(columns, sum);
    }
    columns = std::clamp<std::size_t>(columns, 1, 63);
    out += "<w:tblGrid>";
    for (std::size_t i = 0; i < columns; ++i) {
        const float width = i < table.grid.size() ? table.grid[i] : 72.0f;
        xml_empty_tag(out, w::kGridCol, {{w::kW, twips_text(width, 0, 14400)}});
    }
    out += "</w:tblGrid>";

    // Counts controls opened around rows and not yet closed; they may stretch over several rows.
    // If one is open and a row asks to close 3, the minimum closes just that one, so no stray end
    // tag appears.
    std::uint32_t open_rows = 0;
    for (const doc::Row* row : rows) {
        for (const auto& control : row->controls.open)
            write_control_start(out, control);
        open_rows += static_cast<std::uint32_t>(row->controls.open.size());
        out += "<w:tr>";
        std::optional<OwnedAttrs> row_change;
        if (row->props.fmtChange)
            row_change = revision_attributes(ctx, row->props.fmtChange->rev);
        // Insertion and deletion marks are written only when their revision exists, whereas a
        // format change is written even then, with the fallback author.
        std::optional<OwnedAttrs> row_ins;
        if (row->props.ins && revision_at(ctx, *row->props.ins))
            row_ins = revision_attributes(ctx, *row->props.ins);
        std::optional<OwnedAttrs> row_del;
        if (row->props.del && revision_at(ctx, *row->props.del))
            row_del = revision_attributes(ctx, *row->props.del);
        write_row_props_element(out, row->props, row_change ? &*row_change : nullptr, row_ins ? &*row_ins : nullptr,
                                row_del ? &*row_del : nullptr);
        // Starts again at zero for each row: a control around cells has to end inside its row, so
        // the loop after the cells closes what is left.
        std::uint32_t open_cells = 0;
        for (const doc::Cell& cell : row->cells) {
            for (const auto& control : cell.controls.open)
                write_control_start(out, control);
            open_cells += static_cast<std::uint32_t>(cell.controls.open.size());
            out += "<w:tc>";
            std::optional<OwnedAttrs> cell_change;
            if (cell.props.fmtChange)
                cell_change = revision_attributes(ctx, cell.props.fmtChange->rev);
            out += "<w:tcPr>";
            write_cell_props(out, cell.props);
            // The change record follows the current cell properties and holds the former ones in a
            // nested element.
            if (cell_change) {
                start_tag_with_attrs(out, w::kTcPrChange, *cell_change);
                out += "<w:tcPr>";
                write_cell_props(out, cell.props.fmtChange->old);
                out += "</w:tcPr></w:tcPrChange>";
            }
            out += "</w:tcPr>";
            // Passing false for is_body keeps the table of contents wrapper out of cells.
            // write_blocks adds a paragraph when the cell is empty or ends in a table, as the
            // format requires a cell to end with one.
            write_blocks(ctx, out, cell.blocks, rels, false, depth + 1);
            out += "</w:tc>";
            const std::uint32_t n = std::min(open_cells, cell.controls.close);
            for (std::uint32_t i = 0; i < n; ++i)
                out += kControlEnd;
            open_cells -= n;
        }
        for (; open_cells > 0; --open_cells)
            out += kControlEnd;
        out += "</w:tr>";
        const std::uint32_t n = std::min(open_rows, row->controls.close);
        for (std::uint32_t i = 0; i < n; ++i)
            out += kControlEnd;
        open_rows -= n;
    }
    // Controls still open after the last row end here, before the table's own end tag, to keep the
    // nesting well formed.
    for (; open_rows > 0; --open_rows)
        out += kControlEnd;
    out += "</w:tbl>";
}

// Both indexes are inclusive.
struct TocRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Only a field with an empty result counts; one that carries its own result does not start a
// range.
bool is_toc_field_paragraph(const Paragraph& para)
{
    for (const InlineObject& object : para.objects())
        if (const auto* field = std::get_if<InlineObject::Field>(&object.value))
            if (field->result.empty() && is_toc_instruction(field->instr))
                return true;
    return false;
}

// The match is case-sensitive and by prefix: "TOC1" and plain "TOC" pass, "TOCHeading" does not. A
// paragraph that carries a section ends the run of entries.
bool is_toc_entry(const doc::Block& block)
{
    const Paragraph* para = block.paragraph();
    if (!para || para->section())
        return false;
    const std::string_view style = para->props().style.view();
    return style.size() >= 3 && style.starts_with("TOC") && style != "TOCHeading";
}

// The field paragraph of the first table of contents and the entry paragraphs right after it.
std::optional<TocRange> find_toc_range(const doc::BlockList& blocks)
{
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const Paragraph* para = blocks[k]->paragraph();
        if (!para || para->section() || !is_toc_field_paragraph(*para))
            continue;
        std::size_t last = k;
        while (last + 1 < blocks.size() && is_toc_entry(*blocks[last + 1]))
            ++last;
        // The first field paragraph decides: without an entry right after it the search stops,
        // even if another field follows later. A field at 3 with entries at 4 and 5 gives 3 to 5,
        // so last is always greater than first.
        if (last == k)
            return std::nullopt;
        return TocRange{k, last};
    }
    return std::nullopt;
}

// Leaves the control and its content element open; write_blocks must add kControlEnd after the
// last block of the range.
constexpr std::string_view kTocControlStart =
    "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
    "</w:docPartObj></w:sdtPr><w:sdtContent>";

}  // namespace

// Every call uses up a number, even for the same revision, so ids stay distinct across marks. Call
// it once per mark and keep the result if the id is needed again.
RevisionIdentity revision_identity(WriterContext& ctx, std::uint32_t index)
{
    ++ctx.revisionCounter;
    RevisionIdentity identity;
    identity.id = std::to_string(ctx.revisionCounter);
    const doc::Settings& settings = *ctx.document.settings;
    const doc::Revision* rev = revision_at(ctx, index);
    // Removing personal information wins over a stored author. A missing revision or an empty
    // author gives "Unknown".
    if (settings.removePersonalInfo)
        identity.author = "Author";
    else if (rev && !rev->author.empty())
        identity.author = rev->author;
    else
        identity.author = "Unknown";
    // The date stays empty when there is no revision or dates are to be removed; callers then
    // leave the attribute out.
    if (rev && !settings.removeDateTime)
        identity.date = rev->date;
    return identity;
}

// Takes a new id on each call, so the result belongs to a single element.
OwnedAttrs revision_attributes(WriterContext& ctx, std::uint32_t index)
{
    RevisionIdentity identity = revision_identity(ctx, index);
    OwnedAttrs attrs{{w::kId, std::move(identity.id)}, {w::kAuthor, std::move(identity.author)}};
    if (!identity.date.empty())
        attrs.emplace_back(w::kDate, std::move(identity.date));
    return attrs;
}

// Writes one block list, calling itself through write_table for cell contents. The plan supplies,
// per block, the controls to open before it and the number to close after it.
void write_blocks(WriterContext& ctx, std::string& out, const doc::BlockList& blocks, RelationshipRegistry& rels,
                  bool is_body, std::uint32_t depth)
{
    if (depth >= kMaxDepth) {
        out += "<w:p/>";
        return;
    }
    const ControlPlan plan = plan_content_controls(blocks);
    // The table of contents gets a wrapper of its own unless a block-level control already holds it.
    TocRange toc;
    bool wrapper = false;
    if (is_body) {
        if (const std::optional<TocRange> range = find_toc_range(blocks)) {
            toc = *range;
            // Counts controls open when the field paragraph starts, including those opened right
            // there. For a table of contents at 2 to 4, a control opened at 1 and closed at 6
            // gives 1 and no wrapper; one opened at 0 and closed at 1 gives 0, so the wrapper is
            // used.
            std::int64_t open = 0;
            for (std::size_t k = 0; k <= toc.first; ++k)
                open += static_cast<std::int64_t>(plan.opens[k].size());
            for (std::size_t k = 0; k < toc.first; ++k)
                open -= plan.closes[k];
            wrapper = open <= 0;
        }
    }
    bool captured = false;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        for (const doc::ContentControl* control : plan.opens[k])
            write_control_start(out, *control);
        if (wrapper) {
            if (k == toc.first) {
                out += kTocControlStart;
                ctx.tocFirstBlock = true;
            }
            // These flags are recomputed for each block and depend on captured, which is known
            // only after the first block has been written.
            ctx.tocAfterFirst = k == toc.first + 1 && captured;
            ctx.tocLastBlock = k == toc.last && captured;
        }
        const doc::Block& block = *blocks[k];
        if (const Paragraph* para = block.paragraph()) {
            // Set anew for each paragraph, because writing a table in between runs write_blocks on
            // its cells and overwrites both fields.
            ctx.markerOffsets = block_marker_offsets(plan, static_cast<std::uint32_t>(k));
            ctx.currentBlock = &blocks[k];
            write_block_paragraph(ctx, out, *para, rels, is_body, depth);
        } else {
            write_table(ctx, out, *block.table(), rels, depth);
        }
        if (wrapper) {
            if (k == toc.first) {
                ctx.tocFirstBlock = false;
                // Whether the first paragraph left a pending table of contents decides if the
                // later blocks get their flags.
                captured = ctx.pendingToc.has_value();
            }
            // The wrapper closes before the controls of the plan, since it was opened after them.
            if (k == toc.last)
                out += kControlEnd;
        }
        for (std::uint32_t i = 0; i < plan.closes[k]; ++i)
            out += kControlEnd;
    }
    // The empty list ends all ranges still open. Nested lists skip this, so a move can run on from
    // one cell into the next.
    if (depth == 0)
        sync_move_ranges(ctx, out, {});
    // A story or cell must not be empty or end with a table, so a paragraph is added. At the top
    // level it also carries a watermark still waiting; the reset keeps that from being written
    // twice.
    if (blocks.empty() || blocks.back()->is_table()) {
        if (depth == 0 && ctx.watermark) {
            out += "<w:p>";
            out += *ctx.watermark;
            out += "</w:p>";
            ctx.watermark.reset();
        } else {
            out += "<w:p/>";
        }
    }
}

void write_section(WriterContext& ctx, std::string& out, const doc::SectionProps& section, RelationshipRegistry& rels)
{
    out += "<w:sectPr>";
    std::array<std::optional<std::uint32_t>, 3> headers = {section.headers.primary, section.headers.first,
                                                          section.headers.even};
    std::optional<std::uint32_t> watermark_id;
    const doc::Settings& settings = *ctx.document.settings;
    if (settings.watermark) {
        // At most 200 characters are considered, and text that is blank within them counts as no
        // watermark.
        const std::string_view text = base::utf8::take_chars(settings.watermark->text, 200);
        if (!base::trim_whitespace(text).empty()) {
            watermark_id = ctx.reservedHeaderId;
            // The reserved header is used only if neither this section nor an earlier one has a
            // header of that kind. A first section without headers gets it; a second one then
            // writes no reference and inherits it. Sections must therefore be written in document
            // order.
            if (!ctx.headerMemory[0] && !headers[0])
                headers[0] = watermark_id;
            if (section.titlePage && !ctx.headerMemory[1] && !headers[1])
                headers[1] = watermark_id;
            if (settings.evenOddHeaders && !ctx.headerMemory[2] && !headers[2])
                headers[2] = watermark_id;
        }
    }
    // Remembered after the watermark choice, which needs the state left by earlier sections. An
    // absent header leaves the older entry in place.
    for (std::size_t i = 0; i < 3; ++i)
        if (headers[i])
            ctx.headerMemory[i] = headers[i];

    // The order matches the primary, first and even slots of the header and footer arrays.
    static constexpr std::string_view kinds[] = {"default", "first", "even"};
    const std::array<std::optional<std::uint32_t>, 3> footers = {section.footers.primary, section.footers.first,
                                                                section.footers.even};
    for (int group = 0; group < 2; ++group) {
        const bool footer = group == 1;
        const auto& ids = footer ? footers : headers;
        for (std::size_t i = 0; i < 3; ++i) {
            if (!ids[i])
                continue;
            const std::uint32_t id = *ids[i];
            // The reserved watermark header is exempt from the lookup in the document's parts.
            // Other ids without a header or footer part are skipped.
            if (footer || id != watermark_id) {
                const auto it = ctx.document.parts->find(id);
                if (it == ctx.document.parts->end() ||
                    (it->second.kind != doc::PartKind::Header && it->second.kind != doc::PartKind::Footer))
                    continue;
            }
            std::string file;
            // Headers and footers are numbered apart. With two headers recorded, a new id becomes
            // header3.xml, while an id already recorded keeps its file.
            std::size_t same_group = 0;
            for (const HeaderEntry& entry : ctx.headers) {
                if (entry.footer != footer)
                    continue;
                ++same_group;
                if (entry.id == id && file.empty())
                    file = entry.file;
            }
            if (file.empty()) {
                file = std::string(footer ? "footer" : "header") + std::to_string(same_group + 1) + ".xml";
                ctx.headers.push_back({file, id, footer});
            }
            const std::string rid = add_relationship(
                rels,
                footer ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer"
                       : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
                file);
            xml_empty_tag(out, footer ? w::kFooterReference : w::kHeaderReference,
                          {{w::kType, kinds[i]}, {"r:id", rid}});
        }
    }
    // WordprocessingML expects the header and footer references before the other section
    // properties and the change record last.
    write_section_props(out, section);
    if (section.fmtChange) {
        start_tag_with_attrs(out, w::kSectPrChange, revision_attributes(ctx, section.fmtChange->rev));
        out += "<w:sectPr>";
        write_section_props(out, section.fmtChange->old);
        out += "</w:sectPr></w:sectPrChange>";
    }
    out += "</w:sectPr>";
}

}
