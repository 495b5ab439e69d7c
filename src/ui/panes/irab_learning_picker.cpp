/*
 * Asks the user which of two nouns is a verb's subject and carries the answer to the engine. Each
 * frame the host works out the open pairs, finds the caret's, registers the paragraph if the
 * registry holds another, and builds the record from which the buttons are drawn. A click comes
 * back as an action, which the host sends as a command; the drawing itself changes only the flags.
 * The registry's store is shared with the settling function, which puts earlier exact answers into
 * the analysis on display.
 */
#include "ui/panes/irab_learning_picker.h"

#include "base/sha256.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/view/irab_learning.h"
#include "engine/cmd/view/irab_pairs.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/irab_pane.h"
#include "ui/panes/irab_view.h"
#include "ui/panes/pane_drawing.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace irab = cvgrammar::irab;

namespace {

using panes_detail::gap;
using panes_detail::text_line;
using panes_detail::wide_button;

constexpr float kHeadingSize = 13;
constexpr float kNoteSize = 12;
constexpr float kSmallSize = 10.5f;

// The host's flags outlive the frame; they belong to the question shown, so a new question starts
// them afresh.
struct HostMemory {
    IrabPickFlags flags;
    std::string question;  // sentence key and pair id of the pair the flags belong to
};

// One memory for the whole program: the pane and the submenu both reach the host, so a
// confirmation opened in one is open in the other while the question is the same.
HostMemory& host_memory()
{
    static HostMemory memory;
    return memory;
}

// Compared with the registry's text_digest, so it must be computed as that one is; otherwise the
// host would register the paragraph again on every frame.
std::string digest(std::string_view text)
{
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The pair the caret's word belongs to (as its verb or one of its nouns), else the first of the
// caret's sentence.
const irab::IrabOpenPair* caret_pair(const engine::IrabAnalysis& raw, const std::vector<irab::IrabOpenPair>& pairs,
                                     std::size_t caret)
{
    const engine::IrabWordRow* word = irab_word_at(raw, caret);
    if (!word)
        return nullptr;
    // Pairs name words by their index in the rows. The word found is an element of that same
    // vector, so the pointer difference is its index: the third row gives 2.
    const auto index = static_cast<std::uint64_t>(word - raw.rows.data());
    // A pair holding the word wins over order. With pairs (verb 0, nouns 1 and 2) and (verb 5,
    // nouns 6 and 7) in one sentence, a caret on word 6 gets the second pair; one on word 3 falls
    // through to the first.
    for (const irab::IrabOpenPair& pair : pairs) {
        if (pair.verb == index || pair.candidates[0] == index || pair.candidates[1] == index)
            return &pair;
    }
    for (const irab::IrabOpenPair& pair : pairs) {
        if (pair.verb < raw.rows.size() && raw.rows[pair.verb].sentence == word->sentence)
            return &pair;
    }
    return nullptr;
}

// The token given "Fail" is the noun that an assignment makes the subject. An assignment without
// that role gives none, and the picker then draws no suggestion.
std::optional<std::uint64_t> subject_token(const irab::IrabRoleMap& roles)
{
    for (const auto& [token, role] : roles) {
        if (role == "Fail")
            return token;
    }
    return std::nullopt;
}

std::string error_text(const std::string& error) { return std::string(tr("Could not keep the choice:")) + " " + error; }

}

std::string_view irab_suggestion_source_label(IrabSuggestionSource source)
{
    switch (source) {
    case IrabSuggestionSource::Suggestion: return tr_noop("Suggestion");
    case IrabSuggestionSource::Rule: return tr_noop("Rule suggestion");
    case IrabSuggestionSource::Learned: return tr_noop("Learned suggestion");
    case IrabSuggestionSource::Previous: return tr_noop("Your previous choice");
    }
    return {};
}

std::optional<IrabLearningAction> irab_learning_picker(AppState& state, const IrabPickRecord& record, IrabPickFlags& flags,
                                                       bool rtl)
{
    const ThemePalette palette = current_palette(state);
    std::optional<IrabLearningAction> action;
    ImGui::Separator();
    gap(4);
    text_line(tr("Which word is the فاعل?"), kHeadingSize, palette.text, rtl);
    // A suggestion needs its source, its id and a candidate with that id; one naming another token
    // draws neither line.
    if (record.suggestion_source && record.suggested) {
        const auto suggested = std::find_if(record.candidates.begin(), record.candidates.end(),
                                            [&](const IrabPickCandidate& c) { return c.id == *record.suggested; });
        if (suggested != record.candidates.end()) {
            text_line(std::string(tr(irab_suggestion_source_label(*record.suggestion_source))) + ": " + suggested->word,
                      kNoteSize, palette.text, rtl);
            text_line(tr("Your pick overrides this suggestion."), kSmallSize, palette.text_muted, rtl);
        }
    }
    text_line(std::string(tr("Reason")) + ": " + record.reason, kSmallSize, palette.text_muted, rtl);
    if (flags.learned_locally)
        text_line(tr("Learned locally"), kSmallSize, palette.text_muted, rtl);
    for (std::size_t i = 0; i < record.candidates.size(); ++i) {
        const IrabPickCandidate& candidate = record.candidates[i];
        ImGui::PushID(static_cast<int>(candidate.id));
        // The button is recorded under the token id, whereas the action below carries the position
        // in the list.
        const bool clicked = wide_button(state, "irab.pick:" + std::to_string(candidate.id), candidate.word, true, rtl);
        if (i == 0 && flags.scroll_to_candidates)
            ImGui::SetScrollHereY(0.5f);
        ImGui::PopID();
        if (clicked && std::find(record.pair.begin(), record.pair.end(), candidate.id) != record.pair.end())
            action = IrabLearningAction{IrabLearningAction::Kind::Pick, i, false};
    }
    // A scroll request is spent in one frame; left standing, it would keep pulling the window back
    // to the first candidate.
    flags.scroll_to_candidates = false;
    if (flags.can_undo && wide_button(state, "irab.undoPick", tr_noop("Undo I'rab choice"), true, rtl))
        action = IrabLearningAction{IrabLearningAction::Kind::Undo, 0, false};
    // The two forget buttons do not act at once: each sets the scope to confirm, and the question
    // below appears in the same frame. Pressing the other one changes the scope of an open
    // question.
    if (wide_button(state, "irab.reset", tr_noop("Reset what Calvera learned"), true, rtl))
        flags.confirm = IrabForgetScope::Sentence;
    if (wide_button(state, "irab.forgetAll", tr_noop("Forget all I'rab learning"), true, rtl))
        flags.confirm = IrabForgetScope::All;
    if (flags.confirm != IrabForgetScope::None) {
        const bool all = flags.confirm == IrabForgetScope::All;
        text_line(tr(all ? tr_noop("Forget all locally learned I'rab choices on this computer?")
                         : tr_noop("Forget the locally learned choices for this sentence?")),
                  kNoteSize, palette.text, rtl);
        const std::array<panes_detail::PaneButton, 2> buttons = {
            panes_detail::PaneButton{"irab.confirmForget", tr_noop("Confirm forget")},
            panes_detail::PaneButton{"irab.cancelForget", tr_noop("Cancel")},
        };
        // Either button closes the question, but only the confirming one leaves an action, so
        // Cancel sends no command.
        if (const auto chosen = panes_detail::pane_button_row(state, buttons, rtl)) {
            if (*chosen == "irab.confirmForget")
                action = IrabLearningAction{IrabLearningAction::Kind::Forget, 0, all};
            flags.confirm = IrabForgetScope::None;
        }
    }
    // clang-format off
    text_line(tr("Your choice also teaches the grammar engine (on this computer); sharing it with Norvel to improve the rules is a separate opt-in."),
              kSmallSize, palette.text_faint, rtl);
    // clang-format on
    if (!flags.status.empty())
        text_line(flags.status, kNoteSize, palette.text, rtl);
    return action;
}

bool irab_learning_host(AppState& state, const engine::IrabAnalysis& raw, std::string_view text, std::size_t caret, bool rtl)
{
    // The pair chosen below points into this local vector and is good only until the function
    // returns.
    const std::vector<irab::IrabOpenPair> pairs = engine::irab_open_pairs(raw, text);
    const irab::IrabOpenPair* pair = caret_pair(raw, pairs, caret);
    if (!pair)
        return false;
    engine::IrabRegistry& registry = engine::irab_registry(state.session);
    const doc::Pos& focus = state.session.selection.focus;
    // The picks name the paragraph the pane registered; register it again whenever it is another
    // or its text changed, so a pick is never taken against a stale analysis.
    if (!(registry.story && *registry.story == focus.story) || registry.path != focus.path ||
        registry.text_digest != digest(text) || registry.pairs != pairs) {
        // The pick command carries keys and a candidate but no paragraph, so no question is drawn
        // when the paragraph cannot be registered.
        if (auto registered = engine::register_irab_analysis(registry, focus.story, focus.path, text, pairs); !registered)
            return false;
    }
    HostMemory& memory = host_memory();
    // Moving the caret within one pair keeps the confirmation and the status; another pair, even
    // in the same sentence, starts with blank flags.
    const std::string question = pair->sentence_key + "/" + pair->pair_id;
    if (memory.question != question) {
        memory.question = question;
        memory.flags = IrabPickFlags{};
    }

    const irab::IrabLearningLookup lookup = irab::irab_learning_lookup(registry.store, *pair);
    IrabPickRecord record;
    record.reason = tr("nothing in the two nouns tells the subject from the object: no case marks and no agreement cue");
    // The pair's own slot order must be kept, because the picked index is sent as `candidate`: a
    // click on the second noun sends 1. A token beyond the rows gets an empty word.
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const std::uint64_t token = pair->candidates[slot];
        record.candidates.push_back({token < raw.rows.size() ? raw.rows[token].text : std::string(), token});
        record.pair.push_back(token);
    }
    // The stored assignment is an index and is checked before use: with two assignments, index 2
    // gives no suggestion, though learned_locally is still set below.
    if (lookup.match != irab::IrabLearningMatch::None && lookup.assignment < pair->assignments.size()) {
        record.suggestion_source =
            lookup.match == irab::IrabLearningMatch::Exact ? IrabSuggestionSource::Previous : IrabSuggestionSource::Learned;
        record.suggested = subject_token(pair->assignments[lookup.assignment]);
    }
    IrabPickFlags& flags = memory.flags;
    // These two are taken from the store on each call, so they follow an undo or a forget; the
    // confirmation and the status live on in the memory.
    flags.learned_locally = lookup.match != irab::IrabLearningMatch::None;
    flags.can_undo = !registry.store.history.empty();

    const std::optional<IrabLearningAction> action = irab_learning_picker(state, record, flags, rtl);
    // True without a click too, since the question was drawn.
    if (!action)
        return true;
    TabResult result;
    // The picker has already been drawn, so the status written here, outcome or error, is seen the
    // next time it is drawn.
    switch (action->kind) {
    case IrabLearningAction::Kind::Pick:
        result = dispatch_command(state, "irab.pick",
                                  json::Value::object({{"sentence_key", pair->sentence_key},
                                                       {"pair_id", pair->pair_id},
                                                       {"candidate", static_cast<std::uint64_t>(action->candidate)}}));
        flags.status = result ? std::string(tr("Your choice is kept on this computer.")) : error_text(result.error());
        break;
    case IrabLearningAction::Kind::Undo:
        result = dispatch_command(state, "irab.undoPick", json::Value::object());
        flags.status = result ? std::string(tr("Your last I'rab choice was undone.")) : error_text(result.error());
        break;
    case IrabLearningAction::Kind::Forget:
        result = dispatch_command(state, "irab.forget",
                                  action->all ? json::Value::object({{"scope", "all"}, {"confirmed", true}})
                                              : json::Value::object({{"scope", "sentence"},
                                                                     {"sentence_key", pair->sentence_key},
                                                                     {"confirmed", true}}));
        flags.status = result ? std::string(tr("Calvera forgot what it learned.")) : error_text(result.error());
        break;
    }
    state.canvas->proofing_unsettled = true;
    return true;
}

std::shared_ptr<const engine::IrabAnalysis> irab_settled_analysis(const engine::Session& session,
                                                                  const std::shared_ptr<const engine::IrabAnalysis>& raw,
                                                                  std::string_view text)
{
    // With no picks on record the caller gets the same shared analysis back, with no pairs worked
    // out; a null `raw` comes back as null.
    if (!raw || !session.irab || session.irab->store.records.empty())
        return raw;
    const std::vector<irab::IrabOpenPair> pairs = engine::irab_open_pairs(*raw, text);
    if (pairs.empty())
        return raw;
    std::vector<engine::IrabPairAnswer> answers;
    engine::IrabAnalysis settled = engine::settle_irab_analysis(*raw, pairs, session.irab->store, &answers);
    // The settled analysis is handed out only if at least one pair has an exact answer. A match of
    // another kind is offered as a suggestion in the picker and does not by itself replace `raw`.
    if (std::none_of(answers.begin(), answers.end(),
                     [](const engine::IrabPairAnswer& a) { return a.lookup.match == irab::IrabLearningMatch::Exact; }))
        return raw;
    return std::make_shared<const engine::IrabAnalysis>(std::move(settled));
}

bool irab_learning_menu(AppState& state)
{
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    ImGui::PushID("irab-learning");
    // The submenu is a menu of the ribbon's, recorded as such.
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    state.widgets.push_back({"menu:irab-learning", Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}}, true, false});
    const doc::Pos& focus = state.session.selection.focus;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, focus.story, focus.path);
    const std::string text = paragraph ? paragraph->text() : std::string();
    bool shown = false;
    // The store's generation before and after tells whether an action changed it, a missing
    // registry counting as 0. A click that merely opens the confirmation sends no command and so
    // gives false.
    const std::uint64_t before = state.session.irab ? state.session.irab->store.generation : 0;
    if (!text.empty()) {
        const std::array<std::string, 1> texts = {text};
        if (irab_view_request(texts))
            state.canvas->proofing_unsettled = true;
        const IrabLoaded loaded = irab_view_load(text);
        if (loaded.state == IrabLoadState::Ready && loaded.analysis) {
            shown = irab_learning_host(state, *loaded.analysis, text, focus.off, rtl);
        }
    }
    // An empty paragraph and an analysis that is not ready also leave `shown` false and get this
    // note.
    if (!shown)
        text_line(tr("The analysis has nothing to ask about this sentence."), kNoteSize, palette.text_muted, rtl);
    ImGui::PopID();
    const std::uint64_t after = state.session.irab ? state.session.irab->store.generation : 0;
    return after != before;
}

}
