/*
 * Makes, fills, enters, cycles and removes headers and footers, and inserts page numbers,
 * signature lines and the text of another file. A header or footer is a part in document.parts,
 * and sections point to it by id from the primary, first and even slots of a HeaderSet, so a new
 * part shows only once its id is stored in a slot. Parts made by the create commands are also
 * listed in session.created_header_footers; closing the header and document_for_saving use that
 * list to drop the ones still empty. Direction is read from the caret's section before the caret
 * moves into a part, because from inside a part the section can no longer be told. The tables at
 * the end bind command ids to the handlers.
 */
#include "engine/cmd/insert/header_footer.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/fragment.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/page/page.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace calvera::engine {

namespace {

constexpr std::string_view kHeaderStyle = "Header";
constexpr std::string_view kFooterStyle = "Footer";
constexpr std::string_view kTypeHere = "[Type here]";
constexpr std::string_view kDocumentTitle = "[Document title]";
constexpr std::string_view kPageInstr = "PAGE";
constexpr std::string_view kPagesInstr = "NUMPAGES";
// The result text a new field starts with, used for PAGE and NUMPAGES alike.
constexpr std::string_view kPageResult = "1";
// "Page", two spaces, "of", a space: the page field goes between the two spaces and the count
// field at the end.
constexpr std::string_view kPageOfText = "Page  of ";
// A byte offset into kPageOfText: "Page" and one space take 5 bytes, so the field lands between
// the two spaces. It has to change together with that text.
constexpr std::uint64_t kPageFieldOffset = 5;
constexpr float kMaxEdgeDistance = 300;
constexpr std::string_view kSignatureRule = "X ______________________________";
constexpr std::string_view kSignatureStyle = "NoSpacing";

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

std::string_view style_for(bool header) { return header ? kHeaderStyle : kFooterStyle; }

doc::HeaderSet& refs_of(doc::SectionProps& section, bool header) { return header ? section.headers : section.footers; }

const doc::HeaderSet& refs_of(const doc::SectionProps& section, bool header)
{
    return header ? section.headers : section.footers;
}

// An id in a section may name a part that is gone, so callers test both the slot and the map
// before they use it. A stale id counts as no header at all.
bool part_exists(const doc::Document& document, std::optional<std::uint32_t> id)
{
    return id && document.parts->contains(*id);
}

json::Value story_result(std::uint32_t id) { return json::Value::object({{"story", json::Value(std::uint64_t{id})}}); }

// The paragraph carries a style name and no direct formatting. Callers add alignment, direction or
// tabs afterwards, and assigning a new styled_paragraph over it loses what they added.
doc::Paragraph styled_paragraph(std::string_view text, std::string_view style)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, doc::CharProps{});
    paragraph.edit().props().style = style;
    return paragraph;
}

// Takes the paragraphs by value and moves them into shared blocks, so a caller that still needs
// something from a paragraph, such as its text length, has to read it first.
doc::BlockList blocks_of(std::vector<doc::Paragraph> paragraphs)
{
    doc::BlockList blocks;
    blocks.reserve(paragraphs.size());
    for (auto& paragraph : paragraphs)
        blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    return blocks;
}

doc::InlineObject field_object(std::string_view instr)
{
    doc::InlineObject::Field field;
    field.instr = instr;
    field.result = kPageResult;
    return doc::InlineObject(std::move(field));
}

// The path {0} reaches only the first top-level block of the part, and off counts bytes of its
// text. It suits parts that were just filled with a single paragraph.
doc::Pos part_pos(std::uint32_t id, std::uint64_t off) { return doc::Pos{doc::StoryRef::part(id), {0}, off}; }

// --- Sections and directions --------------------------------------------------------------------

bool default_direction_rtl(const doc::Document& document)
{
    // A default style that says nothing about direction counts as left to right.
    return document.styles->defaultPara.bidi.value_or(false);
}

// The direction of the caret's section. With no section list the last section decides, and with
// the caret outside the body, or with no path, the first section does. Callers therefore read it
// before they place the caret in a header or footer.
bool section_rtl_at_caret(const Session& session)
{
    const auto sections = doc::section_list(session.document);
    if (sections.empty())
        return session.document.lastSection.rtl;
    if (!session.selection.focus.story.is_body() || session.selection.focus.path.empty())
        return sections.front().props.rtl;
    return sections[caret_section_position(session)].props.rtl;
}

// A part that is new or refilled reads in its section's direction, unless that is the document's
// own, which its paragraphs already follow.
void apply_section_direction(Session& session, std::uint32_t id, bool rtl)
{
    if (rtl == default_direction_rtl(session.document))
        return;
    // Mutable access is taken only after the early return above, so a part that already follows
    // the document's direction is left untouched.
    auto& parts = session.document.parts.make_mut();
    const auto found = parts.find(id);
    if (found == parts.end())
        return;
    for (auto& shared : found->second.blocks) {
        // The block is first looked at through a const reference, and make_block_mut is called
        // only for a paragraph that needs the change. Tables are passed over, and a paragraph with
        // a direction of its own keeps it.
        const doc::Block& block = *shared;
        const doc::Paragraph* paragraph = block.paragraph();
        if (!paragraph || paragraph->props().bidi)
            continue;
        doc::make_block_mut(shared).paragraph()->edit().props().bidi = rtl;
    }
}

// Adds a part holding one empty paragraph in the Header or Footer style and returns its id. No
// section names the part yet: the caller has to store the id in a slot. That single empty
// paragraph is also the state empty_created_header_footers looks for later.
[[nodiscard]] Result<std::uint32_t> new_part(Session& session, bool header)
{
    doc::BlockList blocks = blocks_of({styled_paragraph("", style_for(header))});
    auto id = doc::add_part(session.document, header ? doc::PartKind::Header : doc::PartKind::Footer, std::move(blocks));
    if (!id)
        return tl::make_unexpected(command_error_from_doc(id.error()));
    return *id;
}

// The default header (footer) of the caret's section, made when the section has none.
[[nodiscard]] Result<std::uint32_t> header_footer_for_caret(Session& session, bool header)
{
    const auto sections = doc::section_list(session.document);
    const std::size_t position = caret_section_position(session);
    // The position is checked against the list before it is used as an index; when it lies
    // outside, or the primary slot is empty or stale, the code goes on to make a part.
    if (position < sections.size()) {
        const auto id = refs_of(sections[position].props, header).primary;
        if (part_exists(session.document, id))
            return *id;
    }
    // The part is made first and its id stored second, so a failure in new_part returns before any
    // section is changed.
    const std::uint32_t id = TRY(new_part(session, header));
    refs_of(section_props_mut(session, doc::section_list(session.document), position), header).primary = id;
    return id;
}

// What a laid-out page shows. The id means something only when exists is true; kind is filled in
// either way and tells which slot a new part must go into to appear on that page.
struct PagePart {
    bool exists = false;
    std::uint32_t id = 0;
    layout::HeaderSetKind kind = layout::HeaderSetKind::Primary;
};

[[nodiscard]] Result<PagePart> header_footer_on_page(Session& session, std::size_t page, bool header)
{
    // A missing layout and a page past the end give the same error. With 3 pages, indexes 0 to 2
    // are accepted and 3 is refused.
    const layout::SharedDocLayout laid_out = session_layout(session);
    if (!laid_out || page >= laid_out->pages.size())
        return tl::make_unexpected(bad("no page " + std::to_string(page)));
    const layout::LayoutPage& shown = laid_out->pages[page];
    const auto id = header ? shown.header_part : shown.footer_part;
    PagePart out;
    out.kind = shown.header_set;
    out.exists = part_exists(session.document, id);
    if (out.exists)
        out.id = *id;
    return out;
}

// A page index: a non-negative integer, or the integer part of a non-negative finite number.
std::optional<std::size_t> page_param(const json::Value& params)
{
    const json::Value* page = param_member(params, "page");
    if (!page || !page->is_number())
        return std::nullopt;
    // A whole non-negative number is taken as it is. One that fails here but reads as a signed
    // integer is negative, and is refused just below.
    if (const auto whole = page->as_u64())
        return static_cast<std::size_t>(*whole);
    if (page->as_i64())
        return std::nullopt;
    // Fractions are cut, so 2.7 gives page 2. Negative, non-finite and very large values give no
    // page, and the bound also keeps the cast to an integer in range. The callers treat no page as
    // a request for the caret's section.
    const double value = *page->as_f64();
    if (!std::isfinite(value) || value < 0 || value >= 1e15)
        return std::nullopt;
    return static_cast<std::size_t>(std::trunc(value));
}

// Empties those of the three slots that name one of the ids and leaves the others. The loop runs
// over pointers so that the reset reaches the set itself and not a copy.
void clear_refs(doc::HeaderSet& refs, std::span<const std::uint32_t> ids)
{
    for (std::optional<std::uint32_t>* slot : {&refs.primary, &refs.first, &refs.even})
        if (*slot && std::find(ids.begin(), ids.end(), **slot) != ids.end())
            slot->reset();
}

// The read-only counterpart of clear_refs. It lets remove_story_parts find out whether a
// paragraph's section is affected before it asks for a mutable block.
bool names_any(const doc::HeaderSet& refs, std::span<const std::uint32_t> ids)
{
    for (const auto& slot : {refs.primary, refs.first, refs.even})
        if (slot && std::find(ids.begin(), ids.end(), *slot) != ids.end())
            return true;
    return false;
}

// --- Filling, entering, creating ----------------------------------------------------------------

[[nodiscard]] Result<void> fill_with_preset(Session& session, std::uint32_t id, std::string_view preset,
                                            std::string_view style)
{
    // Starts as an empty paragraph, which the pageNumber branch keeps and the other branches
    // replace. Alignment is set after such a replacement, since the new paragraph would not have
    // it.
    doc::Paragraph paragraph = styled_paragraph("", style);
    bool page_field = false;
    // Uses the title from the document's properties, or the placeholder when that is empty.
    if (preset == "title") {
        const std::string& title = session.document.core->title;
        paragraph = styled_paragraph(title.empty() ? kDocumentTitle : std::string_view(title), style);
        paragraph.edit().props().align = doc::ParaAlign::Center;
    } else if (preset == "blankThree") {
        // The two tabs part the line into three places, for text at the left, the centre and the
        // right.
        paragraph = styled_paragraph(std::string(kTypeHere) + "\t" + std::string(kTypeHere) + "\t" +
                                         std::string(kTypeHere),
                                     style);
    } else if (preset == "pageNumber") {
        paragraph.edit().props().align = doc::ParaAlign::Center;
        page_field = true;
    } else {
        // Takes "blank" and every name not matched above.
        paragraph = styled_paragraph(kTypeHere, style);
    }
    // Replaces the whole content of the part. The page field can only go in afterwards, because
    // insert_object_at works on a position in a story that is already in the document.
    TRY(doc::set_story_blocks(session.document, doc::StoryRef::part(id), blocks_of({std::move(paragraph)})));
    if (page_field)
        TRY(doc::insert_object_at(session.document, part_pos(id, 0), field_object(kPageInstr), doc::CharProps{}));
    return {};
}

// Fills the header or footer of the caret's section, making it if needed, and puts the caret at
// its start. A text wins over a preset; with neither, an existing part keeps its content and only
// the caret moves. Unlike create_header_footer, it does not list a new part in
// created_header_footers, so closing the header does not remove it.
[[nodiscard]] Result<json::Value> fill_header_footer(Session& session, const json::Value& params, bool header)
{
    // Read before the selection is set below; once the caret is in the part, this would give the
    // first section's direction.
    const bool rtl = section_rtl_at_caret(session);
    const std::size_t parts_before = session.document.parts->size();
    const std::uint32_t id = TRY(header_footer_for_caret(session, header));
    // header_footer_for_caret returns just an id, so growth in the number of parts is what tells a
    // new part from one that was there.
    const bool created = session.document.parts->size() > parts_before;
    const std::string_view style = style_for(header);
    const bool object = params.is_object();
    const json::Value* text = object ? params.get("text") : nullptr;
    const json::Value* preset = object ? params.get("preset") : nullptr;
    if (text && text->is_string()) {
        std::vector<std::string_view> pieces;
        const std::string_view all = text->str();
        std::size_t start = 0;
        // Cuts at each newline and keeps empty pieces: "a\n\nb" gives "a", "" and "b", and a
        // newline at the end gives a last empty paragraph. A text without newlines, even an empty
        // one, gives exactly one piece, so the part never ends up without a paragraph.
        for (std::size_t at = all.find('\n'); at != std::string_view::npos; at = all.find('\n', start)) {
            pieces.push_back(all.substr(start, at - start));
            start = at + 1;
        }
        pieces.push_back(all.substr(start));
        std::vector<doc::Paragraph> paragraphs;
        for (const std::string_view piece : pieces)
            paragraphs.push_back(styled_paragraph(piece, style));
        TRY(doc::set_story_blocks(session.document, doc::StoryRef::part(id), blocks_of(std::move(paragraphs))));
    } else if (preset && preset->is_string()) {
        TRY(fill_with_preset(session, id, preset->str(), style));
    }
    session.selection = selection_caret(doc::story_start_pos(session.document, doc::StoryRef::part(id)));
    // Runs after the content is set, since the paragraphs put in above are new and carry no
    // direction yet. A part that was only entered is left as it is.
    if (created || text || preset)
        apply_section_direction(session, id, rtl);
    return story_result(id);
}

// Puts the caret at the end of the story, so that typing goes on after the text already there. The
// edit commands are registered as not changing the document, so the change is marked here by hand.
[[nodiscard]] Result<json::Value> enter_part(Session& session, std::uint32_t id)
{
    mark_document_changed(session);
    session.selection = selection_caret(doc::story_end_pos(session.document, doc::StoryRef::part(id)));
    return story_result(id);
}

// Makes sure a header or footer exists and puts the caret in it, either for a given page or for
// the caret's section. With a page, the layout decides which part is shown and which slot is
// missing; without one, the primary slot of the caret's section is used.
[[nodiscard]] Result<json::Value> create_header_footer(Session& session, const json::Value& params, bool header)
{
    if (const auto page = page_param(params)) {
        // Set before the lookup, so the hint stays on this page even when the lookup fails.
        session.caret.page_hint = *page;
        const PagePart shown = TRY(header_footer_on_page(session, *page, header));
        if (shown.exists)
            return enter_part(session, shown.id);
        const std::uint32_t id = TRY(new_part(session, header));
        const auto sections = doc::section_list(session.document);
        doc::SectionProps& first = section_props_mut(session, sections, 0);
        doc::HeaderSet& refs = refs_of(first, header);
        // The new id goes into the slot the layout used for this page. On a page laid out with the
        // first-page set, an id in the primary slot would not show.
        switch (shown.kind) {
        case layout::HeaderSetKind::First: refs.first = id; break;
        case layout::HeaderSetKind::Even: refs.even = id; break;
        case layout::HeaderSetKind::Primary: refs.primary = id; break;
        }
        const bool rtl = first.rtl;
        // Only parts listed here can be taken away again as empty, when the header is closed or a
        // copy is made for saving.
        session.created_header_footers.push_back(id);
        apply_section_direction(session, id, rtl);
        return enter_part(session, id);
    }
    const bool rtl = section_rtl_at_caret(session);
    const std::size_t parts_before = session.document.parts->size();
    const std::uint32_t id = TRY(header_footer_for_caret(session, header));
    // An existing part is neither listed nor given a direction; only one made by this call is.
    if (session.document.parts->size() > parts_before) {
        session.created_header_footers.push_back(id);
        apply_section_direction(session, id, rtl);
    }
    session.selection = selection_caret(doc::story_end_pos(session.document, doc::StoryRef::part(id)));
    return story_result(id);
}

// Entering changes nothing by itself; a part that has to be made for it is made by the create
// command, so that making it is an undo step of its own.
[[nodiscard]] Result<json::Value> edit_header_footer(Session& session, const json::Value& params, bool header)
{
    const std::string_view create = header ? "insert.createHeader" : "insert.createFooter";
    if (const auto page = page_param(params)) {
        const PagePart shown = TRY(header_footer_on_page(session, *page, header));
        if (shown.exists) {
            session.caret.page_hint = *page;
            return enter_part(session, shown.id);
        }
        // The page is passed on, so that the create command finds the same missing slot and sets
        // the page hint itself.
        return execute(session, create, json::Value::object({{"page", json::Value(std::uint64_t{*page})}}));
    }
    const auto sections = doc::section_list(session.document);
    const std::size_t position = caret_section_position(session);
    if (position < sections.size()) {
        const auto id = refs_of(sections[position].props, header).primary;
        if (part_exists(session.document, id))
            return enter_part(session, *id);
    }
    return execute(session, create, json::Value::object());
}

template <bool Header>
[[nodiscard]] Result<json::Value> insert_header_footer(Session& session, const json::Value& params)
{
    return fill_header_footer(session, params, Header);
}

template <bool Header>
[[nodiscard]] Result<json::Value> insert_edit(Session& session, const json::Value& params)
{
    return edit_header_footer(session, params, Header);
}

template <bool Header>
[[nodiscard]] Result<json::Value> insert_create(Session& session, const json::Value& params)
{
    return create_header_footer(session, params, Header);
}

// The change is marked only when a part was really erased. If nothing is empty, the command just
// reports the selection.
[[nodiscard]] Result<json::Value> insert_remove_empty_headers(Session& session, const json::Value&)
{
    const auto empty = empty_created_header_footers(session);
    if (remove_story_parts(session.document, empty))
        mark_document_changed(session);
    return selection_to_json(session);
}

// Leaves the header or footer: empty parts go first, then the caret moves to the start of the
// body. The order matters, as the caret may stand in one of the parts being removed.
[[nodiscard]] Result<json::Value> insert_close_header(Session& session, const json::Value&)
{
    if (!empty_created_header_footers(session).empty())
        (void)execute(session, "insert.removeEmptyHeaders", json::Value::object());
    session.selection = selection_caret(doc::story_start_pos(session.document, doc::StoryRef::body()));
    return selection_to_json(session);
}

// Clears the header slots of every section: the last one lives in lastSection, the earlier ones in
// the body paragraphs that carry section properties. Only the references go; the parts stay in
// document.parts.
[[nodiscard]] Result<json::Value> insert_remove_header(Session& session, const json::Value&)
{
    session.document.lastSection.headers = {};
    for (auto& shared : session.document.body) {
        const doc::Block& block = *shared;
        const doc::Paragraph* paragraph = block.paragraph();
        // Sections that name no header are skipped, so their blocks are not opened for writing
        // without need.
        if (!paragraph || !paragraph->section() || paragraph->section()->headers == doc::HeaderSet{})
            continue;
        auto edit = doc::make_block_mut(shared).paragraph()->edit();
        edit.section()->headers = {};
    }
    return selection_to_json(session);
}

// Only the last section's footers go: the footers of earlier sections stay as they were.
[[nodiscard]] Result<json::Value> insert_remove_footer(Session& session, const json::Value&)
{
    session.document.lastSection.footers = {};
    return selection_to_json(session);
}

// --- Page numbers ---------------------------------------------------------------------------------

doc::ParaAlign align_param(const json::Value& params)
{
    const auto align = param_str(params, "align");
    if (align == "left")
        return doc::ParaAlign::Left;
    if (align == "right")
        return doc::ParaAlign::Right;
    return doc::ParaAlign::Center;
}

// Puts a page number at the caret for "current", in the header for "top", and in the footer for
// anything else, including no position. At the caret the field takes the typing format and the
// text around it stays. In a header or footer the whole content of the part is replaced by one
// paragraph.
[[nodiscard]] Result<json::Value> insert_page_number(Session& session, const json::Value& params)
{
    const auto position = param_str(params, "position");
    if (position == "current") {
        const doc::CharProps props = typing_char_props(session);
        const doc::Pos at = TRY(insertion_point(session));
        const doc::Pos after = TRY(doc::insert_object_at(session.document, at, field_object(kPageInstr), props));
        session.selection = selection_caret(after);
        return selection_to_json(session);
    }
    const bool header = position == "top";
    const bool rtl = section_rtl_at_caret(session);
    const std::uint32_t id = TRY(header_footer_for_caret(session, header));

    doc::ParaAlign align = align_param(params);
    std::optional<bool> bidi;
    // In a right-to-left section left and right change places, so "left" is stored as Right, while
    // centre stays. The paragraph gets an explicit direction only when the document's default is
    // not right to left already.
    if (rtl) {
        if (align == doc::ParaAlign::Left)
            align = doc::ParaAlign::Right;
        else if (align == doc::ParaAlign::Right)
            align = doc::ParaAlign::Left;
        if (!default_direction_rtl(session.document))
            bidi = true;
    }
    const auto format = param_str(params, "format");
    // The format is not a pattern to fill in: a text with "of" anywhere in it selects the "Page X
    // of Y" line, and any other gives the bare number.
    const bool page_of = format && format->find("of") != std::string_view::npos;
    doc::Paragraph paragraph = styled_paragraph(page_of ? kPageOfText : std::string_view(), style_for(header));
    auto& props = paragraph.edit().props();
    props.align = align;
    props.bidi = bidi;
    // A cleared stop at 0 takes the style's centre and right stops out of play for this line.
    props.tabs = std::vector<doc::TabStop>{doc::TabStop{0, doc::TabAlign::Clear, doc::TabLeader::None}};
    // Read before the paragraph is moved into the story on the next line. For the long form it is
    // 9, the length of "Page  of ", and otherwise 0.
    const std::uint64_t end = paragraph.text().size();
    TRY(doc::set_story_blocks(session.document, doc::StoryRef::part(id), blocks_of({std::move(paragraph)})));
    if (page_of) {
        doc::CharProps bold;
        bold.bold = true;
        TRY(doc::insert_object_at(session.document, part_pos(id, kPageFieldOffset), field_object(kPageInstr), bold));
        // The page field put in at 5 has already pushed the rest of the text along by the bytes of
        // its placeholder character. The end is therefore 9 plus that length; 9 alone would put
        // the count field too early.
        const std::uint64_t tail = end + doc::kObjectReplacementUtf8.size();
        TRY(doc::insert_object_at(session.document, part_pos(id, tail), field_object(kPagesInstr), bold));
    } else {
        TRY(doc::insert_object_at(session.document, part_pos(id, 0), field_object(kPageInstr), doc::CharProps{}));
    }
    return story_result(id);
}

// --- The Header & Footer tools ----------------------------------------------------------------------

[[nodiscard]] Result<json::Value> link_to_previous(Session& session, const json::Value& params)
{
    const bool footer = param_bool(params, "footer").value_or(false);
    const auto sections = doc::section_list(session.document);
    // Linking means that the section names no part of its own, so all three slots of its header or
    // footer set are emptied. The parts they named stay in the document.
    refs_of(section_props_mut(session, sections, caret_section_position(session)), !footer) = {};
    return json::Value::object({{"linked", json::Value(true)}});
}

// Every part the sections name, once, in section order: a section's headers, then its footers.
std::vector<std::uint32_t> header_footer_cycle(const doc::Document& document)
{
    // A part shared by several sections appears where it is first met. With header 3 and footer 4
    // in one section and header 3 and footer 5 in the next, the list is 3, 4, 5.
    std::vector<std::uint32_t> out;
    for (const doc::SectionEntry& section : doc::section_list(document)) {
        for (const doc::HeaderSet* refs : {&section.props.headers, &section.props.footers})
            for (const auto& slot : {refs->primary, refs->first, refs->even})
                if (slot && std::find(out.begin(), out.end(), *slot) == out.end())
                    out.push_back(*slot);
    }
    return out;
}

// Moves the caret to the start of the next or previous part in the cycle and wraps around at both
// ends. It works only from inside a part, as the position is found from the story that holds the
// caret.
template <int Direction>
[[nodiscard]] Result<json::Value> cycle_header_footer(Session& session, const json::Value&)
{
    const doc::StoryRef story = session.selection.focus.story;
    if (!story.is_part())
        return tl::make_unexpected(CommandError::not_available("edit a header or footer first"));
    const auto cycle = header_footer_cycle(session.document);
    const auto found = std::find(cycle.begin(), cycle.end(), story.id);
    // A part that no section names counts as position 0, so the step is taken from the first
    // entry.
    const long long at = found == cycle.end() ? 0 : found - cycle.begin();
    // At least 1, because the remainder below may not divide by zero when the cycle is empty.
    const long long length = std::max<long long>(static_cast<long long>(cycle.size()), 1);
    // The remainder of a negative number is negative in C++, so length is added before the second
    // one. From 0 with step -1 and 3 parts: -1, then 2, the last part.
    const long long next = ((at + Direction) % length + length) % length;
    const doc::StoryRef target =
        next < static_cast<long long>(cycle.size()) ? doc::StoryRef::part(cycle[static_cast<std::size_t>(next)]) : story;
    // With an empty cycle the target is the present story, and the caret just goes to its start.
    session.selection = selection_caret(doc::story_start_pos(session.document, target));
    return selection_to_json(session);
}

// A missing, non-numeric or non-finite value gives nothing, which leaves the distance as it was.
// Others are brought into 0 to 300 points: -5 becomes 0 and 1000 becomes 300.
std::optional<float> distance_param(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value || !value->is_number())
        return std::nullopt;
    const auto number = static_cast<float>(*value->as_f64());
    if (!std::isfinite(number))
        return std::nullopt;
    return std::clamp(number, 0.0F, kMaxEdgeDistance);
}

// Sets either distance or both for the caret's section and reports the two values now in force, so
// a call without parameters reads them.
[[nodiscard]] Result<json::Value> header_footer_position(Session& session, const json::Value& params)
{
    const auto header = distance_param(params, "header");
    const auto footer = distance_param(params, "footer");
    const auto sections = doc::section_list(session.document);
    doc::SectionProps& section = section_props_mut(session, sections, caret_section_position(session));
    if (header)
        section.header = *header;
    if (footer)
        section.footer = *footer;
    return json::Value::object({{"footer", finite_or_null(section.footer)}, {"header", finite_or_null(section.header)}});
}

[[nodiscard]] Result<json::Value> insert_signature_line(Session& session, const json::Value& params)
{
    const std::string_view signer = param_str(params, "signer").value_or("");
    const std::string_view title = param_str(params, "title").value_or("");
    const doc::Pos at = TRY(insertion_point(session));
    doc::Fragment fragment;
    // The rule comes first, then the signer, then the title. Empty ones are left out, so the
    // result has one to three paragraphs and no blank lines.
    for (const std::string_view line : {kSignatureRule, signer, title}) {
        if (line.empty())
            continue;
        fragment.blocks.emplace_back(styled_paragraph(line, kSignatureStyle));
    }
    const doc::Pos after = TRY(doc::insert_blocks_at(session.document, at, fragment));
    session.selection = selection_caret(after);
    return selection_to_json(session);
}

// Sections of the inserted text keep their page set-up but name no header or footer: those
// stories stay with the file they came from.
void drop_section_header_refs(doc::Block& block)
{
    if (doc::Paragraph* paragraph = block.paragraph()) {
        if (!paragraph->section())
            return;
        auto edit = paragraph->edit();
        edit.section()->headers = {};
        edit.section()->footers = {};
        // Without its references the section has no first-page header to show, so the separate
        // first page is switched off with them.
        edit.section()->titlePage = false;
    } else if (doc::Table* table = block.table()) {
        for (auto& row : table->rows)
            for (auto& cell : row.cells)
                for (auto& shared : cell.blocks)
                    drop_section_header_refs(doc::make_block_mut(shared));
    }
}

// Inserts the body of another document at the caret. The file is opened before the insertion point
// is asked for, so a file that cannot be read leaves this document as it was.
[[nodiscard]] Result<json::Value> insert_text_from_file(Session& session, const json::Value& params)
{
    const std::string_view path = TRY(param_str_required(params, "path"));
    const Locale english{.language = "en", .region = "US", .paper = std::nullopt, .measurement = std::nullopt};
    OpenedDocument opened = TRY(open_path_with_locale(path, std::nullopt, english));
    doc::Fragment fragment;
    fragment.blocks.reserve(opened.document.body.size());
    for (const auto& shared : opened.document.body) {
        // A copy, so that the references can be dropped and the block moved into the fragment.
        doc::Block block = *shared;
        drop_section_header_refs(block);
        fragment.blocks.push_back(std::move(block));
    }
    // Text boxes keep their content in parts of their own, so these travel with the fragment under
    // the ids the file gave them. Parts of other kinds are not brought along.
    for (const auto& [id, part] : *opened.document.parts)
        if (part.kind == doc::PartKind::TextBox)
            fragment.text_boxes.insert_or_assign(id, part);
    const doc::Pos at = TRY(insertion_point(session));
    const doc::Pos after = TRY(doc::insert_blocks_at(session.document, at, fragment));
    session.selection = selection_caret(after);
    return selection_to_json(session);
}

// Does the same as insert.textFromFile and hands over to it, after checking that a path was given.
[[nodiscard]] Result<json::Value> insert_object(Session& session, const json::Value& params)
{
    const std::string_view path = TRY(param_str_required(params, "path"));
    return execute(session, "insert.textFromFile", json::Value::object({{"path", json::Value(std::string(path))}}));
}

constexpr std::string_view kInsertHf = "Insert › Header & Footer";

// "blank" has no branch of its own in fill_with_preset; the last branch there serves it.
constexpr std::string_view kHeaderPresets[] = {"blank", "blankThree", "title"};
constexpr std::string_view kFooterPresets[] = {"blank", "blankThree", "pageNumber"};
// A text (lines split at \n) comes before a preset.
constexpr ParamSpec kHeaderParams[] = {
    {.name = "text", .type = ParamType::String},
    {.name = "preset", .type = ParamType::String, .choices = kHeaderPresets},
};
constexpr ParamSpec kFooterParams[] = {
    {.name = "text", .type = ParamType::String},
    {.name = "preset", .type = ParamType::String, .choices = kFooterPresets},
};
constexpr std::string_view kNumberPositions[] = {"top", "bottom", "current"};
constexpr std::string_view kNumberAligns[] = {"left", "center", "right"};
constexpr ParamSpec kPageNumberParams[] = {
    {.name = "position", .type = ParamType::String, .fallback = "\"bottom\"", .choices = kNumberPositions,
     .description = "current: at the caret"},
    {.name = "align", .type = ParamType::String, .fallback = "\"center\"", .choices = kNumberAligns},
    {.name = "format", .type = ParamType::String, .description = "a text with \"of\" gives \"Page X of Y\""},
};
constexpr ParamSpec kPageParams[] = {
    {.name = "page", .type = ParamType::Count, .description = "0-based: the one that page shows, created if it has none"}};
constexpr ParamSpec kLinkToPreviousParams[] = {
    {.name = "footer", .type = ParamType::Boolean, .fallback = "false", .description = "the footer instead of the header"}};
constexpr ParamSpec kPositionParams[] = {
    {.name = "header", .type = ParamType::Number, .min = 0, .max = kMaxEdgeDistance, .description = "points from the top edge"},
    {.name = "footer", .type = ParamType::Number, .min = 0, .max = kMaxEdgeDistance, .description = "points from the bottom edge"},
};
constexpr ParamSpec kSignatureParams[] = {
    {.name = "signer", .type = ParamType::String, .fallback = "\"\""},
    {.name = "title", .type = ParamType::String, .fallback = "\"\""},
};
constexpr ParamSpec kPathParams[] = {{.name = "path", .type = ParamType::String, .required = true}};

// Fills in what these commands share: no keyboard shortcut and no condition on when they can run.
// A command with a shortcut, such as layout.linkToPrevious, is written out as a full CommandSpec
// instead.
constexpr CommandSpec hf_spec(std::string_view id, std::string_view label, std::string_view group, HandlerFn handler,
                              std::string_view params, bool changes, ParamList declared = {})
{
    return CommandSpec{id, label, group, "", params, always_available, handler, changes, {}, declared};
}

// The edit and close commands are registered as not changing the document, while create and
// removeEmptyHeaders are registered as changing it. The first two run the others through execute
// when something must really change, so the flags and the handlers have to stay in step.
constexpr std::array kHeaderFooterCommands = {
    hf_spec("insert.header", "Header", kInsertHf, insert_header_footer<true>,
            R"({"text"?: string, "preset"?: "blank|blankThree|title"})", true, declare_params(kHeaderParams)),
    hf_spec("insert.footer", "Footer", kInsertHf, insert_header_footer<false>,
            R"({"text"?: string, "preset"?: "blank|blankThree|pageNumber"})", true, declare_params(kFooterParams)),
    hf_spec("insert.pageNumber", "Page Number", kInsertHf, insert_page_number,
            R"({"position"?: "top|bottom|current", "align"?: "left|center|right", "format"?: "x of y"})", true,
            declare_params(kPageNumberParams)),
    hf_spec("insert.editHeader", "Edit Header", "Insert › Header & Footer › Header", insert_edit<true>,
            R"({"page"?: number (0-based: the header that page shows, created if it has none)})", false,
            declare_params(kPageParams)),
    hf_spec("insert.editFooter", "Edit Footer", "Insert › Header & Footer › Footer", insert_edit<false>,
            R"({"page"?: number (0-based: the footer that page shows, created if it has none)})", false,
            declare_params(kPageParams)),
    hf_spec("insert.createHeader", "Header", kInsertHf, insert_create<true>,
            R"({"page"?: number (0-based; default: the caret's section)} — the header that page shows, created if it has none, with the caret in it)",
            true, declare_params(kPageParams)),
    hf_spec("insert.createFooter", "Footer", kInsertHf, insert_create<false>,
            R"({"page"?: number (0-based; default: the caret's section)} — the footer that page shows, created if it has none, with the caret in it)",
            true, declare_params(kPageParams)),
    hf_spec("insert.closeHeader", "Close Header and Footer", "Header & Footer", insert_close_header, "{}", false,
            kNoParams),
    hf_spec("insert.removeEmptyHeaders", "Close Header and Footer", "Header & Footer", insert_remove_empty_headers,
            "{}", true, kNoParams),
    hf_spec("insert.removeHeader", "Remove Header", "Insert › Header & Footer › Header", insert_remove_header, "{}",
            true, kNoParams),
    hf_spec("insert.removeFooter", "Remove Footer", "Insert › Header & Footer › Footer", insert_remove_footer, "{}",
            true, kNoParams),
};

constexpr std::array kTextFromFileCommands = {
    hf_spec("insert.textFromFile", "Text from File", "Insert › Text › Object", insert_text_from_file,
            R"({"path": string})", true, declare_params(kPathParams)),
};

constexpr std::array kObjectInsertCommands = {
    hf_spec("insert.signatureLine", "Signature Line", "Insert › Text", insert_signature_line,
            R"({"signer"?: string, "title"?: string})", true, declare_params(kSignatureParams)),
    hf_spec("insert.object", "Object", "Insert › Text", insert_object, R"({"path": string})", true,
            declare_params(kPathParams)),
};

constexpr std::array kHeaderFooterToolCommands = {
    CommandSpec{"layout.linkToPrevious", "Link to Previous", "Header & Footer › Navigation", "Alt+Shift+R",
                R"({"footer"?: bool})", always_available, link_to_previous, true, {}, declare_params(kLinkToPreviousParams)},
    hf_spec("hf.next", "Next Section", "Header & Footer › Navigation", cycle_header_footer<1>, "{}", false, kNoParams),
    hf_spec("hf.previous", "Previous Section", "Header & Footer › Navigation", cycle_header_footer<-1>, "{}", false,
            kNoParams),
    hf_spec("hf.position", "Header/Footer Position", "Header & Footer › Position", header_footer_position,
            R"({"header"?: pt, "footer"?: pt})", true, declare_params(kPositionParams)),
};

}

// Lists the parts made by the create commands that nobody has filled. Ids whose part has gone are
// skipped, and an id recorded twice is returned once.
std::vector<std::uint32_t> empty_created_header_footers(const Session& session)
{
    std::vector<std::uint32_t> out;
    const auto& parts = *session.document.parts;
    for (const std::uint32_t id : session.created_header_footers) {
        const auto found = parts.find(id);
        if (found == parts.end())
            continue;
        const doc::Part& part = found->second;
        if (part.kind != doc::PartKind::Header && part.kind != doc::PartKind::Footer)
            continue;
        // Empty means exactly one paragraph with neither text nor objects. Two blank paragraphs, a
        // table or a lone page number field count as content, and the part stays.
        if (part.blocks.size() != 1)
            continue;
        const doc::Paragraph* paragraph = part.blocks.front()->paragraph();
        if (paragraph && paragraph->text().empty() && paragraph->objects().empty() &&
            std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    }
    return out;
}

// Takes the parts out of the document together with the section slots that name them, so that no
// section is left pointing to an erased part. Returns true only if a part was erased; clearing a
// slot alone does not count.
bool remove_story_parts(doc::Document& document, std::span<const std::uint32_t> ids)
{
    if (ids.empty())
        return false;
    clear_refs(document.lastSection.headers, ids);
    clear_refs(document.lastSection.footers, ids);
    for (auto& shared : document.body) {
        const doc::Block& block = *shared;
        const doc::Paragraph* paragraph = block.paragraph();
        if (!paragraph || !paragraph->section())
            continue;
        // Asked through the const paragraph first, so that only blocks naming one of the ids are
        // opened for writing.
        if (!names_any(paragraph->section()->headers, ids) && !names_any(paragraph->section()->footers, ids))
            continue;
        auto edit = doc::make_block_mut(shared).paragraph()->edit();
        clear_refs(edit.section()->headers, ids);
        clear_refs(edit.section()->footers, ids);
    }
    bool removed = false;
    for (const std::uint32_t id : ids) {
        if (document.parts->contains(id))
            removed = document.parts.make_mut().erase(id) || removed;
    }
    return removed;
}

// Gives a copy without the empty created parts, or nothing when there are none and the session's
// document can be saved as it is. The session keeps its empty part, so a caret standing in it is
// not disturbed by saving.
std::optional<doc::Document> document_for_saving(const Session& session)
{
    const auto empty = empty_created_header_footers(session);
    if (empty.empty())
        return std::nullopt;
    doc::Document copy = session.document;
    if (!remove_story_parts(copy, empty))
        return std::nullopt;
    return copy;
}

// The spans point to constants that live as long as the program, so callers may keep them.
std::span<const CommandSpec> header_footer_commands() { return kHeaderFooterCommands; }

std::span<const CommandSpec> text_from_file_commands() { return kTextFromFileCommands; }
std::span<const CommandSpec> object_insert_commands() { return kObjectInsertCommands; }
std::span<const CommandSpec> header_footer_tool_commands() { return kHeaderFooterToolCommands; }

}
