#pragma once

// The entry point of recognition for one picture of any size the request allows. A picture within
// one engine pass is recognised as it is; a larger one is either reduced to the pass's bounds or
// cut into overlapping full-width parts whose lines are merged so each line of text occurs once.
// Boxes always come back in the request's pixels.

#include "ocr/ocr_types.h"

#include <tl/expected.hpp>

#include <atomic>
#include <cstdint>
#include <vector>

namespace calvera::ocr {

enum class LargeImageMode : std::uint8_t { Automatic = 0, ReducedSize = 1, InParts = 2 };

inline constexpr std::size_t kMaxParts = 64;
inline constexpr float kMinReducedConfidence = 60.0f;
inline constexpr std::uint32_t kMinReducedWordHeight = 20;
inline constexpr std::uint64_t kMaxPartsWords = 40'000;
inline constexpr std::size_t kMaxPartsCandidateLines = 4'096;
inline constexpr std::uint32_t kEdgeGap = 3;        // a line nearer a cut than this is an edge line
inline constexpr std::uint32_t kCoverageSlack = 2;  // pixels a covering word may miss by

// Written by recognition: `total` once the strategy is known, `done` after each step.
struct OcrProgress {
    std::atomic<std::uint32_t> done{0};
    std::atomic<std::uint32_t> total{0};
};

struct PartLine {
    OcrLine line;  // boxes in picture coordinates
    std::uint32_t part = 0;
    std::uint32_t edge_distance = 0;
};

struct ReducedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
[[nodiscard]] ReducedSize reduced_size(std::uint32_t width, std::uint32_t height);

struct PartRows {
    std::uint32_t first = 0;
    std::uint32_t end = 0;  // exclusive
};
// The parts a picture of this size is cut into; AreaTooLarge past the part limit,
// ImageTooWideForParts when a row alone exceeds a pass.
[[nodiscard]] tl::expected<std::vector<PartRows>, OcrError> plan_parts(std::uint32_t width, std::uint32_t height);

// Area-averages the picture, laid over white, down to the size.
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, OcrError> reduce_pixels(const OcrImage& image, ReducedSize size,
                                                                              const JobBudget& budget);

[[nodiscard]] tl::expected<OcrText, OcrError> merge_part_lines(std::vector<PartLine> candidates, const JobBudget& budget);
[[nodiscard]] tl::expected<void, OcrError> edge_lines_covered(const std::vector<OcrLine>& edge_lines,
                                                              const std::vector<OcrLine>& merged,
                                                              const JobBudget& budget);

// The engine pass, replaceable so the strategies can be tried without the external program.
using PassFn = tl::expected<OcrText, OcrError> (*)(const OcrEngine&, const OcrImage&, const CancelFlag&,
                                                    Clock::time_point);

[[nodiscard]] tl::expected<OcrText, OcrError> recognise_large_image(const OcrEngine& engine, const OcrImage& image,
                                                                    LargeImageMode mode, const CancelFlag& cancel,
                                                                    OcrProgress& progress, PassFn pass = nullptr);

}
