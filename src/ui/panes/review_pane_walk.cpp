// The review's walk: when to ask the engine for the next item, when the walk has come round, and
// when it has gone stale. Nothing here draws.

#include "ui/canvas/canvas.h"
#include "ui/panes/review_pane.h"

#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"

#include <chrono>
#include <memory>

namespace calvera::ui {
namespace {

constexpr std::string_view kComplete = "The spelling and grammar check is complete.";
// An item running into the checked range from before it is passed over; after this many such
// answers in a row the step gives up for now and tries again later.
constexpr int kStepRuns = 4;
// Measured from the stamp of the last pending answer: with a stamp of 10.00 s, an upkeep frame at
// 10.20 s waits and one at 10.25 s asks the engine again.
constexpr double kCheckingRetrySeconds = 0.25;

// Stamps `last_try` in a step, so the time handed to `spell_review_upkeep` must come from this
// same clock for the retry interval to mean anything.
double wall_seconds()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

// A missing member or one that is not a boolean counts as false, so an answer without "pending" or
// "done" is taken as a finding.
bool flag(const json::Value& answer, std::string_view key)
{
    const json::Value* v = answer.get(key);
    return v && v->is_bool() && v->boolean();
}

// A missing or non-string member yields an empty string rather than an error.
std::string text_member(const json::Value& answer, std::string_view key)
{
    const json::Value* v = answer.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// The finding's place is read from the session's selection, not from the answer, so this must run
// while the engine's selection of the item still stands. The revision stored with it is what later
// lets `spell_review_item_valid` refuse an item the document has moved past.
SpellReviewItem item_from_answer(const engine::Session& session, const json::Value& answer)
{
    SpellReviewItem item;
    item.anchor = session.selection.anchor;
    item.focus = session.selection.focus;
    item.text = text_member(answer, "text");
    item.lang = text_member(answer, "lang");
    item.message = text_member(answer, "message");
    if (const json::Value* list = answer.get("suggestions"); list && list->is_array()) {
        for (const json::Value& s : *list->as_array()) {
            if (s.is_string())
                item.suggestions.emplace_back(s.str());
        }
    }
    if (const json::Value* rule = answer.get("rule"); rule && rule->is_string())
        item.rule = std::string(rule->str());
    item.revision = session.revision;
    item.grammar = text_member(answer, "kind") == "grammar";
    item.ambiguous = flag(answer, "ambiguous");
    return item;
}

bool stamps_hold(const engine::Session& session, std::uint64_t generation, std::uint64_t revision)
{
    return session.generation == generation && session.revision == revision;
}

// Puts the caret after the review's last change when nothing else changed since.
void return_to_restore_point(AppState& state, const SpellReview& review)
{
    // Without an applied change there is no restore point, and the selection stays as it is.
    if (review.document_generation == state.session.generation && review.restore_point &&
        review.restore_point->revision == state.session.revision) {
        state.session.selection = engine::Selection{review.restore_point->pos, review.restore_point->pos};
        state.canvas->reveal_caret = true;
    }
}

// With `restore` false only the display and the notice change, so a completion found by a
// background retry takes neither the caret nor the keyboard focus from the writer.
void complete(AppState& state, SpellReview& review, bool restore)
{
    review.display = ReviewDisplay{ReviewDisplayKind::Complete, 0, {}};
    show_notice(state, std::string(kComplete));
    if (!restore)
        return;
    return_to_restore_point(state, review);
    // The pane's own pending focus requests are withdrawn, since the page is asked to take the
    // focus here.
    review.focus_request = false;
    review.focus_override = false;
    state.canvas_focus_request = true;
}

json::Value done_answer() { return json::Value::object({{"done", true}}); }

}

// Creates the state on first use; `spell_review` only looks and gives null instead, which is why
// it works on a const state.
ProofingUiState& proofing_ui(AppState& state)
{
    if (!state.proofing_ui)
        state.proofing_ui = std::make_shared<ProofingUiState>();
    return *state.proofing_ui;
}

const SpellReview* spell_review(const AppState& state)
{
    return state.proofing_ui && state.proofing_ui->review ? &*state.proofing_ui->review : nullptr;
}

std::optional<TabResult> spell_review_command(AppState& state, std::string_view id, const json::Value& params)
{
    // With parameters the command is the engine's own single step, as scripts use it.
    if (id != "review.spelling" || !(params.is_null() || (params.is_object() && params.as_object()->empty())))
        return std::nullopt;
    return start_spell_review(state);
}

TabResult start_spell_review(AppState& state)
{
    ProofingUiState& ui = proofing_ui(state);
    // Both stamps must match for the walk to go on; otherwise a new review replaces the old one,
    // along with its start, range and restore point.
    const bool continues = ui.review && ui.review->document_generation == state.session.generation &&
                           ui.review->step_revision == state.session.revision;
    if (!continues) {
        const auto [start, end] = engine::selection_range(state.session.selection);
        const bool selected = !state.session.selection.collapsed();
        // The engine looks for the item after the selection, so the selection is collapsed to its
        // start; left whole, findings inside the range could be passed over. The range itself
        // lives on in `scope`.
        if (selected)
            state.session.selection = engine::Selection{start, start};
        SpellReview review;
        review.start = start;
        if (selected)
            review.scope = std::pair{start, end};
        review.document_generation = state.session.generation;
        review.step_revision = state.session.revision;
        review.focus_request = true;
        review.focus_override = true;
        ui.review = std::move(review);
    }
    return spell_review_step(state, true);
}

// Each step runs the engine's search, then sorts the outcome: failure, pending, done, past the
// range, come round, or an item to show. Without an open review the engine's answer is handed back
// as it is.
TabResult spell_review_step(AppState& state, bool restore)
{
    const double now = wall_seconds();
    const engine::Selection previous = state.session.selection;
    ProofingUiState& ui = proofing_ui(state);
    TabResult answer = json::Value();
    for (int run = 0; run < kStepRuns; ++run) {
        auto result = engine::execute(state.session, "review.spelling", json::Value::object());
        if (!result) {
            answer = tl::make_unexpected(result.error().message());
            break;
        }
        answer = std::move(*result);
        if (flag(*answer, "pending") || flag(*answer, "done"))
            break;
        // Only an item with the range's start strictly inside it is passed over. For a range
        // starting at 10, an item at 6 to 12 straddles and the search goes on from it; one at 6 to
        // 10 does not, and the check below ends the walk on it.
        const bool straddles = ui.review && ui.review->scope &&
                               engine::pos_before(state.session.selection.anchor, ui.review->scope->first) &&
                               engine::pos_before(ui.review->scope->first, state.session.selection.focus);
        if (!straddles)
            break;
        // Answering "pending" puts the review into Checking, so upkeep takes the search up again
        // after the retry interval.
        if (run + 1 == kStepRuns)
            answer = json::Value::object({{"pending", true}});
    }
    if (!answer) {
        // The review stays open to show the failure, and upkeep does not retry it, since it
        // retries only Checking.
        if (ui.review)
            ui.review->display = ReviewDisplay{ReviewDisplayKind::Failed, 0, {}};
        show_notice(state, answer.error());
        return answer;
    }
    if (!ui.review)
        return answer;
    SpellReview& review = *ui.review;
    // Taken after the engine call, so that a revision the call itself may have moved does not make
    // upkeep drop the review as stale.
    review.step_revision = state.session.revision;
    if (flag(*answer, "pending")) {
        review.display = ReviewDisplay{ReviewDisplayKind::Checking, now, {}};
        return answer;
    }
    if (flag(*answer, "done")) {
        complete(state, review, restore);
        return answer;
    }
    const doc::Pos a = state.session.selection.anchor;
    const doc::Pos f = state.session.selection.focus;
    // With a range of 10 to 50, an item at 45 to 55 ends the walk as much as one at 60 or, after
    // the engine came round, one at 3.
    if (review.scope && (engine::pos_before(a, review.scope->first) || engine::pos_before(review.scope->second, f))) {
        // The next item lies past the checked range: the range is done, and the selection stays
        // where the walk left it rather than on text outside the range.
        state.session.selection = previous;
        review.display = ReviewDisplay{ReviewDisplayKind::Complete, 0, {}};
        show_notice(state, std::string(kComplete));
        return done_answer();
    }
    if (!review.first_item) {
        // Meeting the first item again means the walk has come round, as when a single ignored
        // finding is all the engine still returns.
        review.first_item = a;
    } else if (review.last_item && a == *review.first_item) {
        complete(state, review, restore);
        return done_answer();
    }
    // The first item may have been corrected and never come back, so the start serves as a second
    // stop. Starting at 50 with items at 60, 80 and 10, and 60 corrected: 10 lies before 80 and
    // sets `wrapped`, then 80 is not before 50 and completes the walk.
    if (review.last_item && engine::pos_before(a, *review.last_item))
        review.wrapped = true;
    if (review.wrapped && !engine::pos_before(a, review.start)) {
        complete(state, review, restore);
        return done_answer();
    }
    review.last_item = a;
    // The choice and the typed text belonged to the item before, so they must not carry over to
    // this one.
    review.chosen_row = 0;
    review.row_chosen = false;
    review.form_text.clear();
    review.focus_request = true;
    review.display = ReviewDisplay{ReviewDisplayKind::Showing, 0, item_from_answer(state.session, *answer)};
    state.canvas->reveal_caret = true;
    return answer;
}

// Must run after the review's own edit and before the next upkeep, which would otherwise find the
// revision changed and drop the review. It expects the selection's focus at the end of the
// replacement, as both the range's new end and the restore point are taken from there.
void spell_review_after_change(AppState& state)
{
    if (!state.proofing_ui || !state.proofing_ui->review)
        return;
    SpellReview& review = *state.proofing_ui->review;
    const doc::Pos& caret = state.session.selection.focus;
    if (review.scope && review.display.kind == ReviewDisplayKind::Showing) {
        doc::Pos& end = review.scope->second;
        const doc::Pos& item_end = review.display.item.focus;
        // A range ending in another paragraph keeps its end, as an offset there does not depend on
        // this paragraph's length.
        const bool same_paragraph = end.story == item_end.story && end.path == item_end.path &&
                                    end.story == caret.story && end.path == caret.path;
        if (same_paragraph && end.off >= item_end.off) {
            // The range keeps covering the same text after the replacement changed its length.
            const std::uint64_t tail = end.off - item_end.off;
            // With the range ending at 40, the item at 12 and the caret now at 15, the tail of 28
            // gives a new end of 43. The sum is capped at the largest offset instead of wrapping
            // round to a small one.
            end.off = caret.off > UINT64_MAX - tail ? UINT64_MAX : tail + caret.off;
        }
    }
    review.step_revision = state.session.revision;
    review.restore_point = RestorePoint{caret, state.session.revision};
}

bool spell_review_item_valid(const AppState& state, const SpellReviewItem& item)
{
    const SpellReview* review = spell_review(state);
    if (!review || review->document_generation != state.session.generation || item.revision != state.session.revision)
        return false;
    // Findings never run across paragraphs; an item whose ends do no longer names what it did.
    if (!(item.anchor.story == item.focus.story) || item.anchor.path != item.focus.path)
        return false;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, item.anchor.story, item.anchor.path);
    if (!paragraph)
        return false;
    // The selection may run backwards, so the offsets are put in order first.
    const auto [start, end] = std::minmax(item.anchor.off, item.focus.off);
    const std::string& text = paragraph->text();
    // The length check comes first because `compare` throws when its start lies past the end of
    // the text.
    return end <= text.size() && text.compare(start, end - start, item.text) == 0;
}

std::optional<SpellReviewItem> spell_review_take_item(AppState& state)
{
    const SpellReview* review = spell_review(state);
    if (!review || review->display.kind != ReviewDisplayKind::Showing)
        return std::nullopt;
    // A copy, because the review may be reset or shown another item while the caller still works
    // with this one.
    SpellReviewItem item = review->display.item;
    if (!spell_review_item_valid(state, item)) {
        state.proofing_ui->review.reset();
        return std::nullopt;
    }
    state.session.selection = engine::Selection{item.anchor, item.focus};
    state.canvas->reveal_caret = true;
    return item;
}

void close_spell_review(AppState& state)
{
    if (!state.proofing_ui || !state.proofing_ui->review)
        return;
    // Must come before the reset, as the restore point is part of the review.
    return_to_restore_point(state, *state.proofing_ui->review);
    state.canvas_focus_request = true;
    state.proofing_ui->review.reset();
}

void spell_review_upkeep(AppState& state, double now_seconds)
{
    if (!state.proofing_ui || !state.proofing_ui->review)
        return;
    SpellReview& review = *state.proofing_ui->review;
    // The stamps are checked in every display state; the text comparison applies only while an
    // item is shown.
    const bool stale = !stamps_hold(state.session, review.document_generation, review.step_revision) ||
                       (review.display.kind == ReviewDisplayKind::Showing &&
                        !spell_review_item_valid(state, review.display.item));
    if (stale) {
        // Changed behind the review's back: nothing of the walk is put back, the writer's own
        // editing decides where the caret is.
        state.proofing_ui->review.reset();
        return;
    }
    if (review.display.kind != ReviewDisplayKind::Checking)
        return;
    // The spelling engine's answers wake no frame; the flag keeps the window looking again shortly.
    state.canvas->proofing_unsettled = true;
    if (now_seconds - review.display.last_try >= kCheckingRetrySeconds)
        (void)spell_review_step(state, false);
}

bool spell_review_pane_open(const AppState& state) { return spell_review(state) != nullptr; }

}
