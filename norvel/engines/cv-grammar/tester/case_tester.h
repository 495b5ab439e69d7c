#pragma once

#include "json/value.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The case-ending tester: the i'rab endings of the Arabic words of one paragraph checked sentence by
// sentence, and the fully vowelled form of a word proposed where the role analysis and the readings
// data agree on its ending. Reads files only; never the document.
namespace calvera::cvgrammar::tester {

inline constexpr std::size_t kMaxTesterBytes = 32768;
inline constexpr std::size_t kMaxTesterTokens = 500;

struct TesterToken {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
};

// A refusal of the text, as the command shows it: "bad parameters: …" or a bare message.
struct TesterError {
    bool bad_params = false;
    std::string message;
    [[nodiscard]] std::string display() const { return bad_params ? "bad parameters: " + message : message; }
};

// The runs of characters that are not white space, each found from the end of the one before.
[[nodiscard]] tl::expected<std::vector<TesterToken>, TesterError> tester_sentence_tokens(std::string_view text);
// Fewer than half of the text's words carry a vowel mark (false without words).
[[nodiscard]] bool text_lacks_harakat(std::string_view text);
// The case marks the word ends in, last first; the alef written after a tanwin fath is not one.
[[nodiscard]] std::vector<char32_t> trailing_case_marks(std::string_view word);

// The pack this build ships with, as the tester accepts it: its size in bytes and its SHA-256
// digest in 64 lower-case hexadecimal digits. Other readers of the same pack pin it alike.
struct ShippedPackPin {
    std::uint64_t size = 0;
    std::string_view sha256;
};
[[nodiscard]] ShippedPackPin shipped_case_pack_pin();
// The data digest of the readings data set this build makes, and the one the tester accepts: the
// same unless the build was given another data set's digest.
[[nodiscard]] std::string_view built_readings_data_hash();
[[nodiscard]] std::string_view shipped_readings_data_hash();

// Where the worker looks for its data, and what it accepts there.
struct TesterSources {
    std::vector<std::string> pack_candidates;  // in order; the first regular file is the pack
    std::string pack_sha256;
    std::uint64_t pack_size = 0;
    std::vector<std::string> readings_candidates;  // readings data set "db" folders, in order
    std::string readings_sha256;
};
// The sources of this installation: beside the program's resources, beside the proofing packs and
// in the user's data folder, with the digests of the data shipped with the build.
[[nodiscard]] TesterSources installed_tester_sources(const std::optional<std::string>& resource_dir,
                                                     const std::optional<std::string>& packs_folder);

// The tester's result object over the whole text, or the text of its refusal.
[[nodiscard]] tl::expected<json::Value, std::string> tester_case_worker(const std::string& text, const TesterSources& sources);

}
