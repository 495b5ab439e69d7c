#include "stories_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using namespace stories_fixtures;

TEST(ReadDocStories, NoteStoriesKeepOnlyTheCitedNotes)
{
    // As Word writes them: each text table ends with the story's closing mark past its last
    // note, and each reference table with one position past its last reference. Neither end
    // is a note, so every note part is one the body cites.
    std::u16string text = u"a\x02 b\x02 c\x02 d\x02\r";
    const auto ccp_text = static_cast<std::uint32_t>(text.size());
    text += u"\x02one\r\x02two\r\r";
    // A text starting with a hex digit ("end") is its own literal, or the escape takes the letter.
    text += u"\x02" u"end\r\x02last\r\r";
    DocBuilder b = main_text(text);
    b.ccp_text = ccp_text;
    b.ccp_ftn = 11;
    b.ccp_edn = 12;
    b.footnote_refs = {1, 4};
    b.footnote_text_cps = {0, 5, 10, 11};
    b.endnote_refs = {7, 10};
    b.endnote_text_cps = {0, 5, 11, 12};
    auto doc = read_ok(b);
    std::vector<std::pair<doc::PartKind, std::string>> parts;
    for (const auto& [id, part] : *doc.parts)
        if (part.kind == doc::PartKind::Footnote || part.kind == doc::PartKind::Endnote)
            parts.emplace_back(part.kind, part.blocks.empty() ? "" : part.blocks[0]->paragraph()->text());
    const std::vector<std::pair<doc::PartKind, std::string>> expected = {
        {doc::PartKind::Footnote, "one"}, {doc::PartKind::Footnote, "two"}, {doc::PartKind::Endnote, "end"},
        {doc::PartKind::Endnote, "last"}};
    EXPECT_EQ(parts, expected);
    std::size_t cited = 0;
    for (const auto& object : para(doc.body, 0).objects())
        if (const auto* ref = std::get_if<doc::InlineObject::NoteRef>(&object.value)) {
            EXPECT_TRUE(doc.parts->contains(ref->id));
            ++cited;
        }
    EXPECT_EQ(cited, parts.size());
}

TEST(ReadDocStories, FieldsAndHyperlinks)
{
    struct Case {
        std::u16string text;
        std::string visible;
        std::string instr;  // of the one field object, empty for none
        std::string link;   // of the first run
    };
    const Case cases[] = {
        {u"\x13PAGE\x14" u"3\x15\r", "\uFFFC", "PAGE", ""},
        {u"\x13 DATE \x15\r", "\uFFFC", "DATE", ""},
        {u"\x13HYPERLINK \\l \"part2\"\x14see\x15\r", "see", "", "#part2"},
        {u"\x13HYPERLINK \"x\" \\o \"tip\"\x14go\x15\r", "go", "", "x"},
        {u"\x13HYPERLINK\x14" u"a\x15\r", "\uFFFC", "HYPERLINK", ""},
        // Never closed: what it collected comes back as text.
        {u"a\x13PAGE\x14" u"7", "a7", "", ""},
        {u"a\x13PAGE", "aPAGE", "", ""},
        // Never closed but past a mark: its start stands in the text and it ends with the story.
        {u"a\x13PAGE\x14" u"7\r", "a\uFFFC7\uFFFC", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible);
        auto doc = read_ok(main_text(c.text));
        const doc::Paragraph& p = para(doc.body, 0);
        EXPECT_EQ(p.text(), c.visible);
        if (!c.instr.empty()) {
            ASSERT_EQ(p.objects().size(), 1u);
            const auto* field = std::get_if<doc::InlineObject::Field>(&p.objects()[0].value);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->instr, c.instr);
        }
        if (!c.link.empty()) {
            EXPECT_EQ(p.runs().at(0).props->link.str(), c.link);
        }
    }
}

TEST(ReadDocStories, PhoneticGuideFieldsBecomeRuby)
{
    struct Case {
        std::string instr;
        std::optional<doc::InlineObject::Ruby> ruby;  // base, ruby, align, size, raise
    };
    using doc::RubyAlign;
    const auto ruby = [](std::string base, std::string over, RubyAlign align, float size, float raise) {
        doc::InlineObject::Ruby r;
        r.base = std::move(base);
        r.ruby = std::move(over);
        r.align = align;
        r.size = size;
        r.raise = raise;
        return r;
    };
    const Case cases[] = {
        {"EQ \\* jc2 \\* \"Font:MS Mincho\" \\* hps11 \\o\\ad(\\s\\up 10(とうきょう),東京)",
         ruby("東京", "とうきょう", RubyAlign::DistributeSpace, 5.5f, 10.0f)},
        {"EQ \\o\\ac(\\s\\up 5(a),b c )", ruby("b c", "a", RubyAlign::Center, 0.0f, 5.0f)},
        {"EQ \\* jc4 \\o(\\s\\up 3(x),y)", ruby("y", "x", RubyAlign::Right, 0.0f, 3.0f)},
        {"EQ \\* jc9 \\o\\al(\\s\\up(x),y)", ruby("y", "x", RubyAlign::Center, 0.0f, 0.0f)},
        {"EQ \\o\\ad(\\s\\up 10(x),)", std::nullopt},
        {"EQ \\o\\ad(\\s\\up 10(x)", std::nullopt},
        {"EQ \\f(1,2)", std::nullopt},
        {"EQ \\o\\ad(\\s\\do 3(x),y)", std::nullopt},
        {"EQUATION \\o(\\s\\up 3(x),y)", std::nullopt},
        {"PAGE", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instr);
        EXPECT_EQ(phonetic_guide(c.instr), c.ruby);
    }
    // In the text the guide stands where the field stood and shows its base.
    auto doc = read_ok(main_text(u"a\x13" u"EQ \\o\\ac(\\s\\up 5(とう),東)\x15" u"b\r"));
    const doc::Paragraph& p = para(doc.body, 0);
    EXPECT_EQ(doc::visible_text(p), "a東b");
    ASSERT_EQ(p.objects().size(), 1u);
    EXPECT_NE(std::get_if<doc::InlineObject::Ruby>(&p.objects()[0].value), nullptr);
}

}
}
