/*
 * Builds the document's list definitions and lists from the numbering part. One pass over the root
 * turns each definition into a set of levels and each list into a reference to a definition plus
 * overrides, with read_level serving both. A second step needs all of them and so runs after the
 * pass: it gives a definition that is linked to a numbering style the levels of the list that
 * style uses. Styles are looked up on the way, so they must already be in the context. The result
 * is collected locally and moved into the document at the end.
 */
#include "docx/read/read_parts.h"
#include "docx/read/read_parts_internal.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_budget.h"
#include "docx/read/read_props.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <map>

namespace calvera::docx {

namespace {

using read_parts_detail::clamp_u32;

// Definitions and lists are counted separately, so a part can give up to 10,000 of each.
constexpr std::size_t kMaxLists = 10'000;
constexpr std::size_t kMaxLevelTextChars = 64;

// Gives the text size a definition is charged for on top of its record count. It is in bytes,
// although the cap on a label counts characters.
std::uint64_t level_text_bytes(const std::vector<doc::Level>& levels)
{
    std::uint64_t bytes = 0;
    for (const doc::Level& level : levels)
        bytes += level.text.size();
    return bytes;
}


// Unknown values fall back to a tab, as "tab" itself does.
doc::LevelSuffix level_suffix(std::string_view v)
{
    if (v == "space")
        return doc::LevelSuffix::Space;
    if (v == "nothing")
        return doc::LevelSuffix::Nothing;
    return doc::LevelSuffix::Tab;
}

// Definition and template ids: exactly eight hexadecimal digits, kept in upper case.
doc::OptStr hex_id(std::string_view v)
{
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // A malformed id counts as absent, not as an error, so its definition is still kept.
    if (v.size() != 8 || !std::all_of(v.begin(), v.end(), hex))
        return {};
    std::string out(v);
    for (char& c : out)
        c = base::ascii_upper(c);
    return doc::OptStr(out);
}

// What a level is where the file says nothing: unlike a level made in the editor, it has no label
// text and no indent of its own.
doc::Level file_default_level()
{
    doc::Level level;
    level.text.clear();
    level.indent = 0;
    level.hanging = 0;
    return level;
}

// Starts from the file defaults and overwrites what the element states, so a missing child leaves
// its default in place. It serves the levels of definitions as well as the full levels inside
// overrides.
doc::Level read_level(ReaderContext& ctx, const XmlNode& lvl)
{
    doc::Level level = file_default_level();
    if (const XmlNode* el = lvl.child(w::kStart))
        if (auto v = int_attr(*el, w::kVal))
            level.start = clamp_u32(*v);
    if (auto v = lvl.child_val(w::kNumFmt))
        level.format = doc::numformat_from_name(*v);
    if (const XmlNode* el = lvl.child(w::kLvlText))
        level.text = std::string(base::utf8::take_chars(el->attr(w::kVal).value_or(""), kMaxLevelTextChars));
    if (auto v = lvl.child_val(w::kLvlJc))
        level.align = parse_jc(*v);
    if (auto v = lvl.child_val(w::kSuff))
        level.suffix = level_suffix(*v);
    if (const XmlNode* el = lvl.child(w::kLvlRestart))
        if (auto v = int_attr(*el, w::kVal)) {
            // Zero means the level does not restart. A value of 3 gives restart with restartAfter
            // 3, while 12 gives restart with no particular level, because 12 is outside 1 to 9.
            level.restart = *v != 0;
            level.restartAfter = *v >= 1 && *v <= 9 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*v))
                                                    : std::nullopt;
        }
    if (const XmlNode* el = lvl.child(w::kIsLgl))
        level.legal = attr_on_off(*el);
    if (auto v = lvl.child_val(w::kPStyle); v && !v->empty())
        level.style = lookup_style_id(ctx, *v);
    if (const XmlNode* ppr = lvl.child(w::kPPr)) {
        if (const XmlNode* ind = ppr->child(w::kInd)) {
            // The start attribute is the fallback for a left attribute that is missing or
            // unreadable.
            if (auto v = len_attr(*ind, w::kLeft, doc::kTwipsPerPoint))
                level.indent = *v;
            else if (auto start = len_attr(*ind, w::kStart, doc::kTwipsPerPoint))
                level.indent = *start;
            // One signed field holds both kinds of first-line offset: a hanging indent is positive
            // and a first-line indent negative, so a first-line indent of 36 is stored as -36.
            // When both are readable, hanging wins.
            if (auto v = len_attr(*ind, w::kHanging, doc::kTwipsPerPoint))
                level.hanging = *v;
            else if (auto first = len_attr(*ind, w::kFirstLine, doc::kTwipsPerPoint))
                level.hanging = -*first;
        }
        // Only the stop marked as the number's own tab places the text after the label.
        if (const XmlNode* tabs = ppr->child(w::kTabs))
            for (const XmlChild& tc : tabs->children)
                if (const XmlNode* tab = tc.element(); tab && tab->name == w::kTab && tab->attr(w::kVal) == "num") {
                    if (auto pos = len_attr(*tab, w::kPos, doc::kTwipsPerPoint))
                        level.tab = std::clamp(*pos, -doc::kMaxLength, doc::kMaxLength);
                    // The search ends at the first number tab, even when its position could not be
                    // read.
                    break;
                }
    }
    if (const XmlNode* rpr = lvl.child(w::kRPr))
        level.chr = read_props(ctx, *rpr);
    return level;
}

}

// Definitions and lists may come in either order, since nothing is looked up by id until the pass
// is over.
void read_numbering_part(ReaderContext& ctx, const XmlNode& root)
{
    doc::Numbering numbering;
    std::vector<std::pair<std::uint32_t, std::string>> style_links;  // (abstract id, numbering style)
    std::size_t abstracts_seen = 0;
    std::size_t nums_seen = 0;
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        if (el->name == w::kAbstractNum) {
            // The cap counts every definition met, usable or not, so skipped ones cannot stretch it.
            if (abstracts_seen++ >= kMaxLists)
                continue;
            auto id = int_attr(*el, w::kAbstractNumId);
            if (!id)
                continue;
            doc::AbstractNum abs;
            // A negative id becomes 0 and one that is too large becomes 4294967295. Lists clamp
            // their references in the same way, so both sides still agree.
            abs.id = clamp_u32(*id);
            if (auto v = el->child_val(w::kName))
                abs.name = *v;
            // Filling in all levels first keeps the indexing below in range and gives a level the
            // file omits its defaults.
            abs.levels.assign(doc::kListLevels, file_default_level());
            if (auto v = el->child_val(w::kNsid))
                abs.nsid = hex_id(*v);
            if (auto v = el->child_val(w::kTmpl))
                abs.tmpl = hex_id(*v);
            // "multilevel" is what the writer puts for a definition with more than one level anyway.
            if (auto v = el->child_val(w::kMultiLevelType); v && (*v == "singleLevel" || *v == "hybridMultilevel"))
                abs.multi_level_type = *v;
            // Noted by id and resolved after the pass, because the list that the style uses may
            // still follow.
            if (auto v = el->child_val(w::kNumStyleLink))
                style_links.emplace_back(abs.id, std::string(*v));
            for (const XmlChild& lc : el->children) {
                const XmlNode* lvl = lc.element();
                if (!lvl || lvl->name != w::kLvl)
                    continue;
                // A level without a readable number is level 0; numbers past the last level are ignored.
                auto ilvl = std::max<std::int64_t>(int_attr(*lvl, w::kIlvl).value_or(0), 0);
                if (ilvl >= static_cast<std::int64_t>(doc::kListLevels))
                    continue;
                // The whole record is replaced, so of two elements for the same level the later
                // one counts.
                abs.levels[static_cast<std::size_t>(ilvl)] = read_level(ctx, *lvl);
            }
            // Each definition holds all its levels, written or not, so one short element builds nine
            // records; they count as the paragraphs of a story do.
            if (!charge_built(1 + abs.levels.size(), abs.name.view().size() + level_text_bytes(abs.levels)))
                break;
            // Definitions sharing an id are all kept; every lookup by id takes the first.
            numbering.abstracts.push_back(std::move(abs));
        } else if (el->name == w::kNum) {
            // The loop goes on past this cap, because definitions may still follow and have a
            // count of their own.
            if (nums_seen++ >= kMaxLists)
                continue;
            auto id = int_attr(*el, w::kNumId);
            const XmlNode* a = el->child(w::kAbstractNumId);
            auto abstract_id = a ? int_attr(*a, w::kVal) : std::nullopt;
            if (!id || !abstract_id)
                continue;
            doc::Num num;
            num.id = clamp_u32(*id);
            num.abstractId = clamp_u32(*abstract_id);
            std::size_t overrides_seen = 0;
            for (const XmlChild& oc : el->children) {
                const XmlNode* ov = oc.element();
                if (!ov || ov->name != w::kLvlOverride)
                    continue;
                if (overrides_seen++ >= doc::kListLevels)
                    break;
                // Unlike in a definition, a number past the last level is not ignored but pulled
                // back to it: with nine levels, 12 becomes 8.
                auto level = static_cast<std::uint8_t>(
                    std::clamp<std::int64_t>(int_attr(*ov, w::kIlvl).value_or(0), 0, doc::kListLevels - 1));
                const XmlNode* lvl = ov->child(w::kLvl);
                std::optional<std::int64_t> start;
                if (const XmlNode* so = ov->child(w::kStartOverride))
                    start = int_attr(*so, w::kVal);
                // The override's own start value wins, and the start inside the replacement level
                // is the fallback. With 5 in the first and 3 in the second, 5 is recorded here,
                // while the replacement level itself still carries 3.
                if (!start && lvl)
                    if (const XmlNode* ls = lvl->child(w::kStart))
                        start = int_attr(*ls, w::kVal);
                if (start)
                    num.startOverrides.emplace_back(level, clamp_u32(*start));
                if (lvl)
                    num.levelOverrides.emplace_back(level, read_level(ctx, *lvl));
            }
            // Full replacement levels are what is charged; a plain start override adds nothing to
            // the count. A refused charge ends the whole pass.
            std::uint64_t override_text = 0;
            for (const auto& entry : num.levelOverrides)
                override_text += entry.second.text.size();
            if (!charge_built(1 + num.levelOverrides.size(), override_text))
                break;
            numbering.nums.push_back(std::move(num));
        }
    }
    // A definition that links to a numbering style takes its levels from the list that style uses.
    auto abstract_by_id = [&](std::uint32_t id) -> doc::AbstractNum* {
        for (auto& a : numbering.abstracts)
            if (a.id == id)
                return &a;
        return nullptr;
    };
    // Follows link, style, list and definition in turn. If definition 5 links to a style that uses
    // list 3, and list 3 refers to definition 2, then definition 5 receives the levels of
    // definition 2.
    for (const auto& [abstract_id, link] : style_links) {
        const doc::Style* style = doc::style_by_exact_id(*ctx.doc.styles, lookup_style_id(ctx, link));
        if (!style || !style->para.numbering)
            continue;
        auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                [&](const doc::Num& n) { return n.id == style->para.numbering->num; });
        // A list that leads back to the linked definition itself has no other levels to offer.
        if (num == numbering.nums.end() || num->abstractId == abstract_id)
            continue;
        // These pointers stay valid because the vector of definitions no longer grows after the
        // pass.
        const doc::AbstractNum* source = abstract_by_id(num->abstractId);
        doc::AbstractNum* target = abstract_by_id(abstract_id);
        // The levels alone are copied; the target keeps its own id, name and template ids.
        if (source && target)
            target->levels = source->levels;
    }
    ctx.doc.numbering = base::Cow<doc::Numbering>(std::move(numbering));
}

}
