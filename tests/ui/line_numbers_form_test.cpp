// The Line Numbers form apart from the window: what it opens with for the section at the caret,
// and what "layout.lineNumbers" gets from it on OK.

#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/text/line_numbers_dialog.h"

#include "doc/construct.h"
#include "engine/cmd/page/page.h"
#include "engine/executor.h"
#include "engine/options.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace calvera::ui {
namespace {

constexpr float kInch = 72;
// Points in a centimetre, 72 / 2.54.
constexpr float kCentimetre = 28.346457f;

// Rows fill this by position, so the order of the fields is part of every table below.
struct FirstValues {
    bool on;
    std::uint64_t start;
    bool auto_distance;
    double distance;  // in the unit the form was built for
    std::uint64_t count_by;
    std::string restart;
};

// The trace names the case in each failure. An ASSERT in here leaves only this helper, so the
// caller goes on with its next case. The distance is compared with a tolerance because it has been
// divided by the points per unit.
void expect_form(const json::Value& form, const FirstValues& want, const std::string& why)
{
    SCOPED_TRACE(why);
    ASSERT_TRUE(form.is_object());
    EXPECT_EQ(form.get("on")->boolean(), want.on);
    EXPECT_EQ(form.get("start")->u64(), want.start);
    EXPECT_EQ(form.get("autoDistance")->boolean(), want.auto_distance);
    EXPECT_NEAR(*form.get("distance")->as_f64(), want.distance, 1e-4);
    EXPECT_EQ(form.get("countBy")->u64(), want.count_by);
    EXPECT_EQ(form.get("restart")->str(), want.restart);
}

TEST(LineNumbersForm, OpensOnTheSectionsNumberingOrTheDefaultsWithout)
{
    using R = doc::LineNumberRestart;
    struct Case {
        const char* why;
        std::optional<doc::LineNumbers> numbers;
        float points_per_unit;
        FirstValues want;
    };
    // The section stores step, start, distance in points and restart, in that order. The automatic
    // distance is shown as 18 points in the form's unit: 18 / 72 = 0.25 inches, 18 / 28.346457 =
    // 0.635 centimetres. A stored distance of 36 points reads as 0.5 inches. Zero, negative and
    // NaN distances tick the automatic box. The start is held to 1 to 32767 and the step to 1 to
    // 100, so 40000 and 250 open as 32767 and 100.
    const Case cases[] = {
        {"no numbering, inches", std::nullopt, kInch, {false, 1, true, 0.25, 1, "restartPage"}},
        {"no numbering, centimetres", std::nullopt, kCentimetre, {false, 1, true, 0.635, 1, "restartPage"}},
        {"every fifth line from 10, half an inch out", doc::LineNumbers{5, 10, 36, R::Continuous}, kInch,
         {true, 10, false, 0.5, 5, "continuous"}},
        {"a stored 0 opens as 1", doc::LineNumbers{0, 0, 0, R::Section}, kInch, {true, 1, true, 0.25, 1, "restartSection"}},
        {"a negative distance is the automatic one", doc::LineNumbers{2, 3, -4, R::Page}, 1,
         {true, 3, true, 18, 2, "restartPage"}},
        {"a distance that is no number is the automatic one",
         doc::LineNumbers{1, 1, std::numeric_limits<float>::quiet_NaN(), R::Page}, 1, {true, 1, true, 18, 1, "restartPage"}},
        {"numbers past the fields' ranges are brought into them", doc::LineNumbers{250, 40000, 9, R::Page}, 1,
         {true, 32767, false, 9, 100, "restartPage"}},
    };
    for (const Case& c : cases) {
        doc::SectionProps section;
        section.lineNumbers = c.numbers;
        expect_form(line_numbers_form_new(section, c.points_per_unit), c.want, c.why);
    }
}

TEST(LineNumbersForm, TheDialogReadsTheSectionAtTheCaret)
{
    AppState state{engine::session_new(doc::new_document())};
    // The dialog takes its unit from the options, so inches are set here and the expected 0.25
    // does not hang on the default.
    state.session.options.measurementUnits = engine::Units::Inches;
    const std::optional<Dialog> fresh = dialog_for_name(state, "lineNumbers");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->kind, "lineNumbers");
    expect_form(fresh->form, {false, 1, true, 0.25, 1, "restartPage"}, "a new document numbers no lines");

    // The command takes the distance in points whatever unit the dialog uses: 54 / 72 opens as
    // 0.75 inches.
    ASSERT_TRUE(engine::execute(state.session, "layout.lineNumbers",
                                json::Value::object({{"value", "restartSection"},
                                                     {"start", std::uint64_t{4}},
                                                     {"countBy", std::uint64_t{3}},
                                                     {"distance", 54.0}})));
    expect_form(dialog_for_name(state, "lineNumbers")->form, {true, 4, false, 0.75, 3, "restartSection"},
                "after the command");
}

// OK's parameters: with "Add line numbering" off nothing else counts.
TEST(LineNumbersForm, ConfirmSendsNoneWhileOffAndTheFieldsInPointsWhileOn)
{
    struct Case {
        const char* why;
        json::Value form;
        float points_per_unit;
        json::Value want;
    };
    // Start and step go in as doubles, while the expected parameters hold unsigned integers, so
    // the conversion to whole numbers is tested along with the ranges.
    const auto form = [](bool on, bool automatic, double distance, double start, double count_by, const char* restart) {
        return json::Value::object({{"on", on},
                                    {"start", start},
                                    {"autoDistance", automatic},
                                    {"distance", distance},
                                    {"countBy", count_by},
                                    {"restart", restart}});
    };
    // The distance is passed as a JSON value because one case expects null there.
    const auto sent = [](const char* value, std::uint64_t start, std::uint64_t count_by, json::Value distance) {
        return json::Value::object({{"value", value}, {"start", start}, {"countBy", count_by}, {"distance", distance}});
    };
    const json::Value none = json::Value::object({{"value", "none"}});
    // Distances are multiplied by the points per unit: 0.5 inches becomes 36 and -2 inches is
    // raised to 0. The value 1e39 is beyond the range of a float, and it is sent as null, not as
    // some large number. Out-of-range counts are brought to the nearest bound, so a step of 500
    // becomes 100 and a start of 99999 becomes 32767. While numbering is off, even an unknown
    // restart such as "everyOther" has no effect on the result.
    const Case cases[] = {
        {"off", form(false, true, 0.25, 1, 1, "restartPage"), kInch, none},
        {"off, whatever the fields hold", form(false, false, 3, 77, 5, "restartSection"), kInch, none},
        {"off with fields past their ranges", form(false, false, -1, 0, 900, "everyOther"), kInch, none},
        {"on, automatic distance sends 0 whatever the field holds", form(true, true, 0.75, 1, 5, "restartPage"), kInch,
         sent("restartPage", 1, 5, 0.0)},
        {"on, half an inch", form(true, false, 0.5, 10, 2, "continuous"), kInch, sent("continuous", 10, 2, 36.0)},
        {"on, a centimetre", form(true, false, 1, 1, 1, "restartSection"), kCentimetre,
         sent("restartSection", 1, 1, 28.346457)},
        {"a negative distance is sent as 0", form(true, false, -2, 1, 1, "restartPage"), kInch,
         sent("restartPage", 1, 1, 0.0)},
        {"a distance that is no number is sent as null", form(true, false, 1e39, 1, 1, "restartPage"), kInch,
         sent("restartPage", 1, 1, json::Value())},
        {"start and step kept within their ranges", form(true, true, 0, 0, 500, "restartPage"), kInch,
         sent("restartPage", 1, 100, 0.0)},
        {"and at the top", form(true, true, 0, 99999, 0, "restartPage"), kInch, sent("restartPage", 32767, 1, 0.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const json::Value params = line_numbers_params(c.form, c.points_per_unit);
        ASSERT_TRUE(params.is_object());
        // With equal sizes, finding each wanted key below also proves that no extra one was sent.
        // For the "off" cases that means "value" and nothing else.
        ASSERT_EQ(params.as_object()->size(), c.want.as_object()->size());
        for (const auto& [key, value] : *c.want.as_object()) {
            const json::Value* got = params.get(key);
            ASSERT_TRUE(got) << key;
            // Only floating-point numbers get a tolerance, since the unit conversion rounds.
            // Integers, strings and null must match exactly.
            if (value.as_f64() && !value.is_u64())
                EXPECT_NEAR(*got->as_f64(), *value.as_f64(), 1e-3) << key;
            else
                EXPECT_EQ(*got, value) << key;
        }
    }
}

// What the form sends is what the section then holds, and what the form opens on next time.
TEST(LineNumbersForm, WhatItSendsTheSectionKeeps)
{
    AppState state{engine::session_new(doc::new_document())};
    // The new document has no numbering, so the form starts from the defaults and the lines below
    // stand for a user's edits.
    json::Value form = line_numbers_form_new(engine::section_at_caret(state.session), kInch);
    form.set("on", true);
    form.set("restart", "restartPage");
    form.set("countBy", std::uint64_t{5});
    form.set("start", std::uint64_t{7});
    // The automatic distance has to be off, or the 0.5 set next would be ignored and 0 sent.
    form.set("autoDistance", false);
    form.set("distance", 0.5);
    ASSERT_TRUE(engine::execute(state.session, "layout.lineNumbers", line_numbers_params(form, kInch)));
    const doc::SectionProps section = engine::section_at_caret(state.session);
    ASSERT_TRUE(section.lineNumbers);
    // The half inch arrives as 0.5 * 72 = 36 points, beside a step of 5 and a start of 7.
    EXPECT_EQ(*section.lineNumbers, (doc::LineNumbers{5, 7, 36, doc::LineNumberRestart::Page}));
    expect_form(line_numbers_form_new(section, kInch), {true, 7, false, 0.5, 5, "restartPage"}, "opened again");

    // The other fields keep their values, so it is the switch alone that makes the command clear
    // the section's numbering.
    form.set("on", false);
    ASSERT_TRUE(engine::execute(state.session, "layout.lineNumbers", line_numbers_params(form, kInch)));
    EXPECT_FALSE(engine::section_at_caret(state.session).lineNumbers) << "off removes the numbering";
}

}
}
