/*
 * Turns content controls into w:sdt markup and decides where in a block list they stand.
 * plan_content_controls pairs the start and end markers found in the blocks, then sorts the pairs
 * into controls that wrap whole blocks (opens and closes) and controls that stay inside one
 * paragraph (markers, read back per block through block_marker_offsets). write_control_start emits
 * a control up to the opened w:sdtContent, so its caller has to append kControlEnd after the
 * content. The helpers before it build the type element and split the kept properties around it.
 */
#include "docx/write/write_controls.h"

#include "docx/xml.h"

#include "doc/control.h"
#include "base/overloaded.h"
#include "doc/paragraph.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <optional>

namespace calvera::docx {

namespace {

using Kind = doc::ControlKind;

// An empty result stands for "unlocked" and makes write_control_start leave w:lock out.
std::string_view lock_name(doc::ControlLock lock)
{
    switch (lock) {
    case doc::ControlLock::Unlocked: return {};
    case doc::ControlLock::SdtLocked: return "sdtLocked";
    case doc::ControlLock::ContentLocked: return "contentLocked";
    case doc::ControlLock::SdtContentLocked: return "sdtContentLocked";
    }
    return {};
}

// Kept w:sdtPr children that the schema puts before the type element.
bool is_early_extra(std::string_view xml)
{
    // The character after the name must end it, so "<w:label w:val=..." matches while "<w:labels>"
    // does not. The size test comes first because xml[name.size()] has to exist.
    for (std::string_view name : {"<w:dataBinding", "<w:label", "<w:tabIndex"}) {
        if (!xml.starts_with(name) || xml.size() == name.size())
            continue;
        const char next = xml[name.size()];
        if (next == ' ' || next == '/' || next == '>')
            return true;
    }
    return false;
}

// Upper-case hexadecimal, padded to at least four digits. 0xA8 gives "8", then "A8", then "00A8";
// 0x1F5F9 keeps its five digits.
std::string char_code_hex(char32_t code)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    auto value = static_cast<std::uint32_t>(code);
    // The body runs once even for code 0, which yields one "0" and, after padding, "0000".
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), '0');
    return text;
}

void write_check_state(std::string& out, std::string_view name, char32_t code, const std::string& font)
{
    const std::string hex = char_code_hex(code);
    // Without a font the attribute is left out rather than written empty.
    if (font.empty())
        xml_empty_tag(out, name, {{"w14:val", hex}});
    else
        xml_empty_tag(out, name, {{"w14:val", hex}, {"w14:font", font}});
}

// Shared by combo boxes and drop-down lists, which differ in the element name alone. The last
// value becomes an attribute of the list element when there is one.
void write_list(std::string& out, std::string_view name, const std::vector<doc::ListItem>& items,
                const std::string& last)
{
    if (last.empty())
        xml_start_tag(out, name);
    else
        xml_start_tag(out, name, {{w::kLastValue, last}});
    // An item without a value of its own takes its display text, so w:value is not written empty
    // when there is a text to show.
    for (const doc::ListItem& item : items)
        xml_empty_tag(out, w::kListItem,
                      {{w::kDisplayText, item.display}, {w::kValue, item.value.empty() ? item.display : item.value}});
    xml_end_tag(out, name);
}

// Writes the element that tells the control's type. Rich text has none: its handler is empty, and
// a w:sdtPr without a type element means rich text. The visitor has one handler per kind and no
// catch-all, so a kind added to the variant needs a handler here before this compiles.
void write_kind(std::string& out, const doc::ControlKind& kind)
{
    std::visit(base::overloaded{
                   [](const Kind::RichText&) {},
                   [&](const Kind::Text& text) {
                       out += text.multiLine ? "<w:text w:multiLine=\"1\"/>" : "<w:text/>";
                   },
                   [&](const Kind::CheckBox& box) {
                       out += "<w14:checkbox>";
                       out += box.checked ? "<w14:checked w14:val=\"1\"/>" : "<w14:checked w14:val=\"0\"/>";
                       write_check_state(out, "w14:checkedState", box.checkedChar, box.checkedFont);
                       write_check_state(out, "w14:uncheckedState", box.uncheckedChar, box.uncheckedFont);
                       out += "</w14:checkbox>";
                   },
                   [&](const Kind::ComboBox& box) { write_list(out, w::kComboBox, box.items, box.lastValue); },
                   [&](const Kind::DropDown& box) { write_list(out, w::kDropDownList, box.items, box.lastValue); },
                   [&](const Kind::Date& date) {
                       if (date.fullDate.empty())
                           out += "<w:date>";
                       else
                           xml_start_tag(out, w::kDate, {{w::kFullDate, date.fullDate}});
                       // The date's children follow the schema's sequence: format, language,
                       // storage form, calendar. Keep that order when adding to them; empty ones
                       // are skipped.
                       if (!date.format.empty())
                           xml_val_element(out, w::kDateFormat, date.format);
                       if (!date.lid.empty())
                           xml_val_element(out, w::kLid, date.lid);
                       if (!date.storeAs.empty())
                           xml_val_element(out, w::kStoreMappedDataAs, date.storeAs);
                       if (!date.calendar.empty())
                           xml_val_element(out, w::kCalendar, date.calendar);
                       out += "</w:date>";
                   },
                   [&](const Kind::Picture&) { out += "<w:picture/>"; },
                   [&](const Kind::Gallery& gallery) {
                       // The list and the single-object form share their children, so the name
                       // chosen here must also be used for the end tag.
                       const std::string_view name = gallery.list ? w::kDocPartList : w::kDocPartObj;
                       xml_start_tag(out, name);
                       if (!gallery.gallery.empty())
                           xml_val_element(out, w::kDocPartGallery, gallery.gallery);
                       if (!gallery.category.empty())
                           xml_val_element(out, w::kDocPartCategory, gallery.category);
                       if (gallery.unique)
                           out += "<w:docPartUnique/>";
                       xml_end_tag(out, name);
                   },
                   [&](const Kind::RepeatingSection& section) {
                       out += "<w15:repeatingSection>";
                       if (!section.title.empty())
                           xml_val_element(out, "w15:sectionTitle", section.title);
                       if (section.noInsertDelete)
                           out += "<w15:doNotAllowInsertDeleteSection/>";
                       out += "</w15:repeatingSection>";
                   },
                   [&](const Kind::RepeatingSectionItem&) { out += "<w15:repeatingSectionItem/>"; },
               },
               kind.value);
}

// False both when no object stands at the offset and when the object there is of another kind.
bool marker_is(const doc::Paragraph& para, std::uint64_t offset, doc::InlineObjectKind kind)
{
    const doc::InlineObject* object = doc::object_at(para, offset);
    return object && object->kind() == kind;
}

// A control whose markers stand in one paragraph wraps the whole paragraph when nothing but other
// control starts precedes its start and nothing but control ends follows its end.
bool spans_whole_paragraph(const doc::Paragraph& para, std::uint64_t start, std::uint64_t end)
{
    // Markers are object replacement characters, three bytes each in UTF-8, so both loops step
    // from marker to marker. Take two starts at 0 and 3, four letters at 6, and ends at 10 and 13,
    // for a size of 16. The inner control (3, 10) passes: offset 0 holds a start, offset 13 holds
    // an end, and 16 - 10 is a multiple of 3.
    constexpr std::uint64_t kLen = doc::kObjectReplacementUtf8.size();
    const std::string& text = para.text();
    for (std::uint64_t at = 0; at < start; at += kLen)
        if (!marker_is(para, at, doc::InlineObjectKind::ControlStart))
            return false;
    if (start != 0 && start % kLen != 0)
        return false;
    for (std::uint64_t at = end + kLen; at < text.size(); at += kLen)
        if (!marker_is(para, at, doc::InlineObjectKind::ControlEnd))
            return false;
    // The rest from the end marker on must consist of whole markers; a remainder means that other
    // bytes follow.
    return (text.size() - end) % kLen == 0;
}

}  // namespace

// The children of w:sdtPr are a schema sequence, so the order of these steps matters. The kept
// strings (rprXml, extra, endPrXml) go out unescaped and must already be well-formed XML.
void write_control_start(std::string& out, const doc::ContentControl& control)
{
    out += "<w:sdt><w:sdtPr>";
    out += control.rprXml;
    if (!control.title.empty())
        xml_val_element(out, w::kAlias, control.title);
    if (!control.tag.empty())
        xml_val_element(out, w::kTag, control.tag);
    if (control.id)
        xml_val_element(out, w::kId, std::to_string(*control.id));
    if (const std::string_view lock = lock_name(control.lock); !lock.empty())
        xml_val_element(out, w::kLock, lock);
    if (!control.placeholder.empty()) {
        out += "<w:placeholder>";
        xml_val_element(out, w::kDocPart, control.placeholder);
        out += "</w:placeholder>";
    }
    if (control.temporary)
        out += "<w:temporary/>";
    if (control.showingPlaceholder)
        out += "<w:showingPlcHdr/>";
    // The kept extras are walked twice: the early ones go before the type element and the
    // remaining ones after it, and within both groups they keep their stored order.
    for (const std::string& extra : control.extra)
        if (is_early_extra(extra))
            out += extra;
    write_kind(out, control.kind);
    for (const std::string& extra : control.extra)
        if (!is_early_extra(extra))
            out += extra;
    out += "</w:sdtPr>";
    out += control.endPrXml;
    out += "<w:sdtContent>";
}

// Works in two passes: the first settles whether each pair is block-level, the second fills the
// plan. The second compares a pair with the others, so it needs the first to be complete. Pairs
// hold indexes into `events`, not offsets.
ControlPlan plan_content_controls(const doc::BlockList& blocks)
{
    // Both lists are sized before the early return, so a caller can index them by block even when
    // there are no controls.
    ControlPlan plan;
    plan.opens.resize(blocks.size());
    plan.closes.resize(blocks.size());
    const std::vector<doc::ControlEvent> events = doc::collect_control_events(blocks);
    if (events.empty())
        return plan;
    std::vector<doc::ControlPair> pairs = doc::pair_control_events(events).pairs;
    // Sorting by start puts parents before children. The stack relies on this, and so does the
    // outermost-first order in `opens`.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const doc::ControlPair& a, const doc::ControlPair& b) { return a.start < b.start; });

    // Nesting and placement, in the order of the starts: a parent is always placed before its children.
    std::vector<bool> block_level(pairs.size(), false);
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Controls that ended before this one starts can't enclose it. What remains on top is the
        // innermost one still open, the parent.
        while (!stack.empty() && pairs[stack.back()].end < pairs[i].start)
            stack.pop_back();
        const std::optional<std::size_t> parent = stack.empty() ? std::nullopt : std::optional(stack.back());
        stack.push_back(i);

        const doc::ControlEvent& start = events[pairs[i].start];
        const doc::ControlEvent& end = events[pairs[i].end];
        // A control that touches a table or reaches over several blocks can't be expressed inside
        // one paragraph, so it is block-level whatever its parent is.
        if (start.is_table() || end.is_table() || start.block != end.block) {
            block_level[i] = true;
            continue;
        }
        const doc::Paragraph* para = blocks[start.block]->paragraph();
        // Within one paragraph, a control wraps the block only if its parent, when it has one,
        // does so too: a block-level w:sdt can't stand inside a run-level one.
        block_level[i] = (!parent || block_level[*parent]) && start.control->block && para &&
                         spans_whole_paragraph(*para, start.offset, end.offset);
    }

    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const doc::ControlEvent& start = events[pairs[i].start];
        const doc::ControlEvent& end = events[pairs[i].end];
        if (!block_level[i]) {
            plan.markers.emplace_back(start.block, start.offset);
            plan.markers.emplace_back(end.block, end.offset);
            continue;
        }
        std::uint32_t first = start.block;
        // A control that starts in the block where an earlier block-level control ends begins after it.
        for (std::size_t j = 0; j < pairs.size(); ++j) {
            if (j != i && block_level[j] && pairs[j].end < pairs[i].start && events[pairs[j].end].block == first) {
                // If A runs from block 0 to 2 and B starts in block 2 after A's end and runs to 4,
                // B opens before block 3, giving closes[2] = 1 and opens[3] = {B}. Without the
                // shift B would open before A closes and the elements would nest wrongly. The
                // minimum keeps the opening from passing B's own last block.
                first = std::min(first + 1, end.block);
                break;
            }
        }
        if (first < plan.opens.size())
            plan.opens[first].push_back(start.control);
        // A count is enough, since the end markup is the same for every control.
        if (end.block < plan.closes.size())
            ++plan.closes[end.block];
    }
    // block_marker_offsets searches this list by bisection and depends on the order.
    std::sort(plan.markers.begin(), plan.markers.end());
    return plan;
}

std::vector<std::uint64_t> block_marker_offsets(const ControlPlan& plan, std::uint32_t k)
{
    std::vector<std::uint64_t> offsets;
    // Offset 0 is the lowest possible, so the search lands on the first marker of block k. With
    // markers (1,0), (1,9), (3,4), block 1 gives 0 and 9, and block 2 gives an empty list.
    auto it = std::lower_bound(plan.markers.begin(), plan.markers.end(), std::pair<std::uint32_t, std::uint64_t>{k, 0});
    for (; it != plan.markers.end() && it->first == k; ++it)
        offsets.push_back(it->second);
    return offsets;
}

}
