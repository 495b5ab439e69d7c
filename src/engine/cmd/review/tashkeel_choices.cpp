// The tashkeel command that writes the forms the user chose in a review, and teaches the learning
// store what was chosen.

#include "engine/cmd/review/tashkeel_review_internal.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"
#include "proof/arabic/tashkeel_learning.h"
#include "proof/arabic/tashkeel_text.h"

#include <algorithm>

namespace calvera::engine {

namespace tashkeel_review {

// A missing member and one that is not a string both give an empty view. The view points into
// `object`, so it must be copied if it is to outlive it.
std::string_view text_member(const json::Value& object, std::string_view key)
{
    const json::Value* value = object.get(key);
    return value && value->is_string() ? value->str() : std::string_view();
}

// Gives the paragraph's path if `word` still stands at exactly these byte offsets, and none
// otherwise. The caller counts none as a stale choice, not as an error, since the document may
// have been edited after the review was made.
std::optional<doc::BlockPath> word_in_place(const Session& session, doc::StoryRef story, const std::vector<doc::BlockPath>& paths,
                                       std::uint64_t para, std::uint64_t start, std::uint64_t end, std::string_view word)
{
    if (para >= paths.size())
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, story, paths[para]);
    if (!paragraph)
        return std::nullopt;
    const std::string& text = paragraph->text();
    // The order of the tests matters: with start 4 and end 2 the length below would wrap around,
    // and an offset past the text must not reach the boundary tests. Offsets inside a UTF-8
    // sequence are refused too, as an edit there would split a character.
    if (start > end || end > text.size() || !base::utf8::is_char_boundary(text, start) || !base::utf8::is_char_boundary(text, end))
        return std::nullopt;
    // Compared byte for byte, so a mark added to the word since, or text inserted before it that
    // shifts its offsets, makes the choice stale.
    if (std::string_view(text).substr(start, end - start) != word)
        return std::nullopt;
    // A word touching one of these spans is refused. The ranges are half open: a word at 5 to 9 is
    // clear of a span starting at 9 but not of one starting at 8.
    for (const proof::TextRange& kept : proof::tashkeel_word_spans(text))
        if (kept.start < end && start < kept.end)
            return std::nullopt;
    return paths[para];
}

std::string words(std::size_t n) { return std::to_string(n) + " word" + (n == 1 ? "" : "s"); }

}

namespace {

using tashkeel_review::text_member;
using tashkeel_review::word_in_place;
using tashkeel_review::words;

// Checked before any decision is read. It also bounds the overlap search, which compares each
// choice with the edits gathered so far.
constexpr std::size_t kMaxDecisions = 1000;

tl::unexpected<CommandError> bad(std::string text) { return tl::make_unexpected(CommandError::bad_params(std::move(text))); }

}

// Works in two passes: all decisions are read and checked first, so a malformed one refuses the
// whole call with nothing changed or learnt. After that a choice that no longer fits is only
// counted as stale, and the others go ahead.
Result<json::Value> tashkeel_apply_choices(Session& session, const json::Value& params)
{
    const json::Value* decisions = params.get("decisions");
    if (!decisions || !decisions->is_array())
        return bad("`decisions` must be an array");
    if (decisions->as_array()->size() > kMaxDecisions)
        return bad("too many decisions");

    struct Decision {
        std::uint64_t para, start, end;
        std::string word, form;
        proof::TashkeelAction action;
    };
    std::vector<Decision> read;
    std::optional<doc::StoryRef> story;
    for (const json::Value& d : *decisions->as_array()) {
        if (!d.is_object())
            return bad("bad `story`");
        const json::Value* story_value = d.get("story");
        const std::optional<doc::StoryRef> this_story = story_value ? story_from_json(*story_value) : std::nullopt;
        if (!this_story)
            return bad("bad `story`");
        // The first decision sets the story and the rest must name the same one, because the edits
        // are applied as one batch to a single story.
        if (!story)
            story = this_story;
        else if (*story != *this_story)
            return bad("the choices span more than one part of the document");
        const auto para = whole_number_param(d.get("para"));
        if (!para)
            return bad("bad `para`");
        const auto start = whole_number_param(d.get("start"));
        if (!start)
            return bad("bad `start`");
        const auto end = whole_number_param(d.get("end"));
        if (!end)
            return bad("bad `end`");
        const json::Value* word = d.get("word");
        if (!word || !word->is_string())
            return bad("bad `word`");
        const std::string_view action = text_member(d, "action");
        proof::TashkeelAction kind{};
        if (action == "accepted")
            kind = proof::TashkeelAction::Accepted;
        else if (action == "rejected")
            kind = proof::TashkeelAction::Rejected;
        else if (action == "corrected")
            kind = proof::TashkeelAction::Corrected;
        else
            return bad("bad `action`");
        // A missing `form` is not refused here; it becomes an empty string and is left to the
        // skeleton comparison in the second pass.
        read.push_back({*para, *start, *end, std::string(word->str()), std::string(text_member(d, "form")), kind});
    }

    std::size_t accepted = 0, rejected = 0, corrected = 0, stale = 0, learned = 0;
    // Carries the paragraph index beside the edit, whose positions hold a path instead, so that
    // edits can be sorted and compared by number.
    struct Keyed {
        std::uint64_t para, start;
        TashkeelEdit edit;
    };
    std::vector<Keyed> edits;
    std::vector<std::pair<std::size_t, proof::TashkeelAction>> lessons;  // decision index, kind
    std::optional<doc::Pos> caret;
    // `story` is unset only when the array is empty, and then the loop does not run, so its
    // dereferences below hold. The paths are read once because the document is not changed until
    // all choices are gathered.
    const std::vector<doc::BlockPath> paths = story ? doc::story_paragraph_paths(session.document, *story) : std::vector<doc::BlockPath>{};
    for (std::size_t i = 0; i < read.size(); ++i) {
        const Decision& d = read[i];
        // A rejection writes nothing, so its place in the document is not checked. One whose form
        // does not match the word's letters is dropped without being counted as rejected or stale.
        if (d.action == proof::TashkeelAction::Rejected) {
            if (proof::compare_letter_skeletons(d.word, d.form)) {
                lessons.emplace_back(i, d.action);
                ++rejected;
            }
            continue;
        }
        const auto place = word_in_place(session, *story, paths, d.para, d.start, d.end, d.word);
        // The same word sent twice would be written twice over one range: the second counts as stale.
        const bool overlapping = std::any_of(edits.begin(), edits.end(), [&](const Keyed& k) {
            // Half-open ranges again: 0 to 5 and 5 to 9 in one paragraph may both be written,
            // while 0 to 5 and 3 to 9 may not. The one sent first wins.
            return k.para == d.para && k.start < d.end && d.start < k.edit.end.off;
        });
        if (!place || overlapping || !proof::compare_letter_skeletons(d.word, d.form)) {
            ++stale;
            continue;
        }
        const doc::Pos from{*story, *place, d.start};
        edits.push_back({d.para, d.start, TashkeelEdit{from, doc::Pos{*story, *place, d.end}, d.form}});
        // The caret goes to the first usable choice in the order sent, which need not be the first
        // in the document: choices for paragraph 3 and then 1 leave it in paragraph 3.
        if (!caret)
            caret = from;
        lessons.emplace_back(i, d.action);
        ++(d.action == proof::TashkeelAction::Accepted ? accepted : corrected);
    }
    if (!edits.empty()) {
        // `apply_tashkeel_edits` needs ascending order, but decisions may arrive in any. Paragraph
        // and start pairs (2,10), (0,4), (2,3) become (0,4), (2,3), (2,10).
        std::stable_sort(edits.begin(), edits.end(), [](const Keyed& a, const Keyed& b) {
            return std::tie(a.para, a.start) < std::tie(b.para, b.start);
        });
        std::vector<TashkeelEdit> ordered;
        ordered.reserve(edits.size());
        for (Keyed& k : edits)
            ordered.push_back(std::move(k.edit));
        // Returning here comes before the lessons are saved, so when the edits are refused nothing
        // is learnt, not even from the rejections.
        if (auto applied = apply_tashkeel_edits(session, *story, ordered, *caret); !applied)
            return tl::make_unexpected(applied.error());
    }
    for (const auto& [index, kind] : lessons) {
        TashkeelLearningStore& store = tashkeel_learning_store();
        const std::scoped_lock lock(store.mutex);
        // A lesson that cannot be saved does not fail the command, as the document has already
        // been changed; `learned` is then lower than the sum of the other three counts. The lock
        // is taken anew for each lesson, so other sessions can use the store in between.
        if (proof::save_tashkeel_learning(loaded_tashkeel_learning(store), read[index].word, read[index].form, kind))
            ++learned;
    }
    // The edits were moved from above, but the vector keeps its length, which is all that is read
    // here.
    const std::size_t changed = edits.size();
    // Rejections alone also end in this first message. With 3 edits and 1 stale choice the last
    // branch says "Added tashkeel to 3 words; 1 changed in the meantime and was skipped."
    if (changed == 0 && stale == 0)
        session.status_message = "Nothing was changed.";
    else if (stale == 0)
        session.status_message = "Added tashkeel to " + words(changed) + ". Check each one.";
    else
        session.status_message = "Added tashkeel to " + words(changed) + "; " + std::to_string(stale) + " changed in the meantime and " +
                                 (stale == 1 ? "was" : "were") + " skipped.";
    return json::Value::object({{"changed", changed},
                                {"accepted", accepted},
                                {"rejected", rejected},
                                {"corrected", corrected},
                                {"stale", stale},
                                {"learned", learned}});
}

}
