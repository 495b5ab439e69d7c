/*
 * Reads the blocks of a story from XML into the model and builds each paragraph from its
 * properties, revisions and content. Containers are walked recursively, with the same StoryState
 * passed along; range markers found between blocks wait in it until the next paragraph takes them.
 * A caller that uses read_blocks directly has to call finish_story at the end, or markers after
 * the last paragraph are lost; read_story_blocks does both. Paragraph properties are taken as
 * shared records from a cache on the context where possible, and otherwise built for the one
 * paragraph.
 */
#include "docx/read/read_blocks.h"

#include "base/utf8.h"
#include "doc/paragraph_block.h"
#include "doc/props/wordml_names.h"
#include "doc/styles/style_sheet.h"
#include "docx/read/read_blocks_internal.h"
#include "docx/read/read_budget.h"
#include "docx/read/read_controls.h"
#include "docx/read/read_props.h"
#include "docx/read/read_revisions.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <cstdint>

namespace calvera::docx {

using namespace blocks_detail;

namespace {

// One less than kMaxBlockDepth, so a paragraph at depth 255 still has its content read at 256,
// while one at depth 256 is kept with its properties but without content.
constexpr std::size_t kMaxContentDepth = 255;
constexpr std::size_t kDeepTableDepth = 96;
constexpr std::size_t kMaxDropCapBytes = 16;
constexpr std::size_t kMaxMarkerSearchTables = 24;
// The largest 32-bit value marks a numbering that gives a level but names no list.
constexpr std::uint32_t kLevelOnlyNum = 4294967295u;

using IO = doc::InlineObject;

// Finds the paragraph that ends the list, going into the last cell of the last row while the last
// block is a table, through at most kMaxMarkerSearchTables tables. Each block on the way is made
// mutable because the caller edits the result. Gives null for an empty list, a table without rows
// or cells, or deeper nesting.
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
    if (out.empty() || !out.back()->is_paragraph())
        return false;
    const doc::Paragraph& last = *out.back()->paragraph();
    // The earlier paragraph stays separate if it ends a section, since folding would take the
    // section break away from its place, if its text is too long for a drop cap, or if the new
    // paragraph is a drop cap itself.
    if (!last.props().dropCap || last.section() || last.text().size() > kMaxDropCapBytes || p.props().dropCap)
        return false;
    // Copied before pop_back, which may free the block that `last` refers to.
    doc::Paragraph merged = *out.back()->paragraph();
    out.pop_back();
    auto drop = merged.props().dropCap;
    // Taken before `p` is moved from. The merged paragraph keeps the body's properties and only
    // the drop cap setting of the letter: "O" followed by "nce upon" becomes "Once upon",
    // formatted like the second paragraph.
    doc::ParaProps props = doc::clone_para_props(p.props());
    doc::append_paragraph(merged, std::move(p));
    props.dropCap = drop;
    merged.edit().props() = std::move(props);
    p = std::move(merged);
    return true;
}

const doc::Style* indexed_style(ReaderContext& ctx, std::string_view id)
{
    const doc::StyleSheet& sheet = *ctx.doc.styles;
    // The index is rebuilt when the number of styles changes. For a repeated id, try_emplace keeps
    // the first style.
    if (ctx.styleIndexSize != sheet.styles.size()) {
        ctx.styleIndex.clear();
        for (std::size_t i = 0; i < sheet.styles.size(); ++i)
            ctx.styleIndex.try_emplace(sheet.styles[i].id, i);
        ctx.styleIndexSize = sheet.styles.size();
    }
    auto it = ctx.styleIndex.find(std::string(id));
    if (it == ctx.styleIndex.end())
        return nullptr;
    // An equal count doesn't prove that the sheet is unchanged, so the hit is checked against the
    // sheet and searched for again if the id differs.
    if (it->second < sheet.styles.size() && sheet.styles[it->second].id == id)
        return &sheet.styles[it->second];
    return doc::style_by_exact_id(sheet, id);
}

// The list of the nearest style in the chain the model walks (the style itself first, at most
// kMaxStyleChain styles, ending at a missing id or a repeat) that names a list.
std::optional<doc::NumRef> resolve_level_only(ReaderContext& ctx, const doc::ParaProps& props)
{
    if (!props.numbering || props.numbering->num != kLevelOnlyNum)
        return props.numbering;
    // A paragraph that names no style starts the search at "Normal".
    std::string_view id = props.style ? props.style.view() : std::string_view("Normal");
    std::array<const doc::Style*, doc::kMaxStyleChain> seen{};
    std::size_t count = 0;
    for (const doc::Style* s = indexed_style(ctx, id); s && count < seen.size();
         s = s->basedOn ? indexed_style(ctx, s->basedOn.view()) : nullptr) {
        const auto end = seen.begin() + static_cast<std::ptrdiff_t>(count);
        // Ends the walk when styles are based on each other in a circle, such as A on B and B on
        // A.
        if (std::find(seen.begin(), end, s) != end)
            break;
        seen[count++] = s;
        // The list comes from the style and the level from the paragraph: level 2 on a paragraph
        // whose style names list 5 gives list 5 at level 2.
        if (const auto& numbering = s->para.numbering; numbering && numbering->num != kLevelOnlyNum)
            return doc::NumRef{numbering->num, props.numbering->level};
    }
    // With no list in the chain the paragraph has no numbering, so the marker value doesn't get
    // into the model.
    return std::nullopt;
}

using ParaPropsEntry = PropsReadCache<ParaAndMark, ParaPropsShared>::Entry;

// An element of paragraph properties gives every paragraph it formats the same two records unless
// one of its children is read for each paragraph (the mark's revisions and change, a property
// change, a numbering change, a section) or its list is named by level alone, which the style
// chain resolves.
void settle_para_entry(ReaderContext& ctx, ParaPropsEntry& entry, const XmlNode& ppr)
{
    if (entry.shared.settled)
        return;
    // Set before the tests, so an entry found unfit for sharing isn't examined again; its shared
    // records are then simply not filled in.
    entry.shared.settled = true;
    for (const XmlChild& c : ppr.children) {
        const XmlNode* el = c.element();
        if (el && (el->name == w::kRPr || el->name == w::kPPrChange || el->name == w::kNumPr || el->name == w::kSectPr))
            return;
    }
    const auto& numbering = entry.value.props.numbering;
    if (numbering && numbering->num == kLevelOnlyNum)
        return;
    // Both records are filled together. read_paragraph tests only the properties and then uses the
    // mark as well.
    entry.shared.props = doc::share_para_props(entry.value.props);
    entry.shared.mark = ctx.runProps.share(entry.value.mark);
}

}

void read_blocks(ReaderContext& ctx, StoryState& story, const XmlNode& element, Rels rels, doc::BlockList& out,
                 std::size_t depth)
{
    read_block_children(ctx, story, element.children, rels, out, depth);
}

void read_block_children(ReaderContext& ctx, StoryState& story, std::span<const XmlChild> children, Rels rels,
                         doc::BlockList& out, std::size_t depth)
{
    // Content nested deeper than this is left out without failing the read.
    if (depth > kMaxBlockDepth)
        return;
    for (const XmlChild& child : children) {
        // Past the budget the read fails as a whole; building on would only spend memory.
        if (read_budget_exceeded())
            return;
        const XmlNode* el = child.element();
        if (!el)
            continue;
        if (el->name == ctx.names.paragraph) {
            doc::Paragraph p = read_paragraph(ctx, story, *el, rels, depth);
            // Runs before the push, because folding removes the drop cap paragraph from the end of
            // `out` and puts the merged one in `p`. Either way `p` is the paragraph to add, so the
            // result isn't needed.
            fold_drop_cap(out, p);
            out.push_back(doc::share_paragraph_block(std::move(p)));
            continue;
        }
        const std::string_view n = el->name;
        if (n == w::kTbl) {
            // A table nested this deep is flattened into a single paragraph of its text, which
            // ends the recursion through its rows and cells.
            if (depth >= kDeepTableDepth) {
                std::string text;
                collect_xml_text(*el, text);
                out.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(sanitize_flat_text(text), {}))));
                continue;
            }
            if (auto table = read_table(ctx, story, *el, rels, depth))
                out.push_back(doc::share_block(doc::Block(std::move(*table))));
        } else if (n == w::kSdt) {
            read_block_control(ctx, story, *el, rels, out, depth);
        } else if (n == w::kIns || n == w::kMoveTo || n == w::kSmartTag || n == w::kCustomXml) {
            // These wrappers add no block of their own, but they do add to the depth, so a long
            // chain of wrappers alone also ends at kMaxBlockDepth.
            read_blocks(ctx, story, *el, rels, out, depth + 1);
        } else if (n == "mc:AlternateContent") {
            if (const XmlNode* branch = choose_alternate(*el))
                read_blocks(ctx, story, *branch, rels, out, depth + 1);
        } else if (n == w::kBookmarkStart || n == w::kBookmarkEnd || n == w::kPermStart || n == w::kPermEnd ||
                   n == w::kCommentRangeStart || n == w::kCommentRangeEnd) {
            // A marker between blocks has no text to stand in, so it waits for the next paragraph
            // read with this story.
            if (auto marker = read_range_marker(ctx, *el))
                story.pendingMarkers.push_back(std::move(*marker));
        } else if (n == w::kMoveFromRangeStart || n == w::kMoveFromRangeEnd || n == w::kMoveToRangeStart ||
                   n == w::kMoveToRangeEnd) {
            track_move_range(ctx, *el);
        }
    }
}

void finish_story(StoryState& story, doc::BlockList& blocks)
{
    if (story.pendingMarkers.empty())
        return;
    std::vector<doc::InlineObject> markers = std::move(story.pendingMarkers);
    // A vector that was moved from isn't guaranteed to be empty, so it is cleared explicitly.
    story.pendingMarkers.clear();
    doc::Paragraph* p = last_paragraph(blocks);
    if (!p)
        return;
    {
        auto edit = p->edit();
        for (auto& marker : markers) {
            // The marker takes the properties of the last run so that it doesn't bring in
            // formatting of its own; an empty paragraph gives it unset ones.
            base::Cow<doc::CharProps> props =
                edit.paragraph().runs().empty() ? doc::unset_run_props() : edit.paragraph().runs().back().props;
            // Text, objects and runs must grow together: each object has one placeholder character
            // in the text, three bytes in UTF-8, and here a run of that length.
            edit.text() += kObjectChar;
            edit.objects().push_back(std::move(marker));
            edit.runs().push_back(doc::Run{kObjectChar.size(), std::move(props)});
        }
    }
    doc::normalize_runs(*p);
}

// Starts with its own StoryState at depth 0, so fields and markers of the surrounding story don't
// reach into this one.
doc::BlockList read_story_blocks(ReaderContext& ctx, const XmlNode& element, Rels rels, bool header_or_footer)
{
    StoryState story;
    story.headerOrFooter = header_or_footer;
    doc::BlockList blocks;
    read_blocks(ctx, story, element, rels, blocks, 0);
    finish_story(story, blocks);
    return blocks;
}

doc::Paragraph read_paragraph(ReaderContext& ctx, StoryState& story, const XmlNode& p, Rels rels, std::size_t depth)
{
    doc::Paragraph para = doc::new_paragraph();
    ContentBuilder builder;
    builder.shared = &ctx.runProps;
    // Built in the room the last paragraph left, and copied out at its size: grown from nothing,
    // the text of every paragraph would be copied again at each doubling. A paragraph read inside
    // this one (in a text box) finds no room left and grows its own.
    builder.text = std::move(ctx.paragraphText);
    builder.text.clear();
    ctx.moves[0].lastClosed.reset();
    ctx.moves[1].lastClosed.reset();

    // Waiting markers go in before any content, which keeps their place between the previous block
    // and this paragraph.
    for (auto& marker : story.pendingMarkers)
        builder.append_object(std::move(marker), {});
    story.pendingMarkers.clear();

    // The paragraph's own records, made only when it cannot take the shared ones.
    std::optional<ParaAndMark> own;
    std::unique_ptr<doc::SectionProps> section;
    const XmlNode* move_from = nullptr;
    const XmlNode* move_to = nullptr;
    std::optional<base::Cow<doc::ParaProps>> shared_props;
    std::optional<base::Cow<doc::CharProps>> shared_mark;
    const XmlNode* ppr = p.child_named(ctx.names.paraProps);
    ParaPropsEntry* entry = ppr ? ctx.paraPropsRead.find(ctx, *ppr, read_para_props) : nullptr;
    if (entry) {
        settle_para_entry(ctx, *entry, *ppr);
        shared_props = entry->shared.props;
        shared_mark = entry->shared.mark;
    }
    // The cached value is copied, so the revisions and resolved numbering added below stay with
    // this paragraph and don't alter the cache entry. Without an entry the properties are read
    // directly, and without a properties element they are defaults.
    if (!shared_props) {
        if (ppr)
            own.emplace(entry ? entry->value : read_para_props(ctx, *ppr));
        else
            own.emplace();
    }
    if (ppr && !shared_props) {
        doc::ParaProps& props = own->props;
        doc::CharProps& mark = own->mark;
        props.numbering = resolve_level_only(ctx, props);
        // The first of each, found in one walk over the properties rather than one walk for each.
        const XmlNode* rpr = nullptr;
        const XmlNode* ppr_change = nullptr;
        const XmlNode* numpr = nullptr;
        const XmlNode* sect = nullptr;
        for (const XmlChild& c : ppr->children) {
            const XmlNode* el = c.element();
            if (!el)
                continue;
            if (!rpr && el->name == w::kRPr)
                rpr = el;
            else if (!ppr_change && el->name == w::kPPrChange)
                ppr_change = el;
            else if (!numpr && el->name == w::kNumPr)
                numpr = el;
            else if (!sect && el->name == w::kSectPr)
                sect = el;
        }
        if (rpr) {
            for (const XmlChild& c : rpr->children) {
                const XmlNode* el = c.element();
                if (!el)
                    continue;
                if (el->name == w::kIns)
                    mark.ins = intern_docx_revision(ctx, doc::RevisionKind::Insert, *el);
                else if (el->name == w::kDel)
                    mark.del = intern_docx_revision(ctx, doc::RevisionKind::Delete, *el);
                else if (el->name == w::kMoveFrom)
                    move_from = el;
                else if (el->name == w::kMoveTo)
                    move_to = el;
            }
            if (auto change = read_run_prop_change(ctx, *rpr))
                mark.fmtChange = std::move(*change);
        }
        // The old properties have their numbering resolved in the same way as the current ones. If
        // the change holds no properties element, the old state is all defaults.
        if (const XmlNode* change = ppr_change) {
            doc::ParaProps old;
            if (const XmlNode* old_ppr = change->child(w::kPPr)) {
                old = read_para_props(ctx, *old_ppr).props;
                old.numbering = resolve_level_only(ctx, old);
            }
            auto rev = intern_docx_revision(ctx, doc::RevisionKind::Format, *change);
            props.fmtChange = doc::PropChange<doc::ParaProps>{rev, std::move(old)};
        }
        // A numbering change is recorded only if the paragraph still has numbering after the list
        // was resolved.
        if (props.numbering && numpr)
            if (const XmlNode* nc = numpr->child(w::kNumberingChange)) {
                std::string original = attr_text(*nc, w::kOriginal, 256);
                auto rev = intern_docx_revision(ctx, doc::RevisionKind::Format, *nc);
                props.numChange = doc::NumChange{rev, std::move(original)};
            }
        if (sect)
            section = std::make_unique<doc::SectionProps>(read_section(ctx, *sect, rels));
    }

    if (depth <= kMaxContentDepth) {
        InheritedRun inherited;
        for (const XmlChild& c : p.children)
            if (const XmlNode* el = c.element())
                read_inline_content(ctx, story, builder, *el, rels, inherited, depth + 1);
    }

    // A field that is neither placed nor live once the content is read is put at the end: its
    // object first, then the pieces gathered for it, each with its own properties. Marking it
    // placed keeps later paragraphs of the story from adding it again.
    for (auto& f : story.fields) {
        if (f.placed || f.live)
            continue;
        f.placed = true;
        IO::Field field{std::string(base::trim_whitespace(f.instruction)), {}, f.locked, f.dirty, false,
                        std::move(f.form)};
        f.form.clear();
        builder.append_object(IO{std::move(field)}, f.props);
        for (auto& piece : f.pieces) {
            if (auto* t = std::get_if<std::string>(&piece.value))
                builder.append_text(*t, piece.props);
            else
                builder.append_object(std::move(std::get<IO>(piece.value)), piece.props);
        }
        f.pieces.clear();
    }

    // move_from and move_to are set only in the branch that works on `own`, so `own` holds a value
    // here.
    if (move_from)
        own->mark.del = read_move_revision(ctx, MoveKind::From, *move_from, true);
    if (move_to)
        own->mark.ins = read_move_revision(ctx, MoveKind::To, *move_to, true);

    {
        auto edit = para.edit();
        edit.text() = builder.text;
        ctx.paragraphText = std::move(builder.text);
        edit.runs() = std::move(builder.runs);
        if (!builder.objects.empty())
            edit.objects() = std::move(builder.objects);
        if (shared_props) {
            edit.set_shared_props(std::move(*shared_props));
            edit.set_shared_mark(std::move(*shared_mark));
        } else {
            edit.set_props(own->props);
            edit.set_shared_mark(ctx.runProps.share(own->mark));
        }
        if (section)
            edit.section() = std::move(*section);
    }
    // While a field of the story hasn't reached its separator, a paragraph without visible text
    // gets a hidden mark, so that it doesn't show up as an empty line.
    bool unseparated = std::any_of(story.fields.begin(), story.fields.end(), [](const OpenField& f) {
        return !f.separated;
    });
    if (unseparated && doc::visible_text(para).empty())
        para.edit().mark().hidden = true;
    doc::normalize_runs(para);
    // Charged after the runs are normalized, so the final runs are what counts: three runs and one
    // object cost five items with the paragraph itself. The result can be ignored because
    // read_block_children asks the budget before each child.
    charge_built(1 + para.runs().size() + para.objects().size(), para.text().size());
    return para;
}

}
