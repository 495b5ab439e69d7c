/*
 * Reads and writes the tashkeel policy kept in the document, works out which paragraphs a command
 * covers, reports how far the lexicon pack has loaded, and looks after the learning store. The
 * state and policy commands read the policy through one parser, and a change writes both options
 * back as one custom property. The pack state comes through a replaceable function pointer whose
 * default installs the slot's hooks before it queries the slot. The learning store is shared by
 * the sessions of the process, so its mutex has to be held from the loading call until the
 * returned reference is no longer used. The command table at the end ties these handlers, and
 * those for suggesting, applying and removing marks, to their ids and parameters.
 */
#include "engine/cmd/review/tashkeel.h"

#include "base/resource_dir.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "proof/arabic/tashkeel_text.h"
#include "proof/proofing_folders.h"
#include "proof/proofing_generation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace calvera::engine {

void install_lexicon_slot_hooks()
{
    // Later calls, from whichever thread, wait for a running first one and then return without
    // setting the hooks again.
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        // The first hook asks for both folders when the slot calls it, not when it is installed,
        // so the search uses the folders in force at that moment.
        cvgrammar::set_lexicon_slot_hooks(
            {[] { return cvgrammar::find_lexicon_pack_file(base::current_resource_dir(), proof::packs_folder()); }, [] { proof::bump_proofing_generation(); }});
    });
}

namespace {

// The process's lexicon pack, looked for beside the program and beside the installed proofing
// packs; a finished load moves the proofing generation so that marks are drawn again.
LexiconPackState slot_lexicon_pack()
{
    // The hooks go in before the state is asked for, because the first query starts the load and
    // the load needs the hook that finds the file.
    install_lexicon_slot_hooks();
    // The slot reports a plain number; one outside 0 to 3 is shown as Unavailable instead of being
    // cast into the enum.
    switch (cvgrammar::lexicon_pack_state()) {
    case 0: return LexiconPackState::Loading;
    case 1: return LexiconPackState::Ready;
    case 2: return LexiconPackState::ReadyDevelopment;
    case 3: return LexiconPackState::NotInstalled;
    default: return LexiconPackState::Unavailable;
    }
}

// Never null: it starts at the default and the setter swaps null for the default, so readers call
// it unchecked. It is atomic so that a replacement can be set while another thread reads it.
std::atomic<LexiconPackStateFn> g_lexicon_pack_state{slot_lexicon_pack};

}

TashkeelPolicy document_tashkeel_policy(const doc::Document& document)
{
    // The first property whose name matches, ignoring ASCII case, decides; the search ends there,
    // so a later duplicate has no effect.
    for (const doc::CustomProp& prop : *document.customProps) {
        if (base::equals_ignore_ascii_case(prop.name, proof::kTashkeelPropertyName)) {
            const proof::TashkeelOptions options = proof::parse_tashkeel_options(prop.value);
            return {options.keep_shadda, options.case_endings};
        }
    }
    return {};
}

json::Value tashkeel_policy_json(bool keep_shadda, bool case_endings)
{
    // The keys are the ones `tashkeel_set_policy` reads, so this answer can be sent back as its
    // parameters.
    return json::Value::object({{"keepShadda", keep_shadda}, {"caseEndings", case_endings}});
}

Result<TashkeelTarget> tashkeel_target_range(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    // The target holds the paragraph paths of a single story, and `first` and `last` index into
    // them, so a selection across two stories cannot be expressed.
    if (start.story != end.story)
        return tl::make_unexpected(
            CommandError::bad_params("the selection spans more than one part of the document"));
    TashkeelTarget target;
    target.story = start.story;
    target.paths = doc::story_paragraph_paths(session.document, start.story);
    if (target.paths.empty())
        return tl::make_unexpected(CommandError::failed("there is no text"));
    // The empty case has returned above, so the subtraction cannot wrap around.
    const std::size_t last_index = target.paths.size() - 1;
    if (!session.selection.collapsed()) {
        // Gives the path's place among the story's paragraphs, or `otherwise` when it is not
        // listed. The callers pass the widest choice: an unlisted start becomes paragraph 0, an
        // unlisted end the last one.
        const auto index_of = [&](const doc::BlockPath& path, std::size_t otherwise) {
            const auto found = std::find(target.paths.begin(), target.paths.end(), path);
            return found == target.paths.end() ? otherwise : static_cast<std::size_t>(found - target.paths.begin());
        };
        target.first = index_of(start.path, 0);
        // Keeps `last` from falling below `first`: with the start at index 3 and the end found at
        // index 1, both become 3.
        target.last = std::max(target.first, index_of(end.path, last_index));
        target.start = start;
        target.end = end;
    } else {
        // With a bare caret `end` stays unset, which stands for the end of the story, and the
        // range starts at offset 0 of the first paragraph wherever the caret is.
        target.start = doc::Pos{start.story, target.paths.front(), 0};
        target.first = 0;
        target.last = last_index;
    }
    return target;
}

std::optional<std::uint64_t> whole_number_param(const json::Value* value)
{
    if (!value)
        return std::nullopt;
    // Integers are taken as they are, before the floating-point route, since a double cannot hold
    // every whole number above 2^53.
    if (const auto u = value->as_u64())
        return *u;
    // The bounds come before the cast because converting a negative or too large double to an
    // unsigned integer is undefined; 1.8e19 lies just under 2^64. The round trip then rejects
    // fractions: 3.0 gives 3, while 3.5 is cut to 3, no longer matches and gives none. NaN fails
    // the comparisons.
    if (const auto f = value->as_f64(); f && *f >= 0 && *f < 1.8e19 && *f == static_cast<double>(static_cast<std::uint64_t>(*f)))
        return static_cast<std::uint64_t>(*f);
    return std::nullopt;
}

std::optional<std::string> lexicon_provenance(std::string_view identity)
{
    if (identity.empty())
        return std::nullopt;
    // The cut counts characters, not bytes, so it does not split a UTF-8 sequence.
    return "norvel-lex 0.1.0 " + std::string(base::utf8::take_chars(identity, 12));
}

void set_lexicon_pack_state_source(LexiconPackStateFn source)
{
    // Setting null brings back the process's own slot, which is how a substituted source is
    // undone.
    g_lexicon_pack_state.store(source ? source : slot_lexicon_pack);
}

std::string_view lexicon_pack_status_key(LexiconPackState state)
{
    // There is no `default`, so compilers that check enum switches can point out a state added
    // without a text. Unavailable and values outside the enum share the return below.
    switch (state) {
    case LexiconPackState::Loading: return "Ambiguous-word marks: loading language data";
    case LexiconPackState::Ready: return "Ambiguous-word marks: language data loaded";
    case LexiconPackState::ReadyDevelopment: return "Ambiguous-word marks: development language data (not for release)";
    case LexiconPackState::NotInstalled: return "Ambiguous-word marks: language data not installed";
    case LexiconPackState::Unavailable: break;
    }
    return "Ambiguous-word marks: language data unavailable";
}

TashkeelLearningStore& tashkeel_learning_store()
{
    // Built on the first call, with the language making sure that happens once across threads. The
    // store is handed out unlocked; callers take its mutex before touching the other members.
    static TashkeelLearningStore store;
    return store;
}

proof::TashkeelLearning& loaded_tashkeel_learning(TashkeelLearningStore& store)
{
    // The flag is set whatever the opened store contains, so the file is not read again until
    // `unload_tashkeel_learning_store` clears it. If opening throws, the flag stays false and the
    // next call tries again.
    if (!store.loaded) {
        store.learning = proof::open_tashkeel_learning(proof::tashkeel_learning_path());
        store.loaded = true;
    }
    return store.learning;
}

void unload_tashkeel_learning_store()
{
    TashkeelLearningStore& store = tashkeel_learning_store();
    // Waits for a command that is using the store; a reference from `loaded_tashkeel_learning`
    // would otherwise see its contents replaced midway.
    const std::scoped_lock lock(store.mutex);
    store.loaded = false;
    store.learning = {};
}

LexiconPackState current_lexicon_pack_state() { return g_lexicon_pack_state.load()(); }

Result<json::Value> tashkeel_state(Session& session, const json::Value&)
{
    const TashkeelPolicy policy = document_tashkeel_policy(session.document);
    // Asking may itself start the load, so the first call of this command can set the pack
    // loading.
    const LexiconPackState pack = g_lexicon_pack_state.load()();
    std::size_t learned = 0;
    {
        // The inner block holds the lock just long enough to load the store and copy the count;
        // the answer is built after it is released.
        TashkeelLearningStore& store = tashkeel_learning_store();
        const std::scoped_lock lock(store.mutex);
        learned = loaded_tashkeel_learning(store).entries.size();
    }
    // A pack still loading counts as data, so `haveData` is false just for NotInstalled and
    // Unavailable; `statusKey` tells the other states apart.
    const bool have_data = pack == LexiconPackState::Loading || pack == LexiconPackState::Ready ||
                           pack == LexiconPackState::ReadyDevelopment;
    return json::Value::object({{"keepShadda", policy.keep_shadda},
                                {"caseEndings", policy.case_endings},
                                {"hasSelection", !session.selection.collapsed()},
                                {"haveData", have_data},
                                {"statusKey", lexicon_pack_status_key(pack)},
                                {"learned", learned}});
}

Result<json::Value> tashkeel_set_policy(Session& session, const json::Value& params)
{
    // Starting from the stored policy keeps options that are left out: with keepShadda stored as
    // true, sending only caseEndings true gives both true. A value that is not a boolean is passed
    // over without an error.
    TashkeelPolicy policy = document_tashkeel_policy(session.document);
    if (params.is_object()) {
        if (const json::Value* keep = params.get("keepShadda"); keep && keep->is_bool())
            policy.keep_shadda = keep->boolean();
        if (const json::Value* endings = params.get("caseEndings"); endings && endings->is_bool())
            policy.case_endings = endings->boolean();
    }
    doc::set_custom_prop(session.document, proof::kTashkeelPropertyName,
                         proof::tashkeel_options_value({policy.keep_shadda, policy.case_endings}));
    return tashkeel_policy_json(policy.keep_shadda, policy.case_endings);
}

Result<json::Value> tashkeel_forget(Session&, const json::Value&)
{
    TashkeelLearningStore& store = tashkeel_learning_store();
    const std::scoped_lock lock(store.mutex);
    // A true result means the removal failed. The store is loaded first because the deletion works
    // on the loaded object.
    if (proof::delete_tashkeel_learning(loaded_tashkeel_learning(store)))
        return tl::make_unexpected(CommandError::failed("the learning file could not be removed"));
    return json::Value::object({{"learned", 0}});
}

namespace {

constexpr std::string_view kGroup = "Review \u203a Tashkeel";

constexpr std::string_view kSuggestParams = R"({"mode"?: "ambiguous" | "partial" | "full", "poll"?: n, "cancel"?: n, "caseEndings"?: bool})";

// These lists differ from those for suggestions in their first entry: here the lightest mode is
// "minimal", there "ambiguous". Each fallback below names the first entry of its own list.
constexpr std::array<std::string_view, 3> kAutoModes = {"minimal", "partial", "full"};
constexpr std::array<std::string_view, 3> kSuggestModes = {"ambiguous", "partial", "full"};
// A call with poll or cancel asks after a job a full-mode call started.
constexpr ParamSpec kAutoParams[] = {
    {.name = "mode", .type = ParamType::Enum, .fallback = "\"minimal\"", .choices = kAutoModes},
    {.name = "caseEndings", .type = ParamType::Boolean, .description = "whether case endings are marked"},
    {.name = "poll", .type = ParamType::Count, .description = "the job to ask after, full mode only"},
    {.name = "cancel", .type = ParamType::Count, .description = "the job to stop, full mode only"},
};
constexpr ParamSpec kSuggestSpecs[] = {
    {.name = "mode", .type = ParamType::Enum, .fallback = "\"ambiguous\"", .choices = kSuggestModes},
    {.name = "caseEndings", .type = ParamType::Boolean, .description = "whether case endings are suggested"},
    {.name = "poll", .type = ParamType::Count, .description = "the job to ask after"},
    {.name = "cancel", .type = ParamType::Count, .description = "the job to stop"},
};
// The 1000 in this text repeats `kMaxDecisions`, which `tashkeel_apply_choices` enforces; change
// both together.
constexpr ParamSpec kApplyParams[] = {
    {.name = "decisions", .type = ParamType::Array, .required = true,
     .description = "at most 1000 of {story, para, start, end, word, form, action: accepted|rejected|corrected}"}};

constexpr ParamSpec kPolicyParams[] = {
    {.name = "keepShadda", .type = ParamType::Boolean, .description = "left out, stays as it is"},
    {.name = "caseEndings", .type = ParamType::Boolean, .description = "left out, stays as it is"},
};
constexpr ParamSpec kRemoveParams[] = {
    {.name = "keepShadda", .type = ParamType::Boolean, .description = "left out, the option's setting"}};

// The flag after the handler is true for the commands that change the document. Forgetting has
// false because it touches the learning store alone. The list and open entries share one handler
// and differ in the shortcut and in how a refusal is reported.
constexpr std::array kCommands = {
    CommandSpec{"review.tashkeelAuto", "Auto Apply Tashkeel", kGroup, "",
                R"({"mode"?: "minimal" | "partial" | "full" (default minimal), "caseEndings"?: bool, "poll"?: n, "cancel"?: n})",
                always_available, tashkeel_auto, true, {}, declare_params(kAutoParams)},
    CommandSpec{"review.tashkeelState", "Tashkeel State", kGroup, "", "{}", always_available, tashkeel_state, false,
                {}, kNoParams},
    CommandSpec{"review.tashkeelPolicy", "Tashkeel Options", kGroup, "",
                R"({"keepShadda"?: bool, "caseEndings"?: bool})", always_available, tashkeel_set_policy, true, {},
                declare_params(kPolicyParams)},
    CommandSpec{"review.tashkeelRemove", "Remove All Tashkeel", kGroup, "", R"({"keepShadda"?: bool})",
                always_available, tashkeel_remove_marks, true, {}, declare_params(kRemoveParams)},
    CommandSpec{"review.tashkeelSuggest", "Suggest Tashkeel Marks (List)", kGroup, "", kSuggestParams, always_available,
                tashkeel_suggest, false, {}, declare_params(kSuggestSpecs)},
    // Run from its shortcut, a refusal is said where the writer looks.
    CommandSpec{"review.tashkeelOpen", "Suggest Tashkeel Marks", kGroup, "Mod+Alt+K", kSuggestParams, always_available,
                tashkeel_suggest, false, CommandTraits{.reports_refusal = true}, declare_params(kSuggestSpecs)},
    CommandSpec{"review.tashkeelApply", "Apply Tashkeel Choices", kGroup, "",
                R"({"decisions": [{"story", "para": n, "start": n, "end": n, "word": string, "form": string, "action": "accepted" | "rejected" | "corrected"}]})",
                always_available, tashkeel_apply_choices, true, {}, declare_params(kApplyParams)},
    CommandSpec{"review.tashkeelForget", "Reset What Calvera Learned", kGroup, "", "{}", always_available,
                tashkeel_forget, false, {}, kNoParams},
};

}

// The span points at a constant with static storage, so it stays valid for the life of the
// process.
std::span<const CommandSpec> tashkeel_commands() { return kCommands; }

}
