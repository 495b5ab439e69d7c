/*
 * Implements the commands that insert, describe, change and remove content controls, with the text
 * and date helpers they share. Insertion builds a control record, picks one of three forms, then
 * places markers and contents; commands on an existing control first find it through
 * locate_content_control. Value commands replace the text between the markers with
 * set_control_text and then update the stored record, found again by its start marker. Offsets
 * count bytes, so edits either work from back to front or follow the position that the previous
 * insertion returned. kCommands binds the handlers to their ids and parameters.
 */
#include "engine/cmd/fields/controls.h"

#include "base/civil_date.h"
#include "base/overloaded.h"
#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/edit/table_edit.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/table.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/routines.h"
#include "engine/io/field_refresh.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <set>
#include <variant>

namespace calvera::engine {

namespace {

// A control marker is one U+FFFC.
constexpr std::uint64_t kMarkerBytes = 3;
// Tables inside tables are walked this deep for the ids in use.
constexpr std::size_t kMaxIdWalkDepth = 16;

constexpr std::string_view kNotInControl = "the selection isn't in a content control";
constexpr std::string_view kNoParagraph = "no paragraph at the selection";
constexpr std::string_view kBadDate = "date: YYYY-MM-DD";
constexpr std::string_view kNoSuchEntry = "no such entry";
constexpr std::string_view kGiveEntry = "give index, value or text";
constexpr std::string_view kDefaultDatePicture = "M/d/yyyy";

template <typename Kind>
bool is_kind(const doc::ContentControl& control)
{
    return std::holds_alternative<Kind>(control.kind.value);
}

bool has_delete_lock(doc::ControlLock lock)
{
    return lock == doc::ControlLock::SdtLocked || lock == doc::ControlLock::SdtContentLocked;
}

bool has_edit_lock(doc::ControlLock lock) { return !doc::control_content_editable(lock); }

// The inverse of has_delete_lock and has_edit_lock: the two bits map one to one onto the four lock
// values, so content_control_properties can change one bit and keep the other. Delete alone gives
// SdtLocked, edit alone ContentLocked, both SdtContentLocked.
doc::ControlLock lock_from_bits(bool lock_delete, bool lock_edit)
{
    if (lock_delete)
        return lock_edit ? doc::ControlLock::SdtContentLocked : doc::ControlLock::SdtLocked;
    return lock_edit ? doc::ControlLock::ContentLocked : doc::ControlLock::Unlocked;
}

doc::Pos shifted(doc::Pos pos, std::uint64_t bytes)
{
    pos.off += bytes;
    return pos;
}

doc::Pos content_start(const doc::ControlEntry& entry) { return shifted(entry.start, kMarkerBytes); }

// The control's own text wins; the kind's default fills in when it is empty. The result can still
// be empty for kinds without a default, which insert_block relies on to skip the placeholder.
std::string shown_placeholder(const doc::ContentControl& control)
{
    return control.placeholderText.empty() ? std::string(default_placeholder(control)) : control.placeholderText;
}

void drop_placeholder_style(doc::CharProps& props)
{
    if (props.style && *props.style == "PlaceholderText")
        props.style.reset();
}

std::string symbol_text(char32_t symbol) { return base::utf8::encode(symbol); }

// A visible character: at least U+0020, outside U+007F to U+009F, not U+FFFC.
bool visible_char(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFC; }

// Accepts exactly one character: the first decoded character has to use up the whole text. A
// three-byte symbol decodes with length 3 and passes; "ab" decodes with length 1 against a size of
// 2 and gives none, as do empty, invalid and invisible input.
std::optional<char32_t> single_visible_char(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto decoded = base::utf8::decode(text, 0);
    if (!decoded.valid || decoded.length != text.size() || !visible_char(decoded.scalar))
        return std::nullopt;
    return decoded.scalar;
}

// None means that no text was given. A given text that cleans down to nothing is still an empty
// string, so a caller can use it to clear a title or tag.
std::optional<std::string> param_clean_text(const json::Value& params, std::string_view key)
{
    const auto text = param_str(params, key);
    if (!text)
        return std::nullopt;
    return clean_control_text(*text);
}

// A cleaned text that is not blank after trimming; the untrimmed text is what is kept.
std::optional<std::string> param_non_blank(const json::Value& params, std::string_view key)
{
    // Blank input counts as not given, so callers keep the value they already have instead of
    // storing an empty format or placeholder.
    auto text = param_clean_text(params, key);
    if (!text || base::trim_whitespace(*text).empty())
        return std::nullopt;
    return text;
}

// An entry with an empty value is known by its display text. The view points into the item, so it
// must not outlive it.
std::string_view effective_value(const doc::ListItem& item) { return item.value.empty() ? item.display : item.value; }

// Only combo boxes and drop-down lists have entries; null for the other kinds is also how callers
// test whether a control is a list. last_value has to cover the same kinds, because
// describe_content_control dereferences it whenever this one is not null.
std::vector<doc::ListItem>* list_items(doc::ContentControl& control)
{
    if (auto* combo = std::get_if<doc::ControlKind::ComboBox>(&control.kind.value))
        return &combo->items;
    if (auto* drop = std::get_if<doc::ControlKind::DropDown>(&control.kind.value))
        return &drop->items;
    return nullptr;
}

const std::vector<doc::ListItem>* list_items(const doc::ContentControl& control)
{
    // The cast only shares the lookup: the other overload writes nothing, and the result is const
    // again on return.
    return list_items(const_cast<doc::ContentControl&>(control));
}

std::string* last_value(doc::ContentControl& control)
{
    if (auto* combo = std::get_if<doc::ControlKind::ComboBox>(&control.kind.value))
        return &combo->lastValue;
    if (auto* drop = std::get_if<doc::ControlKind::DropDown>(&control.kind.value))
        return &drop->lastValue;
    return nullptr;
}

const std::string* last_value(const doc::ContentControl& control)
{
    return last_value(const_cast<doc::ContentControl&>(control));
}

// The names are picked by the variant's index, so their order has to match the order of the
// alternatives in ControlKind. A kind added or moved there needs the same change here, or controls
// are reported under a wrong name or the array is read past its end.
std::string_view kind_name(const doc::ContentControl& control)
{
    static constexpr std::array<std::string_view, 10> names = {
        "richText", "plainText", "checkBox", "comboBox", "dropDown", "date", "picture", "buildingBlock",
        "repeatingSection", "repeatingSectionItem",
    };
    return names[control.kind.value.index()];
}

// The "date" of a description: the first ten bytes of the stored date when they end on a
// character boundary.
std::string description_date(std::string_view full)
{
    // A stored "2024-03-05T00:00:00Z" gives "2024-03-05". The text is cut but not parsed, so a
    // stored value that is no date comes out as its first ten bytes.
    if (full.size() < 10 || !base::utf8::is_char_boundary(full, 10))
        return {};
    return std::string(full.substr(0, 10));
}

// The stored form is the date at midnight UTC. parse_control_date reads it back, since it looks at
// the first ten bytes and ignores the rest.
std::string full_date_text(const ControlDate& date) { return control_date_text(date) + "T00:00:00Z"; }

// Finds the control nearest the start of the story whose tag or title equals the name exactly.
// Positions are compared rather than trusting the order of the list, so with duplicate names the
// earliest start marker wins.
std::optional<doc::ControlEntry> first_named(const doc::Document& document, doc::StoryRef story,
                                             std::string_view name)
{
    std::optional<doc::ControlEntry> best;
    for (doc::ControlEntry& entry : doc::content_controls_in_story(document, story)) {
        if (entry.control.tag != name && entry.control.title != name)
            continue;
        if (!best || pos_before(entry.start, best->start))
            best = std::move(entry);
    }
    return best;
}

// True when the inline object at the byte offset is of the given type; false when there is no
// object at that offset.
template <typename Object>
bool object_is(const doc::Paragraph& paragraph, std::uint64_t offset)
{
    const doc::InlineObject* object = doc::object_at(paragraph, offset);
    return object && std::holds_alternative<Object>(object->value);
}

// Removes the three bytes of one marker. The caller must pass a marker's own position, since
// nothing here checks what the bytes are. Later offsets in the same paragraph drop by three, which
// is why remove_content_control deletes the end marker first.
[[nodiscard]] Result<void> delete_marker(doc::Document& document, const doc::Pos& pos)
{
    doc::Paragraph* paragraph = TRY(doc::paragraph_mut_at(document, pos.story, pos.path));
    TRY(doc::delete_in_paragraph(*paragraph, pos.off, pos.off + kMarkerBytes));
    return {};
}

// --- Ids --------------------------------------------------------------------------------------------

void collect_wrap_ids(const doc::ControlWrap& wrap, std::set<std::int64_t>& ids)
{
    // Controls around a table, row or cell are kept in these wraps and not as inline markers, so a
    // walk over paragraph objects alone would miss their ids.
    for (const doc::ContentControl& control : wrap.open)
        if (control.id)
            ids.insert(*control.id);
}

// Adds the ids found in paragraphs, in the wraps of tables, rows and cells, and in the blocks
// inside cells. Each table level adds one to the depth, so the limit also bounds the recursion.
// Controls without an id are passed over, and the set keeps a repeated id once.
void collect_ids(const doc::BlockList& blocks, std::size_t depth, std::set<std::int64_t>& ids)
{
    if (depth > kMaxIdWalkDepth)
        return;
    for (const auto& block : blocks) {
        if (const doc::Paragraph* paragraph = block->paragraph()) {
            for (const doc::InlineObject& object : paragraph->objects())
                if (const auto* start = std::get_if<doc::InlineObject::ControlStart>(&object.value))
                    if (start->control.id)
                        ids.insert(*start->control.id);
        } else if (const doc::Table* table = block->table()) {
            collect_wrap_ids(table->controls, ids);
            for (const doc::Row& row : table->rows) {
                collect_wrap_ids(row.controls, ids);
                for (const doc::Cell& cell : row.cells) {
                    collect_wrap_ids(cell.controls, ids);
                    collect_ids(cell.blocks, depth + 1, ids);
                }
            }
        }
    }
}

std::int64_t fresh_control_id(const doc::Document& document)
{
    std::set<std::int64_t> ids;
    collect_ids(document.body, 0, ids);
    for (const auto& [id, part] : *document.parts)
        if (const doc::BlockList* blocks = doc::story_blocks(document, doc::StoryRef::part(id)))
            collect_ids(*blocks, 0, ids);
    // Starting past the number of ids in use usually hits a free one at once. With kFirstControlId
    // and the next id taken, the search starts two above and stops there; with only the id one
    // above taken, it starts on that one and moves up a step. Each step passes a used id, so the
    // loop ends.
    std::int64_t next = kFirstControlId + static_cast<std::int64_t>(ids.size());
    while (ids.contains(next))
        ++next;
    return next;
}

// --- Insertion --------------------------------------------------------------------------------------

enum class Form : std::uint8_t { Block, Wrap, AtPoint };

// Two paragraphs are in the same container when their paths differ at most in the last step. The
// size and empty tests must come first: they keep the comparison within b and make a.end() - 1
// valid.
bool same_container(const doc::BlockPath& a, const doc::BlockPath& b)
{
    return a.size() == b.size() && !a.empty() && std::equal(a.begin(), a.end() - 1, b.begin());
}

// Block encloses whole paragraphs, Wrap puts markers around the selected text, and AtPoint inserts
// a control with contents of its own. For rich text in a paragraph of 5 bytes, selecting 0 to 5
// gives Block, 1 to 3 gives Wrap and a caret gives AtPoint.
Form choose_form(const doc::ContentControl& control, const doc::Paragraph& first, const doc::Pos& start,
                 const doc::Pos& end)
{
    if (is_kind<doc::ControlKind::Gallery>(control) || is_kind<doc::ControlKind::RepeatingSection>(control))
        return Form::Block;
    const bool one_paragraph = start.path == end.path;
    if (is_kind<doc::ControlKind::RichText>(control)) {
        const std::uint64_t length = first.text().size();
        // The length test keeps an empty paragraph out: there 0 to 0 would otherwise count as the
        // whole paragraph selected, while it now falls through to AtPoint.
        if (!one_paragraph || (start.off == 0 && end.off == length && length > 0))
            return Form::Block;
    }
    // Check boxes, lists and dates bring their own contents, so they go to AtPoint even when text
    // is selected.
    const bool wraps = is_kind<doc::ControlKind::RichText>(control) || is_kind<doc::ControlKind::Text>(control) ||
                       is_kind<doc::ControlKind::Picture>(control);
    if (wraps && one_paragraph && start.off != end.off)
        return Form::Wrap;
    return Form::AtPoint;
}

// The kind settings and texts the insertion commands read from their parameters.
void apply_insert_params(doc::ContentControl& control, const json::Value& params)
{
    if (!params.is_object())
        return;
    if (auto title = param_clean_text(params, "title"))
        control.title = std::move(*title);
    if (auto tag = param_clean_text(params, "tag"))
        control.tag = std::move(*tag);
    // Each setting is read only for the kind that has it, so a parameter meant for another kind is
    // ignored. The "date" of a date picker is not read here but in insert_at_point, where it
    // becomes the contents.
    if (auto* box = std::get_if<doc::ControlKind::CheckBox>(&control.kind.value))
        box->checked = param_bool(params, "checked").value_or(false);
    if (auto* items = list_items(control))
        if (const auto* given = param_member(params, "items"))
            *items = parse_list_items(*given);
    if (auto* date = std::get_if<doc::ControlKind::Date>(&control.kind.value))
        if (auto picture = param_non_blank(params, "format"))
            date->format = std::move(*picture);
}

// What a tracked insertion adds carries its mark, as typed text does; `ins` is none when changes
// are not tracked, and the properties are then left as they are. In place, as every change of a run's
// properties here is: each copy or move of the record is one of all its members.
void mark_inserted(doc::CharProps& props, std::optional<std::uint32_t> ins)
{
    if (ins) {
        // The properties were copied from existing text, which may itself be marked as deleted or
        // reformatted. Those marks belong to the old text and would be wrong on newly inserted
        // contents.
        props.ins = ins;
        props.del.reset();
        props.fmtChange.reset();
    }
}

[[nodiscard]] Result<json::Value> insert_wrapping(Session& session, doc::ContentControl control, const doc::Pos& start,
                                    const doc::Pos& end, const doc::CharProps& props)
{
    // The end marker goes in first, because the start marker would push the end position back by
    // three. For a selection from 4 to 9 the start marker then sits at 4, the text at 7 to 12 and
    // the end marker at 12, so the new selection is 7 to 12, the same text as before.
    TRY(doc::insert_object_at(session.document, end, doc::InlineObject(doc::InlineObject::ControlEnd{}), props));
    TRY(doc::insert_object_at(session.document, start, doc::InlineObject(doc::InlineObject::ControlStart{std::move(control)}),
                      props));
    session.selection = Selection{shifted(start, kMarkerBytes), shifted(end, kMarkerBytes)};
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> insert_at_point(Session& session, doc::ContentControl control, const json::Value& params,
                                    const doc::CharProps& props, std::optional<std::uint32_t> ins)
{
    // Inserts start marker, contents and end marker in a row at the insertion point. A check box
    // gets its symbol and a date picker the given date; everything else, including a date picker
    // without a date, starts out with its placeholder.
    doc::Pos point = TRY(insertion_point(session));
    point = doc::caret_inside_block_controls(session.document, point);

    std::string contents;
    doc::CharProps contents_props = doc::clone_char_props(props);
    bool filled = false;
    if (const auto* box = std::get_if<doc::ControlKind::CheckBox>(&control.kind.value)) {
        contents = symbol_text(box->checked ? box->checkedChar : box->uncheckedChar);
        filled = true;
    } else if (auto* date = std::get_if<doc::ControlKind::Date>(&control.kind.value)) {
        if (const auto given = param_str(params, "date")) {
            const auto parsed = parse_control_date(*given);
            // A malformed date is refused before any marker goes in, so no half-built control is
            // left behind.
            if (!parsed)
                return tl::make_unexpected(CommandError::bad_params(std::string(kBadDate)));
            contents = format_control_date(date->format, *parsed);
            date->fullDate = full_date_text(*parsed);
            filled = true;
        }
    }
    if (!filled) {
        contents = shown_placeholder(control);
        contents_props = placeholder_props(session, doc::clone_char_props(props));
        mark_inserted(contents_props, ins);
        // Set before the record is moved into the start marker below; after that move, changes to
        // `control` would no longer reach the document.
        control.showingPlaceholder = true;
    }

    // Each insertion returns the position behind what it added, and the next one starts there.
    // That gives the order marker, contents, marker without computing lengths. `inner` stays
    // valid, because the later insertions happen at or after it.
    const doc::Pos inner = TRY(doc::insert_object_at(
        session.document, point, doc::InlineObject(doc::InlineObject::ControlStart{std::move(control)}), props));
    const doc::Pos after = TRY(doc::insert_text_at(session.document, inner, contents, contents_props));
    TRY(doc::insert_object_at(session.document, after, doc::InlineObject(doc::InlineObject::ControlEnd{}), props));
    session.selection = selection_caret(inner);
    // The caret was placed anew, so a goal kept from its earlier movement no longer applies.
    session.caret.goal.set = false;
    return selection_to_json(session);
}

// The properties of the last non-empty run that reaches the paragraph's end; for an empty
// paragraph its first run's, and the mark's where there is no such run.
doc::CharProps end_marker_props(const doc::Paragraph& paragraph)
{
    const auto& runs = paragraph.runs();
    if (paragraph.text().empty())
        return doc::clone_char_props(runs.empty() ? paragraph.mark() : *runs.front().props);
    std::uint64_t at = 0;
    const doc::CharProps* found = nullptr;
    for (const auto& run : runs) {
        at += run.len;
        // `at` is the running end offset. With lengths 4, 6 and 0 in a text of 10 bytes, the
        // second run ends at 10 and is taken, and the empty run behind it is passed over. If no
        // run ends exactly there, the paragraph mark's properties are used.
        if (run.len != 0 && at == paragraph.text().size())
            found = &*run.props;
    }
    return doc::clone_char_props(found ? *found : paragraph.mark());
}

// Empty runs are skipped because they format no text; a paragraph with no other runs falls back to
// its mark.
doc::CharProps first_run_props(const doc::Paragraph& paragraph)
{
    for (const auto& run : paragraph.runs())
        if (run.len != 0)
            return doc::clone_char_props(*run.props);
    return doc::clone_char_props(paragraph.mark());
}

// Encloses whole paragraphs: start markers go at offset 0 of the first one and end markers at the
// end of the last, whatever part of them was selected. A repeating section gets a second, inner
// pair of markers for its first item.
[[nodiscard]] Result<json::Value> insert_block(Session& session, doc::ContentControl control, const doc::Pos& start,
                                 const doc::Pos& end, std::optional<std::uint32_t> ins)
{
    const doc::StoryRef story = start.story;
    const doc::BlockPath first = start.path;
    // A block control can't open in one container and close in another, such as a table cell. When
    // the ends lie in different containers, only the first paragraph is enclosed.
    const doc::BlockPath last = same_container(start.path, end.path) ? end.path : start.path;
    const doc::Paragraph* first_paragraph = doc::paragraph_at(session.document, story, first);
    if (!first_paragraph)
        return tl::make_unexpected(CommandError::failed(std::string(kNoParagraph)));
    // Read before a placeholder goes in, so the start markers take the paragraph's own formatting
    // and not that of the placeholder.
    doc::CharProps start_props = first_run_props(*first_paragraph);
    drop_placeholder_style(start_props);
    mark_inserted(start_props, ins);

    control.block = true;
    std::optional<doc::ContentControl> item;
    if (is_kind<doc::ControlKind::RepeatingSection>(control)) {
        item = doc::new_content_control(doc::ControlKind(doc::ControlKind::RepeatingSectionItem{}));
        item->block = true;
        item->id = control.id ? std::optional<std::int64_t>(*control.id + 1) : std::nullopt;
    }

    // Only a single empty paragraph gets a placeholder; existing text becomes the contents as it
    // stands. Repeating sections have no default text and stay empty.
    if (first == last && first_paragraph->text().empty()) {
        const std::string placeholder = shown_placeholder(control);
        if (!placeholder.empty()) {
            doc::CharProps props = placeholder_props(session, doc::clone_char_props(start_props));
            mark_inserted(props, ins);
            TRY(doc::insert_text_at(session.document, doc::Pos{story, first, 0}, placeholder, props));
            control.showingPlaceholder = true;
        }
    }

    // Looked up again because the placeholder may just have been inserted into this very
    // paragraph; the end offset has to count it.
    const doc::Paragraph* last_paragraph = doc::paragraph_at(session.document, story, last);
    if (!last_paragraph)
        return tl::make_unexpected(CommandError::failed(std::string(kNoParagraph)));
    doc::CharProps end_props = end_marker_props(*last_paragraph);
    mark_inserted(end_props, ins);
    // End markers are placed before start markers. When first and last are the same paragraph, a
    // start marker at offset 0 would shift this offset.
    doc::Pos at_end{story, last, last_paragraph->text().size()};
    if (item)
        at_end = TRY(doc::insert_object_at(session.document, at_end, doc::InlineObject(doc::InlineObject::ControlEnd{}),
                                   end_props));
    // With an item there are two end markers: the first closes the item, and this one, placed
    // right behind it, closes the section. Only their order tells them apart.
    TRY(doc::insert_object_at(session.document, at_end, doc::InlineObject(doc::InlineObject::ControlEnd{}), end_props));

    doc::Pos at_start = TRY(doc::insert_object_at(session.document, doc::Pos{story, first, 0},
                                          doc::InlineObject(doc::InlineObject::ControlStart{std::move(control)}),
                                          start_props));
    // at_start is now just behind the section's start marker, so the item opens inside it and the
    // pairs nest properly. The caret ends up behind the innermost start marker, at the start of
    // the contents.
    if (item)
        at_start = TRY(doc::insert_object_at(session.document, at_start,
                                     doc::InlineObject(doc::InlineObject::ControlStart{std::move(*item)}),
                                     start_props));
    session.selection = selection_caret(at_start);
    session.caret.goal.set = false;
    return selection_to_json(session);
}

// Shared path of the insertion commands: build the record, check the selection, choose the form,
// then hand over to one of the three insert functions. The checks come before any edit, so a
// refusal here leaves the document's text and markers as they were.
[[nodiscard]] Result<json::Value> insert_content_control(Session& session, const json::Value& params, doc::ControlKind kind)
{
    doc::ContentControl control = doc::new_content_control(std::move(kind));
    control.id = fresh_control_id(session.document);
    apply_insert_params(control, params);

    const auto [start, end] = selection_range(session.selection);
    const doc::Paragraph* first = doc::paragraph_at(session.document, start.story, start.path);
    // Both ends must resolve to paragraphs of one story, since the forms below read the paragraph
    // and compare paths that mean nothing across stories.
    if (!(start.story == end.story) || !first || !doc::paragraph_at(session.document, end.story, end.path))
        return tl::make_unexpected(CommandError::failed(std::string(kNoParagraph)));
    // Inserting would change the contents of the surrounding control, so its edit lock applies. A
    // delete lock alone does not stop this.
    if (const auto around = doc::content_control_at(session.document, start);
        around && has_edit_lock(around->control.lock))
        return tl::make_unexpected(refuse_with_status(session, kControlContentsLocked));

    const Form form = choose_form(control, *first, start, end);
    // One revision is obtained for the whole insertion, after the checks have passed, so markers
    // and contents carry the same tracked change.
    std::optional<std::uint32_t> ins;
    if (session.document.settings->trackChanges)
        ins = intern_revision(session, doc::RevisionKind::Insert);
    // The block form reads its properties from the first and last paragraph itself; the other two
    // take those of the run at the start of the selection.
    if (form == Form::Block)
        return insert_block(session, std::move(control), start, end, ins);
    doc::CharProps props = doc::clone_char_props(run_props_holding(*first, start.off));
    // Inserting while inside a placeholder would otherwise give the new markers, and contents such
    // as a check box symbol, the placeholder's style.
    drop_placeholder_style(props);
    mark_inserted(props, ins);
    if (form == Form::Wrap)
        return insert_wrapping(session, std::move(control), start, end, props);
    return insert_at_point(session, std::move(control), params, props, ins);
}

template <typename Kind>
[[nodiscard]] Result<json::Value> insert_kind(Session& session, const json::Value& params)
{
    return insert_content_control(session, params, doc::ControlKind(Kind{}));
}

[[nodiscard]] Result<json::Value> insert_gallery(Session& session, const json::Value& params)
{
    // A gallery can't start from a default record as insert_kind does; these fields say which
    // building blocks it offers.
    doc::ControlKind::Gallery gallery;
    gallery.list = true;
    gallery.gallery = "Quick Parts";
    gallery.category = "General";
    return insert_content_control(session, params, doc::ControlKind(std::move(gallery)));
}

[[nodiscard]] Result<json::Value> insert_date(Session& session, const json::Value& params)
{
    doc::ControlKind::Date date;
    // This picture stands unless the parameters carry a format that is not blank;
    // apply_insert_params then replaces it before the date is written out.
    date.format = std::string(kDefaultDatePicture);
    date.lid = "en-US";
    date.calendar = "gregorian";
    date.storeAs = "dateTime";
    return insert_content_control(session, params, doc::ControlKind(std::move(date)));
}

// --- Design mode, description, removal --------------------------------------------------------------

[[nodiscard]] Result<json::Value> toggle_design_mode(Session& session, const json::Value& params)
{
    // An explicit value sets the mode and can be repeated without effect; without one, each call
    // flips it. The flag lives in the session, not in the document.
    if (const auto value = param_bool(params, "value"))
        session.design_mode = *value;
    else
        session.design_mode = !session.design_mode;
    return json::Value::object({{"designMode", session.design_mode}});
}

[[nodiscard]] Result<json::Value> describe_control_at_selection(Session& session, const json::Value& params)
{
    const doc::ControlEntry entry = TRY(locate_content_control(session, params));
    return describe_content_control(session, entry);
}

// Takes away the markers and keeps the contents as ordinary text. A placeholder is not real
// contents, so it is deleted along with the control. The delete lock stops this; the edit lock
// does not.
[[nodiscard]] Result<json::Value> remove_content_control(Session& session, const json::Value& params)
{
    const doc::ControlEntry entry = TRY(locate_content_control(session, params));
    if (has_delete_lock(entry.control.lock))
        return tl::make_unexpected(refuse_with_status(session, kControlNotDeletable));
    doc::Pos end = entry.end;
    if (entry.control.showingPlaceholder) {
        TRY(delete_range(session.document, content_start(entry), entry.end));
        // Deleting the placeholder moved the end marker forward, so its position has to be looked
        // up again. With the start marker at 4 and ten bytes of placeholder, the end marker moves
        // from 17 to 7.
        if (const auto again = doc::content_control_at(session.document, content_start(entry)))
            end = again->end;
    }
    // End before start: deleting the start marker first would shift the end marker by three when
    // both are in one paragraph, and the wrong bytes would go.
    TRY(delete_marker(session.document, end));
    TRY(delete_marker(session.document, entry.start));
    session.selection = selection_caret(doc::clamp_pos(session.document, entry.start));
    return selection_to_json(session);
}

// --- Values -----------------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> toggle_check_box(Session& session, const json::Value& params)
{
    const doc::ControlEntry entry = TRY(locate_content_control(session, params));
    const auto* box = std::get_if<doc::ControlKind::CheckBox>(&entry.control.kind.value);
    if (!box)
        return tl::make_unexpected(CommandError::not_available("the selection isn't in a check box"));
    if (has_edit_lock(entry.control.lock))
        return tl::make_unexpected(refuse_with_status(session, kControlContentsLocked));
    // A given value sets the box to that state; without one the stored state is inverted. Setting
    // the state it already has still rewrites the symbol.
    const bool checked = param_bool(params, "value").value_or(!box->checked);
    doc::CharProps props = control_content_props(session, entry);
    // Each state can name its own font, as its symbol may need one. An empty name keeps the font
    // that the contents have now.
    const std::string& font = checked ? box->checkedFont : box->uncheckedFont;
    if (!font.empty())
        props.font = base::OptStr(font);
    TRY(set_control_text(session, entry, symbol_text(checked ? box->checkedChar : box->uncheckedChar), props));
    // The record is fetched only after the text is replaced. Its start marker did not move, so
    // entry.start still finds it.
    if (doc::ContentControl* record = doc::control_at_mut(session.document, entry.start)) {
        if (auto* stored = std::get_if<doc::ControlKind::CheckBox>(&record->kind.value))
            stored->checked = checked;
        record->showingPlaceholder = false;
    }
    clamp_selection(session);
    return json::Value::object({{"checked", checked}});
}

// The first key given decides alone: an index out of range or an unknown value is an error and
// does not fall through to the next key. Duplicate values or texts resolve to the earliest entry.
// The pointer refers into `items`, so the list has to stay alive while it is used.
[[nodiscard]] Result<const doc::ListItem*> choose_entry(const std::vector<doc::ListItem>& items, const json::Value& params)
{
    const auto no_entry = [] { return tl::make_unexpected(CommandError::bad_params(std::string(kNoSuchEntry))); };
    if (const auto index = param_u64(params, "index")) {
        if (*index >= items.size())
            return no_entry();
        return &items[*index];
    }
    if (const auto value = param_str(params, "value")) {
        // Compared with the effective value, so an entry stored without a value can be chosen by
        // its display text here as well.
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const doc::ListItem& item) { return effective_value(item) == *value; });
        if (found == items.end())
            return no_entry();
        return &*found;
    }
    if (const auto text = param_str(params, "text")) {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const doc::ListItem& item) { return item.display == *text; });
        if (found == items.end())
            return no_entry();
        return &*found;
    }
    return tl::make_unexpected(CommandError::bad_params(std::string(kGiveEntry)));
}

[[nodiscard]] Result<json::Value> choose_list_item(Session& session, const json::Value& params)
{
    const doc::ControlEntry entry = TRY(locate_content_control(session, params));
    const auto* items = list_items(entry.control);
    if (!items)
        return tl::make_unexpected(
            CommandError::not_available("the selection isn't in a combo box or drop-down list"));
    if (has_edit_lock(entry.control.lock))
        return tl::make_unexpected(refuse_with_status(session, kControlContentsLocked));
    if (!params.is_object())
        return tl::make_unexpected(CommandError::bad_params(std::string(kGiveEntry)));
    // Copied out of the list, so the texts no longer depend on the entry's lifetime while the
    // document is edited and the answer is built.
    const doc::ListItem chosen = *TRY(choose_entry(*items, params));
    const std::string value(effective_value(chosen));

    const doc::Pos after = TRY(set_control_text(session, entry, chosen.display, control_content_props(session, entry)));
    if (doc::ContentControl* record = doc::control_at_mut(session.document, entry.start)) {
        // The value is what is remembered as the last choice, while the display text is what the
        // document shows; the two can differ.
        if (std::string* last = last_value(*record))
            *last = value;
        record->showingPlaceholder = false;
    }
    // `after` is the end of the new text, where the end marker begins. With contents at 8 and
    // "Red" inserted it is 11, so the caret goes to 14, just outside the control.
    // locate_content_control still finds the control from there.
    session.selection = selection_caret(shifted(after, kMarkerBytes));
    return json::Value::object({{"display", chosen.display}, {"value", value}});
}

[[nodiscard]] Result<json::Value> set_control_date(Session& session, const json::Value& params)
{
    const doc::ControlEntry entry = TRY(locate_content_control(session, params));
    const auto* date = std::get_if<doc::ControlKind::Date>(&entry.control.kind.value);
    if (!date)
        return tl::make_unexpected(CommandError::not_available("the selection isn't in a date picker"));
    if (has_edit_lock(entry.control.lock))
        return tl::make_unexpected(refuse_with_status(session, kControlContentsLocked));
    const auto given = param_str(params, "date");
    // A missing date and a malformed one give the same error, and both are caught before the
    // document is touched.
    const auto parsed = given ? parse_control_date(*given) : std::nullopt;
    if (!parsed)
        return tl::make_unexpected(CommandError::bad_params(std::string(kBadDate)));
    const std::string text = format_control_date(date->format, *parsed);

    const doc::Pos after = TRY(set_control_text(session, entry, text, control_content_props(session, entry)));
    if (doc::ContentControl* record = doc::control_at_mut(session.document, entry.start)) {
        // The record keeps the full date apart from the formatted text, so a later change of
        // format can write the text anew without parsing what is shown.
        if (auto* stored = std::get_if<doc::ControlKind::Date>(&record->kind.value))
            stored->fullDate = full_date_text(*parsed);
        record->showingPlaceholder = false;
    }
    session.selection = selection_caret(shifted(after, kMarkerBytes));
    return json::Value::object({{"date", control_date_text(*parsed)}, {"text", text}});
}

// --- Properties -------------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> content_control_properties(Session& session, const json::Value& params)
{
    const doc::ControlEntry entry = TRY(locate_content_control(session, params));
    doc::ContentControl control = entry.control;
    const bool object = params.is_object();
    std::optional<std::string> rewrite;

    if (object) {
        if (auto title = param_clean_text(params, "title"))
            control.title = std::move(*title);
        if (auto tag = param_clean_text(params, "tag"))
            control.tag = std::move(*tag);
        // A bit that is not given keeps its current state, so changing one lock does not clear the
        // other.
        const bool lock_delete = param_bool(params, "lockDelete").value_or(has_delete_lock(control.lock));
        const bool lock_edit = param_bool(params, "lockEdit").value_or(has_edit_lock(control.lock));
        control.lock = lock_from_bits(lock_delete, lock_edit);
        if (const auto temporary = param_bool(params, "temporary"))
            control.temporary = *temporary;
        if (auto placeholder = param_non_blank(params, "placeholder")) {
            // The text shown so far has to be taken before placeholderText changes. The contents
            // are rewritten only if the placeholder is on display and really differs; otherwise
            // the new text just waits until the control is next empty.
            const std::string shown = shown_placeholder(control);
            control.placeholderText = *placeholder;
            if (control.showingPlaceholder && *placeholder != shown)
                rewrite = std::move(*placeholder);
        }
    }

    std::visit(base::overloaded{
                   [&](doc::ControlKind::Text& text) {
                       if (const auto multi = param_bool(params, "multiLine"))
                           text.multiLine = *multi;
                   },
                   [&](doc::ControlKind::CheckBox& box) {
                       if (const auto given = param_str(params, "checkedSymbol"))
                           if (const auto symbol = single_visible_char(*given))
                               box.checkedChar = *symbol;
                       if (const auto given = param_str(params, "uncheckedSymbol"))
                           if (const auto symbol = single_visible_char(*given))
                               box.uncheckedChar = *symbol;
                       // A check box's text is rebuilt from its state and symbols on each call,
                       // which also replaces a rewrite chosen for the placeholder above.
                       rewrite = symbol_text(box.checked ? box.checkedChar : box.uncheckedChar);
                   },
                   [&](doc::ControlKind::Date& date) {
                       auto picture = param_non_blank(params, "format");
                       if (!picture)
                           return;
                       date.format = std::move(*picture);
                       // Only a stored date that parses can be written in the new format. While
                       // the placeholder is on display there is no date text to rewrite, and the
                       // new format is just stored.
                       if (const auto parsed = parse_control_date(date.fullDate); parsed && !control.showingPlaceholder)
                           rewrite = format_control_date(date.format, *parsed);
                   },
                   [&](doc::ControlKind::ComboBox& combo) {
                       // New entries leave the visible text alone, even when the entry chosen
                       // earlier is no longer in the list.
                       if (const auto* given = param_member(params, "items"); given && given->is_array())
                           combo.items = parse_list_items(*given);
                   },
                   [&](doc::ControlKind::DropDown& drop) {
                       if (const auto* given = param_member(params, "items"); given && given->is_array())
                           drop.items = parse_list_items(*given);
                   },
                   [](auto&) {},
               },
               control.kind.value);

    if (rewrite) {
        // control_content_props strips the placeholder style, so a rewritten placeholder needs it
        // put back; real contents must not get it.
        const doc::CharProps props = control.showingPlaceholder
                                         ? placeholder_props(session, control_content_props(session, entry))
                                         : control_content_props(session, entry);
        TRY(set_control_text(session, entry, *rewrite, props));
        clamp_selection(session);
    }
    if (doc::ContentControl* record = doc::control_at_mut(session.document, entry.start)) {
        // The copy was made before the rewrite, so the flag is taken from the document's record,
        // which the edit may have changed since.
        control.showingPlaceholder = record->showingPlaceholder;
        *record = std::move(control);
    }
    // entry still has the old end position, which is wrong once the text has changed its length. A
    // fresh lookup makes the description report the current positions.
    if (const auto again = doc::content_control_at(session.document, content_start(entry)))
        return describe_content_control(session, *again);
    return selection_to_json(session);
}

constexpr std::string_view kGroup = "Developer › Controls";
// Each of these texts describes the parameters of one or more commands for a reader, and the
// kDeclared array with the same letter declares them with types. The two are written separately,
// so a new parameter has to go into both.
constexpr std::string_view kParamsA = R"({"title"?: string, "tag"?: string})";
constexpr std::string_view kParamsB = R"({"title"?: string, "tag"?: string, "checked"?: bool})";
constexpr std::string_view kParamsC =
    R"({"title"?: string, "tag"?: string, "items"?: [string | {"display": string, "value"?: string}]})";
constexpr std::string_view kParamsD =
    R"({"title"?: string, "tag"?: string, "format"?: "M/d/yyyy", "date"?: "YYYY-MM-DD"})";
constexpr std::string_view kParamsE =
    R"({"control"?: tag or title, "title"?: string, "tag"?: string, "lockDelete"?: bool, "lockEdit"?: bool, "temporary"?: bool, "multiLine"?: bool, "placeholder"?: string, "items"?: [string | {"display", "value"}], "format"?: "M/d/yyyy", "checkedSymbol"?: char, "uncheckedSymbol"?: char})";
constexpr std::string_view kParamsF = R"({"control"?: tag or title, "at"?: pos})";
constexpr std::string_view kParamsG = R"({"control"?: tag or title, "at"?: pos, "value"?: bool})";
constexpr std::string_view kParamsH =
    R"({"control"?: tag or title, "at"?: pos, "index"?: number, "value"?: string, "text"?: string})";
constexpr std::string_view kParamsI = R"({"control"?: tag or title, "at"?: pos, "date": "YYYY-MM-DD"})";

// The control a command works on: the first one with that tag or title, else the one at `at`, else
// the one at the selection.
constexpr ParamSpec kControlParam{.name = "control", .type = ParamType::String, .description = "a tag or title"};
constexpr ParamSpec kAtParam{.name = "at", .type = ParamType::Object, .description = "a position in the document"};
constexpr ParamSpec kTitleParam{.name = "title", .type = ParamType::String};
constexpr ParamSpec kTagParam{.name = "tag", .type = ParamType::String};
constexpr ParamSpec kItemsParam{
    .name = "items", .type = ParamType::Array, .description = "texts, or {\"display\", \"value\"?} entries"};
constexpr ParamSpec kFormatParam{.name = "format", .type = ParamType::String, .description = "a date picture: M/d/yyyy"};
constexpr ParamSpec kDeclaredA[] = {kTitleParam, kTagParam};
constexpr ParamSpec kDeclaredB[] = {kTitleParam, kTagParam, {.name = "checked", .type = ParamType::Boolean, .fallback = "false"}};
constexpr ParamSpec kDeclaredC[] = {kTitleParam, kTagParam, kItemsParam};
constexpr ParamSpec kDeclaredD[] = {kTitleParam, kTagParam, kFormatParam,
                                    {.name = "date", .type = ParamType::String, .description = "YYYY-MM-DD"}};
constexpr ParamSpec kDeclaredE[] = {
    kControlParam,
    kTitleParam,
    kTagParam,
    {.name = "lockDelete", .type = ParamType::Boolean},
    {.name = "lockEdit", .type = ParamType::Boolean},
    {.name = "temporary", .type = ParamType::Boolean},
    {.name = "multiLine", .type = ParamType::Boolean},
    {.name = "placeholder", .type = ParamType::String},
    kItemsParam,
    kFormatParam,
    {.name = "checkedSymbol", .type = ParamType::String, .description = "one character"},
    {.name = "uncheckedSymbol", .type = ParamType::String, .description = "one character"},
};
constexpr ParamSpec kDeclaredF[] = {kControlParam, kAtParam};
constexpr ParamSpec kDeclaredG[] = {
    kControlParam, kAtParam, {.name = "value", .type = ParamType::Boolean, .description = "left out, the box toggles"}};
// The entry is the first of index, value and text given; one is needed.
constexpr ParamSpec kDeclaredH[] = {
    kControlParam,
    kAtParam,
    {.name = "index", .type = ParamType::Count, .description = "0-based"},
    {.name = "value", .type = ParamType::String},
    {.name = "text", .type = ParamType::String, .description = "the entry's display text"},
};
// `date` is the only parameter declared as required here; the other commands can run with no
// parameters or, like choose_list_item, check for themselves.
constexpr ParamSpec kDeclaredI[] = {
    kControlParam, kAtParam, {.name = "date", .type = ParamType::String, .required = true, .description = "YYYY-MM-DD"}};
constexpr ParamSpec kDesignModeParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "left out, design mode toggles"}};

// Given to the properties command alone in the table below; the others are listed with default
// traits.
constexpr CommandTraits kPropertiesTraits{.protection = ProtectionClass::ControlProperties};

// The flag behind the handler is false just for developer.designMode and developer.control, whose
// handlers leave the document as it is. The insertion commands without presets share insert_kind
// and differ only in the kind it is instantiated with.
constexpr std::array kCommands = {
    CommandSpec{"developer.richText", "Rich Text Content Control", kGroup, "", kParamsA, always_available,
                insert_kind<doc::ControlKind::RichText>, true, {}, declare_params(kDeclaredA)},
    CommandSpec{"developer.plainText", "Plain Text Content Control", kGroup, "", kParamsA, always_available,
                insert_kind<doc::ControlKind::Text>, true, {}, declare_params(kDeclaredA)},
    CommandSpec{"developer.picture", "Picture Content Control", kGroup, "", kParamsA, always_available,
                insert_kind<doc::ControlKind::Picture>, true, {}, declare_params(kDeclaredA)},
    CommandSpec{"developer.buildingBlock", "Building Block Gallery Content Control", kGroup, "", kParamsA,
                always_available, insert_gallery, true, {}, declare_params(kDeclaredA)},
    CommandSpec{"developer.checkBox", "Check Box Content Control", kGroup, "", kParamsB, always_available,
                insert_kind<doc::ControlKind::CheckBox>, true, {}, declare_params(kDeclaredB)},
    CommandSpec{"developer.comboBox", "Combo Box Content Control", kGroup, "", kParamsC, always_available,
                insert_kind<doc::ControlKind::ComboBox>, true, {}, declare_params(kDeclaredC)},
    CommandSpec{"developer.dropDown", "Drop-Down List Content Control", kGroup, "", kParamsC, always_available,
                insert_kind<doc::ControlKind::DropDown>, true, {}, declare_params(kDeclaredC)},
    CommandSpec{"developer.datePicker", "Date Picker Content Control", kGroup, "", kParamsD, always_available,
                insert_date, true, {}, declare_params(kDeclaredD)},
    CommandSpec{"developer.repeatingSection", "Repeating Section Content Control", kGroup, "", kParamsA,
                always_available, insert_kind<doc::ControlKind::RepeatingSection>, true, {}, declare_params(kDeclaredA)},
    CommandSpec{"developer.designMode", "Design Mode", kGroup, "", R"({"value"?: bool})", always_available,
                toggle_design_mode, false, {}, declare_params(kDesignModeParams)},
    CommandSpec{"developer.properties", "Properties", kGroup, "", kParamsE, always_available,
                content_control_properties, true, kPropertiesTraits, declare_params(kDeclaredE)},
    CommandSpec{"developer.control", "Content Control at Selection", kGroup, "", kParamsF, always_available,
                describe_control_at_selection, false, {}, declare_params(kDeclaredF)},
    CommandSpec{"developer.toggleCheckBox", "Toggle Check Box", kGroup, "", kParamsG, always_available,
                toggle_check_box, true, {}, declare_params(kDeclaredG)},
    CommandSpec{"developer.chooseItem", "Choose List Item", kGroup, "", kParamsH, always_available,
                choose_list_item, true, {}, declare_params(kDeclaredH)},
    CommandSpec{"developer.setDate", "Set Date", kGroup, "", kParamsI, always_available, set_control_date, true, {},
                declare_params(kDeclaredI)},
    CommandSpec{"developer.removeControl", "Remove Content Control", kGroup, "", kParamsF, always_available,
                remove_content_control, true, {}, declare_params(kDeclaredF)},
};

// The month must be 1 to 12, as it indexes the table; parse_control_date checks that before
// calling. Century years are leap years only when divisible by 400, so February has 29 days in
// 2000 and 28 in 1900.
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month)
{
    static constexpr std::array<std::uint32_t, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// A field of digits with an optional leading sign: "2024", "+999", "05", "+5".
std::optional<std::int32_t> signed_field(std::string_view text, bool allow_minus)
{
    bool negative = false;
    // The sign takes up part of the field's fixed width, so "+999" is the year 999. A sign with no
    // digits behind it gives none.
    if (!text.empty() && (text.front() == '+' || (allow_minus && text.front() == '-'))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The fields passed in are at most four bytes long, so the value can't overflow. A longer
        // field would need a check here.
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

}

// Reads YYYY-MM-DD from the first ten bytes after trimming and ignores what follows, so a full
// date with a time is accepted too. Impossible dates are rejected instead of rolled over:
// "2023-02-29" gives none, because that February has 28 days.
std::optional<ControlDate> parse_control_date(std::string_view text)
{
    text = base::trim_whitespace(text);
    // The length test makes the fixed indexes below valid, and the boundary test rejects a text in
    // which a longer character straddles the tenth byte.
    if (text.size() < 10 || !base::utf8::is_char_boundary(text, 10))
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = signed_field(text.substr(0, 4), true);
    const auto month = signed_field(text.substr(5, 2), false);
    const auto day = signed_field(text.substr(8, 2), false);
    // The ranges are checked while the numbers are still signed; after that the casts to unsigned
    // are exact and the month can index the table in days_in_month.
    if (!year || !month || !day || *year < 1 || *year > 9999 || *month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    ControlDate date{*year, static_cast<std::uint32_t>(*month), static_cast<std::uint32_t>(*day)};
    if (date.day > days_in_month(date.year, date.month))
        return std::nullopt;
    return date;
}

std::string format_control_date(std::string_view picture, const ControlDate& date)
{
    UtcTime time;
    time.year = date.year;
    time.month = date.month;
    time.day = date.day;
    // Computed from the same date, so that picture parts based on the day count agree with those
    // based on year, month and day. The time of day keeps its default.
    time.days_since_epoch = base::days_from_civil(date.year, date.month, date.day);
    return format_date_picture(picture, time);
}

std::string control_date_text(const ControlDate& date)
{
    std::string out;
    const auto put = [&](std::uint32_t value, int width) {
        std::string digits = std::to_string(value);
        // Pads with zeros on the left and does not cut longer numbers: year 999, month 3, day 5
        // gives "0999-03-05", which parse_control_date reads back.
        if (digits.size() < static_cast<std::size_t>(width))
            out.append(static_cast<std::size_t>(width) - digits.size(), '0');
        out += digits;
    };
    put(static_cast<std::uint32_t>(date.year), 4);
    out += '-';
    put(date.month, 2);
    out += '-';
    put(date.day, 2);
    return out;
}

// Drops control characters, tabs and line breaks included, and U+FFFC, which would look like a
// marker inside the text. Bytes that don't decode become the replacement character. The limit
// counts the characters kept, not bytes and not the ones dropped.
std::string clean_control_text(std::string_view text)
{
    std::string out;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size() && kept < kMaxControlTextChars;) {
        const auto decoded = base::utf8::decode(text, at);
        const char32_t scalar = decoded.valid ? decoded.scalar : base::utf8::kReplacement;
        at += decoded.length;
        if (!visible_char(scalar))
            continue;
        out += base::utf8::encode(scalar);
        ++kept;
    }
    return out;
}

// Accepts plain strings and objects with a display text, in the order given. Elements of another
// type, objects without a display string and texts that clean down to nothing are left out without
// an error. Duplicates stay in the list.
std::vector<doc::ListItem> parse_list_items(const json::Value& items)
{
    std::vector<doc::ListItem> out;
    const json::Array* array = items.as_array();
    if (!array)
        return out;
    // The limit applies to the elements looked at, so ones that are skipped use up places too.
    const std::size_t count = std::min(array->size(), kMaxControlListItems);
    for (std::size_t i = 0; i < count; ++i) {
        const json::Value& element = (*array)[i];
        doc::ListItem item;
        if (const auto text = element.as_string()) {
            item.display = clean_control_text(*text);
            item.value = item.display;
        } else if (element.is_object()) {
            const json::Value* display = element.get("display");
            if (!display || !display->is_string())
                continue;
            item.display = clean_control_text(display->str());
            const json::Value* value = element.get("value");
            // A missing value takes over the display text. A value given as an empty string stays
            // empty, and effective_value then falls back to the display text when it is read.
            item.value = value && value->is_string() ? clean_control_text(value->str()) : item.display;
        } else {
            continue;
        }
        if (item.display.empty())
            continue;
        out.push_back(std::move(item));
    }
    return out;
}

// A given name decides alone: if no control has it, the command fails and does not fall back to a
// position. Otherwise the position in `at` is used, or the selection's focus when `at` is missing
// or can't be read.
Result<doc::ControlEntry> locate_content_control(const Session& session, const json::Value& params)
{
    const doc::Document& document = session.document;
    if (const auto* name = param_member(params, "control"); name && name->is_string()) {
        auto found = first_named(document, session.selection.focus.story, name->str());
        // A focus outside the body, such as in another part of the document, searches its own
        // story first and then the body, so body controls can be named from there.
        if (!found && !session.selection.focus.story.is_body())
            found = first_named(document, doc::StoryRef::body(), name->str());
        if (!found)
            return tl::make_unexpected(
                CommandError::failed("no content control is called " + json::Value(name->str()).to_compact()));
        return std::move(*found);
    }
    doc::Pos at = session.selection.focus;
    if (const auto* given = param_member(params, "at"))
        if (auto pos = pos_from_json(*given))
            at = std::move(*pos);
    if (auto found = doc::content_control_at(document, at))
        return std::move(*found);
    if (const doc::Paragraph* paragraph = doc::paragraph_at(document, at.story, at.path)) {
        std::optional<doc::Pos> retry;
        // A position right before or right after a control still means that control. On a start
        // marker the lookup moves three bytes in; behind an end marker it moves three back onto
        // it. Between two adjoining controls the start marker is tested first, so the second
        // control wins.
        if (object_is<doc::InlineObject::ControlStart>(*paragraph, at.off))
            retry = shifted(at, kMarkerBytes);
        else if (at.off > 2 && object_is<doc::InlineObject::ControlEnd>(*paragraph, at.off - kMarkerBytes))
            retry = doc::Pos{at.story, at.path, at.off - kMarkerBytes};
        if (retry)
            if (auto found = doc::content_control_at(document, *retry))
                return std::move(*found);
    }
    return tl::make_unexpected(CommandError::not_available(std::string(kNotInControl)));
}

json::Value describe_content_control(const Session& session, const doc::ControlEntry& entry)
{
    const doc::ContentControl& control = entry.control;
    json::Value out = json::Value::object({
        {"type", json::Value(kind_name(control))},
        {"title", control.title},
        {"tag", control.tag},
        {"id", control.id ? json::Value(*control.id) : json::Value()},
        {"lockDelete", has_delete_lock(control.lock)},
        {"lockEdit", has_edit_lock(control.lock)},
        {"temporary", control.temporary},
        {"block", control.block},
        {"showingPlaceholder", control.showingPlaceholder},
        {"placeholder", shown_placeholder(control)},
        {"text", control.showingPlaceholder ? std::string() : doc::content_control_text(session.document, entry)},
        {"start", pos_value(entry.start)},
        {"end", pos_value(entry.end)},
    });
    std::visit(base::overloaded{
                   [&](const doc::ControlKind::Text& text) { out.set("multiLine", text.multiLine); },
                   [&](const doc::ControlKind::CheckBox& box) {
                       out.set("checked", box.checked);
                       out.set("checkedSymbol", symbol_text(box.checkedChar));
                       out.set("uncheckedSymbol", symbol_text(box.uncheckedChar));
                   },
                   [&](const doc::ControlKind::ComboBox&) {},
                   [&](const doc::ControlKind::DropDown&) {},
                   [&](const doc::ControlKind::Date& date) {
                       out.set("date", description_date(date.fullDate));
                       out.set("format", date.format);
                   },
                   [](const auto&) {},
               },
               control.kind.value);
    if (const auto* items = list_items(control)) {
        json::Value list = json::Value::array();
        for (const doc::ListItem& item : *items)
            list.push(json::Value::object({{"display", item.display}, {"value", effective_value(item)}}));
        out.set("items", std::move(list));
        // list_items and last_value cover the same two kinds, so the pointer is not null inside
        // this branch.
        out.set("value", *last_value(control));
    }
    return out;
}

// Replaces everything between the markers and leaves both markers in place. Returns the position
// behind the new text, where the end marker now begins; entry.end is out of date afterwards, while
// entry.start stays valid. The stored record is not updated, so callers set the state and the
// placeholder flag themselves.
Result<doc::Pos> set_control_text(Session& session, const doc::ControlEntry& entry, std::string_view text,
                                  const doc::CharProps& props)
{
    const doc::Pos contents = content_start(entry);
    TRY(delete_range(session.document, contents, entry.end));
    return TRY(doc::insert_text_at(session.document, contents, text, props));
}

// Puts the message into the session's status as well as into the error, so the refusal is also
// there for whatever displays the status.
CommandError refuse_with_status(Session& session, std::string_view message)
{
    session.status_message = std::string(message);
    return CommandError::failed(std::string(message));
}

// The table has static storage, so the span stays valid for the whole run of the program.
std::span<const CommandSpec> content_control_commands() { return kCommands; }

}
