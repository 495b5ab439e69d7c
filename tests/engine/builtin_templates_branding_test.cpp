// The branding values that fill a template's controls, each in the formatting of its own control,
// and the refusal when no control takes one.

#include "builtin_templates_fixtures.h"

#include "engine/cmd/file/template_documents.h"

#include "doc/construct.h"
#include "doc/control.h"
#include "doc/story.h"
#include "engine/cmd/file/template_branding.h"
#include "templates/branding.h"

#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;
using namespace builtin_templates_fixtures;

TEST(BuiltinTemplates, BrandingValuesReplaceTheTemplatesControls)
{
    // The second folder does not exist, so nothing outside the built-in folder can add to the
    // catalogue or change it.
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    struct Case {
        std::string id, language;
        json::Value branding;
        std::vector<std::string> present, absent;
    };
    // Prompts without a value must stay: in the Arabic letter only the company name is given, so
    // the telephone and e-mail prompt is still expected. "Supplier name\n" carries its line end so
    // that only the prompt at the end of a line counts as left over.
    const Case cases[] = {
        {"C01-01", "en", json::Value::object({{"companyName", "Qamar Press"}, {"contactDetails", "+966 11 000 0000"}}),
         {"Qamar Press", "+966 11 000 0000", "Street, city, postal code"}, {"Sender organisation", "Telephone, e-mail"}},
        {"C01-01", "ar", json::Value::object({{"companyName", "دار قمر"}}),
         {"دار قمر", "الهاتف، البريد الإلكتروني"}, {"اسم الجهة المرسلة"}},
        {"C08-01", "en", json::Value::object({{"companyName", "Qamar Press"}}),
         {"Qamar Press", "Supplier address, tax number"}, {"Supplier name\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.language);
        // The branding values, the id and the language travel side by side in one flat object.
        json::Value params = c.branding;
        params.set("id", c.id);
        params.set("language", c.language);
        Session session = session_new(doc::Document{});
        auto got = new_document_from_catalogue(session, params, catalog);
        ASSERT_TRUE(got) << got.error().message();
        const std::string text = visible_text(session.document);
        for (const auto& want : c.present)
            EXPECT_NE(text.find(want), std::string::npos) << want << " in " << text;
        // The added line end lets a prompt at the very end of the text match too.
        for (const auto& gone : c.absent)
            EXPECT_EQ((text + "\n").find(gone), std::string::npos) << gone << " in " << text;
        // The controls stay, holding the values as their own content, and survive a save.
        const auto controls = doc::content_controls_in_story(session.document, doc::StoryRef::body());
        ASSERT_FALSE(controls.empty());
        // This holds for every control, also those that were given no value and still show the
        // template's prompt text.
        for (const auto& entry : controls)
            EXPECT_FALSE(entry.control.showingPlaceholder) << entry.control.tag;
        // The text is compared again after a save and a reopening, so values that live only in the
        // open document would show up here.
        const auto bytes = encode_document("branded.docx", session.document, ExportOptions{});
        ASSERT_TRUE(bytes);
        auto reopened = open_bytes_with_locale("branded.docx", *bytes, std::nullopt, {});
        ASSERT_TRUE(reopened);
        EXPECT_EQ(visible_text(reopened->document), text);
    }

    // The letter's sender line keeps the run formatting it had in the template.
    Session plain = session_new(doc::Document{});
    // The same template is opened twice, with and without a company name, so that any difference
    // in formatting can only come from the filling.
    Session branded = session_new(doc::Document{});
    ASSERT_TRUE(new_document_from_catalogue(plain, json::Value::object({{"id", "C01-01"}, {"language", "en"}}), catalog));
    ASSERT_TRUE(new_document_from_catalogue(
        branded, json::Value::object({{"id", "C01-01"}, {"language", "en"}, {"companyName", "Qamar Press"}}), catalog));
    const auto* before = doc::paragraph_at(plain.document, doc::StoryRef::body(), {0});
    const auto* after = doc::paragraph_at(branded.document, doc::StoryRef::body(), {0});
    ASSERT_TRUE(before && after);
    // The run properties are compared by value through their pointers, because the two documents
    // need not share them.
    EXPECT_EQ(*before->runs().back().props, *after->runs().back().props);
    EXPECT_EQ(before->props(), after->props());
}

TEST(BuiltinTemplates, BrandingWithoutAControlToTakeItRefuses)
{
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    Session session = session_new(doc::Document{});
    // A copy taken before the first attempt. The session is used again for each refusal, so every
    // attempt must leave the body equal to it.
    const auto untouched = session.document;
    // No built-in template carries a wordmark, and the report carries no branding at all.
    for (const auto& params : {json::Value::object({{"id", "C01-01"}, {"logoWordmark", "QAMAR"}}),
                               json::Value::object({{"id", "C03-01"}, {"companyName", "Qamar Press"}}),
                               json::Value::object({{"id", "C08-01"}, {"contactDetails", "+966 11 000 0000"}})}) {
        // The third case names the invoice template that took a company name in the test above. A
        // template with one branding control still refuses a value meant for another.
        SCOPED_TRACE(params.to_compact());
        auto refused = new_document_from_catalogue(session, params, catalog);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "Branding fields require matching template controls.");
        EXPECT_EQ(session.document.body, untouched.body);
    }
    // Empty values ask for nothing.
    ASSERT_TRUE(new_document_from_catalogue(
        session, json::Value::object({{"id", "C03-01"}, {"companyName", ""}, {"logoWordmark", ""}}), catalog));
}

// Two controls of one tag in one paragraph, the second bold, and a third just inserted, showing its
// placeholder: each takes the value in the formatting its own content began with.
TEST(TemplateBranding, EveryControlOfTheTagTakesTheValueInItsOwnFormatting)
{
    Session session = session_new(doc::new_document());
    // Stops at a failed command only within the lambda; the test body runs on, so the first
    // failure reported is the one to read.
    auto run_ok = [&](std::string_view id, json::Value params) {
        auto done = execute(session, id, std::move(params));
        ASSERT_TRUE(done) << id << ": " << done.error().message();
    };
    // Builds a position in the first body paragraph, with the offset in bytes.
    auto pos = [](std::uint64_t off) {
        return json::Value::object({{"story", "body"}, {"path", json::Value::array({0})}, {"off", off}});
    };
    run_ok("text.insert", json::Value::object({{"text", "first second"}}));
    // In "first second" the second word fills bytes 6 to 12. It is wrapped before the first word
    // because the markers of a control take up room in the text: wrapping "first" earlier would
    // move these offsets.
    run_ok("select.range", json::Value::object({{"anchor", pos(6)}, {"focus", pos(12)}}));
    run_ok("format.bold", json::Value::object());
    run_ok("developer.plainText", json::Value::object({{"tag", "en:supplier_name"}}));
    run_ok("select.range", json::Value::object({{"anchor", pos(0)}, {"focus", pos(5)}}));
    run_ok("developer.plainText", json::Value::object({{"tag", "en:supplier_name"}}));
    // "first second" and two pairs of markers.
    run_ok("select.range", json::Value::object({{"anchor", pos(24)}, {"focus", pos(24)}}));
    // The text is now 12 bytes and four markers of 3 bytes each, so offset 24 is its end. Nothing
    // is selected there, so the new control has no content of its own and shows its placeholder.
    run_ok("developer.plainText", json::Value::object({{"tag", "en:supplier_name"}}));
    const auto controls = doc::content_controls_in_story(session.document, doc::StoryRef::body());
    ASSERT_EQ(controls.size(), 3u);
    ASSERT_TRUE(std::any_of(controls.begin(), controls.end(), [](const auto& e) { return e.control.showingPlaceholder; }));

    templates::BrandingPlan plan;
    // The plan is filled by hand, so this part tests the replacement alone, without a catalogue or
    // a template.
    plan.replacements = {{"en:supplier_name", "Qamar"}};
    ASSERT_TRUE(fill_branding_controls(session.document, plan));
    // The space between the words lay outside both controls and stays. The third control directly
    // follows the second, so their values touch.
    EXPECT_EQ(visible_text(session.document), "Qamar QamarQamar");
    for (const auto& entry : doc::content_controls_in_story(session.document, doc::StoryRef::body()))
        EXPECT_FALSE(entry.control.showingPlaceholder);
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {0});
    ASSERT_TRUE(paragraph);
    std::uint64_t at = 0;
    // Each value by its runs' boldness and style, in paragraph order.
    std::vector<std::pair<bool, bool>> values;
    // Runs carry only a length, so the offset is summed up to find the text of each. A value
    // counts only if it lies whole within one run.
    for (const auto& run : paragraph->runs()) {
        if (paragraph->text().substr(at, run.len).find("Qamar") != std::string::npos)
            values.emplace_back(run.props->bold.value_or(false), run.props->style.has_value());
        at += run.len;
    }
    // Only the second value is bold, as its word was. The third is neither bold like its neighbour
    // nor left with the character style of the placeholder it replaced.
    EXPECT_EQ(values, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {false, false}}));

    // A tag no control carries leaves the document as it was and says so.
    const auto before = session.document.body;
    // The controls are still there but carry another tag, so the refusal depends on the tag and
    // not on whether the document has controls.
    plan.replacements = {{"en:sender_contact", "+966"}};
    auto refused = fill_branding_controls(session.document, plan);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Branding fields require matching template controls.");
    EXPECT_EQ(session.document.body, before);
}

}
}
