/*
 * Writes a flow document as indented text by walking its tree. The non-empty document properties
 * come first, then dump_blocks hands each block to the paragraph or table writer, and both call
 * dump_blocks again for note bodies and cell contents. The block writers append to one shared
 * string and pass a growing indent down. Attributes appear in a fixed order and mostly only when
 * set, so reordering them changes the text of documents that have not changed.
 */
#include "formats/flow/flow_dump.h"

#include "doc/props/prop_values.h"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

namespace calvera::formats::flow {

namespace {

// Indexed by the numeric value of ParaKind, so the order must follow the enum: Rule is 5 and reads
// "rule". A new kind needs its entry here, or the lookup runs past the end.
constexpr std::string_view kParaKinds[] = {"normal", "heading", "title", "quote", "code", "rule"};
// Follows the order of ListKind. dump_para skips None, so the last entry only keeps the table
// complete.
constexpr std::string_view kListKinds[] = {"bullet", "ordered", "none"};
// Indexed by the value of doc::ParaAlign and bound to its order in the same way.
constexpr std::string_view kAligns[] = {"left", "center", "right", "justify", "distribute"};

// Control characters and quotes written visibly, so that a line of the dump is one item.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        // A plain char may be signed, and the bytes of non-ASCII UTF-8 would then be negative and
        // pass the test for control characters. As unsigned values they go through unchanged,
        // while a line feed becomes \x0A.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += fmt::format("\\x{:02X}", byte);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Author and date are written even when empty, so a mark with author "A", no date and source id 7
// reads "A"@""#7.
std::string revision_text(const FlowRevision& revision)
{
    std::string out = quoted(revision.author) + "@" + quoted(revision.date);
    if (revision.source_id)
        out += fmt::format("#{}", *revision.source_id);
    return out;
}

// Each item brings its own leading space, so the result can follow the span text directly, and a
// default style gives an empty string.
std::string style_text(const SpanStyle& style)
{
    std::string out;
    const auto flag = [&](bool on, std::string_view name) {
        if (on) {
            out += ' ';
            out += name;
        }
    };
    flag(style.bold, "bold");
    flag(style.italic, "italic");
    flag(style.underline, "underline");
    flag(style.strike, "strike");
    flag(style.code, "code");
    flag(style.superscript, "superscript");
    flag(style.subscript, "subscript");
    if (style.font)
        out += " font=" + quoted(style.font.view());
    if (style.size)
        out += fmt::format(" size={}", *style.size);
    if (style.color)
        out += " color=" + doc::rgb_to_hex(*style.color);
    if (style.background)
        out += " background=" + doc::rgb_to_hex(*style.background);
    if (style.link)
        out += " link=" + quoted(style.link.view());
    if (style.ins)
        out += " ins=" + revision_text(*style.ins);
    if (style.del)
        out += " del=" + revision_text(*style.del);
    return out;
}

// Declared ahead because the recursion is mutual: dump_blocks calls the paragraph and table
// writers, and they call it.
void dump_blocks(const std::vector<FlowBlock>& blocks, std::size_t indent, std::string& out);

void dump_para(const FlowPara& para, std::size_t indent, std::string& out)
{
    const std::string pad(indent, ' ');
    out += pad + "para " + std::string(kParaKinds[static_cast<std::size_t>(para.kind)]);
    // The level is printed as stored, without the limits the model describes, so a heading left at
    // 0 shows 0.
    if (para.kind == ParaKind::Heading)
        out += fmt::format(" {}", para.heading_level);
    if (para.list != ListKind::None)
        out += fmt::format(" list={}:{}", kListKinds[static_cast<std::size_t>(para.list)], para.list_level);
    if (para.page_break_before)
        out += " page-break";
    // Three states: absent prints nothing, while an explicit false prints "ltr".
    if (para.rtl)
        out += *para.rtl ? " rtl" : " ltr";
    if (para.align)
        out += " align=" + std::string(kAligns[static_cast<std::size_t>(*para.align)]);
    // One word stands for six fields, and presence is what counts: a space_before of 0 prints
    // "spacing", and paragraphs that differ only in the amounts look alike.
    if (para.space_before || para.space_after || para.indent_left || para.indent_right || para.indent_first ||
        para.line_spacing)
        out += " spacing";
    if (para.borders)
        out += " borders";
    if (para.section)
        out += " section";
    if (para.mark_ins)
        out += " mark-ins=" + revision_text(*para.mark_ins);
    if (para.mark_del)
        out += " mark-del=" + revision_text(*para.mark_del);
    out += '\n';
    for (const auto& item : para.inlines) {
        out += pad + "  ";
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, FlowSpan>) {
                    out += "span " + quoted(value.text) + style_text(value.style);
                } else if constexpr (std::is_same_v<T, FlowImage>) {
                    // Only the number of picture bytes is shown, so different pictures of equal
                    // length, format, size and alternative text give the same line.
                    out += fmt::format("image {} {}x{} bytes={} alt={}", value.format, value.width, value.height,
                                       value.data ? value.data->size() : 0, quoted(value.alt));
                } else if constexpr (std::is_same_v<T, FlowInline::Bookmark>) {
                    out += "bookmark " + quoted(value.name);
                } else if constexpr (std::is_same_v<T, FlowInline::DrawingText>) {
                    out += "drawing-text " + quoted(value.text);
                } else if constexpr (std::is_same_v<T, FlowInline::Equation>) {
                    out += std::string(value.display ? "equation display " : "equation ") + quoted(value.linear);
                } else {
                    // Reached by elimination for Note. A further alternative in FlowInline::Value
                    // would land here too and needs its own branch above.
                    out += fmt::format("{} {}\n", value.endnote ? "endnote" : "footnote", quoted(value.mark));
                    dump_blocks(value.blocks, indent + 4, out);
                    // The mark line and each dumped block end in a line feed, and one more is
                    // added after the visit. Taking the last one off avoids an empty line, also
                    // when the note has no blocks.
                    out.pop_back();
                }
            },
            item.value);
        out += '\n';
    }
}

void dump_table(const FlowTable& table, std::size_t indent, std::string& out)
{
    const std::string pad(indent, ' ');
    out += pad + "table";
    if (table.borderless)
        out += " borderless";
    if (table.rtl)
        out += " rtl";
    out += " widths=[";
    for (std::size_t i = 0; i < table.widths.size(); ++i)
        out += fmt::format("{}{}", i ? "," : "", table.widths[i]);
    out += "]\n";
    for (const auto& row : table.rows) {
        out += pad + "  row\n";
        for (const auto& cell : row.cells) {
            out += pad + "    cell";
            // Compared with 1 rather than tested for being larger, so a stored span of 0 shows up
            // as cols=0.
            if (cell.col_span != 1)
                out += fmt::format(" cols={}", cell.col_span);
            if (cell.row_span != 1)
                out += fmt::format(" rows={}", cell.row_span);
            if (cell.merged)
                out += " merged";
            if (cell.header)
                out += " header";
            if (cell.shading)
                out += " shading=" + doc::rgb_to_hex(*cell.shading);
            if (cell.borders)
                out += " borders";
            out += '\n';
            // The cell line stands at indent + 4, so its blocks go two further in.
            dump_blocks(cell.blocks, indent + 6, out);
        }
    }
}

void dump_blocks(const std::vector<FlowBlock>& blocks, std::size_t indent, std::string& out)
{
    for (const auto& block : blocks) {
        // A block holds either a paragraph or a table, so the table pointer is set whenever para()
        // gives null.
        if (const auto* para = block.para())
            dump_para(*para, indent, out);
        else
            dump_table(*block.table(), indent, out);
    }
}

}

std::string dump_flow_doc(const FlowDoc& flow)
{
    std::string out;
    const auto property = [&](std::string_view name, const std::string& value) {
        // The model treats an empty property as absent, so it gets no line.
        if (!value.empty())
            out += std::string(name) + " " + quoted(value) + "\n";
    };
    property("title", flow.title);
    property("author", flow.author);
    property("subject", flow.subject);
    property("keywords", flow.keywords);
    property("description", flow.description);
    property("created", flow.created);
    dump_blocks(flow.blocks, 0, out);
    return out;
}

}
