#pragma once

// Full tashkeel: the diacritization network's review of up to 32 paragraphs, run as a background
// job that the caller starts, polls and cancels through one command. The pass reads copies of the
// paragraphs only; its rows name the words that "review.tashkeelApply" may later change.

#include "doc/story.h"
#include "engine/command_error.h"
#include "engines/cv-grammar/tashkeel/model_files.h"
#include "json/value.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::engine {

struct Session;

// One paragraph handed to a job: its whole text and the reviewed range of it.
struct CattPassage {
    std::string text;
    doc::StoryRef story;
    std::uint64_t para = 0;
    std::uint64_t start = 0;
    std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
};

inline constexpr std::size_t kCattMaxPassages = 32;
// The case-ending tester's rows a finished review carries at most.
inline constexpr std::size_t kCattMaxEndingRows = 500;
inline constexpr std::size_t kCattMaxBytes = 16384;
inline constexpr std::size_t kCattMaxRows = 500;
inline constexpr std::size_t kCattChunkChars = 256;

// Where a pass looks for its model and which digests it holds it to; by default (and after setting
// none) the installation's resource folder and the program's own digests.
struct CattModelSource {
    std::optional<std::string> resource_dir;
    cvgrammar::tashkeel::ModelPins pins;
};
void set_catt_model_source(std::optional<CattModelSource> source);

// "CATT (publisher) EO fp32 " and the first 8 digits of the encoder's pinned digest.
[[nodiscard]] std::string catt_version_text(const cvgrammar::tashkeel::ModelPins& pins);
[[nodiscard]] std::string catt_error_message(const cvgrammar::tashkeel::TashkeelModelError& error);

// The pass of one job: the result object, or the text of the failure that ended it.
[[nodiscard]] tl::expected<json::Value, std::string> run_catt_review(const std::vector<CattPassage>& passages, bool truncated,
                                                                    bool case_endings, const std::atomic<bool>& cancel,
                                                                    std::atomic<std::uint64_t>& progress);

// Start ({}), poll ({"poll": n}) or cancel ({"cancel": n}) a review of the selection's paragraphs,
// or of the caret's paragraph. A caller that counts as a change of the document (automatic
// tashkeel) says so: its own calls then do not make the job look stale.
[[nodiscard]] Result<json::Value> catt_review_command(Session& session, const json::Value& params, bool caller_changes_document = false);

}
