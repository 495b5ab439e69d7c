// The main part of every corpus package, its body cut at every child and at every few kilobytes,
// gives the body, the charge to the read's budget and the faults of the part read whole.

#include "fixture_files.h"

#include "docx/package/package.h"
#include "docx/read/read_budget.h"
#include "docx/read/read_main_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace calvera::docx {
namespace {

struct Parsed {
    Result<MainPart> part = MainPart{};
    std::uint64_t charged = 0;
    std::vector<XmlChild> body;
    XmlNode head;
};

Parsed parse(const base::Bytes& bytes, const MainPartOptions& options)
{
    ReadBudgetScope scope;
    Parsed parsed;
    const std::uint64_t before = scope.budget().elements_left();
    parsed.part = parse_main_part("word/document.xml", bytes, options);
    parsed.charged = before - scope.budget().elements_left();
    if (parsed.part) {
        for_each_body_piece(*parsed.part, [&](XmlNode& body) {
            for (const XmlChild& child : body.children)
                parsed.body.push_back(child);
        });
        // What the root holds besides its body's elements, up to the body: the white space after it
        // is all a cut part may hold there, and no reader looks at it.
        const XmlNode& root = parsed.part->root;
        parsed.head.name = root.name;
        parsed.head.attrs = root.attrs;
        std::vector<XmlChild> head;
        for (const XmlChild& child : root.children) {
            head.push_back(child);
            if (XmlNode* element = head.back().element(); element && element->name == "w:body") {
                element->children.clear();
                break;
            }
        }
        parsed.head.children = std::move(head);
    }
    return parsed;
}

TEST(BodyPiecesCorpus, EveryMainPartReadsInPiecesAsWhole)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "no corpus beside the checkout";
    std::size_t parts = 0;
    std::size_t cut = 0;
    for (const auto& path : corpus::corpus_docx_files(*dir)) {
        auto bytes = corpus::read_file(path);
        if (!bytes)
            continue;
        auto package = open_package(*bytes);
        if (!package)
            continue;
        const base::Bytes* main = find_part(*package, "word/document.xml");
        if (!main || !*main)
            continue;
        SCOPED_TRACE(path.filename().string());
        ++parts;
        const Parsed whole = parse(*main, MainPartOptions{std::size_t{1} << 30, 1});
        for (std::size_t piece_bytes : {1, 4096}) {
            const Parsed pieces = parse(*main, MainPartOptions{0, piece_bytes});
            ASSERT_EQ(pieces.part.has_value(), whole.part.has_value());
            if (!whole.part) {
                EXPECT_EQ(pieces.part.error().message(), whole.part.error().message());
                continue;
            }
            if (piece_bytes == 1 && xml::cut_container(std::string_view(reinterpret_cast<const char*>((*main)->data()),
                                                                        (*main)->size()),
                                                       "body", 1))
                ++cut;
            EXPECT_EQ(pieces.charged, whole.charged);
            EXPECT_TRUE(pieces.head == whole.head);
            EXPECT_TRUE(std::equal(pieces.body.begin(), pieces.body.end(), whole.body.begin(), whole.body.end()));
        }
    }
    // Real documents put nothing after their body: nearly all of them are cut.
    EXPECT_GT(cut, parts * 3 / 4) << cut << " of " << parts;
}

}
}
