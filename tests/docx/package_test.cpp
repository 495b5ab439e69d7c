/*
 * Checks how a docx package is opened and read: zip bytes become a PartTable that maps part names
 * to bytes, and part lookup, XML parsing, content types and relationships then work on that table.
 * The tests build their archives in memory with make_zip, or skip the zip layer and fill a table
 * directly with table_of. Hard failures are compared by error kind or message, while damage that
 * the reader tolerates shows up as warnings. Those warnings reach the tests through a sink that
 * appends to one shared list, so a WarningCapture has to exist before the call being checked.
 */
#include "docx/package/encryption.h"
#include "docx/package/package.h"

#include "docx/warnings.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using test::make_zip;
using test::Store;
using test::ZipEntry;

// The sink lambda captures nothing, so it needs a list it can reach without an object. The static
// inside is built on first use and keeps its contents from one test to the next.
std::vector<std::string>& warnings()
{
    static std::vector<std::string> seen;
    return seen;
}

// Captures the package layer's warnings for the length of one test.
class WarningCapture {
public:
    WarningCapture()
    {
        // The list outlives each capture, so without this the messages of an earlier test would
        // count in this one.
        warnings().clear();
        // The message arrives as a view, so emplace_back stores its own string that stays valid
        // after the sink returns.
        set_warning_sink([](std::string_view target, std::string_view message) {
            EXPECT_EQ(target, kPackageLogTarget);
            warnings().emplace_back(message);
        });
    }
    // Runs on early exit too: a failed ASSERT returns from the test body, and the destructor still
    // takes the sink out before the next test.
    ~WarningCapture() { set_warning_sink(nullptr); }
    // Gives the shared list itself, not a copy, so warnings raised after the call are visible
    // through the same reference.
    const std::vector<std::string>& seen() const { return warnings(); }
};

// Covers both ways of having no bytes, a null pointer from a failed lookup and a handle that holds
// nothing. The "(none)" text lets a comparison fail with a readable message instead of
// dereferencing null.
std::string text_of(const base::Bytes* bytes)
{
    return bytes && *bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string("(none)");
}

// Keeps the table's own iteration order. Callers compare the whole vector, so a missing name, an
// extra name or a different order fails the test.
std::vector<std::string> names_of(const PartTable& table)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : table)
        names.push_back(name);
    return names;
}

// Stores names exactly as given, without the slash stripping that opening a zip does. A name
// listed twice keeps the later text.
PartTable table_of(std::initializer_list<std::pair<std::string, std::string>> parts)
{
    PartTable table;
    for (const auto& [name, text] : parts)
        table[name] = base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    return table;
}

// Five entries leave three parts: the directory adds none, and once leading slashes are gone both
// docProps/app.xml entries share one name.
TEST(OpenPackage, ReadsPartsWithoutDirectoriesOrLeadingSlashes)
{
    auto zip = make_zip({
        {"word/", "", Store::Directory},
        {"/word/document.xml", "<w:document/>"},
        {"[Content_Types].xml", "<Types/>", Store::Stored},
        {"//docProps/app.xml", "first"},
        {"docProps/app.xml", "second"},
    });
    auto table = open_package(zip);
    ASSERT_TRUE(table.has_value()) << table.error().message();
    // The names come out in byte order, not archive order: '[' (0x5B) sorts before 'd' and 'w'.
    EXPECT_EQ(names_of(*table), (std::vector<std::string>{"[Content_Types].xml", "docProps/app.xml", "word/document.xml"}));
    // The lookup accepts a leading slash although the stored name has none.
    EXPECT_EQ(text_of(find_part(*table, "/word/document.xml")), "<w:document/>");
    EXPECT_EQ(text_of(find_part(*table, "docProps/app.xml")), "second");  // the later entry wins
}

TEST(OpenPackage, RefusesWhatIsNotAZipArchive)
{
    auto zip = make_zip({{"word/document.xml", std::string(2000, 'x')}});
    struct Case {
        std::string_view label;
        std::vector<std::uint8_t> bytes;
    };
    // Cutting four bytes off the tail leaves the entry's data whole but damages the end of central
    // directory record, which closes a zip archive.
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated", std::vector<std::uint8_t>(zip.begin(), zip.begin() + static_cast<long>(zip.size() / 2))},
        {"tail cut", std::vector<std::uint8_t>(zip.begin(), zip.end() - 4)},
        {"compound file", test::make_compound_file({"WordDocument"})},
    };
    for (const auto& c : cases) {
        // Adds the row's label to a failure message, which would otherwise not tell which case of
        // the loop broke.
        SCOPED_TRACE(c.label);
        auto table = open_package(c.bytes);
        ASSERT_FALSE(table.has_value());
        EXPECT_EQ(table.error().kind(), DocxErrorKind::Zip);
        // Only the common prefix is compared, because the text after it depends on how the bytes
        // are broken.
        EXPECT_TRUE(table.error().message().starts_with("not a valid zip package: invalid Zip archive: "))
            << table.error().message();
    }
}

TEST(OpenPackage, RefusesPartNamesThatClimbOutOfThePackage)
{
    // One ".." segment is enough to refuse a name, even where the path would stay inside, as in
    // word\..\evil.xml. That row also shows that a backslash separates segments.
    const std::string_view names[] = {"../evil.xml", "word/../../evil.xml", "word\\..\\evil.xml", "/../x"};
    for (auto name : names) {
        SCOPED_TRACE(name);
        // The good document part does not save the package: one bad name refuses the whole
        // archive.
        auto table = open_package(make_zip({{"word/document.xml", "x"}, {std::string(name), "y"}}));
        ASSERT_FALSE(table.has_value());
        EXPECT_EQ(table.error().kind(), DocxErrorKind::Zip);
        // The error quotes the name after its leading slash is removed, so "/../x" is reported as
        // "../x".
        std::string stripped(name.starts_with('/') ? name.substr(1) : name);
        EXPECT_EQ(table.error().message(),
                  "not a valid zip package: invalid Zip archive: part name " + stripped + " has a \"..\" segment");
    }
}

TEST(OpenPackage, CountsEntriesBeforeReadingAny)
{
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 20000; ++i)
        entries.push_back({"p" + std::to_string(i), "", Store::Stored});
    // No limits are passed, so this runs against the defaults, and exactly 20000 entries still
    // open.
    auto table = open_package(make_zip(entries));
    ASSERT_TRUE(table.has_value()) << table.error().message();
    EXPECT_EQ(table->size(), 20000u);

    // A directory would add no part to the table, yet it raises the count to 20001 and the open
    // fails. The limit therefore counts archive entries, not parts.
    entries.push_back({"word/", "", Store::Directory});
    auto over = open_package(make_zip(entries));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message(), "limit exceeded: 20001 zip entries");
}

TEST(OpenPackage, HoldsThePartAndTotalBudgets)
{
    // The numbers are chosen so that a part of 60 and a part of 40 spend the total of 100 exactly,
    // with neither above the part cap of 60.
    const PackageLimits limits{.max_entries = 100, .max_part_bytes = 60, .max_total_bytes = 100, .max_reserve_bytes = 16};
    struct Case {
        std::string_view label;
        std::vector<ZipEntry> entries;
        std::string_view error;  // empty: opens
    };
    // Two messages tell the checks apart. A size of 61 is over the part cap and is refused as
    // declared. After a 60 byte part only 40 bytes of budget remain, so a part of 41 passes the
    // part cap but "decompresses past the size limit". An empty part needs no budget and still
    // goes in at 100 of 100.
    const Case cases[] = {
        {"a part at its cap", {{"a", std::string(60, 'a')}}, ""},
        {"a part past its cap", {{"a", std::string(61, 'a')}}, "limit exceeded: part a declares 61 bytes"},
        {"the budget spent, empty parts still go in", {{"a", std::string(60, 'a')}, {"b", std::string(40, 'b')}, {"c", ""}}, ""},
        {"the budget spent, one byte more",
         {{"a", std::string(60, 'a')}, {"b", std::string(40, 'b')}, {"c", ""}, {"d", "d"}},
         "limit exceeded: part d decompresses past the size limit"},
        {"the rest of the budget caps a part",
         {{"a", std::string(60, 'a')}, {"b", std::string(41, 'b'), Store::Stored}},
         "limit exceeded: part b decompresses past the size limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto table = open_package(make_zip(c.entries), limits);
        if (c.error.empty()) {
            ASSERT_TRUE(table.has_value()) << table.error().message();
            // Works as a count of parts because no row repeats a name or holds a directory.
            EXPECT_EQ(table->size(), c.entries.size());
        } else {
            ASSERT_FALSE(table.has_value());
            EXPECT_EQ(table.error().kind(), DocxErrorKind::LimitExceeded);
            EXPECT_EQ(table.error().message(), c.error);
        }
    }
}

TEST(OpenPackage, StopsReadingABombAtItsCap)
{
    // Deflate shrinks a run of zeros about a thousandfold; the reader must stop one byte past the
    // cap, not inflate the whole run.
    const PackageLimits limits{.max_part_bytes = 1 << 20, .max_total_bytes = 1 << 21};
    // The part holds 8 * 1048576 = 8388608 zero bytes, eight times the part cap of 1048576.
    auto zip = make_zip({{"word/document.xml", std::string(8 << 20, '\0')}});
    // Confirms that the input really is small, under 65536 bytes, so the refusal below can't come
    // from the size of the archive itself.
    ASSERT_LT(zip.size(), 64u << 10);
    auto table = open_package(zip, limits);
    ASSERT_FALSE(table.has_value());
    // The number in the message is the full size that the entry declares.
    EXPECT_EQ(table.error().message(), "limit exceeded: part word/document.xml declares 8388608 bytes");
}

TEST(OpenPackage, SkipsEntriesItCannotReadWithAWarning)
{
    WarningCapture capture;
    // The order matters for the warnings below: secret.xml is entry 1 counting from zero, and
    // crc.xml is stored without compression so that its text can be found in the raw archive.
    auto zip = make_zip({{"plain.xml", "<a/>"}, {"secret.xml", "<b/>", Store::Encrypted}, {"crc.xml", "stored text", Store::Stored}});
    // Damage the stored entry's data so that its checksum no longer matches.
    std::string_view view(reinterpret_cast<const char*>(zip.data()), zip.size());
    auto at = view.find("stored text");
    // Stops here if the text isn't found, since npos would index far outside the archive.
    ASSERT_NE(at, std::string_view::npos);
    // Changes one letter and keeps the length, so every offset in the archive still holds and just
    // the checksum disagrees.
    zip[at] = 'S';
    auto table = open_package(zip);
    ASSERT_TRUE(table.has_value()) << table.error().message();
    EXPECT_EQ(names_of(*table), std::vector<std::string>{"plain.xml"});
    // The encrypted entry is reported by index and the damaged one by name. Comparing the full
    // list also proves that the readable part raised no warning.
    EXPECT_EQ(capture.seen(), (std::vector<std::string>{
                                  "docx: skipping unreadable zip entry 1: unsupported Zip archive: Password required to decrypt file",
                                  "docx: zip entry crc.xml unreadable: invalid Zip archive: Invalid checksum",
                              }));
}

TEST(FindPart, FallsBackToAsciiCaseFolding)
{
    // The two document names differ only in case. "Word/Document.xml" comes first in the table
    // because 'W' (0x57) is lower than 'w' (0x77).
    auto table = table_of({{"word/document.xml", "lower"}, {"Word/Document.xml", "mixed"}, {"media/\xC3\x89.png", "e"}});
    // An exact match is preferred: folding alone would give "mixed", the first of the two in byte
    // order.
    EXPECT_EQ(text_of(find_part(table, "word/document.xml")), "lower");
    EXPECT_EQ(text_of(find_part(table, "/Word/Document.xml")), "mixed");
    EXPECT_EQ(text_of(find_part(table, "WORD/DOCUMENT.XML")), "mixed");  // first in byte order
    EXPECT_EQ(text_of(find_part(table, "MEDIA/\xC3\x89.PNG")), "e");
    EXPECT_EQ(find_part(table, "media/\xC3\xA9.png"), nullptr);  // only ASCII letters fold
    // A name that is merely the start of a stored name doesn't match.
    EXPECT_EQ(find_part(table, "word/document.xm"), nullptr);
}

// The result has two layers. The outer one fails when the part exists but its XML is malformed;
// the inner optional is empty when there is no such part, which is not an error.
TEST(ReadXmlPart, TellsMissingFromMalformed)
{
    auto table = table_of({{"good.xml", "<a/>"}, {"bad.xml", "<a"}});
    auto missing = read_xml_part(table, "none.xml");
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());
    auto bad = read_xml_part(table, "bad.xml");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().kind(), DocxErrorKind::Xml);
    // The name is looked up with case folding here too, so GOOD.xml finds good.xml.
    auto good = read_xml_part(table, "GOOD.xml");
    ASSERT_TRUE(good.has_value() && good->has_value());
    EXPECT_EQ((*good)->name, "a");
}

TEST(ContentTypes, ReadsOverridesAndDefaults)
{
    // The Default for png has no ContentType and so yields no type. The two Override names are
    // equal apart from case, and the x:Override element sits in a foreign namespace but still
    // counts, as elements are matched by local name.
    auto table = table_of({{"[Content_Types].xml",
                            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
                            "<Default Extension=\"png\"/>"
                            "<Override PartName=\"/Word/Document.xml\" ContentType=\"main\"/>"
                            "<Override PartName=\"/word/document.xml\" ContentType=\"second\"/>"
                            "<x:Override xmlns:x=\"urn:other\" PartName=\"/noext\" ContentType=\"plain\"/>"
                            "</Types>"}});
    auto types = read_content_types(table);
    struct Case {
        std::string_view part;
        std::optional<std::string> type;
    };
    // An override beats the default for its extension, and of two overrides with the same folded
    // name the first wins, so word/document.xml is "main" although "second" has the exact
    // spelling. The extension "XML" also serves names ending in ".xml".
    const Case cases[] = {
        {"word/document.xml", "main"},
        {"/WORD/DOCUMENT.XML", "main"},
        {"word/styles.xml", "application/xml"},
        {"media/image1.png", std::nullopt},
        {"noext", "plain"},
        {"other", std::nullopt},
        {"folder.d/file", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(content_type_for_part(types, c.part), c.type);
    }
}

TEST(ContentTypes, AreEmptyWhenThePartIsUnreadable)
{
    WarningCapture capture;
    // The bare "&" is what makes this XML malformed.
    auto types = read_content_types(table_of({{"[Content_Types].xml", "<Types>fish & chips</Types>"}}));
    EXPECT_TRUE(types.overrides.empty());
    EXPECT_TRUE(types.defaults.empty());
    // Asserted before the list is indexed, since seen()[0] on an empty list would be undefined.
    ASSERT_EQ(capture.seen().size(), 1u);
    EXPECT_TRUE(capture.seen()[0].starts_with("docx: ignoring unreadable [Content_Types].xml: malformed XML: "));
    // A table without the part gives the same empty result as an unreadable one.
    EXPECT_TRUE(read_content_types(PartTable{}).defaults.empty());
}

TEST(ReadRelationships, ResolvesTargetsAgainstTheSourceFolder)
{
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Targets resolve from the folder word. In "../../x.xml" the first ".." reaches the root and
    // the second has nothing left to remove, so x.xml remains. A fragment is cut off, which leaves
    // "#top" with just the folder, while "%20" is not decoded.
    const std::pair<std::string_view, std::string_view> targets[] = {
        {"media/image1.png", "word/media/image1.png"},
        {"../customXml/item1.xml", "customXml/item1.xml"},
        {"/word/styles.xml", "word/styles.xml"},
        {"./media//a.png", "word/media/a.png"},
        {"../../x.xml", "x.xml"},
        {"#top", "word"},
        {"a%20b.xml#frag", "word/a%20b.xml"},
    };
    for (std::size_t i = 0; i < std::size(targets); ++i)
        rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"t\" Target=\"" + std::string(targets[i].first) + "\"/>";
    rels += "</Relationships>";
    // The source name decides which part is read: /word/document.xml leads to
    // word/_rels/document.xml.rels.
    auto got = read_relationships(table_of({{"word/_rels/document.xml.rels", rels}}), "/word/document.xml");
    ASSERT_EQ(got.size(), std::size(targets));
    // Results keep the order of the elements, so index i is row i of the table above.
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(targets[i].first);
        EXPECT_EQ(got[i].target, targets[i].second);
        EXPECT_FALSE(got[i].external);
    }
}

TEST(ReadRelationships, ReadsModesTypesAndPrefixedElements)
{
    auto table = table_of({{"_rels/.rels",
                            "<r:Relationships xmlns:r=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<r:Relationship Id=\"a\" Type=\"http://x/officeDocument\" Target=\"word/document.xml\"/>"
                            "<r:Relationship Id=\"b\" Target=\"http://example.com/a/../b\" TargetMode=\"eXTERNAL\"/>"
                            "<r:Relationship Id=\"c\" Target=\"x\" TargetMode=\"Externals\"/>"
                            "<r:Relationship Id=\"d\" Type=\"t\"/>"
                            "<r:Other Id=\"e\" Target=\"y\"/>"
                            "</r:Relationships>"}});
    // An empty source stands for the package itself and reads _rels/.rels.
    auto got = read_relationships(table, "");
    // The mode is compared whole and without regard to case: "eXTERNAL" is external, "Externals"
    // is not. An external target keeps its "..", a missing Type becomes an empty string, and both
    // the entry without a Target and the element with another name are dropped.
    const std::vector<Relationship> expected = {
        {"a", "http://x/officeDocument", "word/document.xml", false},
        {"b", "", "http://example.com/a/../b", true},
        {"c", "", "x", false},
    };
    EXPECT_EQ(got, expected);
}

TEST(ReadRelationships, AreEmptyWhenMissingOrUnreadable)
{
    WarningCapture capture;
    // Having no relationships part is normal, so it gives an empty list without a warning.
    EXPECT_TRUE(read_relationships(PartTable{}, "word/document.xml").empty());
    EXPECT_TRUE(capture.seen().empty());
    // The text stops inside a start tag, after both attributes were given, yet no partial
    // relationship is returned.
    auto table = table_of({{"_rels/root.xml.rels", "<Relationships><Relationship Id='a' Target='b'"}});
    EXPECT_TRUE(read_relationships(table, "root.xml").empty());
    ASSERT_EQ(capture.seen().size(), 1u);
    EXPECT_TRUE(capture.seen()[0].starts_with("docx: ignoring unreadable relationships _rels/root.xml.rels: malformed XML: "));
}

TEST(RelTypeMatches, ComparesWholeTextsOrLastSegments)
{
    // The strict and transitional forms of the same type differ in everything but the last
    // segment, and that segment is enough to match.
    EXPECT_TRUE(rel_type_matches("http://purl.oclc.org/ooxml/officeDocument/relationships/styles",
                                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"));
    EXPECT_TRUE(rel_type_matches("styles", "a/styles"));
    // The last segments have to be equal; a shared beginning is not enough.
    EXPECT_FALSE(rel_type_matches("a/styles", "a/stylesWithEffects"));
    EXPECT_TRUE(rel_type_matches("", ""));
}

TEST(RelativeTarget, WritesTheShortestRelativePath)
{
    struct Case {
        std::string_view source, target, relative;
    };
    // A colon in the first segment would read as a URI scheme, hence the "./" before a:b.xml. From
    // word/glossary the common folder word is kept, so one ".." is enough.
    const Case cases[] = {
        {"word/document.xml", "word/media/image1.png", "media/image1.png"},
        {"word/document.xml", "customXml/item1.xml", "../customXml/item1.xml"},
        {"word/document.xml", "word/a:b.xml", "./a:b.xml"},
        {"word/glossary/document.xml", "word/media/x.png", "../media/x.png"},
        {"document.xml", "word/x.xml", "word/x.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(relative_target(c.source, c.target), c.relative);
    }
}

TEST(RelatedParts, FollowOnlyTheFirstRelationshipOfAType)
{
    // The footnotes cover a typed separator, a plain id, an id without prefix, no id, a repeated
    // id and an element of another name.
    auto table = table_of({
        {"word/footnotes.xml",
         "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:footnote w:type=\"separator\" w:id=\"-1\"/><w:footnote w:id=\"1\"><w:p>one</w:p></w:footnote>"
         "<w:footnote id=\"2\">plain</w:footnote><w:footnote>no id</w:footnote><w:footnote w:id=\"1\">again</w:footnote>"
         "<w:endnote w:id=\"3\"/></w:footnotes>"},
        {"word/_rels/footnotes.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"image\" Target=\"media/a.png\"/></Relationships>"},
        {"word/styles.xml", "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"},
        {"word/broken.xml", "<x"},
    });
    // Two relationships have the numbering type, and the first of them points to XML that can't be
    // parsed.
    const std::vector<Relationship> rels = {
        {"r1", "http://x/footnotes", "word/footnotes.xml", false},
        {"r2", "http://x/numbering", "word/broken.xml", false},
        {"r3", "http://x/numbering", "word/styles.xml", false},
        {"r4", "http://x/styles", "word/styles.xml", false},
    };
    auto styles = find_related_xml(rels, table, "http://y/styles");
    ASSERT_TRUE(styles.has_value());
    EXPECT_EQ(styles->name, "w:styles");
    // The broken first match ends the search: r3 has the same type and a readable target but is
    // not tried.
    EXPECT_FALSE(find_related_xml(rels, table, "numbering").has_value());
    EXPECT_FALSE(find_related_xml(rels, table, "comments").has_value());

    // The separator, the note without an id and the endnote are left out. Id 1 occurs twice and
    // the later note replaces the earlier one, so two notes remain.
    auto notes = collect_related_notes(rels, table, "footnotes", "w:footnote");
    ASSERT_EQ(notes.notes.size(), 2u);
    EXPECT_EQ(notes.notes.at("1").text(), "again");
    EXPECT_EQ(notes.notes.at("2").text(), "plain");
    ASSERT_EQ(notes.rels.size(), 1u);
    // The notes part has relationships of its own, resolved against its own folder: media/a.png
    // becomes word/media/a.png.
    EXPECT_EQ(notes.rels[0].target, "word/media/a.png");
    auto none = collect_related_notes(rels, table, "endnotes", "w:endnote");
    EXPECT_TRUE(none.notes.empty() && none.rels.empty());
}

TEST(IsEncryptedPackage, NeedsBothStreamsInACompoundFile)
{
    struct Case {
        std::string_view label;
        std::vector<std::uint8_t> bytes;
        bool encrypted;
    };
    auto both = test::make_compound_file({"EncryptionInfo", "EncryptedPackage"});
    // Eight bytes are just the compound file signature. 600 bytes are the 512 byte header and 88
    // more, less than one 128 byte directory entry, so no stream name can be read in full.
    const Case cases[] = {
        {"encrypted", both, true},
        {"only the info", test::make_compound_file({"EncryptionInfo"}), false},
        {"a binary document", test::make_compound_file({"WordDocument"}), false},
        {"a zip", make_zip({{"a", "b"}}), false},
        {"the signature alone", std::vector<std::uint8_t>(both.begin(), both.begin() + 8), false},
        {"cut short", std::vector<std::uint8_t>(both.begin(), both.begin() + 600), false},
        // The stream's name as text of another stream, not where a directory entry begins.
        {"the name as content", [] {
             auto file = test::make_compound_file({"WordDocument"});
             const std::u16string text = u"xEncryptedPackage and EncryptionInfo";
             for (char16_t c : text) {
                 // Writes UTF-16 with the low byte first, the form in which a compound file
                 // directory stores names, so 'E' becomes 45 00.
                 file.push_back(static_cast<std::uint8_t>(c & 0xFF));
                 file.push_back(static_cast<std::uint8_t>(c >> 8));
             }
             return file;
         }(), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(is_encrypted_package(c.bytes), c.encrypted);
    }
}

}
}
