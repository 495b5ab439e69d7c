/*
 * Turns the proofing pass over one paragraph into issues with document positions, and builds the
 * proofing commands on them. The spelling walk, the issue list and the lookup at the caret all
 * read paragraph_proof_issues anew, and the dictionary, ignore and replace commands go through
 * that lookup, so no issue is kept between calls. Answers can be pending while background engines
 * work: the walk reports this to its caller, whereas the issue list polls until the answers settle
 * or a time limit passes. Word counting stands apart and draws on the text and the layout.
 */
#include "engine/cmd/review/review_proofing.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/layout_caret_geometry.h"
#include "engine/proofing_readings.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/paragraph_proofing.h"
#include "proof/proofing_generation.h"
#include "proof/personal_dictionary.h"
#include "proof/rules/rule_registry.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <variant>

namespace calvera::engine {

namespace {

// The language of text whose runs name none.
constexpr std::string_view kDefaultProofLanguage = "en-US";
constexpr std::size_t kReportedSuggestions = 6;
constexpr std::string_view kNoWord = "no word";

// Both positions must lie in one paragraph: the text is taken from the start's path and the end's
// path isn't compared. Offsets are bytes. A reversed range, an end beyond the text or an offset
// inside a UTF-8 sequence gives an empty string, so a character is not cut in two.
std::string text_between(const Session& session, const doc::Pos& start, const doc::Pos& end)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (!paragraph)
        return {};
    const std::string& text = paragraph->text();
    if (end.off < start.off || end.off > text.size() || !base::utf8::is_char_boundary(text, start.off)
        || !base::utf8::is_char_boundary(text, end.off))
        return {};
    return text.substr(start.off, end.off - start.off);
}

// Writes the word as a quoted string, so that white space and control characters show.
std::string quoted(std::string_view word)
{
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const json::Value* member(const json::Value& params, std::string_view key)
{
    return params.get(key);
}

std::optional<std::string> string_member(const json::Value& params, std::string_view key)
{
    const json::Value* v = member(params, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return std::string(*v->as_string());
}

// The word a dictionary command acts on: the "word" member, else the issue at the caret's text.
std::string word_from_params_or_caret(const Session& session, const json::Value& params)
{
    // An empty "word" counts as given and doesn't fall back to the caret; only a missing or
    // non-string member does.
    if (auto word = string_member(params, "word"))
        return *word;
    if (auto issue = proof_issue_at(session, session.selection.focus))
        return text_between(session, issue->start, issue->end);
    return {};
}

[[nodiscard]] Result<json::Value> add_to_dictionary(Session& session, const json::Value& params)
{
    const auto given = string_member(params, "word");
    if (given && given->empty())
        return tl::make_unexpected(CommandError::bad_params(std::string(kNoWord)));
    const std::string word = word_from_params_or_caret(session, params);
    if (word.empty())
        return tl::make_unexpected(CommandError::bad_params(std::string(kNoWord)));
    if (!proof::clean_dictionary_word(word))
        return tl::make_unexpected(CommandError::bad_params(
            quoted(word) + " isn't a single word of at most " + std::to_string(proof::kMaxDictionaryWordLength)
            + " characters"));
    // The trimmed form goes into the dictionary, while the reply's `added` repeats the word as it
    // was received.
    proof::add_user_dictionary_word(base::trim_whitespace(word));
    // The host is optional. Without one the word is added all the same, but no save is asked for
    // here.
    if (session.proofing_host)
        session.proofing_host->save_dictionary({});
    // Spelling marks come with the layout, so a cached one would go on marking the word that has
    // just been accepted.
    reset_layout_caches(session);
    return json::Value::object({{"added", word}});
}

[[nodiscard]] Result<json::Value> ignore_all(Session& session, const json::Value& params)
{
    const std::string word = word_from_params_or_caret(session, params);
    // Having no word is not an error here, unlike in add_to_dictionary: nothing is added and the
    // reply carries an empty `ignored`.
    if (const std::string_view trimmed = base::trim_whitespace(word); !trimmed.empty())
        proof::add_ignored_word(trimmed);
    reset_layout_caches(session);
    return json::Value::object({{"ignored", word}});
}

[[nodiscard]] Result<json::Value> apply_suggestion(Session& session, const json::Value& params)
{
    const auto text = string_member(params, "text");
    if (!text)
        return tl::make_unexpected(CommandError::bad_params("`text` (string) is required"));
    // Widening the selection to the issue lets the insertion take the place of the whole word,
    // even with the caret in its middle. With no issue at the caret the selection stays as the
    // user left it.
    if (auto issue = proof_issue_at(session, session.selection.focus))
        session.selection = Selection{issue->start, issue->end};
    TRY(insert_text_at_caret(session, *text, EndLists::Yes));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> spelling_suggestions(Session& session, const json::Value& params)
{
    std::optional<doc::Pos> pos;
    if (const json::Value* p = member(params, "pos"))
        pos = pos_from_json(*p);
    if (auto issue = proof_issue_at(session, pos.value_or(session.selection.focus)))
        return proof_issue_to_json(session, *issue);
    // No issue at the position is an ordinary answer, given as an empty value and not as an error.
    return json::Value();
}

// One step of the walk: the first issue after the selection, going round the body once from the
// caret's paragraph.
[[nodiscard]] Result<json::Value> spelling_step(Session& session, const json::Value&)
{
    const auto paths = doc::story_paragraph_paths(session.document, doc::StoryRef::body());
    // The walk below takes an index modulo paths.size(), so an empty list has to leave here.
    if (paths.empty())
        return json::Value::object({{"done", true}});
    const auto [sel_start, sel_end] = selection_range(session.selection);
    std::size_t first = 0;
    // A selection outside the body, or in a paragraph that isn't in the list, starts the walk at
    // the first paragraph.
    if (sel_end.story.is_body()) {
        const auto it = std::find(paths.begin(), paths.end(), sel_end.path);
        first = it == paths.end() ? 0 : static_cast<std::size_t>(it - paths.begin());
    }
    // Index paths.size() is the starting paragraph again, before the caret this time.
    for (std::size_t step = 0; step <= paths.size(); ++step) {
        // With three paragraphs and the caret in the one at index 1, the steps 0 to 3 visit 1, 2,
        // 0 and 1.
        const doc::BlockPath& path = paths[(first + step) % paths.size()];
        const ParagraphIssues found = paragraph_proof_issues(session, doc::StoryRef::body(), path);
        for (const ProofIssue& issue : found.issues) {
            // The starting paragraph is visited twice and split at the selection's end. With that
            // end at 10 and issues at 4 and 12, step 0 offers only 12 and the last step only 4. As
            // a reported issue becomes the selection, the next call goes on behind it.
            const bool after = step != 0 || issue.start.off >= sel_end.off;
            const bool before = step != paths.size() || issue.start.off < sel_end.off;
            if (after && before) {
                session.selection = Selection{issue.start, issue.end};
                return proof_issue_to_json(session, issue);
            }
        }
        // The walk stops at a paragraph that still waits for answers, since going on could offer a
        // later issue ahead of one found here afterwards. The selection hasn't moved, so repeating
        // the call takes up the walk from the same place.
        if (found.pending)
            return json::Value::object({{"lang", found.pending_lang}, {"pending", true}, {"wordPending", true}});
    }
    return json::Value::object({{"done", true}});
}

constexpr std::size_t kMaxReportedIssues = 500;
constexpr auto kIssuesSettleLimit = std::chrono::seconds(10);
constexpr auto kIssuesPollStep = std::chrono::milliseconds(5);

// The limit counts over the whole body, and once it is reached the remaining paragraphs aren't
// looked at. Pending paragraphs aren't noted here; document_issues judges from the engines and the
// revision whether the list is final.
json::Value collect_document_issues(const Session& session)
{
    json::Value out = json::Value::array();
    std::size_t count = 0;
    for (const doc::BlockPath& path : doc::story_paragraph_paths(session.document, doc::StoryRef::body())) {
        for (const ProofIssue& issue : paragraph_proof_issues(session, doc::StoryRef::body(), path).issues) {
            out.push(proof_issue_to_json(session, issue));
            if (++count == kMaxReportedIssues)
                return out;
        }
    }
    return out;
}

bool spelling_engines_idle()
{
    for (const auto& engine : proof::hunspell::hunspell_engines()) {
        if (proof::hunspell::hunspell_engine_busy(*engine))
            return false;
    }
    return true;
}

// Every issue of the body once the background checkers have answered every word: the issues are
// collected again until no engine has work queued and nothing changed the proofing meanwhile.
[[nodiscard]] Result<json::Value> document_issues(Session& session, const json::Value&)
{
    // The steady clock keeps the limit true when the system time is changed during the wait.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // The revision, not the generation: answers that arrive while the issues are collected
        // move only the revision.
        const std::uint64_t revision = proof::proofing_revision();
        json::Value issues = collect_document_issues(session);
        // Idle engines alone prove too little: an answer may have come in after its paragraph was
        // collected, and then the engines rest while the list is out of date. The changed revision
        // shows this and brings on another pass.
        if (spelling_engines_idle() && revision == proof::proofing_revision())
            return issues;
        const auto now = std::chrono::steady_clock::now();
        if (now - start >= kIssuesSettleLimit)
            return tl::make_unexpected(CommandError::failed("Arabic spelling check is still running."));
        // The last sleep is cut to the time that remains: 9.998 seconds after the start it lasts 2
        // ms, not 5.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kIssuesPollStep,
                                                                                  start + kIssuesSettleLimit - now));
    }
}

// These are the characters with Unicode's White_Space property. A no-break space is therefore
// white, while the zero width space U+200B is not and counts as a character.
bool is_counted_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
           || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

[[nodiscard]] Result<json::Value> word_count(Session& session, const json::Value& params)
{
    bool include_text_boxes = false;
    if (const json::Value* v = member(params, "includeTextBoxes"); v && v->is_bool())
        include_text_boxes = *v->as_bool();
    // The list serves twice: it says which stories' text is counted and, further down, which line
    // runs of the layout are.
    std::vector<doc::StoryRef> stories = {doc::StoryRef::body()};
    if (include_text_boxes)
        stories = doc::collect_story_refs(session.document, stories, doc::text_box_story_refs);

    const bool text_selection = !session.selection.collapsed();
    std::string counted;
    std::uint64_t words = 0;
    // A selection narrows only the words, characters and paragraphs. The lines still come from the
    // stories above and the pages from the whole layout.
    if (text_selection) {
        counted = selected_text(session);
        words = doc::count_words(counted);
    } else {
        for (std::size_t i = 0; i < stories.size(); ++i) {
            // The line feed keeps the last paragraph of one story apart from the first of the
            // next. Words are counted story by story and don't depend on it.
            if (i > 0)
                counted += '\n';
            counted += doc::story_plain_text(session.document, stories[i], doc::PlainTextMode::Visible);
            words += doc::story_word_count(session.document, stories[i]);
        }
    }
    std::uint64_t with_spaces = 0, characters = 0, paragraphs = 0;
    bool piece_has_text = false;
    for (std::size_t i = 0; i < counted.size();) {
        // Counting goes by Unicode scalars, not bytes, so "é" as one code point adds one although
        // it takes two bytes.
        const auto d = base::utf8::decode(counted, i);
        i += d.length;
        // A line feed ends a piece and is not itself a character, and a piece of nothing but white
        // space is no paragraph. "ab c", an empty line and "d" give 5 characters with spaces, 4
        // without, and 2 paragraphs.
        if (d.scalar == '\n') {
            paragraphs += piece_has_text ? 1 : 0;
            piece_has_text = false;
            continue;
        }
        ++with_spaces;
        if (!is_counted_white_space(d.scalar)) {
            ++characters;
            piece_has_text = true;
        }
    }
    // The last piece has no line feed after it and would be missed without this.
    paragraphs += piece_has_text ? 1 : 0;

    const layout::SharedDocLayout layout = session_layout(session);
    std::uint64_t lines = 0;
    for (const layout::LayoutPage& page : layout->pages) {
        for (const layout::PageItem& item : page.body) {
            const auto* run = std::get_if<layout::LineRun>(&item.value);
            if (run && std::find(stories.begin(), stories.end(), run->story) != stories.end())
                lines += run->end_line - run->first_line;
        }
    }
    return json::Value::object({
        {"characters", characters},
        {"charactersWithSpaces", with_spaces},
        {"includeTextBoxes", include_text_boxes},
        {"lines", lines},
        {"pages", static_cast<std::uint64_t>(layout->pages.size())},
        {"paragraphs", paragraphs},
        {"words", words},
    });
}

// Check spelling as you type: a "value" of true or false sets the switch, anything else turns it
// over. The layout cache keys on the switch, so the marks come and go at the next layout.
[[nodiscard]] Result<json::Value> toggle_proofing(Session& session, const json::Value& params)
{
    const json::Value* value = member(params, "value");
    session.view.proofing = value && value->is_bool() ? *value->as_bool() : !session.view.proofing;
    return json::Value::object({{"value", session.view.proofing}});
}

constexpr std::string_view kProofing = "Review \u203a Proofing";
constexpr std::string_view kProofingOptions = "File \u203a Options \u203a Proofing";

constexpr ParamSpec kWordCountParams[] = {{.name = "includeTextBoxes", .type = ParamType::Boolean, .fallback = "false"}};
constexpr ParamSpec kSuggestionsParams[] = {
    {.name = "pos", .type = ParamType::Object, .description = "a position in the word; left out, the caret"}};
constexpr ParamSpec kWordParams[] = {{.name = "word", .type = ParamType::String, .description = "left out, the word at the caret"}};
constexpr ParamSpec kApplyParams[] = {{.name = "text", .type = ParamType::String, .required = true, .description = "the replacement"}};
constexpr ParamSpec kProofingParams[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};

// Fills in the menu path and availability that these commands share. The as-you-type switch below
// is written out in full because it sits under another path.
constexpr CommandSpec proofing_spec(std::string_view id, std::string_view label, std::string_view shortcut,
                                    std::string_view params, HandlerFn handler, bool changes, ParamList declared = {})
{
    return CommandSpec{id, label, kProofing, shortcut, params, always_available, handler, changes, {}, declared};
}

constexpr std::array kWordCountCommands = {
    proofing_spec("review.wordCount", "Word Count", "Mod+Shift+G", R"({"includeTextBoxes"?: bool})", word_count, false,
                  declare_params(kWordCountParams)),
};

// Only the replacement is flagged as a change to the document; the others read it, move the
// selection, or touch word lists and the view.
constexpr std::array kProofingCommands = {
    proofing_spec("review.spelling", "Spelling & Grammar", "F7 / Alt+F7", "{}", spelling_step, false, kNoParams),
    proofing_spec("review.issues", "Proofing Issues", "", "{}", document_issues, false, kNoParams),
    proofing_spec("review.suggestions", "Spelling Suggestions", "", R"({"pos"?: Pos})", spelling_suggestions, false,
                  declare_params(kSuggestionsParams)),
    proofing_spec("review.addToDictionary", "Add to Dictionary", "", R"({"word"?: string})", add_to_dictionary, false,
                  declare_params(kWordParams)),
    proofing_spec("review.ignoreAll", "Ignore All", "", R"({"word"?: string})", ignore_all, false, declare_params(kWordParams)),
    proofing_spec("review.applySuggestion", "Change", "", R"({"text": string})", apply_suggestion, true,
                  declare_params(kApplyParams)),
    CommandSpec{"review.proofing", "Check Spelling as You Type", kProofingOptions, "", R"({"value"?: bool})", always_available,
                toggle_proofing, false, {}, declare_params(kProofingParams)},
};

}

// Text whose run names no language gets no entry, which leaves it to the default language passed
// beside the list.
std::vector<proof::LanguageRun> paragraph_language_runs(const doc::Paragraph& paragraph)
{
    std::vector<proof::LanguageRun> runs;
    std::uint64_t at = 0;
    for (const doc::Run& run : paragraph.runs()) {
        if (run.props->lang)
            runs.push_back({at, at + run.len, std::string(*run.props->lang)});
        // The length is added for unnamed runs too, or later ranges would slide forward. Runs of 5
        // bytes in pl-PL, 3 without a language and 4 in en-US give 0 to 5 and 8 to 12.
        at += run.len;
    }
    return runs;
}

proof::SpellingOptions session_spelling_options(const Session& session)
{
    // The braces fill by position, so the order here must follow that of SpellingOptions.
    return {session.options.ignoreUppercase, session.options.ignoreNumbers, session.options.ignoreInternet};
}

ParagraphIssues paragraph_proof_issues(const Session& session, doc::StoryRef story, const doc::BlockPath& path)
{
    ParagraphIssues out;
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, story, path);
    // A path that leads to no paragraph gives an empty result that isn't pending, so callers treat
    // it as text without issues.
    if (!paragraph)
        return out;
    // A review or an export may ask before any layout has: Arabic words need the readings worker.
    install_arabic_readings_opener();
    std::vector<proof::LanguageRun> runs = paragraph_language_runs(*paragraph);
    const proof::SpellingOptions options = session_spelling_options(session);
    const std::string& text = paragraph->text();
    proof::ParagraphProofing pass =
        proof::proof_paragraph(text, std::move(runs), kDefaultProofLanguage, options, session.options.markGrammar);
    out.pending = pass.pending;
    out.pending_lang = std::move(pass.pending_lang);
    for (proof::GrammarFinding& f : pass.findings) {
        // The pass reports offsets within the paragraph's text, and the story and path make them
        // document positions. The kind is carried over by its numeric value, so the pass's kinds
        // must keep the numbers that ProofIssue documents, which the code here tests as 0 and 2.
        out.issues.push_back({doc::Pos{story, path, f.start}, doc::Pos{story, path, f.end}, std::move(f.message),
                              std::move(f.suggestions), std::move(f.lang), static_cast<std::uint8_t>(f.kind)});
    }
    // Two issues of other kinds at one start compare as equal, and the stable sort leaves them in
    // the order of the pass. proof_issue_at relies on the sorting, as it takes the first match: a
    // spelling issue wins over a grammar one with the same start.
    std::stable_sort(out.issues.begin(), out.issues.end(), [](const ProofIssue& a, const ProofIssue& b) {
        if (a.start.off != b.start.off)
            return a.start.off < b.start.off;
        return a.kind == 0 && b.kind != 0;
    });
    return out;
}

std::optional<ProofIssue> proof_issue_at(const Session& session, const doc::Pos& pos)
{
    // Binding to the member keeps the temporary result alive through the loop, and as it belongs
    // to this call alone, the match can be moved out. With issues at 0 to 4 and 4 to 9, offset 4
    // yields the first.
    for (ProofIssue& issue : paragraph_proof_issues(session, pos.story, pos.path).issues) {
        if (issue.start.off <= pos.off && pos.off <= issue.end.off)
            return std::move(issue);
    }
    return std::nullopt;
}

json::Value proof_issue_to_json(const Session& session, const ProofIssue& issue)
{
    // The text is read from the document as it is now, so the issue should come from the present
    // state; offsets that no longer fit give an empty text.
    const std::string text = text_between(session, issue.start, issue.end);
    json::Value suggestions = json::Value::array();
    // Spelling suggestions are looked up at this point, six at most, while the other kinds send
    // the list they came with in full. document_issues passes here for each issue in each round of
    // its polling, so added work multiplies.
    const std::vector<std::string> list = issue.kind == 0 ? proof::suggestions_for_word(text, issue.lang, kReportedSuggestions)
                                                          : issue.suggestions;
    for (const std::string& s : list)
        suggestions.push(s);
    const proof::BuiltinRule* rule = proof::builtin_rule_by_description(issue.message);
    return json::Value::object({
        {"ambiguous", issue.kind == 2},
        {"end", pos_value(issue.end)},
        {"kind", issue.kind == 0 ? "spelling" : "grammar"},
        {"lang", issue.lang},
        {"message", issue.message},
        // A finding carries only its message; the rule is the one that words it so.
        {"rule", rule ? json::Value(std::string(rule->id)) : json::Value()},
        {"start", pos_value(issue.start)},
        {"suggestions", std::move(suggestions)},
        {"text", text},
    });
}

std::span<const CommandSpec> word_count_commands() { return kWordCountCommands; }
std::span<const CommandSpec> proofing_commands() { return kProofingCommands; }

}
