/*
 * Turns the list tables of a Word table stream into the model's numbering: one abstract per stored
 * list, then one num per override whose list id is known. Levels have no index in the stream; they
 * lie back to back after the fixed-size records, so read_doc_lists walks them in order and steps
 * by the size read_doc_level reports. Reading a level takes just views and raw fields, and
 * convert_doc_level builds the model level from them, by way of LevelCache. Overrides come last
 * because they point at abstracts already made and may append changed copies.
 */
#include "docbin/lists.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace calvera::docbin {

namespace {

constexpr std::size_t kLstfBytes = 28;
constexpr std::size_t kLvlfBytes = 28;
constexpr std::size_t kLfoBytes = 16;
constexpr std::size_t kLfoLvlBytes = 8;
constexpr std::size_t kLevelsPerList = 9;
// Points of indent per depth for a level that stores no left indent: level 0 gets 18, level 2 gets
// 54.
constexpr float kLevelStep = 18.0f;
constexpr float kMaxLevelIndent = 1000.0f;

// The comparison is unsigned, so a stored negative start, such as 0xFFFFFFFF, also ends at 32767.
std::uint32_t clamp_start(std::uint32_t v) { return std::min(v, kMaxListStart); }

// The table is indexed by nfc, so the order of its 40 entries is the file format's own numbering:
// 0 is Decimal, 23 is Bullet. An entry inserted in the middle would shift those after it. 255
// means no number, and 40 to 254 fall back to Decimal.
doc::NumFormat format_of(std::uint8_t nfc)
{
    using F = doc::NumFormat;
    static constexpr F kFormats[] = {
        F::Decimal, F::UpperRoman, F::LowerRoman, F::UpperLetter, F::LowerLetter, F::Ordinal, F::CardinalText,
        F::OrdinalText, F::Hex, F::Chicago, F::IdeographDigital, F::JapaneseCounting, F::Aiueo, F::Iroha,
        F::DecimalFullWidth, F::DecimalHalfWidth, F::JapaneseLegal, F::JapaneseDigitalTenThousand,
        F::DecimalEnclosedCircle, F::DecimalFullWidth2, F::AiueoFullWidth, F::IrohaFullWidth, F::DecimalZero,
        F::Bullet, F::Ganada, F::Chosung, F::DecimalEnclosedFullstop, F::DecimalEnclosedParen,
        F::DecimalEnclosedCircleChinese, F::IdeographEnclosedCircle, F::IdeographTraditional, F::IdeographZodiac,
        F::IdeographZodiacTraditional, F::TaiwaneseCounting, F::IdeographLegalTraditional,
        F::TaiwaneseCountingThousand, F::TaiwaneseDigital, F::ChineseCounting, F::ChineseLegalSimplified,
        F::ChineseCountingThousand,
    };
    if (nfc == 255)
        return F::None;
    if (nfc < std::size(kFormats))
        return kFormats[nfc];
    return F::Decimal;
}

// The number text of a level. Symbol-font bullets are stored in the private-use block
// U+F000-U+F0FF; only those are folded down to the byte they stand for, so that an en dash or any
// other character above U+0FFF stays itself.
std::string level_text(const DocLevel& level)
{
    std::string out;
    for (std::size_t j = 0; 2 * j + 1 < level.text.size(); ++j) {
        const auto u = static_cast<char16_t>(level.text[2 * j] | (level.text[2 * j + 1] << 8));
        // Placeholder positions count from 1, so the zeros in unused slots match no character. A
        // unit of 0 to 8 stands for a level's number only where its position is listed: the units
        // 0, '.', 1 with positions 1 and 3 give "%1.%2".
        const auto position = static_cast<std::uint8_t>(j + 1);
        const bool placeholder = u <= 8 && std::find(level.placeholders.begin(), level.placeholders.end(), position) !=
                                               level.placeholders.end();
        if (placeholder) {
            out += '%';
            out += static_cast<char>('1' + u);
            continue;
        }
        char32_t c = u >= 0xF000 && u <= 0xF0FF ? char32_t{u} - 0xF000 : char32_t{u};
        switch (c) {
        case 0x6F: c = 0x25CB; break;
        case 0x77:
        case 0x78: c = 0x25CF; break;
        case 0xA7: c = 0x25AA; break;
        case 0xB7: c = 0x2022; break;
        default: break;
        }
        // Control characters, the object replacement character and surrogate halves are dropped.
        // That takes in a unit of 0 to 8 whose position isn't listed, and both halves of a
        // character beyond U+FFFF.
        if (c < 0x20 || c == 0xFFFC || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        base::utf8::append(out, c);
    }
    if (out.empty())
        out = "\u2022";
    return out;
}

// How many bytes the LFOLVLs (and their levels) of one override take, read or not.
std::size_t skip_lfo_levels(ByteSpan stream, std::size_t pos, std::size_t count)
{
    // The result is the position after the records passed, not a number of bytes. A record that
    // doesn't fit ends the walk.
    for (std::size_t k = 0; k < count; ++k) {
        const auto flags = u8_at(stream, pos + 4);
        if (!fits(stream, pos, kLfoLvlBytes))
            return pos;
        pos += kLfoLvlBytes;
        // Flag 0x20 means a whole level follows the 8-byte record. It has to be stepped over as
        // well, or the next record would be read from inside it.
        if (flags && (*flags & 0x20)) {
            if (auto level = read_doc_level(stream, pos))
                pos += level->size;
        }
    }
    return pos;
}

// Everything a converted level depends on is its index and its bytes as stored: files tend to
// repeat the same list definition many times over (one per bulleted list), and each is converted
// once. The keys are views into the table stream, which outlives the cache.
class LevelCache {
public:
    explicit LevelCache(const FontNames& fonts) : m_fonts(fonts) {}
    // The index picks the map because equal bytes can convert differently at another depth: the
    // default indent grows with it. The returned reference stays valid as more levels are added,
    // since an unordered_map doesn't move its elements when it grows.
    const doc::Level& get(const DocLevel& level, std::size_t index)
    {
        // Both callers give a level of 0 to 8.
        auto& levels = m_levels[std::min(index, kLevelsPerList - 1)];
        const std::string_view key(reinterpret_cast<const char*>(level.stored.data()), level.stored.size());
        auto [it, added] = levels.try_emplace(key);
        if (added)
            it->second = convert_doc_level(level, index, m_fonts);
        return it->second;
    }

private:
    const FontNames& m_fonts;
    std::array<std::unordered_map<std::string_view, doc::Level>, kLevelsPerList> m_levels;
};

}

// A level is a 28-byte header, the paragraph modifiers, the character modifiers, a 16-bit text
// length and the text. Nothing is returned when the header, the length or the text runs past the
// stream.
std::optional<DocLevel> read_doc_level(ByteSpan stream, std::size_t pos)
{
    const auto lvlf = slice(stream, pos, kLvlfBytes);
    if (!lvlf)
        return std::nullopt;
    DocLevel level;
    const std::uint32_t start = *u32_at(*lvlf, 0);
    level.start = clamp_start(start);
    level.nfc = (*lvlf)[4];
    level.flags = (*lvlf)[5];
    level.jc = level.flags & 0x03;
    std::copy_n(lvlf->begin() + 6, 9, level.placeholders.begin());
    level.follow = (*lvlf)[15];
    // The header gives the length of the character modifiers first, while in the stream the
    // paragraph modifiers come first.
    const std::size_t cb_chpx = (*lvlf)[24];
    const std::size_t cb_papx = (*lvlf)[25];
    // Modifiers that don't fit leave their view empty. The text length behind them is then out of
    // reach too, so the level is refused a few lines down.
    if (auto papx = slice(stream, pos + kLvlfBytes, cb_papx))
        level.papx = *papx;
    if (auto chpx = slice(stream, pos + kLvlfBytes + cb_papx, cb_chpx))
        level.chpx = *chpx;
    const std::size_t q = pos + kLvlfBytes + cb_papx + cb_chpx;
    const auto cch = u16_at(stream, q);
    if (!cch)
        return std::nullopt;
    const std::size_t n = std::min<std::size_t>(*cch, kMaxLevelTextUnits);
    if (!fits(stream, q + 2, 2 * n))
        return std::nullopt;
    level.text = stream.subspan(q + 2, 2 * n);
    // 30 is the 28-byte header plus the 2-byte text length. With 10 and 4 bytes of modifiers and 2
    // units of text, the level takes 30 + 14 + 4 = 48 bytes.
    level.size = 30 + cb_papx + cb_chpx + 2 * n;
    level.stored = stream.subspan(pos, level.size);
    return level;
}

doc::Level convert_doc_level(const DocLevel& source, std::size_t index, const FontNames& fonts)
{
    doc::Level level;
    level.text = level_text(source);
    level.start = source.start == 0 ? 1 : source.start;
    level.format = format_of(source.nfc);
    level.align = source.jc == 1 ? doc::ParaAlign::Center : (source.jc == 2 ? doc::ParaAlign::Right : doc::ParaAlign::Left);
    // Values other than 1 and 2 fall back, here to a tab and above to left alignment.
    level.suffix = source.follow == 1 ? doc::LevelSuffix::Space
                                      : (source.follow == 2 ? doc::LevelSuffix::Nothing : doc::LevelSuffix::Tab);
    // Just the two indents are taken from these properties; whatever else the paragraph modifiers
    // set is dropped.
    doc::ParaProps para;
    walk_grpprl(source.papx, [&](const Sprm& sprm) {
        if (sprm.group() == SprmGroup::Paragraph)
            apply_pap_sprm(para, sprm);
    });
    level.indent = para.indentLeft ? clamp_points(*para.indentLeft, 0.0f, kMaxLevelIndent)
                                   : std::min(static_cast<float>(index + 1) * kLevelStep, kMaxLevelIndent);
    // A hanging indent is stored as a negative first-line indent: -18 points gives 18, while a
    // positive one clamps to 0.
    level.hanging = para.indentFirst ? clamp_points(-*para.indentFirst, 0.0f, kMaxLevelIndent) : kLevelStep;
    const doc::CharProps unset;
    walk_grpprl(source.chpx, [&](const Sprm& sprm) {
        if (sprm.group() == SprmGroup::Character)
            apply_chp_sprm(level.chr, sprm, unset, fonts);
    });
    // The stored flag means "don't restart", so the model's value is its inverse.
    level.restart = (source.flags & 0x08) == 0;
    level.legal = (source.flags & 0x04) != 0;
    level.restartAfter = 0;
    return level;
}

doc::Numbering read_doc_lists(ByteSpan stream, const std::vector<std::uint32_t>& fc_lcb, const FontNames& fonts)
{
    doc::Numbering numbering;
    // Pair k sits at 2k and 2k + 1, so the list definitions are pair 73 and need 148 values.
    if (fc_lcb.size() < 148)
        return numbering;
    const std::size_t fc_lst = fc_lcb[146];
    const auto c_lst = u16_at(stream, fc_lst);
    if (!c_lst || *c_lst == 0 || *c_lst > kMaxLists)
        return numbering;
    struct ListDef {
        std::int64_t lsid = -1;
        std::size_t level_count = kLevelsPerList;
        std::vector<DocLevel> levels;
    };
    std::vector<ListDef> lists(*c_lst);
    for (std::size_t k = 0; k < lists.size(); ++k) {
        // Past the 2-byte count, records are 28 bytes each: record 2 starts 58 bytes after fc_lst.
        const std::size_t at = fc_lst + 2 + kLstfBytes * k;
        if (auto lsid = i32_at(stream, at))
            lists[k].lsid = *lsid;
        if (auto flags = u8_at(stream, at + 26); flags && (*flags & 1))
            lists[k].level_count = 1;
    }
    std::size_t pos = fc_lst + 2 + kLstfBytes * lists.size();
    // A level's start is known only from the size of the one before it. After the first unreadable
    // level the rest can't be found, so that list keeps the levels it has and the later lists stay
    // empty.
    bool reading = true;
    for (auto& list : lists) {
        list.levels.reserve(list.level_count);
        for (std::size_t v = 0; reading && v < list.level_count; ++v) {
            auto level = read_doc_level(stream, pos);
            if (!level) {
                reading = false;
                break;
            }
            pos += level->size;
            list.levels.push_back(std::move(*level));
        }
    }
    // The abstract of list k is abstracts[k]; the overrides below copy its levels from there.
    std::unordered_map<std::int64_t, std::size_t> by_lsid;
    LevelCache converted(fonts);
    numbering.abstracts.reserve(lists.size());
    for (std::size_t k = 0; k < lists.size(); ++k) {
        doc::AbstractNum abstract;
        abstract.id = static_cast<std::uint32_t>(k);
        abstract.levels.reserve(lists[k].levels.size());
        for (std::size_t v = 0; v < lists[k].levels.size(); ++v)
            abstract.levels.push_back(converted.get(lists[k].levels[v], v));
        numbering.abstracts.push_back(std::move(abstract));
        // When two lists share an lsid, the first one keeps it.
        by_lsid.try_emplace(lists[k].lsid, k);
    }

    // The overrides are pair 74. Without them the numbering still carries its abstracts, but no
    // nums.
    if (fc_lcb.size() < 150 || fc_lcb[149] == 0)
        return numbering;
    const std::size_t fc_lfo = fc_lcb[148];
    const auto lfo_mac = u32_at(stream, fc_lfo);
    if (!lfo_mac)
        return numbering;
    const std::size_t count = std::min<std::size_t>(*lfo_mac, kMaxListOverrides);
    struct Lfo {
        std::int64_t lsid = -1;
        std::size_t levels = 0;
    };
    std::vector<Lfo> lfos(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = fc_lfo + 4 + kLfoBytes * i;
        if (auto lsid = i32_at(stream, at))
            lfos[i].lsid = *lsid;
        lfos[i].levels = u8_at(stream, at + 12).value_or(0);
    }
    pos = fc_lfo + 4 + kLfoBytes * count;
    for (std::size_t i = 0; i < count; ++i) {
        const auto found = by_lsid.find(lfos[i].lsid);
        if (found == by_lsid.end()) {
            // An override of an unknown list makes no num, but its bytes are still passed so that
            // the next override is read from its own start. The 4 bytes added here come before its
            // level records.
            pos = skip_lfo_levels(stream, pos + 4, lfos[i].levels);
            continue;
        }
        const std::size_t k = found->second;
        pos += 4;
        doc::Num num;
        // Ids follow the override's place in the file, counted from 1, so a skipped one leaves a
        // gap: with the second of three skipped, the ids are 1 and 3.
        num.id = static_cast<std::uint32_t>(i + 1);
        num.abstractId = static_cast<std::uint32_t>(k);
        std::vector<std::pair<std::uint8_t, DocLevel>> overrides;
        const std::size_t used = std::min<std::size_t>(lfos[i].levels, kLevelsPerList);
        for (std::size_t j = 0; j < used; ++j) {
            const auto record = slice(stream, pos, kLfoLvlBytes);
            if (!record)
                break;
            const std::uint32_t start = *u32_at(*record, 0);
            const std::uint8_t flags = (*record)[4];
            // Flags of 0x32 mean level 2 with both a start value and a full level behind the
            // record. The low four bits can reach 15, so ilvl is compared with the number of
            // levels before it is used as an index.
            const auto ilvl = static_cast<std::uint8_t>(flags & 0x0F);
            pos += kLfoLvlBytes;
            if (flags & 0x20) {
                auto level = read_doc_level(stream, pos);
                if (!level)
                    break;
                pos += level->size;
                overrides.emplace_back(ilvl, std::move(*level));
            }
            if (flags & 0x10)
                num.startOverrides.emplace_back(ilvl, clamp_start(start));
        }
        if (lfos[i].levels > kLevelsPerList)
            pos = skip_lfo_levels(stream, pos, lfos[i].levels - kLevelsPerList);
        if (!overrides.empty()) {
            // The changes go into a copy, so the list itself and other overrides of it keep their
            // levels.
            std::vector<doc::Level> levels = numbering.abstracts[k].levels;
            for (const auto& [ilvl, level] : overrides) {
                if (ilvl < levels.size())
                    levels[ilvl] = converted.get(level, ilvl);
            }
            doc::AbstractNum copy;
            // An abstract's id equals its index: with 3 lists, the first copy gets id 3.
            copy.id = static_cast<std::uint32_t>(numbering.abstracts.size());
            copy.levels = std::move(levels);
            num.abstractId = copy.id;
            numbering.abstracts.push_back(std::move(copy));
        }
        numbering.nums.push_back(std::move(num));
    }
    return numbering;
}

}
