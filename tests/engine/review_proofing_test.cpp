/*
 * Drives spelling and grammar proofing through command ids, page layout and rendered pixels. A
 * typical test builds a Session from plain text, polls until the background checkers have
 * answered, then runs a command and compares its JSON result, the selection or the marks in a
 * fresh layout. Personal and ignored words live outside the Session, so tests that depend on
 * verdicts clear the dictionary sets first. Tests that need hunspell skip when it is absent, while
 * those on word counts, option switches and grammar rules alone still have checks to run.
 */
#include "engine/cmd/review/review_proofing.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/page_item.h"
#include "proof/hunspell/hunspell_process.h"
#include "render/render_page.h"
#include "proof/personal_dictionary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace calvera::engine {
namespace {

using testing::body_selection;
using testing::caret_at;

// Asked at run time, so that a machine without the program reports a skip instead of a row of
// failed expectations.
bool hunspell_installed() { return proof::hunspell::locate_hunspell_executable(std::nullopt).has_value(); }

// The spelling engines answer in the background; the commands see their verdicts once they have.
void wait_for_verdicts(Session& session)
{
    // One deadline covers the whole document, not each paragraph. When the 30 seconds run out the
    // function returns without an error, and the caller's own expectations then fail on the
    // missing verdicts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Each paragraph is asked at least once, even past the deadline, because the call that reads
    // the pending flag stands first in the inner condition.
    for (std::uint32_t block = 0; block < session.document.body.size(); ++block) {
        while (paragraph_proof_issues(session, doc::StoryRef::body(), {block}).pending
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Clearing comes before the session exists, so that a word added or ignored by an earlier test,
// such as "recieve", is a mistake again here.
Session proofed_session(std::string_view text)
{
    proof::detail::clear_dictionary_sets();
    Session session = session_new(doc::document_from_plain_text(text));
    wait_for_verdicts(session);
    return session;
}

// Builds the explicit position parameter: at(0, 3) gives {"pos":{"block":0,"off":3}}.
json::Value at(std::uint32_t block, std::uint64_t off)
{
    return json::Value::object({{"pos", json::Value::object({{"block", block}, {"off", off}})}});
}

// Folds an error, a null result and a missing member into "(none)", so a failed lookup shows up as
// a readable mismatch and not as a dereference of an empty result.
std::string text_of(const Result<json::Value>& result)
{
    if (!result || !result->is_object() || !result->get("text"))
        return "(none)";
    return std::string(result->get("text")->as_string().value_or("(not text)"));
}

TEST(ProofingCommands, SuggestionsReportTheIssueEnclosingThePosition)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    // The offsets used below come from this text: "recieve" covers 2 to 9, "teh" 10 to 13 and
    // "mail" 14 to 18.
    Session session = proofed_session("I recieve teh mail");
    auto found = execute(session, "review.suggestions", at(0, 3));
    ASSERT_TRUE(found.has_value()) << found.error().message();
    EXPECT_EQ(text_of(found), "recieve");
    EXPECT_EQ(*found->get("kind")->as_string(), "spelling");
    EXPECT_EQ(*found->get("lang")->as_string(), "en");
    EXPECT_EQ(*found->get("message")->as_string(), "Possible spelling mistake");
    // A spelling issue has the member but holds null in it; only a grammar finding carries a rule
    // id.
    EXPECT_TRUE(found->get("rule")->is_null());
    EXPECT_EQ(found->get("ambiguous")->as_bool(), false);
    // The pointer is null when the member is not an array, so it is asserted before the size and
    // the first entry are read.
    const auto* suggestions = found->get("suggestions")->as_array();
    ASSERT_NE(suggestions, nullptr);
    ASSERT_FALSE(suggestions->empty());
    EXPECT_LE(suggestions->size(), 6u);
    EXPECT_EQ(*suggestions->front().as_string(), "receive");

    // Both ends of an issue count as inside it; the word after the next space does not.
    EXPECT_EQ(text_of(execute(session, "review.suggestions", at(0, 2))), "recieve");
    EXPECT_EQ(text_of(execute(session, "review.suggestions", at(0, 9))), "recieve");
    EXPECT_EQ(text_of(execute(session, "review.suggestions", at(0, 11))), "teh");
    // Offset 16 lies inside "mail", which is spelt correctly. Finding no issue is a success with a
    // null value, not an error.
    auto none = execute(session, "review.suggestions", at(0, 16));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->is_null());
    // Without a position the caret's is used.
    session.selection = body_selection(caret_at(0, 12));
    EXPECT_EQ(text_of(execute(session, "review.suggestions", json::Value::object())), "teh");
}

TEST(ProofingCommands, SpellingWalkSelectsEachIssueAndGoesRound)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    Session session = proofed_session("I recieve mail\nAll fine here\nTeh end");
    // The walk has no counter of its own in this test: each step goes on from the selection the
    // previous one left, so the starting caret decides which word comes first.
    session.selection = body_selection(caret_at(0, 0));
    // Ranges read start block, start offset, end block, end offset. Block 1 has no mistake and is
    // passed over, and the third step wraps from block 2 back to the first issue.
    const std::vector<std::pair<std::string, testing::BodyRange>> steps = {
        {"recieve", {0, 2, 0, 9}}, {"Teh", {2, 0, 2, 3}}, {"recieve", {0, 2, 0, 9}}};
    for (const auto& [word, range] : steps) {
        SCOPED_TRACE(word);
        auto step = execute(session, "review.spelling", json::Value::object());
        ASSERT_TRUE(step.has_value()) << step.error().message();
        EXPECT_EQ(text_of(step), word);
        EXPECT_EQ(session.selection, body_selection(range));
    }

    // With no issue anywhere the command still succeeds, and the reply says so with a flag in
    // place of an issue.
    Session clean = proofed_session("Nothing is wrong here");
    auto done = execute(clean, "review.spelling", json::Value::object());
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->to_compact(), R"({"done":true})");
}

TEST(ProofingCommands, DictionaryWordsComeFromTheParameterOrTheCaret)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    // Here too "recieve" is at 2 to 9, "teh" at 10 to 13 and "mail" at 14 to 18; the carets below
    // are chosen from those ranges.
    Session session = proofed_session("I recieve teh mail");
    session.selection = body_selection(caret_at(0, 16));  // in "mail": no issue
    testing::expect_refused(session, "review.addToDictionary", json::Value::object(), "bad parameters: no word");
    testing::expect_refused(session, "review.addToDictionary", json::Value::object({{"word", ""}}),
                            "bad parameters: no word");
    // A word with a space in it is refused whole. It is neither split nor shortened.
    testing::expect_refused(session, "review.addToDictionary", json::Value::object({{"word", "two words"}}),
                            "bad parameters: \"two words\" isn't a single word of at most 64 characters");
    // Unlike review.addToDictionary, ignoring with nothing under the caret is no error; the reply
    // names an empty word.
    auto nothing = execute(session, "review.ignoreAll", json::Value::object());
    ASSERT_TRUE(nothing.has_value());
    EXPECT_EQ(nothing->to_compact(), R"({"ignored":""})");

    // Offset 4 is inside "recieve", so the word can be left out of the parameters and is taken
    // from the issue under the caret.
    session.selection = body_selection(caret_at(0, 4));
    auto added = execute(session, "review.addToDictionary", json::Value::object());
    ASSERT_TRUE(added.has_value()) << added.error().message();
    EXPECT_EQ(added->to_compact(), R"({"added":"recieve"})");
    EXPECT_TRUE(execute(session, "review.suggestions", at(0, 4))->is_null());

    // Offset 11 falls in "teh", the one mistake left after "recieve" was added.
    session.selection = body_selection(caret_at(0, 11));
    auto ignored = execute(session, "review.ignoreAll", json::Value::object());
    ASSERT_TRUE(ignored.has_value());
    EXPECT_EQ(ignored->to_compact(), R"({"ignored":"teh"})");
    EXPECT_TRUE(execute(session, "review.suggestions", at(0, 11))->is_null());
    // Only the personal word is kept for later runs.
    EXPECT_EQ(proof::user_dictionary_words(), std::vector<std::string>{"recieve"});
    // Both words would otherwise stay known to the process, and later tests that count on
    // "recieve" or "teh" being wrong would find no issue.
    proof::detail::clear_dictionary_sets();
}

// Given to the case table as prepare_session, so that the verdicts are in before the command runs.
// Without them the caret inside "recieve" would have no issue to replace.
void settle(Session& session) { wait_for_verdicts(session); }

TEST(ProofingCommands, ApplySuggestionReplacesTheWholeWordAndUndoes)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    proof::detail::clear_dictionary_sets();
    // In the first case the issue at 2 to 9 is replaced as a whole although the caret is at 5, and
    // the caret ends after the new word: 2 + 7 = 9. In the second no issue touches offset 1, so
    // the three characters of " do" are inserted there and the caret moves to 4.
    const testing::CommandCase cases[] = {
        {.name = "caret inside the word",
         .text = "I recieve mail",
         .selection = caret_at(0, 5),
         .id = "review.applySuggestion",
         .params = json::Value::object({{"text", "receive"}}),
         .paragraphs = {"I receive mail"},
         .after = caret_at(0, 9),
         .prepare_session = settle},
        {.name = "no issue: the text goes in at the caret",
         .text = "I receive mail",
         .selection = caret_at(0, 1),
         .id = "review.applySuggestion",
         .params = json::Value::object({{"text", " do"}}),
         .paragraphs = {"I do receive mail"},
         .after = caret_at(0, 4),
         .prepare_session = settle},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
    // A number is not turned into text: `text` has to be a JSON string, or the command is refused.
    Session session = proofed_session("I recieve mail");
    testing::expect_refused(session, "review.applySuggestion", json::Value::object({{"text", 3}}),
                            "bad parameters: `text` (string) is required");
}

TEST(ProofingCommands, WordCountCountsTheTextOrTheSelection)
{
    // Three paragraphs, the middle one empty. The letters a, b and c make 3 characters, the one
    // space makes 4, and paragraph breaks count in neither. The empty paragraph adds a line but no
    // paragraph, hence 3 lines and 2 paragraphs.
    Session session = session_new(doc::document_from_plain_text("a b\n\nc"));
    auto whole = execute(session, "review.wordCount", json::Value::object());
    ASSERT_TRUE(whole.has_value()) << whole.error().message();
    EXPECT_EQ(whole->to_compact(),
              R"({"characters":3,"charactersWithSpaces":4,"includeTextBoxes":false,"lines":3,"pages":1,"paragraphs":2,"words":3})");

    // Selecting "a b" narrows characters, words and paragraphs to the selection, but lines and
    // pages still describe the whole document: 3 lines, though the selection lies in one.
    session.selection = body_selection({0, 0, 0, 3});
    auto selected = execute(session, "review.wordCount", json::Value::object());
    ASSERT_TRUE(selected.has_value());
    EXPECT_EQ(selected->to_compact(),
              R"({"characters":2,"charactersWithSpaces":3,"includeTextBoxes":false,"lines":3,"pages":1,"paragraphs":1,"words":2})");

    // Empty text has no words and no counted paragraph, yet it is still laid out on one page.
    Session empty = session_new(doc::document_from_plain_text(""));
    auto nothing = execute(empty, "review.wordCount", json::Value::object());
    ASSERT_TRUE(nothing.has_value());
    EXPECT_EQ(nothing->get("words")->as_u64(), 0u);
    EXPECT_EQ(nothing->get("paragraphs")->as_u64(), 0u);
    EXPECT_EQ(nothing->get("pages")->as_u64(), 1u);
}

}
}

namespace calvera::engine {
namespace {

// The proofing marks of the body paragraphs as laid out with proofing shown, as "block:start-end".
std::vector<std::string> laid_out_marks(Session& session)
{
    // Asks for the marks explicitly, so the result does not hang on the session's own proofing
    // options as view_mark_count does.
    layout::LayoutOptions options;
    options.show_proofing = 1;
    std::vector<std::string> out;
    const auto laid_out = session_layout(session, options);
    for (const layout::LayoutPage& page : laid_out->pages) {
        for (const layout::PageItem& item : page.body) {
            const auto* run = std::get_if<layout::LineRun>(&item.value);
            if (!run || run->first_line != 0)
                continue;
            for (const layout::ProofMark& mark : run->para->proof_marks.marks)
                out.push_back(std::to_string(run->path.back()) + ":" + std::to_string(mark.start) + "-" +
                              std::to_string(mark.end));
        }
    }
    return out;
}

std::vector<std::string> settled_marks(Session& session)
{
    // The first pass queues the words; the marks are final once the engine has answered them all.
    wait_for_verdicts(session);
    // Laid out afresh after the wait, because a layout made earlier would show only the verdicts
    // known at that time.
    return laid_out_marks(session);
}

// The view's own layout marks words exactly while spelling is checked as you type.
std::size_t view_mark_count(Session& session)
{
    // No options are passed, so the session's settings decide which marks appear. The same
    // first-line test as in laid_out_marks keeps a split paragraph from counting twice.
    std::size_t count = 0;
    const auto laid_out = session_layout(session);
    for (const layout::LayoutPage& page : laid_out->pages) {
        for (const layout::PageItem& item : page.body) {
            if (const auto* run = std::get_if<layout::LineRun>(&item.value); run && run->first_line == 0)
                count += run->para->proof_marks.marks.size();
        }
    }
    return count;
}

TEST(ProofingMarks, CheckSpellingAsYouTypeSwitchesTheViewMarks)
{
    Session session = session_new(doc::document_from_plain_text("Teh end"));
    struct Step {
        json::Value params;
        bool value;
    };
    // The order matters, as each step starts from the value the last one left, and the switch
    // begins on. A boolean `value` sets it; an empty object, a `value` of another type or
    // parameters that are not an object turn it over: off, on, on, off, off, on.
    const Step steps[] = {
        {json::Value::object(), false},
        {json::Value::object(), true},
        {json::Value::object({{"value", true}}), true},
        {json::Value::object({{"value", "off"}}), false},  // not a boolean: turned over
        {json::Value::object({{"value", false}}), false},
        {json::Value("value"), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.params.to_compact());
        const auto result = execute(session, "review.proofing", step.params);
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(result->to_compact(), std::string(R"({"value":)") + (step.value ? "true" : "false") + "}");
        // One switch, whichever command shows it.
        const auto options = execute(session, "file.options", json::Value::object({{"pane", "proofing"}}));
        ASSERT_TRUE(options.has_value());
        EXPECT_EQ(options->get("checkSpelling")->to_compact(), step.value ? "true" : "false");
    }

    // The skip stands here so that the switch itself is tested without hunspell too. The table
    // above ended with checking on, which the first count below relies on.
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    proof::detail::clear_dictionary_sets();
    (void)view_mark_count(session);
    wait_for_verdicts(session);
    // "Teh" is the single mistake in the text, so the expected count is one.
    EXPECT_EQ(view_mark_count(session), 1u);
    // Switched off by one command and on again by the other, to show that both reach the layout.
    // The last count is taken without a new wait, so the verdicts already received have to survive
    // the switching.
    ASSERT_TRUE(execute(session, "review.proofing", json::Value::object({{"value", false}})).has_value());
    EXPECT_EQ(view_mark_count(session), 0u);
    ASSERT_TRUE(execute(session, "file.options", json::Value::object({{"checkSpelling", true}})).has_value());
    EXPECT_EQ(view_mark_count(session), 1u);
}

TEST(ProofingMarks, LayoutMarksTheMisspeltWordsAndDropsACorrectedOne)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    proof::detail::clear_dictionary_sets();
    Session session = session_new(doc::document_from_plain_text("I recieve mail\nAll is well\nTeh end"));
    (void)laid_out_marks(session);
    // Only block 0 and block 2 hold a mistake; "All is well" between them adds no entry.
    EXPECT_EQ(settled_marks(session), (std::vector<std::string>{"0:2-9", "2:0-3"}));

    session.selection = body_selection(caret_at(0, 4));
    ASSERT_TRUE(execute(session, "review.applySuggestion", json::Value::object({{"text", "receive"}})).has_value());
    // The replacement changed the paragraph's text, so its words are waited for again before the
    // marks are read. The mark in block 2 has to outlast the edit in block 0.
    EXPECT_EQ(settled_marks(session), (std::vector<std::string>{"2:0-3"}));
}

}
}

namespace calvera::engine {
namespace {

// Both corners are inclusive, and the starting values are inverted so that the first hit sets all
// four. With `pixels` at zero the bounds mean nothing, so check the count first.
struct RedBox {
    std::uint64_t pixels = 0;
    std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
};

RedBox red_pixels(const render::Pixmap& pixmap)
{
    RedBox box;
    for (std::uint32_t y = 0; y < pixmap.height; ++y) {
        for (std::uint32_t x = 0; x < pixmap.width; ++x) {
            // Rows are packed with four bytes to a pixel. The cast widens the product before it
            // can overflow 32 bits.
            const std::uint8_t* p = &pixmap.data[(static_cast<std::size_t>(y) * pixmap.width + x) * 4];
            // Only strong red passes. White fails on green and blue, black fails on red, and a
            // half-blended edge such as 255, 128, 128 fails as well, so the box follows the core
            // of the line.
            if (p[0] > 150 && p[1] < 110 && p[2] < 110) {
                ++box.pixels;
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
        }
    }
    return box;
}

TEST(ProofingMarks, RasterDrawsAWavyLineUnderTheWordOnlyWhenAsked)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    proof::detail::clear_dictionary_sets();
    // The mistake stands late in the line, so the left bound tested below tells a mark under this
    // word from one that starts at the margin.
    Session session = session_new(doc::document_from_plain_text("Every word is right except recieve here"));
    (void)settled_marks(session);
    layout::LayoutOptions options;
    options.show_proofing = 1;
    // `page` refers into this layout, so it has to stay alive until both renderings are done.
    const auto laid_out = session_layout(session, options);
    ASSERT_FALSE(laid_out->pages.empty());
    const layout::LayoutPage& page = laid_out->pages.front();
    // The image gets as many pixels as the page has layout units, which lets body_rect be compared
    // with pixel coordinates directly.
    const auto width = static_cast<std::uint32_t>(page.width);
    const auto height = static_cast<std::uint32_t>(page.height);

    // The layout already carries the mark. Rendering it without the draw flag has to leave no red
    // at all, so red in the second picture can only come from that flag.
    render::RenderOptions plain;
    EXPECT_EQ(red_pixels(render::render_page(session.document, page, width, height, {}, plain)).pixels, 0u);

    render::RenderOptions marked;
    marked.draw.proofing_marks = true;
    const RedBox box = red_pixels(render::render_page(session.document, page, width, height, {}, marked));
    // Has to stop the test when nothing was found: the untouched bounds would give 0 - UINT32_MAX,
    // which wraps to 1 and would pass the height check.
    ASSERT_GT(box.pixels, 0u);
    // One band under one word of the first line: short, low, and a word's width.
    EXPECT_LE(box.y1 - box.y0, 6u);
    EXPECT_GT(box.x1 - box.x0, 20u);
    EXPECT_LT(box.x1 - box.x0, 80u);
    EXPECT_GT(box.x0, static_cast<std::uint32_t>(page.body_rect.x + 100));
    EXPECT_LT(box.y0, static_cast<std::uint32_t>(page.body_rect.y + 30));
}

}
}

namespace calvera::engine {
namespace {

// Plain copies of the marks, so they can be compared after the layout they came from is gone.
// `rule` is set for a grammar finding.
struct MarkOf {
    std::uint64_t start, end;
    bool rule;
};

// Looks at the first page only and takes the layout options from the caller, so one text can be
// checked with different kinds of marks switched on.
std::vector<MarkOf> first_paragraph_marks(Session& session, const layout::LayoutOptions& options)
{
    std::vector<MarkOf> out;
    const auto laid_out = session_layout(session, options);
    for (const layout::PageItem& item : laid_out->pages.front().body) {
        const auto* run = std::get_if<layout::LineRun>(&item.value);
        if (run && run->first_line == 0 && run->path.back() == 0) {
            for (const layout::ProofMark& mark : run->para->proof_marks.marks)
                out.push_back({mark.start, mark.end, mark.rule});
        }
    }
    return out;
}

TEST(ProofingMarks, GrammarFindingsAreRuleMarksDrawnInTheGrammarColour)
{
    proof::detail::clear_dictionary_sets();
    // "Tomorrow" covers 0 to 8, "he" 9 to 11 and "have" 12 to 16. The words are all spelt
    // correctly, so one mark is expected whether or not hunspell is installed.
    Session session = session_new(doc::document_from_plain_text("Tomorrow he have a meeting with the others"));
    wait_for_verdicts(session);
    layout::LayoutOptions options;
    options.show_proofing = 1;
    const auto marks = first_paragraph_marks(session, options);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].start, 12u);
    EXPECT_EQ(marks[0].end, 16u);
    EXPECT_TRUE(marks[0].rule);

    // The second kind switch turns grammar marks off.
    layout::LayoutOptions no_grammar = options;
    // Only this entry is changed in the copied options, so the empty result is due to the grammar
    // kind and not to proofing being off.
    no_grammar.proof_kinds[1] = 0;
    EXPECT_TRUE(first_paragraph_marks(session, no_grammar).empty());

    const auto laid_out = session_layout(session, options);
    const layout::LayoutPage& page = laid_out->pages.front();
    const auto width = static_cast<std::uint32_t>(page.width);
    const auto height = static_cast<std::uint32_t>(page.height);
    render::RenderOptions marked;
    marked.draw.proofing_marks = true;
    const render::Pixmap pixmap = render::render_page(session.document, page, width, height, {}, marked);
    // Both colours are counted in one pass: blue has to be there for the grammar mark, and any red
    // would mean it was drawn as a spelling mistake.
    std::uint64_t blue = 0, red = 0;
    std::uint32_t x0 = UINT32_MAX, x1 = 0;
    for (std::uint32_t y = 0; y < pixmap.height; ++y) {
        for (std::uint32_t x = 0; x < pixmap.width; ++x) {
            const std::uint8_t* p = &pixmap.data[(static_cast<std::size_t>(y) * pixmap.width + x) * 4];
            // The grammar colour's thin double line, blended with the white page: blue well above red.
            if (p[2] > p[0] + 40 && p[2] > p[1] + 20) {
                ++blue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
            // Compares the channels with each other instead of using fixed limits, so pale edges
            // count too: 255, 128, 128 is red here but not in red_pixels.
            red += p[0] > p[2] + 40 && p[0] > p[1] + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 0u);
    EXPECT_EQ(red, 0u);
    // Under "have": past "Tomorrow he", about a word wide.
    EXPECT_GT(x0, static_cast<std::uint32_t>(page.body_rect.x + 40));
    EXPECT_LT(x1 - x0, 50u);

    // The view follows the grammar option.
    ASSERT_TRUE(execute(session, "file.options", json::Value::object({{"markGrammar", false}})).has_value());
    // Spelling stays on but the text has no spelling mistake, so removing the grammar mark leaves
    // nothing to count.
    EXPECT_EQ(view_mark_count(session), 0u);
    ASSERT_TRUE(execute(session, "file.options", json::Value::object({{"markGrammar", true}})).has_value());
    EXPECT_EQ(view_mark_count(session), 1u);
}

TEST(ProofingCommands, IssuesListSpellingAndGrammarWithTheirRules)
{
    if (!hunspell_installed())
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    // One issue of each kind, in separate paragraphs: hunspell finds "recieve", the grammar rules
    // find "have" at offset 3 of block 1. Both checkers share one list, in document order.
    Session session = proofed_session("I recieve mail.\nHe have it.\n");
    const auto issues = execute(session, "review.issues", json::Value::object());
    ASSERT_TRUE(issues.has_value()) << issues.error().message();
    const json::Array* list = issues->as_array();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(*(*list)[0].get("text")->as_string(), "recieve");
    EXPECT_TRUE((*list)[0].get("rule")->is_null());
    const json::Value& grammar = (*list)[1];
    EXPECT_EQ(*grammar.get("text")->as_string(), "have");
    EXPECT_EQ(*grammar.get("kind")->as_string(), "grammar");
    EXPECT_EQ(*grammar.get("rule")->as_string(), "en.PronounVerbAgreement");
    EXPECT_EQ(*grammar.get("message")->as_string(), "The verb does not agree with the pronoun.");
    EXPECT_EQ(grammar.get("suggestions")->to_compact(), R"(["has"])");
    EXPECT_EQ(grammar.get("start")->to_compact(), R"({"off":3,"path":[1],"story":"body"})");
}

TEST(ProofingCommands, IssuesStopAtFiveHundred)
{
    // Each line is meant to give two findings, the verb after "He" and the doubled "the", so 260
    // lines make 520 and pass the limit by 20. With one finding a line the list would end at 260
    // and never meet it.
    std::string text;
    for (int i = 0; i < 260; ++i)
        text += "He have it and the the end.\n";
    Session session = session_new(doc::document_from_plain_text(text));
    const auto issues = execute(session, "review.issues", json::Value::object());
    ASSERT_TRUE(issues.has_value()) << issues.error().message();
    EXPECT_EQ(issues->as_array()->size(), 500u);
}

}
}

namespace calvera::engine {
namespace {

TEST(ProofingCommands, GrammarRuleSwitchesOfTheOptionsReachTheIssues)
{
    Session session = session_new(doc::document_from_plain_text("We could of gone."));
    // Runs the command anew on each call, so it sees the options as they are then. A spelling
    // issue has a null rule and is left out, which keeps the result the same without hunspell.
    auto rules_of = [&] {
        std::vector<std::string> out;
        const auto issues = execute(session, "review.issues", json::Value::object());
        for (const json::Value& issue : *issues->as_array()) {
            if (const auto rule = issue.get("rule")->as_string())
                out.emplace_back(*rule);
        }
        return out;
    };
    EXPECT_EQ(rules_of(), std::vector<std::string>{"en.ModalOf"});
    // Names one rule by its id; the document text is unchanged, so only the option can make the
    // finding disappear.
    const auto off = execute(session, "file.options",
                             json::Value::object({{"grammarRules", json::Value::object({{"en.ModalOf", false}})}}));
    ASSERT_TRUE(off.has_value()) << off.error().message();
    EXPECT_TRUE(rules_of().empty());
    // The rule is switched on again while English grammar goes off. The list stays empty, so the
    // language switch outranks the switch of a single rule.
    ASSERT_TRUE(execute(session, "file.options", json::Value::object({{"grammarEnglish", false},
                                                                      {"grammarRules", json::Value::object({{"en.ModalOf", true}})}}))
                    .has_value());
    EXPECT_TRUE(rules_of().empty());
    // Only the language is named here, yet the finding returns: the rule's own setting was stored
    // while the language was off.
    ASSERT_TRUE(execute(session, "file.options", json::Value::object({{"grammarEnglish", true}})).has_value());
    EXPECT_EQ(rules_of(), std::vector<std::string>{"en.ModalOf"});
    // An id the table does not know is refused, in any case or spacing.
    const auto unknown = execute(session, "file.options",
                                 json::Value::object({{"grammarRules", json::Value::object({{"en.modalof", false}})}}));
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().message(), "bad parameters: `grammarRules`: unknown rule `en.modalof`");
}

}
}
