#pragma once

// What the user decided when reviewing proposed vowel marks, kept on this computer in
// "tashkeel-learning.json": under each word's letter skeleton, every form the user dealt with and
// how often it was accepted, rejected or typed as the correction. The review rows prefer confirmed
// forms and offer typed ones from it. The functions here lock nothing; the one store of the
// process is guarded by its owner.

#include <tl/expected.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace calvera::proof {

struct FormCounts {
    std::uint32_t accepted = 0;
    std::uint32_t rejected = 0;
    std::uint32_t corrected = 0;
    friend bool operator==(const FormCounts&, const FormCounts&) = default;
};

// Skeleton, then form, both in byte order.
using TashkeelEntries = std::map<std::string, std::map<std::string, FormCounts>>;

// As one byte: any value other than 0 and 1 counts as a correction.
enum class TashkeelAction : std::uint8_t { Accepted = 0, Rejected = 1, Corrected = 2 };

inline constexpr std::string_view kTashkeelLearningFormat = "calvera-tashkeel-learning-1";
inline constexpr std::uint32_t kMaxLearnedCount = 1'000'000;
inline constexpr std::size_t kMaxLearnedSkeletons = 20'000;
inline constexpr std::size_t kMaxFormsPerSkeleton = 12;
inline constexpr std::size_t kMaxLearnedFormChars = 48;

struct TashkeelLearning {
    std::filesystem::path path;
    TashkeelEntries entries;
};

// "tashkeel-learning.json" in the per-user data folder (base::user_data_folder); empty when there
// is no usable one, and nothing is then written.
[[nodiscard]] std::filesystem::path tashkeel_learning_path();
// Never fails: a file that is missing or does not load gives an empty store at that path.
[[nodiscard]] TashkeelLearning open_tashkeel_learning(const std::filesystem::path& path);
[[nodiscard]] tl::expected<TashkeelEntries, std::string> load_tashkeel_learning(std::string_view bytes);
// Counts one decision; the entries change only when it is counted.
[[nodiscard]] bool count_tashkeel_choice(TashkeelEntries& entries, std::string_view word, std::string_view form,
                                         TashkeelAction action);
// Counts the decision and rewrites the file through a temporary beside it; true when both
// happened. A failed write leaves the entries as they were before.
[[nodiscard]] bool save_tashkeel_learning(TashkeelLearning& store, std::string_view word, std::string_view form,
                                          TashkeelAction action);
[[nodiscard]] std::string tashkeel_learning_to_json(const TashkeelEntries& entries);
// Empties the entries, then removes the file; a missing file is no error.
[[nodiscard]] std::error_code delete_tashkeel_learning(TashkeelLearning& store);

// One reviewed decision as the local feedback store files it.
struct TashkeelFeedbackSample {
    std::string skeleton;
    std::string form;
    std::string label;
    std::optional<std::string> note;
    TashkeelAction action = TashkeelAction::Accepted;
};

struct FeedbackItem {
    std::string key;
    std::string skeleton;
    std::string value;
    std::string kind;
    std::string area;
    friend bool operator==(const FeedbackItem&, const FeedbackItem&) = default;
};

// None when the form does not keep the word's letters or is not a form the store would count.
[[nodiscard]] std::optional<TashkeelFeedbackSample> tashkeel_feedback_sample(std::string_view word,
                                                                             std::string_view form,
                                                                             TashkeelAction action,
                                                                             std::string_view label,
                                                                             std::optional<std::string_view> note);
[[nodiscard]] std::vector<FeedbackItem> tashkeel_feedback_items(const TashkeelFeedbackSample& sample);

}
