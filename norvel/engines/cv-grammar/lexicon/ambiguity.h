#pragma once

#include "engines/cv-grammar/lexicon/marks.h"
#include "engines/cv-grammar/lexicon/pack_reading.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The judgement of a word's readings: readings that differ only in their ending merged, priors
// turned into probabilities, the likely readings kept with the marks that tell them apart, and a
// verdict on whether the bare word is worth flagging. Pure: it reads only its arguments.
namespace calvera::cvgrammar {

struct AmbiguityPolicy {
    std::optional<float> min_margin = 0.3F;  // a best reading ahead of the second by more is clear
    std::uint64_t min_readings = 2;
    std::uint64_t max_groups_without_priors = 2;
    std::uint64_t min_marked_readings = 2;
    std::uint64_t min_stem_letters = 3;
    float settled_probability = 0.8F;
    float min_probability = 0.2F;
    bool strip_final_marks = true;
    bool closed_class_rule = true;
    bool drop_verbs_after_article = true;
    bool same_pos_rule = true;
    bool operator==(const AmbiguityPolicy&) const = default;
};

struct JudgeContext {
    std::uint64_t prefix_letters = 0;  // letters of the prefix stripped before the lookup
    const std::set<std::string>* closed_pos = nullptr;  // the pack's closed word classes, when it has them
    bool article_prefix = false;  // the stripped prefix ends with the article
    bool priors_none = false;     // the pack carries no usable priors
};

// One distinct form while readings are merged; the representative's prior is the group's sum.
struct ReadingGroup {
    PackReading reading;
    double max_prior = 0.0;
    std::string key;
};

struct WordReading {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> lexeme_id;
    std::optional<std::int64_t> form_id;
    std::optional<std::int64_t> best_mark_pos;  // never negative
    std::string vocalized;
    std::string pos;
    std::string gloss_en;
    std::vector<MarkAt> marks;  // the distinguishing marks, letters counted in the surface word
    std::optional<std::string> best_mark;
    float probability = 0.0F;
    bool operator==(const WordReading&) const = default;
};

enum class ReadingVerdict : std::uint8_t { Ambiguous = 0, Clear = 1, Unsure = 2 };

struct WordReadings {
    std::string surface;
    std::string skeleton;
    std::string lookup_skeleton;
    std::vector<WordReading> readings;  // at most six, best first
    std::uint64_t prefix_letters = 0;
    std::uint64_t dropped_count = 0;  // filtered out, or below the probability floor
    float top_probability = 0.0F;
    bool uniform_priors = false;
    bool priors_complete = false;
    ReadingVerdict verdict = ReadingVerdict::Clear;
    bool operator==(const WordReadings&) const = default;
};

inline constexpr std::size_t kMaxKeptReadings = 6;

[[nodiscard]] std::vector<PackReading> filter_judged_readings(const std::vector<PackReading>& readings, const AmbiguityPolicy& policy,
                                                              bool article_prefix);
[[nodiscard]] bool readings_share_pos(const std::vector<WordReading>& readings);
// None only for an empty list; a list whose readings are all dropped still gives a record.
[[nodiscard]] std::optional<WordReadings> judge_readings(std::string_view surface, std::string_view skeleton, std::string_view lookup_skeleton,
                                                         const JudgeContext& context, const AmbiguityPolicy& policy,
                                                         const std::vector<PackReading>& readings);

}
