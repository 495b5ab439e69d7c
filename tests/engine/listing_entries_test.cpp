/*
 * Checks how `styles.manage` describes styles: their type, whether they count as built in, and
 * what they are based on. The test writes styles with matching, one-sided and dangling links
 * straight into a session's sheet, runs the command once and looks up the returned entries by id.
 * The sheet must be complete before the command runs, because a style's type depends on the styles
 * it links to.
 */
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

doc::Style style(std::string id, std::string name, doc::StyleKind kind)
{
    doc::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = kind;
    return s;
}

// `at` gives null past the end, which stops the loop. The result points into `list`, so the list
// has to outlive it, and null means that no entry has the id. Every entry must have an `id`, as it
// is read without a check.
const json::Value* entry_of(const json::Value& list, std::string_view id)
{
    for (std::size_t i = 0; list.at(i); ++i)
        if (list.at(i)->get("id")->str() == id)
            return list.at(i);
    return nullptr;
}

TEST(StyleListEntries, TypeBuiltInAndBasedOnFollowTheSheet)
{
    using enum doc::StyleKind;
    Session session = session_new(doc::document_from_plain_text("x"));
    auto& sheet = session.document.styles.make_mut();
    auto linked = [](doc::Style s, const char* to) {
        s.linked = to;
        return s;
    };
    auto based = [](doc::Style s, const char* on) {
        s.basedOn = on;
        return s;
    };
    doc::upsert_style(sheet, linked(style("Pair", "Pair", Paragraph), "PairChar"));
    doc::upsert_style(sheet, linked(style("PairChar", "Pair Char", Character), "Pair"));
    doc::upsert_style(sheet, linked(style("Lost", "Lost", Paragraph), "Nowhere"));
    doc::upsert_style(sheet, linked(style("ToPara", "To Para", Paragraph), "Lost"));
    doc::upsert_style(sheet, linked(style("ToThird", "To Third", Paragraph), "ThirdChar"));
    // This links to Pair although ToThird links to it, so the two do not form a mutual pair:
    // ToThird stays a plain paragraph style and ThirdChar keeps an entry of its own.
    doc::upsert_style(sheet, linked(style("ThirdChar", "Third Char", Character), "Pair"));
    doc::upsert_style(sheet, style("TableGrid", "Table Grid", Table));
    doc::upsert_style(sheet, style("MyTable", "My Table", Table));
    doc::upsert_style(sheet, style("Nameless", "", Paragraph));
    doc::upsert_style(sheet, based(style("OnNameless", "On Nameless", Paragraph), "Nameless"));
    // The base id belongs to no style, and the entry is expected to give null for it instead of
    // repeating the dangling id.
    doc::upsert_style(sheet, based(style("OnMissing", "On Missing", Paragraph), "Missing"));

    const auto listed = execute(session, "styles.manage", json::Value::object());
    ASSERT_TRUE(listed) << listed.error().message();
    struct Case {
        const char* id;
        const char* type;
        bool builtIn;
        json::Value basedOn;
    };
    const Case cases[] = {
        {"Pair", "linked", false, json::Value()},        // its character style links back
        {"Lost", "linked", false, json::Value()},        // the linked id is in no style
        {"ToPara", "paragraph", false, json::Value()},   // linked to another paragraph style
        {"ToThird", "paragraph", false, json::Value()},  // its character style links to a third style
        {"TableGrid", "table", true, json::Value()},     // a default table style though not marked
        {"MyTable", "table", false, json::Value()},
        {"OnNameless", "paragraph", false, json::Value("")},
        {"OnMissing", "paragraph", false, json::Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json::Value* entry = entry_of(*listed, c.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->get("type")->str(), c.type);
        EXPECT_EQ(entry->get("builtIn")->boolean(), c.builtIn);
        // Whole JSON values are compared, so a null and a text count as different.
        EXPECT_EQ(*entry->get("basedOn"), c.basedOn);
        EXPECT_FALSE(entry->get("inGallery")->boolean());
    }
    // A character style that links back to its paragraph style is listed with it, not on its own.
    EXPECT_EQ(entry_of(*listed, "PairChar"), nullptr);
    EXPECT_NE(entry_of(*listed, "ThirdChar"), nullptr);
}

}
}
