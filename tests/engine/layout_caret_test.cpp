// The caret moves that need lines and pages, answered by a real layout of mixed Arabic and Latin
// text over several pages.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "fonts/resolve.h"
#include "layout/page_item.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

using doc::body_pos;

doc::Document mixed_document(int paragraphs)
{
    doc::CharProps props;
    props.font = doc::OptStr("Liberation Serif");
    props.fontCs = doc::OptStr("Noto Naskh Arabic");
    props.size = 12;
    props.sizeCs = 12;
    doc::Document document = doc::new_document();
    document.body.clear();
    for (int i = 0; i < paragraphs; ++i) {
        const std::string text = i % 2 ? "سطر عربي رقم " + std::to_string(i) : "Latin line number " + std::to_string(i);
        doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
        {
            auto e = paragraph.edit();
            e.mark() = props;
            e.props().bidi = i % 2 == 1;
        }
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    return document;
}

json::Value run(Session& session, std::string_view id, const json::Value& params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? std::string() : result.error().message());
    return result ? *result : json::Value();
}

TEST(LayoutCaret, LineAndPageMovesOverALaidOutDocument)
{
    if (!fonts::family_installed("Liberation Serif") || !fonts::family_installed("Noto Naskh Arabic"))
        GTEST_SKIP() << "the test faces are not installed";
    auto session = session_new(mixed_document(120));
    session.selection = selection_caret(body_pos(0, 0));
    const auto layout = session_layout(session);
    ASSERT_GE(layout->pages.size(), 2U);
    LayoutCaretGeometry geometry(layout);
    session.caret.geometry = &geometry;

    run(session, "caret.down");
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{1});
    run(session, "caret.down");
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{2});
    run(session, "caret.up");
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{1});

    run(session, "caret.end");
    const auto end = session.selection.focus;
    EXPECT_EQ(end.off, session.document.body[1]->paragraph()->text().size());
    run(session, "caret.home");
    EXPECT_EQ(session.selection.focus.off, 0U);

    run(session, "caret.pageDown");
    const auto caret = geometry.caret_rect(session.selection.focus, 0);
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->page, 1U);
    run(session, "caret.pageUp");
    const auto back = geometry.caret_rect(session.selection.focus, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->page, 0U);

    const auto first_on_second = layout->pages[1].first_block;
    const auto& body_rect = layout->pages[1].body_rect;
    // The page opens with a right-to-left paragraph: its line reaches the right edge of the body.
    ASSERT_EQ(first_on_second % 2, 1U);
    run(session, "caret.set",
        json::Value::object({{"page", 1}, {"x", body_rect.x + body_rect.w - 2}, {"y", body_rect.y + 2}}));
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{static_cast<std::uint32_t>(first_on_second)});
}


TEST(SessionLayout, OneSharedLayoutPerDocumentState)
{
    if (!fonts::family_installed("Liberation Serif") || !fonts::family_installed("Noto Naskh Arabic"))
        GTEST_SKIP() << "the test faces are not installed";
    auto session = session_new(mixed_document(12));
    // Spelling verdicts arriving from the checker renew the layout by design; here they would only
    // make the counts depend on how fast the checker answers.
    session.view.proofing = false;
    const auto counters = [&] {
        const auto& context = session.layout_cache.get().context();
        return std::pair{context.cache_hits, context.cache_misses};
    };
    const auto first = session_layout(session);
    ASSERT_TRUE(first);
    const auto [hits0, misses0] = counters();
    EXPECT_EQ(misses0, 12U);
    // No change: the very same layout, nothing laid out.
    EXPECT_EQ(session_layout(session), first);
    EXPECT_EQ(counters(), std::pair(hits0, misses0));

    // One edit: a new layout in which one paragraph is laid out afresh.
    session.selection = selection_caret(body_pos(3, 0));
    run(session, "text.insert", json::Value::object({{"text", "x"}}));
    const auto misses1 = counters().second;
    const auto edited = session_layout(session);
    EXPECT_NE(edited, first);
    EXPECT_EQ(counters().second, misses1 + 1);
    EXPECT_EQ(session_layout(session), edited);

    // Other options: laid out again.
    auto codes = layout::print_layout_options(layout::NumeralMode::Arabic);
    codes.field_codes = 1;
    const auto coded = session_layout(session, codes);
    EXPECT_NE(coded, edited);
    EXPECT_EQ(session_layout(session, codes), coded);
    const auto printed = session_layout(session);
    EXPECT_NE(printed, coded);

    // A copy of the session goes its own way: it starts with empty caches.
    Session copy = session;
    EXPECT_EQ(copy.layout_cache.get().context().cache_misses, 0U);
    EXPECT_EQ(session_layout(session), printed);

    // Another document, or a reset, drops the layout.
    reset_layout_caches(session);
    EXPECT_NE(session_layout(session), printed);
    const auto before_replace = session_layout(session);
    replace_document(session, mixed_document(2));
    const auto replaced = session_layout(session);
    EXPECT_NE(replaced, before_replace);
    EXPECT_EQ(replaced->pages.size(), 1U);
}

}
}

namespace calvera::engine {
namespace {

// "view.numeral" reaches the view's layout: with Arabic-Indic digits asked for, the digits of both
// paragraphs are drawn from that set.
TEST(SessionLayout, TheNumeralSettingShapesTheDigits)
{
    if (!fonts::family_installed("Liberation Serif") || !fonts::family_installed("Noto Naskh Arabic"))
        GTEST_SKIP() << "the test faces are not installed";
    auto session = session_new(mixed_document(2));  // "Latin line number 0", "... رقم 1"
    const auto swapped = [&] {
        std::size_t n = 0;
        for (const auto& page : session_layout(session)->pages)
            for (const auto& item : page.body)
                if (const auto* line_run = item.get_if<layout::LineRun>())
                    n += line_run->para->swapped_digits.size();
        return n;
    };
    EXPECT_EQ(session_numeral_mode(session), layout::NumeralMode::Arabic);
    EXPECT_EQ(swapped(), 0u);
    run(session, "view.numeral", json::Value::object({{"value", "hindi"}}));
    EXPECT_EQ(session_numeral_mode(session), layout::NumeralMode::Hindi);
    EXPECT_EQ(swapped(), 2u);
    run(session, "view.numeral", json::Value::object({{"value", "context"}}));
    EXPECT_EQ(swapped(), 1u);  // only the digit in the Arabic paragraph
}

}
}
