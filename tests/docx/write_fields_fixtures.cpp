#include "write_fields_fixtures.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"

namespace calvera::docx {
namespace write_fields_fixtures {

doc::Document document_of(const Records& r)
{
    doc::Document d = doc::new_document();
    d.body.clear();
    doc::Paragraph first = doc::paragraph_from_text("Text", r.chars);
    first.edit().props() = r.para;
    d.body.push_back(doc::share_block(std::move(first)));
    doc::Table table;
    table.props = r.table;
    table.grid = {200};
    doc::Row row;
    row.props = r.row;
    doc::Cell cell;
    cell.props = r.cell;
    cell.blocks.push_back(doc::share_block(doc::paragraph_from_text("Cell", {})));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    d.body.push_back(doc::share_block(std::move(table)));
    d.body.push_back(doc::share_block(doc::paragraph_from_text("End", {})));
    d.lastSection = r.section;
    // Marks name a revision by its index, and a sample index is 1.
    auto& revisions = d.revisions.make_mut();
    for (auto kind : {doc::RevisionKind::Insert, doc::RevisionKind::Delete, doc::RevisionKind::Format})
        revisions.push_back(
            doc::Revision{kind, "Author " + std::to_string(static_cast<int>(kind)), "2024-01-02T03:04:00Z", {} });
    return d;
}

std::optional<Records> records_of(const doc::Document& d)
{
    if (d.body.size() < 2 || !d.body[0]->paragraph() || !d.body[1]->table())
        return std::nullopt;
    const doc::Paragraph& first = *d.body[0]->paragraph();
    const doc::Table& table = *d.body[1]->table();
    if (first.runs().empty() || table.rows.size() != 1 || table.rows[0].cells.size() != 1)
        return std::nullopt;
    return Records{*first.runs()[0].props, first.props(), table.props, table.rows[0].props,
        table.rows[0].cells[0].props, d.lastSection };
}

std::optional<doc::Document> written_and_read(const doc::Document& document, const std::string& key)
{
    auto bytes = write_docx(document);
    if (!bytes) {
        ADD_FAILURE() << key << ": writing failed: " << bytes.error().message();
        return std::nullopt;
    }
    auto back = read_docx(*bytes);
    if (!back) {
        ADD_FAILURE() << key << ": the written package does not open: " << back.error().message();
        return std::nullopt;
    }
    return std::move(*back);
}

bool same_revision(const doc::Document& a, std::uint32_t in_a, const doc::Document& b, std::uint32_t in_b)
{
    if (in_a >= a.revisions->size() || in_b >= b.revisions->size())
        return false;
    const doc::Revision& x = (*a.revisions)[in_a];
    const doc::Revision& y = (*b.revisions)[in_b];
    return x.author == y.author && x.date == y.date;
}

namespace {

// Fields DOCX cannot carry, that the writer does not write yet, or that have no sample value here,
// each with its reason. The test fails when an exempted field starts to round trip, so the list
// only shrinks.
const std::map<std::string, std::string_view, std::less<>> kExempt = {
    // Where the font names came from is the reader's note of the file's theme; only the names are
    // written.
    {"CharProps.fontSource", "the source of the font names is not written"},
    // DOCX carries the colour of an underline on the underline element only.
    {"CharProps.underlineColor", "only written with an underline"},
    {"CharProps.textEffects", "the shape rotation flag of a fill is not written yet"},
    // A change names its revision by index, which the reread list numbers in reading order, and
    // the old properties of a change are written only in part.
    {"CharProps.fmtChange", "revision renumbered; old properties written in part"},
    {"ParaProps.fmtChange", "revision renumbered; old properties written in part"},
    {"TableProps.fmtChange", "revision renumbered; old properties written in part"},
    {"RowProps.fmtChange", "revision renumbered"},
    {"CellProps.fmtChange", "revision renumbered; old properties written in part"},
    {"SectionProps.fmtChange", "revision renumbered; old properties written in part"},
    {"ParaProps.numChange", "a change of numbering is not written yet"},
    // DOCX paragraph and page borders have no inner vertical border.
    {"ParaProps.borders", "no inner vertical border in DOCX"},
    {"SectionProps.pageBorders", "no inner borders on a DOCX page"},
    // The sample frame is not a valid one: its alignments and anchors are words of a fixed list.
    {"ParaProps.frame", "no valid sample generated"},
    // The offsets of a floating table are written only where no alignment replaces them, and the
    // sample sets both.
    {"TableProps.float", "offsets and alignments sampled together"},
    {"RowProps.heightRule", "DOCX carries the rule only with a height"},
    // The exceptions of a row carry only part of the table's properties.
    {"RowProps.exceptions", "only part of the table properties written"},
    // A header or footer reference names a story, and a sample id names none.
    {"SectionProps.headers", "a sample story id names no story"},
    {"SectionProps.footers", "a sample story id names no story"},
    // Settings of the page borders, written with the page borders only.
    {"SectionProps.pgOffsetFrom", "written with page borders only"},
    {"SectionProps.pgDisplay", "written with page borders only"},
    {"SectionProps.pgZOrder", "written with page borders only"},
};

}

bool is_exempt(const std::string& key)
{
    return kExempt.contains(key);
}

}
}
