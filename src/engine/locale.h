#pragma once

// The user's locale as the engine needs it: language and region, and the paper and measurement
// preferences that, when left open, the region decides.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

enum class Paper : std::uint8_t { Letter, A4 };
enum class Measurement : std::uint8_t { UsCustomary, Metric };

struct Locale {
    std::string language = "en";
    std::string region = "US";  // may be empty
    std::optional<Paper> paper;              // open: the region's
    std::optional<Measurement> measurement;  // open: the region's

    friend bool operator==(const Locale&, const Locale&) = default;
};

// The regions of US Letter paper: BZ CA CL CO CR GT MX NI PA PH PR SV US VE.
[[nodiscard]] bool is_letter_region(std::string_view region);
// The regions of US customary units: LR MM US.
[[nodiscard]] bool is_us_measurement_region(std::string_view region);

// The paper preference, else Letter in the Letter regions, else A4 (no region included).
[[nodiscard]] Paper default_paper_size(const Locale& locale);
// The measurement preference, else US customary in its regions, else metric.
[[nodiscard]] Measurement default_measurement(const Locale& locale);

}
