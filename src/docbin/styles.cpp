/*
 * Turns the raw style records into the document's style sheet and works out the list reference of
 * each paragraph style. For a named record, build_doc_style_sheet derives an id and a kind, then
 * replays the modifier lists of the whole style_chain, root first, so the stored properties
 * already include what is inherited. style_list_refs replays the same chains for the two list
 * modifiers alone. The sheet leaves out unnamed records, so its positions need not match style
 * indexes, while style_list_refs returns one entry for each record.
 */
#include "docbin/styles.h"

#include "base/utf8.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <optional>

namespace calvera::docbin {

namespace {

constexpr float kDefaultFontSize = 10.0f;

// The style itself and its ancestors, root first; stops at a missing, unnamed or repeated base.
std::vector<std::size_t> style_chain(const std::vector<DocStyleRecord>& records, std::size_t index)
{
    std::vector<std::size_t> chain{index};
    // If record 3 is based on 1 and 1 on 0, the result is 0, 1, 3. The length limit drops the
    // ancestors farthest from the style, and the search through chain ends a loop of bases.
    while (chain.size() < kMaxStyleChain) {
        const std::size_t c = chain.back();
        const std::size_t b = records[c].base;
        if (b == kNoStyle || b == c || b >= records.size() || records[b].name.empty() ||
            std::find(chain.begin(), chain.end(), b) != chain.end())
            break;
        chain.push_back(b);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// The root upper-case mapping (Unicode's UnicodeData and SpecialCasing) of the Latin-1 and Latin
// Extended-A letters and of the Cyrillic blocks, where the names of most European documents' styles
// begin; nothing for a character outside them. In a run of pairs that begins at `first`, each
// capital comes right before its small letter.
std::optional<std::string> upper_of_common_letter(char32_t c)
{
    const auto one = [](char32_t upper) {
        std::string out;
        base::utf8::append(out, upper);
        return out;
    };
    // Works whether the capitals of a run are even or odd: 0x101 gives 0x100 in the run from
    // 0x100, and 0x13A gives 0x139 in the run from 0x139.
    const auto paired = [&](char32_t first) { return one((c - first) % 2 == 1 ? c - 1 : c); };
    if (c >= 0x80 && c < 0xC0)
        return one(c == 0xB5 ? 0x39C : c);  // the micro sign's capital is the Greek one
    if (c >= 0xC0 && c < 0x100) {
        if (c == 0xDF)
            return std::string("SS");
        if (c == 0xFF)
            return one(0x178);
        return one(c >= 0xE0 && c != 0xF7 ? c - 0x20 : c);
    }
    if (c >= 0x100 && c < 0x180) {
        // Taken out before the pairing, which would get some of them wrong: 0x131 would become
        // 0x130, and 0x149 needs two characters.
        switch (c) {
        case 0x130: return one(c);
        case 0x131: return one(U'I');
        case 0x138: return one(c);
        case 0x149: return one(0x2BC) + "N";
        case 0x178: return one(c);
        case 0x17F: return one(U'S');
        default: break;
        }
        if (c < 0x138)
            return paired(0x100);
        if (c < 0x149)
            return paired(0x139);
        if (c < 0x178)
            return paired(0x14A);
        return paired(0x179);
    }
    if (c >= 0x400 && c < 0x530) {
        if (c < 0x430)
            return one(c);
        if (c < 0x450)
            return one(c - 0x20);
        if (c < 0x460)
            return one(c - 0x50);
        if (c < 0x482)
            return paired(0x460);
        if (c < 0x48A)
            return one(c);
        if (c < 0x4C0)
            return paired(0x48A);
        if (c == 0x4C0)
            return one(c);
        if (c < 0x4CF)
            return paired(0x4C1);
        // This small letter lies 15 places after its capital, so neither the pairs before it nor
        // those after it cover it.
        if (c == 0x4CF)
            return one(0x4C0);
        return paired(0x4D0);
    }
    return std::nullopt;
}

std::string upper_char(char32_t c)
{
    // Most style names are ASCII, and ICU's root mapping of an ASCII letter is the ASCII one: the
    // reader then needs no ICU at all. Nor for the letters of the blocks above, whose mapping is
    // checked against ICU's letter by letter in the tests.
    if (c < 0x80)
        return std::string(1, base::ascii_upper(static_cast<char>(c)));
    if (auto common = upper_of_common_letter(c))
        return *std::move(common);
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar upper[8];
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale is ICU's root, so the machine's language does not change the ids. One
    // character may become several, as U+FB01 becomes "FI"; on failure the character is kept as it
    // is.
    const int32_t n = u_strToUpper(upper, 8, source, length, "", &status);
    if (U_FAILURE(status) || n <= 0 || n > 8)
        return base::utf8::encode(c);
    std::string out;
    for (int32_t i = 0; i < n;) {
        UChar32 cp;
        U16_NEXT(upper, i, n, cp);
        base::utf8::append(out, static_cast<char32_t>(cp));
    }
    return out;
}

doc::StyleKind kind_of(std::uint8_t stk)
{
    switch (stk) {
    case 2: return doc::StyleKind::Character;
    case 3: return doc::StyleKind::Table;
    case 4: return doc::StyleKind::Numbering;
    default: return doc::StyleKind::Paragraph;
    }
}

}

// Gives 1 to 9, or 0 for a name that is not a heading: "Heading 2" and "heading +2" give 2,
// "heading 10" and "heading 1 char" give 0.
int heading_level_of_name(std::string_view name)
{
    const std::string lowered = base::to_ascii_lower(base::trim_whitespace(name));
    constexpr std::string_view kPrefix = "heading ";
    if (lowered.size() <= kPrefix.size() || lowered.compare(0, kPrefix.size(), kPrefix) != 0)
        return 0;
    std::string_view rest = std::string_view(lowered).substr(kPrefix.size());
    if (rest.front() == '+')
        rest.remove_prefix(1);
    if (rest.empty())
        return 0;
    unsigned value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Leaving early keeps a long row of digits from overflowing value.
        if (value > 255)
            return 0;
    }
    return value >= 1 && value <= 9 ? static_cast<int>(value) : 0;
}

// The built-in names below are matched in any case, so "NORMAL" gives "Normal". Other names get a
// capital at the start of each word and keep the rest: "my STYLE" gives "My STYLE".
std::string canonical_style_id(std::string_view name)
{
    const std::string_view trimmed = base::trim_whitespace(name);
    const std::string lowered = base::to_ascii_lower(trimmed);
    if (lowered == "title")
        return "Title";
    if (lowered == "normal")
        return "Normal";
    if (lowered == "subtitle")
        return "Subtitle";
    if (lowered == "default paragraph font")
        return "Default Paragraph Font";
    // Without this list "body text 2" would come out as "Body Text 2" and not as "Body text 2".
    static constexpr std::string_view kSentenceCase[] = {
        "quote", "body text", "body text 2", "body text 3", "body text indent", "body text indent 2", "body text indent 3",
    };
    if (std::find(std::begin(kSentenceCase), std::end(kSentenceCase), lowered) != std::end(kSentenceCase)) {
        std::string out = lowered;
        out[0] = base::ascii_upper(out[0]);
        return out;
    }
    std::string out;
    bool word_start = true;
    for (std::size_t i = 0; i < trimmed.size();) {
        const auto decoded = base::utf8::decode(trimmed, i);
        i += decoded.length;
        // Only a plain space starts a new word, so "list-end" gives "List-end".
        if (decoded.scalar == U' ') {
            out += ' ';
            word_start = true;
            continue;
        }
        if (word_start)
            out += upper_char(decoded.scalar);
        else
            base::utf8::append(out, decoded.scalar);
        word_start = false;
    }
    return out;
}

doc::StyleSheet build_doc_style_sheet(const std::vector<DocStyleRecord>& records, const FontNames& fonts)
{
    doc::StyleSheet sheet = doc::empty_style_sheet();
    if (!fonts.empty())
        sheet.defaultChr.font = fonts.front();
    if (!sheet.defaultChr.size)
        sheet.defaultChr.size = kDefaultFontSize;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const DocStyleRecord& record = records[i];
        if (record.name.empty())
            continue;
        doc::Style style;
        style.id = canonical_style_id(record.name);
        style.kind = kind_of(record.stk);
        const std::size_t b = record.base;
        // The base's name goes through the same function as the id, so the two match. An unnamed
        // base has no entry in the sheet and must not be referred to.
        if (b != kNoStyle && b != i && b < records.size() && !records[b].name.empty())
            style.basedOn = canonical_style_id(records[b].name);
        doc::CharProps chr;
        doc::ParaProps para;
        for (std::size_t entry : style_chain(records, i)) {
            // A copy from before this style's own modifiers, so that each of them is applied
            // against what the ancestors set and not against an earlier change in the same list.
            const doc::CharProps toggle_base = chr;
            walk_grpprl(records[entry].chpx, [&](const Sprm& sprm) {
                if (sprm.group() == SprmGroup::Character)
                    apply_chp_sprm(chr, sprm, toggle_base, fonts);
            });
            walk_grpprl(records[entry].papx, [&](const Sprm& sprm) {
                if (sprm.group() == SprmGroup::Paragraph)
                    apply_pap_sprm(para, sprm);
            });
        }
        const int level = heading_level_of_name(record.name);
        // Outline levels count from 0, so "heading 3" gets 2, unless a modifier in the chain has
        // set one.
        if (style.kind == doc::StyleKind::Paragraph && !para.outlineLevel && level > 0)
            para.outlineLevel = static_cast<std::uint8_t>(level - 1);
        // The name can differ from the id: "heading +2" has the id "Heading +2" and the name
        // "Heading 2".
        if (level > 0)
            style.name = "Heading " + std::to_string(level);
        else if (base::to_ascii_lower(base::trim_whitespace(record.name)) == "body text")
            style.name = "Body Text";
        else
            style.name = style.id;
        style.para = std::move(para);
        style.chr = std::move(chr);
        sheet.styles.push_back(std::move(style));
    }
    return sheet;
}

std::vector<StyleListRef> style_list_refs(const std::vector<DocStyleRecord>& records)
{
    std::vector<StyleListRef> refs(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].name.empty() || records[i].stk != 1)
            continue;
        StyleListRef& ref = refs[i];
        // Root first means that the style's own value replaces an inherited one, ilfo and ilvl
        // each on its own.
        for (std::size_t entry : style_chain(records, i)) {
            walk_grpprl(records[entry].papx, [&](const Sprm& sprm) {
                // An operand too short for a number sets ilfo to 0, while an empty one leaves ilvl
                // as inherited.
                if (sprm.opcode == kSprmPIlfo)
                    ref.ilfo = sprm.operand.size() >= 2 ? *i16_at(sprm.operand, 0) : std::int16_t{0};
                else if (sprm.opcode == kSprmPIlvl && !sprm.operand.empty())
                    ref.ilvl = std::min<std::uint8_t>(sprm.operand[0], 8);
            });
        }
    }
    return refs;
}

}
