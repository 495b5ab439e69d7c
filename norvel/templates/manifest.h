#pragma once

// The catalogue of an installed template pack ("templates.manifest.json") in memory. Reading
// checks only the JSON form; whether the values make sense is validation's (validate.h), and
// nothing uses a manifest that has not passed it.

#include "templates/template_error.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::templates {

enum class PageSize : std::uint8_t { A4, Letter, DL, C5, Custom };
enum class Orientation : std::uint8_t { Portrait, Landscape };
enum class Language : std::uint8_t { Ar, En, Bi };

// `start` is the edge at which lines begin: the left one for English, the right one for Arabic.
struct Margins {
    double top = 0;
    double bottom = 0;
    double start = 0;
    double end = 0;
    friend bool operator==(const Margins&, const Margins&) = default;
};

struct PageDefaults {
    PageSize size = PageSize::A4;
    Orientation orientation = Orientation::Portrait;
    Margins margins{0.065, 0.065, 0.1, 0.1};  // fractions of the page, taken after orientation
    std::optional<double> width_mm;           // Custom stock only, portrait
    std::optional<double> height_mm;
    std::optional<Margins> margins_mm;  // when set, used instead of the fractions
    friend bool operator==(const PageDefaults&, const PageDefaults&) = default;
};

struct Variant {
    Language language = Language::Ar;
    std::string file;    // relative to the pack folder
    std::string sha256;  // 64 hexadecimal digits, either case
    std::uint64_t size = 0;
    std::optional<std::string> preview;
    std::optional<std::string> example_file;
    std::optional<std::string> example_sha256;
    std::optional<std::uint64_t> example_size;
    friend bool operator==(const Variant&, const Variant&) = default;
};

struct Template {
    std::string id;
    std::string category;
    std::string name_ar;
    std::string name_en;
    std::string subject_ar;
    std::string subject_en;
    std::string details_ar;
    std::string details_en;
    std::vector<std::string> keywords_ar;
    std::vector<std::string> keywords_en;
    std::vector<std::string> tags_ar;
    std::vector<std::string> tags_en;
    std::vector<std::string> aliases_ar;
    std::vector<std::string> aliases_en;
    std::string family;
    std::string priority;  // a text such as "P1", ordered as text
    bool page_lock = false;
    std::vector<PageSize> page_sizes;
    std::vector<Orientation> orientations;
    PageDefaults page_defaults;
    std::vector<Variant> variants;
    std::vector<std::string> branding_tags;
    friend bool operator==(const Template&, const Template&) = default;
};

struct Manifest {
    std::uint32_t schema = 0;
    std::vector<Template> templates;
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

inline constexpr std::string_view kManifestFileName = "templates.manifest.json";

// One JSON value, white space around it allowed; unknown and duplicate keys are refused. The
// error is of kind Json.
[[nodiscard]] Result<Manifest> parse_manifest(std::span<const std::uint8_t> bytes);
[[nodiscard]] Result<Manifest> parse_manifest(std::string_view text);
// The pretty form: two spaces per level, keys in declaration order, no newline at the end.
[[nodiscard]] std::string manifest_to_pretty_json(const Manifest& manifest);

// The same rules for the records nested in other documents (the sidecars of user templates).
[[nodiscard]] Result<PageDefaults> parse_page_defaults(std::string_view text);
[[nodiscard]] std::string page_defaults_to_pretty_json(const PageDefaults& defaults);

[[nodiscard]] std::string_view page_size_name(PageSize size);
[[nodiscard]] std::string_view orientation_name(Orientation orientation);
[[nodiscard]] std::string_view language_name(Language language);

}
