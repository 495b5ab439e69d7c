#pragma once

#include "engines/cv-grammar/lexicon/pack.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The process's one Arabic lexicon pack ("ar-core.pack"): where it is looked for, its load on a
// background thread, the load states, a bounded wait, and the shared handle readers use.
namespace calvera::cvgrammar {

enum class LexiconState : std::uint8_t { NotStarted = 0, Loading = 1, Ready = 2, NotInstalled = 3, Unavailable = 4 };

inline constexpr std::string_view kLexiconPackFileName = "ar-core.pack";

// The first of "RESOURCES/proofing/lex/ar-core.pack" and "lex/ar-core.pack" beside the installed
// proofing packs folder that names a regular file (links followed).
[[nodiscard]] std::optional<std::string> find_lexicon_pack_file(const std::optional<std::string>& resource_dir,
                                                                const std::optional<std::string>& packs_folder);

// What the slot needs from the program around it: where to look for the pack, and whom to tell when
// a load has ended (the proofing generation). Set before the first query; a slot without a locator
// finds no pack.
struct LexiconSlotHooks {
    std::function<std::optional<std::string>()> locate;
    std::function<void()> loaded;
};
void set_lexicon_slot_hooks(LexiconSlotHooks hooks);
// Forgets the loaded pack and the state, so that the next query looks for the pack again (after a
// pack was installed or removed). Readers holding a handle keep their pack.
void reset_lexicon_slot();

void ensure_lexicon_pack_loading();
// 0 loading or not started, 1 loaded, 2 loaded development pack, 3 not installed, 4 unavailable.
[[nodiscard]] std::uint8_t lexicon_pack_state();
// True unless a load is in progress while the pack is wanted.
[[nodiscard]] bool lexicon_pack_ready(bool wanted);
// Waits at most two seconds (monotonic clock) while a wanted pack is loading.
void wait_for_lexicon_pack(bool wanted);
[[nodiscard]] std::shared_ptr<LexiconPack> shared_lexicon_pack();

struct LexiconForm {
    std::int64_t form_id = 0;
    std::int64_t lexeme_id = 0;
    std::string pack_text;
};
// Waits for the pack like `wait_for_lexicon_pack`, unconditionally; the one form with this surface.
[[nodiscard]] std::optional<LexiconForm> lexicon_form_for_word(std::string_view surface);

}
