/*
 * Covers the list commands that must be refused, with their exact messages, and the list facts
 * worked out for the ribbon. The refusals run from a table, each against a new document of one
 * paragraph; the ribbon facts are checked on one document holding four lists.
 */
#include "engine/cmd/para/para_lists.h"

#include "lists_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace lists_fixtures;

TEST(Lists, Refusals)
{
    struct Case {
        std::string id;
        json::Value params;
        bool numbered;
        std::string message;
    };
    // List 77 is asked for while the paragraph is in a real list, so the refusal comes from the
    // unknown number and not from the lack of a list.
    const Case cases[] = {
        {"list.define", json::Value::object(), false, "bad parameters: `levels` (array) is required"},
        {"list.define", json::Value::object({{"levels", json::Value::array()}, {"num", 77}}), true,
         "bad parameters: no such list"},
        {"list.get", json::Value::object(), false, "not in a list"},
        {"list.get", json::Value::object({{"num", 77}}), true, "bad parameters: no such list"},
        {"para.restartNumbering", json::Value::object(), false, "not in a numbered list"},
        {"para.setNumberingValue", json::Value::object({{"value", 3}}), false, "not in a numbered list"},
    };
    for (const auto& c : cases) {
        doc::Document document = doc::document_from_plain_text("one");
        if (c.numbered)
            in_list(Kind::Number, {{0, 0}})(document);
        // The document is moved into the session, so the list has to be added before this.
        auto session = session_new(std::move(document));
        testing::expect_refused(session, c.id, c.params, c.message);
    }
}

TEST(Lists, LevelInfoForTheRibbon)
{
    doc::Document document = doc::document_from_plain_text("x");
    const auto bullets = add_list(document, doc::default_list_levels(doc::ListKind{Kind::Bullet}, 0, 9));
    const auto numbers = add_list(document, doc::default_list_levels(doc::ListKind{Kind::Number}, 0, 9));
    auto chained = doc::default_list_levels(doc::ListKind{Kind::Number}, 0, 9);
    // The second level now shows the first level's number too. The case for this list asks about
    // level 0 and still expects the third flag, so that flag describes the list as a whole; the
    // simple numbered list expects it false even at level 1.
    chained[1].text = "%1.%2";
    const auto nested = add_list(document, chained);
    const auto legal = add_list(document, doc::default_list_levels(doc::ListKind{Kind::Legal}, 0, 9));
    struct Case {
        std::optional<doc::NumRef> ref;
        ListLevelInfo info;
    };
    // No reference, list number 0 and an unknown list number all give the default info with no
    // flag set.
    const Case cases[] = {
        {std::nullopt, {}},
        {doc::NumRef{0, 0}, {}},
        {doc::NumRef{999, 0}, {}},
        {doc::NumRef{bullets, 0}, {true, false, false}},
        {doc::NumRef{numbers, 1}, {false, true, false}},
        {doc::NumRef{nested, 0}, {false, true, true}},
        {doc::NumRef{legal, 0}, {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref ? std::to_string(c.ref->num) + "/" + std::to_string(c.ref->level) : "none");
        EXPECT_EQ(numbering_level_info(*document.numbering, c.ref), c.info);
    }
}

}
}
