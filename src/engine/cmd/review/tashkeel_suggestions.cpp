// The tashkeel commands that list suggested forms for a review, and that add marks automatically
// from the rows of a review.

#include "engine/cmd/review/tashkeel_review_internal.h"

#include "doc/story.h"
#include "engine/cmd/review/catt_review.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/review/tashkeel_words.h"
#include "engine/cmd/review/tester_case.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "proof/arabic/tashkeel_rows.h"
#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "proof/arabic/tashkeel_learning.h"
#include "proof/arabic/tashkeel_text.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace calvera::engine {

namespace {

using tashkeel_review::text_member;
using tashkeel_review::word_in_place;
using tashkeel_review::words;

// Counts the rows looked at, including those skipped, not the edits made.
constexpr std::size_t kMaxAppliedRows = 500;

tl::unexpected<CommandError> bad(std::string text) { return tl::make_unexpected(CommandError::bad_params(std::move(text))); }
tl::unexpected<CommandError> failed(std::string text) { return tl::make_unexpected(CommandError::failed(std::move(text))); }

// Steps by character, since the test is on code points and Arabic letters and marks take two bytes
// each in UTF-8. apply_tashkeel_rows uses it to leave already marked words alone outside full
// mode.
bool has_diacritic(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = base::utf8::decode(text, at).scalar;
        if ((c >= 0x064B && c <= 0x065F) || c == 0x0670)
            return true;
        at = base::utf8::next_boundary(text, at);
    }
    return false;
}

}

namespace {

// The two limits work apart: going over the first sets `truncated` in the answer, while reaching
// the second just stops further ending rows from being added.
constexpr std::size_t kMaxSuggestionRows = 500;
constexpr std::size_t kMaxTesterRows = 500;

// The review from the lexicon pack: one row per bare word of the target whose reading is open
// ("ambiguous"), or per word the pack knows more than one vowelling of ("partial"), with the
// case-ending tester's rows of the same paragraphs beside them.
[[nodiscard]] Result<json::Value> lexicon_suggestions(Session& session, bool partial)
{
    // The hooks are installed before loading is started, and the state is read after the wait, so
    // that it tells how the loading came out.
    install_lexicon_slot_hooks();
    cvgrammar::ensure_lexicon_pack_loading();
    cvgrammar::wait_for_lexicon_pack(true);
    const LexiconPackState state = current_lexicon_pack_state();
    if (state == LexiconPackState::NotInstalled || state == LexiconPackState::Unavailable)
        return failed("the Arabic language data is not installed, so no ambiguous words can be found");
    const TashkeelPolicy policy = document_tashkeel_policy(session.document);
    auto target = tashkeel_target_range(session);
    if (!target)
        return tl::make_unexpected(target.error());
    // The learnt entries are taken into a local under the store's lock, so the rows below can be
    // built without holding it. The partial pass leaves them empty.
    proof::TashkeelEntries learnt;
    if (!partial) {
        TashkeelLearningStore& store = tashkeel_learning_store();
        const std::scoped_lock lock(store.mutex);
        learnt = loaded_tashkeel_learning(store).entries;
    }
    // The partial pass offers every vowelling the pack knows, endings aside and what was learnt
    // aside, in the plain order of their texts.
    const bool case_endings = partial ? false : policy.case_endings;

    json::Array rows;
    json::Array ending_rows;
    bool tested = false;
    bool truncated = false;
    // Taken from the first row whose leading form the lexicon knows, then kept for all later rows
    // and for the answer's version.
    std::optional<std::string> identity;
    const json::Value story = story_value(target->story);
    for (std::size_t index = target->first; index <= target->last && !truncated; ++index) {
        const doc::BlockPath& path = target->paths[index];
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, target->story, path);
        if (!paragraph)
            continue;
        const std::string text = paragraph->text();
        // The target's offsets bind just its first and last paragraphs. Without `hi` the range
        // runs to the paragraph's end; when the target is a single paragraph, both limits apply to
        // it.
        const std::size_t lo = index == target->first ? target->start.off : 0;
        const std::optional<std::size_t> hi =
            index == target->last && target->end ? std::optional<std::size_t>(target->end->off) : std::nullopt;

        // Done ahead of the word search, so a paragraph with no open words still gives its ending
        // rows. An error here ends the whole request, not just this paragraph.
        auto report = tester_case_endings(session, text);
        if (!report)
            return tl::make_unexpected(report.error());
        tested = true;
        if (const json::Value* found = report->get("endingRows");
            found && found->is_array() && ending_rows.size() < kMaxTesterRows) {
            // The room is spent on elements looked at, including those dropped for lying outside
            // the target. With 498 rows gathered, two elements of this paragraph are examined and
            // the rest are left.
            const std::size_t room = kMaxTesterRows - ending_rows.size();
            std::size_t looked = 0;
            for (const json::Value& element : *found->as_array()) {
                if (looked++ >= room)
                    break;
                const auto start = element.is_object() ? whole_number_param(element.get("start")) : std::nullopt;
                const auto end = element.is_object() ? whole_number_param(element.get("end")) : std::nullopt;
                // With lo 10 and hi 20, a row over 4..8 or 18..24 is dropped. A row without a
                // readable end is dropped when there is an upper limit, since it can't be shown to
                // fit; a missing start doesn't drop it.
                if ((start && *start < lo) || (hi && (!end || *end > *hi)))
                    continue;
                // The tester was given just the paragraph's text, so the story and paragraph index
                // are added here to make the row's offsets findable.
                json::Value copy = element;
                if (copy.is_object()) {
                    copy.set("story", story);
                    copy.set("para", index);
                }
                ending_rows.push_back(std::move(copy));
            }
        }

        std::vector<ArabicWord> words;
        if (partial) {
            auto found = partial_tester_words(session, text);
            if (!found)
                return tl::make_unexpected(found.error());
            words = std::move(*found);
        } else {
            const ArabicWordsWait wait;
            words = collect_arabic_words(session, target->story, path);
            std::erase_if(words, [](const ArabicWord& w) { return w.word_class != ArabicWordClass::Ambiguous; });
        }
        // A word that crosses either edge of the target is left out rather than cut. The
        // suggestions are moved into the entries, so `words` must not be used for them afterwards.
        std::vector<proof::TashkeelWordEntry> entries;
        for (ArabicWord& w : words)
            if (w.start >= lo && (!hi || w.end <= *hi))
                entries.push_back({w.start, w.end, std::move(w.suggestions)});
        if (entries.empty())
            continue;
        // Gives the row builders the lexicon's gloss for a reading, or an empty one when the
        // lexicon has no such entry.
        const proof::ReadingInfoFn info = [](std::string_view word, std::string_view form) {
            const auto entry = lookup_lexicon_word(word, form);
            return proof::ReadingInfo{entry ? entry->gloss : std::string(), 0};
        };
        std::vector<proof::TashkeelRow> built;
        if (partial) {
            for (auto& [row, reason] : proof::build_ambiguous_tashkeel_rows(text, entries, info, false, {})) {
                // The forms sort by their UTF-8 bytes. The hint is cleared as well, so partial
                // rows answer with a null `hint`; the builder's reason is dropped because the
                // answer sets its own below.
                std::stable_sort(row.options.begin(), row.options.end(),
                                 [](const proof::TashkeelOption& a, const proof::TashkeelOption& b) { return a.form < b.form; });
                row.hint.reset();
                built.push_back(std::move(row));
            }
        } else {
            built = proof::build_tashkeel_rows(text, entries, info, case_endings, learnt);
        }
        for (proof::TashkeelRow& row : built) {
            // The flag is set when one row too many turns up, so exactly 500 rows still count as
            // complete. Setting it also ends the loop over the paragraphs.
            if (rows.size() >= kMaxSuggestionRows) {
                truncated = true;
                break;
            }
            // Looked up before the row is written, so that the row which first yields the identity
            // carries its provenance too.
            if (!identity && !row.options.empty())
                if (const auto entry = lookup_lexicon_word(row.word, row.options.front().form))
                    identity = entry->identity;
            json::Array forms;
            for (const proof::TashkeelOption& option : row.options) {
                // The prior stays null in the partial pass, for a form without one, and for a
                // value that isn't finite, which JSON has no number for.
                json::Value prior = nullptr;
                if (!partial)
                    if (const auto entry = lookup_lexicon_word(row.word, option.form); entry && entry->prior && std::isfinite(*entry->prior))
                        prior = static_cast<double>(*entry->prior);
                forms.push_back(json::Value::object({{"form", option.form}, {"gloss", option.gloss}, {"prior", prior}, {"learned", option.learned}}));
            }
            json::Value out = json::Value::object({{"story", story},
                                                   {"para", index},
                                                   {"start", row.start},
                                                   {"end", row.end},
                                                   {"word", row.word},
                                                   {"skeleton", row.skeleton},
                                                   {"forms", json::Value(std::move(forms))},
                                                   {"hint", row.hint ? json::Value(*row.hint) : json::Value(nullptr)}});
            if (partial)
                out.set("reason", "ambiguous");
            if (identity)
                if (const auto provenance = lexicon_provenance(*identity))
                    out.set("provenance", *provenance);
            rows.push_back(std::move(out));
        }
    }
    // The version is "lex-" and the first 12 characters of the identity. "lex-none" means no row
    // gave an identity, and provenance_of treats it as no version. `caseEndings` reports the
    // document's policy in the partial pass too, though those rows are built without it.
    json::Value result = json::Value::object({{"rows", json::Value(std::move(rows))},
                                              {"truncated", truncated},
                                              {"version", identity ? "lex-" + std::string(base::utf8::take_chars(*identity, 12)) : std::string("lex-none")},
                                              {"caseEndings", policy.case_endings}});
    // These members are added once at least one paragraph was tested, so an empty `endingRows`
    // means tested with nothing found, and a missing one means not tested.
    if (tested) {
        result.set("testerCaseEndings", true);
        result.set("endingRows", json::Value(std::move(ending_rows)));
    }
    return result;
}

[[nodiscard]] Result<json::Value> suggest(Session& session, const json::Value& params, bool caller_changes_document)
{
    const json::Value* mode = params.get("mode");
    // A missing or null mode means ambiguous. A value of another type becomes an empty name, which
    // the next check refuses.
    const std::string_view name = !mode || mode->is_null() ? std::string_view("ambiguous") : mode->is_string() ? mode->str() : std::string_view();
    if (name != "ambiguous" && name != "partial" && name != "full")
        return bad("`mode` must be ambiguous, partial or full");
    // `caller_changes_document` matters to this branch alone: tashkeel_auto passes true because it
    // writes the rows afterwards, tashkeel_suggest passes false.
    if (name == "full")
        return catt_review_command(session, params, caller_changes_document);
    return lexicon_suggestions(session, name == "partial");
}

}

Result<json::Value> tashkeel_suggest(Session& session, const json::Value& params) { return suggest(session, params, false); }

namespace {

// The rows of a review written into the document; the number written.
[[nodiscard]] Result<std::size_t> apply_tashkeel_rows(Session& session, const json::Value& answer)
{
    const json::Value* rows = answer.get("rows");
    if (!rows || !rows->is_array())
        return failed("Missing tashkeel result rows");
    // Read from the answer, not from the user's request. In full mode a word that already has
    // marks may be replaced; otherwise such a word is skipped.
    const bool full = text_member(answer, "mode") == "full";
    std::optional<doc::StoryRef> story;
    std::vector<doc::BlockPath> paths;
    // The paragraph index and start are kept beside the edit as its sort key.
    struct Keyed {
        std::uint64_t para, start;
        TashkeelEdit edit;
    };
    std::vector<Keyed> edits;
    std::size_t seen = 0;
    for (const json::Value& row : *rows->as_array()) {
        if (seen++ >= kMaxAppliedRows)
            break;
        if (!row.is_object())
            continue;
        const json::Value* word_value = row.get("word");
        const json::Value* forms = row.get("forms");
        // A row of the wrong shape is skipped and the rest go on, while a bad or second story
        // further down fails the whole call before anything is written.
        if (!word_value || !word_value->is_string() || !forms || !forms->is_array() || forms->as_array()->empty())
            continue;
        // The first form is the one written; the other choices of the row are not looked at.
        const json::Value& first = forms->as_array()->front();
        const json::Value* form_value = first.get("form");
        if (!form_value || !form_value->is_string())
            continue;
        const std::string_view word = word_value->str();
        const std::string_view form = form_value->str();
        // Skipped are forms that change nothing, words already marked outside full mode, and forms
        // that compare_letter_skeletons doesn't accept for the word, so that a row can't bring in
        // different letters.
        if (form == word || (!full && has_diacritic(word)) || !proof::compare_letter_skeletons(word, form))
            continue;
        const json::Value* story_value = row.get("story");
        const std::optional<doc::StoryRef> this_story = story_value ? story_from_json(*story_value) : std::nullopt;
        if (!this_story)
            return failed("Invalid tashkeel story");
        // The first row to get this far fixes the story, and its paragraph paths are listed once
        // for all rows. apply_tashkeel_edits takes a single story, so a row from another one can't
        // be mixed in.
        if (!story) {
            story = this_story;
            paths = doc::story_paragraph_paths(session.document, *story);
        } else if (*story != *this_story) {
            return failed("Tashkeel rows span multiple stories");
        }
        const auto para = whole_number_param(row.get("para"));
        const auto start = whole_number_param(row.get("start"));
        const auto end = whole_number_param(row.get("end"));
        // The range is in bytes and must be exactly as long as the word: three Arabic letters of
        // two bytes each need end - start to be 6.
        if (!para || !start || !end || *start >= *end || *end - *start != word.size())
            continue;
        // The row's offsets are checked against the document's present text, as the word may have
        // moved or changed since the review was made.
        const auto place = word_in_place(session, *story, paths, *para, *start, *end, word);
        if (!place)
            continue;
        edits.push_back({*para, *start, TashkeelEdit{doc::Pos{*story, *place, *start}, doc::Pos{*story, *place, *end}, std::string(form)}});
    }
    // apply_tashkeel_edits works backwards and needs ascending order, which the rows don't
    // promise. The sort is stable, so of two rows with the same start the earlier one comes first
    // and wins below.
    std::stable_sort(edits.begin(), edits.end(), [](const Keyed& a, const Keyed& b) { return std::tie(a.para, a.start) < std::tie(b.para, b.start); });
    std::vector<TashkeelEdit> kept;
    std::optional<std::uint64_t> last_para;
    std::uint64_t last_end = 0;
    // Of overlapping edits the earlier is kept. After 0..6, an edit over 4..10 is dropped and one
    // over 6..10 is kept, as the end is exclusive. A dropped edit doesn't move last_end.
    for (Keyed& k : edits) {
        if (last_para && *last_para == k.para && k.start < last_end)
            continue;
        last_para = k.para;
        last_end = k.edit.end.off;
        kept.push_back(std::move(k.edit));
    }
    if (!kept.empty()) {
        // tashkeel_auto has put the user's selection back by now, so this focus is the user's own
        // and not the end of the widened selection.
        const doc::Pos caret = session.selection.focus;
        if (auto applied = apply_tashkeel_edits(session, *story, kept, caret); !applied)
            return tl::make_unexpected(applied.error());
    }
    return kept.size();
}

json::Value provenance_of(const json::Value& answer)
{
    // The set drops repeats and sorts the texts: rows with "b", "a" and "a" give "a; b".
    std::set<std::string> texts;
    if (const json::Value* rows = answer.get("rows"); rows && rows->is_array())
        for (const json::Value& row : *rows->as_array())
            if (const json::Value* p = row.get("provenance"); p && p->is_string())
                texts.insert(std::string(p->str()));
    if (!texts.empty()) {
        std::string joined;
        for (const std::string& t : texts)
            joined += (joined.empty() ? "" : "; ") + t;
        return joined;
    }
    // Without any provenance on the rows the answer's version stands in, unless it is empty or
    // says that no lexicon entry was found. Failing that, the result is null.
    if (const std::string_view version = text_member(answer, "version"); !version.empty() && version != "lex-none")
        return std::string(version);
    return nullptr;
}

}

Result<json::Value> tashkeel_auto(Session& session, const json::Value& params)
{
    const json::Value* mode_value = params.get("mode");
    // A mode that is missing or not a string falls back to minimal here, whereas suggest refuses a
    // mode of the wrong type.
    const std::string mode = mode_value && mode_value->is_string() ? std::string(mode_value->str()) : "minimal";
    if (mode != "minimal" && mode != "partial" && mode != "full")
        return bad("`mode` must be minimal, partial or full");
    // The presence of either member makes it a job call, whatever its value.
    const bool job_call = params.is_object() && (params.get("poll") || params.get("cancel"));
    if (mode != "full" && job_call)
        return bad("only full mode has worker jobs");
    const json::Value* endings = params.get("caseEndings");
    if (endings && !endings->is_bool())
        return bad("`caseEndings` must be a boolean");

    // The selection is borrowed below to tell the passes what to work on. Every path that has
    // widened it must put this back before returning.
    const Selection saved = session.selection;
    // A bare caret is widened to the whole paragraphs of the target, from offset 0 of the first to
    // the end of the last, because vowelize_selection refuses an empty selection. A poll or cancel
    // call leaves the selection alone.
    if (session.selection.collapsed() && !job_call) {
        auto target = tashkeel_target_range(session);
        if (!target)
            return tl::make_unexpected(target.error());
        const doc::BlockPath& last = target->paths.back();
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, target->story, last);
        session.selection = Selection{doc::Pos{target->story, target->paths.front(), 0},
                                      doc::Pos{target->story, last, paragraph ? paragraph->text().size() : 0}};
    }
    if (mode == "minimal") {
        // Still empty after the widening, as with a single empty paragraph. This answers with zero
        // changes instead of running into vowelize_selection's error.
        if (session.selection.collapsed()) {
            session.selection = saved;
            return json::Value::object({{"mode", "minimal"}, {"changed", 0}, {"changedWords", 0}, {"provenance", nullptr}});
        }
        auto answer = vowelize_selection(session, json::Value::object({{"mode", "minimal"}}));
        // Restored before the result is checked, so a failure keeps the user's selection too. It
        // also replaces the caret that the edits have set.
        session.selection = saved;
        if (!answer)
            return tl::make_unexpected(answer.error());
        answer->set("mode", mode);
        return answer;
    }
    // The caller's parameters are copied, so `poll` and `cancel` reach the full review, and then
    // the checked mode and a definite `caseEndings` are written over them.
    json::Value call = params.is_object() ? params : json::Value::object();
    call.set("mode", mode);
    call.set("caseEndings", endings ? endings->boolean() : document_tashkeel_policy(session.document).case_endings);
    auto answer = suggest(session, call, true);
    // Must come after suggest, which reads the widened selection, and before apply_tashkeel_rows,
    // which takes its caret from the selection.
    session.selection = saved;
    if (!answer)
        return tl::make_unexpected(answer.error());
    // A job that is still running or was cancelled has no rows to write, so its answer goes back
    // with the mode added. `pending` must be true to count, while `cancelled` counts by being
    // there.
    if ((answer->get("pending") && answer->get("pending")->is_bool() && answer->get("pending")->boolean()) || answer->get("cancelled")) {
        json::Value out = *answer;
        out.set("mode", mode);
        return out;
    }
    auto applied = apply_tashkeel_rows(session, *answer);
    if (!applied)
        return tl::make_unexpected(applied.error());
    session.status_message = "Added tashkeel to " + words(*applied) + ". Check each one.";
    const json::Value* fixes = answer->get("spellingFixes");
    const json::Value* truncated = answer->get("truncated");
    // Each edit replaces one word, so both counts are the same number.
    return json::Value::object({{"mode", mode},
                                {"changed", *applied},
                                {"changedWords", *applied},
                                {"provenance", provenance_of(*answer)},
                                {"spellingFixes", fixes ? *fixes : json::Value(json::Array{})},
                                {"truncated", truncated && truncated->is_bool() && truncated->boolean()}});
}

}
