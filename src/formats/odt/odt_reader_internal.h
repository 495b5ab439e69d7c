#pragma once

// What the units of the ODT body pass share: the pass itself, the records it keeps of open lists,
// tables, frames and tracked changes, and the bounds it reads within. The pass is split by event:
// element starts (odt_content_start.cpp), paragraphs, text and element ends (odt_content_text.cpp),
// tracked changes (odt_content_changes.cpp), the style look-ups (odt_content_styles.cpp), and the
// pass's start and finish with the package entry (odt_reader.cpp). Only the entry sees the flow
// builder and the document model.

#include "base/utf8.h"
#include "formats/flow/flow_model.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"
#include "formats/odt/odt_flow_reader.h"
#include "formats/odt/odt_styles.h"
#include "formats/odt/odt_xml.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::formats::odt::content {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowImage;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRevision;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

inline constexpr std::size_t kMaxDepth = 512;
inline constexpr std::size_t kMaxLists = 64;
inline constexpr std::size_t kMaxOpenTables = 8;
inline constexpr std::size_t kMaxRowCells = 63;
inline constexpr std::size_t kMaxRows = 32767;
inline constexpr std::uint32_t kMaxColSpan = 63;
inline constexpr std::uint32_t kMaxRowSpan = 1000;
inline constexpr std::uint64_t kMaxSpaces = 1000;
inline constexpr std::uint32_t kMaxSectionBreaks = 9999;
inline constexpr std::uint32_t kMaxRegions = 10000;
inline constexpr std::size_t kMaxMarks = 64;
inline constexpr std::size_t kMaxChangeInfoChars = 256;
// Text boxes inside text boxes; deeper ones are skipped.
inline constexpr std::size_t kMaxTextBoxes = 16;

inline constexpr std::u32string_view kParagraphBlanks = U" \t\r\n";
inline const SpanStyle kDefaultSpan{};

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads pictures out of the package, once per path, against one budget for the whole import.
class PictureLoader {
public:
    explicit PictureLoader(const OdtArchive& archive) : m_archive(archive) {}

    base::Bytes load(const std::string& path)
    {
        if (const auto it = m_cache.find(path); it != m_cache.end()) {
            if (!it->second || it->second->size() > m_budget)
                return nullptr;
            m_budget -= it->second->size();
            return it->second;
        }
        base::Bytes result;
        if (m_budget > 0) {
            const auto size = m_archive.entry_size(path);
            if (size && *size <= m_budget) {
                auto bytes = m_archive.read(path, m_budget);
                if (bytes) {
                    m_budget -= bytes->size();
                    result = base::make_bytes(std::move(*bytes));
                } else {
                    m_budget = 0;  // a read that ran past the budget spent it
                }
            }
        }
        m_cache.emplace(path, result);
        return result;
    }

private:
    const OdtArchive& m_archive;
    std::unordered_map<std::string, base::Bytes> m_cache;
    std::uint64_t m_budget = kPictureBudget;
};

struct OpenList {
    std::optional<std::string> style;
    bool item_open = false;
};

struct ListStacks {
    std::vector<OpenList> lists;
    std::vector<bool> item_has_para;
};

struct OpenTable {
    std::vector<FlowRow> rows;
    std::vector<FlowCell> row;
    std::uint32_t covered = 0;
    bool rtl = false;
};

struct Frame {
    base::Bytes picture;
    std::optional<float> width;
    std::optional<float> height;
    std::string alt;
};

enum class RegionKind : std::uint8_t { Unset, Insertion, Deletion, FormatChange };

struct ChangedRegion {
    std::string id;
    std::string author;
    std::string date;
    RegionKind kind = RegionKind::Unset;
    std::uint32_t seq = 0;
    std::vector<FlowBlock> blocks;
};

struct ChangeMark {
    std::string id;
    FlowRevision revision;
};

struct DeletedContent {
    std::size_t containers = 0;
    std::size_t tables = 0;
    std::size_t cells = 0;
    std::size_t saved_lists = 0;
    std::size_t spans = 0;
    std::size_t text_boxes = 0;
    ListStacks lists;  // the stacks of the text around the deletion
    std::vector<ChangeMark> marks;
};

enum class InfoTarget : std::uint8_t { None, Author, Date };

// The state of the text around a text box, put aside while the box is read.
struct TextBoxSave {
    std::optional<FlowPara> paragraph;
    std::vector<FlowBlock> after;
    std::optional<Frame> frame;
    ListStacks lists;
    std::size_t containers = 0;
    bool collecting_alt = false;
    bool continuation = false;
};

using StyleChain = std::vector<const OdtStyle*>;

std::string decode_style_name(std::string_view name);

struct KindMatch {
    ParaKind kind = ParaKind::Normal;
    std::uint8_t level = 0;
};

// What a paragraph takes from its style's chain, worked out once per style name: the styles do
// not change while the body is read.
struct ParaStyleInfo {
    std::optional<KindMatch> kind;
    std::optional<doc::ParaAlign> align;
    bool page_break_before = false;
    bool rule = false;
    SpanStyle base;
    std::optional<bool> rtl;
    std::optional<std::string> master;
    std::optional<OdtPageNumber> number;
    StyleChain chain;
    OdtLook look;  // of the chain: the paragraph's spacing, indents and line height
};

std::uint8_t clamp_heading(std::uint64_t level);

std::optional<KindMatch> kind_of_style_name(std::string_view raw);

void overlay_text_props(const OdtStyle& style, SpanStyle& span);

FlowRevision region_revision(const ChangedRegion& region);

void append_runs(FlowPara& to, const FlowPara& from);

inline bool qualified_prefix(std::string_view name, std::string_view prefix) { return name.starts_with(prefix); }

class ContentPass final : public OdtEventHandler {
public:
    ContentPass(const OdtStyles& styles, const MasterPages& masters, PictureLoader& pictures,
                const doc::SectionProps& initial);

    void on_event(const OdtEvent& event) override;

    OdtReadResult finish(OdtMeta meta);

private:
    // ---- look-ups over the styles ----

    StyleChain style_chain(std::string_view name) const;

    SpanStyle span_props_for_style(std::string_view name, SpanStyle base);

    static std::optional<doc::Rgb> chain_cell_background(const StyleChain& chain);

    static std::optional<bool> chain_rtl(const StyleChain& chain);

    static std::optional<doc::Columns> chain_columns(const StyleChain& chain);

    bool at_top_level() const { return m_containers.size() == 1 && m_tables.empty() && !m_frame; }

    std::optional<doc::SectionProps> master_page_section(const ParaStyleInfo& info) const;

    // ---- state helpers ----

    std::vector<FlowBlock>& current_container();

    SpanStyle current_span_props() const { return m_spans.empty() ? SpanStyle{} : m_spans.back(); }

    const std::optional<FlowRevision> open_insertion() const;

    bool apply_section_break(doc::SectionProps section);

    static ParaStyleInfo para_style_info(const StyleChain& chain);

    const ParaStyleInfo& style_info(std::string_view name);

    void begin_paragraph(std::optional<std::string_view> style_name, bool heading, std::uint8_t outline_level);

    void finish_paragraph();

    void flush_after();

    static bool has_revised_text(const FlowPara& para);

    void emit_paragraph(FlowPara para);

    void ensure_paragraph();

    void append_text(std::string_view text);

    // ---- events ----

    void start(const OdtEvent& event);

    void start_collecting();

    void tracked_change_start(const OdtEvent& event, std::string_view local);

    void open_deleted_content();

    void end_deleted_content();

    void close_changed_region();

    void leave_tracked_area();

    void change_mark(std::vector<ChangeMark>& marks, bool start, std::span<const OdtAttr> attrs);

    void change_point(std::span<const OdtAttr> attrs);

    void insert_deleted_content(std::vector<FlowBlock> blocks, const FlowRevision& revision);

    static std::uint32_t span_attr(std::span<const OdtAttr> attrs, std::string_view name, std::uint32_t cap);

    void dispatch_start(const OdtEvent& event, std::string_view local);

    // A text box's paragraphs follow the paragraph that anchors its frame; that paragraph goes on
    // with its own text after the box.
    void open_text_box();

    void close_text_box();

    void end(const OdtEvent& event);

    void dispatch_end(const OdtEvent& event, std::string_view local);

    void text(std::string_view text);

    const OdtStyles& m_styles;
    const MasterPages& m_masters;
    PictureLoader& m_pictures;

    std::vector<std::vector<FlowBlock>> m_containers;
    std::vector<SpanStyle> m_spans;
    ListStacks m_lists;
    std::vector<ListStacks> m_saved_lists;
    std::vector<OpenTable> m_tables;
    std::vector<FlowCell> m_cells;
    std::optional<FlowPara> m_paragraph;
    std::vector<FlowBlock> m_after;  // text-box content waiting for the open paragraph to end
    std::vector<TextBoxSave> m_text_boxes;
    std::optional<Frame> m_frame;
    bool m_collecting_alt = false;
    bool m_continuation = false;
    bool m_in_body = false;
    std::size_t m_depth = 0;
    std::size_t m_skip = 0;
    doc::SectionProps m_base_section;
    doc::SectionProps m_current_section;
    bool m_section_open = false;
    std::size_t m_section_depth = 0;
    std::uint32_t m_breaks = 0;
    std::size_t m_blocks_at_break = 0;
    std::optional<bool> m_track_changes;

    bool m_in_tracked = false;
    std::optional<ChangedRegion> m_region;
    std::optional<DeletedContent> m_deleted;
    bool m_collecting_info = false;
    std::size_t m_info_depth = 0;
    InfoTarget m_info_target = InfoTarget::None;
    std::uint32_t m_regions_opened = 0;
    std::unordered_map<std::string, ChangedRegion> m_changes;
    std::vector<ChangeMark> m_marks;
    std::unordered_map<std::string, ParaStyleInfo, base::StringHash, std::equal_to<>> m_style_info;
    std::string m_collapsed;  // the text of one event with its white space collapsed
};

}
