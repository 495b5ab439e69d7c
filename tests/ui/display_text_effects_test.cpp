// The text-effect menus in the window's own frames: the shape format tab's WordArt Styles group
// restyles and bends the selected WordArt, the Home tab's Text Effects and Typography menu reaches
// the selected text, and the shape menus reach the selected shape, each clicked where the frame
// drew it.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "layout/doc_layout.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/canvas/text_box_link.h"
#include "ui/ribbon/document_preview.h"
#include "ui/ribbon/ribbon.h"
#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Sets up objects and drives menus for the tests below. Objects are made through engine commands,
// menus are worked with the pointer at the rectangles of the latest frame, and results are read
// from the document. Widgets are looked up again for each action, because every settled frame
// records them anew.
class TextEffectMenus : public RibbonInProcess {
protected:
    // A rectangle inserted and selected, with its format tab shown.
    void select_new_rectangle()
    {
        engine::Session& s = app->state.session;
        // An ASSERT leaves only this helper and not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, so they stop too if there is no rectangle to
        // work on.
        ASSERT_TRUE(engine::execute(s, "insert.shape", json::Value::object({{"kind", "rectangle"}})));
        (void)engine::execute(s, "select.objects", json::Value::object());
        (void)settle();
        show_tab("Shape Format");
    }
    void show_tab(std::string_view tab)
    {
        control("ui.tab", json::Value::object({{"tab", tab}}));
        (void)settle();
        // A contextual tab such as Shape Format needs a fitting selection, so the state is checked
        // to make sure the tab really was taken.
        ASSERT_EQ(app->state.ribbon_tab, tab);
    }

    void click(std::string_view id)
    {
        const std::optional<WidgetRecord> w = widget(id);
        ASSERT_TRUE(w) << "no widget " << id;
        // The click goes to the middle of the rectangle: a widget from x 100 to 140 is pressed at
        // 120. Two settled frames follow, so a menu that opens or closes is reflected in the
        // widgets read next.
        control("ui.click", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                                 {"y", (w->rect.min.y + w->rect.max.y) / 2}}));
        (void)settle();
        (void)settle();
    }

    // Rests the pointer on a submenu's row, which opens it.
    void open_submenu(std::string_view label)
    {
        // Submenu rows are identified by their translated label. Callers pass the English one, and
        // the same call works after the interface has changed to Arabic.
        const std::string id = "submenu:" + std::string(tr(label));
        const std::optional<WidgetRecord> w = widget(id);
        ASSERT_TRUE(w) << "no submenu " << id;
        control("ui.move", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                                {"y", (w->rect.min.y + w->rect.max.y) / 2}}));
        // Resting the pointer opens a submenu only after a moment, so several frames are run. If
        // its contents still have not been drawn, the row is clicked instead.
        for (int i = 0; i < 8; ++i)
            (void)settle();
        if (!widget_open_below(id))
            click(id);
    }

    // Whether something recorded after the submenu's row (its contents) is drawn.
    bool widget_open_below(std::string_view id)
    {
        // Widgets are listed in the order they were recorded. The flag goes up at the submenu's
        // row, and the first menu entry after it answers yes; entries before the row belong to the
        // menu above and do not count.
        bool seen = false;
        for (const WidgetRecord& r : app->state.widgets) {
            if (seen && r.id.starts_with("menu:"))
                return true;
            seen = seen || r.id == id;
        }
        return false;
    }

    void keep(std::string_view name) { keep_screenshot_in(settle(), "tests/ui/ribbon-screenshots", name); }

    // Inserts WordArt at the end and selects it as an object (the three bytes of its anchor).
    doc::StoryRef insert_wordart()
    {
        engine::Session& s = app->state.session;
        // EXPECT is used throughout because this function returns a value, and the ASSERT macros
        // can only be used in functions returning void.
        EXPECT_TRUE(engine::execute(s, "caret.docEnd", json::Value::object()));
        // The position is copied before the insertion, which may move the caret. It marks where
        // the anchor will begin, so adding 3 to its offset gives the end: an insertion at offset 5
        // is selected from 5 to 8.
        doc::Pos start = s.selection.focus;
        const auto inserted = engine::execute(s, "insert.wordArt", json::Value::object());
        EXPECT_TRUE(inserted);
        doc::Pos end = start;
        end.off += 3;
        EXPECT_TRUE(engine::execute(s, "select.range", json::Value::object({{"anchor", engine::pos_value(start)},
                                                                            {"focus", engine::pos_value(end)}})));
        (void)settle();
        // The command reports the number of the story holding the WordArt's own text. Tests need
        // it to read that text's formatting, which is not found in the body's runs.
        return doc::StoryRef::part(static_cast<std::uint32_t>(*inserted->get("story")->as_u64()));
    }

    const doc::CharProps& first_run(doc::StoryRef story)
    {
        // The story must have a first paragraph with at least one run. Callers ask again after
        // every command and do not keep the reference, since an edit may replace the runs it
        // points into.
        return *doc::paragraph_at(app->state.session.document, story, {0})->runs().front().props;
    }

    const doc::InlineObject::Shape* wordart_shape()
    {
        const engine::Session& s = app->state.session;
        // insert_wordart puts its object at the end of the document, so only the last body
        // paragraph is searched. A shape counts only if it has a text story; without one the
        // result is null.
        const doc::Paragraph* last = doc::paragraph_at(s.document, doc::StoryRef::body(), doc::story_end_pos(s.document, doc::StoryRef::body()).path);
        if (!last)
            return nullptr;
        for (const doc::InlineObject& object : last->objects()) {
            if (const auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value); shape && shape->story)
                return shape;
        }
        return nullptr;
    }
};

// The style, the warp and the outline are applied one after another to the same WordArt. The first
// and last are stored on the text's runs, the warp on the shape, so they are read back from
// different places.
TEST_F(TextEffectMenus, TheWordArtGroupRestylesAndBendsTheSelectedWordArt)
{
    const doc::StoryRef story = insert_wordart();
    show_tab("Shape Format");
    ASSERT_TRUE(widget("group:WordArt Styles"));

    click("Styles");
    ASSERT_TRUE(widget("menu:wordArt.style:hollow")) << "the looks are drawn";
    keep("wordart-styles");
    click("menu:wordArt.style:hollow");
    EXPECT_FALSE(widget("menu:wordArt.style:hollow")) << "a pick closes the menu";
    ASSERT_TRUE(first_run(story).textEffects);
    ASSERT_TRUE(first_run(story).textEffects->fill);
    // The hollow look is stored as an explicit fill of the kind NoFill. That is different from
    // having no fill entry, which is why the entry itself is asserted first.
    EXPECT_TRUE(std::holds_alternative<doc::NoFill>(first_run(story).textEffects->fill->value));

    click("Text Effects");
    open_submenu("Transform");
    ASSERT_TRUE(widget("menu:wordArt.transform:textArchUp")) << "the warps are drawn";
    keep("wordart-transform");
    // Counted after the style was applied, so only the warp's own step is measured.
    const std::size_t steps = app->state.session.undo_stack.size();
    click("menu:wordArt.transform:textArchUp");
    const auto* shape = wordart_shape();
    ASSERT_TRUE(shape);
    ASSERT_TRUE(shape->extra.warp);
    EXPECT_EQ(shape->extra.warp->preset, "textArchUp");
    EXPECT_EQ(app->state.session.undo_stack.size(), steps + 1) << "one step";

    // The outline menu's weights keep the outline's colour and change its width.
    click("Text Outline");
    open_submenu("Weight");
    const std::string heavy = "menu:format.textEffects:" + std::string(tr("3 pt"));
    ASSERT_TRUE(widget(heavy));
    click(heavy);
    ASSERT_TRUE(first_run(story).textEffects->outline);
    EXPECT_FLOAT_EQ(first_run(story).textEffects->outline->width, 3);
}

// The three picks go to one unchanged selection, and the menu is opened again for each because a
// pick closes it. Every effect is read from the first run of the body.
TEST_F(TextEffectMenus, TheHomeMenuGivesTheSelectedTextALookAGradientAndAGlow)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    (void)settle();
    const doc::StoryRef body = doc::StoryRef::body();

    click("Text Effects and Typography");
    ASSERT_TRUE(widget("menu:format.textEffects:glowing"));
    EXPECT_FALSE(widget("submenu:" + std::string(tr("Transform")))) << "the Home menu bends nothing";
    keep("home-text-effects");
    click("menu:format.textEffects:glowing");
    ASSERT_TRUE(first_run(body).textEffects);
    EXPECT_TRUE(first_run(body).textEffects->glow);

    click("Text Effects and Typography");
    open_submenu("Text Fill");
    ASSERT_TRUE(widget("menu:format.textEffects:gradient1"));
    click("menu:format.textEffects:gradient1");
    ASSERT_TRUE(first_run(body).textEffects->fill);
    EXPECT_TRUE(std::holds_alternative<doc::GradientFill>(first_run(body).textEffects->fill->value));

    click("Text Effects and Typography");
    open_submenu("Glow");
    const std::string none = "menu:format.textEffects:" + std::string(tr("No Glow"));
    ASSERT_TRUE(widget(none));
    click(none);
    // The text effects themselves must still exist here, as the gradient remains: this entry takes
    // away the glow alone.
    EXPECT_FALSE(first_run(body).textEffects->glow);
}

// A hovered look or effect row shows on the selected text before it is chosen; leaving the row puts
// the page back as it was, and only a click changes the document, in one step.
TEST_F(TextEffectMenus, AHoveredChoiceShowsOnTheTextUntilTheMenuCloses)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    // The caret's blink would differ between any two pictures of the page.
    app->state.canvas->has_focus = false;
    const doc::StoryRef body = doc::StoryRef::body();
    engine::Session& session = app->state.session;
    // Copies the pixels of the page's top 200 rows, so two frames can be compared byte for byte
    // without the ribbon or the window's edges taking part.
    const auto page_rows = [&](const CapturedFrame& frame) {
        // The top of the page, where the line stands.
        const Rect& page = app->state.page_screen_rects.at(0);
        std::vector<std::uint8_t> out;
        // The page can reach beyond the window, so its edges are clamped to the frame; otherwise
        // the copy would run outside the pixel buffer.
        const int x0 = std::max(0, static_cast<int>(page.min.x));
        const int x1 = std::min(static_cast<int>(frame.width), static_cast<int>(page.max.x));
        const int y0 = std::max(0, static_cast<int>(page.min.y));
        const int y1 = std::min(static_cast<int>(frame.height), y0 + 200);
        for (int y = y0; y < y1; ++y) {
            // Four bytes a pixel, rows stored one after another: with a frame 1440 wide, row 100
            // of a page starting at x 400 begins at (100 × 1440 + 400) × 4 = 577600.
            const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x0)) * 4;
            out.insert(out.end(), frame.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                       frame.rgba.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(x1 - x0) * 4));
        }
        return out;
    };
    // Both are kept because they catch different slips: the stack shows a recorded step, the
    // revision a change to the document that recorded none.
    const std::size_t undo = session.undo_stack.size();
    const std::uint64_t revision = session.revision;

    const auto hover = [&](std::string_view id) {
        const std::optional<WidgetRecord> w = widget(id);
        ASSERT_TRUE(w) << id;
        control("ui.move", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                                {"y", (w->rect.min.y + w->rect.max.y) / 2}}));
        (void)settle();
        (void)settle();
    };
    const std::string glow = "menu:format.textEffects:11 pt";
    struct Case {
        const char* submenu;  // empty: a look of the menu itself
        std::string row;
    };
    const Case cases[] = {{"", "menu:format.textEffects:glowing"}, {"Glow", glow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        click("Text Effects and Typography");
        // An empty name is a string whose first character is the terminator, so this is false for
        // a look that stands in the menu itself.
        if (*c.submenu)
            open_submenu(c.submenu);
        // The menu covers part of the page: the page with the menu open and no row hovered.
        const CapturedFrame frame = settle();
        // Half way across and 4 pixels above the bottom edge, away from the menu's rows. The
        // pointer is parked here for the reference picture and again after the hover, so both
        // pictures are taken under the same conditions.
        const json::Value away = json::Value::object({{"x", frame.width / 2}, {"y", frame.height - 4}});
        control("ui.move", away);
        (void)settle();
        const std::vector<std::uint8_t> open_before = page_rows(settle());
        hover(c.row);
        // The preview is checked in the state as well as in the pixels: the picture alone could
        // change because a row lights up, and the state alone does not show that anything was
        // drawn.
        ASSERT_TRUE(document_preview(app->state));
        const CapturedFrame shown = settle();
        EXPECT_NE(page_rows(shown), open_before) << "the glow shows round the text";
        if (*c.submenu)
            keep_screenshot_in(shown, "tests/ui/ribbon-screenshots", "text-effects-hover-preview");
        // The second case depends on this too, since it starts from the same undo depth, revision
        // and unformatted text.
        EXPECT_FALSE(first_run(body).textEffects) << "the text itself has no effect yet";
        EXPECT_EQ(session.undo_stack.size(), undo);
        EXPECT_EQ(session.revision, revision);
        // The pointer leaves for the foot of the window: the row is left, the menu still open.
        control("ui.move", away);
        (void)settle();
        EXPECT_TRUE(widget(c.row)) << "the menu is still open";
        EXPECT_FALSE(document_preview(app->state));
        EXPECT_EQ(page_rows(settle()), open_before) << "the page is drawn as before";
        // Closed with its button, the menu previews nothing either.
        click("Text Effects and Typography");
        EXPECT_FALSE(widget(c.row));
        EXPECT_FALSE(document_preview(app->state));
    }

    // Chosen, the look is the document's, in one undo step.
    click("Text Effects and Typography");
    click("menu:format.textEffects:glowing");
    ASSERT_TRUE(first_run(body).textEffects);
    EXPECT_EQ(session.undo_stack.size(), undo + 1);
}

// The arrange menus of the shape format tab: Wrap Text checks how text flows round the selected
// shape and changes it, its sides below; Rotate turns and mirrors through the one rotate command.
TEST_F(TextEffectMenus, TheArrangeMenusWrapAndMirrorTheSelectedShape)
{
    engine::Session& s = app->state.session;
    ASSERT_NO_FATAL_FAILURE(select_new_rectangle());
    // The shape is searched for again on every call, because each menu command edits the document
    // and may replace the object. It takes the first shape in the first paragraph, where the
    // rectangle was inserted.
    auto shape_now = [&]() -> const doc::InlineObject::Shape* {
        for (const doc::InlineObject& object : doc::paragraph_at(s.document, doc::StoryRef::body(), {0})->objects())
            if (const auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value))
                return shape;
        return nullptr;
    };
    ASSERT_TRUE(shape_now());
    struct Kind {
        const char* label;
        doc::WrapKind wrap;
    };
    // Pairs each menu label with the wrap it stands for. The labels build the row ids, and the
    // wraps are compared with the shape's placement.
    const Kind kinds[] = {{"In Line with Text", doc::WrapKind::Inline}, {"Square", doc::WrapKind::Square},
                          {"Tight", doc::WrapKind::Tight},        {"Through", doc::WrapKind::Through},
                          {"Top and Bottom", doc::WrapKind::TopAndBottom}, {"Behind Text", doc::WrapKind::BehindText},
                          {"In Front of Text", doc::WrapKind::InFrontOfText}};
    const auto row = [](const Kind& k) { return "menu:arrange.wrap:" + std::string(tr(k.label)); };
    // In the first round the menu must check the wrap the shape was inserted with. In the second
    // it must check Square, so the mark is seen to follow the change made in between.
    for (const doc::WrapKind chosen : {doc::WrapKind::Square, doc::WrapKind::BehindText}) {
        click("arrange.wrapText");
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.label);
            ASSERT_TRUE(widget(row(k)));
            EXPECT_EQ(widget(row(k))->checked, shape_now()->placement.wrap == k.wrap) << "the current wrap is checked";
        }
        // The search compares the wrap member of each entry. The result can be used without
        // testing for the end because both wraps in the loop are in the table.
        const Kind& pick = *std::ranges::find(kinds, chosen, &Kind::wrap);
        click(row(pick));
        ASSERT_TRUE(shape_now());
        EXPECT_EQ(shape_now()->placement.wrap, chosen);
    }
    click("arrange.wrapText");
    // The side entries have ids beginning with arrange.wrapText, the same as the button, while the
    // kinds of wrap above begin with arrange.wrap.
    click("menu:arrange.wrapText:" + std::string(tr("Left Only")));
    EXPECT_EQ(shape_now()->placement.wrapText, doc::WrapSide::Left);

    // Flip Horizontal turns the present state round, so the result is compared with the value
    // before and not with a fixed one.
    const bool flipped = shape_now()->placement.flipH;
    click("arrange.rotate");
    click("menu:arrange.rotate:" + std::string(tr("Flip Horizontal")));
    EXPECT_NE(shape_now()->placement.flipH, flipped);
}

TEST_F(TextEffectMenus, TheShapeMenusReachTheSelectedShapeAndMirrorInArabic)
{
    engine::Session& s = app->state.session;
    // Stops the test if the rectangle could not be made or its tab shown, as every menu below acts
    // on the selected shape.
    ASSERT_NO_FATAL_FAILURE(select_new_rectangle());
    click("shape.effects");
    open_submenu("Soft Edges");
    const std::string soft = "menu:shape.effects:" + std::string(tr("10 pt"));
    ASSERT_TRUE(widget(soft));
    click(soft);
    auto shape_now = [&]() -> const doc::InlineObject::Shape* {
        for (const doc::InlineObject& object : doc::paragraph_at(s.document, doc::StoryRef::body(), {0})->objects())
            if (const auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value))
                return shape;
        return nullptr;
    };
    ASSERT_TRUE(shape_now());
    ASSERT_TRUE(shape_now()->effects.softEdge);
    EXPECT_FLOAT_EQ(*shape_now()->effects.softEdge, 10);

    click("shape.fill");
    const std::string no_colour = "menu:shape.fill:" + std::string(tr("No Color"));
    ASSERT_TRUE(widget(no_colour));
    click(no_colour);
    // No Color leaves the shape without a fill entry, unlike the hollow WordArt look, which stores
    // one that says there is none.
    EXPECT_FALSE(shape_now()->fill);

    control("ui.language", json::Value::object({{"value", "ar"}}));
    (void)settle();
    // The tab is still named in English, since it is addressed by its key and not by the
    // translated label on show.
    show_tab("Shape Format");
    click("shape.effects");
    open_submenu("Shadow");
    // The label is translated at the time of the call, after the language has changed, so this
    // looks for the Arabic row.
    EXPECT_TRUE(widget("menu:shape.effects:" + std::string(tr("Offset: Center"))));
    keep("shape-effects-ar");
}


// Create Link waits for the next press on the page: a press on the empty text box links the two,
// and the button becomes Break Link; Escape, or a press beside every text box, links nothing.
TEST_F(TextEffectMenus, CreateLinkTakesTheTextBoxPressedOnNext)
{
    engine::Session& s = app->state.session;
    // Twelve lines put paragraph 10, where the second box goes, well inside the document.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(engine::execute(s, "text.insert", json::Value::object({{"text", "A line of the body."}})));
        ASSERT_TRUE(engine::execute(s, "text.newParagraph", json::Value::object()));
    }
    const doc::Pos first = doc::body_pos(0, 0), second = doc::body_pos(10, 0);
    // Two floating text boxes ten paragraphs apart: the first holds text, the second is empty.
    for (const auto& [at, text] : {std::pair{second, ""}, std::pair{first, "Text that runs on"}}) {
        // The later paragraph is handled first and the earlier one second. Each box is inserted at
        // a plain caret, then selected by the three bytes of its anchor so that the wrap command
        // acts on it; the square wrap makes it float.
        s.selection = engine::selection_caret(at);
        ASSERT_TRUE(engine::execute(s, "insert.textBox", json::Value::object({{"text", text}})));
        s.selection = engine::Selection{at, doc::Pos{at.story, at.path, at.off + 3}};
        ASSERT_TRUE(engine::execute(s, "arrange.wrap", json::Value::object({{"wrap", "square"}})));
    }
    auto select_first = [&] {
        // The body may be pressed or the selection moved between steps, so the tests put it back
        // on the first box's anchor each time before they use the ribbon.
        s.selection = engine::Selection{first, doc::body_pos(0, 3)};
        (void)settle();
    };
    select_first();
    show_tab("Shape Format");
    ASSERT_TRUE(widget("ui.linkTextBox"));
    EXPECT_FALSE(widget("shape.breakLink"));

    // The second box's place comes from the layout, found by the position of its anchor. The
    // frames must have settled since the boxes were inserted, which select_first has just seen to.
    const auto target = layout::find_object_placement(app->state.canvas->layout->pages, second, 0);
    ASSERT_TRUE(target);
    const auto& rects = app->state.page_screen_rects;
    const float zoom = page_screen_scale(rects, app->state.canvas->pages, target->page, app->state.canvas->scale);
    const Rect& page = rects.at(target->page);
    // Layout units are scaled to the screen and added to the page's corner, aiming at the middle
    // of the box. With the page at 400, a box at 72 that is 144 wide and a scale of 1.5, that is
    // 400 + (72 + 72) × 1.5 = 616.
    const float tx = page.min.x + (target->rect.x + target->rect.w / 2) * zoom;
    const float ty = page.min.y + (target->rect.y + target->rect.h / 2) * zoom;

    // Escape calls the wait off; a press that finds no text box says so.
    click("ui.linkTextBox");
    EXPECT_TRUE(text_box_link_pending(app->state));
    ASSERT_TRUE(widget("ui.linkTextBox"));
    EXPECT_TRUE(widget("ui.linkTextBox")->checked) << "checked while it waits";
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();
    EXPECT_FALSE(text_box_link_pending(app->state));
    click("ui.linkTextBox");
    // Twelve pixels in from the page's corner lies in the margin, beside both boxes. The press
    // ends the wait just as a successful one does, and only the notice tells the user that nothing
    // was linked.
    control("ui.click", json::Value::object({{"x", page.min.x + 12}, {"y", page.min.y + 12}}));
    (void)settle();
    EXPECT_FALSE(text_box_link_pending(app->state));
    EXPECT_EQ(app->state.status_notice.value_or(""), std::string(tr("Not linked: click a text box")));
    EXPECT_FALSE(is_command_enabled(app->state, "shape.breakLink"));

    // The press on the margin may have changed the selection, and Create Link starts from the
    // selected box, so the first one is selected anew.
    select_first();
    show_tab("Shape Format");
    click("ui.linkTextBox");
    EXPECT_EQ(app->state.status_notice.value_or(""), std::string(tr("Click the empty text box the text should continue in (Esc cancels)")));
    control("ui.click", json::Value::object({{"x", tx}, {"y", ty}}));
    (void)settle();
    // The link was finished by pressing on the second box. Break Link belongs to the box whose
    // text runs on, so the selection has to return to the first.
    select_first();
    show_tab("Shape Format");
    EXPECT_TRUE(is_command_enabled(app->state, "shape.breakLink")) << "the first box now continues in the second";
    EXPECT_TRUE(widget("shape.breakLink")) << "Break Link stands in Create Link's place";
    EXPECT_FALSE(widget("ui.linkTextBox"));
    keep("shape-format-break-link");
    click("shape.breakLink");
    // With the link gone the command has nothing left to break, which the same enabled check that
    // proved the link now shows.
    EXPECT_FALSE(is_command_enabled(app->state, "shape.breakLink"));
}

}
}
