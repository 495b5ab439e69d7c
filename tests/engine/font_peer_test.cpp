// Long documents in the families that documents name most, laid out here and by LibreOffice from
// the same DOCX: the page counts must agree within 5 %. They show that a family is measured in the
// face LibreOffice measures it in (its metric twin) and that text drawn from fallback faces keeps
// its family's line pitch.

#include "soffice_peer.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "docx/write/write_docx.h"
#include "fonts/resolve.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

struct PeerDocument {
    std::string name;
    std::string family;
    std::string sentence;     // repeated into every paragraph
    bool rtl = false;         // right-to-left paragraphs and runs
    bool roman = false;       // the font table declares the family roman
    std::vector<std::string> needed;  // faces that must be installed here
};

doc::Document long_document(const PeerDocument& d, int paragraphs)
{
    doc::CharProps props;
    props.font = doc::OptStr(d.family);
    props.fontCs = doc::OptStr(d.family);
    props.size = 12;
    props.sizeCs = 14;
    props.rtl = d.rtl;
    doc::Document document = doc::new_document();
    document.body.clear();
    if (d.roman)
        document.settings.make_mut().romanFonts = {d.family};
    for (int i = 0; i < paragraphs; ++i) {
        std::string text;
        for (int k = 0; k < 4 + i % 5; ++k)
            text += (k ? " " : "") + d.sentence;
        doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
        {
            auto e = paragraph.edit();
            e.mark() = props;
            e.props().bidi = d.rtl;
        }
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    return document;
}

std::size_t our_pages(const doc::Document& document)
{
    layout::DocLayout pages;
    layout::LayoutContext context;
    layout::layout_document(pages, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    return pages.pages.size();
}

// The page objects of a PDF that LibreOffice wrote (it writes them uncompressed).
std::size_t pdf_pages(const std::string& pdf)
{
    // "/Type", optional white space, "/Page" and any character but the "s" of "/Pages".
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 1)) {
        std::size_t next = at + 5;
        while (next < pdf.size() && (pdf[next] == ' ' || pdf[next] == '\n' || pdf[next] == '\r' || pdf[next] == '\t'))
            ++next;
        if (pdf.compare(next, 5, "/Page") == 0 && next + 5 < pdf.size() && pdf[next + 5] != 's')
            ++pages;
    }
    return pages;
}

TEST(FontPeer, LongDocumentsTakeLibreOfficesPageCounts)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "soffice is not installed; the page counts are not compared";
    const PeerDocument documents[] = {
        {"times", "Times New Roman",
         "The committee met on the fourth day and agreed that the figures of the report be printed in full.",
         false, true, {"Liberation Serif"}},
        {"cyrillic", "Times New Roman",
         "\u041a\u043e\u043c\u0438\u0441\u0441\u0438\u044f \u0441\u043e\u0431\u0440\u0430\u043b\u0430\u0441\u044c "
         "\u043d\u0430 \u0447\u0435\u0442\u0432\u0451\u0440\u0442\u044b\u0439 \u0434\u0435\u043d\u044c \u0438 "
         "\u0440\u0435\u0448\u0438\u043b\u0430 \u043d\u0430\u043f\u0435\u0447\u0430\u0442\u0430\u0442\u044c "
         "\u043e\u0442\u0447\u0451\u0442 \u043f\u043e\u043b\u043d\u043e\u0441\u0442\u044c\u044e.",
         false, true, {"Liberation Serif"}},
        {"arabic", "Arial",
         "\u0627\u062c\u062a\u0645\u0639\u062a \u0627\u0644\u0644\u062c\u0646\u0629 \u0641\u064a "
         "\u0627\u0644\u064a\u0648\u0645 \u0627\u0644\u0631\u0627\u0628\u0639 \u0648\u0642\u0631\u0631\u062a "
         "\u0646\u0634\u0631 \u0627\u0644\u062a\u0642\u0631\u064a\u0631 \u0643\u0627\u0645\u0644\u0627\u064b "
         "\u0645\u0639 \u062c\u0645\u064a\u0639 \u0627\u0644\u0623\u0631\u0642\u0627\u0645.",
         true, false, {"Liberation Sans", "Noto Naskh Arabic"}},
    };
    testing::PeerFolder folder("font_peer");
    for (const PeerDocument& d : documents) {
        SCOPED_TRACE(d.name);
        bool installed = true;
        for (const std::string& family : d.needed)
            installed = installed && fonts::family_installed(family);
        if (!installed) {
            ADD_FAILURE() << "the faces scripts/setup installs are missing";
            continue;
        }
        const doc::Document document = long_document(d, 220);
        const std::string file = d.name + ".docx";
        ASSERT_TRUE(docx::save_docx(document, (folder.path() / file).string()).has_value());
        const auto pdf = folder.convert(file, "pdf", "pdf");
        ASSERT_TRUE(pdf.has_value()) << "LibreOffice wrote no PDF";
        const std::size_t theirs = pdf_pages(*pdf);
        const std::size_t ours = our_pages(document);
        ASSERT_GE(theirs, 10u);
        const double off = std::abs(static_cast<double>(ours) - static_cast<double>(theirs)) / static_cast<double>(theirs);
        EXPECT_LE(off, 0.05) << "ours " << ours << " pages, LibreOffice's " << theirs;
    }
}

}
}
