// The HTML reader from references and tokens up to documents: tables of small inputs with the
// blocks, spans and tokens each must give, the bounds at their edges, and the decoding of bytes.

#include "formats/html/html_css.h"
#include "base/base64.h"
#include "formats/html/html_entities.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_tokenizer.h"
#include "formats/html/html_writer.h"
#include "formats/mathml/mathml_reader.h"
#include "formats/mathml/mathml_writer.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "formats/flow/flatten.h"
#include "formats/flow/flow_dump.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using flow::FlowDoc;
using mathml::equation_to_mathml;
using mathml::kLinearMathEncoding;
using flow::FlowPara;
using flow::FlowSpan;

FlowDoc parse(std::string_view html)
{
    const ResourceLoader none;
    return parse_html(html, none);
}

std::string para_summary(const FlowPara& para)
{
    static constexpr std::string_view kKinds[] = {"p", "h", "title", "quote", "code", "rule"};
    std::string out(kKinds[static_cast<std::size_t>(para.kind)]);
    if (para.kind == flow::ParaKind::Heading)
        out += std::to_string(para.heading_level);
    if (para.list != flow::ListKind::None)
        out += fmt::format(" {}{}", para.list == flow::ListKind::Ordered ? "ol" : "ul", para.list_level);
    if (para.align)
        out += fmt::format(" align{}", static_cast<int>(*para.align));
    if (para.rtl)
        out += *para.rtl ? " rtl" : " ltr";
    if (para.page_break_before)
        out += " break";
    std::string text = flow::para_text(para);
    for (char& c : text)
        if (c == '\n')
            c = '|';
    return out + ":" + text;
}

// One line per block; a table as its cells' texts, rows split by "/" and cells by ",".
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

std::string summary(std::string_view html) { return blocks_summary(parse(html).blocks); }

struct Case {
    std::string_view input;
    std::string_view expected;
};

TEST(html_char_refs, decode_table)
{
    const std::string long_name(32, 'a');
    const std::string too_long(33, 'a');
    const Case cases[] = {
        {"a &amp; b", "a & b"},
        {"&AMP;", "&"},
        {"&Amp;", "&Amp;"},
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&#+65; &#-65; &#; &#x;", "&#+65; &#-65; &#; &#x;"},
        {"&#0;", "\uFFFD"},
        {"&#150;", "\u2013"},
        {"&#129;", "\u0081"},
        {"&#xD800;&#x110000;", "\uFFFD\uFFFD"},
        {"&#4294967295;", "\uFFFD"},
        {"&#4294967296;", "&#4294967296;"},
        {"&nbsp;&check;&zwnj;&thinsp;&harr;&apos;", "\u00A0\u2713\u200C\u2009\u2194'"},
        {"&NBSP;", "&NBSP;"},
        {"S&atilde;o", "S\u00E3o"},
        {"&CounterClockwiseContourIntegral;", "\u2233"},
        {"Tom & Jerry", "Tom & Jerry"},
        {"&&amp;", "&&"},
        {"&amp;lt;", "&lt;"},
        {"&a&amp;", "&a&"},
        {"&", "&"},
        {"&amp", "&amp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_char_refs(c.input), c.expected) << c.input;
    // A 32-byte name is looked up (and unknown); a 33-byte one is not even tried.
    EXPECT_EQ(decode_char_refs("&" + long_name + ";"), "&" + long_name + ";");
    EXPECT_EQ(decode_char_refs("&" + too_long + ";"), "&" + too_long + ";");
    // The window never splits a character: the semicolon after it is out of reach.
    const std::string split = "&" + std::string(31, 'a') + "\u00E9;";
    EXPECT_EQ(decode_char_refs(split), split);
}

TEST(html_char_refs, table_matches_python_html5)
{
    FILE* pipe = popen("python3 -c \"import html.entities as e\nfor k,v in sorted(e.html5.items()):\n"
                       " print(k + ' ' + ' '.join('%X' % ord(c) for c in v)) if k.endswith(';') else None\" "
                       "2>/dev/null",
                       "r");
    if (!pipe)
        GTEST_SKIP() << "python3 is not available";
    std::string output;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    if (pclose(pipe) != 0 || output.empty())
        GTEST_SKIP() << "python3 gave no reference table";
    std::size_t names = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        start = end == std::string::npos ? output.size() : end + 1;
        const std::size_t space = line.find(' ');
        const std::string name = line.substr(0, space - 1);  // without the ";"
        std::string expected;
        std::size_t at = space + 1;
        while (at < line.size()) {
            const std::size_t next = line.find(' ', at);
            const std::string hex = line.substr(at, next - at);
            at = next == std::string::npos ? line.size() : next + 1;
            expected += base::utf8::encode(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
        }
        EXPECT_EQ(decode_char_ref(name), expected) << name;
        ++names;
    }
    EXPECT_EQ(names, detail::kNamedReferenceCount);
}

std::string token_text(const HtmlToken& token)
{
    if (const auto* text = std::get_if<Text>(&token))
        return "T(" + text->text + ")";
    if (const auto* end = std::get_if<EndTag>(&token))
        return "E(" + end->name + ")";
    const auto& start = std::get<StartTag>(token);
    std::string out = "S(" + start.name;
    for (const HtmlAttr& attr : start.attrs)
        out += " " + attr.name + "=" + attr.value;
    return out + (start.self_closing ? " /)" : ")");
}

std::string tokens_of(std::string_view html)
{
    HtmlLexer lexer{html};
    std::string out;
    while (auto token = next_html_token(lexer))
        out += token_text(*token);
    return out;
}

TEST(html_tokenizer, token_table)
{
    const Case cases[] = {
        {"a &lt; b", "T(a < b)"},
        {"a < b", "T(a )T(<)T( b)"},
        {"<P CLASS=Big>", "S(p class=Big)"},
        {"<td a = 'x y' nowrap>", "S(td a=x y nowrap=)"},
        {"<br/><br />", "S(br /)S(br /)"},
        {"<img src=a.png/>", "S(img src=a.png/)"},
        {"<a href=\"unclosed", "S(a href=unclosed)"},
        {"x<b", "T(x)S(b)"},
        {"<!-- c -->text", "T()T(text)"},
        {"<!---->text", "T()T(text)"},
        {"<!-->text", "T()"},
        {"<!--->text", "T()"},
        {"<!DOCTYPE html><?xml version=\"1.0\"?>", "T()T()"},
        {"</ p>", "T(</)T( p>)"},
        {"</p junk>x", "E(p)T(x)"},
        {"<3", "T(<)T(3)"},
        {"<", "T(<)"},
        {"<m:math>", "S(m:math)"},
        {"<p =x a=&amp;>", "S(p x= a=&)"},
        {"<p a=>", "S(p a=)"},
        {"<p a=", "S(p a=)"},
        {"<p a / b>", "S(p a= b=)"},
        {"<p a=1 A=2>", "S(p a=1 a=2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens_of(c.input), c.expected) << c.input;
}

TEST(html_tokenizer, keeps_sixty_four_attributes)
{
    std::string html = "<p";
    for (int i = 0; i < 70; ++i)
        html += fmt::format(" a{}=v", i);
    html += ">after";
    HtmlLexer lexer{html};
    const auto token = next_html_token(lexer);
    ASSERT_TRUE(token);
    const auto& tag = std::get<StartTag>(*token);
    ASSERT_EQ(tag.attrs.size(), kMaxHtmlAttributes);
    EXPECT_EQ(tag.attrs.back().name, "a63");
    EXPECT_EQ(token_text(*next_html_token(lexer)), "T(after)");
}

TEST(html_tokenizer, skip_past_ignores_case)
{
    HtmlLexer lexer{"if (a<b) x='</p>'; </SCRIPT >rest"};
    skip_past_ci(lexer, "</script");
    EXPECT_EQ(lexer.text.substr(lexer.position), " >rest");
    skip_past_ci(lexer, "</none");
    EXPECT_EQ(lexer.position, lexer.text.size());
}

TEST(html_tree, block_table)
{
    const Case cases[] = {
        // Paragraphs and white space.
        {"<p>one</p>  \n <p>two</p>", "p:one\np:two"},
        {"<p>   </p>", ""},
        {"<p>&nbsp;</p>", "p:"},
        {"<p>  a \n\n b  </p>", "p:a b"},
        {"<p>a<br> b</p>", "p:a|b"},
        {"<p><b>a </b> b</p>", "p:a b"},
        {"<p>one<p>two", "p:one\np:two"},
        {"<p>a<blockquote><p>b</p></blockquote>c", "p:a\nquote:b\np:c"},
        {"<h1>a</h1><h2>b<h3>c", "h1:a\nh2:b\nh3:c"},
        {"<div>a<div>b</div>c</div>", "p:a\np:b\np:c"},
        {"a<hr>b", "p:a\nrule:\np:b"},
        {"<center>c</center><p align=RIGHT>r</p><p style='text-align:justify'>j</p>",
         "p align1:c\np align2:r\np align3:j"},
        {"<p dir=rtl>a</p><h2 dir=\"rtl\">b</h2>", "p rtl:a\nh2 rtl:b"},
        {"<div style='page-break-before:always'><p>a<p>b</div>", "p break:a\np break:b"},
        // Preformatted text.
        {"<pre>\nline 1\n\nline 2\n</pre>", "code:line 1\ncode:\ncode:line 2"},
        {"<pre>a\tb  c</pre>", "code:a\tb  c"},
        {"<pre>a<br>b</pre>", "code:a\ncode:b"},
        {"<div style='white-space:pre'>\n a\n b \n</div>", "p: a| b "},
        // Lists.
        {"<ul><li>a<li>b</ul>", "p ul0:a\np ul0:b"},
        {"<ol><li><p>a</p><p>b</p></li></ol>", "p ol0:a|b"},
        {"<ul><li>a<ul><li>b<li>c</ul>d</li></ul>", "p ul0:a\np ul1:b\np ul1:c\np ul0:d"},
        {"<ul><li>a<ol><li>b</ol></ul>", "p ul0:a\np ol1:b"},
        {"<ul><li></li><li><br></li></ul>", "p ul0:"},
        {"<li>a</li><ul>b</ul>", "p:a\np:b"},
        // Tables.
        {"<table><tr><td>a<td>b<tr><td>c</table>", "table-:p:a,p:b/p:c"},
        {"<table><tr></tr></table>", ""},
        {"<table><td>a<td>b</table>", "table-:p:a/p:b"},
        {"<table>x<tr><td>a</td></tr> y </table>", "p:x\np:y\ntable-:p:a"},
        {"<table border=0><tr><td>a</table>", "table-:p:a"},
        {"<table border><tr><td>a</table>", "table+:p:a"},
        {"<table border=1><tr><td>a</table>", "table+:p:a"},
        {"<table><tr><td style='border:1px solid black'>a</table>", "table+:p:a"},
        {"<table style='border:none'><tr><td style='border:0 solid'>a</table>", "table-:p:a"},
        {"<b><table><tr><td>a</b>b</td></tr></table>", "table-:p:ab"},
        {"<table><tr><td>a<table><tr><td>b</td></tr></table>c</td></tr></table>", "table-:p:a;table-:p:b;p:c"},
        {"<table><tr><td rowspan=2>a<td>b<tr><td>c</table>", "table-:p:a,p:b/^,p:c"},
        {"<table><tr><td align=center>a<td><span align=right>b</span></table>", "table-:p align1:a,p:b"},
        {"<table align=center><tr><td>a</table>", "table-:p:a"},
        {"<table style='text-align:center'><tr><td>a</table>", "table-:p align1:a"},
        {"<table><tr align=right><td>a</table>", "table-:p align2:a"},
        // Head, title, scripts.
        {"<html><head><title> My \n  title </title><meta name=generator content=x></head><body>b</body></html>",
         "p:b"},
        {"<script>if (a<b) document.write('<p>x</p>')</SCRIPT>y", "p:y"},
        {"<style>p{}</style><textarea><b>t</b></textarea>z", "p:z"},
        {"<p>a <math><mi>x</mi></math> b</p>", "p:a x b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(summary(c.input), c.expected) << c.input;
}

TEST(html_tree, document_properties)
{
    const FlowDoc doc = parse("<head><title> My \n  title </title><meta name=AUTHOR content='Ann'>"
                              "<meta name=subject content=S><meta name=keywords content='k1, k2'>"
                              "<meta name=description content=D><meta name=generator content=G></head>x");
    EXPECT_EQ(doc.title, "My title");
    EXPECT_EQ(doc.author, "Ann");
    EXPECT_EQ(doc.subject, "S");
    EXPECT_EQ(doc.keywords, "k1, k2");
    EXPECT_EQ(doc.description, "D");

    const FlowDoc outside = parse("<body><title>Body title</title></body>");
    EXPECT_EQ(outside.title, "");
    EXPECT_EQ(blocks_summary(outside.blocks), "p:Body title");

    EXPECT_EQ(parse("<head><title>  raw \n text").title, "  raw \n text");
}

// The dump line of the first span of the first paragraph.
std::string first_span(std::string_view html)
{
    const FlowDoc doc = parse(html);
    const std::string dump = flow::dump_flow_doc(doc);
    const std::size_t at = dump.find("  span ");
    if (at == std::string::npos)
        return "(no span)";
    return dump.substr(at + 7, dump.find('\n', at) - at - 7);
}

TEST(html_elements, span_style_table)
{
    const Case cases[] = {
        {"<b style='font-weight:normal'>x</b>", "\"x\""},
        {"<span style='font-weight:700'>x</span>", "\"x\" bold"},
        {"<span style='font-weight:bolder'>x</span>", "\"x\" bold"},
        {"<b><span style='font-weight:lighter'>x</span></b>", "\"x\""},
        {"<span style='color:#ff0000 !important'>x</span>", "\"x\" color=FF0000"},
        {"<span style='COLOR: red;color:nonsense'>x</span>", "\"x\" color=FF0000"},
        {"<font size=7>x</font>", "\"x\" size=36"},
        {"<font size=0>x</font>", "\"x\" size=7.5"},
        {"<font size=+1>x</font>", "\"x\" size=7.5"},
        {"<font size=+2>x</font>", "\"x\" size=10"},
        {"<font color=blue face='Courier New, serif'>x</font>", "\"x\" code color=0000FF"},
        {"<font face=' Georgia , serif'>x</font>", "\"x\" font=\"Georgia\""},
        {"<span style='font-size:2000px'>x</span>", "\"x\" size=1500"},
        {"<span style='font-size:2200px'>x</span>", "\"x\""},
        {"<span style='font-size:0.5pt'>x</span>", "\"x\""},
        {"<span style='font-size:1pt'>x</span>", "\"x\" size=1"},
        {"<span style='font-size:x-large'>x</span>", "\"x\" size=18"},
        {"<span style='font-size:150%'>x</span>", "\"x\" size=18"},
        {"<span style=\"font-family:'monospace'\">x</span>", "\"x\" code"},
        {"<span style='font-family:Amiri, serif'>x</span>", "\"x\" font=\"Amiri\""},
        {"<span style='font-family:sans-serif'>x</span>", "\"x\""},
        {"<i>x</i>", "\"x\" italic"},
        {"<em style='font-style:normal'>x</em>", "\"x\""},
        {"<u style='text-decoration:none'>x</u>", "\"x\""},
        {"<span style='text-decoration:underline line-through'>x</span>", "\"x\" underline strike"},
        {"<del>x</del>", "\"x\" strike"},
        {"<ins>x</ins>", "\"x\" underline"},
        {"<del datetime='2024-05-01T10:00:00Z'>x</del>", "\"x\" del=\"\"@\"2024-05-01T10:00:00Z\""},
        {"<ins data-author='A &amp; B'><b>x</b></ins>", "\"x\" bold ins=\"A & B\"@\"\""},
        {"<sup style='vertical-align:sub'>x</sup>", "\"x\" subscript"},
        {"<code>x</code>", "\"x\" code"},
        {"<mark>x</mark>", "\"x\" background=FFFF00"},
        {"<span style='background:url(a.png) #00ff00'>x</span>", "\"x\" background=00FF00"},
        {"<a href=' https://example.org/ '>x</a>", "\"x\" link=\"https://example.org/\""},
        {"<a href='javascript:alert(1)'>x</a>", "\"x\""},
        {"<b/>x", "\"x\""},
        {"<th>x</th>", "\"x\" bold"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first_span(c.input), c.expected) << c.input;
}

TEST(html_elements, bookmarks_and_self_closing)
{
    const std::string dump = flow::dump_flow_doc(parse("<a id=top></a>x<a id='' name=n>y</a><a name=z></a>"));
    EXPECT_NE(dump.find("bookmark \"top\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("bookmark \"z\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("bookmark \"n\""), std::string::npos) << dump;
    // A self-closing division stays open until its end tag.
    EXPECT_EQ(summary("<div/>a<p>b</p>c</div>d"), "p:a\np:b\np:c\np:d");
}

// The notes LibreOffice writes, and we: a reference names the block of the note's text, which
// comes after the body and starts with a mark of its own; neither mark is text.
TEST(html_elements, notes)
{
    const std::string_view kNotes =
        "<p>Ouch<a class=\"sdfootnoteanc\" name=\"sdfootnote1anc\" href=\"#sdfootnote1sym\"><sup>1</sup></a>."
        "<a class=sdendnoteanc id=sdendnote1anc href=#sdendnote1sym><sup>i</sup></a></p>"
        "<table><tr><td>c<a class=sdfootnoteanc href=#sdfootnote2sym>2</a></table>"
        "<div id=\"sdfootnote1\"><p class=\"sdfootnote\"><a class=\"sdfootnotesym\" name=\"sdfootnote1sym\" "
        "href=\"#sdfootnote1anc\">1</a>\n\tA tachyon<a class=sdfootnoteanc href=#x>9</a>.</p><p>Two</p></div>"
        "<div id=sdendnote1><p class=sdendnote><a class=sdendnotesym href=#sdendnote1anc>i</a> End.</p></div>"
        "<div id=sdfootnote2><p>In a cell</p></div>"
        "<div id=sdfootnote7><p>No reference names me</p></div>";
    const FlowDoc doc = parse(kNotes);
    EXPECT_EQ(blocks_summary(doc.blocks), "p:Ouch.\ntable-:p:c\np:No reference names me");
    ASSERT_FALSE(doc.blocks.empty());
    const auto& inlines = doc.blocks[0].para()->inlines;
    std::vector<const flow::FlowInline::Note*> notes;
    for (const auto& item : inlines)
        if (const auto* note = std::get_if<flow::FlowInline::Note>(&item.value))
            notes.push_back(note);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FALSE(notes[0]->endnote);
    EXPECT_EQ(blocks_summary(notes[0]->blocks), "p:A tachyon.\np:Two");
    EXPECT_TRUE(notes[1]->endnote);
    EXPECT_EQ(blocks_summary(notes[1]->blocks), "p:End.");
    const auto& cell_inlines = doc.blocks[1].table()->rows[0].cells[0].blocks[0].para()->inlines;
    ASSERT_EQ(cell_inlines.size(), 2u);
    const auto* in_cell = std::get_if<flow::FlowInline::Note>(&cell_inlines[1].value);
    ASSERT_NE(in_cell, nullptr);
    EXPECT_EQ(blocks_summary(in_cell->blocks), "p:In a cell");

    // The document has the notes as stories of their own.
    const doc::Document document = read_html(kNotes);
    std::vector<std::string> texts;
    for (const auto& [id, part] : *document.parts) {
        if (part.kind == doc::PartKind::Footnote || part.kind == doc::PartKind::Endnote)
            texts.push_back(std::string(part.kind == doc::PartKind::Footnote ? "f:" : "e:") +
                            doc::story_plain_text(document, doc::StoryRef::part(id), doc::PlainTextMode::WithoutDeletions));
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"e:End.", "f:A tachyon.\nTwo", "f:In a cell"}));

    // Flattened again, the notes are where their references were, numbered each kind on its own.
    const FlowDoc again = flow::export_blocks(document, flow::Revisions::Drop, flow::Notes::Keep);
    const std::string dump = flow::dump_flow_doc(again);
    for (const std::string_view expected : {"footnote \"1\"", "endnote \"i\"", "footnote \"2\"", "\"In a cell\""})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
    EXPECT_EQ(flow::dump_flow_doc(flow::export_blocks(document, flow::Revisions::Drop)).find("footnote"),
              std::string::npos);
}

// A reference LibreOffice marks "sdfixed" shows the note's own mark instead of its number.
TEST(html_elements, fixed_note_marks)
{
    struct MarkCase {
        std::string_view reference;
        std::string_view custom;
    };
    const MarkCase cases[] = {
        {"<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed><sup>*</sup></a>", "*"},
        {"<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed><sup> \u2020 <b>a</b></sup></a>", "\u2020 a"},
        {"<a class=sdfootnoteanc href=#sdfootnote1sym><sup>*</sup></a>", ""},
        {"<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed><sup></sup></a>", ""},
        {"<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed>", ""},  // never closed: the paragraph is gone
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.reference);
        const FlowDoc doc = parse("<p>Text" + std::string(c.reference) + "</p><div id=sdfootnote1><p>Note</p></div>");
        ASSERT_FALSE(doc.blocks.empty());
        const auto& inlines = doc.blocks[0].para()->inlines;
        const auto note = std::find_if(inlines.begin(), inlines.end(), [](const flow::FlowInline& item) {
            return std::holds_alternative<flow::FlowInline::Note>(item.value);
        });
        ASSERT_NE(note, inlines.end());
        EXPECT_EQ(std::get<flow::FlowInline::Note>(note->value).custom, c.custom);
        EXPECT_EQ(blocks_summary(doc.blocks), "p:Text");
    }

    // A note with its own mark takes no number: the next one is still the first.
    const doc::Document document = read_html(
        "<p>A<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed><sup>*</sup></a>"
        "B<a class=sdfootnoteanc href=#sdfootnote2sym><sup>1</sup></a></p>"
        "<div id=sdfootnote1><p>One</p></div><div id=sdfootnote2><p>Two</p></div>");
    const std::string dump = flow::dump_flow_doc(flow::export_blocks(document, flow::Revisions::Drop, flow::Notes::Keep));
    EXPECT_NE(dump.find("footnote \"*\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("footnote \"1\""), std::string::npos) << dump;
}

// LibreOffice writes the page's header and footer as titled divisions; they become the section's.
TEST(html_read, page_header_and_footer)
{
    const auto part_text = [](const doc::Document& document, const std::optional<std::uint32_t>& id) {
        return id ? doc::story_plain_text(document, doc::StoryRef::part(*id), doc::PlainTextMode::Visible)
                  : std::string("(none)");
    };
    struct PageCase {
        std::string_view html;
        std::string_view body;
        std::string_view header;
        std::string_view footer;
    };
    const PageCase cases[] = {
        {"<body><div title=\"header\"><p>Top</p></div><p>Text</p><div title=' FOOTER '><p>Foot</p><p>2</p></div>",
         "Text", "Top", "Foot\n2"},
        {"<div title=header>One</div><div title=header>Two</div>", "Two", "One", "(none)"},
        {"<table><tr><td><div title=header>In a cell</div></table>", "In a cell\n", "(none)", "(none)"},
        {"<div title=heading>Not a header</div>", "Not a header", "(none)", "(none)"},
        {"<body><div><div title=header>Inside</div></div>", "Inside", "(none)", "(none)"},
        {"<div title=footer>Left open", "", "(none)", "Left open"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.html);
        const doc::Document document = read_html(c.html);
        std::string body = doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
        for (char& ch : body)
            if (ch == '\t')
                ch = ' ';
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(part_text(document, document.lastSection.headers.primary), c.header);
        EXPECT_EQ(part_text(document, document.lastSection.footers.primary), c.footer);
    }
}

TEST(html_read, list_labels_and_tracked_changes_flatten_as_the_document_has_them)
{
    const doc::Document document = read_html(
        "<ol><li>a<li>b<ol><li>c</ol></ol><p><ins datetime=2024-01-02>new</ins><del data-author=Me>old</del></p>");
    const FlowDoc flow = flow::export_blocks(document, flow::Revisions::Keep);
    ASSERT_EQ(flow.blocks.size(), 4u);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < 3; ++i) {
        const FlowPara& para = *flow.blocks[i].para();
        labels.push_back(fmt::format("{}#{}#{}", para.label, para.list_number,
                                     para.list_format == doc::NumFormat::Decimal ? "decimal" : "other"));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1.#1#decimal", "2.#2#decimal", "a.#1#other"}));
    const std::string dump = flow::dump_flow_doc(flow);
    EXPECT_NE(dump.find("span \"new\" ins=\"\"@\"2024-01-02\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("span \"old\" del=\"Me\"@\"\""), std::string::npos) << dump;
    // Written and read again, the changes stay tracked.
    const std::string html = write_html(document);
    EXPECT_NE(html.find("<p><ins datetime=\"2024-01-02\">new</ins><del data-author=\"Me\">old</del></p>"),
              std::string::npos)
        << html;
    const std::string text =
        doc::story_plain_text(read_html(html), doc::StoryRef::body(), doc::PlainTextMode::WithoutDeletions);
    EXPECT_TRUE(text.ends_with("\nnew")) << text;
}

TEST(html_elements, cells_spans_and_headers)
{
    const FlowDoc doc = parse("<table><tr><th>h<td colspan=0>a<td colspan=100>b<td colspan=' +2 '>c"
                              "<td rowspan=5000 bgcolor=#102030>d</table>");
    ASSERT_EQ(doc.blocks.size(), 1u);
    const auto& cells = doc.blocks[0].table()->rows[0].cells;
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_TRUE(cells[0].header);
    EXPECT_EQ(cells[1].col_span, 1u);
    EXPECT_EQ(cells[2].col_span, 63u);
    EXPECT_EQ(cells[3].col_span, 2u);
    EXPECT_EQ(cells[4].row_span, kMaxHtmlRowSpan);
    EXPECT_EQ(cells[4].shading, (doc::Rgb{0x10, 0x20, 0x30}));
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

TEST(html_elements, images)
{
    const FlowDoc doc = parse("<p><img src=' " + png_data_url() + "' width=100 alt=pic></p>");
    const std::string dump = flow::dump_flow_doc(doc);
    EXPECT_NE(dump.find("image png 75x37.5 bytes=33 alt=\"pic\""), std::string::npos) << dump;
    EXPECT_NE(flow::dump_flow_doc(parse("<img src='" + png_data_url() + "' style='width:2in'>"))
                  .find("image png 144x72"),
              std::string::npos);

    EXPECT_EQ(summary("<p><img src='picture.png' alt='A picture'></p>"), "p:A picture");
    EXPECT_EQ(summary("<p><img src='picture.png'></p>"), "");

    std::vector<std::string> asked;
    const ResourceLoader loader = [&](std::string_view source) {
        asked.emplace_back(source);
        return base::Bytes{};
    };
    const FlowDoc loaded = parse_html("<img src=' a.png ' alt=x><img src='data:,'><img alt=y>", loader);
    EXPECT_EQ(asked, std::vector<std::string>{"a.png"});
    EXPECT_EQ(blocks_summary(loaded.blocks), "p:xy");
}

TEST(html_elements, equations_written_by_us_come_back)
{
    const std::string html = "<p>a " + equation_to_mathml("x^2 < y", false) + " b " +
                             equation_to_mathml("E=mc^2", true) + "</p>";
    const std::string dump = flow::dump_flow_doc(parse(html));
    EXPECT_NE(dump.find("equation \"x^2 < y\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("equation display \"E=mc^2\""), std::string::npos) << dump;
    EXPECT_EQ(summary(html), "p:a x^2 < y b E=mc^2");
}

TEST(html_css, lengths_and_integers)
{
    const std::pair<std::string_view, std::optional<float>> lengths[] = {
        {"12pt", 12.0f}, {" 16PX ", 12.0f}, {"1.5em", 18.0f}, {"2rem", 24.0f}, {"1in", 72.0f},
        {"2.54cm", 72.0f}, {"25.4mm", 72.0f}, {"100%", 12.0f}, {"small", 10.0f}, {"20", 15.0f},
        {"abc", std::nullopt}, {"pt", std::nullopt}, {"infpt", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, points] : lengths) {
        const auto got = parse_css_length_pt(text);
        ASSERT_EQ(got.has_value(), points.has_value()) << text;
        if (points) {
            EXPECT_NEAR(*got, *points, 1e-4) << text;
        }
    }
    EXPECT_EQ(parse_int_trimmed(" -12 "), -12);
    EXPECT_EQ(parse_int_trimmed("+7"), 7);
    EXPECT_EQ(parse_int_trimmed("2147483647"), 2147483647);
    EXPECT_EQ(parse_int_trimmed("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(parse_int_trimmed("2147483648"), std::nullopt);
    EXPECT_EQ(parse_int_trimmed("+"), std::nullopt);
    EXPECT_EQ(parse_int_trimmed("1a"), std::nullopt);
}

// The bounds, each at its edge.
TEST(html_limits, open_elements)
{
    std::string html;
    for (std::size_t i = 0; i < kMaxOpenElements - 1; ++i)
        html += "<span>";
    html += "<b>in<i>out";
    const std::string dump = flow::dump_flow_doc(parse(html));
    EXPECT_NE(dump.find("\"inout\" bold\n"), std::string::npos) << "the element past the bound is ignored";
}

TEST(html_limits, nested_tables)
{
    std::string html;
    for (std::size_t i = 0; i < kMaxOpenTables + 1; ++i)
        html += "<table><tr><td>";
    html += "deep";
    FlowDoc doc = parse(html);
    std::size_t depth = 0;
    const std::vector<flow::FlowBlock>* blocks = &doc.blocks;
    while (blocks->size() == 1 && (*blocks)[0].table()) {
        ++depth;
        blocks = &(*blocks)[0].table()->rows[0].cells[0].blocks;
    }
    EXPECT_EQ(depth, kMaxOpenTables);
    EXPECT_EQ(blocks_summary(*blocks), "p:deep") << flow::dump_flow_doc(doc);

    // Closed properly, the ninth table's end tags close only its own blocks: the text after it
    // stays in the cell of the eighth.
    std::string closed;
    for (std::size_t i = 0; i < kMaxOpenTables + 1; ++i)
        closed += "<table><tr><td>";
    closed += "deep</td></tr></table>after";
    for (std::size_t i = 0; i < kMaxOpenTables; ++i)
        closed += "</td></tr></table>";
    doc = parse(closed);
    blocks = &doc.blocks;
    for (std::size_t level = 0; level < kMaxOpenTables; ++level) {
        ASSERT_EQ(blocks->size(), 1u) << level;
        ASSERT_TRUE((*blocks)[0].table()) << level;
        blocks = &(*blocks)[0].table()->rows[0].cells[0].blocks;
    }
    EXPECT_EQ(blocks_summary(*blocks), "p:deep\np:after");
}

TEST(html_limits, table_rows_and_columns)
{
    std::string html = "<table>";
    for (std::size_t i = 0; i < flow::kMaxTableRows + 1; ++i)
        html += "<tr><td>r";
    html += "</table>";
    EXPECT_EQ(parse(html).blocks[0].table()->rows.size(), flow::kMaxTableRows);

    EXPECT_EQ(parse("<table><tr><td colspan=63>a<td colspan=64>b</table>").blocks[0].table()->rows[0].cells[1].col_span,
              63u);
}

TEST(html_limits, mathml_islands)
{
    // The 65th open node still opens; past it an element is a plain child and its text goes to its
    // parent, where the MathML reader does not read text, so the equation comes back empty.
    const auto nested = [](std::size_t rows) {
        std::string html = "<math>";
        for (std::size_t i = 0; i < rows; ++i)
            html += "<mrow>";
        return html + "<mi>x</mi></math>after";
    };
    EXPECT_EQ(summary(nested(kMaxMathDepth - 2)), "p:xafter");
    EXPECT_EQ(summary(nested(kMaxMathDepth - 1)), "p:after");

    // Three tokens of an identifier, then elements up to the bound: the end tag is the last token read.
    const auto long_island = [](std::size_t elements) {
        std::string html = "<math><mi>x</mi>";
        for (std::size_t i = 0; i < elements; ++i)
            html += "<mi/>";
        return html + "<math></math></math>after";
    };
    EXPECT_EQ(summary(long_island(kMaxMathTokens - 6)), "p:xafter");
    // Past the bound the island is skipped to its own end tag, nested islands counted.
    EXPECT_EQ(summary(long_island(kMaxMathTokens)), "p:after");
}

// Every "<" before a digit and every digit is a token of its own; the tokens past the bound are
// never read. The bound of a read is the one parameter that differs from the default here.
TEST(html_limits, tokens)
{
    constexpr std::size_t kBound = 1000;
    std::string html;
    for (std::size_t i = 0; i < kBound / 2; ++i)
        html += "<3";
    const ResourceLoader none;
    const FlowDoc within = parse_html(html.substr(0, html.size() - 2) + "<b>x", none, kBound);
    ASSERT_EQ(within.blocks.size(), 1u);
    EXPECT_TRUE(flow::para_text(*within.blocks[0].para()).ends_with("<3x"));
    const FlowDoc bounded = parse_html(html + "<b>x</b><p>y", none, kBound);
    ASSERT_EQ(bounded.blocks.size(), 1u);
    EXPECT_TRUE(flow::para_text(*bounded.blocks[0].para()).ends_with("<3<3"));
}

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(html_decode, byte_table)
{
    const Case cases[] = {
        {"\xEF\xBB\xBF<p>caf\xC3\xA9</p>", "<p>caf\u00E9</p>"},
        {"<p>caf\xC3\xA9 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85</p>", "<p>caf\u00E9 \u0633\u0644\u0627\u0645</p>"},
        {"<meta charset=WINDOWS-1252><p>\x93q\x94", "<meta charset=WINDOWS-1252><p>\u201Cq\u201D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_html_bytes(bytes_of(c.input)), c.expected) << c.input;

    // A declaration past the sniffed prefix has no effect; the text is still valid UTF-8.
    const std::string late = std::string(kCharsetSniffBytes, ' ') + "<meta charset=windows-1252>\xC3\xA9";
    EXPECT_EQ(decode_html_bytes(bytes_of(late)), late);
    const std::string utf16("\xFF\xFE<\0p\0>\0", 8);
    EXPECT_EQ(decode_html_bytes(bytes_of(utf16)), "<p>");
    EXPECT_EQ(decode_html_bytes(bytes_of("<p>\xE9t\xE9</p>")), "<p>\u00E9t\u00E9</p>");
}

TEST(html_read, documents)
{
    const doc::Document empty = read_html("");
    EXPECT_EQ(empty.lastSection, doc::SectionProps{});

    doc::SectionProps a4;
    a4.pageW = 595;
    a4.pageH = 842;
    const ResourceLoader none;
    const doc::Document fragment = read_html_fragment("<h1>T</h1><p>x</p>", none, a4);
    EXPECT_EQ(fragment.lastSection.pageW, 595);
    EXPECT_EQ(fragment.body.size(), 2u);
}

}
}
