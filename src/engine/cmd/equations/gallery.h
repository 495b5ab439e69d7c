#pragma once

// The fixed data of the equation gallery: the structure templates in groups and sections, the
// symbol groups and the built-in equations, and their look-up by id.

#include <cstdint>
#include <span>
#include <string_view>

namespace calvera::engine {

struct GalleryTemplate {
    std::string_view id;
    std::string_view label;
    std::string_view linear;
    // 0: the template's top-level n-ary operators take their limits above and below, 1: as
    // scripts, 2: as the linear text gives them.
    std::uint8_t limits = 2;
};

struct GallerySection {
    std::string_view name;
    std::span<const GalleryTemplate> templates;
};

struct GalleryGroup {
    std::string_view id;
    std::string_view label;  // may hold a line feed, for the ribbon
    std::span<const GallerySection> sections;
};

struct SymbolGroup {
    std::string_view name;
    std::string_view chars;
};

struct BuiltinEquation {
    std::string_view id;
    std::string_view label;
    std::string_view linear;
};

[[nodiscard]] std::span<const GalleryGroup> structure_gallery();
[[nodiscard]] std::span<const SymbolGroup> symbol_groups();
[[nodiscard]] std::span<const BuiltinEquation> equation_builtins();

// Exact, case-sensitive ids; null when none has it.
[[nodiscard]] const GalleryTemplate* find_gallery_structure(std::string_view id);
[[nodiscard]] const BuiltinEquation* find_builtin_equation(std::string_view id);

}
