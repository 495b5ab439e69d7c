#include "docbin/story.h"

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

namespace {

using doc::CharProps;
using doc::InlineObject;

constexpr std::string_view kMediaTarget = "scribova_docbin::media";
constexpr char32_t kObjectChar = 0xFFFC;
constexpr std::int16_t kMaxListOverrideRef = 2046;
constexpr std::size_t kMaxReservedRecords = 16384;

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b)
{
    return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b;
}

// The paragraph under construction. Its text and runs are buffers kept from one paragraph to the
// next; each finished paragraph takes a copy of exactly its size, so that building one costs one
// allocation for each instead of one per growth step, and the document holds no spare capacity.
struct Builder {
    std::string text;
    std::vector<doc::Run> runs;
    std::vector<InlineObject> objects;
    std::uint64_t last_generation = 0;

    // `generation` names the caller's property record when it is one it keeps, 0 for any other;
    // `share` gives the record's shared handle when a new run needs one.
    template <typename Share>
    void append(char32_t ch, const CharProps& props, std::uint64_t generation, Share&& share)
    {
        const std::size_t before = text.size();
        if (ch < 0x80)
            text.push_back(static_cast<char>(ch));
        else
            base::utf8::append(text, ch);
        const std::size_t len = text.size() - before;
        if (!runs.empty() && ((generation != 0 && generation == last_generation) || *runs.back().props == props)) {
            runs.back().len += len;
            last_generation = generation;
            return;
        }
        runs.push_back(doc::Run{len, share()});
        last_generation = generation;
    }

    void append(char32_t ch, const CharProps& props)
    {
        append(ch, props, 0, [&] { return doc::share_run_props(props); });
    }

    void push_object(InlineObject object)
    {
        append(kObjectChar, CharProps{}, 0, [] { return doc::unset_run_props(); });
        objects.push_back(std::move(object));
    }

    doc::Paragraph finish(base::Cow<doc::ParaProps> props, base::Cow<CharProps> mark)
    {
        doc::Paragraph paragraph = doc::new_paragraph();
        {
            auto edit = paragraph.edit();
            edit.text() = std::string(text);
            edit.runs().assign(std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
            edit.objects() = std::move(objects);
            edit.set_shared_props(std::move(props));
            edit.set_shared_mark(std::move(mark));
        }
        text.clear();
        runs.clear();
        objects.clear();
        last_generation = 0;
        return paragraph;
    }
};

struct ResultChar {
    char32_t ch = 0;
    CharProps props;
    bool nested_instr = false;  // an instruction character of a field inside this one
};

struct OpenField {
    std::string instr;
    std::optional<std::vector<ResultChar>> result;
    std::uint32_t depth = 1;
    // Per nested field: whether its separator has been seen.
    std::vector<bool> nested_separated;
    // The result crossed a paragraph mark: it now stands in the text between a field start and
    // a field end instead of being collected.
    bool spilled = false;

    bool in_nested_instr() const { return !nested_separated.empty() && !nested_separated.back(); }
};

class Assembler {
public:
    Assembler(const StoryContext& ctx, MediaState& media) : m_ctx(ctx), m_media(media), m_cursor(*ctx.pieces) {}

    std::vector<ParagraphRecord> run(std::uint32_t start, std::uint32_t end);

private:
    void handle(char32_t ch, std::uint32_t cp);
    void text_char(char32_t ch, std::uint32_t cp);
    void paragraph_end(std::uint32_t cp, bool cell_mark);
    void picture(std::uint32_t cp);
    void note(std::uint32_t cp);
    void drawn(std::uint32_t cp);
    void field_begin();
    void field_separator();
    void field_end();
    void spill_field();
    void give_back_field();
    void end_spilled_field();
    const CharProps& props_at(std::uint32_t cp)
    {
        // Within one piece and one character run the answer stays the same: most characters end here.
        if (m_cached && cp >= m_cached_cp_lo && cp < m_cached_cp_hi)
            return m_cached->props;
        return find_props(cp);
    }
    const CharProps& find_props(std::uint32_t cp);
    // The handle of the record props_at last gave, made once for all the runs and marks that use it.
    const base::Cow<CharProps>& shared_props();
    const base::OptStr& style_id(std::uint16_t istd);

    const StoryContext& m_ctx;
    MediaState& m_media;
    PieceCursor m_cursor;
    Builder m_para;
    std::optional<OpenField> m_field;
    std::vector<ParagraphRecord> m_out;
    std::size_t m_bookmark = 0;
    // Character records by the modifier list and piece modifier they come from: a file names the
    // same few lists over and over, and each distinct one is built, and shared by its runs, once.
    // The last one found stays at hand, so that runs of one formatting cost no lookup per character.
    struct PropsKey {
        std::string_view grpprl;
        // Characters: the piece's modifier, with bit 16 set when there is a piece. Paragraphs:
        // the style index.
        std::uint32_t tag = 0;

        friend bool operator==(const PropsKey&, const PropsKey&) = default;
    };
    struct PropsKeyHash {
        std::size_t operator()(const PropsKey& key) const
        {
            return std::hash<std::string_view>{}(key.grpprl) ^ (std::size_t{key.tag} * 0x9E3779B97F4A7C15ull);
        }
    };
    struct PropsEntry {
        CharProps props;
        std::optional<base::Cow<CharProps>> shared;
        std::uint64_t generation = 0;
    };
    // Past this many distinct records a file is built one record at a time, as without the table.
    static constexpr std::size_t kMaxKeptProps = 4096;
    PropsEntry& props_entry(ByteSpan grpprl, std::optional<std::size_t> piece);
    std::unordered_map<PropsKey, PropsEntry, PropsKeyHash> m_props_by_key;
    PropsEntry m_unkept_props;
    PropsEntry* m_cached = nullptr;
    const std::uint8_t* m_cached_chpx = nullptr;
    std::size_t m_cached_chpx_size = 0;
    std::optional<std::size_t> m_cached_piece;
    // Paragraph records the same way: what a paragraph mark's style and modifier list make of it.
    struct ParaEntry {
        base::Cow<doc::ParaProps> props;
        TapProps tap;
    };
    ParaEntry para_entry(const Papx& papx);
    std::unordered_map<PropsKey, ParaEntry, PropsKeyHash> m_para_by_key;
    std::uint32_t m_cached_lo = 0;
    std::uint32_t m_cached_hi = 0;
    std::uint32_t m_cached_cp_lo = 0;  // the characters [lo, hi) share the cached properties
    std::uint32_t m_cached_cp_hi = 0;
    // Paragraph style ids by style index, made on first use: most paragraphs share a few styles.
    std::vector<std::optional<base::OptStr>> m_style_ids;
    // Counts the property records built; a run whose record has the current count needs no comparison.
    std::uint64_t m_props_generation = 1;
    std::uint64_t m_generations_made = 1;
};

Assembler::PropsEntry& Assembler::props_entry(ByteSpan grpprl, std::optional<std::size_t> piece)
{
    const std::uint16_t prm = piece ? m_ctx.pieces->pieces[*piece].prm : 0;
    const PropsKey key{std::string_view(reinterpret_cast<const char*>(grpprl.data()), grpprl.size()),
                       piece ? 0x10000u | prm : 0u};
    if (auto found = m_props_by_key.find(key); found != m_props_by_key.end())
        return found->second;
    const CharProps empty;
    CharProps props = apply_char_grpprl(empty, grpprl, *m_ctx.fonts);
    if (piece)
        apply_piece_prm(props, prm, *m_ctx.pieces, empty, *m_ctx.fonts);
    if (m_ctx.revisions)
        m_ctx.revisions->resolve(props, grpprl);
    PropsEntry entry{std::move(props), std::nullopt, ++m_generations_made};
    if (m_props_by_key.size() < kMaxKeptProps)
        return m_props_by_key.emplace(key, std::move(entry)).first->second;
    m_unkept_props = std::move(entry);
    return m_unkept_props;
}

const CharProps& Assembler::find_props(std::uint32_t cp)
{
    const auto piece = m_cursor.piece_of(cp);
    const std::uint32_t fc = m_cursor.fc_of(cp);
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
    m_cached_cp_hi = cp + 1;
    if (piece && fc >= m_cached_lo && fc < m_cached_hi) {
        const PieceTable& table = *m_ctx.pieces;
        const std::uint64_t width = table.pieces[*piece].compressed ? 1 : 2;
        const std::uint64_t in_run = (std::uint64_t{m_cached_hi} - fc + width - 1) / width;
        const std::uint64_t in_piece = std::uint64_t{table.cps[*piece + 1]} - cp;
        m_cached_cp_hi = static_cast<std::uint32_t>(cp + std::min(in_run, in_piece));
    }
    return m_cached->props;
}

const base::Cow<CharProps>& Assembler::shared_props()
{
    if (!m_cached->shared)
        m_cached->shared = doc::share_run_props(m_cached->props);
    return *m_cached->shared;
}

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
        span_lo = span_hi = 0;
        const auto index = m_cursor.piece_of(at);
        if (!index)
            return;
        const Pcd& pcd = pieces.pieces[*index];
        const std::uint64_t first = pcd.compressed ? pcd.fc / 2 : pcd.fc;
        const std::uint64_t width = pcd.compressed ? 1 : 2;
        const ByteSpan stream = m_ctx.main_stream;
        if (first >= stream.size())
            return;
        const std::uint64_t fits = (stream.size() - first) / width;
        const std::uint64_t count = std::min<std::uint64_t>(pieces.cps[*index + 1] - pieces.cps[*index], fits);
        span_lo = pieces.cps[*index];
        span_hi = static_cast<std::uint32_t>(span_lo + count);
        span_bytes = stream.data() + first;
        span_compressed = pcd.compressed;
    };
    while (cp < end) {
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
                if (!lookup.next_piece || *lookup.next_piece <= cp)
                    break;
                cp = *lookup.next_piece;
                continue;
            }
            ch = lookup.found->ch;
            step = lookup.found->cps;
            set_span(cp);
        }
        if (*m_ctx.budget == 0)
            break;
        --*m_ctx.budget;
        handle(ch, cp);
        cp = saturating_add(cp, step);
        if (cp == 0xFFFFFFFFu)
            break;
    }
    if (m_field) {
        if (m_field->spilled)
            end_spilled_field();
        else
            give_back_field();
        m_field.reset();
    }
    if (!m_para.text.empty()) {
        doc::Paragraph paragraph = m_para.finish(doc::unset_para_props(), doc::unset_run_props());
        m_out.push_back(ParagraphRecord{std::move(paragraph), TapProps{}, end});
    }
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

void Assembler::text_char(char32_t ch, std::uint32_t cp)
{
    if (m_field && !m_field->spilled && !m_field->result) {
        base::utf8::append(m_field->instr, ch);
        return;
    }
    const CharProps& props = props_at(cp);
    if (m_field && !m_field->spilled) {
        m_field->result->push_back(ResultChar{ch, props, m_field->in_nested_instr()});
        return;
    }
    if (m_field && m_field->in_nested_instr())
        return;
    m_para.append(ch, props, m_props_generation, [this] { return shared_props(); });
}

void Assembler::spill_field()
{
    OpenField& field = *m_field;
    m_para.push_object(InlineObject::FieldStart{std::string(base::trim_whitespace(field.instr)), false, false});
    for (const ResultChar& c : *field.result) {
        if (!c.nested_instr)
            m_para.append(c.ch, c.props);
    }
    field.result->clear();
    field.spilled = true;
}

// A field whose result crossed a paragraph mark and never closed ends with the story: in the
// paragraph being built, or after the last one when the story ended with its mark.
void Assembler::end_spilled_field()
{
    if (!m_para.text.empty() || m_out.empty()) {
        m_para.push_object(InlineObject::FieldEnd{});
        return;
    }
    auto edit = m_out.back().paragraph.edit();
    const std::size_t before = edit.text().size();
    base::utf8::append(edit.text(), kObjectChar);
    edit.runs().push_back(doc::Run{edit.text().size() - before, doc::unset_run_props()});
    edit.objects().push_back(InlineObject::FieldEnd{});
}

void Assembler::give_back_field()
{
    OpenField& field = *m_field;
    if (field.result) {
        for (const ResultChar& c : *field.result) {
            if (!c.nested_instr)
                m_para.append(c.ch, c.props);
        }
        return;
    }
    const std::string& instr = field.instr;
    for (std::size_t i = 0; i < instr.size();) {
        const auto decoded = base::utf8::decode(instr, i);
        i += decoded.length;
        m_para.append(decoded.scalar, CharProps{});
    }
}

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
        if (!ilfo)
            ilfo = inherited.ilfo;
        if (!ilvl)
            ilvl = inherited.ilvl;
    }
    const std::int16_t list = ilfo.value_or(0);
    if (list != 0 && list >= -kMaxListOverrideRef && list <= kMaxListOverrideRef)
        props.numbering = doc::NumRef{static_cast<std::uint32_t>(list < 0 ? -list : list), ilvl.value_or(0)};
    ParaEntry entry{doc::share_para_props(props), tap_from_grpprl(papx.grpprl)};
    if (m_para_by_key.size() < kMaxKeptProps)
        m_para_by_key.emplace(key, entry);
    return entry;
}

void Assembler::paragraph_end(std::uint32_t cp, bool cell_mark)
{
    if (m_field && !m_field->spilled && m_field->result)
        spill_field();
    const std::uint32_t fc = m_cursor.fc_of(cp);
    const Papx papx = papx_at_fc(*m_ctx.para_bins, m_ctx.main_stream, fc);
    ParaEntry para = para_entry(papx);
    para.tap.cellMark = cell_mark;
    props_at(cp);
    doc::Paragraph paragraph = m_para.finish(std::move(para.props), shared_props());
    m_out.push_back(ParagraphRecord{std::move(paragraph), std::move(para.tap), saturating_add(cp, 1)});
}

void Assembler::picture(std::uint32_t cp)
{
    const ByteSpan chpx = chpx_at_fc(*m_ctx.char_bins, m_ctx.main_stream, fc_of_cp(*m_ctx.pieces, cp));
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
                            fmt::format("docbin: picture at CP {} could not be read (or a picture cap was reached) "
                                        "and was dropped",
                                        cp));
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
    for (; it != anchors.end() && it->first == cp; ++it)
        m_para.push_object(it->second);
}

void Assembler::field_begin()
{
    if (!m_field) {
        m_field.emplace();
        return;
    }
    if (m_field->depth < 0xFFFFFFFFu)
        ++m_field->depth;
    m_field->nested_separated.push_back(false);
}

void Assembler::field_separator()
{
    if (!m_field)
        return;
    if (m_field->depth == 1) {
        if (!m_field->result && !m_field->spilled)
            m_field->result.emplace();
        return;
    }
    if (!m_field->nested_separated.empty())
        m_field->nested_separated.back() = true;
}

void Assembler::field_end()
{
    if (!m_field)
        return;
    if (m_field->depth > 1) {
        --m_field->depth;
        if (!m_field->nested_separated.empty())
            m_field->nested_separated.pop_back();
        return;
    }
    OpenField field = std::move(*m_field);
    m_field.reset();
    if (field.spilled) {
        m_para.push_object(InlineObject::FieldEnd{});
        return;
    }
    const std::string instr(base::trim_whitespace(field.instr));
    if (auto link = hyperlink_target(instr)) {
        if (!field.result)
            return;
        for (ResultChar& c : *field.result) {
            c.props.link = *link;
            m_para.append(c.ch, c.props);
        }
        return;
    }
    if (auto ruby = phonetic_guide(instr)) {
        m_para.push_object(std::move(*ruby));
        return;
    }
    InlineObject::Field object;
    object.instr = instr;
    if (field.result) {
        for (const ResultChar& c : *field.result)
            base::utf8::append(object.result, c.ch);
    }
    m_para.push_object(std::move(object));
}

std::string strip_quotes(std::string_view token)
{
    while (!token.empty() && token.front() == '"')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == '"')
        token.remove_suffix(1);
    return std::string(token);
}

}

namespace {

// The number right after `key` in the text, if the key is there and a number follows.
std::optional<std::uint32_t> number_after(std::string_view text, std::string_view key)
{
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::uint32_t value = 0;
    const std::size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000)
        value = value * 10 + static_cast<std::uint32_t>(text[i++] - '0');
    if (i == first)
        return std::nullopt;
    return value;
}

}

std::optional<doc::InlineObject::Ruby> phonetic_guide(std::string_view instr)
{
    if (instr.size() < 3 || (instr.substr(0, 2) != "EQ" && instr.substr(0, 2) != "eq") || instr[2] != ' ')
        return std::nullopt;
    // The overstrike \o with its alignment switch, then "(\s\up N(ruby),base)".
    const std::size_t over = instr.find("\\o");
    if (over == std::string_view::npos)
        return std::nullopt;
    const std::string_view switches = instr.substr(0, over);
    std::string_view rest = instr.substr(over + 2);
    const std::size_t open = rest.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    for (const char c : rest.substr(0, open))
        if (c != '\\' && !(c >= 'a' && c <= 'z') && c != ' ')
            return std::nullopt;
    rest.remove_prefix(open + 1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (!rest.starts_with("\\s\\up"))
        return std::nullopt;
    const auto raise = number_after(rest, "\\s\\up");
    const std::size_t ruby_open = rest.find('(');
    const std::size_t ruby_close = rest.find(')');
    if (ruby_open == std::string_view::npos || ruby_close == std::string_view::npos || ruby_close < ruby_open)
        return std::nullopt;
    std::string_view tail = rest.substr(ruby_close + 1);
    while (!tail.empty() && tail.front() == ' ')
        tail.remove_prefix(1);
    const std::size_t base_end = tail.rfind(')');
    if (tail.empty() || tail.front() != ',' || base_end == std::string_view::npos || base_end == 0)
        return std::nullopt;
    doc::InlineObject::Ruby ruby;
    ruby.ruby = std::string(rest.substr(ruby_open + 1, ruby_close - ruby_open - 1));
    ruby.base = std::string(base::trim_whitespace(tail.substr(1, base_end - 1)));
    if (ruby.base.empty())
        return std::nullopt;
    using doc::RubyAlign;
    static constexpr RubyAlign kAligns[] = {RubyAlign::Center, RubyAlign::DistributeLetter,
                                            RubyAlign::DistributeSpace, RubyAlign::Left, RubyAlign::Right};
    if (const auto jc = number_after(switches, "jc"); jc && *jc < std::size(kAligns))
        ruby.align = kAligns[*jc];
    if (const auto hps = number_after(switches, "hps"))
        ruby.size = std::min(static_cast<float>(*hps) / 2.0f, 1638.0f);
    if (raise)
        ruby.raise = std::min(static_cast<float>(*raise), 1638.0f);
    return ruby;
}

std::optional<std::string> hyperlink_target(std::string_view instr)
{
    if (instr.size() < 10)
        return std::nullopt;
    const std::string_view head = instr.substr(0, 9);
    if (head != "HYPERLINK" && head != "hyperlink")
        return std::nullopt;
    std::string_view args = instr.substr(9);
    if (!args.empty() && args.front() == ' ')
        args.remove_prefix(1);
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0; i < args.size();) {
        const auto decoded = base::utf8::decode(args, i);
        if (base::is_unicode_whitespace(decoded.scalar)) {
            i += decoded.length;
            continue;
        }
        std::size_t j = i;
        while (j < args.size()) {
            const auto d = base::utf8::decode(args, j);
            if (base::is_unicode_whitespace(d.scalar))
                break;
            j += d.length;
        }
        tokens.push_back(args.substr(i, j - i));
        i = j;
    }
    std::optional<std::string> anchor;
    std::optional<std::string> target;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        if (token == "\\l") {
            anchor = i + 1 < tokens.size() ? strip_quotes(tokens[++i]) : std::string();
        } else if (token == "\\o" || token == "\\m" || token == "\\n" || token == "\\t") {
            ++i;
        } else if (!target) {
            target = strip_quotes(token);
        }
    }
    if (anchor && !anchor->empty())
        return "#" + *anchor;
    return target.value_or(std::string());
}

std::vector<ParagraphRecord> assemble_story(const StoryContext& ctx, std::uint32_t start, std::uint32_t end,
                                            MediaState& media)
{
    return Assembler(ctx, media).run(start, end);
}

}
