// The text layer of laid-out right-to-left paragraphs: what a text extractor reads back from the
// file must be the document's own words, once each and in reading order, whatever the shaper made
// of them (lam-alef ligatures, letters with their marks, numbers and Latin words inside the line).

#include "pdf/pdf_export.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"

#include "pdf_export_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>

using namespace pdf_export_fixtures;

namespace {

bool is_arabic_byte_start(const std::string& w, std::size_t i)
{
    const auto b = static_cast<unsigned char>(w[i]);
    return b == 0xD8 || b == 0xD9 || b == 0xDA || b == 0xDB;
}

// The words of the text; a word is also cut where Arabic letters meet Latin letters or digits, as
// pdftotext moves the space beside a left-to-right word in a right-to-left line to its other side
// ("عام 2024 مع" reads back as "عام  2024مع"), which says nothing about the file.
std::vector<std::string> words_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        std::size_t from = 0;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto b = static_cast<unsigned char>(w[i]);
            if ((b & 0xC0) == 0x80)
                continue;
            const auto p = static_cast<unsigned char>(w[i - 1]);
            const bool latin_here = b < 0x80;
            const bool arabic_before = (p & 0xC0) == 0x80 || p >= 0xC0;
            const bool latin_before = p < 0x80;
            if ((latin_here && arabic_before) || (is_arabic_byte_start(w, i) && latin_before)) {
                out.push_back(w.substr(from, i - from));
                from = i;
            }
        }
        out.push_back(w.substr(from));
    }
    return out;
}

// The longest run of `want`'s words that `got` holds in the same order.
std::size_t common_words(const std::vector<std::string>& want, const std::vector<std::string>& got)
{
    std::vector<std::size_t> row(got.size() + 1, 0);
    for (const auto& w : want) {
        std::size_t diagonal = 0;
        for (std::size_t j = 1; j <= got.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = w == got[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row.back();
}

// pdftotext marks right-to-left text with the embedding controls U+202A-U+202E.
std::string strip_embedding_controls(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size() && (unsigned char)text[i] == 0xE2 && (unsigned char)text[i + 1] == 0x80 &&
            (unsigned char)text[i + 2] >= 0xAA && (unsigned char)text[i + 2] <= 0xAE) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

doc::Paragraph rtl_paragraph(const std::string& text)
{
    doc::Paragraph para = doc::new_paragraph();
    auto edit = para.edit();
    edit.text() = text;
    doc::CharProps props;
    props.rtl = true;
    props.sizeCs = 14;
    edit.runs().push_back(doc::Run{text.size(), doc::share_run_props(props)});
    edit.props().bidi = true;
    return para;
}

std::vector<std::uint8_t> exported(const std::vector<std::string>& paragraphs)
{
    doc::Document document = doc::new_document();
    doc::BlockList body;
    for (const auto& text : paragraphs)
        body.push_back(doc::share_block(doc::Block(rtl_paragraph(text))));
    document.body = std::move(body);
    doc::normalize_document(document);
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    auto written = write_pdf(document, laid_out, PdfOptions{});
    EXPECT_TRUE(written) << written.error().message();
    return written ? written->bytes : std::vector<std::uint8_t>{};
}

TEST_F(PdfFiles, RightToLeftParagraphsExtractAsTheirOwnWordsInReadingOrder)
{
    // Lam-alef in several places, letters with marks, a shadda, numbers of one to four digits and
    // Latin words, each inside right-to-left lines that wrap.
    const std::vector<std::string> paragraphs = {
        "اللاحم كَتَبَ الطالبُ الدرسَ في عام 2024 مع برنامج Calvera الجديد وقرأ 15 صفحة من كتاب لا يُنسى",
        "السلامُ عليكم ورحمة الله هذا نصٌّ تجريبي فيه أرقام مثل 7 و 100 وكلمات لاتينية مثل PDF و Unicode",
        "قال المعلّم لا تتأخروا غداً في الساعة 8 صباحاً فالامتحان يبدأ مبكراً والطلاب مستعدون له",
        "تعلّمَ الأطفالُ في المدرسةِ الكتابةَ والقراءةَ خلال 365 يوماً ولم يتركوا الأقلام والألوان جانباً",
        "لا إله إلا الله كلمة يرددها الناس كثيراً وهي في كتب الأدب العربي منذ 1400 عام تقريباً",
    };
    std::vector<std::string> want;
    for (const auto& p : paragraphs) {
        for (auto& w : words_of(p))
            want.push_back(std::move(w));
    }
    std::string joined;
    for (const auto& p : paragraphs)
        joined += p + " ";

    const auto path = keep(exported(paragraphs), "rtl-text-layer.pdf");
    expect_sound(path);
    const auto extraction = run_tool({"pdftotext", "-enc", "UTF-8", path, "-"});
    ASSERT_EQ(extraction.status, 0);
    const std::vector<std::string> got = words_of(strip_embedding_controls(extraction.out));
    std::string extracted;
    for (const auto& w : got)
        extracted += w + " ";
    const std::size_t intact = common_words(want, got);
    EXPECT_GE(intact * 100, want.size() * 95) << intact << " of " << want.size() << " words\n"
                                              << "want: " << joined << "\ngot:  " << extracted;
    // No word comes out twice or broken into letters: the extractor finds no more words than the
    // document holds.
    EXPECT_LE(got.size(), want.size() + want.size() / 20) << extracted;
}

// One right-to-left run made of pieces in reading order, each shaped in its own direction and
// set from the right margin leftwards, as a line of an Arabic paragraph holds them.
paint::Glyphs right_to_left_line(const fonts::FontFace& face, const std::vector<std::pair<std::string, hb_direction_t>>& pieces)
{
    paint::Glyphs line;
    line.face = &face;
    line.size = 14;
    float right = 500;
    for (const auto& [text, direction] : pieces) {
        paint::Glyphs piece = shaped_run(face, text, 0, 100, 14, direction);
        float width = 0;
        for (const auto& g : piece.glyphs)
            width += float(fonts::glyph_advance(face, g.glyph) * 14.0 / face.units_per_em);
        const auto offset = std::uint32_t(line.text.size());
        for (std::size_t i = 0; i < piece.glyphs.size(); ++i) {
            auto g = piece.glyphs[i];
            g.x += right - width;
            line.glyphs.push_back(g);
            auto c = piece.clusters[i];
            c.start += offset;
            c.end += offset;
            line.clusters.push_back(c);
        }
        line.text += text;
        right -= width;
    }
    return line;
}

TEST_F(PdfFiles, LigaturesNumbersAndTextWithoutGlyphsExtractOnce)
{
    const fonts::FontFace& dejavu = *fonts::resolve_family("DejaVu Sans", false, false).face;
    doc::Document doc;
    struct Case {
        std::string name;
        paint::Glyphs run;
        std::string want;
        bool without_brackets = false;
    };
    std::vector<Case> cases;
    // A number inside a right-to-left run: its digits run the other way from the letters around it.
    cases.push_back({"number", right_to_left_line(dejavu, {{"عام ", HB_DIRECTION_RTL},
                                                           {"2024", HB_DIRECTION_LTR},
                                                           {" مع", HB_DIRECTION_RTL}}),
                     "عام 2024 مع"});
    // Numbers in brackets, which the line turns round. pdftotext puts a bracket beside a number in
    // a right-to-left line by a rule of its own, so the brackets are left out of the comparison;
    // the digits must read as written.
    cases.push_back({"brackets", right_to_left_line(dejavu, {{"رقم ", HB_DIRECTION_RTL},
                                                             {"20", HB_DIRECTION_LTR},
                                                             {"(", HB_DIRECTION_RTL},
                                                             {"2016", HB_DIRECTION_LTR},
                                                             {")", HB_DIRECTION_RTL},
                                                             {" بشأن", HB_DIRECTION_RTL}}),
                     "رقم 20(2016) بشأن", true});
    // A lam-alef that the face draws as one glyph, alone and inside a word.
    cases.push_back({"lam-alef", right_to_left_line(dejavu, {{"لا الأمم", HB_DIRECTION_RTL}}), "لا الأمم"});
    // The layout gives a ligature's second letter a cluster of its own without a glyph: its text
    // still comes out, after the letter before it.
    Case glyphless{"glyphless", right_to_left_line(dejavu, {{"الأمم", HB_DIRECTION_RTL}}), "الأمم"};
    for (auto& c : glyphless.run.clusters) {
        if (c.end - c.start == 4)
            c.end -= 2;
    }
    cases.push_back(std::move(glyphless));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemsPage page;
        page.items.emplace_back(c.run);
        auto out = write_pdf_items(doc, {page}, PdfOptions{});
        ASSERT_TRUE(out) << out.error().message();
        const auto path = keep(out->bytes, c.name + ".pdf");
        const auto extraction = run_tool({"pdftotext", "-enc", "UTF-8", path, "-"});
        ASSERT_EQ(extraction.status, 0);
        const auto comparable = [&](const std::string& text) {
            std::string kept;
            for (const char ch : text) {
                if (!c.without_brackets || (ch != '(' && ch != ')'))
                    kept += ch;
            }
            return words_of(kept);
        };
        EXPECT_EQ(comparable(strip_embedding_controls(extraction.out)), comparable(c.want));
    }
}

}

namespace {

// A run of Latin text at the left margin of the given line, in the face's own shaping.
paint::Glyphs latin_run(const fonts::FontFace& face, std::string_view text, float x, float y)
{
    return shaped_run(face, text, x, y, 12, HB_DIRECTION_LTR);
}

}

// Runs drawn one after another in one state go to the file in one call. What a file shows and
// reads must not depend on it: the same runs, each alone in a group so that none follows another
// directly, give a file with the same pages, byte for byte, whatever the states around them.
TEST_F(PdfFiles, RunsDrawnTogetherWriteWhatRunsDrawnApartWrite)
{
    const fonts::FontFace& serif = latin();
    const fonts::FontFace& sans = *fonts::resolve_family("DejaVu Sans", false, false).face;
    doc::Document doc;
    doc.core.make_mut().created = "2024-05-01T10:00:00Z";
    std::vector<paint::DrawItem> items;
    float y = 100;
    const auto add = [&](paint::Glyphs run) { items.emplace_back(std::move(run)); };
    // Runs of one state side by side, then each thing that tells a run's state apart.
    add(latin_run(serif, "alpha ", 72, y));
    add(latin_run(serif, "beta ", 110, y));
    add(latin_run(serif, "gamma", 140, y));
    y += 20;
    paint::Glyphs red = latin_run(serif, "red ", 72, y);
    red.color = doc::Rgb{200, 0, 0};
    add(latin_run(serif, "plain ", 40, y));
    add(red);
    paint::Glyphs faint = latin_run(serif, "faint ", 110, y);
    faint.opacity = 0.5F;
    add(faint);
    paint::Glyphs big = shaped_run(serif, "big ", 150, y, 18, HB_DIRECTION_LTR);
    add(big);
    add(latin_run(sans, "sans ", 200, y));
    add(latin_run(serif, "serif", 250, y));
    y += 20;
    paint::Glyphs slanted = latin_run(serif, "slanted ", 72, y);
    slanted.synthetic_italic = true;
    add(latin_run(serif, "upright ", 20, y));
    add(slanted);
    paint::Glyphs bold = latin_run(serif, "bold ", 130, y);
    bold.synthetic_bold = true;
    add(bold);
    add(latin_run(serif, "after", 170, y));
    y += 20;
    // A run whose clusters do not fit its glyphs goes its own way, and one off the page not at all.
    paint::Glyphs loose = latin_run(serif, "loose ", 72, y);
    loose.clusters.clear();
    add(latin_run(serif, "before ", 20, y));
    add(loose);
    paint::Glyphs lost = latin_run(serif, "lost ", 110, y);
    lost.glyphs.front().x = std::numeric_limits<float>::infinity();
    add(lost);
    add(latin_run(serif, "kept", 150, y));
    y += 20;
    // Something else drawn between two runs of one state stays between them.
    add(latin_run(serif, "under ", 72, y));
    paint::Rect box;
    box.x = 72;
    box.y = y - 10;
    box.w = 60;
    box.h = 12;
    box.color = doc::Rgb{0, 0, 200};
    items.emplace_back(box);
    add(latin_run(serif, "over", 110, y));
    y += 20;
    // A run of spaces alone the library may leave out; between two runs of one state it stays apart.
    add(latin_run(serif, "gap", 72, y));
    add(latin_run(serif, "   ", 100, y));
    add(latin_run(serif, "closed", 120, y));

    ItemsPage together;
    together.items = items;
    ItemsPage apart;
    for (auto& item : items) {
        paint::GraphicGroup group;
        group.children.push_back(item);
        apart.items.emplace_back(std::move(group));
    }
    auto one = write_pdf_items(doc, {together}, PdfOptions{});
    auto other = write_pdf_items(doc, {apart}, PdfOptions{});
    ASSERT_TRUE(one) << one.error().message();
    ASSERT_TRUE(other) << other.error().message();
    const std::string path = keep(one->bytes, "together.pdf");
    expect_sound(path);
    EXPECT_TRUE(one->bytes == other->bytes);
    const std::string text = text_of(path);
    for (const char* word : {"alpha", "beta", "gamma", "red", "faint", "big", "sans", "serif", "slanted", "bold",
                             "after", "loose", "kept", "under", "over", "gap", "closed"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(text.find("lost"), std::string::npos);
}
