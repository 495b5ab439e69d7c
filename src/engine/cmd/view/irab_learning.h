#pragma once

// The session's side of the user's i'rab picks: the learnt store with the path of its file, and
// the analysis the i'rab panel last registered, whose open pairs "irab.pick" settles. The panel
// fills it; the learning commands read and change it.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "engines/cv-grammar/irab/learning.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::size_t kIrabMaxOpenPairs = 128;

struct IrabRegistry {
    cvgrammar::irab::IrabLearningStore store;
    // None: changes live in memory only.
    std::optional<std::string> file;
    // Where the registered paragraph was; none when nothing is registered.
    std::optional<doc::StoryRef> story;
    doc::BlockPath path;
    std::string text_digest;
    std::string sentence_key;
    std::vector<cvgrammar::irab::IrabOpenPair> pairs;
};

// The session's registry, made empty on first use.
[[nodiscard]] IrabRegistry& irab_registry(Session& session);

// The key the picks name a sentence by: the SHA-256 of the text decomposed, without its vowel
// marks, tatweel and invisible controls, alef wasla written as alef and white space runs made one
// space. A text and its vowelled form share a key.
[[nodiscard]] std::string sentence_key_of(std::string_view text);

// Replaces the registration; fails with "too many open pairs", a pair's validation text or
// "mismatched or duplicate open pair", keeping the previous registration.
[[nodiscard]] tl::expected<void, std::string> register_irab_analysis(IrabRegistry& registry, doc::StoryRef story,
                                                                     const doc::BlockPath& path, std::string_view text,
                                                                     std::vector<cvgrammar::irab::IrabOpenPair> pairs);
// Loads the store from `path` and keeps both; clears the registration. On failure nothing changes.
[[nodiscard]] tl::expected<void, std::string> attach_irab_learning_file(IrabRegistry& registry, const std::string& path);

// In the per-user data folder, beside the tashkeel learning file; empty without a usable one.
[[nodiscard]] std::string irab_learning_path();

// The handlers of "irab.pick", "irab.forget" and "irab.undoPick".
[[nodiscard]] Result<json::Value> irab_pick(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> irab_forget(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> irab_undo_pick(Session& session, const json::Value& params);

}
