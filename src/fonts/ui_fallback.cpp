/*
 * Looks through font folders for one CJK font file that can draw characters the interface's own
 * faces lack. missing_interface_chars finds those characters, and ui_font_fallback passes the ones
 * it is given, with the system's folders, to ui_font_fallback_in. That search reads each candidate
 * file into memory, picks its best face by how many wanted characters it maps, and keeps the file
 * only when it beats the earlier ones. HbFace wraps the HarfBuzz objects behind these checks and
 * borrows the font bytes, so the bytes must outlive it.
 */
#include "fonts/ui_fallback.h"

#include "base/log.h"
#include "base/utf8.h"
#include "fonts/font_files.h"
#include "fonts/names.h"

#include <fmt/format.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string_view>

namespace calvera::fonts {

namespace {

constexpr std::string_view kLogTarget = "scribova_fonts::ui_fallback";

// The order is a ranking: between files that cover equally many characters, the earlier entry
// wins.
constexpr std::array<std::string_view, 12> kChineseFiles = {
    "noto-cjk/NotoSansCJK-Regular.ttc",
    "opentype/noto/NotoSansCJK-Regular.ttc",
    "google-noto-sans-cjk-fonts/NotoSansCJK-Regular.ttc",
    "google-noto-cjk/NotoSansCJK-Regular.ttc",
    "noto-cjk/NotoSansCJKsc-Regular.otf",
    "opentype/noto/NotoSansCJKsc-Regular.otf",
    "adobe-source-han-sans/SourceHanSansCN-Regular.otf",
    "wenquanyi/wqy-microhei/wqy-microhei.ttc",
    "truetype/wqy/wqy-microhei.ttc",
    "wenquanyi/wqy-zenhei/wqy-zenhei.ttc",
    "truetype/wqy/wqy-zenhei.ttc",
    "truetype/droid/DroidSansFallbackFull.ttf",
};
constexpr std::array<std::string_view, 2> kJapaneseFiles = {
    "noto-cjk/NotoSansCJKjp-Regular.otf",
    "opentype/noto/NotoSansCJKjp-Regular.otf",
};
constexpr std::array<std::string_view, 6> kKoreanFiles = {
    "noto-cjk/NotoSansCJKkr-Regular.otf",
    "opentype/noto/NotoSansCJKkr-Regular.otf",
    "google-noto-sans-cjk-fonts/NotoSansCJKkr-Regular.otf",
    "adobe-source-han-sans/SourceHanSansK-Regular.otf",
    "opentype/adobe-source-han-sans/SourceHanSansK-Regular.otf",
    "truetype/nanum/NanumGothic.ttf",
};

// Holds one reference to each HarfBuzz object and drops it in the destructor. Copying is deleted
// because a second copy would drop the same references again.
struct HbFace {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    HbFace(std::span<const std::uint8_t> data, std::uint32_t index)
    {
        // Read-only mode without a destroy callback means HarfBuzz neither copies nor frees the
        // bytes.
        blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        face = hb_face_create(blob, index);
        font = hb_font_create(face);
    }
    ~HbFace()
    {
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    HbFace(const HbFace&) = delete;
    HbFace& operator=(const HbFace&) = delete;

    // The tag must have four characters, hence the space in "CFF ". A table the font lacks gives
    // an empty blob and so length 0. The blob is a new reference and would leak if it weren't
    // destroyed here.
    unsigned table_length(const char* tag) const
    {
        hb_blob_t* table = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
        const unsigned length = hb_blob_get_length(table);
        hb_blob_destroy(table);
        return length;
    }
    // HarfBuzz returns an empty face rather than null for data it can't read, so a face without
    // tables is the sign of failure.
    bool parses() const { return hb_face_get_table_tags(face, 0, nullptr, nullptr) > 0; }
    // Glyph 0 is the "missing glyph" box, so a character mapped to it doesn't count as covered.
    bool maps(char32_t c) const
    {
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(font, c, &glyph) && glyph != 0;
    }
};

// Gives nothing on any failure, so the search simply moves on to the next path. The size limit is
// tested before memory is set aside, and a file that shrinks in between makes the read fall short
// and fail.
std::optional<std::vector<std::uint8_t>> read_candidate(const std::string& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFallbackFileBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        return std::nullopt;
    return data;
}

// The caller must know that four bytes exist from `at`. The search makes sure of 12 bytes before
// it reads at 0 and 8.
std::uint32_t read_be32(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) |
           std::uint32_t(d[at + 3]);
}

bool equals_regular(std::string_view style)
{
    return base::equals_ignore_ascii_case(style, "regular");
}

}

// The gaps are deliberate parts of the rule: the hexagram symbols U+4DC0 to U+4DFF, between two of
// the ranges, don't count.
bool is_cjk_char(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

std::vector<char32_t> missing_interface_chars(std::span<const std::string> texts, std::span<const FaceRef> faces)
{
    std::vector<std::unique_ptr<HbFace>> maps;
    for (const FaceRef& face : faces) {
        if (!face)
            continue;
        auto hb = std::make_unique<HbFace>(face->data.bytes(), face->index);
        // A cmap table starts with a four-byte header, so one of three bytes or fewer can't map
        // anything.
        if (hb->parses() && hb->table_length("cmap") > 3)
            maps.push_back(std::move(hb));
    }
    // The set removes repeats and gives the ascending order of the result.
    std::set<char32_t> cjk;
    for (const std::string& text : texts) {
        for (std::size_t i = 0; i < text.size();) {
            const base::utf8::Decoded d = base::utf8::decode(text, i);
            if (is_cjk_char(d.scalar))
                cjk.insert(d.scalar);
            i += d.length;
        }
    }
    std::vector<char32_t> missing;
    for (char32_t c : cjk) {
        // With no usable face the test holds for every character, so all CJK characters of the
        // texts are reported missing.
        if (std::none_of(maps.begin(), maps.end(), [&](const auto& m) { return m->maps(c); }))
            missing.push_back(c);
    }
    return missing;
}

// Korean takes precedence when both flags are set. It gives 6 + 2 + 12 = 20 names, simplified
// Chinese just the 12 Chinese ones, and neither flag 2 + 12 = 14.
std::vector<std::string> interface_fallback_candidates(bool prefer_simplified_chinese, bool prefer_korean)
{
    std::vector<std::string> names;
    auto add = [&](const auto& list) {
        for (std::string_view n : list)
            names.emplace_back(n);
    };
    if (prefer_korean) {
        add(kKoreanFiles);
        add(kJapaneseFiles);
    } else if (!prefer_simplified_chinese) {
        add(kJapaneseFiles);
    }
    add(kChineseFiles);
    return names;
}

std::optional<InterfaceFallbackFont> ui_font_fallback(bool prefer_simplified_chinese, bool prefer_korean,
                                                      std::span<const char32_t> chars)
{
    return ui_font_fallback_in(font_directories(), prefer_simplified_chinese, prefer_korean, chars);
}

std::optional<InterfaceFallbackFont> ui_font_fallback_in(const std::vector<std::string>& directories,
                                                         bool prefer_simplified_chinese, bool prefer_korean,
                                                         std::span<const char32_t> chars)
{
    std::vector<char32_t> probe;
    // With nothing to look for, one typical character stands for the language: a Hangul syllable,
    // a simplified Han character or a hiragana letter.
    if (chars.empty())
        probe.push_back(prefer_korean ? U'\uD55C' : prefer_simplified_chinese ? U'\u9875' : U'\u306E');
    else
        probe.assign(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(std::min(chars.size(), kMaxProbeChars)));
    const std::size_t wanted = probe.size();

    std::optional<InterfaceFallbackFont> result;
    std::size_t result_hits = 0;
    std::set<std::string> examined;
    // Names form the outer loop, so a higher-ranked name in the last folder is tried before a
    // lower-ranked one in the first.
    for (const std::string& name : interface_fallback_candidates(prefer_simplified_chinese, prefer_korean)) {
        for (const std::string& dir : directories) {
            const std::string path = dir + "/" + name;
            // A folder listed twice would otherwise have its files read again.
            if (!examined.insert(path).second)
                continue;
            auto data = read_candidate(path);
            if (!data || data->size() < 12)
                continue;
            const bool collection = std::equal(data->begin(), data->begin() + 4, "ttcf");
            const bool single = read_be32(*data, 0) == 0x00010000u || std::equal(data->begin(), data->begin() + 4, "OTTO");
            if (!collection && !single)
                continue;
            std::uint32_t faces = 1;
            if (collection) {
                const std::uint32_t count = read_be32(*data, 8);
                // Summed in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
                // pass the test.
                if (12 + 4 * std::uint64_t(count) > data->size())
                    continue;
                faces = std::min(count, kMaxFallbackCollectionFaces);
            } else if (!HbFace(*data, 0).parses()) {
                continue;
            }
            struct Best {
                std::size_t hits = 0;
                bool regular = false;
                bool preferred = false;
                std::string family;
                std::uint32_t index = 0;
            };
            std::optional<Best> best;
            for (std::uint32_t index = 0; index < faces; ++index) {
                const HbFace face(*data, index);
                if (!face.parses())
                    continue;
                const bool outlines = face.table_length("glyf") || face.table_length("CFF ") ||
                                      face.table_length("CFF2") || face.table_length("VARC");
                // A face without outlines, such as one that has only bitmaps, is passed over even
                // when it maps the characters.
                if (!outlines || face.table_length("cmap") <= 3)
                    continue;
                const auto hits = static_cast<std::size_t>(
                    std::count_if(probe.begin(), probe.end(), [&](char32_t c) { return face.maps(c); }));
                if (hits == 0)
                    continue;
                const std::vector<FaceDescription> names = describe_faces(*data, index);
                if (names.empty() || names.front().family.empty())
                    continue;
                const std::string& family = names.front().family;
                Best candidate{hits, equals_regular(names.front().style), true, family, index};
                // Collections can hold one face per region with the same coverage, and the family
                // name tells the simplified Chinese one apart. For other languages every face
                // stays preferred, so this has no effect.
                if (prefer_simplified_chinese)
                    candidate.preferred = family.ends_with(" SC") || family.ends_with(" GB") ||
                                          family.find("YaHei") != std::string::npos;
                // Coverage decides first, then a regular style, then the preferred region. With 10
                // hits each, a regular face beats a preferred one that isn't regular.
                const bool better = !best || candidate.hits > best->hits ||
                                    (candidate.hits == best->hits && candidate.regular && !best->regular) ||
                                    (candidate.hits == best->hits && candidate.regular == best->regular &&
                                     candidate.preferred && !best->preferred);
                if (better)
                    best = std::move(candidate);
            }
            // A later file needs strictly more hits. With 10 characters wanted and files covering
            // 7, 7 and 9, the first is kept, the second dropped and the third takes over.
            if (!best || (result && best->hits <= result_hits))
                continue;
            base::log::debug(kLogTarget, fmt::format("interface CJK fallback: {} ({}), {} of {} characters", best->family,
                                                     path, best->hits, wanted));
            result_hits = best->hits;
            // The bytes are moved out only now, after the last HbFace that borrowed them is gone.
            result = InterfaceFallbackFont{best->family, std::move(*data), best->index};
            if (result_hits >= wanted)
                return result;
        }
    }
    return result;
}

}
