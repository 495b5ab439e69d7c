#include "pdf/pdf_finish.h"

#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>

using namespace calvera::pdf;

namespace {

using calvera::pdf::tools::run_tool;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The page's content mentions the keyword that ends objects, so a finisher that looked for it
// inside streams would cut the stream short.
constexpr std::string_view kContent = "q 0 0 1 rg 10 10 50 50 re f Q % endobj (\n";

// The objects (numbered 1 to the highest, catalogue 10, information 9) written as the 2D library
// writes a file: in the order given, one classic cross-reference table and the trailer.
std::string file_of(const std::vector<std::pair<int, std::string>>& objects, std::string_view trailer_extra = "")
{
    std::string out = "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    int highest = 0;
    for (const auto& object : objects)
        highest = std::max(highest, object.first);
    std::vector<std::size_t> offsets(std::size_t(highest) + 1, 0);
    for (const auto& [number, body] : objects) {
        offsets[std::size_t(number)] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n < offsets.size(); ++n) {
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size()) + "\n   /Root 10 0 R\n   /Info 9 0 R\n" +
           std::string(trailer_extra) + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A file in the shape the 2D library writes: objects out of number order, a length given as an
// object of its own, one classic cross-reference table and the trailer.
std::string writer_shaped_pdf(std::string_view trailer_extra = "")
{
    const std::vector<std::pair<int, std::string>> objects = {
        {2, "<< /Length 5 0 R >>\nstream\n" + std::string(kContent) + "endstream"},
        {5, "   " + std::to_string(kContent.size())},
        {3, "<< /Type /Page /Parent 1 0 R /MediaBox [ 0 0 200 200 ] /Contents 2 0 R /StructParents 0 >>"},
        {1, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>"},
        {4, "<< /Type /StructElem /S /Figure /P 7 0 R /Pg 3 0 R /K 0 >>"},
        {8, "<< /Type /StructElem /S /Figure /P 6 0 R /Pg 3 0 R /K 1 >>"},
        {6, "<< /Type /StructElem /S /P /P 7 0 R /K [ 8 0 R ] >>"},
        {7, "<< /Type /StructTreeRoot /K [ 4 0 R 6 0 R ] >>"},
        {9, "<< /Producer (cairo 1.16.0 (https://cairographics.org))\n   /Title (Survey \\(draft\\)) >>"},
        {10, "<< /Type /Catalog\n   /Pages 1 0 R\n   /StructTreeRoot 7 0 R\n>>"},
    };
    return file_of(objects, trailer_extra);
}

PdfFinish finish_of_survey()
{
    PdfFinish f;
    f.producer = "Norvel Calvera";
    f.language = "ar-EG";
    f.title = "Survey (draft)";
    f.author = "Field team";
    f.figure_alts = {"map (north)", "\xd8\xb5\xd9\x88\xd8\xb1\xd8\xa9"};  // "صورة"
    return f;
}

class FinishedFile : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(m_path); }
    const std::string& keep(const std::vector<std::uint8_t>& bytes)
    {
        m_path = (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-finished.pdf")).string();
        std::ofstream(m_path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
        return m_path;
    }
    std::string object(int number, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"qpdf", "--show-object=" + std::to_string(number)};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(m_path);
        auto r = run_tool(args);
        EXPECT_EQ(r.status, 0) << number;
        return r.out;
    }

private:
    std::string m_path;
};

TEST_F(FinishedFile, CatalogueInformationAndFiguresGetWhatTheWriterLeavesOut)
{
    auto finished = finish_written_pdf(bytes_of(writer_shaped_pdf()), finish_of_survey());
    ASSERT_TRUE(finished);
    const std::string& path = keep(*finished);
    auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;

    const std::string catalogue = object(10);
    EXPECT_NE(catalogue.find("/Lang (ar-EG)"), std::string::npos) << catalogue;
    EXPECT_NE(catalogue.find("/MarkInfo << /Marked true >>"), std::string::npos) << catalogue;
    EXPECT_NE(catalogue.find("/Metadata 11 0 R"), std::string::npos) << catalogue;
    EXPECT_NE(catalogue.find("/StructTreeRoot 7 0 R"), std::string::npos) << catalogue;
    const std::string info = object(9);
    EXPECT_NE(info.find("/Producer (Norvel Calvera)"), std::string::npos) << info;
    EXPECT_NE(info.find("/Title (Survey \\(draft\\))"), std::string::npos) << info;
    EXPECT_EQ(info.find("cairo"), std::string::npos) << info;

    // Figures in document order, depth first: the one inside the paragraph element comes second.
    EXPECT_NE(object(4).find("/Alt (map \\(north\\))"), std::string::npos) << object(4);
    std::string second = object(8);
    std::transform(second.begin(), second.end(), second.begin(), [](char c) { return char(std::tolower(c)); });
    EXPECT_NE(second.find("/alt <feff0635064806310629>"), std::string::npos) << second;
    EXPECT_EQ(object(6).find("/Alt"), std::string::npos);

    EXPECT_EQ(object(2, {"--filtered-stream-data"}), kContent);
    const std::string xmp = object(11, {"--raw-stream-data"});
    EXPECT_NE(xmp.find("<pdf:Producer>Norvel Calvera</pdf:Producer>"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<rdf:li xml:lang=\"x-default\">Survey (draft)</rdf:li>"), std::string::npos) << xmp;

    auto pdfinfo = run_tool({"pdfinfo", path});
    EXPECT_NE(pdfinfo.out.find("Producer:        Norvel Calvera"), std::string::npos) << pdfinfo.out;
    EXPECT_NE(pdfinfo.out.find("Tagged:          yes"), std::string::npos) << pdfinfo.out;
    EXPECT_NE(pdfinfo.out.find("Title:           Survey (draft)"), std::string::npos) << pdfinfo.out;

    // The same file finished twice is the same bytes.
    EXPECT_EQ(finish_written_pdf(bytes_of(writer_shaped_pdf()), finish_of_survey()), finished);
}

// The /ID is taken over the streams copied from the writer's file apart from the rest: a change on
// either side of that seam, or in the finish's own entries, gives another value.
TEST(FinishWrittenPdf, TheFileIdentifierCoversEveryPartOfTheFile)
{
    const auto id_of = [](const std::string& input, const PdfFinish& finish) {
        auto finished = finish_written_pdf(bytes_of(input), finish);
        EXPECT_TRUE(finished);
        if (!finished)
            return std::string();
        const std::string text(finished->begin(), finished->end());
        const std::size_t at = text.find("/ID [ <");
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? std::string() : text.substr(at, 7 + 32);
    };
    const std::string base_file = writer_shaped_pdf();
    const std::string base = id_of(base_file, finish_of_survey());
    EXPECT_EQ(id_of(base_file, finish_of_survey()), base);

    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string changed = base_file;
        const std::size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            changed.replace(at, from.size(), to);
        return changed;
    };
    // Same lengths, so the offsets and the cross-reference table stay as they were.
    EXPECT_NE(id_of(replaced("10 10 50 50 re", "10 10 50 51 re"), finish_of_survey()), base) << "a stream";
    EXPECT_NE(id_of(replaced("/S /P /P 7 0 R", "/S /Q /P 7 0 R"), finish_of_survey()), base) << "an object";
    PdfFinish retitled = finish_of_survey();
    retitled.title = "Survey (final)";
    EXPECT_NE(id_of(base_file, retitled), base) << "the metadata the finish writes";
}

// The general pass numbers the objects afresh, so the two routes are compared on the whole file as
// text, with its streams uncompressed.
TEST_F(FinishedFile, TheDirectAndTheGeneralPassWriteTheSameEntries)
{
    const auto input = bytes_of(writer_shaped_pdf());
    const struct {
        const char* route;
        std::optional<std::vector<std::uint8_t>> bytes;
    } routes[] = {
        {"direct", finish_written_pdf(input, finish_of_survey())},
        {"general", finish_pdf(input, finish_of_survey()).bytes},
    };
    for (const auto& r : routes) {
        ASSERT_TRUE(r.bytes && !r.bytes->empty()) << r.route;
        const std::string& path = keep(*r.bytes);
        EXPECT_EQ(run_tool({"qpdf", "--check", path}).status, 0) << r.route;
        auto dump = run_tool({"qpdf", "--qdf", "--object-streams=disable", path, "-"});
        ASSERT_EQ(dump.status, 0) << r.route;
        std::string text = dump.out;
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::tolower(c)); });
        for (const std::string_view entry :
             {"/lang (ar-eg)", "/marked true", "/producer (norvel calvera)", "/type /metadata",
              "<pdf:producer>norvel calvera</pdf:producer>", "<rdf:li>field team</rdf:li>",
              "<dc:language><rdf:bag><rdf:li>ar-eg</rdf:li></rdf:bag></dc:language>"})
            EXPECT_NE(text.find(entry), std::string::npos) << r.route << ": " << entry;
        // Each alternative text on its figure: the first on the element of marked content 0.
        for (const auto& [alt, kid] : {std::pair{"/alt (map \\(north\\))", "/k 0"},
                                       std::pair{"/alt <feff0635064806310629>", "/k 1"}}) {
            const std::size_t at = text.find(alt);
            ASSERT_NE(at, std::string::npos) << r.route << ": " << alt;
            const std::size_t begin = text.rfind("<<", at), end = text.find(">>", at);
            EXPECT_NE(text.substr(begin, end - begin).find(kid), std::string::npos) << r.route << ": " << alt;
        }
    }
}

// The writer opens the top-level elements in drawing order; both passes put them in reading order
// and keep each figure's alternative text on its own element. Keys that do not match the tree's
// elements in number leave it as it is.
TEST_F(FinishedFile, BothPassesPutTheTreeInReadingOrder)
{
    const auto input = bytes_of(writer_shaped_pdf());
    struct Case {
        std::vector<std::uint64_t> order;
        std::string tree;
    };
    const Case cases[] = {
        {{1, 0}, "P (block)\n  Figure\nFigure\n"},
        {{0, 1}, "Figure\nP (block)\n  Figure\n"},
        {{2, 1, 0}, "Figure\nP (block)\n  Figure\n"},
    };
    for (const auto& c : cases) {
        PdfFinish finish = finish_of_survey();
        finish.structure_order = c.order;
        for (const auto& [route, bytes] : {std::pair{"direct", finish_written_pdf(input, finish)},
                                           std::pair{"general", std::optional(finish_pdf(input, finish).bytes)}}) {
            SCOPED_TRACE(std::string(route) + " " + std::to_string(c.order.size()));
            ASSERT_TRUE(bytes && !bytes->empty());
            const std::string& path = keep(*bytes);
            EXPECT_EQ(run_tool({"qpdf", "--check", path}).status, 0);
            EXPECT_EQ(run_tool({"pdfinfo", "-struct", path}).out, c.tree);
            std::string text = run_tool({"qpdf", "--qdf", "--object-streams=disable", path, "-"}).out;
            const std::size_t alt = text.find("/Alt (map \\(north\\))");
            ASSERT_NE(alt, std::string::npos);
            EXPECT_NE(text.substr(text.rfind("<<", alt), text.find(">>", alt) - text.rfind("<<", alt)).find("/K 0"),
                      std::string::npos);
        }
    }
}

// Two pages as the 2D library writes them when a paragraph breaks over the page: its first piece
// (object 4) on page 1, its second (object 6, with a Span of its own) and a paragraph of its own
// (object 14) on page 2, each piece an element with the page's marked content.
std::string broken_paragraph_pdf()
{
    const auto content = [](std::initializer_list<std::pair<const char*, const char*>> marks) {
        std::string out;
        int mcid = 0;
        float y = 150;
        for (const auto& [tag, text] : marks) {
            out += std::string("/") + tag + " << /MCID " + std::to_string(mcid++) + " >> BDC BT /F1 12 Tf 10 " +
                   std::to_string(int(y)) + " Td (" + text + ") Tj ET EMC\n";
            y -= 20;
        }
        return out;
    };
    const std::string first = content({{"P", "one two"}});
    const std::string second = content({{"P", "three"}, {"Span", "four"}, {"P", "five"}});
    const std::string font = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    const std::vector<std::pair<int, std::string>> objects = {
        {2, "<< /Length " + std::to_string(first.size()) + " >>\nstream\n" + first + "endstream"},
        {12, "<< /Length " + std::to_string(second.size()) + " >>\nstream\n" + second + "endstream"},
        {3, "<< /Type /Page /Parent 1 0 R /MediaBox [ 0 0 200 200 ] " + font + " /Contents 2 0 R /StructParents 0 >>"},
        {13, "<< /Type /Page /Parent 1 0 R /MediaBox [ 0 0 200 200 ] " + font + " /Contents 12 0 R /StructParents 1 >>"},
        {1, "<< /Type /Pages /Kids [ 3 0 R 13 0 R ] /Count 2 >>"},
        {4, "<< /Type /StructElem /S /P /P 7 0 R /Pg 3 0 R /K 0 >>"},
        {6, "<< /Type /StructElem /S /P /P 7 0 R /Pg 13 0 R /K [ 0 8 0 R ] >>"},
        {8, "<< /Type /StructElem /S /Span /P 6 0 R /Pg 13 0 R /K 1 >>"},
        {14, "<< /Type /StructElem /S /P /P 7 0 R /Pg 13 0 R /K 2 >>"},
        {15, "<< /Nums [ 0 16 0 R 1 17 0 R ] >>"},
        {16, "[ 4 0 R ]"},
        {17, "[ 6 0 R 8 0 R 14 0 R ]"},
        {7, "<< /Type /StructTreeRoot /ParentTree 15 0 R /K [ 4 0 R 6 0 R 14 0 R ] >>"},
        {9, "<< /Producer (cairo 1.16.0 (https://cairographics.org)) >>"},
        {10, "<< /Type /Catalog\n   /Pages 1 0 R\n   /StructTreeRoot 7 0 R\n>>"},
        {5, "null"},
        {11, "null"},
    };
    return file_of(objects);
}

// A paragraph broken over a page is one element in the finished file, whichever pass finishes it:
// its pieces' marked content in order, the second page's through references to it, the Span of the
// second piece under the joined element, and the page's parent list pointing at it. Pieces of
// other paragraphs, or pieces not marked as continuing, stay apart.
TEST_F(FinishedFile, APieceContinuingAParagraphJoinsItsElement)
{
    const auto input = bytes_of(broken_paragraph_pdf());
    struct Case {
        std::vector<std::uint64_t> pieces;
        std::vector<std::uint8_t> continues;
        std::string tree;
    };
    const std::string apart = "P (block)\n  \"one two\"\nP (block)\n  \"three\"\n  Span (inline)\n    \"four\"\n"
                              "P (block)\n  \"five\"\n";
    const Case cases[] = {
        {{7, 7, 9}, {kPieceStarts, kPieceJoinsLast, kPieceStarts},
         "P (block)\n  \"one two\"\n  \"three\"\n  Span (inline)\n    \"four\"\nP (block)\n  \"five\"\n"},
        {{7, 7, 9}, {kPieceStarts, kPieceStarts, kPieceStarts}, apart},  // drawn twice, not continued
        {{7, 8, 9}, {kPieceStarts, kPieceJoinsLast, kPieceStarts}, apart},  // nothing of it before
        {{7, 7}, {kPieceStarts, kPieceJoinsLast}, apart},  // counts that do not match the tree's
    };
    for (const auto& c : cases) {
        PdfFinish finish;
        finish.producer = "Norvel Calvera";
        finish.structure_pieces = c.pieces;
        finish.structure_continues = c.continues;
        for (const auto& [route, bytes] : {std::pair{"direct", finish_written_pdf(input, finish)},
                                           std::pair{"general", std::optional(finish_pdf(input, finish).bytes)}}) {
            SCOPED_TRACE(std::string(route) + " " + std::to_string(c.pieces.size()) + (c.continues[1] ? " joined" : ""));
            ASSERT_TRUE(bytes && !bytes->empty());
            const std::string& path = keep(*bytes);
            const auto check = run_tool({"qpdf", "--check", path});
            EXPECT_EQ(check.status, 0) << check.out;
            EXPECT_EQ(run_tool({"pdfinfo", "-struct-text", path}).out, c.tree);
        }
    }
}

TEST(PieceTargets, EachContinuingPieceJoinsTheElementBeforeItOfItsParagraphTableOrList)
{
    constexpr std::uint8_t S = kPieceStarts, L = kPieceJoinsLast, A = kPieceJoinsAdjacent;
    struct Case {
        std::vector<std::uint64_t> pieces;
        std::vector<std::uint8_t> continues;
        std::vector<std::size_t> targets;
    };
    const Case cases[] = {
        {{5, 5, 5}, {S, L, L}, {0, 0, 0}},           // over three pages
        {{5, 6, 5, 6}, {S, S, L, L}, {0, 1, 0, 1}},  // a note between the pieces
        {{0, 0}, {S, L}, {}},                        // elements of no paragraph
        {{5, 5}, {S, S}, {}},                        // nothing continues
        {{5, 5, 5}, {S, L, S}, {0, 0, 2}},           // a new start is its own element
        {{5}, {S, L}, {}},                           // lengths differ
        {{5, 5, 5}, {S, A, A}, {0, 0, 0}},           // a list going on over two page breaks
        {{5, 6, 5}, {S, S, A}, {}},                  // a paragraph between two lists of one container
    };
    for (const auto& c : cases)
        EXPECT_EQ(piece_targets(c.pieces, c.continues), c.targets);
}

TEST(FinishWrittenPdf, FilesOfAnotherShapeAreLeftToTheGeneralPass)
{
    const std::string good = writer_shaped_pdf();
    const std::size_t xref_at = good.find("\nxref\n") + 1;
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const auto finished = finish_written_pdf(bytes_of(good), finish_of_survey());
    ASSERT_TRUE(finished);
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"a second revision", writer_shaped_pdf("   /Prev 9\n")},
        {"encryption", writer_shaped_pdf("   /Encrypt 9 0 R\n")},
        {"no startxref", replaced("startxref", "startxrex")},
        {"startxref pointing elsewhere", replaced("startxref\n" + std::to_string(xref_at), "startxref\n20")},
        {"an object of generation 1", replaced("1 0 obj", "1 1 obj")},
        {"an object missing where the table says", replaced("7 0 obj", "7 0 ob ")},
        {"a cross-reference stream", std::string(finished->begin(), finished->end())},
        {"empty", ""},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(finish_written_pdf(bytes_of(c.file), finish_of_survey())) << c.what;
}

TEST(JoinWrittenPdfs, PartsBecomeOneFileWithOnePageTreeStructureTreeAndOutline)
{
    const std::string part = writer_shaped_pdf();
    const std::vector<JoinedOutlineEntry> outline = {{"First", 0, 10, 20, 0}, {"Inside", 1, 30, 40, 1}};
    const auto joined = join_written_pdfs({bytes_of(part), bytes_of(part), bytes_of(part)}, outline);
    ASSERT_TRUE(joined);
    const auto finished = finish_written_pdf(*joined, finish_of_survey());
    ASSERT_TRUE(finished);
    const auto path = (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-joined.pdf")).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(finished->data()), std::streamsize(finished->size()));
    const auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(run_tool({"pdfinfo", path}).out.find("Pages:           3"), std::string::npos);
    // Each part's two top-level elements sit under the one root, and its figures keep their page.
    const auto structure = run_tool({"pdfinfo", "-struct", path}).out;
    EXPECT_EQ(std::count(structure.begin(), structure.end(), '\n'), 3 * 3) << structure;
    const auto outlines = run_tool({"qpdf", "--json", "--json-key=outlines", path}).out;
    EXPECT_NE(outlines.find("\"title\": \"First\""), std::string::npos) << outlines;
    EXPECT_NE(outlines.find("\"destpageposfrom1\": 2"), std::string::npos) << outlines;
    EXPECT_NE(outlines.find("180"), std::string::npos) << outlines;  // 200 - 20, from the page's top
    std::filesystem::remove(path);

    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string s = part;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const struct {
        const char* what;
        std::vector<std::string> parts;
    } refused[] = {
        {"no parts", {}},
        {"a part that is no file of the writer's", {part, "%PDF-1.5\n"}},
        {"named destinations", {part, replaced("/StructTreeRoot 7 0 R", "/Names 9 0 R")}},
        {"a part without a structure tree", {part, replaced("\n   /StructTreeRoot 7 0 R", "")}},
        {"a page tree of more levels", {part, replaced("/Type /Page /Parent", "/Type /Pages /Parent")}},
    };
    for (const auto& c : refused) {
        std::vector<std::vector<std::uint8_t>> files;
        for (const auto& p : c.parts)
            files.push_back(bytes_of(p));
        EXPECT_FALSE(join_written_pdfs({files.begin(), files.end()}, {})) << c.what;
    }
}

}
