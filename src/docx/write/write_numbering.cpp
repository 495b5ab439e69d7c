/*
 * Builds the XML text of the numbering part from the list model by appending to one string.
 * write_numbering_part writes the definitions, then the instances that refer to them by id. Both
 * hand their levels to write_numbering_level, so an override inside an instance is a complete
 * level in the same form as a level of a definition. No state outlives a call.
 */
#include "docx/write/write_numbering.h"

#include "doc/props/bounds.h"
#include "docx/write/write_context.h"
#include "docx/write/write_props.h"
#include "docx/xml.h"

#include "doc/lists/number_format.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

namespace calvera::docx {

namespace {

// Meant for suffixes other than a tab: the caller leaves the element out for Tab, which would
// otherwise come back as "nothing" here.
std::string_view suffix_name(doc::LevelSuffix suffix)
{
    return suffix == doc::LevelSuffix::Space ? "space" : "nothing";
}

// Override lists name levels by a byte; anything past the last level counts as that level.
std::uint32_t override_level(std::uint8_t level) { return std::min<std::uint32_t>(level, 8); }

}  // namespace

// The children go out in the fixed sequence the schema sets for w:lvl, so a new element has to be
// slotted into its place rather than appended at the end.
void write_numbering_level(std::string& out, std::uint32_t index, const doc::Level& level)
{
    xml_start_tag(out, w::kLvl, {{w::kIlvl, std::to_string(index)}});
    xml_val_element(out, w::kStart, std::to_string(level.start));
    xml_val_element(out, w::kNumFmt, doc::numformat_name(level.format));
    // A written 0 means that the level never restarts. A restartAfter outside 1 to 9 is left out,
    // so a stored 0 cannot turn a restarting level into one that never does.
    if (!level.restart) {
        xml_val_element(out, w::kLvlRestart, "0");
    } else if (level.restartAfter && *level.restartAfter >= 1 && *level.restartAfter <= 9) {
        xml_val_element(out, w::kLvlRestart, std::to_string(*level.restartAfter));
    }
    if (level.style)
        xml_val_element(out, w::kPStyle, *level.style);
    if (level.legal)
        out += "<w:isLgl/>";
    // A tab is what the format assumes when w:suff is absent, so it needs no element.
    if (level.suffix != doc::LevelSuffix::Tab)
        xml_val_element(out, w::kSuff, suffix_name(level.suffix));
    xml_val_element(out, w::kLvlText, level.text);
    xml_val_element(out, w::kLvlJc, align_word(level.align));

    out += "<w:pPr>";
    // An infinite or NaN tab position drops the whole w:tabs element.
    if (level.tab && std::isfinite(*level.tab)) {
        out += "<w:tabs>";
        xml_empty_tag(out, w::kTab, {{w::kVal, "num"}, {w::kPos, twips_text(*level.tab, -doc::kMaxLength, doc::kMaxLength)}});
        out += "</w:tabs>";
    }
    const std::string left = twips_text(level.indent, -14400, 14400);
    // A negative hanging indent is a first-line indent of the same size; NaN counts as zero.
    if (level.hanging < 0) {
        const std::string first = twips_text(-level.hanging, -14400, 14400);
        xml_empty_tag(out, w::kInd, {{w::kLeft, left}, {w::kFirstLine, first}});
    } else {
        const std::string hanging = twips_text(level.hanging, -14400, 14400);
        xml_empty_tag(out, w::kInd, {{w::kLeft, left}, {w::kHanging, hanging}});
    }
    out += "</w:pPr>";
    write_rpr_element(out, level.chr);
    out += "</w:lvl>";
}

std::optional<std::string> write_numbering_part(const doc::Numbering& numbering)
{
    if (numbering.abstracts.empty() && numbering.nums.empty())
        return std::nullopt;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, w::kNumbering, root_namespace_attrs());

    // The first definition with a given nsid keeps it; a later one with the same text is written
    // without any, so the part never repeats an nsid.
    std::set<std::string, std::less<>> nsids;
    for (const doc::AbstractNum& abstract : numbering.abstracts) {
        xml_start_tag(out, w::kAbstractNum, {{w::kAbstractNumId, std::to_string(abstract.id)}});
        if (abstract.nsid && nsids.emplace(std::string(*abstract.nsid)).second)
            xml_val_element(out, w::kNsid, *abstract.nsid);
        // Without a stored type the level count decides: none or one level gives "singleLevel",
        // two or more give "multilevel".
        if (abstract.multi_level_type)
            xml_val_element(out, w::kMultiLevelType, *abstract.multi_level_type);
        else
            xml_val_element(out, w::kMultiLevelType, abstract.levels.size() < 2 ? "singleLevel" : "multilevel");
        if (abstract.tmpl)
            xml_val_element(out, w::kTmpl, *abstract.tmpl);
        if (abstract.name)
            xml_val_element(out, w::kName, *abstract.name);
        // Levels beyond the format's limit are dropped.
        const std::size_t count = std::min(abstract.levels.size(), doc::kListLevels);
        for (std::size_t i = 0; i < count; ++i)
            write_numbering_level(out, static_cast<std::uint32_t>(i), abstract.levels[i]);
        out += "</w:abstractNum>";
    }

    for (const doc::Num& num : numbering.nums) {
        xml_start_tag(out, w::kNum, {{w::kNumId, std::to_string(num.id)}});
        xml_val_element(out, w::kAbstractNumId, std::to_string(num.abstractId));
        // Walking the levels instead of the override lists gives ascending order and at most one
        // w:lvlOverride per level. When several entries name the same level the first in the list
        // wins: with entries for 9 and then 8, both count as level 8 and the one for 9 is written.
        for (std::uint32_t index = 0; index < doc::kListLevels; ++index) {
            const auto start = std::find_if(num.startOverrides.begin(), num.startOverrides.end(),
                                            [&](const auto& entry) { return override_level(entry.first) == index; });
            const auto level = std::find_if(num.levelOverrides.begin(), num.levelOverrides.end(),
                                            [&](const auto& entry) { return override_level(entry.first) == index; });
            const bool has_start = start != num.startOverrides.end();
            const bool has_level = level != num.levelOverrides.end();
            if (!has_start && !has_level)
                continue;
            xml_start_tag(out, w::kLvlOverride, {{w::kIlvl, std::to_string(index)}});
            // Inside the override the start value has to stand before the level.
            if (has_start)
                xml_val_element(out, w::kStartOverride, std::to_string(start->second));
            if (has_level)
                write_numbering_level(out, index, level->second);
            out += "</w:lvlOverride>";
        }
        out += "</w:num>";
    }
    out += "</w:numbering>";
    return out;
}

}
