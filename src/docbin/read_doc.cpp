/*
 * Reads a binary Word document from a compound file into the document model. The main, Table and
 * Data streams are viewed in place when that is possible and the text is in the clear; otherwise
 * they are copied and, if need be, decrypted, and both paths end in read_clear_streams. That
 * function parses the shared tables first, then assembles the stories from the inside out: text
 * boxes, shape anchors, headers and footers, notes, and the main text last, since each step needs
 * the results of earlier ones. All the stories share one character budget, one media state and one
 * record of revision authors.
 */
#include "docbin/read_doc.h"

#include "base/try.h"
#include "docbin/compound.h"
#include "docbin/crypt.h"
#include "docbin/drawing.h"
#include "docbin/fib.h"
#include "docbin/lists.h"
#include "docbin/pieces.h"
#include "docbin/sections.h"
#include "docbin/story.h"
#include "docbin/styles.h"
#include "docbin/summary.h"
#include "docbin/table_assembly.h"
#include "doc/construct.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace calvera::docbin {

namespace {

// Word closes every header and footer story with one more paragraph mark than its text needs, and
// shows no paragraph for it: the empty paragraph it ends is not the story's.
void drop_closing_mark(std::vector<ParagraphRecord>& records)
{
    // A lone paragraph stays even when it is empty, so this never leaves a story without records.
    if (records.size() < 2)
        return;
    const ParagraphRecord& last = records.back();
    const ParagraphRecord& before = records[records.size() - 2];
    const bool in_table = last.tap.inTable || last.tap.rowEnd || last.tap.cellMark;
    // An end just one position after the previous one means that the paragraph is its mark alone;
    // one whose content merely left no text or objects in the record spans more and is kept.
    if (!in_table && last.paragraph.text().empty() && last.paragraph.objects().empty() && last.endCp == before.endCp + 1)
        records.pop_back();
}

// An encrypted main stream keeps this many leading bytes in the clear, and decryption starts right
// after them.
constexpr std::size_t kClearFibBytes = 68;
// Least lengths of fib.fc_lcb at which the Clx, drawing group and text box pairs are used. The
// first two are dereferenced without a further check, so the length test has to come first.
constexpr std::size_t kMinClxWords = 68;
constexpr std::size_t kMinDrawingWords = 102;
constexpr std::size_t kMinTextBoxWords = 114;
constexpr std::size_t kMinHeaderTextBoxWords = 118;

// The size test comes first, so a true result also guarantees that the fields at offsets 10 and
// 14, which callers then read unchecked, are there. The flag is bit 8 of the word at offset 10,
// hence the low bit of byte 11.
bool starts_encrypted(ByteSpan main)
{
    return main.size() >= kClearFibBytes && *u16_at(main, 0) == kWord97Ident && (main[11] & 0x01) != 0;
}

// The lengths come from the file and may be absurd. A wrapped sum would place a story back inside
// earlier text; a sum stuck at 0xFFFFFFFF makes shifted() turn down every range of that story.
std::uint32_t sat_add(std::uint32_t a, std::uint32_t b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

// The shared position at which each story begins. The main text begins at 0 and needs no field.
struct StoryBases {
    std::uint32_t footnotes = 0;
    std::uint32_t headers = 0;
    std::uint32_t endnotes = 0;
    std::uint32_t text_boxes = 0;
    std::uint32_t header_text_boxes = 0;
};

// The stories lie end to end, so each base is the sum of the lengths before it. With ccp_text
// 1000, ccp_ftn 50, ccp_hdd 200, ccp_atn 30, ccp_edn 40 and ccp_txbx 10, the bases are 1000, 1050,
// 1280, 1320 and 1330. The ccp_atn part gets no base, but leaving it out would shift every story
// after it.
StoryBases story_bases(const Fib& fib)
{
    StoryBases b;
    b.footnotes = fib.ccp_text;
    b.headers = sat_add(b.footnotes, fib.ccp_ftn);
    b.endnotes = sat_add(sat_add(b.headers, fib.ccp_hdd), fib.ccp_atn);
    b.text_boxes = sat_add(b.endnotes, fib.ccp_edn);
    b.header_text_boxes = sat_add(b.text_boxes, fib.ccp_txbx);
    return b;
}

// A range of one story moved to the shared positions; none when empty or past u32.
std::optional<CpRange> shifted(std::uint32_t start, std::uint32_t end, std::uint32_t bound, std::uint32_t base)
{
    // Cutting at the story's own length keeps a damaged range out of the next story: with bound 50
    // and base 1000, 40 to 70 becomes 1040 to 1050, and 60 to 70 becomes none.
    end = std::min(end, bound);
    if (start >= end)
        return std::nullopt;
    if (start > 0xFFFFFFFFu - base || end > 0xFFFFFFFFu - base)
        return std::nullopt;
    return CpRange{start + base, end + base};
}

// Only a stream that is too long is an error here. A missing or unreadable one comes back with its
// state, and the caller decides whether it can do without it.
[[nodiscard]] Result<CompoundFile::Stream> take_stream(const CompoundFile& file, std::string_view name, std::string_view label)
{
    auto stream = file.read_stream(name);
    if (stream.state == CompoundFile::StreamState::TooLong)
        return tl::make_unexpected(DocError::limit(fmt::format("{} stream is {} bytes", label, stream.size)));
    return stream;
}

// A stream as the reader holds it: where it lies in the file when it lies there whole, or a copy.
struct HeldStream {
    // A view into the file's bytes, which must outlive this object; when it is set, the copy stays
    // empty.
    std::optional<ByteSpan> in_place;
    std::vector<std::uint8_t> copy;
    bool read = false;  // false when the stream is missing or could not be read

    // For a copied stream the span points into this object, so it must not be used after the
    // object is gone or its copy has changed.
    [[nodiscard]] ByteSpan bytes() const { return in_place ? *in_place : ByteSpan(copy); }
};

// Prefers the view and copies only when the stream does not lie in one place. A stream that cannot
// be read gives empty bytes with read false, not an error.
[[nodiscard]] Result<HeldStream> hold_stream(const CompoundFile& file, std::string_view name, std::string_view label)
{
    if (auto in_place = file.stream_in_place(name))
        return HeldStream{in_place, {}, true};
    auto stream = TRY(take_stream(file, name, label));
    if (stream.state != CompoundFile::StreamState::Read)
        return HeldStream{};
    return HeldStream{std::nullopt, std::move(stream.bytes), true};
}

[[nodiscard]] Result<doc::Document> read_clear_streams(ByteSpan main, ByteSpan table, ByteSpan data,
                                                       const std::optional<std::vector<std::uint8_t>>& summary);

}

// False also covers a file that is no compound file, has no main stream or is too short to tell,
// so it does not promise that read_doc will succeed.
bool is_doc_encrypted(std::span<const std::uint8_t> bytes)
{
    auto file = CompoundFile::open(bytes);
    if (!file)
        return false;
    // The flag lies in the stream's first bytes: the rest is read once, by the reader.
    auto main = file->read_stream_head("WordDocument", kClearFibBytes);
    return main.state == CompoundFile::StreamState::Read && starts_encrypted(main.bytes);
}

Result<doc::Document> read_doc(std::span<const std::uint8_t> bytes, std::optional<std::string_view> password)
{
    auto read = TRY(read_doc_noting_encryption(bytes, password));
    return std::move(read.document);
}

Result<DocRead> read_doc_noting_encryption(std::span<const std::uint8_t> bytes, std::optional<std::string_view> password)
{
    const CompoundFile file = TRY(CompoundFile::open(bytes));
    // The summary is optional: when it is missing, unreadable or too large, the document is read
    // without it.
    const auto summary_of = [&]() -> std::optional<std::vector<std::uint8_t>> {
        auto summary = file.read_stream("\x05SummaryInformation");
        if (summary.state == CompoundFile::StreamState::Read && summary.size <= kMaxSummaryBytes)
            return std::move(summary.bytes);
        return std::nullopt;
    };
    // A document in the clear is read from its streams where they lie in the file, rather than
    // from copies of them: most of a document's bytes are its main stream and the pictures, and
    // copying them out cost a page fault for every 4 KiB of the file.
    if (auto main = file.stream_in_place("WordDocument"); main && !starts_encrypted(*main)) {
        // The main stream says which of the two Table streams is current. The FIB is parsed here
        // for that flag alone, and read_clear_streams parses it again for the rest.
        const bool table_one = TRY(parse_fib(*main)).table_one;
        HeldStream table = TRY(hold_stream(file, table_one ? "1Table" : "0Table", "Table"));
        // When the named Table stream cannot be read, the other one is tried before giving up.
        if (!table.read)
            table = TRY(hold_stream(file, table_one ? "0Table" : "1Table", "Table"));
        // Without a Data stream the document is read with empty data, as many documents have none.
        const HeldStream data = TRY(hold_stream(file, "Data", "Data"));
        return DocRead{TRY(read_clear_streams(*main, table.bytes(), data.bytes(), summary_of())), false};
    }
    // This path serves encrypted documents and those whose main stream does not lie in one place.
    // It works on copies because decryption overwrites the bytes.
    auto main_read = TRY(take_stream(file, "WordDocument", "WordDocument"));
    if (main_read.state != CompoundFile::StreamState::Read)
        return tl::make_unexpected(DocError::not_word97("no WordDocument stream"));
    std::vector<std::uint8_t> main = std::move(main_read.bytes);

    // Noted now, because main is moved away before the result is put together.
    const bool encrypted = starts_encrypted(main);
    bool table_one = false;
    if (encrypted) {
        // Most of the FIB is still encrypted at this point, so the choice of Table stream is read
        // straight from the clear bytes: bit 9 of the word at offset 10, which is bit 1 of byte
        // 11.
        table_one = (main[11] & 0x02) != 0;
    } else {
        table_one = TRY(parse_fib(main)).table_one;
    }
    auto table_read = TRY(take_stream(file, table_one ? "1Table" : "0Table", "Table"));
    if (table_read.state != CompoundFile::StreamState::Read)
        table_read = TRY(take_stream(file, table_one ? "0Table" : "1Table", "Table"));
    std::vector<std::uint8_t> table =
        table_read.state == CompoundFile::StreamState::Read ? std::move(table_read.bytes) : std::vector<std::uint8_t>{};
    auto data_read = TRY(take_stream(file, "Data", "Data"));
    std::vector<std::uint8_t> data =
        data_read.state == CompoundFile::StreamState::Read ? std::move(data_read.bytes) : std::vector<std::uint8_t>{};

    return DocRead{TRY(read_doc_streams(std::move(main), std::move(table), std::move(data), summary_of(), password)),
                   encrypted};
}

// Takes the streams by value because it decrypts them where they are. It looks at the main stream
// itself to see whether that is needed, and a password given for a document in the clear is
// ignored.
Result<doc::Document> read_doc_streams(std::vector<std::uint8_t> main, std::vector<std::uint8_t> table,
                                       std::vector<std::uint8_t> data,
                                       const std::optional<std::vector<std::uint8_t>>& summary,
                                       std::optional<std::string_view> password)
{
    if (starts_encrypted(main)) {
        // Only an absent password stops here; an empty one is tried like any other.
        if (!password)
            return tl::make_unexpected(DocError::password_required());
        const std::uint16_t flags = *u16_at(main, 10);
        const std::uint32_t lkey = *u32_at(main, 14);
        // The decryptor is set up from the Table stream as stored, so this must come before that
        // stream is decrypted. Each stream then starts at its own offset: main after its clear
        // bytes, the Table stream after the encryption header, and Data at 0.
        const DocDecryptor decryptor = TRY(setup_decryptor(flags, lkey, table, *password));
        decrypt_doc_stream(decryptor, main, kClearFibBytes);
        decrypt_doc_stream(decryptor, table, decryptor_header_end(decryptor));
        decrypt_doc_stream(decryptor, data, 0);
    }
    return read_clear_streams(main, table, data, summary);
}

namespace {

// The piece table is the one structure that must be present, as every story's positions are
// resolved through it. A FIB without one of the other pairs falls back to a default pair or to no
// entries, but an error from the style sheet or a bin table still fails the whole read.
[[nodiscard]] Result<doc::Document> read_clear_streams(ByteSpan main, ByteSpan table, ByteSpan data,
                                                       const std::optional<std::vector<std::uint8_t>>& summary)
{
    const Fib fib = TRY(parse_fib(main));
    if (fib.fc_lcb.size() < kMinClxWords || fib.pair(FibPair::Clx)->lcb == 0)
        return tl::make_unexpected(DocError::malformed("the FIB has no piece table (Clx)"));
    const FcLcb clx = *fib.pair(FibPair::Clx);
    const PieceTable pieces = TRY(parse_clx(table, clx.fc, clx.lcb));
    const auto font_pair = fib.pair(FibPair::Fonts).value_or(FcLcb{});
    const std::vector<std::string> font_names = read_font_names(table, font_pair.fc, font_pair.lcb);
    const FontNames fonts(font_names.begin(), font_names.end());
    const auto stsh_pair = fib.pair(FibPair::Stsh).value_or(FcLcb{});
    const std::vector<DocStyleRecord> style_records = TRY(read_stsh(table, stsh_pair.fc, stsh_pair.lcb));
    const auto chp_pair = fib.pair(FibPair::CharBins).value_or(FcLcb{});
    const BinTable char_bins = TRY(read_bin_table(table, chp_pair.fc, chp_pair.lcb));
    const auto pap_pair = fib.pair(FibPair::ParaBins).value_or(FcLcb{});
    const BinTable para_bins = TRY(read_bin_table(table, pap_pair.fc, pap_pair.lcb));

    doc::Document document = doc::new_document();
    if (summary) {
        // A summary that does not parse leaves the new document's own properties in place.
        if (auto core = read_summary_info(*summary))
            document.core.make_mut() = std::move(*core);
    }
    document.body.clear();
    // New handles rather than assignments through make_mut(): the handles' constructors are compiled
    // with the model, while assigning a whole style sheet or list table is long inline code.
    document.styles = base::Cow<doc::StyleSheet>(build_doc_style_sheet(style_records, fonts));
    document.numbering = base::Cow<doc::Numbering>(read_doc_lists(table, fib.fc_lcb, fonts));

    const std::vector<DocSection> sections = read_sections(main, table, fib);
    const std::vector<CpRange> header_ranges = read_header_ranges(table, fib);
    const StoryBases bases = story_bases(fib);
    MediaState media;
    // The contexts copied from base_ctx share this count through its pointer, so it limits the
    // text of all stories together and not of each one. A main stream of 10,000 bytes allows
    // 20,000, or kMaxCharBudget if that is less.
    std::uint64_t budget = std::min<std::uint64_t>(2 * std::uint64_t{main.size()}, kMaxCharBudget);
    RevisionMarks revisions(read_revision_authors(table, fib.pair(FibPair::RevisionAuthors).value_or(FcLcb{})));
    const std::vector<StyleListRef> style_lists = style_list_refs(style_records);

    // Holds pointers to locals of this function, so neither it nor its copies may outlive the
    // call. It carries no anchors or notes yet; the text boxes are read with it as it stands,
    // because the anchors need their parts first.
    StoryContext base_ctx;
    base_ctx.main_stream = main;
    base_ctx.data_stream = data;
    base_ctx.pieces = &pieces;
    base_ctx.char_bins = &char_bins;
    base_ctx.para_bins = &para_bins;
    base_ctx.fonts = &fonts;
    base_ctx.styles = &style_records;
    base_ctx.style_lists = &style_lists;
    base_ctx.budget = &budget;
    base_ctx.revisions = &revisions;

    DrawingGroup drawings;
    if (fib.fc_lcb.size() >= kMinDrawingWords) {
        if (auto dgg = table_at(table, *fib.pair(FibPair::DrawingGroup)))
            drawings = read_drawing_group(*dgg);
    }

    // Text boxes, main story first.
    TextBoxMap text_boxes;
    const auto read_boxes = [&](std::optional<FcLcb> at, std::uint32_t bound, std::uint32_t base) {
        for (const TextBoxEntry& entry : read_textbox_entries(table, at)) {
            const auto range = shifted(entry.start, entry.end, bound, base);
            // The first box read for a shape id wins, so a box of the main text is kept over a
            // header box with the same id. Once the document has kMaxParts parts, further boxes
            // are skipped and the read goes on.
            if (!range || document.parts->size() >= kMaxParts || text_boxes.contains(entry.shape_id))
                continue;
            auto blocks = assemble_doc_blocks(assemble_story(base_ctx, range->start, range->end, media));
            const std::uint32_t id = doc::add_part_or_zero(document, doc::PartKind::TextBox, std::move(blocks));
            text_boxes[entry.shape_id] = id;
        }
    };
    read_boxes(fib.fc_lcb.size() >= kMinTextBoxWords ? fib.pair(FibPair::TextBoxes) : std::nullopt, fib.ccp_txbx,
               bases.text_boxes);
    read_boxes(fib.fc_lcb.size() >= kMinHeaderTextBoxWords ? fib.pair(FibPair::HeaderTextBoxes) : std::nullopt,
               fib.ccp_hdr_txbx, bases.header_text_boxes);

    // Needs the finished text_boxes map to tie shapes to their parts. Shapes of the main text have
    // base 0 and those of headers bases.headers, which puts both lists in shared positions before
    // they are merged.
    std::vector<ShapeAnchor> anchors =
        read_shape_anchors(table, fib.pair(FibPair::ShapesMain), 0, drawings, false, text_boxes, main, media);
    auto header_anchors =
        read_shape_anchors(table, fib.pair(FibPair::ShapesHeader), bases.headers, drawings, true, text_boxes, main,
                           media);

    StoryContext header_ctx = base_ctx;
    header_ctx.anchors = merge_shape_anchors(std::move(anchors), std::move(header_anchors));

    // Headers and footers: six stories per section after the six separator stories.
    std::vector<HeaderRef> header_refs;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        for (std::size_t k = 0; k < 6; ++k) {
            // Section 1 (the second) with k 3 gives 6 + 6 + 3 = 15. The ranges count from the
            // start of the header story, so they are shifted before use.
            const std::size_t index = 6 + 6 * s + k;
            if (index >= header_ranges.size())
                break;
            const auto range = shifted(header_ranges[index].start, header_ranges[index].end, fib.ccp_hdd, bases.headers);
            if (!range || document.parts->size() >= kMaxParts)
                continue;
            auto records = assemble_story(header_ctx, range->start, range->end, media);
            drop_closing_mark(records);
            auto blocks = assemble_doc_blocks(std::move(records));
            // A story without content leaves no reference at all, unlike a part that could not be
            // added, which is recorded with id 0.
            if (blocks.empty())
                continue;
            const auto slot = static_cast<HeaderSlot>(k);
            const bool footer = slot == HeaderSlot::EvenFooter || slot == HeaderSlot::OddFooter ||
                                slot == HeaderSlot::FirstFooter;
            auto id = doc::add_part(document, footer ? doc::PartKind::Footer : doc::PartKind::Header, std::move(blocks));
            header_refs.push_back({s, slot, id ? *id : 0});
        }
    }

    // Notes.
    std::vector<NoteRef> notes;
    // A note's text range counts from the start of its own story and is shifted, while ref_cp is
    // passed on as it is, being a position in the main text.
    const auto read_notes = [&](FibPair refs, FibPair texts, std::uint32_t bound, std::uint32_t base, bool endnote) {
        for (const NoteEntry& entry : read_note_entries(table, fib, refs, texts)) {
            const auto range = shifted(entry.start, entry.end, bound, base);
            if (!range)
                continue;
            auto blocks = assemble_doc_blocks(assemble_story(header_ctx, range->start, range->end, media));
            if (blocks.empty() || document.parts->size() >= kMaxParts)
                continue;
            const std::uint32_t id = doc::add_part_or_zero(
                document, endnote ? doc::PartKind::Endnote : doc::PartKind::Footnote, std::move(blocks));
            notes.push_back({entry.ref_cp, endnote, id});
        }
    };
    read_notes(FibPair::FootnoteRefs, FibPair::FootnoteTexts, fib.ccp_ftn, bases.footnotes, false);
    read_notes(FibPair::EndnoteRefs, FibPair::EndnoteTexts, fib.ccp_edn, bases.endnotes, true);
    // The footnotes were collected before the endnotes, so the two runs are merged here by
    // position in the main text. The stable sort keeps a footnote ahead of an endnote at the same
    // position.
    std::stable_sort(notes.begin(), notes.end(), [](const NoteRef& a, const NoteRef& b) { return a.ref_cp < b.ref_cp; });

    // The main text comes last because its context takes the finished notes as well as the
    // anchors, bookmarks and section ends. It draws on whatever the other stories left of the
    // budget.
    StoryContext main_ctx = header_ctx;
    main_ctx.notes = std::move(notes);
    main_ctx.bookmarks = read_bookmarks(table, fib);
    main_ctx.section_ends = section_end_cps(sections);

    std::vector<ParagraphRecord> records = assemble_story(main_ctx, 0, fib.ccp_text, media);

    // Works on the paragraph records, so it has to run before they are moved into blocks for the
    // body.
    place_sections(sections, header_refs, fib.ccp_text, records, document.lastSection);

    // Waits until the last story is assembled, since the anchors and every story add pictures to
    // the same state.
    if (!media.media.empty())
        move_media_into(media, document.media.make_mut());
    if (!revisions.empty())
        document.revisions.make_mut() = revisions.take();
    document.body = assemble_doc_blocks(std::move(records));
    // Runs last, once the body, parts, media and revisions are all in place.
    doc::normalize_document(document);
    return document;
}

}

}
