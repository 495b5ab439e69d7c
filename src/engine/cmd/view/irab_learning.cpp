/*
 * Lets a user's choice between two grammatical readings be learnt, forgotten and undone, and keeps
 * the session state those commands share. A pick is judged against the registered analysis, so
 * registration has to come first, and it is accepted only while the paragraph still has the text
 * that was analysed. The learning commands change a copy of the store, which is written to the
 * attached file, if there is one, before it replaces the store in memory. Sentences are named by a
 * hash of normalised text, so that differences in vowel marks or spacing do not matter.
 */
#include "engine/cmd/view/irab_learning.h"

#include "base/case_map.h"
#include "base/settings_paths.h"
#include "base/user_data_folder.h"
#include "base/sha256.h"
#include "base/try.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "engine/session.h"

#include <set>

namespace calvera::engine {

namespace irab = cvgrammar::irab;

namespace {

// Hashes the bytes exactly as they stand. Unlike the sentence key, this changes with a single
// vowel mark or space, which is what lets a pick notice that its paragraph was edited.
std::string digest(std::string_view text)
{
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Tells which scalars leave no trace in a sentence key. Scalars in the gaps between the ranges,
// such as U+06DD or U+06E5, stay in the key. Moving a bound changes the keys of texts that hold
// the affected scalars, so picks learnt under their old keys would no longer match.
bool dropped_from_key(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x061C || c == 0x0640 ||
           (c >= 0x08CA && c <= 0x08FF) || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 ||
           c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

CommandError bad(std::string_view text) { return CommandError::bad_params(std::string(text)); }

// Every member must be one of the command's keys.
[[nodiscard]] Result<const json::Object*> learning_params(const json::Value& params, std::initializer_list<std::string_view> keys)
{
    const json::Object* members = params.as_object();
    if (!members)
        return tl::make_unexpected(bad("expected object"));
    for (const json::Member& member : *members) {
        if (std::find(keys.begin(), keys.end(), member.key) == keys.end())
            return tl::make_unexpected(bad("unknown learning parameter"));
    }
    return members;
}

// The copy is kept only once its file holds it, so the store in memory never claims a pick that
// a restart would lose.
[[nodiscard]] Result<void> commit_irab_store(IrabRegistry& registry, irab::IrabLearningStore copy)
{
    // A failed save returns before the assignment below, so the registry keeps its old store and
    // generation.
    if (registry.file) {
        auto saved = irab::save_irab_learning(copy, *registry.file);
        if (!saved)
            return tl::make_unexpected(CommandError::failed("could not save I'rab learning: " + saved.error()));
    }
    registry.store = std::move(copy);
    return {};
}

json::Value change_answer(bool changed, const IrabRegistry& registry)
{
    return json::Value::object({{"changed", changed}, {"generation", registry.store.generation}});
}

}

IrabRegistry& irab_registry(Session& session)
{
    if (!session.irab)
        session.irab = std::make_shared<IrabRegistry>();
    return *session.irab;
}

std::string sentence_key_of(std::string_view text)
{
    // Decomposing comes first, so that a letter with a built-in mark splits into the letter and a
    // mark that can be dropped. Alef with hamza above, U+0623, becomes U+0627 and U+0654; the
    // second falls in a dropped range, so the word gets the same key as one written with plain
    // alef.
    const std::string decomposed = base::unicode_nfd(text);
    std::string out;
    bool space_due = false;
    for (std::size_t i = 0; i < decomposed.size();) {
        const auto d = base::utf8::decode(decomposed, i);
        const std::string_view raw = std::string_view(decomposed).substr(i, d.length);
        i += d.length;
        if (dropped_from_key(d.scalar))
            continue;
        if (base::is_unicode_whitespace(d.scalar)) {
            // A space is only noted here and written before the next kept scalar, and not at all
            // while the key text is still empty. Leading and trailing white space therefore vanish
            // and a run counts once: "  a   b " gives "a b".
            space_due = space_due || !out.empty();
            continue;
        }
        if (space_due) {
            out += ' ';
            space_due = false;
        }
        // Alef wasla has no decomposition, so the step above leaves it whole and it has to be
        // replaced by hand.
        if (d.scalar == 0x0671)
            out += base::utf8::encode(0x0627);
        else
            out.append(raw);
    }
    return digest(out);
}

tl::expected<void, std::string> register_irab_analysis(IrabRegistry& registry, doc::StoryRef story, const doc::BlockPath& path,
                                                      std::string_view text, std::vector<irab::IrabOpenPair> pairs)
{
    if (pairs.size() > kIrabMaxOpenPairs)
        return tl::make_unexpected(std::string("too many open pairs"));
    const std::string key = sentence_key_of(text);
    // These views point into the strings of `pairs`, so the set must not be used once `pairs` has
    // been moved into the registry below.
    std::set<std::string_view> ids;
    for (const irab::IrabOpenPair& pair : pairs) {
        if (auto fault = irab::validate_open_pair(pair))
            return tl::make_unexpected(std::move(*fault));
        // Each pair must carry the key of this very text, and an id may occur once, since a pick
        // finds its pair by key and id together.
        if (pair.sentence_key != key || !ids.insert(pair.pair_id).second)
            return tl::make_unexpected(std::string("mismatched or duplicate open pair"));
    }
    registry.story = story;
    registry.path = path;
    registry.text_digest = digest(text);
    registry.sentence_key = key;
    registry.pairs = std::move(pairs);
    return {};
}

tl::expected<void, std::string> attach_irab_learning_file(IrabRegistry& registry, const std::string& path)
{
    auto store = irab::load_irab_learning(path);
    if (!store)
        return tl::make_unexpected(store.error());
    registry.store = std::move(*store);
    registry.file = path;
    // Pairs registered before the load are dropped, so a pick is refused until an analysis is
    // registered again.
    registry.story.reset();
    registry.path.clear();
    registry.text_digest.clear();
    registry.sentence_key.clear();
    registry.pairs.clear();
    return {};
}

std::string irab_learning_path()
{
    const std::optional<std::string> folder = base::user_data_folder();
    return folder ? base::join_path(*folder, irab::kIrabLearningFileName) : std::string();
}

Result<json::Value> irab_pick(Session& session, const json::Value& params)
{
    const json::Object* members = TRY(learning_params(params, {"sentence_key", "pair_id", "candidate"}));
    const json::Value* key = members->get("sentence_key");
    if (!key || !key->is_string())
        return tl::make_unexpected(bad("sentence_key must be a string"));
    const json::Value* id = members->get("pair_id");
    if (!id || !id->is_string())
        return tl::make_unexpected(bad("pair_id must be a string"));
    const json::Value* candidate = members->get("candidate");
    // A negative or fractional index is refused before any lookup; 2 and above only once the pair
    // is known, so that a stale pick says why first.
    if (!candidate || !candidate->is_u64())
        return tl::make_unexpected(bad("candidate must be index 0 or 1"));

    IrabRegistry& registry = irab_registry(session);
    if (!registry.story)
        return tl::make_unexpected(bad("no registered analysis"));
    // The registration holds a place, not a pointer, so the paragraph is looked up anew; the
    // digest below then catches a different text at that place.
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, *registry.story, registry.path);
    if (!paragraph)
        return tl::make_unexpected(bad("analysis paragraph no longer exists"));
    if (registry.text_digest.empty() || digest(paragraph->text()) != registry.text_digest)
        return tl::make_unexpected(bad("stale analysis"));
    const auto pair = std::find_if(registry.pairs.begin(), registry.pairs.end(), [&](const irab::IrabOpenPair& p) {
        return p.pair_id == id->str() && p.sentence_key == key->str();
    });
    if (pair == registry.pairs.end())
        return tl::make_unexpected(bad("unknown registered sentence/pair"));
    if (candidate->u64() > 1)
        return tl::make_unexpected(bad("candidate must be index 0 or 1"));
    // Turns the chosen noun into the assignment that makes it the subject. With candidates {4, 6},
    // candidate 1 is token 6; if assignment 0 gives "Fail" to 4 and assignment 1 gives it to 6,
    // the loop stops at 1. Reaching the end means that no assignment makes this noun the subject.
    const std::uint64_t token = pair->candidates[candidate->u64()];
    std::size_t assignment = 0;
    while (assignment < pair->assignments.size()) {
        const auto role = pair->assignments[assignment].find(token);
        if (role != pair->assignments[assignment].end() && role->second == "Fail")
            break;
        ++assignment;
    }
    if (assignment == pair->assignments.size())
        return tl::make_unexpected(bad("candidate has no registered subject assignment"));

    irab::IrabLearningStore copy = registry.store;
    if (auto learned = irab::learn_irab_choice(copy, *pair, assignment); !learned)
        return tl::make_unexpected(bad(learned.error()));
    TRY(commit_irab_store(registry, std::move(copy)));
    return json::Value::object({
        {"assignment", assignment},
        {"candidate", candidate->u64()},
        {"generation", registry.store.generation},
        {"pair_id", id->str()},
        {"sentence_key", key->str()},
        {"status", "user-override"},
    });
}

Result<json::Value> irab_forget(Session& session, const json::Value& params)
{
    const json::Object* members = TRY(learning_params(params, {"scope", "sentence_key", "confirmed"}));
    if (const json::Value* confirmed = members->get("confirmed"); confirmed && !(confirmed->is_bool() && confirmed->boolean()))
        return tl::make_unexpected(bad("confirmed must be true when supplied"));
    const json::Value* scope = members->get("scope");
    const json::Value* given_key = members->get("sentence_key");
    const bool all = scope && scope->is_string() && scope->str() == "all";
    const bool sentence = scope && scope->is_string() && scope->str() == "sentence";
    if ((!all && !sentence) || (all && given_key))
        return tl::make_unexpected(bad("scope must be sentence or all"));

    IrabRegistry& registry = irab_registry(session);
    irab::IrabLearningStore copy = registry.store;
    bool changed = false;
    if (sentence) {
        std::string key;
        if (given_key) {
            if (!given_key->is_string())
                return tl::make_unexpected(bad("sentence_key must be a hash"));
            key = given_key->str();
        } else {
            // Without a key the sentence is the paragraph that holds the selection's focus. Its
            // key is worked out from the current text, so no registered analysis is needed.
            const doc::Pos& focus = session.selection.focus;
            const doc::Paragraph* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
            if (!paragraph)
                return tl::make_unexpected(bad("no current sentence"));
            key = sentence_key_of(paragraph->text());
        }
        if (!irab::is_lower_sha256(key))
            return tl::make_unexpected(bad("sentence_key must be a lower-case SHA256"));
        changed = irab::forget_irab_learning_for(copy, key);
    } else {
        changed = irab::forget_all_irab_learning(copy);
    }
    TRY(commit_irab_store(registry, std::move(copy)));
    return change_answer(changed, registry);
}

Result<json::Value> irab_undo_pick(Session& session, const json::Value& params)
{
    // The empty list of keys refuses any member, while an empty object passes.
    TRY(learning_params(params, {}));
    IrabRegistry& registry = irab_registry(session);
    irab::IrabLearningStore copy = registry.store;
    const bool changed = irab::undo_irab_learning(copy);
    TRY(commit_irab_store(registry, std::move(copy)));
    return change_answer(changed, registry);
}

}
