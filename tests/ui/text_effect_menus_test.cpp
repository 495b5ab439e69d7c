// The text-effect and shape menus' choices: what each row and tile sends, checked against the
// commands themselves, and the outline the Text Outline menu starts from.

#include "ui/ribbon/text_effect_menus.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/objects/text_effects.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// The selection ends at the text's length in bytes, in the same block it starts in, so the text
// should be a single paragraph.
engine::Session selected_text(std::string_view text)
{
    engine::Session session = engine::session_new(doc::document_from_plain_text(text));
    session.selection = engine::Selection{doc::body_pos(0, 0), doc::body_pos(0, text.size())};
    return session;
}

// A WordArt box with its whole text selected, and the box's story.
std::pair<engine::Session, doc::StoryRef> wordart()
{
    // The insertion itself leaves the box as the target: the callers run the wordArt commands on
    // this session without selecting anything. EXPECT_TRUE is used because ASSERT_TRUE cannot
    // stand in a function that returns a value, so a failed insertion is recorded here and not
    // stopped.
    engine::Session session = engine::session_new(doc::document_from_plain_text("anchor"));
    session.selection = engine::selection_caret(doc::body_pos(0, 0));
    const auto inserted = engine::execute(session, "insert.wordArt", json::Value::object());
    EXPECT_TRUE(inserted);
    const auto story = doc::StoryRef::part(static_cast<std::uint32_t>(*inserted->get("story")->as_u64()));
    return {std::move(session), story};
}

// Reduces the choices to their labels, so that a whole list, its order included, is compared in
// one expectation.
std::vector<std::string> labels(const std::vector<EffectChoice>& choices)
{
    std::vector<std::string> out;
    for (const EffectChoice& c : choices)
        out.push_back(c.label);
    return out;
}

TEST(EffectChoices, ListsSendWhatTheirRowsSay)
{
    const auto shadows = shadow_choices("shape.effects");
    // The first row removes the shadow and the other nine name a preset. The separator belongs to
    // the row below it, so the line between "none" and the presets is set on row 1.
    ASSERT_EQ(shadows.size(), 10U);
    EXPECT_EQ(shadows[0].params.to_compact(), R"({"shadow":null})");
    EXPECT_EQ(shadows[1].params.to_compact(), R"({"shadow":"offsetBottomRight"})");
    EXPECT_TRUE(shadows[1].separator_before);
    EXPECT_FALSE(shadows[2].separator_before);
    EXPECT_EQ(shadows[5].label, "Offset: Center");
    EXPECT_EQ(shadows[9].params.to_compact(), R"({"shadow":"offsetTopLeft"})");

    // The text glow is a bare number, the reflection an object; the shape glow list runs further.
    EXPECT_EQ(labels(glow_choices("format.textEffects")),
              (std::vector<std::string>{"No Glow", "3 pt", "5 pt", "8 pt", "11 pt"}));
    // Row 3 is "8 pt", as "No Glow" takes row 0. The number is sent as it is, without an object
    // around it.
    EXPECT_EQ(glow_choices("format.textEffects")[3].params.to_compact(), R"({"glow":8.0})");
    EXPECT_EQ(labels(glow_choices("shape.effects")),
              (std::vector<std::string>{"No Glow", "5 pt", "8 pt", "11 pt", "18 pt"}));
    EXPECT_EQ(text_reflection_choices()[2].label, "50%");
    // The percentage is sent as 50 and not as the fraction 0.5.
    EXPECT_EQ(text_reflection_choices()[2].params.to_compact(), R"({"reflection":{"size":50.0}})");
    EXPECT_EQ(labels(soft_edge_choices()),
              (std::vector<std::string>{"No Soft Edges", "1 pt", "2.5 pt", "5 pt", "10 pt", "25 pt", "50 pt"}));

    // Weights carry the outline's colour, two digits a channel, black without one; no "none" row.
    const auto text_weights = text_outline_weights(doc::Rgb{10, 11, 12});
    EXPECT_EQ(labels(text_weights),
              (std::vector<std::string>{"0.25 pt", "0.5 pt", "0.75 pt", "1 pt", "1.5 pt", "2.25 pt", "3 pt"}));
    EXPECT_EQ(text_weights[5].params.to_compact(), R"({"outline":{"color":"0A0B0C","width":2.25}})");
    // The shape command takes colour and width directly, whereas the text command wants them
    // inside an "outline" object, so the two lists are not interchangeable.
    const auto shape_weights = shape_outline_weights(std::nullopt);
    ASSERT_EQ(shape_weights.size(), 9U);
    EXPECT_EQ(shape_weights[8].params.to_compact(), R"({"color":"000000","width":6.0})");
    EXPECT_EQ(shape_weights[8].command, "shape.outline");
}

TEST(EffectChoices, GradientFillsReadTheThemeAndBlackForMissingSlots)
{
    const engine::Session session = selected_text("x");
    const std::vector<doc::Rgb>& theme = session.document.settings->themeColors;
    // Asserted because the short list below is cut from the first four entries, which a smaller
    // theme would not have.
    ASSERT_GE(theme.size(), 10U);
    EXPECT_EQ(gradient_fill_params(theme, 0).to_compact(),
              R"({"fill":{"angle":90,"gradient":["156082","0F9ED5"]}})");
    // Four slots: light 1 is there, accent 1 is not.
    const std::vector<doc::Rgb> short_list(theme.begin(), theme.begin() + 4);
    // Entry 2 blends from a slot the short list has to one beyond its end. The missing slot must
    // give black instead of a read past the list.
    const auto [from, to] = gradient_fill_colours(short_list, 2);
    EXPECT_EQ(from, theme[1]);
    EXPECT_EQ(to, (doc::Rgb{0, 0, 0}));
}

// Every choice the menus offer is one the commands take: a row whose parameters a command refuses
// would be a dead entry.
TEST(EffectChoices, TheCommandsTakeEveryChoice)
{
    std::vector<EffectChoice> text_choices = shadow_choices("format.textEffects");
    // The loop takes a copy of each list, and the text choices from all four sources end up in one
    // vector that a single loop then runs.
    for (auto list : {glow_choices("format.textEffects"), text_reflection_choices(), text_outline_weights(std::nullopt)})
        text_choices.insert(text_choices.end(), list.begin(), list.end());
    const engine::Session base = selected_text("Hello");
    for (std::size_t i = 0; i < kGradientFillCount; ++i)
        text_choices.push_back({"gradient", "format.textEffects", gradient_fill_params(base.document.settings->themeColors, i)});
    // The same looks are tried twice in this test: here as a style for selected text, further down
    // as the style of a WordArt box.
    for (const WordArtLook& look : wordart_looks())
        text_choices.push_back({std::string(look.id), "format.textEffects", json::Value::object({{"style", look.id}})});
    for (const EffectChoice& choice : text_choices) {
        SCOPED_TRACE(choice.label + " " + choice.params.to_compact());
        // Each choice runs on its own copy of the session, so none depends on effects left by the
        // one before and a failure points at a single row.
        engine::Session session = base;
        const auto result = engine::execute(session, choice.command, choice.params);
        EXPECT_TRUE(result) << result.error().message();
    }

    auto [box, story] = wordart();
    for (const WarpChoice& warp : warp_choices()) {
        SCOPED_TRACE(warp.preset);
        engine::Session session = box;
        EXPECT_TRUE(engine::execute(session, "wordArt.transform", json::Value::object({{"preset", warp.preset}})));
        // The presets serve two commands under different names, "preset" for an existing box and
        // "transform" when inserting one, so both must know the same set.
        engine::Session inserting = engine::session_new(doc::document_from_plain_text("x"));
        inserting.selection = engine::selection_caret(doc::body_pos(0, 0));
        EXPECT_TRUE(engine::execute(inserting, "insert.wordArt", json::Value::object({{"transform", warp.preset}})));
    }
    for (const WordArtLook& look : wordart_looks()) {
        SCOPED_TRACE(look.id);
        engine::Session session = box;
        EXPECT_TRUE(engine::execute(session, "wordArt.style", json::Value::object({{"style", look.id}})));
        // Each look has the record its tile previews.
        EXPECT_TRUE(engine::wordart_preset(session.document.settings->themeColors, look.id));
    }

    // As with the box, inserting leaves the rectangle as the target of the shape commands, and
    // each choice gets a copy of this state.
    engine::Session shaped = engine::session_new(doc::document_from_plain_text("x"));
    shaped.selection = engine::selection_caret(doc::body_pos(0, 0));
    ASSERT_TRUE(engine::execute(shaped, "insert.shape", json::Value::object({{"kind", "rectangle"}})));
    std::vector<EffectChoice> shape_choices = shadow_choices("shape.effects");
    for (auto list : {glow_choices("shape.effects"), soft_edge_choices(), shape_outline_weights(doc::Rgb{1, 2, 3})})
        shape_choices.insert(shape_choices.end(), list.begin(), list.end());
    for (const EffectChoice& choice : shape_choices) {
        SCOPED_TRACE(choice.label + " " + choice.params.to_compact());
        engine::Session session = shaped;
        const auto result = engine::execute(session, choice.command, choice.params);
        EXPECT_TRUE(result) << result.error().message();
    }
}

TEST(CurrentTextOutline, ReadsTheSelectedBoxsFirstRunOrTheCaretsStory)
{
    engine::Session session = selected_text("Hello");
    EXPECT_FALSE(current_text_outline(session)) << "no effects, no outline";
    ASSERT_TRUE(engine::execute(session, "format.textEffects",
                                json::Value::object({{"outline", json::Value::object({{"color", "C00000"}, {"width", 2.25}})}})));
    // "C00000" is read two hex digits a channel, giving 0xC0, 0 and 0. The width 2.25 has an exact
    // binary form, so comparing for equality is sound.
    EXPECT_EQ(current_text_outline(session), (TextOutlineNow{{0xC0, 0, 0}, 2.25F}));
    // Here an outline setting is present but says "none", unlike the first check, where the text
    // had no effects at all. Both must read as no outline.
    ASSERT_TRUE(engine::execute(session, "format.textEffects", json::Value::object({{"outline", "none"}})));
    EXPECT_FALSE(current_text_outline(session)) << "a line without colour is no solid outline";

    // The box's own text decides, not the body around it: the body has no outline here.
    auto [box, story] = wordart();
    // The style goes to the box only, so finding an outline afterwards shows that the box's text
    // was read and not the "anchor" paragraph in the body.
    ASSERT_TRUE(engine::execute(box, "wordArt.style", json::Value::object({{"style", "hollow"}})));
    const auto outline = current_text_outline(box);
    ASSERT_TRUE(outline);
    EXPECT_FLOAT_EQ(outline->width, 1);
}

TEST(EffectChoices, NumberLabelsTakeTheShortestForm)
{
    // Trailing zeros and a bare decimal point are dropped, so 3 gives "3" and not "3.00". A space
    // stands before "pt" but none before "%".
    EXPECT_EQ(number_label(0.25, "pt"), "0.25 pt");
    EXPECT_EQ(number_label(3, "pt"), "3 pt");
    EXPECT_EQ(number_label(2.5, "pt"), "2.5 pt");
    EXPECT_EQ(number_label(90, "%"), "90%");
    EXPECT_EQ(colour_text(std::nullopt), "000000");
}

}
}
