// The parser's control words: character, paragraph, table and section formatting, and the
// tables of fonts, colours, styles and lists.

#include "formats/rtf/rtf_parser.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/props/bounds.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <utility>

namespace calvera::formats::rtf::detail {

// Applies one word to the current group's state or closes what the word ends. end_paragraph reads
// the paragraph settings only when the paragraph ends, so such a word counts for the whole
// paragraph wherever it stands in it.
void Parser::body_word(Word name, bool has_param, std::int32_t param)
{
    GroupState& s = m_state;
    SpanStyle& style = s.style;
    if (auto ch = special_character(name)) {
        push_char(*ch);
        return;
    }
    if (name == "par") {
        end_paragraph(false);
    } else if (name == "nestcell") {
        // Without a depth of 2 or more there is no nested table to put a cell in: the text stays in
        // the cell around it.
        const std::uint8_t depth = s.itap;
        // The paragraph is ended first, so its text is among the cell's blocks when the cell is
        // built.
        end_paragraph(true);
        if (depth >= 2)
            end_cell_of(table_at(depth));
    } else if (name == "nestrow") {
        if (s.itap >= 2) {
            TableState& t = table_at(s.itap);
            // Blocks left without a nestcell become a last cell, so they stay in this row.
            if (!t.cell_blocks.empty())
                end_cell_of(t);
            end_row_of(t);
        }
    } else if (name == "itap") {
        // Limited before it is narrowed to eight bits; otherwise 300 would wrap round to 44.
        s.itap = static_cast<std::uint8_t>(std::clamp(param, 0, 255));
    } else if (name == "cell") {
        end_cell();
    } else if (name == "row") {
        end_row();
    } else if (name == "sect") {
        section_break();
    } else if (name == "b") {
        style.bold = toggle(has_param, param);
    } else if (name == "i") {
        style.italic = toggle(has_param, param);
    } else if (is_underline_word(name)) {
        style.underline = toggle(has_param, param);
    } else if (name == "ulnone") {
        style.underline = false;
    } else if (name == "strike" || name == "striked") {
        style.strike = toggle(has_param, param);
    } else if (name == "super" || name == "up") {
        style.superscript = toggle(has_param, param);
        // Superscript and subscript exclude each other, so each word clears the other's flag, even
        // when it switches its own off.
        style.subscript = false;
    } else if (name == "sub" || name == "dn") {
        style.subscript = toggle(has_param, param);
        style.superscript = false;
    } else if (name == "nosupersub") {
        style.superscript = false;
        style.subscript = false;
    } else if (name == "v") {
        s.hidden = toggle(has_param, param);
    } else if (name == "fs") {
        // The size is in half points, so 24 means 12 points. Zero or less removes the run's own
        // size.
        if (param > 0)
            style.size = clampf(doc::half_points_to_points(param), doc::kMinFontSize, doc::kMaxFontSize);
        else
            style.size.reset();
    } else if (name == "f") {
        // The code page follows the font number even if the font has no name. A font without a
        // code page clears the one before it, so text is not read with the wrong font's page.
        const auto cp = m_font_codepages.find(param);
        s.font_codepage = cp != m_font_codepages.end() ? std::optional(cp->second) : std::nullopt;
        // A number missing from the font table leaves the font and the code flag as they were.
        if (auto it = m_font_names.find(param); it != m_font_names.end()) {
            // A monospace font is stored as the code flag without its name; any other font clears
            // the flag again.
            if (flow::is_monospace_font(it->second)) {
                style.code = true;
                style.font = std::nullopt;
            } else {
                style.code = false;
                style.font = it->second;
            }
        }
    } else if (name == "cf") {
        style.color = color_entry(param);
    } else if (name == "cb" || name == "chcbpat" || name == "highlight") {
        style.background = color_entry(param);
    } else if (name == "plain") {
        // The link comes from the field around the text and not from character formatting. Without
        // saving it, a plain inside a field result would cut the link short.
        base::OptStr link = style.link;
        style = SpanStyle{};
        style.link = std::move(link);
        s.hidden = false;
        s.inserted = false;
        s.deleted = false;
        s.ins_author = s.ins_date = s.del_author = s.del_date = 0;
    } else if (name == "deff") {
        m_default_font = param;
    } else if (name == "ansicpg") {
        // An unsupported code page is ignored and the one set earlier stays.
        if (param >= 0 && param < 65536 && is_supported_codepage(static_cast<std::uint32_t>(param)))
            m_doc_codepage = static_cast<std::uint16_t>(param);
    } else if (name == "mac" || name == "pca" || name == "pc") {
        // These words only fill in a missing code page, so one given by ansicpg wins whichever
        // comes first.
        if (m_doc_codepage == 0)
            m_doc_codepage = name == "mac" ? 10000 : name == "pca" ? 850 : 437;
    } else if (name == "pard") {
        // Paragraph settings return to their defaults, table membership included, so the next
        // paragraph leaves the table unless intbl or itap is given again. Character formatting
        // stays, as that is the task of plain.
        s.list_override.reset();
        s.space_before.reset();
        s.space_after.reset();
        s.indent_left.reset();
        s.indent_right.reset();
        s.indent_first.reset();
        s.borders = {};
        s.border_target = Side::None;
        s.style_number = 0;
        s.line_spacing = 0;
        s.outline_level.reset();
        s.in_table = false;
        s.itap = 0;
        s.page_break_before = false;
        s.multiple_spacing = false;
        s.align.reset();
        s.list_level = 0;
        s.rtl.reset();
        s.font_codepage.reset();
    } else if (name == "s") {
        // Only the number is kept. end_paragraph looks up the style's name and derives the
        // paragraph's kind from it.
        s.style_number = param;
    } else if (name == "ql") {
        s.align = doc::ParaAlign::Left;
    } else if (name == "qc") {
        s.align = doc::ParaAlign::Center;
    } else if (name == "qr") {
        s.align = doc::ParaAlign::Right;
    } else if (name == "qj" || name == "qd") {
        s.align = doc::ParaAlign::Justify;
    } else if (name == "li" || name == "lin") {
        // The plain and the "n" form share one field, so the later word wins. The value stays in
        // twips until end_paragraph converts it.
        s.indent_left = param;
    } else if (name == "ri" || name == "rin") {
        s.indent_right = param;
    } else if (name == "fi") {
        s.indent_first = param;
    } else if (name == "sb") {
        s.space_before = param;
    } else if (name == "sa") {
        s.space_after = param;
    } else if (name == "sl") {
        // Stored raw, because its meaning depends on slmult, which may come before or after it.
        s.line_spacing = param;
    } else if (name == "slmult") {
        s.multiple_spacing = toggle(has_param, param);
    } else if (name == "pagebb") {
        s.page_break_before = toggle(has_param, param);
    } else if (name == "intbl") {
        s.in_table = true;
    } else if (name == "ls") {
        s.list_override = param;
    } else if (name == "ilvl") {
        s.list_level = static_cast<std::uint8_t>(std::clamp(param, 0, 8));
    } else if (name == "outlinelevel") {
        s.outline_level = static_cast<std::uint8_t>(std::clamp(param, 0, 9));
    } else if (name == "rtlpar") {
        s.rtl = true;
    } else if (name == "ltrpar") {
        s.rtl = false;
    } else if (name == "rtlrow") {
        // Has to come after trowd, which clears it. It reaches the table only when end_row_of
        // stores the row.
        current_table().row_rtl = true;
    } else if (name == "ltrrow") {
        current_table().row_rtl = false;
    } else if (name == "brdrt" || name == "brdrl" || name == "brdrr" || name == "brdrb") {
        // Once a cell border word has been read, the paragraph's side words are ignored until
        // cellx or trowd clears the cell's target.
        if (current_table().cell_border_target == Side::None) {
            s.border_target = name == "brdrt" ? Side::Top : name == "brdrl" ? Side::Left
                              : name == "brdrr" ? Side::Right : Side::Bottom;
            // Noted even before a border style is known; end_paragraph makes a rule of it only if
            // the paragraph turns out empty.
            if (name == "brdrb")
                m_story.rule_candidate = true;
        }
    } else if (auto border = border_style_word(name)) {
        // A style word creates the border anew, with width 0.5 and no colour. It must therefore
        // come before brdrw and brdrcf, whose values it would otherwise wipe out.
        if (std::optional<doc::Border>* slot = current_border()) {
            if (*border == doc::BorderStyle::None) {
                slot->reset();
            } else {
                doc::Border b;
                b.style = *border;
                b.width = 0.5f;
                *slot = b;
            }
        }
    } else if (name == "brdrw") {
        // Width and colour need a border that a style word has already made; without one they are
        // ignored. A width of 15 twips gives 0.75 points, and the limits are 0.25 and 6.
        if (std::optional<doc::Border>* slot = current_border(); slot && *slot)
            (*slot)->width = clampf(twips(param), 0.25f, 6.0f);
    } else if (name == "brdrcf") {
        if (std::optional<doc::Border>* slot = current_border(); slot && *slot)
            (*slot)->color = color_entry(param);
    } else if (name == "trowd") {
        // Only the row's definition is dropped. Cells already collected stay, so a definition
        // repeated after the row's text does no harm.
        TableState& t = current_table();
        t.defs.clear();
        t.pending = CellDef{};
        t.cell_border_target = Side::None;
        t.header_row = false;
        t.row_rtl = false;
    } else if (name == "trhdr") {
        current_table().header_row = true;
    } else if (name == "clbrdrt") {
        current_table().cell_border_target = Side::Top;
    } else if (name == "clbrdrl") {
        current_table().cell_border_target = Side::Left;
    } else if (name == "clbrdrb") {
        current_table().cell_border_target = Side::Bottom;
    } else if (name == "clbrdrr") {
        current_table().cell_border_target = Side::Right;
    } else if (name == "clcbpat") {
        // The words for a cell come before its cellx, so shading, merges and borders gather in
        // pending until that word closes the definition.
        current_table().pending.shading = color_entry(param);
    } else if (name == "clvmgf") {
        current_table().pending.vmerge = Merge::First;
    } else if (name == "clvmrg") {
        current_table().pending.vmerge = Merge::Continue;
    } else if (name == "clmgf") {
        current_table().pending.hmerge = Merge::First;
    } else if (name == "clmrg") {
        current_table().pending.hmerge = Merge::Continue;
    } else if (name == "cellx") {
        TableState& t = current_table();
        // From here on, side words mean paragraph borders again.
        t.cell_border_target = Side::None;
        // The same limit as for cells in end_cell_of. Past it the definition is dropped, but
        // pending is still reset below.
        if (t.defs.size() <= kMaxRowCells - 1) {
            CellDef def = t.pending;
            def.right = param;
            t.defs.push_back(std::move(def));
        }
        t.pending = CellDef{};
    } else if (name == "revised") {
        // The revision words store a flag, an author index and a packed date as plain numbers;
        // revision_mark turns an index and a date into text.
        s.inserted = toggle(has_param, param);
    } else if (name == "revauth") {
        s.ins_author = param;
    } else if (name == "revdttm") {
        s.ins_date = param;
    } else if (name == "deleted") {
        s.deleted = toggle(has_param, param);
    } else if (name == "revauthdel") {
        s.del_author = param;
    } else if (name == "revdttmdel") {
        s.del_date = param;
    } else if (name == "field") {
        // Holds an index into m_instructions, or nothing once kMaxFields is reached. In that case
        // the field's result is kept as text without a link.
        s.field_target = new_field();
    } else if (name == "fldrslt") {
        // The link is worked out when the result starts, so the instruction's text must be
        // complete by then. An instruction without a link target leaves the style as it is.
        if (s.field_target && *s.field_target < m_instructions.size())
            if (auto target = rtf_hyperlink_target(m_instructions[*s.field_target]))
                style.link = *target;
    } else if (name == "paperw") {
        // The document's own sizes and margins, which page_setup uses where a section gives none.
        m_page.paper_w.set(param);
    } else if (name == "paperh") {
        m_page.paper_h.set(param);
    } else if (name == "margl") {
        m_page.margin_l.set(param);
    } else if (name == "margr") {
        m_page.margin_r.set(param);
    } else if (name == "margt") {
        m_page.margin_t.set(param);
    } else if (name == "margb") {
        m_page.margin_b.set(param);
    } else if (name == "landscape") {
        m_page.landscape = toggle(has_param, param);
    } else {
        // The answer is not used, so a word unknown there as well has no effect.
        section_word(name, has_param, param);
    }
}

bool Parser::section_word(Word name, bool has_param, std::int32_t param)
{
    // Made anew for each call, so whatever a header or footer story sets here is gone on return.
    SectionSettings scratch;
    // Inside a header or footer story the words are taken and ignored.
    SectionSettings& s = m_header_kind ? scratch : m_section;
    // The one word that clears a section's settings; without it a new section keeps those of the
    // section before.
    if (name == "sectd")
        s = SectionSettings{};
    else if (name == "pgwsxn")
        s.page_w.set(param);
    else if (name == "pghsxn")
        s.page_h.set(param);
    else if (name == "marglsxn")
        s.margin_l.set(param);
    else if (name == "margrsxn")
        s.margin_r.set(param);
    else if (name == "margtsxn")
        s.margin_t.set(param);
    else if (name == "margbsxn")
        s.margin_b.set(param);
    else if (name == "headery")
        s.header.set(param);
    else if (name == "footery")
        s.footer.set(param);
    else if (name == "lndscpsxn")
        s.landscape = toggle(has_param, param);
    else if (name == "cols")
        s.cols.set(param);
    else if (name == "colsx")
        s.col_space.set(param);
    else if (name == "linebetcol")
        s.separator = toggle(has_param, param);
    else if (name == "titlepg")
        s.title_page = toggle(has_param, param);
    else if (name == "pgnstarts")
        s.page_start.set(param);
    else if (name == "pgncont")
        s.restart = false;
    else if (name == "pgnrestart")
        s.restart = true;
    else if (name == "sbkpage")
        s.break_kind = 0;
    else if (name == "sbknone")
        s.break_kind = 1;
    else if (name == "sbkeven")
        s.break_kind = 2;
    else if (name == "sbkodd")
        s.break_kind = 3;
    else if (name == "sbkcol")
        s.break_kind = 4;
    else if (name == "pgndec")
        s.number_format = 0;
    else if (name == "pgnucrm")
        s.number_format = 1;
    else if (name == "pgnlcrm")
        s.number_format = 2;
    else if (name == "pgnucltr")
        s.number_format = 3;
    else if (name == "pgnlcltr")
        s.number_format = 4;
    else
        return false;
    // True means the word is known, not that it took effect: it is also the answer inside a header
    // or footer.
    return true;
}

void Parser::font_word(Word name, bool has_param, std::int32_t param)
{
    // The number opens a new entry, so the name and code page of the one before must be cleared or
    // they would leak into it.
    if (name == "f") {
        m_font_number = param;
        m_font_buffer.clear();
        m_font_entry_codepage.reset();
    } else if (name == "fcharset") {
        m_font_entry_codepage = fcharset_codepage(param);
    } else if (name == "cpg") {
        // Replaces the code page from fcharset if it comes later. A missing or unsupported number
        // leaves that one in place.
        if (has_param && param >= 0 && param < 65536 && is_supported_codepage(static_cast<std::uint32_t>(param)))
            m_font_entry_codepage = static_cast<std::uint16_t>(param);
    }
}

void Parser::color_word(Word name, std::int32_t param)
{
    // Limited before it is narrowed, so 300 gives 255 and does not wrap to 44.
    const auto component = static_cast<std::uint8_t>(std::clamp(param, 0, 255));
    if (name == "red")
        m_color_entry.r = component;
    else if (name == "green")
        m_color_entry.g = component;
    else if (name == "blue")
        m_color_entry.b = component;
    else
        return;
    // Tells an entry that names a colour from an empty one. The components alone could not, since
    // black is all zeros too.
    m_color_given = true;
}

void Parser::style_word(Word name, std::int32_t param)
{
    // Paragraph styles keep their number, the one the s word in the text refers to.
    if (name == "s")
        m_style_number = param;
    else if (name == "cs" || name == "ds" || name == "ts")
        m_style_number = -(static_cast<std::int32_t>(std::min<std::int64_t>(std::abs(std::int64_t{param}), INT32_MAX - 1)) + 1);
    else
        return;
    m_style_buffer.clear();
}

// A list is gathered level by level and stored when its listid is read, with the levels seen so
// far. The id must therefore follow the levels.
void Parser::list_word(Word name, std::int32_t param)
{
    if (name == "list") {
        m_list_levels.clear();
        m_list_id = 0;
    } else if (name == "listlevel") {
        if (m_list_levels.size() < kMaxListLevels)
            m_list_levels.push_back(true);
    } else if (name == "levelnfc" || name == "levelnfcn") {
        // A level counts as numbered until its format says otherwise. Formats 23 and 255 make it
        // unnumbered, which end_paragraph shows as a bullet.
        if (!m_list_levels.empty())
            m_list_levels.back() = !(param == 23 || param == 255);
    } else if (name == "listid") {
        m_list_id = param;
        // A full table takes no new ids, but a list it already holds can still be replaced.
        if (m_lists.size() < kMaxTableEntries || m_lists.contains(param))
            m_lists[param] = m_list_levels;
    }
}

void Parser::override_word(Word name, std::int32_t param)
{
    // The id must come before ls in an entry, because ls stores the pair at once. If the table is
    // full the pair is dropped, and paragraphs that use it get bullets.
    if (name == "listid")
        m_override_list_id = param;
    else if (name == "ls" && m_overrides.size() < kMaxTableEntries)
        m_overrides[param] = m_override_list_id;
}

// Goal sizes are limited to 31680 twips, which is 1584 points or 22 inches, and scales to between
// 1 and 1000 percent. A scale that was given is thus never zero and passes the test in
// end_picture.
void Parser::picture_word(Word name, std::int32_t param)
{
    if (name == "pngblip")
        m_picture.blip = PictureState::Blip::Png;
    else if (name == "jpegblip")
        m_picture.blip = PictureState::Blip::Jpeg;
    else if (name == "picwgoal")
        m_picture.goal_w.set(doc::twips_to_points(std::clamp(param, 1, 31680)));
    else if (name == "pichgoal")
        m_picture.goal_h.set(doc::twips_to_points(std::clamp(param, 1, 31680)));
    else if (name == "picscalex")
        m_picture.scale_x = std::clamp(param, 1, 1000);
    else if (name == "picscaley")
        m_picture.scale_y = std::clamp(param, 1, 1000);
}

void Parser::commit_font()
{
    std::string name = trimmed_entry_name(m_font_buffer);
    m_font_buffer.clear();
    // Without a name the entry is dropped together with its code page. A number already in the
    // table can still be renamed when the table is full.
    if (!name.empty() && (m_font_names.size() < kMaxTableEntries || m_font_names.contains(m_font_number))) {
        m_font_names[m_font_number] = std::move(name);
        if (m_font_entry_codepage)
            m_font_codepages[m_font_number] = *m_font_entry_codepage;
    }
    // Cleared on both paths, so a dropped entry does not pass its code page on.
    m_font_entry_codepage.reset();
}

void Parser::commit_style()
{
    std::string name = trimmed_entry_name(m_style_buffer);
    m_style_buffer.clear();
    // Unlike a font, a style is stored even with an empty name, which simply matches none of the
    // kinds in end_paragraph.
    if (m_style_names.size() < kMaxTableEntries || m_style_names.contains(m_style_number))
        m_style_names[m_style_number] = std::move(name);
}

void Parser::commit_author()
{
    std::string name = trim_copy(m_author_buffer);
    m_author_buffer.clear();
    // An author's number is the position in this list, so empty names are stored too; leaving one
    // out would shift all that follow.
    if (m_authors.size() < kMaxAuthors)
        m_authors.push_back(std::move(name));
}

std::optional<doc::Rgb> Parser::color_entry(std::int32_t index) const
{
    // An index outside the table means no colour, so a bad number clears the setting instead of
    // failing.
    if (index < 0 || static_cast<std::size_t>(index) >= m_colors.size())
        return std::nullopt;
    return m_colors[static_cast<std::size_t>(index)];
}

// Adds an empty instruction and returns its index, which stays right when the vector grows, as a
// pointer would not.
std::optional<std::uint32_t> Parser::new_field()
{
    if (m_instructions.size() >= kMaxFields)
        return std::nullopt;
    m_instructions.emplace_back();
    return static_cast<std::uint32_t>(m_instructions.size() - 1);
}

FlowRevision Parser::revision_mark(std::int32_t author, std::int32_t date) const
{
    FlowRevision mark;
    // An index outside the author list, as for an author dropped over the limit, gives "Unknown".
    mark.author = author >= 0 && static_cast<std::size_t>(author) < m_authors.size()
                      ? m_authors[static_cast<std::size_t>(author)]
                      : std::string("Unknown");
    // The date is a packed set of bits whose top bit may be set, so it can arrive as a negative
    // number; the cast keeps the bits. A date that cannot be read becomes empty text.
    mark.date = rtf_dttm_to_text(static_cast<std::uint32_t>(date)).value_or(std::string());
    return mark;
}

// Gives the slot that border words now act on, the cell's before the paragraph's, or null if no
// side was named. The slot may be empty, so callers test both. Use the pointer at once, since it
// points into state that later words change.
std::optional<doc::Border>* Parser::current_border()
{
    if (TableState& t = current_table(); t.cell_border_target != Side::None)
        return &t.pending.borders[slot_index(t.cell_border_target)];
    if (m_state.border_target != Side::None)
        return &m_state.borders[slot_index(m_state.border_target)];
    return nullptr;
}

}
