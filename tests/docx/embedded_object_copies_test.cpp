// Embedded objects: a "w:object" reads as the picture that shows it with the object kept on it, and
// a save puts the object back with its parts, content types and relationships, fitted to the
// picture's frame today.

#include "embedded_object_fixtures.h"

#include "read_fixture.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/read/read_passthrough.h"
#include "docx/write/write_context.h"
#include "docx/write/write_docx.h"
#include "docx/drawing/write_embedded.h"
#include "docx/write/write_passthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace calvera::docx {
namespace {

using namespace embedded_object_fixtures;

// The markup of the first picture with an object in the document, written on its own.
struct Embedding {
    // Each instance has its own context and relationships, so the copier's budgets and the ids
    // given out start afresh and do not carry over between cases.
    WriterContext ctx;
    RelationshipRegistry rels;
    explicit Embedding(const doc::Document& d) : ctx(d) {}
};

// The document must have a picture with an object at position `i`: `at` throws past the end,
// std::get throws if it is not an image, and `ole` is read without a check.
const doc::Embedded& ole_of(const doc::Document& d, std::size_t i)
{
    return *std::get<IO::Image>(objects_of(d).at(i)->value).ole;
}

TEST(EmbeddedObject, ASecondUseOfAPartGetsItsOwnCopyWhileTheBudgetLasts)
{
    // All three objects name the same two relationships, so they share one object part and one
    // picture.
    const doc::Document d = test::read_package_ok(
        object_package({object_markup("rId1", "rId2", "1025"), object_markup("rId1", "rId2", "1026"),
                        object_markup("rId1", "rId2", "1027")}));
    ASSERT_EQ(objects_of(d).size(), 3u);
    Embedding e(d);
    // Follows the id in the written markup through the relationships to the part it leads to.
    // "none" means there was no object element or no relationship with its id.
    const auto object_target = [&](const XmlNode& node) {
        const XmlNode* ole = node.find("o:OLEObject");
        const std::string id(ole ? ole->attr("r:id").value_or("") : "");
        for (const auto& rel : e.rels.entries())
            if (rel.id == id)
                return rel.target;
        return std::string("none");
    };
    // The order of calls decides the names: the first use keeps the part's own name, and the
    // second gets a copy with "_2" added.
    const auto first = embed_object_markup(e.ctx, ole_of(d, 0), e.rels, std::nullopt);
    const auto second = embed_object_markup(e.ctx, ole_of(d, 1), e.rels, std::nullopt);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(object_target(*first), "embeddings/oleObject1.bin");
    EXPECT_EQ(object_target(*second), "embeddings/oleObject1_2.bin");
    // With the budget for duplicates spent, the third shares the first copy.
    kept_part_copier(e.ctx).duplicationBudget = 0;
    const auto third = embed_object_markup(e.ctx, ole_of(d, 2), e.rels, std::nullopt);
    ASSERT_TRUE(third);
    EXPECT_EQ(object_target(*third), "embeddings/oleObject1.bin");
}

TEST(EmbeddedObject, RefusesWhatItCannotCarry)
{
    const doc::Document d = test::read_package_ok(object_package({object_markup("rId1", "rId2")}));
    const doc::Embedded& kept = ole_of(d, 0);
    struct Case {
        const char* name;
        doc::Embedded embedded;
        std::uint64_t budget;
        const char* warning;  // empty: none
    };
    // The markup still names the id whose reference is removed here, so the id can no longer be
    // resolved.
    doc::Embedded unrelated = kept;
    unrelated.refs.erase(unrelated.refs.begin());
    doc::Embedded unparsed = kept;
    unparsed.xml = "<w:object";
    // The first reference stays good and the second points to a part the document does not hold,
    // so this object fails halfway through its list.
    doc::Embedded gone = kept;
    gone.refs[1].target = "word/embeddings/never.bin";
    // The budget is measured in characters of markup: 10 is less than the object needs, while 1u
    // << 20, or 1048576, is ample, so the other cases fail for their own reason.
    const Case cases[] = {
        {"over the markup budget", kept, 10, "docx: too much embedded-object markup; the rest is left out"},
        {"an id without its relationship", unrelated, 1u << 20, "docx: an embedded object's parts are missing; it is left out"},
        {"a part the file never kept", gone, 1u << 20, "docx: an embedded object's parts are missing; it is left out"},
        {"markup that does not parse", unparsed, 1u << 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ReadWarnings warnings;
        Embedding e(d);
        kept_part_copier(e.ctx).markupBudget = c.budget;
        EXPECT_FALSE(embed_object_markup(e.ctx, c.embedded, e.rels, std::nullopt));
        // An empty text means that no warning is asked for; the case then checks just the refusal
        // and the empty relationships.
        if (*c.warning) {
            EXPECT_TRUE(has_warning(warnings, c.warning));
        }
        // For the object with one good and one missing part, this shows that all references are
        // checked before the first is related. Otherwise the good one would be left behind as a
        // stray relationship.
        EXPECT_TRUE(e.rels.entries().empty()) << "nothing is related for an object left out before copying";
    }
    // A refused object leaves the budget to a smaller one after it.
    Embedding e(d);
    // The budget fits `kept` exactly. The bigger object is the same markup with 16 trailing
    // spaces, so its size alone refuses it, and `kept` passes afterwards only if the refusal spent
    // nothing.
    kept_part_copier(e.ctx).markupBudget = kept.xml.size();
    doc::Embedded bigger = kept;
    bigger.xml += std::string(16, ' ');
    EXPECT_FALSE(embed_object_markup(e.ctx, bigger, e.rels, std::nullopt));
    EXPECT_TRUE(embed_object_markup(e.ctx, kept, e.rels, std::nullopt));
}

TEST(EmbeddedObject, AnExternalTargetIsRelatedAsExternal)
{
    // Built by hand instead of read from a package. The final `true` marks the target as external,
    // so the new document needs no kept part for it.
    doc::Embedded linked;
    linked.xml = "<w:object xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                 "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                 "<o:OLEObject Type=\"Link\" r:id=\"rId5\"/></w:object>";
    linked.refs = {{"rId5", std::string(kOleType), "file:///far/away.xlsx", true}};
    const doc::Document d = doc::new_document();
    Embedding e(d);
    const auto node = embed_object_markup(e.ctx, linked, e.rels, std::nullopt);
    ASSERT_TRUE(node);
    ASSERT_EQ(e.rels.entries().size(), 1u);
    EXPECT_TRUE(e.rels.entries()[0].external);
    EXPECT_EQ(e.rels.entries()[0].target, "file:///far/away.xlsx");
    // The save chooses the relationship id, so the test does not expect rId5 but requires the
    // markup to carry whichever id was registered.
    EXPECT_EQ(node->find("o:OLEObject")->attr("r:id"), e.rels.entries()[0].id);
    // An external target is related without copying anything, so no part is left for the package.
    EXPECT_TRUE(kept_part_copier(e.ctx).take_output_parts().empty());
}

}  // namespace
}
