/*
 * Builds the engine's JSON answers by hand and opens a review from them on a real session, so no
 * engine job has to run. form, row and answer nest into one result; open hands it to the review
 * and runs upkeep once; steps then sends actions, and review, text and selected read the outcome
 * from the same AppState. Offsets are UTF-8 bytes and must fit kText, because rows that do not
 * match the document are dropped.
 */
#pragma once

// What the tests of the diacritics review without a window share: the engine's rows for a three-word
// sentence and a review whose learning store writes into a folder of the test's own.

#include "ui/panes/diacritics_review.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "support/env_value.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace calvera::ui {
namespace diacritics_review_fixtures {

namespace fs = std::filesystem;
using A = TashkeelReviewAction;
using S = TashkeelWordStatus;

// "كتب محمد درسا": كتب at 0..6, محمد at 7..15, درسا at 16..24.
const std::string kText = "كتب محمد درسا";
// Letters and marks take two bytes each: kKutub has 10 bytes where the bare word has 6, so writing
// it moves the later words by 4.
const std::string kKataba = "كَتَبَ", kKutub = "كُتُب", kMuhammad = "مُحَمَّد", kDarsan = "دَرْسًا";

inline json::Value form(std::string text, bool learned = false)
{
    return json::Value::object({{"form", std::move(text)}, {"gloss", ""}, {"learned", learned}});
}

inline json::Value row(std::uint64_t start, std::string word, std::vector<json::Value> forms)
{
    // Computed before word is moved from below. A start of 7 and the 8 bytes of محمد give 15.
    const std::uint64_t end = start + word.size();
    return json::Value::object({{"story", "body"},
                                {"para", 0},
                                {"start", start},
                                {"end", end},
                                {"word", std::move(word)},
                                {"forms", json::Value(json::Array(forms.begin(), forms.end()))},
                                {"provenance", "CATT test"}});
}

inline json::Value answer(std::vector<json::Value> rows)
{
    return json::Value::object({{"mode", "full"}, {"rows", json::Value(json::Array(rows.begin(), rows.end()))}, {"version", "CATT test"}});
}

// Reading 1 exists on the first word alone; the other two have just reading 0.
inline json::Value three_rows()
{
    return answer({row(0, "كتب", {form(kKataba), form(kKutub)}), row(7, "محمد", {form(kMuhammad)}), row(16, "درسا", {form(kDarsan)})});
}

// The learning store writes into a folder of the test's own.
class DiacriticsReview : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("calvera-diacritics-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_local = std::make_unique<testing_support::EnvValue>("LOCALAPPDATA", m_folder.string());
        engine::unload_tashkeel_learning_store();
        state = std::make_unique<AppState>(engine::session_new(doc::document_from_plain_text(kText)));
    }
    // The reverse of SetUp: the store is unloaded while LOCALAPPDATA still names the test's
    // folder, and the folder goes last.
    void TearDown() override
    {
        state.reset();
        engine::unload_tashkeel_learning_store();
        m_local.reset();
        fs::remove_all(m_folder);
    }

    void open(const json::Value& result)
    {
        open_review_from_result(*state, result, TashkeelReviewKind::Full);
        tashkeel_review_upkeep(*state);
    }
    void steps(std::vector<TashkeelReviewStep> list) { run_tashkeel_review_steps(*state, list); }
    // There is no check, so a review must be open; tests that expect none look at the state
    // itself.
    TashkeelReview& review() { return *tashkeel_review_state(*state).review; }
    std::string text() const { return doc::paragraph_at(state->session.document, doc::StoryRef{}, doc::story_paragraph_paths(state->session.document, doc::StoryRef{}).front())->text(); }
    std::string selected() const
    {
        // Anchor must come before focus, both in the first paragraph: a focus before the anchor
        // would wrap the unsigned length and return the rest of the text.
        const auto& sel = state->session.selection;
        return text().substr(sel.anchor.off, sel.focus.off - sel.anchor.off);
    }

    std::unique_ptr<AppState> state;
    fs::path m_folder;
    std::unique_ptr<testing_support::EnvValue> m_local;
};

}
}
