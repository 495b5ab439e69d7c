#pragma once

#include "base/bytes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace calvera::fonts {

// The bytes of the font file a face comes from: a range compiled into the program, or a buffer
// shared by every face of one loaded file (freed when the last such face goes).
class FontData {
public:
    FontData() = default;
    static FontData from_static(std::span<const std::uint8_t> bytes);
    static FontData from_shared(base::Bytes bytes);

    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    // The shared buffer, or null for static data.
    const base::Bytes& shared() const { return m_shared; }
    bool is_static() const { return !m_shared; }

private:
    std::span<const std::uint8_t> m_bytes;
    base::Bytes m_shared;
};

// An axis setting in the font's user units, e.g. ('wght', 700.0).
struct Variation {
    std::uint32_t tag = 0;
    float value = 0;

    friend bool operator==(const Variation&, const Variation&) = default;
};

[[nodiscard]] constexpr std::uint32_t make_tag(char a, char b, char c, char d)
{
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

// A family name the font carries in another language.
struct LocalizedFamily {
    std::string language;   // BCP 47, lower case
    std::string name;       // the localized family name
    std::string canonical;  // the English family it stands for

    friend bool operator==(const LocalizedFamily&, const LocalizedFamily&) = default;
};

namespace detail {
struct FaceInternals;
}

// One face of one font file. Immutable once made (apart from the coverage bitmap, built once on
// first use) and always held through a shared reference. Lengths are in font units, unscaled.
struct FontFace {
    std::string family;
    std::string style;
    std::string legacy_family;
    std::vector<LocalizedFamily> localized_families;
    std::uint32_t index = 0;
    FontData data;
    std::vector<Variation> variations;
    std::vector<int> coords;  // normalized 2.14 values, one per 'fvar' axis; empty without variations
    float weight = 400;       // OpenType weight class scale
    bool italic = false;
    double units_per_em = 1000;  // never 0
    double ascent = 0;
    double descent = 0;  // positive depth below the baseline
    double cap_height = 0;
    double x_height = 0;
    std::uint32_t id = 0;  // process-wide, never reused

    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The HarfBuzz objects and the coverage bitmap; see fonts/harfbuzz_face.h and fonts/glyphs.h.
    std::unique_ptr<detail::FaceInternals> internals;
};

using FaceRef = std::shared_ptr<const FontFace>;

// "FontFace(" + family + " " + style + ")".
[[nodiscard]] std::string debug_string(const FontFace& face);

// Builds a face and gives it the next face id; null when the font at `index` does not parse.
// Weight, italic flag and metrics follow the font's tables, the style name and the variations.
[[nodiscard]] std::shared_ptr<FontFace> make_face(FontData data, std::uint32_t index, std::string family,
                                                  std::string style, std::string legacy_family,
                                                  std::vector<Variation> variations);

// The value the face id counter hands out next.
[[nodiscard]] std::uint32_t peek_next_face_id();

// A reference to the face that stays valid for the rest of the process: the first call for a face
// id keeps one shared reference to it for good, later calls return that same record.
[[nodiscard]] const FontFace& face_by_id(const FaceRef& face);

}
