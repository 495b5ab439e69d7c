// Finish & Merge end to end: one letter with five merge fields, a conditional text and a skip
// rule, merged for the same recipients read from every source format.

#include "engine/cmd/mailings/mailings.h"

#include "base/base64.h"
#include "base/try.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "engine/executor.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "engine/session.h"
#include "json/value.h"
#include "file_commands_fixtures.h"
#include "mailings_fixtures.h"
#include "soffice_peer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace calvera::engine {
namespace {

using testing::Table;

// A stretch of paragraph content, either a field or literal text; paragraph_of joins several of
// them into one paragraph.
struct Piece {
    bool field;
    std::string text;  // the instruction of a field
};

// Appends the pieces in order. The end is read again for each one because the insertion before it
// may have lengthened the text, and a stale position would put later pieces ahead of earlier ones.
doc::SharedBlock paragraph_of(const std::vector<Piece>& pieces)
{
    doc::Paragraph paragraph = doc::new_paragraph();
    for (const Piece& piece : pieces) {
        const std::uint64_t end = paragraph.text().size();
        if (piece.field) {
            doc::InlineObject::Field field;
            field.instr = piece.text;
            MUST(doc::insert_object_in_paragraph(paragraph, end, doc::InlineObject(std::move(field)), {}));
        } else {
            MUST(doc::insert_text_in_paragraph(paragraph, end, piece.text, {}));
        }
    }
    return doc::share_block(doc::Block(std::move(paragraph)));
}

// Title, first and last name, city and amount, a greeting that depends on the city, and a rule
// that leaves out closed accounts; the header names the recipient too.
doc::Document letter()
{
    // Four paragraphs, a number the tests below rely on: three directory copies give 12 blocks,
    // and the merge without headers expects four per letter. The skip rule shares the last
    // paragraph with the greeting, so it must add no visible text there. "Last Name" is quoted in
    // its instruction because the name contains a space.
    doc::Document document = doc::new_document();
    document.body = {
        paragraph_of({{true, "MERGEFIELD Title"}, {false, " "}, {true, "MERGEFIELD FirstName"}, {false, " "},
                      {true, "MERGEFIELD \"Last Name\""}}),
        paragraph_of({{true, "MERGEFIELD City"}}),
        paragraph_of({{false, "Amount: "}, {true, "MERGEFIELD Amount \\# 0.00"}}),
        paragraph_of({{true, "IF { MERGEFIELD City } = \"Paris\" \"Bonjour\" \"Hello\""},
                      {true, "SKIPIF { MERGEFIELD Status } = \"closed\""}}),
    };
    // The header is a part of its own, and the section refers to it by the returned id. Its merge
    // field is what forces a separate section for each letter, since one shared header could not
    // name different recipients.
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header,
                                           {paragraph_of({{false, "For "}, {true, "MERGEFIELD \"Last Name\""}})}));
    document.lastSection.headers.primary = header;
    return document;
}

// With the two closed accounts left out, 52 records give 50 letters; the PDF test states that 50
// literally, so change them together.
constexpr std::size_t kRows = 52;

// Takes the record number counted from 1. Record 7 lies inside the range 5 to 8 that
// RangesSkipsAndDirectories merges, which is why that test expects three letters.
bool closed(std::size_t i) { return i == 7 || i == 30; }

// %g drops trailing zeros, so record 1 gives 10.5 and record 2 gives 21, and both read as numbers
// in the XLSX and ODS fixtures.
std::string amount_of(std::size_t i)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(i) * 10.5);
    return text;
}

// Record 1 gives Roma, record 2 the Arabic name and record 3 Paris, so the first three records
// cover both outcomes of the greeting and a text outside ASCII. The footnote test depends on
// record 1 being Roma.
std::string city_of(std::size_t i) { return i % 3 == 0 ? "Paris" : i % 3 == 1 ? "Roma" : "القاهرة"; }

// Row 0 holds the field names, so record i sits at table[i]. The quotes inside the last name make
// csv_of double them and xml_escape replace them, so each source has to restore them correctly.
Table recipients()
{
    Table table{{"Title", "FirstName", "Last Name", "City", "Amount", "Status"}};
    for (std::size_t i = 1; i <= kRows; ++i)
        table.push_back({i % 2 ? "Ms" : "Mr", "Name" + std::to_string(i), "Family \"" + std::to_string(i) + "\"",
                         city_of(i), amount_of(i), closed(i) ? "closed" : "open"});
    return table;
}

struct Expected {
    std::vector<std::string> body;
    std::string header;
};

// Lists the letters in record order without the closed ones, so positions shift after each gap:
// index 5 is record 6, index 6 is record 8, and index 28 is record 31.
std::vector<Expected> expected_letters()
{
    std::vector<Expected> out;
    for (std::size_t i = 1; i <= kRows; ++i) {
        if (closed(i))
            continue;
        const std::string last = "Family \"" + std::to_string(i) + "\"";
        out.push_back({{std::string(i % 2 ? "Ms" : "Mr") + " Name" + std::to_string(i) + " " + last, city_of(i),
                        "Amount: " + amount_of(i), city_of(i) == "Paris" ? "Bonjour" : "Hello"},
                       "For " + last});
    }
    return out;
}

// Executes a command and reports a failure with its id and message. It uses EXPECT because the
// fatal ASSERT macros need a function returning void; after a failure the test goes on with a
// default-constructed value.
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

// Page breaks appear in paragraph text as form feeds. Removing them lets the comparison look at
// the words alone, wherever a copy ends.
std::string without_page_break(std::string text)
{
    std::erase(text, '\f');
    return text;
}

// The merged body cut at its section ends, with each section's header text.
std::vector<Expected> merged_letters(const Session& session)
{
    // Starts with one open letter. A paragraph that carries section properties closes it and opens
    // the next, and the last letter is closed by the document's lastSection. Fifty letters thus
    // need 49 such paragraphs; one more would leave an empty letter at the end and break the
    // count.
    std::vector<Expected> out(1);
    // Returns a marker text when the header is not set or its id is not among the parts, so that a
    // broken header shows up as a readable mismatch.
    const auto header_text = [&](const doc::SectionProps& section) {
        if (!section.headers.primary)
            return std::string("(none)");
        const auto found = session.document.parts->find(*section.headers.primary);
        if (found == session.document.parts->end())
            return std::string("(missing)");
        return doc::visible_text(*found->second.blocks.front()->paragraph());
    };
    for (const auto& block : session.document.body) {
        const doc::Paragraph* paragraph = block->paragraph();
        if (!paragraph)
            continue;
        out.back().body.push_back(without_page_break(doc::visible_text(*paragraph)));
        // The paragraph that ends a section still belongs to it, so its text is added above before
        // the letter is closed.
        if (paragraph->section()) {
            out.back().header = header_text(*paragraph->section());
            out.emplace_back();
        }
    }
    out.back().header = header_text(session.document.lastSection);
    return out;
}

// The count is asserted first because the loop indexes both lists. A failed ASSERT leaves just
// this function, so the calling test carries on.
void expect_letters(const Session& session)
{
    const auto merged = merged_letters(session);
    const auto expected = expected_letters();
    ASSERT_EQ(merged.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(merged[i].body, expected[i].body);
        EXPECT_EQ(merged[i].header, expected[i].header);
    }
}

// Taking a byte vector lets sources() pass {csv.begin(), csv.end()} and have the text converted in
// place.
std::string base64_of(const std::vector<std::uint8_t>& bytes) { return base::base64_encode(bytes); }

// A document whose first table holds the list, after a paragraph of its own, saved as DOCX.
std::vector<std::uint8_t> table_document(const Table& table)
{
    // Builds the list through the same commands a session runs. The paragraph ahead of the table
    // means that a loader has to search for the table and cannot take the first block.
    Session session = session_new(doc::new_document());
    run(session, "text.insert", json::Value::object({{"text", json::Value("Our recipients")}}));
    run(session, "text.newParagraph");
    std::string csv = testing::csv_of(table);
    run(session, "insert.spreadsheet", json::Value::object({{"csv", json::Value(csv)}}));
    return MUST(encode_document("list.docx", session.document, ExportOptions{}));
}

struct Source {
    std::string_view name;
    json::Value params;
};

// CSV text must stay first, because the other tests take front() as their plain source. Where
// bytes are passed in data, no file is written under the path given beside them.
std::vector<Source> sources()
{
    const Table table = recipients();
    const std::string csv = testing::csv_of(table);
    std::vector<Source> out;
    out.push_back({"csv", json::Value::object({{"csv", json::Value(csv)}})});
    out.push_back({"csv file bytes",
                   json::Value::object({{"data", json::Value(base64_of({csv.begin(), csv.end()}))},
                                        {"path", json::Value("list.csv")}})});
    out.push_back({"xlsx", json::Value::object({{"data", json::Value(base64_of(testing::xlsx_of(table)))},
                                                {"path", json::Value("list.xlsx")}})});
    out.push_back({"ods", json::Value::object({{"data", json::Value(base64_of(testing::ods_of(table)))},
                                               {"path", json::Value("list.ods")}})});
    // Here the records and the field names travel separately, so the loop starts at row 1 and the
    // names come from row 0.
    json::Array rows;
    for (std::size_t r = 1; r < table.size(); ++r) {
        json::Array row;
        for (const auto& cell : table[r])
            row.emplace_back(cell);
        rows.emplace_back(std::move(row));
    }
    json::Array fields;
    for (const auto& name : table[0])
        fields.emplace_back(name);
    out.push_back({"rows", json::Value::object({{"rows", json::Value(std::move(rows))},
                                                {"fields", json::Value(std::move(fields))}})});
    out.push_back({"another document's table", json::Value::object({{"data", json::Value(base64_of(table_document(table)))},
                                                                    {"path", json::Value("list.docx")}})});
    return out;
}

// The loaded count includes closed accounts, 52 in all, since the skip rule takes effect when
// merging. A result without "records" compares as nullopt and fails the check instead of being
// dereferenced.
Session loaded_letter(const json::Value& source)
{
    Session session = session_new(letter());
    const json::Value loaded = run(session, "mailings.recipients", source);
    EXPECT_EQ(loaded.get("records") ? loaded.get("records")->as_u64() : std::nullopt, kRows);
    return session;
}

TEST(MailMergeFinish, EverySourceMergesTheSameLettersOnePerSection)
{
    for (const Source& source : sources()) {
        SCOPED_TRACE(std::string(source.name));
        Session session = loaded_letter(source.params);
        const json::Value merged = run(session, "mailings.finish");
        EXPECT_EQ(merged.get("records")->as_u64(), expected_letters().size());
        expect_letters(session);
        // Every section has a header of its own, and the template's is gone.
        EXPECT_EQ(session.document.parts->size(), expected_letters().size());
        // The merged document now replaces the letter in the session: it has no file path and
        // preview is off, but the full recipient list is still loaded.
        EXPECT_FALSE(session.file_path.has_value());
        EXPECT_FALSE(session.mail_merge.preview);
        EXPECT_EQ(session.mail_merge.records.size(), kRows);
    }
}

// The list converted by LibreOffice from its CSV text (read as UTF-8), as the bytes it wrote.
std::optional<std::vector<std::uint8_t>> xls_from_soffice(const testing::PeerFolder& folder, const std::string& csv)
{
    const auto dir = folder.path();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before soffice reads it.
    std::ofstream(dir / "list.csv", std::ios::binary) << csv;
    // A profile inside the test's folder keeps this run apart from the user's own LibreOffice
    // settings and from an instance that is already open.
    const auto profile = dir / "profile";
    // The paths stand in single quotes for the shell, so the folder name must not contain one. A
    // conversion that runs past 300 seconds is stopped by timeout and counts as failed through its
    // exit status.
    const std::string command = "cd '" + dir.string() + "' && HOME='" + profile.string() + "' TMPDIR='" + dir.string() +
                                "' timeout 300 soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --infilter='Text - txt - csv (StarCalc):44,34,76,1'"
                                " --convert-to 'xls:MS Excel 97' --outdir '" + (dir / "out").string() +
                                "' list.csv >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    // The output is checked as well as the exit status, as a zero status alone does not show that
    // the workbook was written.
    std::ifstream in(dir / "out" / "list.xls", std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MailMergeFinish, AnXlsWorkbookWrittenByLibreOfficeMergesTheSame)
{
    // Both a missing LibreOffice and a failed conversion skip the test, so a skip says nothing
    // about the XLS reader.
    if (!testing::have_soffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    testing::PeerFolder folder("mailings-xls");
    const auto xls = xls_from_soffice(folder, testing::csv_of(recipients()));
    if (!xls)
        GTEST_SKIP() << "LibreOffice could not write the workbook (is its spreadsheet module installed?)";
    Session session = loaded_letter(json::Value::object(
        {{"data", json::Value(base::base64_encode(*xls))}, {"path", json::Value("list.xls")}}));
    run(session, "mailings.finish");
    expect_letters(session);
}

// Reads the count from pdfinfo's "Pages:" line, stepping over those six characters and leaving the
// blanks to atoi. Returns -1 when no such line arrives, which includes pdfinfo not being
// installed.
int pdf_pages(const std::string& path)
{
    const std::string command = "pdfinfo '" + path + "' 2>/dev/null";
    // The deleter closes the pipe on each return below, and unique_ptr does not call it for a null
    // pointer.
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return -1;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()))
        if (std::string_view(line).starts_with("Pages:"))
            return std::atoi(line + 6);
    return -1;
}

TEST(MailMergeFinish, ToAPathWritesTheMergeAndKeepsTheTemplate)
{
    const FileAccessScope unrestricted{nullptr};
    const file_commands_fixtures::Scratch dir;
    // The temporary list returned by sources() lives until the end of this statement, long enough
    // for the reference into it.
    Session session = loaded_letter(sources().front().params);
    // Preview is switched on so that the last check can tell the two ways of finishing apart:
    // merging into the session turns it off, merging to a path must leave it on.
    run(session, "mailings.preview", json::Value::object({{"value", json::Value(true)}}));
    const doc::Document before = session.document;

    const std::string docx = dir.path("letters.docx");
    const json::Value written = run(session, "mailings.finish", json::Value::object({{"path", json::Value(docx)}}));
    EXPECT_EQ(written.get("path")->as_string(), docx);
    Session reopened = session_new(doc::new_document());
    run(reopened, "file.open", json::Value::object({{"path", json::Value(docx)}}));
    expect_letters(reopened);

    // Merging a second time from the same session also shows that the first run left the letter
    // and its recipients usable.
    const std::string pdf = dir.path("letters.pdf");
    run(session, "mailings.finish", json::Value::object({{"path", json::Value(pdf)}}));
    // A negative count means the pages could not be read, and the check is then left out.
    if (const int pages = pdf_pages(pdf); pages >= 0) {
        EXPECT_EQ(pages, 50);
    }
    EXPECT_EQ(session.document.body.size(), before.body.size());
    EXPECT_TRUE(session.mail_merge.preview);
}

TEST(MailMergeFinish, RangesSkipsAndDirectories)
{
    Session session = loaded_letter(sources().front().params);
    // Records 5 to 8 of the list: the seventh is closed and left out.
    const json::Value merged =
        run(session, "mailings.finish", json::Value::object({{"from", json::Value(5)}, {"to", json::Value(8)}}));
    EXPECT_EQ(merged.get("records")->as_u64(), 3U);

    // An end of 0 selects no record. The result is still a document with one empty paragraph, not
    // an empty body.
    Session nothing = loaded_letter(sources().front().params);
    EXPECT_EQ(run(nothing, "mailings.finish", json::Value::object({{"to", json::Value(0)}})).get("records")->as_u64(),
              0U);
    ASSERT_EQ(nothing.document.body.size(), 1U);
    EXPECT_EQ(nothing.document.body.front()->paragraph()->text(), "");

    // A directory runs the copies on without page breaks or sections; its header shows the first.
    Session directory = loaded_letter(sources().front().params);
    run(directory, "mailings.start", json::Value::object({{"kind", json::Value("directory")}}));
    run(directory, "mailings.finish", json::Value::object({{"to", json::Value(3)}}));
    // Three records of four paragraphs each; none of records 1 to 3 is closed.
    ASSERT_EQ(directory.document.body.size(), 12U);
    for (const auto& block : directory.document.body) {
        EXPECT_EQ(block->paragraph()->section(), nullptr);
        EXPECT_EQ(block->paragraph()->text().find('\f'), std::string::npos);
    }
    const auto header = directory.document.parts->find(*directory.document.lastSection.headers.primary);
    EXPECT_EQ(doc::visible_text(*header->second.blocks.front()->paragraph()), "For Family \"1\"");
}

TEST(MailMergeFinish, LettersWithoutHeaderFieldsArePagesOfOneSection)
{
    doc::Document document = letter();
    // The parts and the reference to the header go together, otherwise the section would point to
    // an id that no longer exists.
    document.parts.make_mut().clear();
    document.lastSection.headers.primary.reset();
    Session session = session_new(std::move(document));
    run(session, "mailings.recipients", sources().front().params);
    run(session, "mailings.finish");
    const auto& body = session.document.body;
    // Four paragraphs for each of 50 letters, 200 in all, so the page breaks must sit inside
    // existing paragraphs and not in extra ones.
    ASSERT_EQ(body.size(), 4 * expected_letters().size());
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const std::string& text = body[i]->paragraph()->text();
        breaks += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\f'));
        EXPECT_EQ(body[i]->paragraph()->section(), nullptr);
    }
    // One page break at the end of every copy but the last.
    EXPECT_EQ(breaks, expected_letters().size() - 1);
    // The layout confirms the breaks: 50 pages means that each copy fits on one page and no blank
    // page follows the last.
    const json::Value layout = run(session, "document.layout");
    EXPECT_EQ(layout.get("pages")->as_array()->size(), expected_letters().size());
}

TEST(MailMergeFinish, NotesWithMergeFieldsStayWhereTheBodyPointsToThem)
{
    doc::Document document = letter();
    const auto note = MUST(doc::add_part(document, doc::PartKind::Footnote, {paragraph_of({{true, "MERGEFIELD City"}})}));
    // Blocks are shared, so a writable one is requested before the note reference is added to the
    // first paragraph.
    doc::Paragraph& first = *doc::make_block_mut(document.body.front()).paragraph();
    doc::InlineObject::NoteRef ref;
    ref.id = note;
    MUST(doc::insert_object_in_paragraph(first, first.text().size(), doc::InlineObject(ref), {}));
    Session session = session_new(std::move(document));
    run(session, "mailings.recipients", sources().front().params);
    run(session, "mailings.finish", json::Value::object({{"to", json::Value(3)}}));
    // The note keeps its id through the merge and is filled from the first record, whose city is
    // Roma because 1 % 3 is 1.
    const auto found = session.document.parts->find(note);
    ASSERT_NE(found, session.document.parts->end());
    EXPECT_EQ(doc::visible_text(*found->second.blocks.front()->paragraph()), "Roma");
    // The three copies of the letter must all refer to that one note, so three references with the
    // same id are expected.
    std::size_t refs = 0;
    for (const auto& block : session.document.body)
        for (const auto& object : block->paragraph()->objects())
            if (const auto* r = std::get_if<doc::InlineObject::NoteRef>(&object.value)) {
                EXPECT_EQ(r->id, note);
                ++refs;
            }
    EXPECT_EQ(refs, 3U);
}

}
}
