/*
 * Turns what the HTML reader and its tokenizer produce into short strings, so that a test can
 * state its expectation as one literal. The path for documents runs from parse through
 * blocks_summary, which calls itself for table cells and para_summary for paragraphs; tokens_of
 * and token_text do the same for the token stream. For details the summary leaves out, first_span
 * cuts a line from the full dump.
 */
#include "html_reader_fixtures.h"

#include "base/base64.h"
#include "formats/flow/flow_dump.h"

#include <fmt/format.h>

namespace calvera::formats::html {
namespace html_reader_fixtures {

FlowDoc parse(std::string_view html)
{
    // An empty loader: pictures in data URLs are still read, while an image with any other source
    // comes out as its alternative text.
    const ResourceLoader none;
    return parse_html(html, none);
}

std::string para_summary(const FlowPara& para)
{
    static constexpr std::string_view kKinds[] = {"p", "h", "title", "quote", "code", "rule"};
    // Indexed by the value of the kind, so the names must stand in the order of the ParaKind enum,
    // and a new kind needs an entry here.
    std::string out(kKinds[static_cast<std::size_t>(para.kind)]);
    if (para.kind == flow::ParaKind::Heading)
        out += std::to_string(para.heading_level);
    if (para.list != flow::ListKind::None)
        out += fmt::format(" {}{}", para.list == flow::ListKind::Ordered ? "ol" : "ul", para.list_level);
    if (para.align)
        out += fmt::format(" align{}", static_cast<int>(*para.align));
    // The direction has three states, and one that is not set adds nothing, unlike an explicit
    // left to right.
    if (para.rtl)
        out += *para.rtl ? " rtl" : " ltr";
    if (para.page_break_before)
        out += " break";
    // A line break inside a paragraph becomes "|", because blocks_summary uses the newline to
    // separate blocks.
    std::string text = flow::para_text(para);
    for (char& c : text)
        if (c == '\n')
            c = '|';
    return out + ":" + text;
}

std::string blocks_summary(const std::vector<flow::FlowBlock>& blocks)
{
    std::string out;
    for (const auto& block : blocks) {
        if (!out.empty())
            out += '\n';
        if (const FlowPara* para = block.para()) {
            out += para_summary(*para);
            continue;
        }
        const flow::FlowTable& table = *block.table();
        // One row with the cells "a" and "b" and visible borders reads "table+:p:a,p:b".
        out += table.borderless ? "table-:" : "table+:";
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            if (r)
                out += '/';
            for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
                const flow::FlowCell& cell = table.rows[r].cells[c];
                if (c)
                    out += ',';
                if (cell.merged)
                    out += '^';
                // The blocks of a cell come back separated by newlines, which turn into ";" so
                // that the table stays on one line.
                std::string inner = blocks_summary(cell.blocks);
                for (char& ch : inner)
                    if (ch == '\n')
                        ch = ';';
                out += inner;
            }
        }
    }
    return out;
}

std::string summary(std::string_view html)
{
    return blocks_summary(parse(html).blocks);
}

std::string token_text(const HtmlToken& token)
{
    if (const auto* text = std::get_if<Text>(&token))
        return "T(" + text->text + ")";
    if (const auto* end = std::get_if<EndTag>(&token))
        return "E(" + end->name + ")";
    // Whatever is neither text nor an end tag must be a start tag; std::get throws if it is not.
    const auto& start = std::get<StartTag>(token);
    std::string out = "S(" + start.name;
    for (const HtmlAttr& attr : start.attrs)
        out += " " + attr.name + "=" + attr.value;
    return out + (start.self_closing ? " /)" : ")");
}

std::string tokens_of(std::string_view html)
{
    // The lexer keeps its position between calls, so one instance has to serve the whole loop.
    HtmlLexer lexer{html};
    std::string out;
    while (auto token = next_html_token(lexer))
        out += token_text(*token);
    return out;
}

std::string first_span(std::string_view html)
{
    const FlowDoc doc = parse(html);
    const std::string dump = flow::dump_flow_doc(doc);
    const std::size_t at = dump.find("  span ");
    if (at == std::string::npos)
        return "(no span)";
    // The 7 is the length of the pattern, so the result starts right after "  span " and ends
    // before the line break.
    return dump.substr(at + 7, dump.find('\n', at) - at - 7);
}

std::string png_data_url()
{
    // A 4 x 2 PNG header is all the reader looks at.
    static const std::uint8_t kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    return "data:image/png;base64," + base::base64_encode(kPng);
}

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    // A view into the caller's text and not a copy, so the text must outlive the span.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}
}
