/*
 * Looks up the current counters of a list, turns a kind name into a ListKind and builds bullet
 * levels. A list id leads to its Num, whose abstractId leads to the definition; counters are kept
 * per definition, so lists that share one share their counts. A character decoded by
 * parse_list_kind can be passed to bullet_level, which picks the font for it.
 */
#include "doc/lists/list_label.h"

#include "base/utf8.h"

#include <string>

namespace calvera::doc {

namespace {

const Num* find_num(const Numbering& numbering, std::uint32_t id)
{
    for (const Num& num : numbering.nums)
        if (num.id == id)
            return &num;
    return nullptr;
}

bool has_abstract(const Numbering& numbering, std::uint32_t id)
{
    for (const AbstractNum& abstract : numbering.abstracts)
        if (abstract.id == id)
            return true;
    return false;
}

// The bullets of the built-in lists are drawn from Arial; ASCII and the en dash are left to the
// paragraph's own font, which has them; anything else needs a font with wide symbol coverage.
OptStr bullet_font(char32_t bullet)
{
    if (bullet == 0x2022 || bullet == 0x25CB || bullet == 0x25AA)
        return OptStr("Arial");
    if (bullet < 0x80 || bullet == 0x2013)
        return OptStr();
    return OptStr("Segoe UI Symbol");
}

}

std::optional<ListCounterValues> list_counters_of(const ListCounters& counters, const Numbering& numbering,
                                                  std::uint32_t num_id)
{
    const Num* num = find_num(numbering, num_id);
    if (!num || !has_abstract(numbering, num->abstractId))
        return std::nullopt;
    // Null here means a known definition without counts yet, not an error.
    if (const ListCounterValues* values = counters.by_abstract.get(num->abstractId))
        return *values;
    return ListCounterValues{};
}

std::optional<ListKind> parse_list_kind(std::string_view name)
{
    using Tag = ListKind::Tag;
    struct Named {
        std::string_view name;
        Tag tag;
    };
    // Searched before the one-character rule; "numbered" and "multilevel" are second names for
    // Number and Legal.
    static constexpr Named kNames[] = {
        {"bullet", Tag::Bullet},
        {"number", Tag::Number},
        {"numbered", Tag::Number},
        {"numberedParen", Tag::NumberedParen},
        {"outline", Tag::Outline},
        {"upperLetter", Tag::UpperLetter},
        {"lowerLetter", Tag::LowerLetter},
        {"lowerLetterDot", Tag::LowerLetterDot},
        {"lowerRoman", Tag::LowerRoman},
        {"legal", Tag::Legal},
        {"multilevel", Tag::Legal},
    };
    for (const Named& named : kNames)
        if (named.name == name)
            return ListKind{named.tag, 0};
    if (name.empty())
        return std::nullopt;
    // One whole, valid character; a stray byte is no character to draw.
    const auto decoded = base::utf8::decode(name, 0);
    // The character must cover the whole text: "ab" decodes with length 1 of 2 and gives none.
    if (!decoded.valid || decoded.length != name.size())
        return std::nullopt;
    return ListKind{Tag::CustomBullet, decoded.scalar};
}

Level bullet_level(std::uint8_t level_index, char32_t bullet)
{
    Level level;
    level.start = 1;
    level.format = NumFormat::Bullet;
    level.text = base::utf8::encode(bullet);
    level.align = ParaAlign::Left;
    // Level 0 gets 36 pt, level 2 gets (2 + 1) x 36 = 108 pt.
    level.indent = (static_cast<float>(level_index) + 1) * 36;
    level.hanging = 18;
    level.suffix = LevelSuffix::Tab;
    // Starts from default character properties, so the font is the only one chosen here.
    level.chr = CharProps{};
    level.chr.font = bullet_font(bullet);
    level.restart = true;
    level.restartAfter.reset();
    level.tab.reset();
    level.legal = false;
    level.style.reset();
    return level;
}

}
