// The HTML reader's tree: tables of small inputs with the blocks and spans each must give.

#include "formats/html/html_css.h"

#include "html_reader_fixtures.h"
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

using mathml::equation_to_mathml;
using mathml::kLinearMathEncoding;

using namespace html_reader_fixtures;

// In a summary each block is its kind, a colon and its text, and "|" is a line break within a
// paragraph. A table is "table+" with a border or "table-" without, with commas between cells,
// slashes between rows and "^" for a cell covered by a row span. The digit after align is 1 for
// centred, 2 for right and 3 for justified.
TEST(html_tree, block_table)
{
    // A paragraph of plain spaces vanishes, but one with a non-breaking space stays. End tags may
    // be missing: a new p, li, td or tr closes the one before. A second paragraph in a list item
    // becomes a line break, so the item stays one paragraph. Text between table rows moves in
    // front of the table, and cells without a tr get a row each. A table's align attribute places
    // the table and leaves its text alone, while its text-align style is inherited by the cells.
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
    // The input is added to the message because many rows expect similar results. EXPECT lets the
    // rest of the table run after a failure.
    for (const Case& c : cases)
        EXPECT_EQ(summary(c.input), c.expected) << c.input;
}

// Title and meta values end up as properties of the document and not as blocks.
TEST(html_tree, document_properties)
{
    // The name "AUTHOR" is matched in any case, and the generator is there to show that an
    // unrelated name disturbs none of the others.
    const FlowDoc doc = parse("<head><title> My \n  title </title><meta name=AUTHOR content='Ann'>"
                              "<meta name=subject content=S><meta name=keywords content='k1, k2'>"
                              "<meta name=description content=D><meta name=generator content=G></head>x");
    // Outer white space is trimmed and each run inside becomes a single space.
    EXPECT_EQ(doc.title, "My title");
    EXPECT_EQ(doc.author, "Ann");
    EXPECT_EQ(doc.subject, "S");
    EXPECT_EQ(doc.keywords, "k1, k2");
    EXPECT_EQ(doc.description, "D");

    // A title counts only inside the head. In the body it sets no property, and its text is kept
    // as an ordinary paragraph.
    const FlowDoc outside = parse("<body><title>Body title</title></body>");
    EXPECT_EQ(outside.title, "");
    EXPECT_EQ(blocks_summary(outside.blocks), "p:Body title");

    // When the input ends inside the title, the text gathered so far is still the title, but its
    // white space is left as it was.
    EXPECT_EQ(parse("<head><title>  raw \n text").title, "  raw \n text");
}

// Each expected value is the first span as the dump writes it: its text, then just the properties
// that are set, so a bare "x" means no formatting at all.
TEST(html_elements, span_style_table)
{
    // A style overrides what its tag implies, as font-weight:normal does on a b. A value that
    // cannot be read leaves the earlier one in force: "red" survives "nonsense". Sizes are in
    // points and out-of-range ones are ignored: 2000px gives 1500, but 2200px would be 1650 and is
    // dropped, as is 0.5pt. In font tags "+2" gives the absolute size 10. A bare del or ins is
    // plain strike or underline; a date or author turns it into a tracked change. A javascript
    // link is removed and its text kept.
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
    // Only the first span is compared, so each input puts the text under test first.
    for (const Case& c : cases)
        EXPECT_EQ(first_span(c.input), c.expected) << c.input;
}

TEST(html_elements, bookmarks_and_self_closing)
{
    // Three anchors: one with an id, one with an empty id beside a name, and one with a name
    // alone.
    const std::string dump = flow::dump_flow_doc(parse("<a id=top></a>x<a id='' name=n>y</a><a name=z></a>"));
    EXPECT_NE(dump.find("bookmark \"top\""), std::string::npos) << dump;
    // Without an id the name serves as the bookmark, even though the anchor has no text.
    EXPECT_NE(dump.find("bookmark \"z\""), std::string::npos) << dump;
    // An id that is present but empty still takes precedence over the name, so this anchor makes
    // no bookmark "n".
    EXPECT_EQ(dump.find("bookmark \"n\""), std::string::npos) << dump;
    // A self-closing division stays open until its end tag.
    EXPECT_EQ(summary("<div/>a<p>b</p>c</div>d"), "p:a\np:b\np:c\np:d");
}

}
}
