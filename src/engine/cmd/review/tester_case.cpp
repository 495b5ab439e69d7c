/*
 * Runs the case-ending tester over a text and applies one of its proposals to the document.
 * tester_case_endings does the work on a thread it starts and joins, and tester_case_report does
 * it on the caller's thread. tester_case_apply checks that the word is still where the request
 * says, runs the tester afresh over the paragraph, picks the word's row with span_entry_matches
 * and inserts the proposed mark. Both ways of running take their data places from current_sources,
 * which prefers an override guarded by a mutex.
 */
#include "engine/cmd/review/tester_case.h"

#include "base/resource_dir.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "proof/arabic/tashkeel_text.h"
#include "proof/proofing_folders.h"

#include <array>
#include <mutex>

namespace calvera::engine {

namespace {

namespace tk = cvgrammar::tester;

std::mutex g_sources_mutex;
std::optional<tk::TesterSources> g_sources;

// Returns a copy, so the lock is not held while the tester runs. The inner block ends the lock
// before the installed places are looked up.
tk::TesterSources current_sources()
{
    {
        const std::scoped_lock lock(g_sources_mutex);
        if (g_sources)
            return *g_sources;
    }
    return tk::installed_tester_sources(base::current_resource_dir(), proof::packs_folder());
}

tl::unexpected<CommandError> bad(std::string text) { return tl::make_unexpected(CommandError::bad_params(std::move(text))); }

constexpr std::string_view kGone = "The ending suggestion is no longer available.";

}

bool span_entry_matches(const json::Value& entry, const WordSpan& span)
{
    if (!entry.is_object())
        return false;
    const json::Value* start = entry.get("start");
    const json::Value* end = entry.get("end");
    const json::Value* word = entry.get("word");
    const auto unsigned_of = [](const json::Value* v) { return v ? v->as_u64() : std::nullopt; };
    // A missing or unfit number becomes an empty optional, which equals no offset, so start and
    // end need no null checks of their own.
    return unsigned_of(start) == span.start && unsigned_of(end) == span.end && word && word->is_string() && word->str() == span.word;
}

// Takes effect from the next run; a run that has already copied its sources finishes with those.
void set_tester_sources(std::optional<tk::TesterSources> sources)
{
    const std::scoped_lock lock(g_sources_mutex);
    g_sources = std::move(sources);
}

Result<json::Value> tester_case_endings(Session&, std::string_view text)
{
    // The limit counts bytes, not letters. Arabic letters take two bytes each in UTF-8, so 32768
    // bytes hold at most 16384 of them.
    if (text.size() > tk::kMaxTesterBytes)
        return bad("Tester case sentence is too long");
    // The worker has its own copy of the text and one slot for its outcome; nothing else is shared,
    // and the caller joins it before reading the slot.
    const std::string copy(text);
    const tk::TesterSources sources = current_sources();
    std::optional<tl::expected<json::Value, std::string>> outcome;
    auto worker = base::start_thread("tester-case-endings", [&] { outcome = tk::tester_case_worker(copy, sources); });
    if (!worker)
        return tl::make_unexpected(CommandError::failed("Tester case worker could not start"));
    worker->join();
    // There are two layers to unwrap: an empty slot means that the worker left no result, while a
    // filled one can still carry the tester's own error text.
    if (!outcome)
        return tl::make_unexpected(CommandError::failed("Tester case worker failed"));
    if (!*outcome)
        return tl::make_unexpected(CommandError::failed(outcome->error()));
    return std::move(**outcome);
}

tl::expected<json::Value, std::string> tester_case_report(const std::string& text)
{
    if (text.size() > tk::kMaxTesterBytes)
        return tl::make_unexpected(std::string("Tester case sentence is too long"));
    return tk::tester_case_worker(text, current_sources());
}

// A malformed request is answered with bad params, and one whose word or proposal no longer fits
// the document with the kGone failure. The session is not changed here until a proposal has been
// found.
Result<json::Value> tester_case_apply(Session& session, const json::Value& params)
{
    const json::Value* story_value = params.get("story");
    const std::optional<doc::StoryRef> story = story_value ? story_from_json(*story_value) : std::nullopt;
    if (!story)
        return bad("bad `story`");
    std::array<std::uint64_t, 3> numbers{};
    constexpr std::array<std::string_view, 3> keys = {"para", "start", "end"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto n = whole_number_param(params.get(keys[i]));
        if (!n)
            return bad("bad `" + std::string(keys[i]) + "`");
        numbers[i] = *n;
    }
    // The names bind by position, so their order has to follow `keys`.
    const auto [para, start, end] = numbers;
    const json::Value* word_value = params.get("word");
    if (!word_value || !word_value->is_string())
        return bad("bad `word`");
    const std::string_view word = word_value->str();
    const std::vector<doc::BlockPath> paths = doc::story_paragraph_paths(session.document, *story);
    if (para >= paths.size())
        return bad("bad `para`");
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, *story, paths[para]);
    if (!paragraph)
        return bad("missing paragraph");
    const std::string text = paragraph->text();
    const auto gone = [] { return tl::make_unexpected(CommandError::failed(std::string(kGone))); };
    // The order of the tests matters: the range is known to lie inside the text before the
    // boundary checks and substr use it. With 10 bytes of text, a word at 4 to 12 stops at the
    // second test.
    if (!(start < end) || end > text.size() || !base::utf8::is_char_boundary(text, start) || !base::utf8::is_char_boundary(text, end) ||
        end - start != word.size() || std::string_view(text).substr(start, end - start) != word)
        return gone();
    // A word that overlaps one of these spans is refused. The ranges are half-open: a span 5 to 9
    // blocks a word at 8 to 12, as 5 < 12 and 8 < 9, but not one at 9 to 12.
    for (const proof::TextRange& kept : proof::tashkeel_word_spans(text))
        if (kept.start < end && start < kept.end)
            return gone();

    // The request carries no mark, so the proposal is worked out again from the paragraph as it
    // stands. The call blocks until the worker has been joined.
    auto report = tester_case_endings(session, text);
    if (!report)
        return tl::make_unexpected(report.error());
    const json::Value* rows = report->get("endingRows");
    std::optional<std::string> proposed;
    if (rows && rows->is_array()) {
        for (const json::Value& row : *rows->as_array()) {
            if (!span_entry_matches(row, WordSpan{start, end, word}))
                continue;
            if (const json::Value* mark = row.get("proposedMark"); mark && mark->is_string())
                proposed = std::string(mark->str());
            // The first row for the word decides; if it holds no text as its mark, later rows are
            // not tried and the suggestion counts as gone.
            break;
        }
    }
    if (!proposed)
        return gone();
    // The insertion is given only the session and the text, so the word's place is passed to it
    // through the selection.
    session.selection = Selection{doc::Pos{*story, paths[para], start}, doc::Pos{*story, paths[para], end}};
    if (auto typed = insert_text_at_caret(session, *proposed, EndLists::No); !typed)
        return tl::make_unexpected(typed.error());
    return json::Value::object({{"changed", 1}});
}

namespace {

constexpr ParamSpec kTesterCaseParams[] = {
    {.name = "story", .type = ParamType::Any, .required = true, .hint = "\"body\" or {part}"},
    {.name = "para", .type = ParamType::Count, .required = true, .description = "the paragraph's place in the story"},
    {.name = "start", .type = ParamType::Count, .required = true, .description = "where the word starts in it"},
    {.name = "end", .type = ParamType::Count, .required = true, .description = "where it ends"},
    {.name = "word", .type = ParamType::String, .required = true, .description = "the word as it is there"},
};

constexpr std::array kTesterCommands = {
    CommandSpec{"review.testerCaseApply", "Apply Ending Suggestion", "Review \u203a Tashkeel", "",
                R"({"story", "para": n, "start": n, "end": n, "word": string})", always_available, tester_case_apply, true, {},
                declare_params(kTesterCaseParams)},
};

}

// The table has static storage, so the span stays valid after the call.
std::span<const CommandSpec> tester_case_commands() { return kTesterCommands; }

}
