// Damaged and hostile packages: what the reader refuses, what it leaves out, and that the user is
// told about each.

#include "docx/read/read_budget.h"
#include "docx/write/write_docx.h"

#include "read_fixture.h"

#include <algorithm>
#include <cstring>

namespace calvera::docx::test {
namespace {

// List number 1 points at definition 0, which holds one decimal level. The paragraph below refers
// to that list, so the body depends on a part that the tests can spoil while its text should still
// be read.
const std::string kNumbering = word_part(
    "w:numbering",
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
constexpr std::string_view kListItem =
    "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>";

// Flips one byte of a stored entry's data, so its checksum no longer matches.
void damage_stored(std::vector<std::uint8_t>& zip, std::string_view inside)
{
    // The search runs over the raw archive, so the entry must be stored uncompressed and the text
    // must not occur earlier in the file, since only the first match is changed.
    std::string_view view(reinterpret_cast<const char*>(zip.data()), zip.size());
    auto at = view.find(inside);
    // A failed ASSERT in a helper returns from the helper only; the calling test records the
    // failure and carries on.
    ASSERT_NE(at, std::string_view::npos);
    zip[at] ^= 0x01;
}

// Rewrites the uncompressed size that the local header and the central directory give the entry.
void declare_size(std::vector<std::uint8_t>& zip, std::string_view name, std::uint32_t size)
{
    // Zip numbers are little-endian, low byte first; put32 writes the new size in the same order.
    auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(zip[at] | (zip[at + 1] << 8)); };
    auto put32 = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
    };
    int patched = 0;
    // Scans every byte position for the two header signatures and compares the whole name, length
    // included, so that an entry whose name merely starts the same is left alone. The bound of 46
    // is the fixed length of a central directory header, which keeps the fixed fields read here
    // inside the buffer.
    for (std::size_t i = 0; i + 46 < zip.size(); ++i) {
        if (std::memcmp(&zip[i], "PK\x03\x04", 4) == 0 && i + 30 + name.size() <= zip.size() && u16(i + 26) == name.size() &&
            std::memcmp(&zip[i + 30], name.data(), name.size()) == 0) {
            // In the local header the uncompressed size is at offset 22, the name length at 26 and
            // the name at 30; in the central directory they are at 24, 28 and 46.
            put32(i + 22);
            ++patched;
        } else if (std::memcmp(&zip[i], "PK\x01\x02", 4) == 0 && u16(i + 28) == name.size() &&
                   std::memcmp(&zip[i + 46], name.data(), name.size()) == 0) {
            put32(i + 24);
            ++patched;
        }
    }
    // One local header and one directory entry must have changed. Another count means that the
    // name was not found or was matched more than once.
    ASSERT_EQ(patched, 2);
}

// Compares beginnings only, so that an expected line can stop before the details that the XML
// parser adds.
bool any_starts_with(const std::vector<std::string>& lines, std::string_view prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

TEST(DamagedPackage, MainPartFaultsNameThePartAndTheFault)
{
    // Stored, so that damage_stored can find the text. The flipped bit turns the < of <w:body>
    // into =, which would also break the XML, but the expected Zip kind shows that the checksum is
    // judged before the part is parsed.
    auto crc = make_zip({{"_rels/.rels", relationships_xml({{"officeDocument", "word/document.xml"}})},
                         {"word/document.xml", word_part("w:document", "<w:body><w:p/></w:body>"), Store::Stored}});
    damage_stored(crc, "<w:body>");
    // The tags balance, but only the prefix w is declared and the root uses x, so the fault is one
    // of namespaces and not of syntax.
    auto unbound = make_zip({{"word/document.xml",
                              "<x:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                              "<w:body/></x:document>"}});
    // A bare ampersand starts an entity reference in XML, and " b" can't complete one.
    auto stray = make_zip({{"word/document.xml", word_part("w:document", "<w:body><w:p>a & b</w:p></w:body>")}});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        DocxErrorKind kind;
        std::string message;
    };
    // The messages are compared as prefixes. The last one stops after the part name because the
    // rest is the parser's own wording.
    const Case cases[] = {
        {"checksum", crc, DocxErrorKind::Zip,
         "not a valid zip package: part word/document.xml is damaged: invalid Zip archive: Invalid checksum"},
        {"unbound root prefix", unbound, DocxErrorKind::Xml,
         "malformed XML: word/document.xml: the root element's prefix is not bound to a namespace"},
        {"stray ampersand", stray, DocxErrorKind::Xml, "malformed XML: word/document.xml: "},
    };
    for (const auto& c : cases) {
        auto read = read_docx(c.bytes);
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(read.error().kind(), c.kind) << c.name;
        EXPECT_TRUE(read.error().message().starts_with(c.message)) << c.name << ": " << read.error().message();
    }
}

TEST(DamagedPackage, ADroppedSecondaryPartIsReportedByName)
{
    // The numbering part is given as a plain zip entry with its own relationships, because it has
    // to be stored for damage_stored to find "abstractNumId=" in it.
    auto crc = make_word_package(kListItem, {}, {},
                                 {{"word/_rels/document.xml.rels", relationships_xml({{"numbering", "numbering.xml"}})},
                                  {"word/numbering.xml", kNumbering, Store::Stored}});
    damage_stored(crc, "abstractNumId=");
    // Cutting the last five characters leaves the end of the part incomplete. The zip entry is
    // built from the cut text, so its checksum is right and the fault shows up only in parsing.
    auto cut = make_word_package(kListItem, {{"numbering", "numbering.xml", kNumbering.substr(0, kNumbering.size() - 5)}});
    auto bad_rels = make_word_package(kListItem, {}, {}, {{"word/_rels/document.xml.rels", "<Relationships><x"}});
    // The comments part itself is sound; only the part that links comments into threads breaks
    // off, so the warning must name the threads and not the comments.
    auto cut_threads = make_word_package(
        kListItem, {{"comments", "comments.xml", word_part("w:comments", "<w:comment w:id=\"0\"><w:p/></w:comment>")},
                    {"", "commentsExtended.xml", "<w15:commentsEx><w15:commentEx", false,
                     "http://schemas.microsoft.com/office/2011/relationships/commentsExtended"}});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string warning;
    };
    const Case cases[] = {
        {"checksum", crc, "docx: zip entry word/numbering.xml unreadable: invalid Zip archive: Invalid checksum"},
        {"not well-formed", cut, "docx: ignoring unreadable numbering: malformed XML: word/numbering.xml: "},
        {"relationships", bad_rels, "docx: ignoring unreadable relationships word/_rels/document.xml.rels: "},
        {"comment threads", cut_threads,
         "docx: ignoring unreadable comment threads: malformed XML: word/commentsExtended.xml: "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        {
            // The collector has to exist before the read starts and must be emptied before its
            // block ends, which is why the warnings are moved to a variable outside.
            CollectedWarnings collected;
            auto read = read_docx(c.bytes);
            // Each of these faults is in a secondary part, so the read must succeed and the
            // paragraph's text must survive even where its list definition is lost.
            ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().message();
            EXPECT_EQ(visible_text(paragraph_at(read->body, 0)), "item") << c.name;
            warnings = collected.take();
        }
        EXPECT_TRUE(any_starts_with(warnings, c.warning)) << c.name << ": " << ::testing::PrintToString(warnings);
    }
}

TEST(DamagedPackage, RepeatedAttributesKeepTheFirstWithAWarning)
{
    // XML forbids a repeated attribute, but the reader lets it pass: center comes first and wins
    // over right.
    auto bytes = make_word_package("<w:p><w:pPr><w:jc w:val=\"center\" w:val=\"right\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>");
    std::vector<std::string> warnings;
    doc::Document document;
    {
        CollectedWarnings collected;
        document = read_package_ok(bytes);
        warnings = collected.take();
    }
    EXPECT_EQ(paragraph_at(document.body, 0).props().align, doc::ParaAlign::Center);
    // Compared whole, so this must be the only warning. It gives the number of attributes left out
    // and the element and name of the first.
    EXPECT_EQ(warnings, (std::vector<std::string>{"docx: word/document.xml: 1 repeated attribute left out, the first "
                                                  "of each name kept (first: w:jc w:val)"}));
}

TEST(DamagedPackage, AKeptPartThatIsNotWellFormedIsNotKept)
{
    // Two parts of the same kind hang from the package's own relationships, and only the first has
    // a stray ampersand. The second shows that a bad part doesn't take its neighbour with it.
    const std::string rels = relationships_xml({{"officeDocument", "word/document.xml"},
                                                {"", "customXml/item1.xml", "", false,
                                                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml"},
                                                {"", "customXml/item2.xml", "", false,
                                                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml"}});
    auto bytes = make_zip({{"_rels/.rels", rels},
                           {"word/document.xml", word_part("w:document", "<w:body><w:p/></w:body>")},
                           {"customXml/item1.xml", "<data>a & b</data>"},
                           {"customXml/item2.xml", "<data><a/></data>"}});
    std::vector<std::string> warnings;
    doc::Document document;
    {
        CollectedWarnings collected;
        document = read_package_ok(bytes);
        warnings = collected.take();
    }
    // The passthrough store returns null for a part it doesn't hold. Leaving the part out costs a
    // warning, not the whole read.
    EXPECT_EQ(document.passthrough->get("customXml/item1.xml"), nullptr);
    EXPECT_NE(document.passthrough->get("customXml/item2.xml"), nullptr);
    EXPECT_TRUE(any_starts_with(warnings, "docx: not keeping part customXml/item1.xml for saving: malformed XML: "))
        << ::testing::PrintToString(warnings);
}

TEST(LyingPackage, AnEntryThatInflatesPastItsDeclaredSizeIsRefused)
{
    // The text alone is 65536 bytes, far above the 1000 that the headers are changed to declare.
    auto bytes = make_word_package("<w:p><w:r><w:t>" + std::string(64 << 10, 'a') + "</w:t></w:r></w:p>");
    declare_size(bytes, "word/document.xml", 1000);
    auto read = read_docx(bytes);
    // Unlike a damaged secondary part, a false size ends the read with an error. The limit is the
    // size the entry declares for itself, so it applies even though the part would be small enough
    // otherwise.
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().message(),
              "limit exceeded: part word/document.xml inflates past the 1000 bytes its header declares");
}

TEST(ReadBudget, EachBoundEndsTheReadWithASentenceNamingIt)
{
    // Forty paragraphs with one run of ten characters each make 80 items, 400 bytes of text and at
    // least 120 elements, so every limit in the table below is passed.
    std::string paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs += "<w:p><w:r><w:t>0123456789</w:t></w:r></w:p>";
    const auto bytes = make_word_package(paragraphs);
    struct Case {
        const char* name;
        ReadLimits limits;
        std::string message;
    };
    // Each case sets one limit and leaves the others at their defaults, so the message can only
    // come from the bound under test.
    const Case cases[] = {
        {"elements", {.max_elements = 100}, "limit exceeded: the document's parts hold more than 100 XML elements"},
        {"items", {.max_items = 50}, "limit exceeded: the document holds more than 50 paragraphs, runs and table cells"},
        {"text", {.max_text_bytes = 300}, "limit exceeded: the document holds more than 300 bytes of text"},
    };
    for (const auto& c : cases) {
        // read_docx takes no limits as an argument; it finds those of the scope that is alive
        // around the call. The scope must therefore be a named variable that lasts until the read
        // is done.
        ReadBudgetScope scope(c.limits);
        auto read = read_docx(bytes);
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(read.error().message(), c.message) << c.name;
    }
    // The text limit equals the 400 bytes in the document, and the read succeeds: a bound may be
    // reached and only going past it fails.
    ReadBudgetScope roomy(ReadLimits{.max_elements = 1000, .max_items = 100, .max_text_bytes = 400});
    EXPECT_TRUE(read_docx(bytes).has_value());
}

TEST(ReadBudget, TableCellsAndRowsCount)
{
    // The table holds 60 cells with a paragraph each, and one more paragraph follows it. Those 61
    // paragraphs alone stay under the limit of 100; counting the cells takes the sum to 121.
    std::string rows;
    for (int i = 0; i < 30; ++i)
        rows += "<w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr>";
    ReadBudgetScope scope(ReadLimits{.max_items = 100});
    auto read = read_docx(make_word_package("<w:tbl>" + rows + "</w:tbl><w:p/>"));
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind(), DocxErrorKind::LimitExceeded);
}

TEST(ReadBudget, StylesListsAndCommentsCountAsTheStoriesDo)
{
    // Sixty styles against a limit of 50 items. The ten list definitions would fit under the same
    // limit on their own, but at nine levels each they come to 90.
    std::string styles;
    for (int i = 0; i < 60; ++i)
        styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\"/>";
    std::string abstracts;
    for (int i = 0; i < 10; ++i)
        abstracts += "<w:abstractNum w:abstractNumId=\"" + std::to_string(i) + "\"/>";
    // Placed in a style's name and in a comment's author, these 400 characters pass the limit of
    // 300 bytes although the body has no text at all.
    const std::string long_text(400, 'x');
    struct Case {
        const char* name;
        Related part;
        ReadLimits limits;
        std::string message;
    };
    const Case cases[] = {
        {"styles", {"styles", "styles.xml", word_part("w:styles", styles)}, {.max_items = 50},
         "limit exceeded: the document holds more than 50 paragraphs, runs and table cells"},
        {"a style's name",
         {"styles", "styles.xml",
          word_part("w:styles", "<w:style w:styleId=\"A\"><w:name w:val=\"" + long_text + "\"/></w:style>")},
         {.max_text_bytes = 300}, "limit exceeded: the document holds more than 300 bytes of text"},
        // Every definition holds its nine levels, also the ones it leaves out.
        {"list levels", {"numbering", "numbering.xml", word_part("w:numbering", abstracts)}, {.max_items = 50},
         "limit exceeded: the document holds more than 50 paragraphs, runs and table cells"},
        {"a comment's author",
         {"comments", "comments.xml",
          word_part("w:comments", "<w:comment w:id=\"0\" w:author=\"" + long_text + "\"><w:p/></w:comment>")},
         {.max_text_bytes = 300}, "limit exceeded: the document holds more than 300 bytes of text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The body is a single empty paragraph, so whatever exceeds a limit comes from the related
        // part.
        const auto bytes = make_word_package("<w:p/>", {c.part});
        {
            // The inner block ends the scope before the last read, which must succeed on the same
            // bytes under the normal limits. That shows the limit caused the refusal and not the
            // part's content.
            ReadBudgetScope scope(c.limits);
            auto read = read_docx(bytes);
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error().message(), c.message);
        }
        EXPECT_TRUE(read_docx(bytes).has_value());
    }
}

TEST(ParagraphStorage, PlainParagraphsShareOneRecordOfEachKind)
{
    const auto document = read_body("<w:p/><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p><w:p/>");
    ASSERT_EQ(document.body.size(), 4u);
    const auto& first = paragraph_at(document.body, 0);
    const auto& second = paragraph_at(document.body, 1);
    const auto& centred = paragraph_at(document.body, 2);
    const auto& last = paragraph_at(document.body, 3);
    // These compare addresses, not values: paragraphs with equal properties must refer to the very
    // same record. Having a run makes no difference, as the second paragraph shows; the centred
    // one needs a record of its own.
    EXPECT_EQ(&first.props(), &second.props());
    EXPECT_EQ(&first.props(), &last.props());
    EXPECT_EQ(&first.mark(), &last.mark());
    EXPECT_NE(&first.props(), &centred.props());
    EXPECT_EQ(centred.props().align, doc::ParaAlign::Center);
}

TEST(ParagraphStorage, EmptyParagraphsShareOneBlockUntilOneChanges)
{
    auto document = read_body("<w:p/><w:p/><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/>");
    auto& body = document.body;
    ASSERT_EQ(body.size(), 4u);
    // Whole blocks are shared here, not only their property records. The paragraph with text can't
    // take part.
    EXPECT_TRUE(body[0].shares_with(body[1]));
    EXPECT_TRUE(body[0].shares_with(body[3]));
    EXPECT_FALSE(body[0].shares_with(body[2]));
    // A second read gives the same block again, so sharing reaches across documents. A change in
    // one document must then not show up in another, which is checked below.
    const auto again = read_body("<w:p/>");
    EXPECT_TRUE(again.body[0].shares_with(body[0]));

    // The block must be taken through make_block_mut before it is changed: it gives body[1] a
    // block of its own, while writing to the shared one would alter every empty paragraph in both
    // documents.
    doc::Paragraph& changed = *doc::make_block_mut(body[1]).paragraph();
    ASSERT_TRUE(doc::insert_text_in_paragraph(changed, 0, "b", {}).has_value());
    EXPECT_EQ(body[1]->paragraph()->text(), "b");
    EXPECT_EQ(body[0]->paragraph()->text(), "");
    EXPECT_EQ(body[3]->paragraph()->text(), "");
    EXPECT_EQ(again.body[0]->paragraph()->text(), "");
    EXPECT_TRUE(body[0].shares_with(body[3]));
    EXPECT_FALSE(body[1].shares_with(body[0]));
    // The changed paragraph also has a different stamp, so the two can be told apart without
    // comparing their content.
    EXPECT_NE(body[1]->paragraph()->stamp(), body[0]->paragraph()->stamp());
}

// Empty paragraphs share one block, in comments and in the body alike: the writer names a comment's
// last paragraph by its place in the comment, so each reply keeps its parent and no body paragraph
// takes a comment's id.
TEST(ParagraphStorage, CommentsOfEmptyParagraphsKeepTheirThreadThroughASave)
{
    // The thread is linked by paragraph and not by comment id: AAAA0002 names AAAA0001 as its
    // parent, and these are the paragraphs of comments 11 and 10, so comment 11 gets 10 as its
    // parent.
    const std::string comments = word_part("w:comments",
                                           "<w:comment w:id=\"10\" w:author=\"Ann\"><w:p w14:paraId=\"AAAA0001\"/></w:comment>"
                                           "<w:comment w:id=\"11\" w:author=\"Bob\"><w:p w14:paraId=\"AAAA0002\"/></w:comment>");
    const std::string extended = word_part("w15:commentsEx", "<w15:commentEx w15:paraId=\"AAAA0001\" w15:done=\"0\"/>"
                                                             "<w15:commentEx w15:paraId=\"AAAA0002\" "
                                                             "w15:paraIdParent=\"AAAA0001\" w15:done=\"0\"/>");
    // The body starts with an empty paragraph like those in the comments, so that all three could
    // share one block when they are written.
    const auto bytes = make_word_package(
        "<w:p/><w:p><w:r><w:commentReference w:id=\"10\"/></w:r><w:r><w:commentReference w:id=\"11\"/></w:r></w:p>",
        {{"comments", "comments.xml", comments},
         {"", "commentsExtended.xml", extended, false,
          "http://schemas.microsoft.com/office/2011/relationships/commentsExtended"}});
    const doc::Document read = read_package_ok(bytes);
    // Checked before saving, so that a lost parent further down can be blamed on the writer and
    // not on the first read. The null check must come first because the next line follows the
    // pointer.
    ASSERT_NE(read.comments->get(11), nullptr);
    ASSERT_EQ(read.comments->get(11)->parent, 10u);
    const auto saved = write_docx(read);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    const doc::Document back = read_package_ok(*saved);
    ASSERT_NE(back.comments->get(11), nullptr);
    EXPECT_EQ(back.comments->get(11)->parent, 10u);
    // Looks at the saved XML itself, since the document read back would not show an id that was
    // written on a body paragraph by mistake.
    const PartTable table = open_package(*saved).value();
    const base::Bytes* main = find_part(table, "word/document.xml");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(std::string((*main)->begin(), (*main)->end()).find("w14:paraId"), std::string::npos);
}

}
}

namespace calvera::docx::test {
namespace {

// Accepts both a null pointer and a handle that holds nothing, so a missing part shows up as
// "(none)" in a failed comparison and does not crash the test.
std::string bytes_text(const base::Bytes* bytes)
{
    return bytes && *bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string("(none)");
}

TEST(PackageOnDemand, APartIsInflatedAndJudgedOnlyWhenAskedFor)
{
    // Two sound parts surround a damaged one and one with a false size. The archive is changed
    // before it is opened and stays alive for the whole test, because parts are inflated from it
    // later.
    auto zip = make_zip({{"a.xml", "<a/>"},
                         {"damaged.bin", "stored bytes", Store::Stored},
                         {"lying.xml", std::string(4096, 'x')},
                         {"b.xml", "<b/>"}});
    damage_stored(zip, "stored bytes");
    declare_size(zip, "lying.xml", 100);
    std::vector<UnreadableEntry> unreadable;
    std::vector<std::string> warnings;
    {
        CollectedWarnings collected;
        auto table = open_package_on_demand(zip, {}, &unreadable);
        ASSERT_TRUE(table.has_value()) << table.error().message();
        EXPECT_EQ(table->size(), 4u);  // every part is named from the start
        // The name is asked for in capitals and still finds b.xml.
        EXPECT_EQ(bytes_text(find_part(*table, "B.XML")), "<b/>");
        EXPECT_TRUE(collected.take().empty());  // nothing judged yet of the parts not asked for
        EXPECT_FALSE(deferred_failure(*table).has_value());

        // A null result has two meanings here: the part was left out, or it broke a limit. Only
        // deferred_failure tells them apart, so a caller has to ask it after a failed lookup.
        EXPECT_EQ(find_part(*table, "damaged.bin"), nullptr);
        EXPECT_FALSE(deferred_failure(*table).has_value());  // damage leaves the part out, as at open
        EXPECT_EQ(find_part(*table, "lying.xml"), nullptr);
        // The part holds 4096 bytes and declares 100. find_part can't return an error itself, so
        // the table keeps the failure for the caller to fetch.
        const auto failure = deferred_failure(*table);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->message(), "limit exceeded: part lying.xml inflates past the 100 bytes its header declares");

        // Taken out, a part leaves the table; the others stay readable.
        const base::Bytes taken = extract_part(*table, "a.xml");
        EXPECT_EQ(bytes_text(&taken), "<a/>");
        // extract_part hands over the content and removes the entry, so a second lookup of the
        // same name would find nothing.
        EXPECT_EQ(table->count("a.xml"), 0u);
        EXPECT_EQ(bytes_text(find_part(*table, "b.xml")), "<b/>");
        warnings = collected.take();
    }
    // Only the damaged entry leads to a warning and to a line in the list of unreadable entries;
    // the false size is reported as a failure instead.
    EXPECT_EQ(warnings, (std::vector<std::string>{"docx: zip entry damaged.bin unreadable: invalid Zip archive: Invalid checksum"}));
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].name, "damaged.bin");
}

TEST(PackageOnDemand, TheBudgetsHoldOnWhatTheDirectoryDeclares)
{
    // Part b is within the 60 bytes allowed for one part, but 60 and 41 make 101, one more than
    // the total allows. The refusal comes at opening, from the declared sizes, before any part is
    // asked for.
    const PackageLimits limits{.max_entries = 100, .max_part_bytes = 60, .max_total_bytes = 100, .max_reserve_bytes = 16};
    auto over = open_package_on_demand(make_zip({{"a", std::string(60, 'a')}, {"b", std::string(41, 'b')}}), limits);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message(), "limit exceeded: part b decompresses past the size limit");
    const auto archive = make_zip({{"a", std::string(60, 'a')}, {"b", std::string(40, 'b')}});  // outlives the table
    // 60 and 40 reach the total of 100 exactly and are accepted. Part b then reads whole although
    // it is longer than the 16 bytes of max_reserve_bytes, so that number does not cap a part's
    // size.
    auto fits = open_package_on_demand(archive, limits);
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(bytes_text(find_part(*fits, "b")), std::string(40, 'b'));
}

TEST(PackageOnDemand, AnUnreadPartDoesNotStopTheDocument)
{
    // The stray part is never asked for: its damage costs nothing and says nothing.
    auto bytes = make_word_package("<w:p><w:r><w:t>kept</w:t></w:r></w:p>", {}, {},
                                   {{"stray/unused.bin", "stored payload", Store::Stored}});
    damage_stored(bytes, "stored payload");
    std::vector<std::string> warnings;
    {
        CollectedWarnings collected;
        auto read = read_docx(bytes);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_EQ(visible_text(paragraph_at(read->body, 0)), "kept");
        warnings = collected.take();
    }
    // Looks only for a warning about the stray part; others would not fail the test.
    EXPECT_FALSE(any_starts_with(warnings, "docx: zip entry stray/unused.bin")) << ::testing::PrintToString(warnings);
}

}
}

namespace calvera::docx::test {
namespace {

TEST(CarriedParts, ATextOnlyReadLeavesTheEmbeddedFontsUnread)
{
    // The font table refers to its font through rId1, which the relationships part further down
    // ties to the stored font file. The reader has to follow both steps to reach the damaged
    // bytes.
    const std::string font_table = word_part(
        "w:fonts", "<w:font w:name=\"Body\"><w:embedRegular r:id=\"rId1\" w:fontKey=\"{00000000-0000-0000-0000-000000000000}\"/></w:font>");
    auto bytes = make_word_package(
        "<w:p><w:r><w:t>text</w:t></w:r></w:p>", {{"fontTable", "fontTable.xml", font_table}}, {},
        {{"word/_rels/fontTable.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/font\" Target=\"fonts/font1.odttf\"/>"
          "</Relationships>"},
         {"word/fonts/font1.odttf", "font program bytes", Store::Stored}});
    damage_stored(bytes, "font program bytes");
    // Reads the same bytes in both modes. The flag kept then serves as the expected answer for the
    // warning and for the font table.
    for (CarriedParts carried : {CarriedParts::Kept, CarriedParts::LeftUnread}) {
        const bool kept = carried == CarriedParts::Kept;
        SCOPED_TRACE(kept ? "kept" : "left unread");
        std::vector<std::string> warnings;
        doc::Document document;
        {
            CollectedWarnings collected;
            // As with the read limits, the choice reaches read_docx through a scope and not
            // through an argument, so it must be set before the call and last until it returns.
            CarriedPartsScope scope(carried);
            auto read = read_docx(bytes);
            ASSERT_TRUE(read.has_value()) << read.error().message();
            document = std::move(*read);
            warnings = collected.take();
        }
        // The body text must be the same in both modes; only the parts carried along for saving
        // differ.
        EXPECT_EQ(visible_text(paragraph_at(document.body, 0)), "text");
        // Read whole, the damaged font is found and named; left unread, it is neither.
        EXPECT_EQ(any_starts_with(warnings, "docx: zip entry word/fonts/font1.odttf unreadable: "), kept)
            << ::testing::PrintToString(warnings);
        // The font table is itself a carried part: a read that leaves such parts out has nothing
        // to write back for it.
        EXPECT_EQ(document.passthrough->get("word/fontTable.xml") != nullptr, kept);
    }
    // Checked after the loop, whose last pass had set LeftUnread: the scope has to put Kept back,
    // or later reads in this thread of control would silently lose their carried parts.
    EXPECT_EQ(current_carried_parts(), CarriedParts::Kept);  // the scope ends with its block
}

}
}
