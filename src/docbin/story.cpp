/*
 * Builds the paragraph records of one stretch of character positions. The main loop takes the
 * characters in order and hands them to a switch on the character code, which adds text or an
 * object to the paragraph being built, moves a field on, or closes the paragraph into the output.
 * Character and paragraph properties are worked out from the modifier lists on the formatted pages
 * and kept by list content, so that repeated formatting is computed once and shared. The lookup of
 * a character's properties has to come before its shared copy or generation is used, as both
 * belong to the entry found last.
 */
#include "docbin/story.h"

#include "docbin/story_internal.h"

#include "base/cow.h"
#include "base/log.h"
#include "base/opt_str.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace calvera::docbin {

namespace story_detail {

namespace {

constexpr std::string_view kMediaTarget = "scribova_docbin::media";
// Largest list reference, by absolute value, that still numbers a paragraph; 0 or anything beyond
// this leaves it without a list.
constexpr std::int16_t kMaxListOverrideRef = 2046;
constexpr std::size_t kMaxReservedRecords = 16384;

// Stops at the largest position instead of wrapping: 0xFFFFFFFF plus 1 stays 0xFFFFFFFF. A wrapped
// position would send the walk back to the start of the text.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b)
{
    return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b;
}

}

void Builder::append(char32_t ch, const CharProps& props)
{
    append(ch, props, 0, [&] { return doc::share_run_props(props); });
}

// The object's place is held by one kObjectChar in the text, so the nth such character belongs to
// the nth object. Both have to be added together.
void Builder::push_object(InlineObject object)
{
    append(kObjectChar, CharProps{}, 0, [] { return doc::unset_run_props(); });
    objects.push_back(std::move(object));
}

// Hands over what was gathered and leaves the builder empty for the next paragraph.
doc::Paragraph Builder::finish(base::Cow<doc::ParaProps> props, base::Cow<CharProps> mark)
{
    doc::Paragraph paragraph = doc::new_paragraph();
    {
        auto edit = paragraph.edit();
        edit.text() = std::string(text);
        // The runs are moved one by one, so the builder keeps its own container to fill again.
        edit.runs().assign(std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
        edit.objects() = std::move(objects);
        edit.set_shared_props(std::move(props));
        edit.set_shared_mark(std::move(mark));
    }
    // Moved-from containers are in no promised state, so they are cleared before reuse.
    text.clear();
    runs.clear();
    objects.clear();
    // Generations of kept properties are counted up before use, which leaves 0 for text that has
    // no such entry behind it.
    last_generation = 0;
    return paragraph;
}

// Finds or makes the properties for one modifier list together with the modifier of its piece. The
// caller keeps a pointer to the result, so later inserts must not move entries of the map.
Assembler::PropsEntry& Assembler::props_entry(ByteSpan grpprl, std::optional<std::size_t> piece)
{
    const std::uint16_t prm = piece ? m_ctx.pieces->pieces[*piece].prm : 0;
    // The extra bit tells a piece whose prm is 0 (key 0x10000) from no piece at all (key 0).
    const PropsKey key{std::string_view(reinterpret_cast<const char*>(grpprl.data()), grpprl.size()),
                       piece ? 0x10000u | prm : 0u};
    if (auto found = m_props_by_key.find(key); found != m_props_by_key.end())
        return found->second;
    const CharProps empty;
    CharProps props = apply_char_grpprl(empty, grpprl, *m_ctx.fonts);
    // The piece's modifier comes after the run's own list, so it wins where both set the same
    // property.
    if (piece)
        apply_piece_prm(props, prm, *m_ctx.pieces, empty, *m_ctx.fonts);
    if (m_ctx.revisions)
        m_ctx.revisions->resolve(props, grpprl);
    PropsEntry entry{std::move(props), std::nullopt, ++m_generations_made};
    if (m_props_by_key.size() < kMaxKeptProps)
        return m_props_by_key.emplace(key, std::move(entry)).first->second;
    // Once the map is full, a single slot is reused; its content lasts only until the next entry
    // that is not kept.
    m_unkept_props = std::move(entry);
    return m_unkept_props;
}

// Tries the cheapest answer first: the same run and piece as last time, then the same list bytes
// at the same address, and only then the map.
const CharProps& Assembler::find_props(std::uint32_t cp)
{
    const auto piece = m_cursor.piece_of(cp);
    const std::uint32_t fc = m_cursor.fc_of(cp);
    // The piece has to match as well as the file position, since its prm is part of the
    // properties.
    if (!(m_cached && piece == m_cached_piece && fc >= m_cached_lo && fc < m_cached_hi)) {
        const ChpxRun run = chpx_run_at_fc(*m_ctx.char_bins, m_ctx.main_stream, fc);
        m_cached_lo = run.lo;
        m_cached_hi = run.hi;
        if (!(m_cached && run.grpprl.data() == m_cached_chpx && run.grpprl.size() == m_cached_chpx_size &&
              piece == m_cached_piece)) {
            m_cached = &props_entry(run.grpprl, piece);
            m_cached_chpx = run.grpprl.data();
            m_cached_chpx_size = run.grpprl.size();
            m_cached_piece = piece;
            m_props_generation = m_cached->generation;
        }
    }
    // The positions from cp on that stay inside both the piece and the run.
    m_cached_cp_lo = cp;
    // Without a piece, or with a position outside the run, the answer holds for this one character
    // only.
    m_cached_cp_hi = cp + 1;
    if (piece && fc >= m_cached_lo && fc < m_cached_hi) {
        const PieceTable& table = *m_ctx.pieces;
        const std::uint64_t width = table.pieces[*piece].compressed ? 1 : 2;
        // Rounded up, so a character that starts inside the run counts: 7 bytes left of 16-bit
        // text give (7 + 2 - 1) / 2 = 4 characters.
        const std::uint64_t in_run = (std::uint64_t{m_cached_hi} - fc + width - 1) / width;
        const std::uint64_t in_piece = std::uint64_t{table.cps[*piece + 1]} - cp;
        m_cached_cp_hi = static_cast<std::uint32_t>(cp + std::min(in_run, in_piece));
    }
    return m_cached->props;
}

// Made on first request and then kept in the entry, so runs with equal formatting share one
// object. Needs an earlier property lookup, as it reads the current entry.
const base::Cow<CharProps>& Assembler::shared_props()
{
    if (!m_cached->shared)
        m_cached->shared = doc::share_run_props(m_cached->props);
    return *m_cached->shared;
}

// Names are worked out on first use. The index must lie within the style table, which the caller
// checks; the reference should not be held across another call, as the table may grow.
const base::OptStr& Assembler::style_id(std::uint16_t istd)
{
    if (m_style_ids.size() <= istd)
        m_style_ids.resize(std::size_t{istd} + 1);
    if (!m_style_ids[istd])
        m_style_ids[istd] = base::OptStr(canonical_style_id((*m_ctx.styles)[istd].name));
    return *m_style_ids[istd];
}

std::vector<ParagraphRecord> Assembler::run(std::uint32_t start, std::uint32_t end)
{
    const PieceTable& pieces = *m_ctx.pieces;
    const std::uint32_t last = pieces.cps.empty() ? 0 : pieces.cps.back();
    end = std::min(end, last);
    if (start >= end)
        return {};
    // Records are large and moved on every growth step; text runs to some tens of characters a
    // paragraph. Capped, as the story's length is the file's word.
    m_out.reserve(std::min<std::size_t>((end - start) / 32 + 1, kMaxReservedRecords));
    std::uint32_t cp = start;
    std::uint32_t span_lo = 0;
    std::uint32_t span_hi = 0;
    const std::uint8_t* span_bytes = nullptr;
    bool span_compressed = false;
    // The characters of the piece holding `at` whose bytes lie inside the main stream.
    const auto set_span = [&](std::uint32_t at) {
        // Emptied first, so that a missing piece or one starting past the stream leaves the direct
        // path switched off.
        span_lo = span_hi = 0;
        const auto index = m_cursor.piece_of(at);
        if (!index)
            return;
        const Pcd& pcd = pieces.pieces[*index];
        // The position of 8-bit text is stored doubled: 0x800 means byte 0x400.
        const std::uint64_t first = pcd.compressed ? pcd.fc / 2 : pcd.fc;
        const std::uint64_t width = pcd.compressed ? 1 : 2;
        const ByteSpan stream = m_ctx.main_stream;
        if (first >= stream.size())
            return;
        // Rounded down, so half a character at the end of the stream is left out: 5 bytes hold 2
        // characters of 16-bit text.
        const std::uint64_t fits = (stream.size() - first) / width;
        const std::uint64_t count = std::min<std::uint64_t>(pieces.cps[*index + 1] - pieces.cps[*index], fits);
        span_lo = pieces.cps[*index];
        span_hi = static_cast<std::uint32_t>(span_lo + count);
        span_bytes = stream.data() + first;
        span_compressed = pcd.compressed;
    };
    while (cp < end) {
        // Marks at or before this position go in ahead of its character. The index only moves
        // forward, so the bookmarks must be ordered by position.
        while (m_bookmark < m_ctx.bookmarks.size() && m_ctx.bookmarks[m_bookmark].cp <= cp) {
            const BookmarkMark& mark = m_ctx.bookmarks[m_bookmark++];
            if (mark.start)
                m_para.push_object(InlineObject::BookmarkStart{mark.name});
            else
                m_para.push_object(InlineObject::BookmarkEnd{mark.name});
        }
        // Inside the piece at hand a plain character is read straight from its bytes; the cursor
        // answers for the rest (other pieces, surrogates, the Windows-1252 block of 8-bit text).
        char32_t ch = 0;
        std::uint32_t step = 1;
        bool direct = false;
        if (cp >= span_lo && cp < span_hi) {
            const std::size_t i = cp - span_lo;
            if (span_compressed) {
                ch = span_bytes[i];
                direct = ch < 0x80 || ch > 0x9F;
            } else {
                ch = static_cast<char32_t>(span_bytes[2 * i] | (span_bytes[2 * i + 1] << 8));
                direct = ch < 0xD800 || ch > 0xDFFF;
            }
        }
        if (!direct) {
            const CharLookup lookup = m_cursor.char_at(m_ctx.main_stream, cp);
            if (!lookup.found) {
                // Only a piece further on is accepted; going to the same or an earlier position
                // would loop for ever.
                if (!lookup.next_piece || *lookup.next_piece <= cp)
                    break;
                cp = *lookup.next_piece;
                continue;
            }
            ch = lookup.found->ch;
            step = lookup.found->cps;
            set_span(cp);
        }
        // The budget is reached through a pointer and counts down per character handled. At zero
        // the walk ends, but what was gathered is still returned.
        if (*m_ctx.budget == 0)
            break;
        --*m_ctx.budget;
        handle(ch, cp);
        cp = saturating_add(cp, step);
        if (cp == 0xFFFFFFFFu)
            break;
    }
    // A field still open at the end is settled before the leftover text is looked at, so that
    // anything this adds to the paragraph is picked up below.
    if (m_field) {
        if (m_field->spilled)
            end_spilled_field();
        else
            give_back_field();
        m_field.reset();
    }
    // Text after the last paragraph mark still becomes a paragraph, with unset properties. The
    // test covers objects too, since each puts a character in the text.
    if (!m_para.text.empty()) {
        doc::Paragraph paragraph = m_para.finish(doc::unset_para_props(), doc::unset_run_props());
        m_out.push_back(ParagraphRecord{std::move(paragraph), TapProps{}, end});
    }
    // Moves the member out, so an assembler serves for one run only.
    return std::move(m_out);
}

void Assembler::handle(char32_t ch, std::uint32_t cp)
{
    switch (ch) {
    case 0x01: picture(cp); return;
    case 0x02: note(cp); return;
    case 0x07: paragraph_end(cp, true); return;
    case 0x08: drawn(cp); return;
    case 0x09: text_char(U'\t', cp); return;
    case 0x0B: text_char(U'\n', cp); return;
    case 0x0C:
        // The list holds the position after the mark: a 0x0C at 99 ends a section if 100 is
        // listed. Otherwise the character stays in the text.
        if (std::binary_search(m_ctx.section_ends.begin(), m_ctx.section_ends.end(), saturating_add(cp, 1)))
            paragraph_end(cp, false);
        else
            text_char(0x0C, cp);
        return;
    case 0x0D: paragraph_end(cp, false); return;
    case 0x0E: text_char(0x0E, cp); return;
    case 0x13: field_begin(); return;
    case 0x14: field_separator(); return;
    case 0x15: field_end(); return;
    case 0x1E: text_char(0x2011, cp); return;
    case 0x1F: text_char(0x00AD, cp); return;
    default: break;
    }
    // Other controls, and an object character the file holds as text (the model keeps U+FFFC for
    // its own objects), are dropped.
    if (ch < 0x20 || ch == kObjectChar)
        return;
    text_char(ch, cp);
}

// Where the character goes depends on the field: into the instruction until a result begins, then
// into the held result, and once the field is spilled straight into the paragraph, leaving out
// nested instructions.
void Assembler::text_char(char32_t ch, std::uint32_t cp)
{
    if (m_field && !m_field->spilled && !m_field->result) {
        base::utf8::append(m_field->instr, ch);
        return;
    }
    // This lookup also sets the generation and the current entry that the append below relies on.
    const CharProps& props = props_at(cp);
    if (m_field && !m_field->spilled) {
        m_field->result->push_back(ResultChar{ch, props, m_field->in_nested_instr()});
        return;
    }
    if (m_field && m_field->in_nested_instr())
        return;
    m_para.append(ch, props, m_props_generation, [this] { return shared_props(); });
}

// Returned by value, since the caller sets the cell mark and moves the parts out, which must not
// touch the kept entry.
Assembler::ParaEntry Assembler::para_entry(const Papx& papx)
{
    const PropsKey key{std::string_view(reinterpret_cast<const char*>(papx.grpprl.data()), papx.grpprl.size()),
                       papx.istd};
    if (auto found = m_para_by_key.find(key); found != m_para_by_key.end())
        return found->second;
    doc::ParaProps props;
    const auto& styles = *m_ctx.styles;
    if (papx.istd < styles.size() && !styles[papx.istd].name.empty())
        props.style = style_id(papx.istd);
    std::optional<std::uint8_t> ilvl;
    std::optional<std::int16_t> ilfo;
    walk_grpprl(papx.grpprl, [&](const Sprm& sprm) {
        // Levels are capped at 8, so an operand of 12 gives 8. A later modifier in the list
        // replaces an earlier one.
        if (sprm.opcode == kSprmPIlvl)
            ilvl = sprm.operand.empty() ? std::uint8_t{0} : std::min<std::uint8_t>(sprm.operand[0], 8);
        else if (sprm.opcode == kSprmPIlfo)
            ilfo = sprm.operand.size() >= 2 ? *i16_at(sprm.operand, 0) : std::int16_t{0};
        else if (sprm.group() == SprmGroup::Paragraph)
            apply_pap_sprm(props, sprm);
    });
    // A list given by the paragraph style numbers the paragraph unless it names its own.
    if (m_ctx.style_lists && papx.istd < m_ctx.style_lists->size()) {
        const StyleListRef& inherited = (*m_ctx.style_lists)[papx.istd];
        // Only a missing reference is inherited. An explicit 0 counts as given and so takes the
        // paragraph out of its style's list.
        if (!ilfo)
            ilfo = inherited.ilfo;
        if (!ilvl)
            ilvl = inherited.ilvl;
    }
    const std::int16_t list = ilfo.value_or(0);
    // The sign is dropped: -3 and 3 both name list 3, while 2047 gives no numbering.
    if (list != 0 && list >= -kMaxListOverrideRef && list <= kMaxListOverrideRef)
        props.numbering = doc::NumRef{static_cast<std::uint32_t>(list < 0 ? -list : list), ilvl.value_or(0)};
    ParaEntry entry{doc::share_para_props(props), tap_from_grpprl(papx.grpprl)};
    if (m_para_by_key.size() < kMaxKeptProps)
        m_para_by_key.emplace(key, entry);
    return entry;
}

void Assembler::paragraph_end(std::uint32_t cp, bool cell_mark)
{
    // A result still being held is spilled before the paragraph closes; a field still in its
    // instruction stays open across the mark.
    if (m_field && !m_field->spilled && m_field->result)
        spill_field();
    const std::uint32_t fc = m_cursor.fc_of(cp);
    const Papx papx = papx_at_fc(*m_ctx.para_bins, m_ctx.main_stream, fc);
    ParaEntry para = para_entry(papx);
    para.tap.cellMark = cell_mark;
    // Called for its effect: it makes the mark's own entry current, which shared_props then hands
    // to the paragraph.
    props_at(cp);
    doc::Paragraph paragraph = m_para.finish(std::move(para.props), shared_props());
    m_out.push_back(ParagraphRecord{std::move(paragraph), std::move(para.tap), saturating_add(cp, 1)});
}

void Assembler::picture(std::uint32_t cp)
{
    const ByteSpan chpx = chpx_at_fc(*m_ctx.char_bins, m_ctx.main_stream, fc_of_cp(*m_ctx.pieces, cp));
    // The first location in the list decides. One with too short an operand is stored as the
    // smallest integer, which blocks later ones and is then treated as unreadable.
    std::optional<std::int32_t> location;
    walk_grpprl(chpx, [&](const Sprm& sprm) {
        if (!location && sprm.opcode == kSprmCPicLocation && sprm.operand.size() >= 4)
            location = *i32_at(sprm.operand, 0);
        else if (!location && sprm.opcode == kSprmCPicLocation)
            location = std::numeric_limits<std::int32_t>::min();
    });
    std::optional<DocPicture> read;
    if (location && *location != std::numeric_limits<std::int32_t>::min())
        read = read_data_picture(m_media, m_ctx.data_stream, *location);
    if (!read) {
        if (m_media.failures < kMaxPictureWarnings)
            base::log::warn(kMediaTarget,
                            "docbin: picture at CP " + std::to_string(cp) +
                                " could not be read (or a picture cap was reached) and was dropped");
        // The count stops at its maximum, as wrapping to 0 would start the warnings again.
        if (m_media.failures < 0xFFFFFFFFu)
            ++m_media.failures;
        return;
    }
    InlineObject::Image image;
    image.media = std::move(read->media);
    image.alt = std::move(read->alt);
    image.crop = read->crop;
    image.w = read->w;
    image.h = read->h;
    m_para.push_object(std::move(image));
}

void Assembler::note(std::uint32_t cp)
{
    const auto& notes = m_ctx.notes;
    // Needs the notes ordered by position; a reference character with no note at exactly this
    // position is dropped.
    auto it = std::lower_bound(notes.begin(), notes.end(), cp, [](const NoteRef& n, std::uint32_t v) { return n.ref_cp < v; });
    if (it == notes.end() || it->ref_cp != cp)
        return;
    m_para.push_object(InlineObject::NoteRef{it->endnote ? doc::NoteKind::Endnote : doc::NoteKind::Footnote, it->id, {}});
}

void Assembler::drawn(std::uint32_t cp)
{
    const auto& anchors = m_ctx.anchors;
    auto it = std::lower_bound(anchors.begin(), anchors.end(), cp,
                               [](const ShapeAnchor& a, std::uint32_t v) { return a.first < v; });
    // Several shapes may be anchored at one position; they go in by their order in the list, which
    // must be sorted by position.
    for (; it != anchors.end() && it->first == cp; ++it)
        m_para.push_object(it->second);
}

}

// Each call starts with a fresh assembler, so kept properties are not carried from story to story;
// the media state is the caller's and carries on.
std::vector<ParagraphRecord> assemble_story(const StoryContext& ctx, std::uint32_t start, std::uint32_t end,
                                            MediaState& media)
{
    return story_detail::Assembler(ctx, media).run(start, end);
}

}
