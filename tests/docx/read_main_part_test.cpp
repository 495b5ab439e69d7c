/*
 * Checks that a main document part parsed in pieces gives the same result as one parsed whole, in
 * content, errors and elements charged to the read budget. `parse_in_budget` runs either way under
 * a fresh budget and gathers the body's children, so two `Parsed` values can be compared directly.
 * The options decide the way: a very high size threshold forces a whole read, and `kEveryChild`
 * cuts as finely as possible. The last test takes the full package route with the default sizes.
 */
#include "docx/read/read_main_part.h"

#include "docx/read/read_budget.h"
#include "docx/read/read_docx.h"
#include "read_fixture.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace test;

// Cut at every child: each piece of the body is a paragraph or two.
constexpr MainPartOptions kEveryChild{0, 1};

std::string main_part(std::string_view body, std::string_view after_body = "")
{
    // The prefix `y` is declared on `w:body` and used by the runs inside, so a piece parsed by
    // itself works only if it is given the namespaces in force around it. The background puts a
    // sibling before the body.
    return "<?xml version=\"1.0\"?>\n<w:document " + std::string(kReadNs) +
           "><w:background w:color=\"00FF00\"/><w:body xmlns:y=\"urn:example:y\">" + std::string(body) + "</w:body>" +
           std::string(after_body) + "</w:document>";
}

// Each call makes a new buffer with a single owner, which lets a test hand the bytes over instead
// of sharing them.
base::Bytes bytes_of(std::string_view text) { return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end()); }

std::string paragraphs(std::size_t count)
{
    std::string body;
    for (std::size_t i = 0; i < count; ++i) {
        body += "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r y:mark=\"" + std::to_string(i) +
                "\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">paragraph " + std::to_string(i) +
                " &amp; more </w:t></w:r></w:p>\n";
        // Tables fall after paragraphs 3, 10, 17 and so on, so the body is not a uniform row of
        // paragraphs and its children differ in size.
        if (i % 7 == 3)
            body += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    }
    return body;
}

struct Parsed {
    Result<MainPart> part = MainPart{};
    std::uint64_t charged = 0;
    bool exceeded = false;
    std::vector<XmlChild> body;
};

Parsed parse_in_budget(base::Bytes bytes, const MainPartOptions& options, std::uint64_t max_elements)
{
    ReadLimits limits;
    limits.max_elements = max_elements;
    // The parser takes no budget argument; it finds this one through the scope, which therefore
    // has to be alive before the call.
    ReadBudgetScope scope(limits);
    Parsed parsed;
    const std::uint64_t before = scope.budget().elements_left();
    parsed.part = parse_main_part("word/document.xml", std::move(bytes), options);
    // Measured before the body is visited: the charge for the pieces must already be complete when
    // parsing returns, which the comparison with the whole read confirms.
    parsed.charged = before - scope.budget().elements_left();
    parsed.exceeded = scope.budget().exceeded();
    if (parsed.part)
        for_each_body_piece(*parsed.part, [&](XmlNode& body) {
            // Children are copied out because a piece may be released once it has been visited.
            for (const XmlChild& child : body.children)
                parsed.body.push_back(child);
        });
    return parsed;
}

TEST(MainPartPieces, BodyReadInPiecesIsTheBodyReadWhole)
{
    // A repeated attribute in a late paragraph: the part's report is the sum of its pieces'.
    const std::string body = paragraphs(40) + "<w:p><w:r w:rsidR=\"1\" w:rsidR=\"2\"/></w:p>" +
                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    const base::Bytes shared = bytes_of(main_part(body));
    // A threshold of 2^30 bytes is far above this part's size, so it is read in one go and serves
    // as the reference.
    const Parsed whole = parse_in_budget(shared, MainPartOptions{std::size_t{1} << 30, 1}, kMaxXmlElements);
    ASSERT_TRUE(whole.part.has_value());
    EXPECT_FALSE(whole.part->pieces.has_value());

    // Shared, the markup is left as it is; handed over, it is given back as it is read.
    for (bool handed_over : {false, true}) {
        SCOPED_TRACE(handed_over);
        const Parsed pieces =
            parse_in_budget(handed_over ? bytes_of(main_part(body)) : shared, kEveryChild, kMaxXmlElements);
        ASSERT_TRUE(pieces.part.has_value());
        EXPECT_EQ(pieces.charged, whole.charged);
        // The form of `std::equal` with both ends also compares lengths, so a lost or doubled
        // child at the end would show.
        EXPECT_TRUE(std::equal(pieces.body.begin(), pieces.body.end(), whole.body.begin(), whole.body.end()));
        EXPECT_GT(pieces.body.size(), 40u);
        // Read, the pieces and their markup are let go.
        EXPECT_FALSE(pieces.part->pieces.has_value());
        EXPECT_EQ(pieces.part->bytes, nullptr);
        const XmlNode& root = pieces.part->root;
        ASSERT_EQ(root.children.size(), 2u);
        // Only the background is compared here, as the body has already been checked through its
        // pieces.
        EXPECT_TRUE(root.children[0] == whole.part->root.children[0]);
    }
    // `whole` is still alive at this point, so a count of one shows that it too has let go of the
    // markup.
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(MainPartPieces, FaultsAndBoundsAreThoseOfTheWholePart)
{
    const std::string good = paragraphs(30);
    // The bound of 100 tells a shared budget from one per piece: thirty paragraphs of seven
    // elements make 210 before tables, yet no single piece comes near 100. The bound of 2 already
    // fails in the head, which has `w:document`, `w:background` and `w:body`.
    const struct {
        const char* what;
        std::string markup;
        std::uint64_t max_elements;
    } cases[] = {
        {"a late piece malformed", main_part(good + "<w:p><w:r></w:p></w:r>"), kMaxXmlElements},
        {"an undeclared prefix late", main_part(good + "<zz:p/>"), kMaxXmlElements},
        {"the head malformed", "<w:document " + std::string(kReadNs) + "><w:background><w:body>" + good + "</w:body></w:document>",
         kMaxXmlElements},
        {"the budget spent by the pieces together", main_part(good), 100},
        {"the budget spent by the head", main_part(good), 2},
        {"read whole: a comment after the body", main_part(good, "<!-- end -->"), kMaxXmlElements},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const base::Bytes bytes = bytes_of(c.markup);
        const Parsed whole = parse_in_budget(bytes, MainPartOptions{std::size_t{1} << 30, 1}, c.max_elements);
        const Parsed pieces = parse_in_budget(bytes, kEveryChild, c.max_elements);
        ASSERT_EQ(pieces.part.has_value(), whole.part.has_value());
        if (!whole.part) {
            // The message has to match as well as the kind, so a fault in a late piece must be
            // reported as if the whole part had been parsed.
            EXPECT_EQ(pieces.part.error().message(), whole.part.error().message());
            EXPECT_EQ(pieces.part.error().kind(), whole.part.error().kind());
        } else {
            EXPECT_TRUE(std::equal(pieces.body.begin(), pieces.body.end(), whole.body.begin(), whole.body.end()));
        }
        EXPECT_EQ(pieces.exceeded, whole.exceeded);
    }
}

// A main part long enough to be read in pieces gives the document that the same part read whole
// gives; a comment after the body is enough to have it read whole.
TEST(MainPartPieces, LongDocumentReadsAsWhenReadWhole)
{
    const std::string body = paragraphs(6600) +
                             "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText>"
                             "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    const auto package = [](std::string document) {
        return make_zip({
            {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
            {"_rels/.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
            {"word/document.xml", std::move(document)},
        });
    };
    const std::string in_pieces = main_part(body);
    // These two assertions keep the test honest: if the default sizes were raised past this
    // document, both reads would be whole and the comparison would prove nothing.
    ASSERT_GE(in_pieces.size(), kBodyPiecesFromBytes);
    ASSERT_GT(xml::cut_container(in_pieces, "body", kBodyPieceBytes)->pieces.size(), 2u);
    const doc::Document pieces = read_package_ok(package(in_pieces));
    const doc::Document whole = read_package_ok(package(main_part(body, "<!-- end -->")));
    // A table follows each index with `i % 7 == 3`, from 3 to 6597, which makes 943. The closing
    // `w:sectPr` adds no block; it becomes `lastSection`.
    EXPECT_EQ(pieces.body.size(), 6600u + 943u + 1);  // paragraphs, tables, the field
    // 11906 twentieths of a point are 595.3 points.
    EXPECT_FLOAT_EQ(pieces.lastSection.pageW, 595.3f);
    EXPECT_TRUE(pieces == whole);
}

}
}
