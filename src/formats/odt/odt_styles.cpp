/*
 * Turns the XML of an OpenDocument text file's styles into style records, and page layouts into
 * section settings with lengths in points. Event handlers receive elements in document order,
 * build one open style, list style or layout at a time, and store styles and list styles when
 * their end element arrives. Master pages are matched to layouts after the whole stream has been
 * read, because the link is by name. Lookups then walk a style's parents by name, nearest first,
 * and chain_look folds that chain into one resolved look. Reads into the same OdtStyles add up,
 * and a later style replaces an earlier one of the same name, so the order of reads matters.
 */
#include "formats/odt/odt_styles.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "formats/flow/flow_model.h"

#include <algorithm>
#include <cmath>

namespace calvera::formats::odt {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into the caller's text without copying, so the result is valid only as long as
// that text is. Blank input comes back empty.
std::string_view trim_ascii(std::string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<float> parse_float(std::string_view text)
{
    return base::parse_finite_float(text, base::PlusSign::Allowed);
}

bool starts_with_prefix(std::string_view qualified, std::string_view prefix) { return qualified.starts_with(prefix); }

// "115%" as 1.15; none for any other text.
std::optional<float> percentage(std::string_view text)
{
    text = trim_ascii(text);
    if (!text.ends_with('%'))
        return std::nullopt;
    // The number is trimmed again once the sign is gone, so "115 %" is read like "115%".
    const auto value = parse_float(trim_ascii(text.substr(0, text.size() - 1)));
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return *value / 100;
}

constexpr float kMaxParagraphLength = doc::kMaxLength;

// Pulls an out-of-range length to the nearest bound instead of rejecting it; none means the
// attribute was absent or unreadable, and callers then leave the style's field as it was. With a
// low of 0, "-5pt" becomes 0.
std::optional<float> paragraph_length(std::optional<std::string_view> text, float low)
{
    if (!text)
        return std::nullopt;
    const auto value = parse_odf_length(*text);
    if (!value)
        return std::nullopt;
    return std::clamp(*value, low, kMaxParagraphLength);
}

}

// Sizes are in points, 72 to the inch: a page of 8.5 by 11 inches with one-inch margins and
// half-inch header and footer distances. layout_section starts from these values and overrides
// what a layout states in usable form.
doc::SectionProps default_page_section()
{
    doc::SectionProps section;
    section.pageW = 612;
    section.pageH = 792;
    section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = 72;
    section.header = 36;
    section.footer = 36;
    section.gutter = 0;
    section.columns = doc::Columns{};
    return section;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max)
{
    return base::parse_unsigned_number(text, max, base::PlusSign::Allowed);
}

// Reads a length with a unit and returns points; a number without a unit is taken as points
// already, so "12" gives 12. Unit names are matched in lower case.
std::optional<float> parse_odf_length(std::string_view text)
{
    text = trim_ascii(text);
    struct Unit {
        // Each suffix is two characters long, and the parser relies on that when it cuts the unit
        // off. Factor and divisor are kept apart so that "2.54cm" is computed as 2.54 * 72 / 2.54
        // = 72.
        std::string_view suffix;
        float factor;
        float divisor;
    };
    static constexpr Unit kUnits[] = {
        {"pt", 1, 1}, {"in", 72, 1}, {"cm", 72, 2.54f}, {"mm", 72, 25.4f}, {"pc", 12, 1}, {"px", 0.75f, 1},
    };
    if (text.size() >= 2) {
        for (const Unit& unit : kUnits) {
            if (!text.ends_with(unit.suffix))
                continue;
            const auto value = parse_float(trim_ascii(text.substr(0, text.size() - 2)));
            // Once a unit has matched, a bad number ends the parse; the text is not tried again as
            // a plain number.
            if (!value)
                return std::nullopt;
            const float points = *value * unit.factor / unit.divisor;
            // A finite number can still overflow in the conversion: "1e38in" would need 7.2e39,
            // beyond the range of float.
            if (!std::isfinite(points))
                return std::nullopt;
            return points;
        }
    }
    return parse_float(text);
}

// Gives true for right-to-left, false for left-to-right and none for any other mode, so that
// callers can keep an inherited or default direction instead of forcing one.
std::optional<bool> writing_mode_rtl(std::optional<std::string_view> value)
{
    if (!value)
        return std::nullopt;
    const std::string_view mode = trim_ascii(*value);
    if (mode == "rl" || mode == "rl-tb")
        return true;
    if (mode == "lr" || mode == "lr-tb")
        return false;
    return std::nullopt;
}

doc::Columns parse_odf_columns(std::span<const OdtAttr> attrs)
{
    // Starts from one column with a 36 point gap, so a missing, zero or unreadable count still
    // yields a usable value. A count of 1 is kept here, but layout_section ignores it.
    doc::Columns columns;
    columns.count = 1;
    if (const auto count = find_attr(attrs, "fo:column-count")) {
        const auto n = parse_unsigned(trim_ascii(*count), UINT32_MAX);
        // The count is capped while still 64 bits wide, before the narrowing cast.
        if (n && *n > 0)
            columns.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, doc::kMaxColumns));
    }
    columns.space = 36;
    if (const auto gap = find_attr(attrs, "fo:column-gap")) {
        const auto space = parse_odf_length(*gap);
        if (space && *space >= 0)
            columns.space = std::min(*space, kMaxPageExtent);
    }
    // Stays off until a column-sep element arrives; the handlers set it then through
    // column_separator_shown.
    columns.separator = false;
    return columns;
}

// Asked only once a column-sep element has been found, so a missing style attribute counts as
// shown and just an explicit "none" hides the line.
bool column_separator_shown(std::span<const OdtAttr> attrs)
{
    const auto style = find_attr(attrs, "style:style");
    return !(style && *style == "none");
}

namespace {

// Separates three cases: no attribute gives none, a number gives that number up to the cap, and
// text that is not a number, such as "auto", gives a default-constructed OdtPageNumber. The last
// still tells callers that the attribute was present.
std::optional<OdtPageNumber> read_page_number(std::span<const OdtAttr> attrs)
{
    const auto value = find_attr(attrs, "style:page-number");
    if (!value)
        return std::nullopt;
    const auto n = parse_unsigned(trim_ascii(*value), UINT32_MAX);
    if (!n)
        return OdtPageNumber{};
    return OdtPageNumber{static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, kPageNumberCap))};
}

void read_text_properties(OdtStyle& style, std::span<const OdtAttr> attrs)
{
    // Weights come as words or numbers: "bold" and "700" set bold, while "normal" and "400" clear
    // it.
    if (const auto v = find_attr(attrs, "fo:font-weight")) {
        const auto n = parse_unsigned(*v, UINT64_MAX);
        style.bold = *v == "bold" || (n && *n >= 600);
    }
    if (const auto v = find_attr(attrs, "fo:font-style"))
        style.italic = *v == "italic" || *v == "oblique";
    if (const auto v = find_attr(attrs, "style:text-underline-style"))
        style.underline = *v != "none";
    if (const auto v = find_attr(attrs, "style:text-line-through-style"))
        style.strike = *v != "none";
    // The first word decides the position and a following size is ignored. "super 58%" matches by
    // word, "-33% 58%" gives -33 and so subscript, and "0% 100%" turns both flags off.
    if (const auto v = find_attr(attrs, "style:text-position")) {
        std::string_view word = trim_ascii(*v);
        std::size_t end = 0;
        while (end < word.size() && !is_space(word[end]))
            ++end;
        word = word.substr(0, end);
        std::string_view number = word;
        while (number.ends_with('%'))
            number.remove_suffix(1);
        const float value = parse_float(number).value_or(0);
        style.superscript = word == "super" || value > 0;
        style.subscript = word == "sub" || value < 0;
    }
    if (const auto v = find_attr(attrs, "fo:color"))
        if (const auto rgb = flow::parse_css_color(*v))
            style.color = *rgb;
    if (const auto v = find_attr(attrs, "fo:background-color"))
        if (const auto rgb = flow::parse_css_color(*v))
            style.background = *rgb;
    if (const auto v = find_attr(attrs, "fo:font-size")) {
        // An absolute size is tried first and must lie within the document's limits. Otherwise the
        // text may be a percentage, which is kept as a factor because the parent's size is not
        // known until chain_look runs.
        if (const auto size = parse_odf_length(*v); size && *size >= doc::kMinFontSize && *size <= doc::kMaxFontSize) {
            style.font_size = *size;
        } else if (const auto scale = percentage(*v); scale && *scale > 0 && *scale <= 100) {
            style.font_scale = *scale;
            // chain_look prefers an absolute size over a factor, so a size left from an earlier
            // element would hide this percentage.
            style.font_size.reset();
        }
    }
    auto family = find_attr(attrs, "fo:font-family");
    if (!family)
        family = find_attr(attrs, "style:font-name");
    if (family) {
        // Keeps the first name of a comma-separated list, without its quotes: "'Some Font', serif"
        // becomes Some Font. With no comma, find returns npos and substr takes the whole text.
        std::string_view name = family->substr(0, family->find(','));
        name = base::trim_whitespace(name);
        while (!name.empty() && (name.front() == '\'' || name.front() == '"'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == '\'' || name.back() == '"'))
            name.remove_suffix(1);
        const auto pitch = find_attr(attrs, "style:font-pitch");
        // A monospace font sets the flag and leaves font_family untouched, so its name is not
        // carried into the style.
        if (flow::is_monospace_font(name) || (pitch && *pitch == "fixed"))
            style.monospace = true;
        else if (!name.empty())
            style.font_family = std::string(name);
    }
}

// Writes a field only when its attribute is present and understood. A field left unset lets
// chain_look go on to the parent style.
void read_paragraph_properties(OdtStyle& style, std::span<const OdtAttr> attrs)
{
    if (const auto v = find_attr(attrs, "fo:text-align")) {
        if (*v == "start" || *v == "left")
            style.align = doc::ParaAlign::Left;
        else if (*v == "center")
            style.align = doc::ParaAlign::Center;
        else if (*v == "end" || *v == "right")
            style.align = doc::ParaAlign::Right;
        else if (*v == "justify")
            style.align = doc::ParaAlign::Justify;
    }
    if (const auto v = find_attr(attrs, "fo:break-before"); v && *v == "page")
        style.page_break_before = true;
    if (const auto rtl = writing_mode_rtl(find_attr(attrs, "style:writing-mode")))
        style.rtl = rtl;
    if (const auto number = read_page_number(attrs))
        style.page_number = number;
    if (const auto v = find_attr(attrs, "fo:border-bottom"); v && *v != "none")
        style.border_bottom = true;
    if (const auto v = paragraph_length(find_attr(attrs, "fo:margin-top"), 0))
        style.margin_top = v;
    if (const auto v = paragraph_length(find_attr(attrs, "fo:margin-bottom"), 0))
        style.margin_bottom = v;
    // Side margins and the first-line indent may be negative, as in a hanging indent, so their
    // lower bound is the negated maximum; the top and bottom margins stop at 0.
    if (const auto v = paragraph_length(find_attr(attrs, "fo:margin-left"), -kMaxParagraphLength))
        style.margin_left = v;
    if (const auto v = paragraph_length(find_attr(attrs, "fo:margin-right"), -kMaxParagraphLength))
        style.margin_right = v;
    if (const auto v = paragraph_length(find_attr(attrs, "fo:text-indent"), -kMaxParagraphLength))
        style.text_indent = v;
    // "150%" becomes a multiple of 1.5, "14pt" an exact height of 14, and "0.5pt" is raised to an
    // exact 1. When fo:line-height is present at all, the at-least attribute is not looked at,
    // even if the value could not be read.
    if (const auto v = find_attr(attrs, "fo:line-height")) {
        if (trim_ascii(*v) == "normal")
            style.line_spacing = doc::LineSpacing{doc::LineRule::Multiple, 1};
        else if (const auto scale = percentage(*v); scale && *scale > 0)
            style.line_spacing = doc::LineSpacing{doc::LineRule::Multiple, std::min(*scale, 132.0F)};
        else if (const auto exact = paragraph_length(v, 1))
            style.line_spacing = doc::LineSpacing{doc::LineRule::Exactly, *exact};
    } else if (const auto least = paragraph_length(find_attr(attrs, "style:line-height-at-least"), 0)) {
        style.line_spacing = doc::LineSpacing{doc::LineRule::AtLeast, *least};
    }
}

// Collects styles and list styles. A start element opens a record, nested property elements fill
// it, and the matching end element moves it into OdtStyles. The automatic flag tells whether
// styles inside automatic-styles are to be marked as automatic.
class StyleHandler final : public OdtEventHandler {
public:
    StyleHandler(OdtStyles& styles, bool automatic) : m_styles(styles), m_automatic(automatic) {}

    void on_event(const OdtEvent& event) override
    {
        if (event.kind == OdtEventKind::Start)
            start(event);
        else if (event.kind == OdtEventKind::End)
            end(event);
    }

    // Styles and list styles stored so far.
    std::size_t stored() const { return m_stored; }

private:
    void start(const OdtEvent& event)
    {
        const std::string_view local = local_name(event.name);
        const auto& attrs = event.attrs;
        if (local == "default-style" && starts_with_prefix(event.name, "style:")) {
            const auto family = find_attr(attrs, "style:family");
            // Paragraph defaults are stored as an ordinary style under a reserved name, which
            // odt_style_chain looks up later. For other families nothing is opened, so their
            // property elements find no current style and are dropped.
            if (family && *family == "paragraph" && !m_automatic) {
                OdtStyle style;
                style.name = std::string(kDefaultParagraphStyle);
                m_current = std::move(style);
            }
        } else if (local == "style" && starts_with_prefix(event.name, "style:")) {
            const auto name = find_attr(attrs, "style:name");
            if (!name)
                return;
            OdtStyle style;
            style.name = std::string(*name);
            if (const auto v = find_attr(attrs, "style:parent-style-name"))
                style.parent = std::string(*v);
            if (const auto v = find_attr(attrs, "style:display-name"))
                style.display_name = std::string(*v);
            if (const auto v = find_attr(attrs, "style:master-page-name"))
                style.master_page = std::string(*v);
            if (const auto v = find_attr(attrs, "style:default-outline-level"))
                if (const auto n = parse_unsigned(*v, 255))
                    style.outline_level = static_cast<std::uint8_t>(*n);
            // Both conditions are needed: the caller must have asked for automatic styles, and the
            // element must lie between the start and end of automatic-styles.
            style.automatic = m_automatic && m_inside_automatic;
            m_current = std::move(style);
        } else if (local == "automatic-styles") {
            m_inside_automatic = true;
        } else if (local == "text-properties") {
            // Text properties also occur inside list styles, where no style is open; the check
            // keeps those from being applied to anything.
            if (m_current)
                read_text_properties(*m_current, attrs);
        } else if (local == "paragraph-properties") {
            if (m_current)
                read_paragraph_properties(*m_current, attrs);
        } else if (local == "table-properties") {
            // Tables carry their page number and direction here instead of in paragraph
            // properties, but the values go into the same fields.
            if (m_current) {
                if (const auto number = read_page_number(attrs))
                    m_current->page_number = number;
                if (const auto rtl = writing_mode_rtl(find_attr(attrs, "style:writing-mode")))
                    m_current->rtl = rtl;
            }
        } else if (local == "table-cell-properties") {
            if (m_current)
                if (const auto v = find_attr(attrs, "fo:background-color"))
                    if (const auto rgb = flow::parse_css_color(*v))
                        m_current->cell_shading = *rgb;
        } else if (local == "columns" && starts_with_prefix(event.name, "style:")) {
            if (m_current)
                m_current->columns = parse_odf_columns(attrs);
        } else if (local == "column-sep") {
            // The separator is a child of the columns element, so the columns must already have
            // been read.
            if (m_current && m_current->columns)
                m_current->columns->separator = column_separator_shown(attrs);
        } else if (local == "list-style") {
            // Clears the previous list style first, so that the levels of an unnamed one cannot
            // land in it.
            m_list.reset();
            if (const auto name = find_attr(attrs, "style:name")) {
                m_list = OdtListStyle{};
                m_list->name = std::string(*name);
            }
        } else if (local == "list-level-style-number" || local == "list-level-style-bullet" ||
                   local == "list-level-style-image") {
            if (!m_list)
                return;
            // Levels count from 1 in the file and are held to 1 through 10, so the index below
            // stays within 0 to 9. Level 14 lands on 10, and a missing or zero level on 1.
            std::uint64_t level = 1;
            if (const auto v = find_attr(attrs, "text:level"))
                if (const auto n = parse_unsigned(*v, UINT64_MAX); n && *n > 0)
                    level = std::min<std::uint64_t>(*n, 10);
            const auto format = find_attr(attrs, "style:num-format");
            // A level counts as numbered only with a number style and a non-empty format; bullets
            // and images store false, as does a number level without a visible number.
            m_list->numbered[level - 1] = local == "list-level-style-number" && format && !format->empty();
        }
    }

    void end(const OdtEvent& event)
    {
        const std::string_view local = local_name(event.name);
        if ((local == "style" || local == "default-style") && starts_with_prefix(event.name, "style:")) {
            // At the limit new names are dropped, but a name already stored may still be replaced,
            // since that does not grow the map.
            if (m_current && (m_styles.styles.size() < kMaxStyles || m_styles.styles.contains(m_current->name))) {
                // The key is a copy, so the stored style keeps its own name when the record is
                // moved.
                std::string key = m_current->name;
                m_styles.styles.insert_or_assign(std::move(key), std::move(*m_current));
                ++m_stored;
            }
            // Moving the contents out leaves the optional engaged, so it must be cleared or later
            // property elements would write into the emptied record.
            m_current.reset();
        } else if (local == "list-style") {
            if (m_list) {
                std::string key = m_list->name;
                m_styles.list_styles.insert_or_assign(std::move(key), std::move(*m_list));
                ++m_stored;
            }
            m_list.reset();
        } else if (local == "automatic-styles") {
            m_inside_automatic = false;
        }
    }

    OdtStyles& m_styles;
    bool m_automatic = false;
    bool m_inside_automatic = false;
    std::optional<OdtStyle> m_current;
    std::optional<OdtListStyle> m_list;
    // Counts store operations, not entries: replacing a style raises it too, which lets
    // StylesBesideBody notice a late redefinition.
    std::size_t m_stored = 0;
};

struct OdtPageLayout {
    std::vector<std::pair<std::string, std::string>> properties;
    std::optional<doc::Columns> columns;
};

// Gathers page layouts and master pages side by side and leaves them unlinked;
// master_page_sections joins them after the last event.
class PageLayoutHandler final : public OdtEventHandler {
public:
    void on_event(const OdtEvent& event) override
    {
        const std::string_view local = local_name(event.name);
        if (event.kind == OdtEventKind::End) {
            if (local == "page-layout")
                m_current.reset();
            return;
        }
        if (event.kind != OdtEventKind::Start)
            return;
        const auto& attrs = event.attrs;
        if (local == "page-layout" && starts_with_prefix(event.name, "style:")) {
            m_current.reset();
            if (const auto name = find_attr(attrs, "style:name"))
                m_current = std::string(*name);
        } else if (local == "page-layout-properties") {
            // A layout enters the map with its properties element, not with its start element.
            // Once the limit is reached nothing more is stored, replacements included.
            if (!m_current || layouts.size() > kMaxPageLayouts - 1)
                return;
            OdtPageLayout layout;
            for (const OdtAttr& attr : attrs)
                layout.properties.emplace_back(std::string(attr.name), std::string(attr.value));
            layouts.insert_or_assign(*m_current, std::move(layout));
        } else if (local == "columns" && starts_with_prefix(event.name, "style:")) {
            // Columns are nested in the properties element, so the layout is already in the map
            // when they arrive; if it was never stored, current() gives null and they are skipped.
            if (OdtPageLayout* layout = current())
                layout->columns = parse_odf_columns(attrs);
        } else if (local == "column-sep") {
            if (OdtPageLayout* layout = current(); layout && layout->columns)
                layout->columns->separator = column_separator_shown(attrs);
        } else if (local == "master-page") {
            if (masters.size() > kMaxMasterPages - 1)
                return;
            const auto name = find_attr(attrs, "style:name");
            const auto layout = find_attr(attrs, "style:page-layout-name");
            if (name && layout)
                masters.emplace_back(std::string(*name), std::string(*layout));
        }
    }

    std::unordered_map<std::string, OdtPageLayout> layouts;
    // Pairs of master page name and layout name, kept in document order because the first usable
    // one becomes the initial section.
    std::vector<std::pair<std::string, std::string>> masters;

private:
    OdtPageLayout* current()
    {
        if (!m_current)
            return nullptr;
        const auto it = layouts.find(*m_current);
        return it == layouts.end() ? nullptr : &it->second;
    }

    std::optional<std::string> m_current;
};

std::optional<std::string_view> property(const OdtPageLayout& layout, std::string_view name)
{
    for (const auto& [key, value] : layout.properties)
        if (key == name)
            return std::string_view(value);
    return std::nullopt;
}

// Applies a layout's properties over the default page. The page size comes first, since both the
// orientation fallback and the margin cap are taken from it.
doc::SectionProps layout_section(const OdtPageLayout& layout)
{
    doc::SectionProps section = default_page_section();
    const auto width = property(layout, "fo:page-width").and_then(parse_odf_length);
    const auto height = property(layout, "fo:page-height").and_then(parse_odf_length);
    // Width and height are accepted only as a pair, each at least half an inch, so a stated side
    // is never mixed with a default one. "21cm" by "29.7cm" gives about 595 by 842 points.
    if (width && height && *width >= 36 && *height >= 36) {
        section.pageW = std::min(*width, kMaxPageExtent);
        section.pageH = std::min(*height, kMaxPageExtent);
    }
    if (const auto rtl = writing_mode_rtl(property(layout, "style:writing-mode")))
        section.rtl = *rtl;
    const auto orientation = property(layout, "style:print-orientation");
    // A stated orientation wins, even against the page's proportions; without one, a page wider
    // than it is high counts as landscape, and a square page does not.
    if (orientation && *orientation == "portrait")
        section.landscape = false;
    else if (orientation && *orientation == "landscape")
        section.landscape = true;
    else
        section.landscape = section.pageW > section.pageH;
    // No margin may exceed the longer side of the page. Negative or unreadable margins keep the
    // default of 72.
    const float cap = std::max(section.pageW, section.pageH);
    const std::pair<std::string_view, float*> margins[] = {
        {"fo:margin-top", &section.marginTop},
        {"fo:margin-bottom", &section.marginBottom},
        {"fo:margin-left", &section.marginLeft},
        {"fo:margin-right", &section.marginRight},
    };
    for (const auto& [name, field] : margins)
        if (const auto value = property(layout, name).and_then(parse_odf_length); value && *value >= 0)
            *field = std::min(*value, cap);
    if (layout.columns && layout.columns->count >= 2) {
        section.columns = *layout.columns;
        section.columns.widths.clear();
    }
    return section;
}

}

// Lists the named style and its ancestors, nearest first. An unknown name gives an empty chain,
// and a missing parent ends it. The pointers refer into the styles map, so they must not outlive
// it or the entries they point to.
std::vector<const OdtStyle*> odt_parent_chain(const OdtStyles& styles, std::string_view name)
{
    constexpr std::size_t kMaxChainLength = 16;
    std::vector<const OdtStyle*> chain;
    std::string_view key = name;
    while (chain.size() < kMaxChainLength) {
        const auto it = styles.styles.find(key);
        if (it == styles.styles.end())
            break;
        const OdtStyle& style = it->second;
        // Styles that name each other as parents would loop: with A, B and A again, the walk stops
        // at the second A and returns two entries. The length limit bounds chains without a loop
        // as well.
        if (std::any_of(chain.begin(), chain.end(), [&](const OdtStyle* s) { return s == &style; }))
            break;
        chain.push_back(&style);
        if (!style.parent)
            break;
        key = *style.parent;
    }
    return chain;
}

// Adds the paragraph defaults as the farthest entry, unless the walk already reached them. It
// comes on top of the parent limit, so a chain can hold 17 entries, and an unknown name yields
// just the defaults when they exist.
std::vector<const OdtStyle*> odt_style_chain(const OdtStyles& styles, std::string_view name)
{
    std::vector<const OdtStyle*> chain = odt_parent_chain(styles, name);
    const auto fallback = styles.styles.find(kDefaultParagraphStyle);
    if (fallback != styles.styles.end() &&
        std::none_of(chain.begin(), chain.end(), [&](const OdtStyle* s) { return s == &fallback->second; }))
        chain.push_back(&fallback->second);
    return chain;
}

OdtLook chain_look(std::span<const OdtStyle* const> chain)
{
    OdtLook look;
    // Copies a field from the nearest style that has it set. For optional fields such as margins
    // the test is whether a value exists, so an explicit margin of 0 stops the search and hides
    // the parent's.
    const auto first = [&](auto member, auto& out) {
        for (const OdtStyle* style : chain) {
            if (style->*member) {
                out = style->*member;
                return;
            }
        }
    };
    first(&OdtStyle::font_family, look.font_family);
    first(&OdtStyle::color, look.color);
    first(&OdtStyle::bold, look.bold);
    first(&OdtStyle::italic, look.italic);
    first(&OdtStyle::margin_top, look.space_before);
    first(&OdtStyle::margin_bottom, look.space_after);
    first(&OdtStyle::margin_left, look.indent_left);
    first(&OdtStyle::margin_right, look.indent_right);
    first(&OdtStyle::text_indent, look.indent_first);
    first(&OdtStyle::line_spacing, look.line_spacing);
    // From the farthest style in: a size replaces what is above it, a percentage scales it.
    std::optional<float> size;
    // With 12 points farthest out, then 150% and then 50%, the size goes 12, 18, 9. Each scaled
    // step is held within the font limits, and a percentage with no size above it has no effect.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const OdtStyle& style = **it;
        if (style.font_size)
            size = style.font_size;
        else if (style.font_scale && size)
            size = std::clamp(*size * *style.font_scale, doc::kMinFontSize, doc::kMaxFontSize);
    }
    look.font_size = size;
    return look;
}

void read_odt_styles(OdtStyles& styles, std::span<const std::uint8_t> xml, bool automatic)
{
    StyleHandler handler(styles, automatic);
    pump_odt_events(xml, handler);
}

namespace {

// Resolves each master page's layout by name and skips those whose layout was not stored, so
// initial comes from the first master page that can be resolved.
PageLayouts master_page_sections(const PageLayoutHandler& handler)
{
    PageLayouts out;
    for (const auto& [master, layout_name] : handler.masters) {
        const auto it = handler.layouts.find(layout_name);
        if (it == handler.layouts.end())
            continue;
        doc::SectionProps section = layout_section(it->second);
        if (!out.initial)
            out.initial = section;
        // try_emplace keeps the first of two master pages with the same name. The section is moved
        // only here, after initial has taken its copy.
        out.master_pages.try_emplace(master, std::move(section));
    }
    return out;
}

// Hands every event to each of its handlers in turn.
class TeeHandler final : public OdtEventHandler {
public:
    TeeHandler(OdtEventHandler& first, OdtEventHandler& second) : m_first(first), m_second(second) {}
    void on_event(const OdtEvent& event) override
    {
        m_first.on_event(event);
        m_second.on_event(event);
    }

private:
    OdtEventHandler& m_first;
    OdtEventHandler& m_second;
};

}

// Fills styles and collects page layouts in a single pass over the XML. Styles found here are not
// marked automatic, and paragraph defaults are accepted.
PageLayouts read_odt_styles_and_layouts(OdtStyles& styles, std::span<const std::uint8_t> xml)
{
    StyleHandler style_handler(styles, false);
    PageLayoutHandler layout_handler;
    TeeHandler both(style_handler, layout_handler);
    pump_odt_events(xml, both);
    return master_page_sections(layout_handler);
}

namespace {

// The body handler sees each event after the styles have seen it, and is told whether a style was
// stored once the body had begun.
class StylesBesideBody final : public OdtEventHandler {
public:
    StylesBesideBody(OdtStyles& styles, OdtEventHandler& body) : m_styles(styles, true), m_body(body) {}
    void on_event(const OdtEvent& event) override
    {
        // The styles go first, so a style whose end element has been seen is already stored when
        // the body handler gets its next event.
        m_styles.on_event(event);
        if (!m_body_begun && event.kind == OdtEventKind::Start && event.name == "office:text") {
            m_body_begun = true;
            // Remembers the count at the start of the body, so any store after this point makes
            // the two numbers differ.
            m_stored_before_body = m_styles.stored();
        }
        m_body.on_event(event);
    }
    // Without a body there was nothing that could have been read too early, so the answer is true.
    bool styles_complete_before_body() const { return !m_body_begun || m_styles.stored() == m_stored_before_body; }

private:
    StyleHandler m_styles;
    OdtEventHandler& m_body;
    bool m_body_begun = false;
    std::size_t m_stored_before_body = 0;
};

}

// Reads automatic styles and body content in one pass. False means that a style or list style was
// stored after the body began, so the body handler may have looked up styles before they were
// complete.
bool read_content_styles_beside(OdtStyles& styles, std::span<const std::uint8_t> xml, OdtEventHandler& body)
{
    StylesBesideBody both(styles, body);
    pump_odt_events(xml, both);
    return both.styles_complete_before_body();
}

}
