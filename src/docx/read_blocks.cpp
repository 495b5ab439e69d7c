/*
 * Builds the model's paragraphs and tables from the block and run elements of one story.
 * read_story_blocks walks the blocks, read_paragraph hands each child to read_inline_content, and
 * runs go on to read_run_child. Text, runs and objects gather side by side in a ContentBuilder,
 * with one object character in the text per object, and move into the paragraph at its end.
 * StoryState carries what outlives a paragraph: open fields, and markers found between blocks,
 * which go into the next paragraph or, through finish_story, the last one. Recursion is bounded by
 * a depth passed down, and run properties are shared through two small caches in the context.
 */
#include "docx/read_blocks.h"

#include "base/utf8.h"
#include "doc/paragraph_block.h"
#include "doc/styles/style_sheet.h"
#include "docx/read_budget.h"
#include "docx/read_controls.h"
#include "docx/read_drawing.h"
#include "docx/read_fields.h"
#include "docx/read_math.h"
#include "docx/read_passthrough.h"
#include "docx/read_props.h"
#include "docx/read_revisions.h"
#include "docx/read_values.h"
#include "docx/read_vml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace calvera::docx {

namespace {

// The words a kept drawing shows: runs of text boxes and DrawingML text. Its other text nodes are
// numbers (position offsets, sizes, percentages) that nobody reads as text, and deleted text is
// not shown either.
void collect_shown_text(const XmlNode& node, std::string& out, std::size_t depth = 0)
{
    // Text below this depth is left out without notice; the words gathered so far stay.
    if (depth > xml::kMaxXmlWalkDepth)
        return;
    // Only text directly inside one of these two elements is taken, though the walk goes down
    // through all the others to find them.
    const bool shown = node.name == "w:t" || node.name == "a:t";
    for (const auto& child : node.children) {
        if (const std::string* t = child.text()) {
            if (shown)
                out += *t;
        } else {
            collect_shown_text(*child.element(), out, depth + 1);
        }
    }
}

// Shared by the block, inline and run-child readers, each of which returns without output past it,
// so content nested deeper is dropped.
constexpr std::size_t kMaxBlockDepth = 256;
// One less than kMaxBlockDepth, because a paragraph reads its content one level down. A paragraph
// at depth 256 still appears with its properties, but empty.
constexpr std::size_t kMaxContentDepth = 255;
// From this depth on a table becomes a single paragraph of its text, which stops the recursion
// through cells.
constexpr std::size_t kDeepTableDepth = 96;
// Counted in bytes: sixteen hold four four-byte characters, or five object characters at three
// bytes each.
constexpr std::size_t kMaxDropCapBytes = 16;
constexpr std::size_t kMaxMarkerSearchTables = 24;
// The list number that marks a paragraph giving a level without a list; resolve_level_only
// replaces it with a real list or removes the numbering.
constexpr std::uint32_t kLevelOnlyNum = 4294967295u;
// U+FFFC in UTF-8, three bytes. The text holds one for each inline object, in the same order, so
// the sanitizer drops it from the file's own text.
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

using IO = doc::InlineObject;

// Ink, and the newer charts with their fallback picture, offered as a choice of alternate content:
// kept whole as a graphic instead of being read from one branch.
std::optional<doc::InlineObject> read_alternate_graphic(ReaderContext& ctx, const StoryState& story,
                                                        const XmlNode& alternate, Rels rels)
{
    if (auto ink = read_ink_alternate(ctx, story, alternate, rels))
        return ink;
    return read_chart_ext_alternate(ctx, story, alternate, rels);
}

// Properties for content without a w:rPr of its own: just the link and revisions of the elements
// around it.
doc::CharProps default_run_props(const InheritedRun& inherited)
{
    doc::CharProps props;
    if (inherited.link)
        props.link = *inherited.link;
    props.ins = inherited.ins;
    props.del = inherited.del;
    return props;
}

// The paragraph that ends the list. When the last block is a table the search goes on in the last
// cell of its last row, through at most kMaxMarkerSearchTables nested tables. Null when a list is
// empty or a table has no last cell.
doc::Paragraph* last_paragraph(doc::BlockList& blocks)
{
    doc::BlockList* list = &blocks;
    for (std::size_t level = 0; level <= kMaxMarkerSearchTables; ++level) {
        if (list->empty())
            return nullptr;
        doc::Block& block = doc::make_block_mut(list->back());
        if (doc::Paragraph* p = block.paragraph())
            return p;
        if (level == kMaxMarkerSearchTables)
            return nullptr;
        doc::Table* table = block.table();
        if (table->rows.empty() || table->rows.back().cells.empty())
            return nullptr;
        list = &table->rows.back().cells.back().blocks;
    }
    return nullptr;
}

// A drop cap is a framed paragraph of its own in the file; the model marks the paragraph it
// belongs to instead.
bool fold_drop_cap(doc::BlockList& out, doc::Paragraph& p)
{
    // The previous block has to be a short drop cap paragraph that ends no section, and the new
    // one must not be a drop cap itself; otherwise both stay as they are.
    if (out.empty() || !out.back()->is_paragraph())
        return false;
    const doc::Paragraph& last = *out.back()->paragraph();
    if (!last.props().dropCap || last.section() || last.text().size() > kMaxDropCapBytes || p.props().dropCap)
        return false;
    // Copied before pop_back, which ends the life of the paragraph that `last` refers to.
    doc::Paragraph merged = *out.back()->paragraph();
    out.pop_back();
    auto drop = merged.props().dropCap;
    // The new paragraph's properties win, except for the drop cap. They are cloned first because
    // append_paragraph takes p over. A drop cap "O" followed by "nce" becomes one paragraph "Once"
    // in p, which the caller then appends.
    doc::ParaProps props = doc::clone_para_props(p.props());
    doc::append_paragraph(merged, std::move(p));
    props.dropCap = drop;
    merged.edit().props() = std::move(props);
    p = std::move(merged);
    return true;
}

// Finds a style by id through a map from id to position in the sheet. The pointer refers into the
// sheet, so it holds only as long as the styles are not moved or removed.
const doc::Style* indexed_style(ReaderContext& ctx, std::string_view id)
{
    const doc::StyleSheet& sheet = *ctx.doc.styles;
    // A changed number of styles is the sign to rebuild the index. try_emplace keeps the first of
    // several styles with the same id.
    if (ctx.styleIndexSize != sheet.styles.size()) {
        ctx.styleIndex.clear();
        for (std::size_t i = 0; i < sheet.styles.size(); ++i)
            ctx.styleIndex.try_emplace(sheet.styles[i].id, i);
        ctx.styleIndexSize = sheet.styles.size();
    }
    auto it = ctx.styleIndex.find(std::string(id));
    if (it == ctx.styleIndex.end())
        return nullptr;
    // The index can be stale when styles changed but their number did not, so the id at the stored
    // position is compared and a mismatch falls back to a direct lookup.
    if (it->second < sheet.styles.size() && sheet.styles[it->second].id == id)
        return &sheet.styles[it->second];
    return doc::style_by_exact_id(sheet, id);
}

// The list of the nearest style in the chain the model walks (the style itself first, at most
// kMaxStyleChain styles, ending at a missing id or a repeat) that names a list.
std::optional<doc::NumRef> resolve_level_only(ReaderContext& ctx, const doc::ParaProps& props)
{
    // Numbering that names a real list, or no numbering at all, passes through unchanged.
    if (!props.numbering || props.numbering->num != kLevelOnlyNum)
        return props.numbering;
    std::string_view id = props.style ? props.style.view() : std::string_view("Normal");
    std::array<const doc::Style*, doc::kMaxStyleChain> seen{};
    std::size_t count = 0;
    for (const doc::Style* s = indexed_style(ctx, id); s && count < seen.size();
         s = s->basedOn ? indexed_style(ctx, s->basedOn.view()) : nullptr) {
        const auto end = seen.begin() + static_cast<std::ptrdiff_t>(count);
        // A basedOn chain that loops comes back to a style already seen and ends here.
        if (std::find(seen.begin(), end, s) != end)
            break;
        seen[count++] = s;
        // The list comes from the style but the level stays the paragraph's own: level 2 with a
        // base style naming list 5 gives list 5, level 2. A style that itself gives just a level
        // is passed over.
        if (const auto& numbering = s->para.numbering; numbering && numbering->num != kLevelOnlyNum)
            return doc::NumRef{numbering->num, props.numbering->level};
    }
    // No style names a list, so the numbering is removed instead of leaving the marker number in
    // the model.
    return std::nullopt;
}

std::optional<std::int64_t> note_map_id(const XmlNode& element)
{
    auto v = element.attr("w:id");
    if (!v)
        return std::nullopt;
    return attr_int(*v);
}

// Accepts any 32-bit value, so the result need not be a valid character; the w:sym branch of
// read_run_child checks the range. "F0B7" gives 0xF0B7.
std::optional<char32_t> parse_hex_u32(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = base::ascii_hex_value(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<char32_t>(value);
}

// A w:t nearly always holds one text child: it is read in place instead of joined into a copy first.
std::string sanitized_text(const XmlNode& el)
{
    if (el.children.size() == 1)
        if (const std::string* t = el.children.front().text())
            return sanitize_flat_text(*t);
    return sanitize_flat_text(el.text());
}

void push_file_text(StoryState& story, ContentBuilder& builder, const XmlNode& el, const doc::CharProps& props)
{
    if (el.children.size() == 1)
        if (const std::string* t = el.children.front().text())
            return push_sanitized_text(story, builder, *t, props);
    push_sanitized_text(story, builder, el.text(), props);
}

// Puts a held note reference into the text and clears it, so that a second call adds nothing.
// read_run_child calls it before the next content element, and read_run at the end of the run for
// a reference that came last.
void complete_note(StoryState& story, ContentBuilder& builder, std::optional<PendingNote>& note,
                   const doc::CharProps& props)
{
    if (!note)
        return;
    IO::NoteRef ref{note->kind, note->id, note->custom.value_or("")};
    note.reset();
    push_inline_object(story, builder, IO{std::move(ref)}, props);
}

void read_run(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& run, Rels rels,
              const InheritedRun& inherited, std::size_t depth)
{
    const XmlNode* rpr = run.child("w:rPr");
    doc::CharProps props = rpr ? read_run_props_in_context(ctx, *rpr, inherited) : default_run_props(inherited);
    // Lives for one run: a custom mark is collected from this run's text alone, not from the next
    // run.
    std::optional<PendingNote> note;
    for (const XmlChild& child : run.children)
        if (const XmlNode* el = child.element())
            read_run_child(ctx, story, builder, *el, props, rels, note, depth + 1);
    complete_note(story, builder, note, props);
}

std::optional<std::string> hyperlink_target(const XmlNode& link, Rels rels)
{
    auto id = link.attr("r:id");
    if (!id)
        return std::nullopt;
    for (const auto& rel : rels) {
        if (rel.id != *id)
            continue;
        // The first relationship with the id decides. When its target is blank the link has none,
        // even if a later entry has the same id.
        auto t = base::trim_whitespace(rel.target);
        if (t.empty())
            return std::nullopt;
        return std::string(t);
    }
    return std::nullopt;
}

// Replays the one-element field as the begin, separate and end steps of a field made of w:fldChar
// elements, so both forms share the same handling. The child content is read between separate and
// close and so forms the field's result.
void read_simple_field(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& fld, Rels rels,
                       const InheritedRun& inherited, std::size_t depth)
{
    std::string instr(fld.attr("w:instr").value_or(""));
    doc::CharProps props = default_run_props(inherited);
    // The field takes the formatting of its first direct w:r child; without one it has just the
    // inherited link and revisions.
    if (const XmlNode* r = fld.child("w:r"))
        if (const XmlNode* rpr = r->child("w:rPr"))
            props = read_run_props_in_context(ctx, *rpr, inherited);
    open_field(story, props, std::move(instr), attr_flag(fld, "w:fldLock"), attr_flag(fld, "w:dirty"), {});
    separate_field(story, builder);
    read_inline_children(ctx, story, builder, fld, rels, inherited, depth + 1);
    close_field(story, builder);
}

// An equation stands in the paragraph as one object; a colour shared by all of its runs becomes the
// colour of the run that holds it, so that recolouring the equation is one change.
void push_equation(StoryState& story, ContentBuilder& builder, const XmlNode& omath, doc::MathJc jc, bool display,
                   const InheritedRun& inherited)
{
    doc::Math math = read_math(omath, jc);
    doc::CharProps props = default_run_props(inherited);
    if (auto color = hoist_math_color(math.nodes))
        props.color = doc::Color::rgb(*color);
    std::string linear = doc::math_to_linear_string(math.nodes);
    push_inline_object(story, builder, IO{IO::Equation{std::move(linear), display, std::move(math)}}, props);
}

// A begin opens the field with an empty instruction, which the w:instrText elements fill in later
// through add_instruction. Any other type of character is ignored.
void read_field_char(StoryState& story, ContentBuilder& builder, const XmlNode& el, const doc::CharProps& props)
{
    auto type = el.attr("w:fldCharType");
    if (!type)
        return;
    if (*type == "begin") {
        std::string form;
        if (const XmlNode* ff = el.child("w:ffData")) {
            form = ff->to_xml();
            // Form data beyond 65,536 bytes is dropped whole, since a cut would leave broken XML.
            // The field itself is still opened.
            if (form.size() > 65'536)
                form.clear();
        }
        open_field(story, props, {}, attr_flag(el, "w:fldLock"), attr_flag(el, "w:dirty"), std::move(form));
    } else if (*type == "separate") {
        separate_field(story, builder);
    } else if (*type == "end") {
        close_field(story, builder);
    }
}

}

// Adds bytes as they are, so they must already follow the rules of flat text. Text and runs grow
// together here: the run lengths add up to the size of the text in bytes.
void ContentBuilder::append_text(std::string_view bytes, const doc::CharProps& props)
{
    text += bytes;
    extend_runs(bytes.size(), props);
}

void ContentBuilder::append_sanitized_text(std::string_view raw, const doc::CharProps& props)
{
    // The sanitizer can drop or replace bytes, so the run grows by what was really added and not
    // by raw.size().
    const std::size_t before = text.size();
    append_sanitized_flat_text(text, raw);
    extend_runs(text.size() - before, props);
}

// Equal neighbours become one run: "ab" and then "c" with equal properties give a single run of
// length 3. An addition that sanitizing left empty makes no run at all.
void ContentBuilder::extend_runs(std::uint64_t len, const doc::CharProps& props)
{
    if (len == 0)
        return;
    if (!runs.empty() && *runs.back().props == props) {
        runs.back().len += len;
        return;
    }
    runs.push_back(doc::Run{len, shared ? shared->share(props) : doc::share_run_props(props)});
}

namespace {

// Whether handing out `record` for `props` gives exactly the record share_run_props would make
// from them. Equality holds +0 and -0 equal, so the signs of the zeros are compared as well; the
// rarely set sub-records are left out rather than compared bit by bit. The float fields are listed
// by hand; the size check below fails when a field is added, so that its zeros are not missed.
static_assert(sizeof(doc::CharProps) == 216, "a new run property: compare its zeros' signs here if it holds floats");
bool same_record(const doc::CharProps& record, const doc::CharProps& props)
{
    // A record with one of these set is not handed out again; share makes a new one each time.
    if (record.fontSource || record.border || record.textEffects || record.fmtChange)
        return false;
    if (!(record == props))
        return false;
    auto same_sign = [](const std::optional<float>& a, const std::optional<float>& b) {
        // The records have already compared equal, so b has a value wherever a has one.
        return !a || std::signbit(*a) == std::signbit(*b);
    };
    return same_sign(record.size, props.size) && same_sign(record.spacing, props.spacing) &&
           same_sign(record.scale, props.scale) && same_sign(record.position, props.position) &&
           same_sign(record.kern, props.kern) && same_sign(record.sizeCs, props.sizeCs);
}

}

// Gives runs with identical properties one common record. The search is linear, so the cache is
// kept to kSize records.
base::Cow<doc::CharProps> RunPropsCache::share(const doc::CharProps& props)
{
    for (const auto& record : m_records)
        if (same_record(*record, props))
            return record;
    base::Cow<doc::CharProps> made = doc::share_run_props(props);
    if (m_records.size() < kSize) {
        m_records.push_back(made);
    } else {
        // Once the cache is full the slots are overwritten in turn, the one filled longest ago
        // first.
        m_records[m_next] = made;
        m_next = (m_next + 1) % kSize;
    }
    return made;
}

// Object and character are added together: the reader of a paragraph pairs the nth object
// character with the nth object, so neither may be added alone.
void ContentBuilder::append_object(doc::InlineObject object, const doc::CharProps& props)
{
    objects.push_back(std::move(object));
    append_text(kObjectChar, props);
}

std::string sanitize_flat_text(std::string_view text)
{
    std::string out;
    append_sanitized_flat_text(out, text);
    return out;
}

namespace {

// True for bytes of the form 10xxxxxx.
bool is_continuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

// The end of the stretch from `i` on that stands for itself: printable ASCII and well-formed two-
// and three-byte sequences other than the object character. Those are nearly all of any text, in
// Latin and Arabic scripts alike, so they are copied a stretch at a time; what is left (controls,
// faults, the object character, four-byte sequences) goes through the decoder.
std::size_t kept_stretch_end(std::string_view text, std::size_t i)
{
    // Unsigned bytes are needed because the comparisons below are with values from 0x80 up.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    constexpr std::uint64_t kToHigh = 0x6060606060606060u;  // 0x20..0x7F plus this sets the high bit, no carry
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            // memcpy reads eight bytes from any alignment. Their order in the word does not
            // matter, since each byte gets the same test.
            std::memcpy(&word, s + i, sizeof word);
            // The first test rules out bytes from 0x80 up, whose sums could carry into a
            // neighbour. In the second "A" gives 0x41 + 0x60 = 0xA1 and passes, while a tab gives
            // 0x69 and sends the word to the byte-by-byte steps.
            if ((word & kHigh) == 0 && ((word + kToHigh) & kHigh) == kHigh) {
                i += 8;
                continue;
            }
        }
        const unsigned char b0 = s[i];
        // The subtraction is unsigned, so controls wrap to huge values and one comparison covers
        // 0x20 to 0x7F.
        if (b0 - 0x20u < 0x60u) {
            // 0xC0 and 0xC1 are left out of the next range because they could only begin overlong
            // forms.
            ++i;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            if (i + 1 >= n || !is_continuation(s[i + 1]))
                break;
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (i + 2 >= n || !is_continuation(s[i + 1]) || !is_continuation(s[i + 2]))
                break;
            const unsigned char b1 = s[i + 1];
            if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F))
                break;  // overlong, or a surrogate
            if (b0 == 0xEF && b1 == 0xBF && s[i + 2] == 0xBC)
                break;  // U+FFFC is the model's own object character
            i += 3;
        } else {
            // Controls, stray continuation bytes and four-byte leads end the stretch. When that
            // happens at the start, i comes back unchanged and the caller decodes one character.
            break;
        }
    }
    return i;
}

}

// Line ends become spaces, tabs stay, and other controls and the object character are dropped:
// "a\r\nb" gives "a", two spaces and "b". The dropped or replaced controls matter because
// read_run_child writes newline, 0x0E and 0x0C for line, column and page breaks, and file text
// must not imitate them.
void append_sanitized_flat_text(std::string& out, std::string_view text)
{
    // Only into an empty text: reserving the exact size before every append of a paragraph of
    // many pieces would give up the string's doubling and copy the paragraph once per piece.
    if (out.empty())
        out.reserve(text.size());
    // Each turn copies one kept stretch or handles one decoded character. A malformed sequence is
    // written as the scalar the decoder gives for it, provided that passes the same tests.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t plain = kept_stretch_end(text, i);
        if (plain > i) {
            out.append(text, i, plain - i);
            i = plain;
            continue;
        }
        auto d = base::utf8::decode(text, i);
        char32_t c = d.scalar;
        if (c == '\n' || c == '\r')
            out += ' ';
        else if (d.valid && c >= 0x80 && c != 0xFFFC)
            out.append(text, i, d.length);  // a well-formed sequence is its own encoding
        else if (c == '\t' || (c >= 0x20 && c != 0xFFFC))
            base::utf8::append(out, c);
        // The decoder's length covers malformed input too; a length of zero would keep the loop in
        // place.
        i += d.length;
    }
}

void read_blocks(ReaderContext& ctx, StoryState& story, const XmlNode& element, Rels rels, doc::BlockList& out,
                 std::size_t depth)
{
    read_block_children(ctx, story, element.children, rels, out, depth);
}

// Appends the blocks for a list of sibling elements to out. Elements with names not handled here
// leave nothing, and text nodes between blocks are skipped.
void read_block_children(ReaderContext& ctx, StoryState& story, std::span<const XmlChild> children, Rels rels,
                         doc::BlockList& out, std::size_t depth)
{
    if (depth > kMaxBlockDepth)
        return;
    for (const XmlChild& child : children) {
        // Past the budget the read fails as a whole; building on would only spend memory.
        if (read_budget_exceeded())
            return;
        const XmlNode* el = child.element();
        if (!el)
            continue;
        const std::string_view n = el->name;
        if (n == "w:p") {
            doc::Paragraph p = read_paragraph(ctx, story, *el, rels, depth);
            // The return value is not needed: after a fold p holds both paragraphs and the drop
            // cap has left out, otherwise p is unchanged. Either way p is appended next.
            fold_drop_cap(out, p);
            out.push_back(doc::share_paragraph_block(std::move(p)));
        } else if (n == "w:tbl") {
            if (depth >= kDeepTableDepth) {
                std::string text;
                collect_xml_text(*el, text);
                out.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(sanitize_flat_text(text), {}))));
                continue;
            }
            // A table the reader gives nothing for adds no block.
            if (auto table = read_table(ctx, story, *el, rels, depth))
                out.push_back(doc::share_block(doc::Block(std::move(*table))));
        } else if (n == "w:sdt") {
            read_block_control(ctx, story, *el, rels, out, depth);
        } else if (n == "w:ins" || n == "w:moveTo" || n == "w:smartTag" || n == "w:customXml") {
            // These wrappers leave no record of their own; their blocks join the surrounding list,
            // one level deeper in the count.
            read_blocks(ctx, story, *el, rels, out, depth + 1);
        } else if (n == "mc:AlternateContent") {
            if (const XmlNode* branch = choose_alternate(*el))
                read_blocks(ctx, story, *branch, rels, out, depth + 1);
        } else if (n == "w:bookmarkStart" || n == "w:bookmarkEnd" || n == "w:permStart" || n == "w:permEnd" ||
                   n == "w:commentRangeStart" || n == "w:commentRangeEnd") {
            // A marker between blocks has no text to stand in, so it waits and becomes the first
            // object of the next paragraph read with this story.
            if (auto marker = read_range_marker(ctx, *el))
                story.pendingMarkers.push_back(std::move(*marker));
        } else if (n == "w:moveFromRangeStart" || n == "w:moveFromRangeEnd" || n == "w:moveToRangeStart" ||
                   n == "w:moveToRangeEnd") {
            // Move ranges update the context's state and put no object into the text.
            track_move_range(ctx, *el);
        }
    }
}

// Places the markers still waiting after the last block, such as a bookmark end that follows the
// final paragraph, at the end of that paragraph. It has to run after all blocks of the story are
// read. Without a paragraph to hold them the markers are dropped.
void finish_story(StoryState& story, doc::BlockList& blocks)
{
    if (story.pendingMarkers.empty())
        return;
    std::vector<doc::InlineObject> markers = std::move(story.pendingMarkers);
    story.pendingMarkers.clear();
    doc::Paragraph* p = last_paragraph(blocks);
    if (!p)
        return;
    {
        auto edit = p->edit();
        for (auto& marker : markers) {
            // The marker takes the properties of the run before it, so it brings no formatting of
            // its own to the end of the paragraph.
            base::Cow<doc::CharProps> props =
                edit.paragraph().runs().empty() ? doc::unset_run_props() : edit.paragraph().runs().back().props;
            // Text, object and run are extended together, as in ContentBuilder, to keep lengths
            // and object order in step.
            edit.text() += kObjectChar;
            edit.objects().push_back(std::move(marker));
            edit.runs().push_back(doc::Run{kObjectChar.size(), std::move(props)});
        }
    }
    // The inner block has ended the edit by now. Each marker added its own three-byte run, which
    // may equal the one before it.
    doc::normalize_runs(*p);
}

// Each story gets a fresh state, so an open field or waiting marker in one cannot reach another.
doc::BlockList read_story_blocks(ReaderContext& ctx, const XmlNode& element, Rels rels, bool header_or_footer)
{
    StoryState story;
    story.headerOrFooter = header_or_footer;
    doc::BlockList blocks;
    read_blocks(ctx, story, element, rels, blocks, 0);
    finish_story(story, blocks);
    return blocks;
}

// The properties before a tracked formatting change, with its revision. A change without an inner
// w:rPr still counts and has default old properties; without a w:rPrChange there is none.
std::optional<doc::PropChange<doc::CharProps>> read_run_prop_change(ReaderContext& ctx, const XmlNode& parent)
{
    const XmlNode* change = parent.child("w:rPrChange");
    if (!change)
        return std::nullopt;
    doc::PropChange<doc::CharProps> out;
    if (const XmlNode* old = change->child("w:rPr"))
        out.old = read_props(ctx, *old);
    out.rev = intern_docx_revision(ctx, doc::RevisionKind::Format, *change);
    return out;
}

namespace {

// The names and values of the element's children in order, each ended by a byte no XML text holds;
// false when a child has content of its own, or the text grows past `limit`.
bool write_props_key(const XmlNode& rpr, std::string& key, std::size_t limit)
{
    // Measured first, so that the text is written in one pass without a check per piece.
    std::size_t size = 0;
    for (const XmlChild& child : rpr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        // A w:rPrChange holding the old properties is such a child, so tracked formatting bypasses
        // the cache.
        if (!el->children.empty())
            return false;
        // Two extra bytes: the zero after the name and the 0x01 that closes the element. For w:sz
        // with w:val "24" this gives 4 + 2, then 5 + 2 + 2 for the attribute, 15 in all.
        size += std::string_view(el->name).size() + 2;
        for (const auto& [name, value] : el->attrs)
            size += std::string_view(name).size() + value.size() + 2;
    }
    if (size > limit)
        return false;
    key.resize(size);
    char* out = key.data();
    // Writes without a bounds check, so the pieces written below must add up exactly to the size
    // measured above. A change to one loop needs the same change in the other.
    auto put = [&out](std::string_view piece, char end) {
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
        *out++ = end;
    };
    for (const XmlChild& child : rpr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        put(el->name, '\0');
        for (const auto& [name, value] : el->attrs) {
            put(name, '\0');
            put(value, '\0');
        }
        *out++ = '\x01';
    }
    return true;
}

}

// Reuses the properties read for identical markup. The key is the exact sequence of elements and
// attributes, so the same settings in another order are read again. The context is not part of the
// key: read_props must give the same result for the same markup throughout the life of the cache.
doc::CharProps RunPropsReadCache::read(const ReaderContext& ctx, const XmlNode& rpr)
{
    // Markup that cannot be turned into a key is read directly and not stored.
    if (!write_props_key(rpr, m_key, kMaxKey))
        return read_props(ctx, rpr);
    for (const Entry& entry : m_entries)
        if (entry.key == m_key)
            return entry.props;
    doc::CharProps props = read_props(ctx, rpr);
    if (m_entries.size() < kSize) {
        m_entries.push_back(Entry{m_key, props});
    } else {
        // When full, entries are overwritten in turn, as in RunPropsCache.
        m_entries[m_next] = Entry{m_key, props};
        m_next = (m_next + 1) % kSize;
    }
    return props;
}

// Adds to the cached properties what belongs to this place in the document: link, revisions and
// formatting change. These have to be set after the cache read, because runs with equal markup can
// stand in different links or revisions.
doc::CharProps read_run_props_in_context(ReaderContext& ctx, const XmlNode& rpr, const InheritedRun& inherited)
{
    doc::CharProps props = ctx.runPropsRead.read(ctx, rpr);
    props.link = inherited.link ? doc::OptStr(*inherited.link) : doc::OptStr();
    props.ins = inherited.ins;
    props.del = inherited.del;
    if (auto change = read_run_prop_change(ctx, rpr))
        props.fmtChange = std::move(*change);
    else
        props.fmtChange.reset();
    return props;
}

// Reads one w:p in a fixed order: waiting markers, properties, content, fields still open, then
// the moves on the paragraph mark. The result is put together at the end and charged to the read
// budget.
doc::Paragraph read_paragraph(ReaderContext& ctx, StoryState& story, const XmlNode& p, Rels rels, std::size_t depth)
{
    doc::Paragraph para = doc::new_paragraph();
    ContentBuilder builder;
    builder.shared = &ctx.runProps;
    // A move range closed in an earlier paragraph must not count as the last closed one here; both
    // kinds are reset.
    ctx.moves[0].lastClosed.reset();
    ctx.moves[1].lastClosed.reset();

    // Markers found before this paragraph go in ahead of its content and so stand at the start of
    // the text.
    for (auto& marker : story.pendingMarkers)
        builder.append_object(std::move(marker), {});
    story.pendingMarkers.clear();

    doc::ParaProps props;
    doc::CharProps mark;
    std::unique_ptr<doc::SectionProps> section;
    // Only remembered here and read after the content, because range markers inside the paragraph
    // pass through track_move_range first.
    const XmlNode* move_from = nullptr;
    const XmlNode* move_to = nullptr;
    if (const XmlNode* ppr = p.child("w:pPr")) {
        auto read = read_para_props(ctx, *ppr);
        props = std::move(read.props);
        mark = std::move(read.mark);
        props.numbering = resolve_level_only(ctx, props);
        // The w:rPr inside w:pPr describes the paragraph mark, so an insertion or deletion here
        // concerns the mark and not the paragraph's text.
        if (const XmlNode* rpr = ppr->child("w:rPr")) {
            for (const XmlChild& c : rpr->children) {
                const XmlNode* el = c.element();
                if (!el)
                    continue;
                if (el->name == "w:ins")
                    mark.ins = intern_docx_revision(ctx, doc::RevisionKind::Insert, *el);
                else if (el->name == "w:del")
                    mark.del = intern_docx_revision(ctx, doc::RevisionKind::Delete, *el);
                else if (el->name == "w:moveFrom")
                    move_from = el;
                else if (el->name == "w:moveTo")
                    move_to = el;
            }
            if (auto change = read_run_prop_change(ctx, *rpr))
                mark.fmtChange = std::move(*change);
        }
        if (const XmlNode* change = ppr->child("w:pPrChange")) {
            doc::ParaProps old;
            if (const XmlNode* old_ppr = change->child("w:pPr")) {
                old = read_para_props(ctx, *old_ppr).props;
                // The old properties can carry the level-only number too and need the same
                // treatment as the current ones.
                old.numbering = resolve_level_only(ctx, old);
            }
            auto rev = intern_docx_revision(ctx, doc::RevisionKind::Format, *change);
            props.fmtChange = doc::PropChange<doc::ParaProps>{rev, std::move(old)};
        }
        // Tested after resolve_level_only, so a paragraph that lost its numbering there gets no
        // numbering change either.
        if (props.numbering)
            if (const XmlNode* numpr = ppr->child("w:numPr"))
                if (const XmlNode* nc = numpr->child("w:numberingChange")) {
                    std::string original = attr_text(*nc, "w:original", 256);
                    auto rev = intern_docx_revision(ctx, doc::RevisionKind::Format, *nc);
                    props.numChange = doc::NumChange{rev, std::move(original)};
                }
        if (const XmlNode* sect = ppr->child("w:sectPr"))
            section = std::make_unique<doc::SectionProps>(read_section(ctx, *sect, rels));
    }

    if (depth <= kMaxContentDepth) {
        // Empty at the top of the paragraph; link and revisions are added by the wrapping elements
        // on the way down.
        InheritedRun inherited;
        for (const XmlChild& c : p.children)
            if (const XmlNode* el = c.element())
                read_inline_content(ctx, story, builder, *el, rels, inherited, depth + 1);
    }

    // Fields the paragraph ends without closing. Each one not yet placed and not live gets its
    // object here, with the instruction gathered so far and no result, and the pieces collected
    // for it follow as ordinary content of the paragraph.
    for (auto& f : story.fields) {
        if (f.placed || f.live)
            continue;
        // The field stays in the story for later paragraphs; this keeps them from placing it a
        // second time.
        f.placed = true;
        IO::Field field{std::string(base::trim_whitespace(f.instruction)), {}, f.locked, f.dirty, false,
                        std::move(f.form)};
        f.form.clear();
        builder.append_object(IO{std::move(field)}, f.props);
        // Text and objects are added in the order they were collected, each with its own
        // properties.
        for (auto& piece : f.pieces) {
            if (auto* t = std::get_if<std::string>(&piece.value))
                builder.append_text(*t, piece.props);
            else
                builder.append_object(std::move(std::get<IO>(piece.value)), piece.props);
        }
        f.pieces.clear();
    }

    // A move on the mark replaces a plain deletion or insertion read from the same w:rPr.
    if (move_from)
        mark.del = read_move_revision(ctx, MoveKind::From, *move_from, true);
    if (move_to)
        mark.ins = read_move_revision(ctx, MoveKind::To, *move_to, true);

    {
        auto edit = para.edit();
        // The builder's contents are moved out, so nothing may be appended to it after this point.
        edit.text() = std::move(builder.text);
        edit.runs() = std::move(builder.runs);
        if (!builder.objects.empty())
            edit.objects() = std::move(builder.objects);
        edit.set_props(props);
        edit.set_shared_mark(ctx.runProps.share(mark));
        if (section)
            edit.section() = std::move(*section);
    }
    // While a field has not reached its separator, a paragraph without visible text holds nothing
    // but field instructions. Hiding its mark keeps it from showing as an empty line.
    bool unseparated = std::any_of(story.fields.begin(), story.fields.end(), [](const OpenField& f) {
        return !f.separated;
    });
    if (unseparated && doc::visible_text(para).empty())
        para.edit().mark().hidden = true;
    doc::normalize_runs(para);
    // Charged after normalizing, on the final counts: three runs and one object cost 5 items plus
    // the bytes of the text. read_block_children checks the budget before its next child.
    charge_built(1 + para.runs().size() + para.objects().size(), para.text().size());
    return para;
}

// The depth is passed on unchanged because callers have already added their level; the check here
// is what ends recursion through nested wrappers.
void read_inline_children(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& element,
                          Rels rels, const InheritedRun& inherited, std::size_t depth)
{
    if (depth > kMaxBlockDepth)
        return;
    for (const XmlChild& c : element.children)
        if (const XmlNode* el = c.element())
            read_inline_content(ctx, story, builder, *el, rels, inherited, depth);
}

// Handles one child of a paragraph or of an inline wrapper. A wrapper that changes link or
// revision copies the inherited state and passes the copy down, so the change ends with the
// wrapper. Elements not named here are skipped with their content.
void read_inline_content(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& el,
                         Rels rels, const InheritedRun& inherited, std::size_t depth)
{
    const std::string_view n = el.name;
    if (n == "w:r") {
        read_run(ctx, story, builder, el, rels, inherited, depth);
    } else if (n == "w:br" || n == "w:cr") {
        // A break directly in the paragraph is read as if it stood in a run without properties.
        // The note is a placeholder the call requires; a break does not fill it.
        std::optional<PendingNote> note;
        read_run_child(ctx, story, builder, el, default_run_props(inherited), rels, note, depth + 1);
    } else if (n == "w:hyperlink") {
        auto target = hyperlink_target(el, rels);
        auto anchor = el.attr("w:anchor");
        InheritedRun next = inherited;
        // Target "report.docx" with anchor "part2" gives "report.docx#part2", and an anchor alone
        // gives "#part2". With neither, the link of an outer wrapper stays in force.
        if (anchor && !anchor->empty())
            next.link = (target ? *target : std::string()) + "#" + std::string(*anchor);
        else if (target)
            next.link = *target;
        read_inline_children(ctx, story, builder, el, rels, next, depth + 1);
    } else if (n == "w:ins" || n == "w:moveTo") {
        InheritedRun next = inherited;
        // Only the insertion is replaced, so text deleted inside an insertion carries both
        // revisions.
        next.ins = n == "w:ins" ? intern_docx_revision(ctx, doc::RevisionKind::Insert, el)
                                : read_move_revision(ctx, MoveKind::To, el, false);
        read_inline_children(ctx, story, builder, el, rels, next, depth + 1);
    } else if (n == "w:del" || n == "w:moveFrom") {
        InheritedRun next = inherited;
        next.del = n == "w:del" ? intern_docx_revision(ctx, doc::RevisionKind::Delete, el)
                                : read_move_revision(ctx, MoveKind::From, el, false);
        read_inline_children(ctx, story, builder, el, rels, next, depth + 1);
    } else if (n == "w:smartTag" || n == "w:customXml" || n == "w:dir" || n == "w:bdo") {
        // These leave just their content; the wrapper itself is not recorded.
        read_inline_children(ctx, story, builder, el, rels, inherited, depth + 1);
    } else if (n == "w:sdt") {
        read_inline_control(ctx, story, builder, el, rels, inherited, depth);
    } else if (n == "w:fldSimple") {
        read_simple_field(ctx, story, builder, el, rels, inherited, depth);
    } else if (n == "w:bookmarkStart" || n == "w:bookmarkEnd" || n == "w:permStart" || n == "w:permEnd" ||
               n == "w:commentRangeStart" || n == "w:commentRangeEnd") {
        // Goes straight into the text at its place, so the marker's position is that of its object
        // character.
        if (auto marker = read_range_marker(ctx, el))
            builder.append_object(std::move(*marker), default_run_props(inherited));
    } else if (n == "w:moveFromRangeStart" || n == "w:moveFromRangeEnd" || n == "w:moveToRangeStart" ||
               n == "w:moveToRangeEnd") {
        track_move_range(ctx, el);
    } else if (n == "m:oMath") {
        push_equation(story, builder, el, doc::MathJc::CenterGroup, false, inherited);
    } else if (n == "m:oMathPara") {
        const doc::MathJc jc = omath_para_jc(el);
        // Each equation of the group becomes an object of its own, all with the group's
        // justification and marked as display.
        for (const XmlChild& c : el.children)
            if (const XmlNode* omath = c.element(); omath && omath->name == "m:oMath")
                push_equation(story, builder, *omath, jc, true, inherited);
    } else if (n == "mc:AlternateContent") {
        // The element is offered as a whole first; choosing a branch beforehand would lose the
        // fallback picture that belongs to the graphic.
        if (auto object = read_alternate_graphic(ctx, story, el, rels)) {
            push_inline_object(story, builder, std::move(*object), default_run_props(inherited));
            return;
        }
        if (const XmlNode* branch = choose_alternate(el))
            read_inline_children(ctx, story, builder, *branch, rels, inherited, depth + 1);
    }
}

namespace {

bool is_kept_run_markup(std::string_view name)
{
    return name == "w:drawing" || name == "w:pict" || name == "w:object" || name == "w:contentPart";
}

// A branch of run content that holds kept drawing markup and nothing else.
bool holds_only_kept_markup(const XmlNode& branch)
{
    // A branch without any element gives false, so an empty branch is not mistaken for a drawing
    // to keep.
    bool any = false;
    for (const XmlChild& c : branch.children) {
        const XmlNode* child = c.element();
        if (!child)
            continue;
        if (!is_kept_run_markup(child->name))
            return false;
        any = true;
    }
    return any;
}

// Run content kept as its markup, its shown words as the object's text.
void keep_run_child(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& el,
                    const doc::CharProps& props, Rels rels)
{
    // Gathered from the original element and sanitized below, since it becomes flat text like any
    // other.
    std::string text;
    collect_shown_text(el, text);
    // The wrapping w:r carries no w:rPr of its own; the run's formatting travels in props.
    push_inline_object(story, builder,
                       IO{IO::Opaque{"docx", "<w:r>" + keep_run_markup(ctx, el, rels) + "</w:r>", sanitize_flat_text(text)}},
                       props);
}

}  // namespace

// Adds one child of a run to the paragraph. A note reference is held in `note` until its custom
// mark is complete, so the order of the first checks matters: mark text, then w:rPr, then closing
// the note before any other content.
void read_run_child(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& el,
                    const doc::CharProps& props, Rels rels, std::optional<PendingNote>& note, std::size_t depth)
{
    if (depth > kMaxBlockDepth)
        return;
    const std::string_view n = el.name;
    // Text after a reference with a custom mark belongs to the mark, not the paragraph: a w:t
    // holding "*" ends up in the reference.
    if (note && note->custom && n == "w:t") {
        *note->custom += sanitized_text(el);
        return;
    }
    // Tested before the note is closed, so a w:rPr does not end a mark that is still being
    // collected.
    if (n == "w:rPr")
        return;
    complete_note(story, builder, note, props);

    if (n == "w:t" || n == "w:delText") {
        // Deleted text is added like any other; what marks it as deleted is the revision in props.
        push_file_text(story, builder, el, props);
    } else if (n == "w:tab" || n == "w:ptab") {
        push_text(story, builder, "\t", props);
    } else if (n == "w:br" || n == "w:cr") {
        // The model keeps instructions as one string, so a break inside one is dropped.
        if (in_field_instruction(story))
            return;
        // Line breaks, w:cr and unknown break types give a newline; column and page breaks have
        // control characters of their own.
        std::string_view ch = "\n";
        if (n == "w:br") {
            auto type = el.attr("w:type");
            if (type == std::optional<std::string_view>("column"))
                ch = "\x0E";
            else if (type == std::optional<std::string_view>("page"))
                ch = "\x0C";
        }
        push_text(story, builder, ch, props);
    } else if (n == "w:softHyphen") {
        // U+00AD, the soft hyphen.
        push_text(story, builder, "\xC2\xAD", props);
    } else if (n == "w:noBreakHyphen") {
        // U+2011, the non-breaking hyphen.
        push_text(story, builder, "\xE2\x80\x91", props);
    } else if (n == "w:sym") {
        auto code = parse_hex_u32(el.attr("w:char").value_or(""));
        // Controls, surrogates and values beyond U+10FFFF are not characters the text can hold, so
        // the symbol is dropped. A missing w:char gives no code and ends here as well.
        if (!code || *code < 32 || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
            return;
        // A copy, so that the symbol's font does not spread to the rest of the run.
        doc::CharProps sym = props;
        if (auto font = el.attr("w:font"); font && !font->empty())
            sym.font = *font;
        push_text(story, builder, base::utf8::encode(*code), sym);
    } else if (n == "w:fldChar") {
        read_field_char(story, builder, el, props);
    } else if (n == "w:instrText" || n == "w:delInstrText") {
        add_instruction(story, el.text(), props.size);
    } else if (n == "w:pgNum") {
        // A PAGE field without a stored result stands for the page number element.
        push_inline_object(story, builder, IO{IO::Field{"PAGE", {}, false, false, false, {}}}, props);
    } else if (n == "w:footnoteReference" || n == "w:endnoteReference") {
        bool foot = n == "w:footnoteReference";
        auto id = note_map_id(el);
        if (!id)
            return;
        const auto& map = foot ? ctx.footnoteIds : ctx.endnoteIds;
        auto it = map.find(*id);
        // The map leads from the file's note id to the model's. A reference to a note that was not
        // read is dropped, so the model holds none that lead nowhere.
        if (it == map.end())
            return;
        PendingNote pending{foot ? doc::NoteKind::Footnote : doc::NoteKind::Endnote, it->second, std::nullopt};
        // An empty string, unlike no value, tells the next w:t to add its text to the mark.
        if (attr_flag(el, "w:customMarkFollows"))
            pending.custom = std::string();
        note = std::move(pending);
    } else if (n == "w:footnoteRef" || n == "w:endnoteRef") {
        // The note's own number inside its text. It counts only while a note is being read and
        // only when the element matches that note's kind.
        if (!ctx.currentNote)
            return;
        auto kind = n == "w:footnoteRef" ? doc::NoteKind::Footnote : doc::NoteKind::Endnote;
        if (ctx.currentNote->first == kind)
            note = PendingNote{kind, ctx.currentNote->second, std::nullopt};
    } else if (n == "w:commentReference") {
        auto it = ctx.commentIds.find(el.attr("w:id").value_or(""));
        // The reference serves as the comment's end when none has been seen yet. Recording it
        // keeps a later reference from ending the comment twice.
        if (it == ctx.commentIds.end() || ctx.commentEndsSeen.contains(it->second))
            return;
        ctx.commentEndsSeen.insert(it->second);
        builder.append_object(IO{IO::CommentEnd{it->second}}, props);
    } else if (n == "w:separator" || n == "w:continuationSeparator") {
        // Separator marks mean something only in the separator stories; elsewhere they are
        // skipped.
        if (!ctx.readingSeparator)
            return;
        push_inline_object(story, builder, IO{IO::Opaque{"docx", "<w:r><" + el.name + "/></w:r>", {}}}, props);
    } else if (n == "w:drawing" || n == "w:pict") {
        std::optional<IO> object = n == "w:drawing"
                                       ? read_drawing(ctx, story, el, rels)
                                       : read_vml(ctx, story.textBoxDepth, story.headerOrFooter, el, rels);
        if (object) {
            push_inline_object(story, builder, std::move(*object), props);
            return;
        }
        // The watermark went to the settings; anything else the readers cannot model is kept whole
        // rather than lost.
        if (n == "w:pict" && story.headerOrFooter && is_vml_watermark(el))
            return;
        keep_run_child(ctx, story, builder, el, props, rels);
    } else if (n == "w:object") {
        // The object is shown as its picture and kept on it; an object that shows no picture
        // the readers know keeps its markup whole, the object's parts with it.
        if (auto object = read_object_element(ctx, story, el, rels)) {
            push_inline_object(story, builder, std::move(*object), props);
            return;
        }
        keep_run_child(ctx, story, builder, el, props, rels);
    } else if (n == "w:contentPart") {
        // Only ink is known to live in a content part; anything else it points to is dropped.
        if (auto object = read_content_part(ctx, el, rels))
            push_inline_object(story, builder, std::move(*object), props);
    } else if (n == "w:ruby") {
        keep_run_child(ctx, story, builder, el, props, rels);
    } else if (n == "mc:AlternateContent") {
        if (auto object = read_alternate_graphic(ctx, story, el, rels)) {
            push_inline_object(story, builder, std::move(*object), props);
            return;
        }
        const XmlNode* branch = choose_alternate(el);
        if (!branch)
            return;
        // A branch that mixes drawings with other content is not handled here; its children are
        // read one by one at the end.
        if (holds_only_kept_markup(*branch)) {
            // The chosen branch is read when every drawing in it becomes a model object, charts
            // and diagrams among them. A drawing the readers cannot model is kept with its
            // alternatives: programs that cannot show the chosen branch fall back to the picture
            // beside it instead of failing.
            std::vector<IO> objects;
            // With ink in the branch nothing is collected, so the whole element is kept as markup
            // below.
            if (!holds_ink(*branch))
                for (const XmlChild& c : branch->children) {
                    const XmlNode* child = c.element();
                    if (!child)
                        continue;
                    std::optional<IO> object;
                    if (child->name == "w:drawing")
                        object = read_drawing(ctx, story, *child, rels);
                    else if (child->name == "w:pict")
                        object = read_vml(ctx, story.textBoxDepth, story.headerOrFooter, *child, rels);
                    else if (child->name == "w:object")
                        object = read_object_element(ctx, story, *child, rels);
                    if (!object || !reads_as_model_object(*object)) {
                        // All or nothing: one drawing that cannot be modelled discards the objects
                        // read before it, because the kept markup already contains them. That is
                        // why they are collected first and pushed after the loop.
                        objects.clear();
                        break;
                    }
                    objects.push_back(std::move(*object));
                }
            if (objects.empty()) {
                keep_run_child(ctx, story, builder, el, props, rels);
                return;
            }
            for (IO& object : objects)
                push_inline_object(story, builder, std::move(object), props);
            return;
        }
        // Children are read as if they stood directly in the run. The same note is passed on, so a
        // custom mark can continue inside the branch.
        for (const XmlChild& c : branch->children)
            if (const XmlNode* child = c.element())
                read_run_child(ctx, story, builder, *child, props, rels, note, depth + 1);
    }
}

}
