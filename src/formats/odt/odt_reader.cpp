#include "formats/odt/odt_reader.h"

#include "base/utf8.h"
#include "formats/flow/builder.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"
#include "formats/odt/odt_styles.h"
#include "formats/odt/odt_xml.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace calvera::formats::odt {

namespace {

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

constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kMaxLists = 64;
constexpr std::size_t kMaxOpenTables = 8;
constexpr std::size_t kMaxRowCells = 63;
constexpr std::size_t kMaxRows = 32767;
constexpr std::uint32_t kMaxColSpan = 63;
constexpr std::uint32_t kMaxRowSpan = 1000;
constexpr std::uint64_t kMaxSpaces = 1000;
constexpr std::uint32_t kMaxSectionBreaks = 9999;
constexpr std::size_t kMaxChain = 16;
constexpr std::uint32_t kMaxRegions = 10000;
constexpr std::size_t kMaxMarks = 64;
constexpr std::size_t kMaxChangeInfoChars = 256;
// Text boxes inside text boxes; deeper ones are skipped.
constexpr std::size_t kMaxTextBoxes = 16;

constexpr std::u32string_view kParagraphBlanks = U" \t\r\n";
const SpanStyle kDefaultSpan{};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

std::string decode_style_name(std::string_view name)
{
    std::string lower = base::to_ascii_lower(name);
    std::string out;
    out.reserve(lower.size());
    for (std::size_t i = 0; i < lower.size();) {
        if (lower.compare(i, 4, "_20_") == 0) {
            out += ' ';
            i += 4;
        } else {
            out += lower[i++];
        }
    }
    return out;
}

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
};

std::uint8_t clamp_heading(std::uint64_t level)
{
    return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(level, 1, flow::kMaxHeadingLevel));
}

std::optional<KindMatch> kind_of_style_name(std::string_view raw)
{
    const std::string name = decode_style_name(raw);
    if (name.starts_with("heading ")) {
        const auto n = parse_unsigned(base::trim_whitespace(std::string_view(name).substr(8)), 255);
        if (!n)
            return std::nullopt;
        return KindMatch{ParaKind::Heading, clamp_heading(*n)};
    }
    if (name == "title")
        return KindMatch{ParaKind::Title, 0};
    if (name == "quote" || name == "quotations")
        return KindMatch{ParaKind::Quote, 0};
    if (name == "code" || name == "source text" || name == "preformatted text")
        return KindMatch{ParaKind::Code, 0};
    return std::nullopt;
}

void overlay_text_props(const OdtStyle& style, SpanStyle& span)
{
    if (style.font_family)
        span.font = *style.font_family;
    if (style.font_size)
        span.size = style.font_size;
    if (style.color)
        span.color = style.color;
    if (style.background)
        span.background = style.background;
    const std::pair<const std::optional<bool>*, bool*> flags[] = {
        {&style.bold, &span.bold},           {&style.italic, &span.italic},
        {&style.underline, &span.underline}, {&style.strike, &span.strike},
        {&style.monospace, &span.code},      {&style.superscript, &span.superscript},
        {&style.subscript, &span.subscript},
    };
    for (const auto& [from, to] : flags)
        if (*from)
            *to = **from;
}

FlowRevision region_revision(const ChangedRegion& region)
{
    FlowRevision revision;
    revision.author = std::string(base::trim_whitespace(region.author));
    revision.date = std::string(base::trim_whitespace(region.date));
    revision.source_id = region.seq;
    return revision;
}

void append_runs(FlowPara& to, const FlowPara& from)
{
    for (const FlowInline& item : from.inlines) {
        if (const auto* span = std::get_if<FlowSpan>(&item.value))
            flow::push_text_run(to.inlines, span->text, span->style);
        else
            to.inlines.push_back(item);
    }
}

bool qualified_prefix(std::string_view name, std::string_view prefix) { return name.starts_with(prefix); }

class ContentPass final : public OdtEventHandler {
public:
    ContentPass(const OdtStyles& styles, const MasterPages& masters, PictureLoader& pictures,
                const doc::SectionProps& initial)
        : m_styles(styles), m_masters(masters), m_pictures(pictures), m_base_section(initial),
          m_current_section(initial)
    {
        m_containers.emplace_back();
    }

    void on_event(const OdtEvent& event) override
    {
        switch (event.kind) {
        case OdtEventKind::Start:
            start(event);
            break;
        case OdtEventKind::End:
            end(event);
            break;
        case OdtEventKind::Text:
            text(event.text);
            break;
        }
    }

    OdtReadResult finish(OdtMeta meta)
    {
        finish_paragraph();
        while (m_containers.size() > 1) {
            auto top = std::move(m_containers.back());
            m_containers.pop_back();
            for (auto& block : top)
                m_containers.back().push_back(std::move(block));
        }
        std::vector<FlowBlock> blocks = m_containers.empty() ? std::vector<FlowBlock>{} : std::move(m_containers[0]);
        for (OpenTable& table : m_tables) {
            if (table.rows.empty())
                continue;
            FlowTable out;
            out.rows = std::move(table.rows);
            out.rtl = table.rtl;
            blocks.emplace_back(std::move(out));
        }
        OdtReadResult result;
        result.final_section = m_current_section;
        if (!blocks.empty() && blocks.size() <= m_blocks_at_break) {
            if (FlowPara* last = blocks.back().para(); last && last->section) {
                result.final_section = std::move(*last->section);
                last->section.reset();
            }
        }
        if (blocks.empty())
            blocks.emplace_back(FlowPara{});
        result.blocks = std::move(blocks);
        result.meta = std::move(meta);
        result.track_changes = m_track_changes;
        return result;
    }

private:
    // ---- look-ups over the styles ----

    StyleChain style_chain(std::string_view name) const
    {
        StyleChain chain;
        std::string_view key = name;
        for (;;) {
            const auto it = m_styles.styles.find(key);
            if (it == m_styles.styles.end())
                break;
            chain.push_back(&it->second);
            const OdtStyle& style = it->second;
            if (!style.parent || chain.size() >= kMaxChain)
                break;
            const bool seen = std::any_of(chain.begin(), chain.end(),
                                          [&](const OdtStyle* s) { return s->name == *style.parent; });
            if (seen)
                break;
            key = *style.parent;
        }
        return chain;
    }

    SpanStyle span_props_for_style(std::string_view name, SpanStyle base)
    {
        const StyleChain& chain = style_info(name).chain;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            overlay_text_props(**it, base);
        return base;
    }

    static std::optional<doc::Rgb> chain_cell_background(const StyleChain& chain)
    {
        for (const OdtStyle* style : chain)
            if (style->cell_shading)
                return style->cell_shading;
        return std::nullopt;
    }

    static std::optional<bool> chain_rtl(const StyleChain& chain)
    {
        for (const OdtStyle* style : chain)
            if (style->rtl)
                return style->rtl;
        return std::nullopt;
    }

    static std::optional<doc::Columns> chain_columns(const StyleChain& chain)
    {
        for (const OdtStyle* style : chain)
            if (style->columns)
                return style->columns;
        return std::nullopt;
    }

    bool at_top_level() const { return m_containers.size() == 1 && m_tables.empty() && !m_frame; }

    std::optional<doc::SectionProps> master_page_section(const ParaStyleInfo& info) const
    {
        if (!at_top_level())
            return std::nullopt;
        if (!info.master || info.master->empty())
            return std::nullopt;
        const auto it = m_masters.find(*info.master);
        if (it == m_masters.end())
            return std::nullopt;
        doc::SectionProps section = it->second;
        section.pageNumStart = info.number ? info.number->number : std::nullopt;
        section.pageNumSet = section.pageNumStart.has_value();
        return section;
    }

    // ---- state helpers ----

    std::vector<FlowBlock>& current_container()
    {
        if (m_containers.empty())
            m_containers.emplace_back();
        return m_containers.back();
    }

    SpanStyle current_span_props() const { return m_spans.empty() ? SpanStyle{} : m_spans.back(); }

    const std::optional<FlowRevision> open_insertion() const
    {
        const auto& marks = m_deleted ? m_deleted->marks : m_marks;
        if (marks.empty())
            return std::nullopt;
        return marks.back().revision;
    }

    bool apply_section_break(doc::SectionProps section)
    {
        if (!at_top_level())
            return false;
        auto& body = m_containers[0];
        if (body.size() <= m_blocks_at_break) {
            if (m_current_section.pageNumStart && !section.pageNumStart) {
                section.pageNumStart = m_current_section.pageNumStart;
                section.pageNumSet = true;
            }
            m_current_section = std::move(section);
            return m_breaks > 0;
        }
        if (m_breaks >= kMaxSectionBreaks)
            return false;
        const FlowPara* last = body.back().para();
        if (!last || last->section)
            body.emplace_back(FlowPara{});
        body.back().para()->section = m_current_section;
        m_current_section = std::move(section);
        m_blocks_at_break = body.size();
        ++m_breaks;
        return true;
    }

    static ParaStyleInfo para_style_info(const StyleChain& chain)
    {
        ParaStyleInfo info;
        std::size_t found = chain.size();
        for (std::size_t i = 0; i < chain.size() && !info.kind; ++i) {
            const OdtStyle& style = *chain[i];
            info.kind = kind_of_style_name(style.display_name ? *style.display_name : style.name);
            if (!info.kind)
                info.kind = kind_of_style_name(style.name);
            if (!info.kind && style.outline_level && *style.outline_level >= 1 && *style.outline_level <= 10)
                info.kind = KindMatch{ParaKind::Heading, clamp_heading(*style.outline_level)};
            if (info.kind)
                found = i;
        }
        for (const OdtStyle* style : chain)
            if (style->align) {
                info.align = style->align;
                break;
            }
        for (const OdtStyle* style : chain) {
            if (!style->automatic)
                break;
            if (style->page_break_before) {
                info.page_break_before = true;
                break;
            }
        }
        info.rule = std::any_of(chain.begin(), chain.end(), [](const OdtStyle* s) { return s->border_bottom; });
        for (std::size_t i = found; i-- > 0;) {
            const OdtStyle& style = *chain[i];
            if (style.name == "Standard" && !style.automatic)
                continue;
            overlay_text_props(style, info.base);
        }
        info.rtl = chain_rtl(chain);
        for (const OdtStyle* style : chain)
            if (style->master_page) {
                info.master = style->master_page;
                break;
            }
        for (const OdtStyle* style : chain)
            if (style->page_number) {
                info.number = style->page_number;
                break;
            }
        return info;
    }

    const ParaStyleInfo& style_info(std::string_view name)
    {
        if (const auto it = m_style_info.find(name); it != m_style_info.end())
            return it->second;
        StyleChain chain = style_chain(name);
        ParaStyleInfo info = para_style_info(chain);
        info.chain = std::move(chain);
        return m_style_info.emplace(std::string(name), std::move(info)).first->second;
    }

    void begin_paragraph(std::optional<std::string_view> style_name, bool heading, std::uint8_t outline_level)
    {
        finish_paragraph();
        static const ParaStyleInfo kUnstyled;
        const ParaStyleInfo& info = style_name ? style_info(*style_name) : kUnstyled;
        FlowPara para;
        if (info.kind) {
            para.kind = info.kind->kind;
            para.heading_level = info.kind->level;
        }
        para.align = info.align;
        para.page_break_before = info.page_break_before;
        const bool rule = info.rule;
        SpanStyle base = info.base;

        if (style_name)
            if (auto section = master_page_section(info))
                if (apply_section_break(std::move(*section)))
                    para.page_break_before = false;
        if (heading) {
            para.kind = ParaKind::Heading;
            para.heading_level = clamp_heading(outline_level);
        }
        if (info.rtl)
            para.rtl = info.rtl;
        else if (m_current_section.rtl)
            para.rtl = true;
        if (rule && para.kind == ParaKind::Normal)
            para.kind = ParaKind::Rule;

        m_continuation = false;
        if (!m_lists.lists.empty() && m_lists.lists.back().item_open) {
            para.list_level = static_cast<std::uint8_t>(std::min<std::size_t>(m_lists.lists.size() - 1, 8));
            para.list = ListKind::Bullet;
            for (auto it = m_lists.lists.rbegin(); it != m_lists.lists.rend(); ++it) {
                if (!it->style)
                    continue;
                if (const auto ls = m_styles.list_styles.find(*it->style); ls != m_styles.list_styles.end()) {
                    const std::size_t level = std::min<std::size_t>(para.list_level, 9);
                    para.list = ls->second.numbered[level] ? ListKind::Ordered : ListKind::Bullet;
                }
                break;
            }
            m_continuation = m_lists.item_has_para.back();
            m_lists.item_has_para.back() = true;
        }
        m_spans.push_back(std::move(base));
        m_paragraph = std::move(para);
    }

    void finish_paragraph()
    {
        if (!m_paragraph)
            return;
        FlowPara para = std::move(*m_paragraph);
        m_paragraph.reset();
        if (!m_spans.empty())
            m_spans.pop_back();
        if (!para.mark_ins)
            if (auto revision = open_insertion())
                para.mark_ins = std::move(*revision);
        emit_paragraph(std::move(para));
        flush_after();
    }

    void flush_after()
    {
        if (m_after.empty())
            return;
        auto after = std::move(m_after);
        m_after.clear();
        auto& container = current_container();
        for (auto& block : after)
            container.push_back(std::move(block));
    }

    static bool has_revised_text(const FlowPara& para)
    {
        return std::any_of(para.inlines.begin(), para.inlines.end(), [](const FlowInline& item) {
            const auto* span = std::get_if<FlowSpan>(&item.value);
            return span && (span->style.ins || span->style.del);
        });
    }

    void emit_paragraph(FlowPara para)
    {
        if (!m_deleted && !para.mark_ins && !para.mark_del && !has_revised_text(para) && para.kind != ParaKind::Code)
            flow::trim_para_edges(para, kParagraphBlanks, kParagraphBlanks);
        if (para.kind == ParaKind::Heading || para.kind == ParaKind::Title || para.kind == ParaKind::Code) {
            for (FlowInline& item : para.inlines) {
                auto* span = std::get_if<FlowSpan>(&item.value);
                if (!span)
                    continue;
                span->style.size.reset();
                if (para.kind == ParaKind::Code) {
                    span->style.font.reset();
                    span->style.code = false;
                }
            }
        }
        if (para.kind == ParaKind::Rule) {
            const bool content = std::any_of(para.inlines.begin(), para.inlines.end(), [](const FlowInline& item) {
                const auto* span = std::get_if<FlowSpan>(&item.value);
                return !span || !span->text.empty();
            });
            if (content)
                para.kind = ParaKind::Normal;
        }
        const bool continuation = m_continuation;
        m_continuation = false;
        auto& container = current_container();
        if (continuation && para.list != ListKind::None && !container.empty()) {
            FlowPara* last = container.back().para();
            if (last && last->list != ListKind::None && last->list_level == para.list_level) {
                flow::push_text_run(last->inlines, "\n", SpanStyle{});
                for (FlowInline& item : para.inlines)
                    last->inlines.push_back(std::move(item));
                return;
            }
        }
        container.emplace_back(std::move(para));
    }

    void ensure_paragraph()
    {
        if (!m_paragraph)
            begin_paragraph(std::nullopt, false, 0);
    }

    void append_text(std::string_view text)
    {
        if (!m_paragraph) {
            if (base::trim_whitespace(text).empty())
                return;
            begin_paragraph(std::nullopt, false, 0);
        }
        const auto& marks = m_deleted ? m_deleted->marks : m_marks;
        if (marks.empty()) {
            // The common case takes the span properties in place rather than copying them.
            flow::push_text_run(m_paragraph->inlines, text, m_spans.empty() ? kDefaultSpan : m_spans.back());
            return;
        }
        SpanStyle style = current_span_props();
        style.ins = marks.back().revision;
        flow::push_text_run(m_paragraph->inlines, text, style);
    }

    // ---- events ----

    void start(const OdtEvent& event)
    {
        if (m_depth >= kMaxDepth) {
            ++m_depth;
            return;
        }
        ++m_depth;
        if (event.name == "office:text") {
            m_in_body = true;
            return;
        }
        if (m_skip > 0) {
            ++m_skip;
            return;
        }
        if (!m_in_body)
            return;
        const std::string_view local = local_name(event.name);
        if (m_collecting_info) {
            if (local == "creator")
                m_info_target = InfoTarget::Author;
            else if (local == "date")
                m_info_target = InfoTarget::Date;
            else
                m_info_target = InfoTarget::None;
            return;
        }
        if (m_in_tracked) {
            if (!m_deleted) {
                tracked_change_start(event, local);
                return;
            }
            if (local == "change-start" || local == "change-end") {
                change_mark(m_deleted->marks, local == "change-start", event.attrs);
                return;
            }
            if (local == "change" || local == "deletion" || local == "insertion" || local == "format-change" ||
                local == "changed-region" || local == "tracked-changes") {
                m_skip = 1;
                return;
            }
            if (local == "change-info") {
                if (m_region)
                    start_collecting();
                return;
            }
        }
        dispatch_start(event, local);
    }

    void start_collecting()
    {
        m_collecting_info = true;
        m_info_depth = m_depth;
        m_info_target = InfoTarget::None;
    }

    void tracked_change_start(const OdtEvent& event, std::string_view local)
    {
        if (local == "changed-region") {
            if (!m_region && m_regions_opened < kMaxRegions) {
                ChangedRegion region;
                if (const auto id = find_attr(event.attrs, "text:id"))
                    region.id = std::string(*id);
                region.seq = m_regions_opened++;
                m_region = std::move(region);
                return;
            }
        } else if (local == "insertion" || local == "format-change" || local == "deletion") {
            if (m_region && m_region->kind == RegionKind::Unset) {
                if (local == "insertion") {
                    m_region->kind = RegionKind::Insertion;
                } else if (local == "format-change") {
                    m_region->kind = RegionKind::FormatChange;
                } else {
                    m_region->kind = RegionKind::Deletion;
                    open_deleted_content();
                }
                return;
            }
        } else if (local == "change-info") {
            if (m_region) {
                start_collecting();
                return;
            }
        }
        m_skip = 1;
    }

    void open_deleted_content()
    {
        m_containers.emplace_back();
        DeletedContent deleted;
        deleted.containers = m_containers.size();
        deleted.tables = m_tables.size();
        deleted.cells = m_cells.size();
        deleted.saved_lists = m_saved_lists.size();
        deleted.spans = m_spans.size();
        deleted.text_boxes = m_text_boxes.size();
        deleted.lists = std::move(m_lists);
        m_lists = ListStacks{};
        m_deleted = std::move(deleted);
    }

    void end_deleted_content()
    {
        finish_paragraph();
        DeletedContent deleted = std::move(*m_deleted);
        m_deleted.reset();
        std::vector<FlowBlock> joined;
        const std::size_t from = deleted.containers == 0 ? 0 : deleted.containers - 1;
        for (std::size_t i = from; i < m_containers.size(); ++i)
            for (auto& block : m_containers[i])
                joined.push_back(std::move(block));
        if (from < m_containers.size())
            m_containers.resize(from);
        if (m_containers.empty())
            m_containers.emplace_back();
        if (m_tables.size() > deleted.tables)
            m_tables.resize(deleted.tables);
        if (m_cells.size() > deleted.cells)
            m_cells.resize(deleted.cells);
        if (m_saved_lists.size() > deleted.saved_lists)
            m_saved_lists.resize(deleted.saved_lists);
        if (m_spans.size() > deleted.spans)
            m_spans.resize(deleted.spans);
        if (m_text_boxes.size() > deleted.text_boxes)
            m_text_boxes.resize(deleted.text_boxes);
        m_lists = std::move(deleted.lists);
        m_frame.reset();
        m_collecting_alt = false;
        m_continuation = false;
        if (m_region)
            m_region->blocks = std::move(joined);
    }

    void close_changed_region()
    {
        if (!m_region)
            return;
        ChangedRegion region = std::move(*m_region);
        m_region.reset();
        if (region.kind == RegionKind::Unset)
            return;
        std::string key = region.id;
        m_changes.insert_or_assign(std::move(key), std::move(region));
    }

    void leave_tracked_area()
    {
        if (m_deleted)
            end_deleted_content();
        m_in_tracked = false;
        m_region.reset();
    }

    void change_mark(std::vector<ChangeMark>& marks, bool start, std::span<const OdtAttr> attrs)
    {
        const auto id = find_attr(attrs, "text:change-id");
        if (!id)
            return;
        if (start) {
            const auto it = m_changes.find(std::string(*id));
            if (it == m_changes.end() || it->second.kind != RegionKind::Insertion || marks.size() >= kMaxMarks)
                return;
            if (std::any_of(marks.begin(), marks.end(), [&](const ChangeMark& m) { return m.id == *id; }))
                return;
            marks.push_back({std::string(*id), region_revision(it->second)});
        } else {
            const auto it = std::find_if(marks.begin(), marks.end(), [&](const ChangeMark& m) { return m.id == *id; });
            if (it != marks.end())
                marks.erase(it);
        }
    }

    void change_point(std::span<const OdtAttr> attrs)
    {
        const auto id = find_attr(attrs, "text:change-id");
        if (!id)
            return;
        const auto it = m_changes.find(std::string(*id));
        if (it == m_changes.end() || it->second.kind != RegionKind::Deletion)
            return;
        ChangedRegion region = std::move(it->second);
        m_changes.erase(it);
        insert_deleted_content(std::move(region.blocks), region_revision(region));
    }

    void insert_deleted_content(std::vector<FlowBlock> blocks, const FlowRevision& revision)
    {
        std::vector<FlowPara> deleted;
        for (FlowBlock& block : blocks) {
            FlowPara* para = block.para();
            if (!para)
                continue;
            std::vector<FlowInline> kept;
            for (FlowInline& item : para->inlines) {
                if (auto* span = std::get_if<FlowSpan>(&item.value)) {
                    span->style.del = revision;
                    kept.push_back(std::move(item));
                } else if (std::holds_alternative<FlowInline::Bookmark>(item.value)) {
                    kept.push_back(std::move(item));
                }
            }
            para->inlines = std::move(kept);
            deleted.push_back(std::move(*para));
        }
        if (deleted.empty())
            return;
        if (!m_paragraph) {
            m_continuation = false;
            for (FlowPara& para : deleted) {
                para.mark_del = revision;
                emit_paragraph(std::move(para));
            }
            return;
        }
        if (deleted.size() == 1) {
            append_runs(*m_paragraph, deleted[0]);
            return;
        }
        FlowPara p = std::move(*m_paragraph);
        m_paragraph.reset();
        append_runs(p, deleted[0]);
        p.mark_ins = deleted[0].mark_ins;
        p.mark_del = revision;
        const ListKind list = p.list;
        const std::uint8_t level = p.list_level;
        const auto align = p.align;
        emit_paragraph(std::move(p));
        flush_after();
        for (std::size_t i = 1; i + 1 < deleted.size(); ++i) {
            deleted[i].mark_del = revision;
            emit_paragraph(std::move(deleted[i]));
        }
        const FlowPara& last = deleted.back();
        FlowPara q;
        q.list = list;
        q.list_level = level;
        q.kind = last.kind;
        q.heading_level = last.heading_level;
        q.align = last.align ? last.align : align;
        append_runs(q, last);
        m_paragraph = std::move(q);
    }

    static std::uint32_t span_attr(std::span<const OdtAttr> attrs, std::string_view name, std::uint32_t cap)
    {
        const auto value = find_attr(attrs, name);
        if (!value)
            return 1;
        const auto n = parse_unsigned(*value, UINT32_MAX);
        if (!n || *n == 0)
            return 1;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, cap));
    }

    void dispatch_start(const OdtEvent& event, std::string_view local)
    {
        const auto& attrs = event.attrs;
        if (local == "p" || local == "h") {
            if (m_collecting_alt)
                return;
            std::uint8_t level = 1;
            if (local == "h")
                if (const auto v = find_attr(attrs, "text:outline-level"))
                    level = static_cast<std::uint8_t>(parse_unsigned(*v, 255).value_or(1));
            begin_paragraph(find_attr(attrs, "text:style-name"), local == "h", level);
        } else if (local == "span" || local == "a") {
            SpanStyle base = current_span_props();
            if (local == "a")
                if (const auto href = find_attr(attrs, "xlink:href"); href && !href->empty())
                    base.link = *href;
            if (const auto style = find_attr(attrs, "text:style-name"))
                base = span_props_for_style(*style, std::move(base));
            m_spans.push_back(std::move(base));
        } else if (local == "s") {
            std::uint64_t n = 1;
            if (const auto v = find_attr(attrs, "text:c"))
                if (const auto c = parse_unsigned(*v, UINT64_MAX); c && *c > 0)
                    n = std::min(*c, kMaxSpaces);
            append_text(std::string(static_cast<std::size_t>(n), ' '));
        } else if (local == "tab") {
            append_text("\t");
        } else if (local == "line-break") {
            append_text("\n");
        } else if (local == "bookmark" || local == "bookmark-start") {
            if (const auto name = find_attr(attrs, "text:name")) {
                ensure_paragraph();
                m_paragraph->inlines.push_back(FlowInline{FlowInline::Bookmark{std::string(*name)}});
            }
        } else if (local == "list") {
            finish_paragraph();
            if (m_lists.lists.size() >= kMaxLists) {
                m_skip = 1;
                return;
            }
            OpenList list;
            if (const auto style = find_attr(attrs, "text:style-name"))
                list.style = std::string(*style);
            m_lists.lists.push_back(std::move(list));
            m_lists.item_has_para.push_back(false);
        } else if (local == "list-item" || local == "list-header") {
            if (!m_lists.lists.empty()) {
                m_lists.lists.back().item_open = true;
                m_lists.item_has_para.back() = false;
            }
        } else if (local == "table" && qualified_prefix(event.name, "table:")) {
            finish_paragraph();
            std::optional<bool> rtl;
            if (const auto style = find_attr(attrs, "table:style-name")) {
                const ParaStyleInfo& info = style_info(*style);
                if (auto section = master_page_section(info))
                    apply_section_break(std::move(*section));
                rtl = info.rtl;
            }
            if (m_tables.size() >= kMaxOpenTables) {
                m_skip = 1;
                return;
            }
            OpenTable table;
            table.rtl = rtl.value_or(m_current_section.rtl);
            m_tables.push_back(std::move(table));
        } else if (local == "table-row") {
            if (!m_tables.empty()) {
                m_tables.back().row.clear();
                m_tables.back().covered = 0;
            }
        } else if (local == "table-cell") {
            finish_paragraph();
            FlowCell cell;
            cell.col_span = span_attr(attrs, "table:number-columns-spanned", kMaxColSpan);
            cell.row_span = span_attr(attrs, "table:number-rows-spanned", kMaxRowSpan);
            if (const auto style = find_attr(attrs, "table:style-name"))
                cell.shading = chain_cell_background(style_info(*style).chain);
            if (!m_tables.empty())
                m_tables.back().covered = cell.col_span - 1;
            m_cells.push_back(std::move(cell));
            m_containers.emplace_back();
            m_saved_lists.push_back(std::move(m_lists));
            m_lists = ListStacks{};
        } else if (local == "covered-table-cell") {
            if (m_tables.empty())
                return;
            OpenTable& table = m_tables.back();
            if (table.covered > 0) {
                --table.covered;
            } else if (table.row.size() < kMaxRowCells) {
                FlowCell cell;
                cell.merged = true;
                table.row.push_back(std::move(cell));
            }
        } else if (local == "frame") {
            Frame frame;
            if (const auto v = find_attr(attrs, "svg:width"))
                frame.width = parse_odf_length(*v);
            if (const auto v = find_attr(attrs, "svg:height"))
                frame.height = parse_odf_length(*v);
            m_frame = std::move(frame);
        } else if (local == "image") {
            const auto href = find_attr(attrs, "xlink:href");
            if (!href || !m_frame || m_frame->picture)
                return;
            std::string_view path = *href;
            while (path.starts_with("./"))
                path.remove_prefix(2);
            m_frame->picture = m_pictures.load(std::string(path));
        } else if (local == "title" || local == "desc") {
            if (m_frame)
                m_collecting_alt = true;
        } else if (local == "section" && qualified_prefix(event.name, "text:")) {
            finish_paragraph();
            if (m_section_open || !at_top_level())
                return;
            const auto style = find_attr(attrs, "text:style-name");
            if (!style)
                return;
            const auto columns = chain_columns(style_info(*style).chain);
            if (!columns || columns->count <= 1)
                return;
            doc::SectionProps section = m_base_section;
            section.columns = *columns;
            section.pageNumStart.reset();
            section.pageNumSet = false;
            section.start = doc::SectionStart::Continuous;
            apply_section_break(std::move(section));
            m_section_open = true;
            m_section_depth = m_depth;
        } else if (local == "tracked-changes") {
            if (m_paragraph || !m_tables.empty() || !m_cells.empty() || m_frame) {
                m_skip = 1;
                return;
            }
            m_in_tracked = true;
            const auto flag = find_attr(attrs, "text:track-changes");
            m_track_changes = !(flag && *flag == "false");
        } else if (local == "change-start" || local == "change-end") {
            change_mark(m_marks, local == "change-start", attrs);
        } else if (local == "change") {
            change_point(attrs);
        } else if (local == "text-box") {
            open_text_box();
        } else if (local == "note" || local == "annotation" || local == "forms" || local == "sequence-decls" ||
                   local == "variable-decls" || local == "user-field-decls" || local == "index-title-template" ||
                   local == "table-of-content-source") {
            m_skip = 1;
        } else if (qualified_prefix(event.name, "draw:") &&
                   (local == "rect" || local == "line" || local == "path" || local == "circle" ||
                    local == "polygon" || local == "polyline" || local == "ellipse" || local == "caption" ||
                    local == "measure" || local == "connector" || local == "custom-shape" ||
                    local == "regular-polygon")) {
            m_skip = 1;
        }
    }

    // A text box's paragraphs follow the paragraph that anchors its frame; that paragraph goes on
    // with its own text after the box.
    void open_text_box()
    {
        if (m_text_boxes.size() >= kMaxTextBoxes) {
            m_skip = 1;
            return;
        }
        TextBoxSave save;
        save.paragraph = std::move(m_paragraph);
        m_paragraph.reset();
        save.after = std::move(m_after);
        m_after.clear();
        save.frame = std::move(m_frame);
        m_frame.reset();
        save.lists = std::move(m_lists);
        m_lists = ListStacks{};
        save.collecting_alt = m_collecting_alt;
        save.continuation = m_continuation;
        m_collecting_alt = false;
        m_continuation = false;
        m_containers.emplace_back();
        save.containers = m_containers.size();
        m_text_boxes.push_back(std::move(save));
    }

    void close_text_box()
    {
        finish_paragraph();
        TextBoxSave save = std::move(m_text_boxes.back());
        m_text_boxes.pop_back();
        std::vector<FlowBlock> blocks;
        const std::size_t from = save.containers == 0 ? 0 : save.containers - 1;
        for (std::size_t i = from; i < m_containers.size(); ++i)
            for (auto& block : m_containers[i])
                blocks.push_back(std::move(block));
        if (from < m_containers.size())
            m_containers.resize(from);
        if (m_containers.empty())
            m_containers.emplace_back();
        m_frame = std::move(save.frame);
        m_lists = std::move(save.lists);
        m_collecting_alt = save.collecting_alt;
        m_continuation = save.continuation;
        m_after = std::move(save.after);
        if (save.paragraph) {
            m_paragraph = std::move(save.paragraph);
            for (auto& block : blocks)
                m_after.push_back(std::move(block));
        } else {
            auto& container = current_container();
            for (auto& block : blocks)
                container.push_back(std::move(block));
        }
    }

    void end(const OdtEvent& event)
    {
        if (m_depth > kMaxDepth) {
            --m_depth;
            return;
        }
        if (m_depth > 0)
            --m_depth;
        if (event.name == "office:text") {
            if (m_deleted)
                end_deleted_content();
            m_in_tracked = false;
            m_region.reset();
            m_collecting_info = false;
            finish_paragraph();
            m_in_body = false;
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (!m_in_body)
            return;
        const std::string_view local = local_name(event.name);
        if (m_collecting_info) {
            m_info_target = InfoTarget::None;
            if (m_depth < m_info_depth)
                m_collecting_info = false;
            return;
        }
        if (m_in_tracked) {
            if (local == "deletion") {
                if (m_deleted)
                    end_deleted_content();
                return;
            }
            if (local == "changed-region") {
                if (m_deleted)
                    end_deleted_content();
                close_changed_region();
                return;
            }
            if (local == "tracked-changes") {
                leave_tracked_area();
                return;
            }
            if (!m_deleted)
                return;
        }
        dispatch_end(event, local);
    }

    void dispatch_end(const OdtEvent& event, std::string_view local)
    {
        if (local == "p" || local == "h") {
            if (!m_collecting_alt)
                finish_paragraph();
        } else if (local == "span" || local == "a") {
            if (m_spans.size() > (m_paragraph ? 1u : 0u))
                m_spans.pop_back();
        } else if (local == "list") {
            finish_paragraph();
            if (!m_lists.lists.empty())
                m_lists.lists.pop_back();
            if (!m_lists.item_has_para.empty())
                m_lists.item_has_para.pop_back();
        } else if (local == "list-item" || local == "list-header") {
            finish_paragraph();
            if (!m_lists.lists.empty())
                m_lists.lists.back().item_open = false;
        } else if (local == "desc" || local == "title") {
            m_collecting_alt = false;
        } else if (local == "frame") {
            if (!m_frame)
                return;
            Frame frame = std::move(*m_frame);
            m_frame.reset();
            if (!frame.picture)
                return;
            auto image = flow::image_from_shared_bytes(std::move(frame.picture), frame.width, frame.height,
                                                       base::trim_whitespace(frame.alt));
            if (!image)
                return;
            ensure_paragraph();
            m_paragraph->inlines.push_back(FlowInline{std::move(*image)});
        } else if (local == "table" && qualified_prefix(event.name, "table:")) {
            finish_paragraph();
            if (m_tables.empty())
                return;
            OpenTable table = std::move(m_tables.back());
            m_tables.pop_back();
            if (table.rows.empty())
                return;
            FlowTable out;
            out.rows = std::move(table.rows);
            out.rtl = table.rtl;
            current_container().emplace_back(std::move(out));
        } else if (local == "table-row") {
            if (m_tables.empty())
                return;
            OpenTable& table = m_tables.back();
            std::vector<FlowCell> row = std::move(table.row);
            table.row.clear();
            if (!row.empty() && table.rows.size() < kMaxRows)
                table.rows.push_back(FlowRow{std::move(row)});
        } else if (local == "table-cell") {
            finish_paragraph();
            std::vector<FlowBlock> blocks;
            if (m_containers.size() > 1) {
                blocks = std::move(m_containers.back());
                m_containers.pop_back();
            }
            if (!m_saved_lists.empty()) {
                m_lists = std::move(m_saved_lists.back());
                m_saved_lists.pop_back();
            } else {
                m_lists = ListStacks{};
            }
            FlowCell cell;
            if (!m_cells.empty()) {
                cell = std::move(m_cells.back());
                m_cells.pop_back();
            }
            cell.blocks = std::move(blocks);
            if (!m_tables.empty() && m_tables.back().row.size() < kMaxRowCells)
                m_tables.back().row.push_back(std::move(cell));
        } else if (local == "table-header-rows") {
            if (m_tables.empty())
                return;
            for (FlowRow& row : m_tables.back().rows)
                for (FlowCell& cell : row.cells)
                    cell.header = true;
        } else if (local == "section" && qualified_prefix(event.name, "text:")) {
            if (!m_section_open || m_section_depth != m_depth + 1)
                return;
            finish_paragraph();
            m_section_open = false;
            doc::SectionProps section = m_base_section;
            section.start = doc::SectionStart::Continuous;
            section.pageNumStart.reset();
            section.pageNumSet = false;
            apply_section_break(std::move(section));
        } else if (local == "text-box") {
            if (!m_text_boxes.empty())
                close_text_box();
        }
    }

    void text(std::string_view text)
    {
        if (m_skip > 0 || !m_in_body)
            return;
        if (m_collecting_info) {
            if (!m_region || m_info_target == InfoTarget::None)
                return;
            std::string& field = m_info_target == InfoTarget::Author ? m_region->author : m_region->date;
            const std::size_t have = base::utf8::scalar_count(field);
            if (have < kMaxChangeInfoChars)
                field += base::utf8::take_chars(text, kMaxChangeInfoChars - have);
            return;
        }
        if (m_in_tracked && !m_deleted)
            return;
        if (m_collecting_alt) {
            if (m_frame)
                m_frame->alt += text;
            return;
        }
        if (!m_paragraph)
            return;
        bool after_space = true;
        if (!m_paragraph->inlines.empty()) {
            const auto* span = std::get_if<FlowSpan>(&m_paragraph->inlines.back().value);
            if (span) {
                const std::string& t = span->text;
                after_space = t.empty() || t.back() == ' ' || t.back() == '\n' || t.back() == '\t';
            } else {
                after_space = false;
            }
        }
        std::string& collapsed = m_collapsed;
        collapsed.clear();
        std::size_t i = 0;
        while (i < text.size()) {
            if (is_blank(text[i])) {
                if (!after_space) {
                    collapsed += ' ';
                    after_space = true;
                }
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < text.size() && !is_blank(text[end]))
                ++end;
            collapsed.append(text.substr(i, end - i));
            after_space = false;
            i = end;
        }
        if (!collapsed.empty())
            append_text(collapsed);
    }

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

class MetaHandler final : public OdtEventHandler {
public:
    void on_event(const OdtEvent& event) override
    {
        if (event.kind == OdtEventKind::Start) {
            m_current = std::string(event.name);
            return;
        }
        if (event.kind == OdtEventKind::End) {
            m_current.clear();
            return;
        }
        if (m_current == "dc:title")
            meta.title += event.text;
        else if (m_current == "dc:subject")
            meta.subject += event.text;
        else if (m_current == "meta:initial-creator")
            meta.creator += event.text;
        else if (m_current == "dc:creator") {
            if (meta.creator.empty())
                meta.creator = std::string(event.text);
        } else if (m_current == "dc:description")
            meta.description += event.text;
        else if (m_current == "meta:creation-date")
            meta.created += event.text;
        else if (m_current == "meta:keyword")
            keywords.emplace_back(event.text);
    }

    OdtMeta meta;
    std::vector<std::string> keywords;

private:
    std::string m_current;
};

// Whether the manifest gives content.xml encryption data: such a body cannot be read.
class ManifestHandler final : public OdtEventHandler {
public:
    void on_event(const OdtEvent& event) override
    {
        if (event.kind != OdtEventKind::Start)
            return;
        const std::string_view local = local_name(event.name);
        if (local == "file-entry") {
            const auto path = find_attr(event.attrs, "manifest:full-path");
            m_in_content = path && *path == "content.xml";
        } else if (local == "encryption-data" && m_in_content) {
            encrypted = true;
        }
    }

    bool encrypted = false;

private:
    bool m_in_content = false;
};

}

OdtMeta read_odt_meta(std::span<const std::uint8_t> xml)
{
    MetaHandler handler;
    pump_odt_events(xml, handler);
    OdtMeta meta = std::move(handler.meta);
    for (std::size_t i = 0; i < handler.keywords.size(); ++i) {
        if (i > 0)
            meta.keywords += ", ";
        meta.keywords += handler.keywords[i];
    }
    std::string& created = meta.created;
    if (!created.empty() && !created.ends_with('Z') && created.find('+') == std::string::npos) {
        if (const auto dot = created.find('.'); dot != std::string::npos)
            created.resize(dot);
        created += 'Z';
    }
    return meta;
}

tl::expected<OdtReadResult, FormatError> read_odt_package(std::span<const std::uint8_t> bytes)
{
    std::string zip_error;
    const auto archive = OdtArchive::open(bytes, zip_error);
    if (!archive)
        return tl::unexpected(FormatError{fmt::format("ODT: not a valid package ({})", zip_error)});
    if (const auto mimetype = archive->read("mimetype")) {
        const std::string decoded =
            base::utf8::decode_lossy(std::string_view(reinterpret_cast<const char*>(mimetype->data()), mimetype->size()));
        const std::string_view trimmed = base::trim_whitespace(decoded);
        if (trimmed.size() < 39 || !trimmed.starts_with("application/vnd.oasis.opendocument.text"))
            return tl::unexpected(FormatError{fmt::format("ODT: not a text document ({})", trimmed),
                                              FormatErrorKind::Unsupported});
    }
    const auto content = archive->read("content.xml");
    if (!content)
        return tl::unexpected(FormatError{"ODT: content.xml is missing"});
    if (const auto manifest = archive->read("META-INF/manifest.xml")) {
        ManifestHandler handler;
        pump_odt_events(*manifest, handler);
        if (handler.encrypted)
            return tl::unexpected(FormatError{"ODT: this document is encrypted", FormatErrorKind::Unsupported});
    }
    OdtStyles styles;
    PageLayouts layouts;
    if (const auto styles_xml = archive->read("styles.xml"))
        layouts = read_odt_styles_and_layouts(styles, *styles_xml);
    const doc::SectionProps initial = layouts.initial ? *layouts.initial : default_page_section();
    OdtMeta meta;
    if (const auto meta_xml = archive->read("meta.xml"))
        meta = read_odt_meta(*meta_xml);

    // content.xml's styles come before its body in every document we know of, so the body is read
    // in the styles' parse; only when a style turns up inside or after the body is it read again.
    std::optional<PictureLoader> pictures(std::in_place, *archive);
    std::optional<ContentPass> pass(std::in_place, styles, layouts.master_pages, *pictures, initial);
    if (!read_content_styles_beside(styles, *content, *pass)) {
        pass.reset();
        pictures.emplace(*archive);
        pass.emplace(styles, layouts.master_pages, *pictures, initial);
        pump_odt_events(*content, *pass);
    }
    return pass->finish(std::move(meta));
}

tl::expected<doc::Document, FormatError> read_odt(std::span<const std::uint8_t> bytes)
{
    auto read = read_odt_package(bytes);
    if (!read)
        return tl::unexpected(std::move(read.error()));
    OdtReadResult& result = *read;
    flow::FlowDoc flow;
    flow.blocks = std::move(result.blocks);
    flow.title = std::move(result.meta.title);
    flow.author = std::move(result.meta.creator);
    flow.subject = std::move(result.meta.subject);
    flow.keywords = std::move(result.meta.keywords);
    flow.description = std::move(result.meta.description);
    flow.created = std::move(result.meta.created);
    // The final section, not a default page, so that tables are laid on the document's own text width.
    doc::Document document = flow::blocks_to_document(flow, result.final_section);
    document.lastSection = result.final_section;
    if (result.track_changes)
        document.settings.make_mut().trackChanges = *result.track_changes;
    return document;
}

}
