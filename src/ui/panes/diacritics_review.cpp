/*
 * Leads a writer through document words with several possible readings, writes the chosen form
 * through engine commands and keeps the byte offsets of the listed words in step with the text.
 * Opening asks the engine for rows, which become a review at once or, when the answer is pending,
 * after upkeep has polled the job to its end. Actions arrive as steps that act on the current
 * word, and writes go through one apply path. A word is searched for again before it is selected
 * or written, and turns stale when it cannot be found. Review, job, notice and case ending rows
 * live in one shared state created on first use.
 */
#include "ui/panes/diacritics_review.h"

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"
#include "proof/arabic/tashkeel_text.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/review_anchor.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

constexpr std::string_view kNoWords = tr_noop("No words need a choice here.");
constexpr std::string_view kStale =
    tr_noop("This word changed in the document, so nothing was written for it. Go on to the next word.");
// Rows beyond this many are not read: the engine returns at most 500.
constexpr std::size_t kMaxRows = 1000;
// Of the case endings only the first ones are looked at: a window lists no more than a reader goes through.
constexpr std::size_t kMaxEndingRows = 256;
// A row of case endings is accepted only when its label equals one of these byte for byte.
constexpr std::array<std::string_view, 5> kCaseLabels = {"مبني", "مرفوع", "منصوب", "مجرور", "مجزوم"};

// Reviews and jobs keep this pair and compare it later; a difference in tab or generation means
// they belong to another document and are dropped.
TashkeelDocumentId current_document(const AppState& state)
{
    return {state.workspace.active_tab, state.session.generation};
}

// The index counts through the story's flattened list of paragraph paths. An index past the end,
// as after a paragraph was deleted, gives no text instead of an error.
std::optional<std::string> paragraph_text(const AppState& state, doc::StoryRef story, std::size_t para)
{
    const std::vector<doc::BlockPath> paths = doc::story_paragraph_paths(state.session.document, story);
    if (para >= paths.size())
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, story, paths[para]);
    if (!paragraph)
        return std::nullopt;
    return paragraph->text();
}

// Turns the stored offsets into positions without checking them against the text, so it has to be
// called again whenever para, start or end changes.
std::optional<std::pair<doc::Pos, doc::Pos>> word_range(const AppState& state, const TashkeelReviewWord& word)
{
    const std::vector<doc::BlockPath> paths = doc::story_paragraph_paths(state.session.document, word.story);
    if (word.para >= paths.size())
        return std::nullopt;
    return std::pair{doc::Pos{word.story, paths[word.para], word.start}, doc::Pos{word.story, paths[word.para], word.end}};
}

// The text the word should have now: what the review wrote there, else what it found.
const std::string& expected_text(const TashkeelReviewWord& word)
{
    return word.applied_form ? *word.applied_form : word.word;
}

// A typed letter within ten characters of a word changes its context, and a word at a
// paragraph's edge has context on one side only: such a word is still the same word when its
// paragraph holds it exactly once.
std::optional<AnchorPlace> only_occurrence(const AppState& state, const TashkeelReviewWord& word)
{
    const std::optional<std::string> text = paragraph_text(state, word.story, word.para);
    const std::string& wanted = expected_text(word);
    // An empty search text would match at every offset, so it is refused before the loop.
    if (!text || wanted.empty())
        return std::nullopt;
    std::optional<AnchorPlace> found;
    for (std::size_t at = text->find(wanted); at != std::string::npos; at = text->find(wanted, at + 1)) {
        if (!base::utf8::is_char_boundary(*text, at) || !is_word_bounded(*text, at, at + wanted.size()))
            continue;
        // A second match makes the place ambiguous. Giving up is the rule here, since taking the
        // first one could put marks on the wrong word.
        if (found)
            return std::nullopt;
        found = AnchorPlace{word.para, at, at + wanted.size()};
    }
    return found;
}

// Finds the word again: in place when its text and both contexts are unchanged, else the nearest
// whole-word occurrence with its context kept, else its paragraph's only occurrence. Takes the new
// place and context.
bool relocate_word(const AppState& state, TashkeelReviewWord& word)
{
    const std::vector<doc::BlockPath> paths = doc::story_paragraph_paths(state.session.document, word.story);
    // The paths are read once, and the callback indexes them with the paragraph number it is
    // given, so the count passed along must be that of the same list.
    ReviewAnchor anchor{expected_text(word), word.context_before, word.context_after, word.para, word.start, word.end};
    std::optional<AnchorPlace> place = relocate_anchor(anchor, paths.size(), [&](std::size_t i) -> std::optional<std::string> {
        const doc::Paragraph* p = doc::paragraph_at(state.session.document, word.story, paths[i]);
        return p ? std::optional<std::string>(p->text()) : std::nullopt;
    });
    if (!place)
        place = only_occurrence(state, word);
    if (!place) {
        // Only the range is cleared; the old paragraph and offsets stay in the word. Callers turn
        // the word stale on this result.
        word.range.reset();
        return false;
    }
    word.para = place->paragraph;
    word.start = place->start;
    word.end = place->end;
    // The context is read afresh from the new place, so the next search compares with the
    // surroundings as they are now and small edits nearby do not add up to a mismatch.
    if (const auto text = paragraph_text(state, word.story, word.para)) {
        const AnchorContext context = anchor_context(*text, word.start, word.end);
        word.context_before = context.before;
        word.context_after = context.after;
    }
    word.range = word_range(state, word);
    return true;
}

// The search starts behind `from`, so the word at `from` itself is not returned.
std::optional<std::size_t> eligible_after(const TashkeelReview& review, std::size_t from)
{
    for (std::size_t i = from + 1; i < review.words.size(); ++i)
        if (tashkeel_word_eligible(review.words[i]))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> eligible_before(const TashkeelReview& review, std::size_t from)
{
    // The condition tests before it decrements: from 3 the loop visits 2, 1 and 0, and from 0 it
    // visits nothing. The clamp keeps an index past the end within the list.
    for (std::size_t i = std::min(from, review.words.size()); i-- > 0;)
        if (tashkeel_word_eligible(review.words[i]))
            return i;
    return std::nullopt;
}

// Makes the word at `current` (or the nearest eligible one in `direction`, then the other way)
// current and selects it in the document; words that cannot be found again become stale.
void select_review_word(AppState& state, TashkeelReview& review, int direction)
{
    std::size_t at = review.current;
    // The loop ends because each eligible word that cannot be found turns stale and drops out of
    // the later searches. One turn more than there are words also covers a start on a word that is
    // not eligible.
    for (std::size_t tries = 0; tries <= review.words.size() && at < review.words.size(); ++tries) {
        TashkeelReviewWord& word = review.words[at];
        if (tashkeel_word_eligible(word)) {
            if (relocate_word(state, word)) {
                review.current = at;
                review.notice.reset();
                if (word.range) {
                    state.session.selection = engine::Selection{word.range->first, word.range->second};
                    state.canvas->reveal_caret = true;
                }
                break;
            }
            word.status = TashkeelWordStatus::Stale;
        }
        // Runs after the status change above, so the word that just failed is no longer a
        // candidate. If neither direction has one, the current index stays where it was.
        auto next = direction > 0 ? eligible_after(review, at) : eligible_before(review, at);
        if (!next)
            next = direction > 0 ? eligible_before(review, at) : eligible_after(review, at);
        if (!next)
            break;
        at = *next;
    }
    // Cleared even when no word was found, otherwise upkeep would repeat the whole search on each
    // call. Noting the revision likewise spares a second search for the same state of the text.
    review.select_pending = false;
    review.revision_seen = state.session.revision;
}

// The index is a starting point, not a promise: if that word cannot be found, the selection goes
// on in the given direction and ends on another one.
void make_current(AppState& state, TashkeelReview& review, std::size_t index, int direction)
{
    review.current = index;
    select_review_word(state, review, direction);
}

// Leaves the review on this word so that the notice is read beside it; moving on is left to the
// writer.
void mark_stale(AppState& state, TashkeelReview& review, TashkeelReviewWord& word)
{
    word.status = TashkeelWordStatus::Stale;
    review.notice = std::string(tr(kStale));
    review.revision_seen = state.session.revision;
}

bool whole_number(const json::Value* value, std::uint64_t& out)
{
    if (!value)
        return false;
    if (const auto u = value->as_u64()) {
        out = *u;
        return true;
    }
    return false;
}

// One row of the engine's answer as a word of the review, when its text still stands at its place
// and is not a word the marks must stay off.
std::optional<TashkeelReviewWord> word_from_row(const AppState& state, const json::Value& row)
{
    const json::Value* forms = row.get("forms");
    // A row without a list of forms is dropped, but an empty list passes: such a word has no
    // readings to choose and can still take a form of the writer's own.
    if (!forms || !forms->is_array())
        return std::nullopt;
    const json::Value* story_value = row.get("story");
    const std::optional<doc::StoryRef> story = story_value ? engine::story_from_json(*story_value) : std::nullopt;
    std::uint64_t para = 0, start = 0, end = 0;
    const json::Value* word = row.get("word");
    if (!story || !whole_number(row.get("para"), para) || !whole_number(row.get("start"), start) ||
        !whole_number(row.get("end"), end) || !word || !word->is_string())
        return std::nullopt;
    const std::optional<std::string> text = paragraph_text(state, *story, para);
    // The bounds are tested before substr, which throws on a start past the end. The comparison
    // then drops a row whose offsets no longer hold its word; nothing is searched for at this
    // stage.
    if (!text || start >= end || end > text->size() || !base::utf8::is_char_boundary(*text, start) ||
        !base::utf8::is_char_boundary(*text, end) || std::string_view(*text).substr(start, end - start) != word->str())
        return std::nullopt;
    // Both ranges are half open, so touching is no overlap: a span of 5 to 9 leaves a word at 9 to
    // 12 alone, while one of 5 to 10 drops it.
    for (const proof::TextRange& kept : proof::tashkeel_word_spans(*text))
        if (kept.start < end && start < kept.end)
            return std::nullopt;
    TashkeelReviewWord out;
    out.word = std::string(word->str());
    out.story = *story;
    out.para = para;
    out.start = start;
    out.end = end;
    {
        for (const json::Value& f : *forms->as_array()) {
            // A form without text is passed over on its own and the row is kept. The other keys
            // are optional, and a missing one or one of the wrong type leaves the field's default.
            const json::Value* form = f.get("form");
            if (!form || !form->is_string())
                continue;
            TashkeelReading reading;
            reading.form = std::string(form->str());
            if (const json::Value* gloss = f.get("gloss"); gloss && gloss->is_string())
                reading.gloss = std::string(gloss->str());
            if (const json::Value* prior = f.get("prior"); prior && prior->is_number())
                reading.prior = static_cast<float>(*prior->as_f64());
            if (const json::Value* learned = f.get("learned"); learned && learned->is_bool())
                reading.learned = learned->boolean();
            out.readings.push_back(std::move(reading));
        }
    }
    if (const json::Value* hint = row.get("hint"); hint && hint->is_string())
        out.hint = std::string(hint->str());
    if (const json::Value* provenance = row.get("provenance"); provenance && provenance->is_string())
        out.provenance = std::string(provenance->str());
    // This is the context that relocate_word later searches with, so it has to come from the same
    // text the offsets were checked against.
    const AnchorContext context = anchor_context(*text, start, end);
    out.context_before = context.before;
    out.context_after = context.after;
    out.range = word_range(state, out);
    return out;
}

// A missing key or a value that is not a boolean counts as false.
bool flag(const json::Value& v, std::string_view key)
{
    const json::Value* f = v.get(key);
    return f && f->is_bool() && f->boolean();
}

// The result is discarded, so a cancel that fails shows no notice.
void cancel_job(AppState& state, std::uint64_t id)
{
    (void)dispatch_command(state, "review.tashkeelSuggest", json::Value::object({{"mode", "full"}, {"cancel", id}}));
}

// Writes one decision for the current word and keeps the other words on their text.
void apply_decision(AppState& state, TashkeelReview& review, const std::string& form, std::string_view action)
{
    if (review.current >= review.words.size())
        return;
    const std::size_t index = review.current;
    TashkeelReviewWord& w = review.words[index];
    // The word is found again first, so the offsets sent below are those of the present text and
    // not those of the engine's answer.
    if (!tashkeel_word_eligible(w) || !relocate_word(state, w)) {
        mark_stale(state, review, w);
        return;
    }
    const json::Value decision = json::Value::object({{"story", engine::story_value(w.story)},
                                                      {"para", w.para},
                                                      {"start", w.start},
                                                      {"end", w.end},
                                                      {"word", w.word},
                                                      {"form", form},
                                                      {"action", action}});
    json::Array decisions;
    decisions.push_back(decision);
    const TabResult answer =
        dispatch_command(state, "review.tashkeelApply", json::Value::object({{"decisions", json::Value(std::move(decisions))}}));
    // A failed command leaves status and choice as they were, so the same decision can be applied
    // again.
    if (!answer) {
        show_notice(state, answer.error());
        return;
    }
    const auto count = [&](std::string_view key) -> std::optional<std::uint64_t> {
        const json::Value* v = answer->get(key);
        return v ? v->as_u64() : std::nullopt;
    };
    const bool rejected = action == "rejected";
    // A missing count is read as zero, so an answer without "changed" is not taken for a write.
    // Any stale entry also rules it out.
    const bool written = count("changed").value_or(0) != 0 && count("stale").value_or(0) == 0;
    TashkeelApplyUndo undo;
    // Leaving a word puts no new text in its place, so no offsets move. Its status stays eligible,
    // and the writer can come back to it.
    if (rejected) {
        w.status = TashkeelWordStatus::Left;
    } else if (!written) {
        mark_stale(state, review, w);
        return;
    } else {
        w.status = TashkeelWordStatus::Added;
        w.applied_form = form;
        // Lengths are in bytes. Three Arabic letters at 10 to 16 that gain two marks of two bytes
        // each become 10 bytes, so delta is 4: this word now ends at 20, and one at 20 to 26 moves
        // to 24 to 30.
        const std::int64_t delta = static_cast<std::int64_t>(form.size()) - static_cast<std::int64_t>(w.end - w.start);
        // The sum is signed because a shorter form gives a negative delta; holding it at zero
        // keeps the cast from wrapping to a huge offset.
        const auto moved = [&](std::size_t offset) {
            return static_cast<std::size_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(offset) + delta));
        };
        // Kept before the end is overwritten, since the tests below compare places from before the
        // write.
        const std::size_t old_end = w.end;
        w.end = w.start + form.size();
        for (std::size_t i = 0; i < review.words.size(); ++i) {
            TashkeelReviewWord& other = review.words[i];
            // Offsets count within a paragraph, so other paragraphs and words before this one stay
            // put. The indices that moved are recorded for the undo.
            if (i == index || other.story != w.story || other.para != w.para || other.start < old_end)
                continue;
            other.start = moved(other.start);
            other.end = moved(other.end);
            other.range = word_range(state, other);
            undo.shifted.push_back(i);
        }
        const std::optional<std::pair<doc::Pos, doc::Pos>> range = word_range(state, w);
        w.range = range;
        // The writer's saved selection must follow the write too, or restoring it would land
        // beside the old place. An end that lies before the word's old end does not move.
        const auto shift_end = [&](doc::Pos& end) {
            if (range && end.story == w.story && end.path == range->first.path && end.off >= old_end) {
                end.off = moved(end.off);
                return true;
            }
            return false;
        };
        undo.anchor_shifted = shift_end(review.saved_selection.anchor);
        undo.head_shifted = shift_end(review.saved_selection.focus);
        undo.word = index;
        undo.delta = delta;
    }
    // The review's own write is marked as seen, so upkeep does not treat it as an edit from
    // outside.
    review.revision_seen = state.session.revision;
    review.notice.reset();
    // The next eligible word comes first, then the nearest one before. With neither, the review
    // stays on the word just decided.
    if (const auto next = eligible_after(review, index))
        make_current(state, review, *next, +1);
    else if (const auto before = eligible_before(review, index))
        make_current(state, review, *before, +1);
    // One write can be taken back: a later write replaces this record, while a rejection leaves
    // the earlier one in place. Depth and revision are those after the write, which the undo
    // compares with.
    if (written && !rejected) {
        undo.undo_depth = state.session.undo_stack.size();
        undo.revision = state.session.revision;
        review.last_apply = std::move(undo);
    }
}

void undo_last_apply(AppState& state, TashkeelReview& review)
{
    // The record is taken out before the checks, so a refused or failed undo is not tried a second
    // time.
    const std::optional<TashkeelApplyUndo> undo = std::exchange(review.last_apply, std::nullopt);
    // Both values must still match, which ties edit.undo to the review's own write. After any
    // other change to the undo depth or revision, it could take back something the writer did
    // since.
    if (!undo || undo->word >= review.words.size() || undo->undo_depth != state.session.undo_stack.size() ||
        undo->revision != state.session.revision)
        return;
    const TabResult answer = dispatch_command(state, "edit.undo", json::Value::object());
    if (!answer) {
        show_notice(state, answer.error());
        return;
    }
    const auto back = [&](std::size_t offset) {
        return static_cast<std::size_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(offset) - undo->delta));
    };
    // Goes by the recorded indices, so exactly the words that were moved go back: with a delta of
    // 4, a word at 24 to 30 returns to 20 to 26.
    for (const std::size_t i : undo->shifted) {
        if (i >= review.words.size())
            continue;
        review.words[i].start = back(review.words[i].start);
        review.words[i].end = back(review.words[i].end);
        review.words[i].range = word_range(state, review.words[i]);
    }
    if (undo->anchor_shifted)
        review.saved_selection.anchor.off = back(review.saved_selection.anchor.off);
    if (undo->head_shifted)
        review.saved_selection.focus.off = back(review.saved_selection.focus.off);
    TashkeelReviewWord& w = review.words[undo->word];
    w.end = w.start + w.word.size();
    // Status and applied form must be reset before make_current: it passes over words that are not
    // eligible, and it searches for the applied form as long as one is set.
    w.status = TashkeelWordStatus::Pending;
    w.choice = TashkeelChoiceKind::None;
    w.applied_form.reset();
    review.notice.reset();
    make_current(state, review, undo->word, +1);
}

// Before a new review, the selection the writer had goes back in place of the word the review
// selected, when the selection is still exactly that word.
void restore_pre_review_selection(AppState& state)
{
    const TashkeelReviewState& shared = tashkeel_review_state(state);
    const TashkeelReview* review = shared.review ? &*shared.review : nullptr;
    if (!review || review->document != current_document(state) || review->current >= review->words.size())
        return;
    const auto& range = review->words[review->current].range;
    const auto [first, last] = engine::selection_range(state.session.selection);
    // An empty selection, or one that differs from the word's range at either end, is the writer's
    // own by now and is left alone.
    if (!range || first == last || !(first == range->first) || !(last == range->second))
        return;
    // Edits during the review may have removed the paragraph or shortened it, so both ends are
    // checked before either is put back.
    const auto exists = [&](const doc::Pos& p) {
        const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, p.story, p.path);
        return paragraph && p.off <= paragraph->text().size() && base::utf8::is_char_boundary(paragraph->text(), p.off);
    };
    if (exists(review->saved_selection.anchor) && exists(review->saved_selection.focus))
        state.session.selection = review->saved_selection;
}

}

// Creates the state on first use, so callers get a reference that needs no null check.
TashkeelReviewState& tashkeel_review_state(AppState& state)
{
    if (!state.tashkeel_review)
        state.tashkeel_review = std::make_shared<TashkeelReviewState>();
    return *state.tashkeel_review;
}

// The read-only form creates nothing and returns null until something has asked for the writable
// state.
const TashkeelReviewState* tashkeel_review_state(const AppState& state)
{
    return state.tashkeel_review.get();
}

// Words that were left or skipped can be visited and decided again. An added word comes back only
// through the undo, which makes it pending.
bool tashkeel_word_eligible(const TashkeelReviewWord& word)
{
    return word.status == TashkeelWordStatus::Pending || word.status == TashkeelWordStatus::Left ||
           word.status == TashkeelWordStatus::Skipped;
}

// An empty result means the command was not handled here, which differs from a handled command
// that failed.
std::optional<TabResult> diacritics_review_command(AppState& state, std::string_view id, const json::Value& params)
{
    // With parameters the command is the engine's own, as scripts use it.
    if (id != "review.tashkeelOpen" || !(params.is_null() || (params.is_object() && params.as_object()->empty())))
        return std::nullopt;
    return open_tashkeel_review(state);
}

TabResult open_tashkeel_review(AppState& state, TashkeelReviewKind kind)
{
    // Comes first, because the selection is saved further on and would otherwise be the old
    // review's word instead of the writer's own place.
    restore_pre_review_selection(state);
    TashkeelReviewState& shared = tashkeel_review_state(state);
    const TabResult policy = dispatch_command(state, "review.tashkeelState", json::Value::object());
    // If the policy cannot be read, case endings count as switched off and the review still opens.
    shared.case_endings = policy && flag(*policy, "caseEndings");
    // With parameters the command is the engine's own: the full mode starts the network's pass,
    // the lexicon's modes answer at once.
    const std::string_view mode = kind == TashkeelReviewKind::Ambiguous ? "ambiguous"
                                  : kind == TashkeelReviewKind::Partial ? "partial"
                                                                        : "full";
    // The parameters are needed for more than the mode: diacritics_review_command takes this id
    // when they are empty, and would open a review again.
    const TabResult answer = dispatch_command(state, "review.tashkeelOpen",
                                              json::Value::object({{"mode", mode}, {"caseEndings", shared.case_endings}}));
    // Nothing has been reset up to here, so after a failure the earlier review or job goes on.
    if (!answer) {
        show_notice(state, answer.error());
        return answer;
    }
    if (flag(*answer, "pending")) {
        // A pending answer without a usable job number cannot be polled, so it falls through and
        // is read as a finished result.
        if (const json::Value* job = answer->get("job"); job && job->as_u64()) {
            // The earlier job is cancelled before its record is overwritten, since its number is
            // known nowhere else in this state.
            if (shared.job)
                cancel_job(state, shared.job->id);
            shared.review.reset();
            shared.notice.reset();
            shared.ending_rows.clear();
            shared.job = TashkeelFullJob{*job->as_u64(), current_document(state), state.session.revision,
                                         state.session.selection, 0};
            state.canvas->proofing_unsettled = true;
            return json::Value::object({{"opened", true}, {"pending", true}});
        }
    }
    shared.job.reset();
    open_review_from_result(state, *answer, kind);
    return json::Value::object({{"opened", true}});
}

void open_review_from_result(AppState& state, const json::Value& result, TashkeelReviewKind kind)
{
    TashkeelReviewState& shared = tashkeel_review_state(state);
    TashkeelReview review;
    if (const json::Value* rows = result.get("rows"); rows && rows->is_array()) {
        // The bound counts elements looked at, not words kept, so rows that fail the checks use it
        // up as well.
        for (std::size_t i = 0; i < rows->as_array()->size() && i < kMaxRows; ++i)
            if (auto word = word_from_row(state, (*rows->as_array())[i]))
                review.words.push_back(std::move(*word));
    }
    // The case endings of the same answer, shown beside the review for reading only; elements that
    // are no row still count towards the bound.
    shared.ending_rows.clear();
    if (const json::Value* rows = result.get("endingRows"); rows && rows->is_array()) {
        for (std::size_t i = 0; i < rows->as_array()->size() && i < kMaxEndingRows; ++i)
            if (auto row = ending_row_from_json((*rows->as_array())[i]))
                shared.ending_rows.push_back(std::move(*row));
    }
    shared.ending_rows_doc = TashkeelRowsDocument{current_document(state), state.session.revision};
    // With no word to review there is no review object. The notice is held back when case endings
    // are there to be shown instead.
    if (review.words.empty()) {
        shared.review.reset();
        if (shared.ending_rows.empty())
            shared.notice = std::string(tr(kNoWords));
        else
            shared.notice.reset();
        return;
    }
    review.truncated = flag(result, "truncated");
    if (const json::Value* version = result.get("version"); version && version->is_string())
        review.engine_version = std::string(version->str());
    // This is the selection at the moment the result arrives. After a polled job, upkeep replaces
    // it with the one from when the job began.
    review.saved_selection = state.session.selection;
    review.document = current_document(state);
    review.revision_seen = state.session.revision;
    review.mode = kind;
    review.compact = tashkeel_compact(state);
    shared.notice.reset();
    shared.review = std::move(review);
}

std::optional<TashkeelEndingRow> ending_row_from_json(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto text = [&](std::string_view key) -> std::optional<std::string_view> {
        const json::Value* v = value.get(key);
        return v && v->is_string() ? std::optional(v->str()) : std::nullopt;
    };
    const std::optional<std::string_view> status = text("status");
    // Any other status drops the row, as does a missing one.
    if (!status || (*status != "certain" && *status != "governed"))
        return std::nullopt;
    // "منصوب (accusative)": the label is the Arabic word before the bracket.
    std::optional<std::string_view> label = text("caseLabel");
    // Without a bracket, find returns npos and substr keeps the whole label, so a bare Arabic
    // label is accepted too.
    if (label)
        label = base::trim_whitespace(label->substr(0, label->find(" (")));
    if (!label || std::find(kCaseLabels.begin(), kCaseLabels.end(), *label) == kCaseLabels.end())
        return std::nullopt;
    const std::optional<std::string_view> governor = text("governorWord"), word = text("word");
    if (!governor || governor->empty() || !word || word->empty())
        return std::nullopt;
    TashkeelEndingRow row{std::string(*word), std::string(*label), std::string(*governor), std::nullopt, std::nullopt, false};
    if (const auto proposed = text("proposedMark"); proposed && !proposed->empty())
        row.proposed = std::string(*proposed);
    // Name and version count only as a pair; if either is missing the tag stands in, and without
    // that the row has no engine id.
    if (const auto name = text("engineName"), version = text("engineVersion"); name && version)
        row.engine_id = std::string(*name) + " " + std::string(*version);
    else if (const auto tag = text("enginesTag"))
        row.engine_id = std::string(*tag);
    const json::Value* less = value.get("lessCertainNoVowels");
    row.less_certain_no_vowels = less && less->is_bool() && less->boolean();
    return row;
}

void reset_tashkeel_review(AppState& state)
{
    TashkeelReviewState& shared = tashkeel_review_state(state);
    shared.review.reset();
    shared.notice.reset();
    shared.ending_rows.clear();
    // The job leaves the shared state before the cancel is sent, so nothing that runs during the
    // command sees it as still active.
    if (const std::optional<TashkeelFullJob> job = std::exchange(shared.job, std::nullopt))
        cancel_job(state, job->id);
}

// Meant to be called again and again: each call polls a running job once, then brings the review
// in line with the document.
void tashkeel_review_upkeep(AppState& state)
{
    TashkeelReviewState& shared = tashkeel_review_state(state);
    if (shared.job) {
        // A copy, because the resets below destroy the stored job while its number and selection
        // are still needed.
        const TashkeelFullJob job = *shared.job;
        // A result is never applied to a document that changed while the network read it.
        if (job.document != current_document(state) || job.revision != state.session.revision) {
            reset_tashkeel_review(state);
            return;
        }
        state.canvas->proofing_unsettled = true;
        const TabResult answer =
            dispatch_command(state, "review.tashkeelSuggest", json::Value::object({{"mode", "full"}, {"poll", job.id}}));
        if (!answer) {
            // The reset clears job, review and rows, so a failing poll is reported once and not on
            // each later call.
            reset_tashkeel_review(state);
            show_notice(state, answer.error());
            return;
        }
        if (flag(*answer, "pending")) {
            const json::Value* progress = answer->get("progress");
            shared.job->progress = progress && progress->as_u64() ? *progress->as_u64() : 0;
            return;
        }
        shared.job.reset();
        const engine::Selection before = job.selection;
        open_review_from_result(state, *answer, TashkeelReviewKind::Full);
        // The writer may have moved the caret while the job ran; the selection to restore is the
        // one from its start. There may be no review here, if no row passed the checks.
        if (shared.review)
            shared.review->saved_selection = before;
    }
    if (!shared.review)
        return;
    TashkeelReview& review = *shared.review;
    if (review.document != current_document(state)) {
        shared.review.reset();
        return;
    }
    // A pending selection is served first and notes the revision itself, so the branch for outside
    // edits is not needed in the same call.
    if (review.select_pending) {
        select_review_word(state, review, +1);
    } else if (review.revision_seen != state.session.revision) {
        review.revision_seen = state.session.revision;
        // After an outside edit only the current word is found again; others follow when they
        // become current. The document's selection is not touched, so a writer who is typing keeps
        // the caret.
        if (review.current < review.words.size() && tashkeel_word_eligible(review.words[review.current]) &&
            !relocate_word(state, review.words[review.current])) {
            review.words[review.current].status = TashkeelWordStatus::Stale;
            review.notice = std::string(tr(kStale));
        }
    }
}

// Turns the writer's choice into a form and an action name. An empty result means there is nothing
// to apply yet: no choice, a reading index out of range, or an own form that is blank or yields no
// marked word.
std::optional<TashkeelDecision> word_choice_decision(const TashkeelReviewWord& word)
{
    switch (word.choice) {
    case TashkeelChoiceKind::None:
        return std::nullopt;
    case TashkeelChoiceKind::Reading:
        if (word.reading < word.readings.size())
            return TashkeelDecision{word.readings[word.reading].form, "accepted"};
        return std::nullopt;
    case TashkeelChoiceKind::OwnForm:
        break;
    }
    const std::optional<std::string> marked = proof::apply_form_marks(word.word, base::trim_whitespace(word.own_form));
    if (!marked || base::trim_whitespace(word.own_form).empty())
        return std::nullopt;
    // An own form that comes out equal to the word asks for no change, so it is sent as a
    // rejection and the word ends up as left.
    return TashkeelDecision{*marked, *marked == word.word ? "rejected" : "corrected"};
}

void run_tashkeel_review_steps(AppState& state, const std::vector<TashkeelReviewStep>& steps)
{
    TashkeelReviewState& shared = tashkeel_review_state(state);
    for (const TashkeelReviewStep& step : steps) {
        // Looked up anew for each step, because an earlier step may have closed the review; the
        // remaining steps are then dropped.
        if (!shared.review)
            return;
        TashkeelReview& review = *shared.review;
        if (review.current >= review.words.size())
            return;
        TashkeelReviewWord& w = review.words[review.current];
        switch (step.action) {
        case TashkeelReviewAction::ChooseReading:
            if (tashkeel_word_eligible(w) && step.payload < w.readings.size()) {
                w.choice = TashkeelChoiceKind::Reading;
                w.reading = step.payload;
            }
            break;
        case TashkeelReviewAction::ChooseOwnForm:
            w.choice = TashkeelChoiceKind::OwnForm;
            break;
        case TashkeelReviewAction::Apply:
            // Without a decision the step does nothing, and the word stays current.
            if (const auto decision = word_choice_decision(w))
                apply_decision(state, review, decision->form, decision->action);
            break;
        case TashkeelReviewAction::LeaveUnchanged:
            // The rejection carries the first reading's form, so a word without readings cannot be
            // left this way; Skip still moves past it.
            if (!w.readings.empty())
                apply_decision(state, review, w.readings.front().form, "rejected");
            break;
        case TashkeelReviewAction::Skip: {
            // A word already left keeps that status when it is passed over, so the summary goes on
            // counting it as left.
            if (w.status == TashkeelWordStatus::Pending)
                w.status = TashkeelWordStatus::Skipped;
            const std::size_t at = review.current;
            if (const auto next = eligible_after(review, at))
                make_current(state, review, *next, +1);
            else if (const auto before = eligible_before(review, at))
                make_current(state, review, *before, +1);
            break;
        }
        case TashkeelReviewAction::Next:
            // Stops at the last eligible word and does not wrap round to the first.
            if (const auto next = eligible_after(review, review.current))
                make_current(state, review, *next, +1);
            break;
        case TashkeelReviewAction::Previous:
            // The direction is backward here, so if that word cannot be found the search goes
            // further back before it turns forward.
            if (const auto before = eligible_before(review, review.current))
                make_current(state, review, *before, -1);
            break;
        case TashkeelReviewAction::Close:
            // Marks already written stay in the document, and the case ending rows are kept. Steps
            // after this one are not run.
            shared.review.reset();
            state.canvas_focus_request = true;
            return;
        case TashkeelReviewAction::GoTo:
            // A target that is out of range, already current, added or stale is ignored.
            if (step.payload < review.words.size() && step.payload != review.current &&
                tashkeel_word_eligible(review.words[step.payload]))
                make_current(state, review, step.payload, +1);
            break;
        case TashkeelReviewAction::ChooseAndApply:
            if (tashkeel_word_eligible(w) && step.payload < w.readings.size()) {
                w.choice = TashkeelChoiceKind::Reading;
                w.reading = step.payload;
                if (const auto decision = word_choice_decision(w))
                    apply_decision(state, review, decision->form, decision->action);
            }
            break;
        case TashkeelReviewAction::Undo:
            undo_last_apply(state, review);
            break;
        case TashkeelReviewAction::SetMode: {
            // Another mode reviews the same passage again from the start, as the writer had it.
            const auto kind = static_cast<TashkeelReviewKind>(step.payload);
            // Choosing the mode already shown, or a number beyond the last mode, changes nothing.
            if (kind != review.mode && step.payload <= static_cast<std::size_t>(TashkeelReviewKind::Full))
                (void)open_tashkeel_review(state, kind);
            // Must leave the loop: opening can replace or drop the review, and the references to
            // it and its word would then dangle.
            return;
        }
        }
    }
}

std::string tashkeel_summary_text(const std::vector<TashkeelReviewWord>& words)
{
    // Indexed by the numeric value of the status, so the enumeration must keep added, left,
    // skipped and stale at 1 to 4, and a sixth status would need a larger array. Index 0 is
    // counted but not reported.
    std::array<std::size_t, 5> counts{};
    for (const TashkeelReviewWord& w : words)
        ++counts[static_cast<std::size_t>(w.status)];
    const std::string added = std::to_string(counts[1]), left = std::to_string(counts[2]), skipped = std::to_string(counts[3]),
                      stale = std::to_string(counts[4]);
    const std::array<FillArgument, 4> args{{{"added", added}, {"left", left}, {"skipped", skipped}, {"stale", stale}}};
    return tr_fill(tr("Marks added: {added}. Left unchanged: {left}. Skipped: {skipped}. Changed meanwhile and left alone: {stale}."),
                   args);
}

}
