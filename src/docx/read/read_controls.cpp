/*
 * Turns the properties of a content control into a record and ties that record to the content it
 * surrounds. The three ways of placing a control all start from read_control_props and
 * end_props_xml. A block control is marked only after its blocks have been read, an inline control
 * writes its start marker, then its content, then its end marker, and controls around rows or
 * cells travel as open lists and close counts on the elements found. In each case nesting depends
 * on order: an outer control has to open before the inner ones and close after them. Alternate
 * content is settled separately, by choosing one branch from the prefixes it requires.
 */
#include "docx/read/read_controls.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/props/wordml_names.h"
#include "doc/table.h"
#include "docx/read/read_props.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace calvera::docx {

namespace {

using IO = doc::InlineObject;
using Kind = doc::ControlKind;

// Compared as whole words with the pieces of a Requires attribute, so w16 does not cover w16se and
// each prefix needs its own entry. Adding one makes choose_alternate prefer that branch over the
// fallback, so the readers must be able to handle its markup.
constexpr std::array<std::string_view, 14> kUnderstoodPrefixes = {
    "v", "wps", "wpg", "wpc", "wpi", "w14", "w15", "w16", "a14", "wp14", "w16se", "w16cid", "w16cex", "w16sdtdh",
};

// Tab and line breaks fall in the first range and are dropped too. U+FFFC is dropped because it
// stands for an object in paragraph text, and a property holding it would look like an anchor
// without an object.
bool is_dropped_control_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC; }

// Control characters and object anchors removed, then at most kMaxControlText characters kept.
std::string clean_text(std::optional<std::string_view> value)
{
    std::string out;
    if (!value)
        return out;
    // Counts characters kept, not bytes read, so dropped characters use up none of the limit: "A",
    // a tab and "B" give "AB" and a count of 2.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < value->size() && kept < kMaxControlText;) {
        auto d = base::utf8::decode(*value, i);
        i += d.length;
        if (is_dropped_control_char(d.scalar))
            continue;
        base::utf8::append(out, d.scalar);
        ++kept;
    }
    return out;
}

std::optional<std::string_view> val_of(const XmlNode& el) { return el.attr(w::kVal); }

// A missing child and a child without the attribute give the same empty result, which clean_text
// then turns into an empty string.
std::optional<std::string_view> child_val_of(const XmlNode& el, std::string_view name)
{
    const XmlNode* c = el.child(name);
    return c ? val_of(*c) : std::nullopt;
}

// "w:val", else "w14:val", else "w15:val"; no attribute is on. No trimming, no case folding: the
// values are the ones the format writes.
bool control_on_off(const XmlNode& el)
{
    // The first attribute present decides alone: w:val="0" beside w14:val="1" is off.
    auto v = el.attr(w::kVal);
    if (!v)
        v = el.attr("w14:val");
    if (!v)
        v = el.attr("w15:val");
    if (!v)
        return true;
    // Any other value is on, including an empty one, "OFF" and " 0", since the comparison is
    // exact.
    return *v != "0" && *v != "off" && *v != "false";
}

// The two kinds of absence differ: no child means off, while a child without a value means on.
bool child_on_off_or_false(const XmlNode& el, std::string_view name)
{
    const XmlNode* c = el.child(name);
    return c && control_on_off(*c);
}

// The bounds are the whole signed 64-bit range, so negative ids are accepted, and "+7" reads as 7.
std::optional<std::int64_t> parse_control_id(std::string_view text)
{
    return base::parse_signed_number(base::trim_whitespace(text), std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max(), base::PlusSign::Allowed);
}

std::optional<char32_t> parse_hex_char(std::string_view text)
{
    // std::from_chars accepts neither leading white space nor a plus sign, so both are removed
    // first. Only one plus is taken off; a second one makes the parse fail.
    text = base::trim_whitespace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be used up: "2612" gives U+2612, while "0x2612" stops at the x and is
    // refused. More digits than 32 bits can hold are reported through ec.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Surrogates and values past U+10FFFF are not characters that UTF-8 can encode, and U+FFFC
    // would be taken for an object anchor.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) || value < 0x20 || value == 0xFFFC)
        return std::nullopt;
    return static_cast<char32_t>(value);
}

void read_check_state(const XmlNode* state, char32_t fallback, char32_t& chr, std::string& font)
{
    // Both outputs are set before the null check, so a missing state still yields the fallback
    // character and an empty font. An unreadable w14:val also falls back, but the font given
    // beside it is kept.
    chr = fallback;
    font.clear();
    if (!state)
        return;
    if (auto v = state->attr("w14:val"))
        chr = parse_hex_char(*v).value_or(fallback);
    font = clean_text(state->attr("w14:font"));
}

std::vector<doc::ListItem> read_list_items(const XmlNode& list)
{
    std::vector<doc::ListItem> items;
    for (const XmlChild& c : list.children) {
        const XmlNode* el = c.element();
        if (!el || el->name != w::kListItem)
            continue;
        // Tested after the name check, so only list items count towards the limit. The first
        // kMaxControlListItems are kept in file order, duplicates included, and the rest are
        // ignored.
        if (items.size() == kMaxControlListItems)
            break;
        items.push_back({clean_text(el->attr(w::kDisplayText)), clean_text(el->attr(w::kValue))});
    }
    return items;
}

// Serves both w:docPartObj and w:docPartList; `list` records which one it was, and is_toc_gallery
// relies on that.
Kind::Gallery read_gallery(const XmlNode& el, bool list)
{
    Kind::Gallery g;
    g.list = list;
    g.gallery = clean_text(child_val_of(el, w::kDocPartGallery));
    g.category = clean_text(child_val_of(el, w::kDocPartCategory));
    g.unique = child_on_off_or_false(el, w::kDocPartUnique);
    return g;
}

doc::ControlLock read_lock(const XmlNode& el)
{
    // The value stays optional in the comparisons, so a missing attribute matches none of them and
    // ends, like an unknown value, as Unlocked.
    auto v = val_of(el);
    if (v == std::optional<std::string_view>("sdtLocked"))
        return doc::ControlLock::SdtLocked;
    if (v == std::optional<std::string_view>("contentLocked"))
        return doc::ControlLock::ContentLocked;
    if (v == std::optional<std::string_view>("sdtContentLocked"))
        return doc::ControlLock::SdtContentLocked;
    return doc::ControlLock::Unlocked;
}

bool is_toc_gallery(const doc::ContentControl& control)
{
    // get_if gives null for every other kind of control. The gallery name must match exactly, and
    // a w:docPartList never qualifies.
    const auto* g = std::get_if<Kind::Gallery>(&control.kind.value);
    return g && !g->list && g->gallery == "Table of Contents";
}

const doc::CharProps& first_run_props(const doc::Paragraph& p)
{
    // Runs of length zero are passed over because they format no text. The reference points into
    // the paragraph, so callers copy it before changing that paragraph.
    for (const auto& run : p.runs())
        if (run.len > 0)
            return *run.props;
    return p.mark();
}

const doc::CharProps& last_run_props(const doc::Paragraph& p)
{
    return p.runs().empty() ? p.mark() : *p.runs().back().props;
}

void mark_first_block(doc::SharedBlock& shared, doc::ContentControl control)
{
    doc::Block& block = doc::make_block_mut(shared);
    if (doc::Table* table = block.table()) {
        // Controls nested inside this one were marked while the content was read and are already
        // in the list. Inserting at the front keeps the outermost first, as ControlWrap expects.
        table->controls.open.insert(table->controls.open.begin(), std::move(control));
    } else if (doc::Paragraph* p = block.paragraph()) {
        // A copy, because the insertion below changes the paragraph the reference points into.
        // Position 0 puts this start ahead of those of inner controls marked earlier.
        doc::CharProps props = first_run_props(*p);
        (void)doc::insert_object_in_paragraph(*p, 0, IO{IO::ControlStart{std::move(control)}}, props);
    }
}

void close_control(doc::ControlWrap& wrap)
{
    // Stops at the largest value instead of wrapping to 0, which would lose every end counted so
    // far.
    if (wrap.close < std::numeric_limits<std::uint32_t>::max())
        ++wrap.close;
}

// `pending` holds the controls opened but not yet attached to an element, and all levels of the
// recursion share it. With control A around control B around a single row, that row opens A and B
// and closes 2. With A around two rows, the first opens A and the second closes 1.
void collect_wrapped(const XmlNode& parent, std::string_view name, std::vector<WrappedElement>& out,
                     std::vector<doc::ContentControl>& pending, std::size_t level)
{
    for (const XmlChild& c : parent.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        if (el->name == name) {
            // The first element found takes all the waiting controls, so later siblings in the
            // same control open nothing. The clear is needed because a moved-from vector has no
            // guaranteed content.
            out.push_back(WrappedElement{el, doc::ControlWrap{std::move(pending), 0}});
            pending.clear();
        } else if (level < kMaxRowWrapperLevels && el->name == w::kCustomXml) {
            // Custom XML adds no control of its own but uses up a level like a control does.
            // Elements beneath more than kMaxRowWrapperLevels nested wrappers are not reached.
            collect_wrapped(*el, name, out, pending, level + 1);
        } else if (level < kMaxRowWrapperLevels && el->name == w::kSdt) {
            const XmlNode* content = el->child(w::kSdtContent);
            if (!content)
                continue;
            doc::ContentControl control = read_control_props(el->child(w::kSdtPr), true);
            control.endPrXml = end_props_xml(el->child(w::kSdtEndPr));
            pending.push_back(std::move(control));
            // Comparing sizes tells whether the content held a match. If it did, `pending` was
            // emptied into the first match and the last one, out.back(), gets the end; inner
            // controls have by then counted theirs.
            const std::size_t before = out.size();
            collect_wrapped(*content, name, out, pending, level + 1);
            // A control that found nothing to wrap is still the last one waiting.
            if (out.size() == before)
                pending.pop_back();
            else
                close_control(out.back().controls);
        }
    }
}

// Runs after mark_first_block, so when both ends fall on one paragraph the text size read here
// already includes the start marker, and the end lands behind it.
void mark_last_block(doc::SharedBlock& shared)
{
    doc::Block& block = doc::make_block_mut(shared);
    if (doc::Table* table = block.table()) {
        close_control(table->controls);
    } else if (doc::Paragraph* p = block.paragraph()) {
        doc::CharProps props = last_run_props(*p);
        (void)doc::insert_object_in_paragraph(*p, p->text().size(), IO{IO::ControlEnd{}}, props);
    }
}

}

doc::ContentControl read_control_props(const XmlNode* sdt_pr, bool block)
{
    doc::ContentControl c;
    c.block = block;
    if (!sdt_pr)
        return c;
    // Sum of the unread children kept so far. It never exceeds kMaxControlXmlBytes, so the
    // subtraction further down cannot wrap around.
    std::size_t extra_bytes = 0;
    for (const XmlChild& child : sdt_pr->children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        // Children are taken in file order and each assignment replaces the one before: of two
        // ids, or of two elements naming a kind, the last counts. An id that does not parse leaves
        // the control without one.
        const std::string_view n = el->name;
        if (n == w::kId) {
            auto v = val_of(*el);
            c.id = v ? parse_control_id(*v) : std::nullopt;
        } else if (n == w::kTag) {
            c.tag = clean_text(val_of(*el));
        } else if (n == w::kAlias) {
            c.title = clean_text(val_of(*el));
        } else if (n == w::kLock) {
            c.lock = read_lock(*el);
        } else if (n == w::kPlaceholder) {
            c.placeholder = clean_text(child_val_of(*el, w::kDocPart));
        } else if (n == w::kShowingPlcHdr) {
            c.showingPlaceholder = control_on_off(*el);
        } else if (n == w::kTemporary) {
            c.temporary = control_on_off(*el);
        } else if (n == w::kRPr) {
            c.rprXml = el->to_xml();
        } else if (n == w::kRichText) {
            c.kind = Kind::RichText{};
        } else if (n == w::kText) {
            c.kind = Kind::Text{attr_flag(*el, w::kMultiLine)};
        } else if (n == w::kComboBox) {
            c.kind = Kind::ComboBox{read_list_items(*el), clean_text(el->attr(w::kLastValue))};
        } else if (n == w::kDropDownList) {
            c.kind = Kind::DropDown{read_list_items(*el), clean_text(el->attr(w::kLastValue))};
        } else if (n == w::kDate) {
            Kind::Date d;
            d.fullDate = clean_text(el->attr(w::kFullDate));
            d.format = clean_text(child_val_of(*el, w::kDateFormat));
            d.lid = clean_text(child_val_of(*el, w::kLid));
            d.calendar = clean_text(child_val_of(*el, w::kCalendar));
            d.storeAs = clean_text(child_val_of(*el, w::kStoreMappedDataAs));
            c.kind = std::move(d);
        } else if (n == w::kPicture) {
            c.kind = Kind::Picture{};
        } else if (n == "w14:checkbox") {
            Kind::CheckBox box;
            box.checked = child_on_off_or_false(*el, "w14:checked");
            read_check_state(el->child("w14:checkedState"), 0x2612, box.checkedChar, box.checkedFont);
            read_check_state(el->child("w14:uncheckedState"), 0x2610, box.uncheckedChar, box.uncheckedFont);
            c.kind = std::move(box);
        } else if (n == w::kDocPartObj || n == w::kDocPartList) {
            c.kind = read_gallery(*el, n == w::kDocPartList);
        } else if (n == "w15:repeatingSection") {
            Kind::RepeatingSection section;
            if (const XmlNode* title = el->child("w15:sectionTitle")) {
                auto v = title->attr(w::kVal);
                section.title = clean_text(v ? v : title->attr("w15:val"));
            }
            section.noInsertDelete = child_on_off_or_false(*el, "w15:doNotAllowInsertDeleteSection");
            c.kind = std::move(section);
        } else if (n == "w15:repeatingSectionItem") {
            c.kind = Kind::RepeatingSectionItem{};
        } else {
            // Children not handled above are kept as markup. One that does not fit is skipped
            // whole while later ones may still fit: after 65,000 bytes, a child of 1,000 is left
            // out, but one of 500 brings the sum to 65,500 and stays.
            std::string xml = el->to_xml();
            if (!xml.empty() && xml.size() <= kMaxControlXmlBytes - extra_bytes) {
                extra_bytes += xml.size();
                c.extra.push_back(std::move(xml));
            }
        }
    }
    return c;
}

std::string end_props_xml(const XmlNode* sdt_end_pr)
{
    if (!sdt_end_pr)
        return {};
    std::string xml = sdt_end_pr->to_xml();
    // Dropped as a whole, since markup cut at the limit would no longer be well formed.
    if (xml.size() > kMaxControlXmlBytes)
        return {};
    return xml;
}

std::string placeholder_text_of(std::string_view text)
{
    std::string out;
    // Counts every character read, before trimming, so leading white space uses up part of the
    // limit. Unlike clean_text, a control character becomes a space and words stay apart: "A", a
    // tab and "B" give "A B".
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < kMaxControlText; ++count) {
        auto d = base::utf8::decode(text, i);
        i += d.length;
        bool control = d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F);
        base::utf8::append(out, control ? U' ' : d.scalar);
    }
    return std::string(base::trim_whitespace(out));
}

void read_block_control(ReaderContext& ctx, StoryState& story, const XmlNode& sdt, Rels rels, doc::BlockList& out,
                        std::size_t depth)
{
    const XmlNode* content = sdt.child(w::kSdtContent);
    if (!content)
        return;
    doc::ContentControl control = read_control_props(sdt.child(w::kSdtPr), true);
    control.endPrXml = end_props_xml(sdt.child(w::kSdtEndPr));

    // Read into a list of its own, so that front and back are this control's blocks and not ones
    // already in `out`.
    doc::BlockList blocks;
    read_blocks(ctx, story, *content, rels, blocks, depth + 1);

    // With no blocks there is nothing to carry the marks, and the control is dropped. A table of
    // contents loses only its control; its blocks are still passed on below.
    if (!is_toc_gallery(control) && !blocks.empty()) {
        // Must come before mark_first_block, which moves the control away. Only the first block
        // supplies the text, and only when it is a paragraph.
        if (control.showingPlaceholder)
            if (const doc::Paragraph* p = blocks.front()->paragraph())
                control.placeholderText = placeholder_text_of(doc::visible_text(*p));
        mark_first_block(blocks.front(), std::move(control));
        mark_last_block(blocks.back());
    }
    for (auto& block : blocks)
        out.push_back(std::move(block));
}

std::vector<WrappedElement> collect_rows_or_cells(const XmlNode& parent, std::string_view name)
{
    std::vector<WrappedElement> out;
    std::vector<doc::ContentControl> pending;
    collect_wrapped(parent, name, out, pending, 0);
    return out;
}

void read_inline_control(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& sdt,
                         Rels rels, const InheritedRun& inherited, std::size_t depth)
{
    const XmlNode* content = sdt.child(w::kSdtContent);
    if (!content)
        return;
    doc::ContentControl control = read_control_props(sdt.child(w::kSdtPr), false);
    control.endPrXml = end_props_xml(sdt.child(w::kSdtEndPr));

    // A control inside a tracked insertion or deletion carries its mark on its markers as well, so
    // that resolving the change takes or keeps the control with its contents.
    doc::CharProps marker;
    marker.ins = inherited.ins;
    marker.del = inherited.del;
    if (const XmlNode* rpr = content->find(w::kRPr))
        marker = read_run_props_in_context(ctx, *rpr, inherited);

    // Both positions are taken before the start marker is added: object_index is then the marker's
    // own place in the list, and the text from text_start on is what this control contributed.
    const std::size_t text_start = builder.text.size();
    const std::size_t object_index = builder.objects.size();
    builder.append_object(IO{IO::ControlStart{std::move(control)}}, marker);

    read_inline_children(ctx, story, builder, *content, rels, inherited, depth + 1);

    // Only a start marker still in place is given its placeholder text; the object list may have
    // been rebuilt by a field that closed inside the content.
    if (object_index < builder.objects.size())
        if (auto* start = std::get_if<IO::ControlStart>(&builder.objects[object_index].value);
            start && start->control.showingPlaceholder) {
            std::string added;
            // A field closing inside the content may have changed the text as well, so the saved
            // offset is checked before it is used. If it lies past the end or within a character,
            // the placeholder text stays empty.
            if (text_start <= builder.text.size() && base::utf8::is_char_boundary(builder.text, text_start)) {
                std::string_view rest = std::string_view(builder.text).substr(text_start);
                constexpr std::string_view kObject = "\xEF\xBF\xBC";
                // Copies the stretches between object anchors, the three bytes of U+FFFC, and
                // leaves the anchors out. This also removes the anchor of the control's own start
                // marker, which lies within this range.
                for (std::size_t at = 0; at < rest.size();) {
                    std::size_t next = rest.find(kObject, at);
                    added.append(rest.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
                    if (next == std::string_view::npos)
                        break;
                    at = next + kObject.size();
                }
            }
            start->control.placeholderText = placeholder_text_of(added);
        }

    // The end marker takes the formatting of the text before it, or that of the start marker when
    // no runs are left. It is a copy because append_object may change the run list, and `start`
    // must not be used after that call, as the object list may move.
    doc::CharProps end_props = builder.runs.empty() ? marker : *builder.runs.back().props;
    builder.append_object(IO{IO::ControlEnd{}}, end_props);
}

const XmlNode* choose_alternate(const XmlNode& alternate)
{
    const XmlNode* first_choice = nullptr;
    for (const XmlChild& c : alternate.children) {
        const XmlNode* el = c.element();
        if (!el || el->name != "mc:Choice")
            continue;
        if (!first_choice)
            first_choice = el;
        std::string_view requires_ = el->attr("Requires").value_or("");
        // A Choice with an empty or missing Requires never enters the loop and is accepted at
        // once.
        bool understood = true;
        for (std::size_t i = 0; i < requires_.size() && understood;) {
            auto d = base::utf8::decode(requires_, i);
            if (base::is_unicode_whitespace(d.scalar)) {
                i += d.length;
                continue;
            }
            std::size_t start = i;
            while (i < requires_.size()) {
                auto w = base::utf8::decode(requires_, i);
                if (base::is_unicode_whitespace(w.scalar))
                    break;
                i += w.length;
            }
            // One word of the list. Each of them must be known: "wps wp14" is accepted, while "wps
            // abc" fails at its second word and the next Choice is tried.
            std::string_view piece = requires_.substr(start, i - start);
            understood = std::find(kUnderstoodPrefixes.begin(), kUnderstoodPrefixes.end(), piece) !=
                         kUnderstoodPrefixes.end();
        }
        if (understood)
            return el;
    }
    // Looked up only after all choices have failed, so its place among the children does not
    // matter. The result is null when there is neither a fallback nor a choice, which callers have
    // to expect.
    if (const XmlNode* fallback = alternate.child("mc:Fallback"))
        return fallback;
    return first_choice;
}

}
