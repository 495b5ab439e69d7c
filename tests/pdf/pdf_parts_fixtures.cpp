/*
 * Builds a long test document and reduces a PDF to plain values that two files can be compared by,
 * field by field. The document side turns text pieces into paragraphs, collects them as blocks and
 * normalises the finished body. The reading side runs poppler's tools and qpdf on a path, parses
 * their text or JSON output into one record and walks the outline depth first. Object numbers and
 * the order of links are evened out on the way, as they may differ between files that read the
 * same.
 */
#include "pdf_parts_fixtures.h"

#include "doc/construct.h"

#include <algorithm>
#include <sstream>

namespace pdf_parts_fixtures {

using namespace pdf_export_fixtures;

// Each piece becomes one run as long as the piece in bytes, so the runs together cover the text
// exactly: "See " and "the site 1.1" give runs of 4 and 12 over 16 bytes. An empty link string
// leaves the run's link unset.
doc::Paragraph paragraph(const std::vector<std::pair<std::string, std::string>>& pieces,
                         std::optional<std::uint8_t> level)
{
    doc::Paragraph para = doc::new_paragraph();
    auto edit = para.edit();
    for (const auto& [text, link] : pieces) {
        edit.text() += text;
        doc::CharProps props;
        if (!link.empty())
            props.link = link;
        edit.runs().push_back(doc::Run{text.size(), doc::share_run_props(props)});
    }
    edit.props().outlineLevel = level;
    return para;
}

doc::Document long_document(bool bookmark)
{
    doc::Document document = doc::new_document();
    document.core.make_mut().title = "Joined parts";
    doc::BlockList body;
    const std::string words = "Levels of the wells rose over the spring while the survey team visited the sites. ";
    std::string long_text;
    // Twelve sentences of 82 bytes give 984 bytes a paragraph; the tests rely on this bulk to fill
    // at least eight pages.
    for (int i = 0; i < 12; ++i)
        long_text += words;
    for (int chapter = 1; chapter <= 6; ++chapter) {
        body.push_back(doc::share_block(doc::Block(paragraph({{"Chapter " + std::to_string(chapter), ""}}, 0))));
        for (int section = 1; section <= 2; ++section) {
            const std::string name = std::to_string(chapter) + "." + std::to_string(section);
            body.push_back(doc::share_block(doc::Block(paragraph({{"Section " + name, ""}}, 1))));
            // Goes from level 1 straight to level 3, so the outline also has a heading whose
            // parent level is skipped.
            if (section == 2)
                body.push_back(doc::share_block(doc::Block(paragraph({{"Part of " + name, ""}}, 3))));
            body.push_back(doc::share_block(doc::Block(paragraph(
                {{"See ", ""}, {"the site " + name, "https://example.com/" + name}, {" and " + long_text, ""}}))));
            body.push_back(doc::share_block(doc::Block(paragraph({{long_text, ""}}))));
        }
        body.push_back(doc::share_block(doc::Block(
            paragraph({{"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 " + words, ""}}))));
        if (bookmark && chapter == 1)
            body.push_back(doc::share_block(doc::Block(paragraph({{"Go to ", ""}, {"the end", "#end"}}))));
    }
    if (bookmark) {
        // The text starts with the UTF-8 bytes of U+FFFC, the object replacement character, which
        // stands for the one bookmark object added below. The bookmark's name must match the
        // "#end" link of chapter 1.
        doc::Paragraph end = paragraph({{"\xef\xbf\xbcThe end", ""}});
        end.edit().objects().push_back(doc::InlineObject(doc::InlineObject::BookmarkStart{"end"}));
        body.push_back(doc::share_block(doc::Block(std::move(end))));
    }
    document.body = std::move(body);
    doc::normalize_document(document);
    return document;
}

// Appends each item before its children, so the flat list keeps reading order and depth alone
// tells the nesting. A value that is not an array adds nothing.
void outline_items(const json::Value& items, std::size_t depth, std::vector<OutlineItem>& out)
{
    if (!items.is_array())
        return;
    for (const auto& item : *items.as_array()) {
        OutlineItem o;
        o.depth = depth;
        if (const json::Value* title = item.get("title"))
            o.title = std::string(title->str());
        if (const json::Value* page = item.get("destpageposfrom1"); page && page->as_f64())
            o.page = *page->as_f64();
        if (const json::Value* dest = item.get("dest"); dest && dest->is_array()) {
            // Starts at 1 because element 0 refers to the page by object number, which differs
            // between files. An element that is neither string nor number becomes -1, so "/XYZ",
            // 72, null reads "/XYZ 72.000000 -1.000000 ".
            for (std::size_t i = 1; i < dest->as_array()->size(); ++i) {
                const json::Value& v = (*dest->as_array())[i];
                o.position += v.is_string() ? std::string(v.str()) : std::to_string(v.as_f64().value_or(-1));
                o.position += ' ';
            }
        }
        out.push_back(o);
        if (const json::Value* kids = item.get("kids"))
            outline_items(*kids, depth + 1, out);
    }
}

Seen seen(const std::string& path)
{
    Seen s;
    const auto fonts = run_tool({"pdffonts", path}).out;
    // Counts the table's heading lines too, so the figure serves to compare files, not as the
    // number of fonts.
    s.fonts = std::size_t(std::count(fonts.begin(), fonts.end(), '\n'));
    const auto info = run_tool({"pdfinfo", path}).out;
    if (const auto at = info.find("Pages:"); at != std::string::npos)
        s.pages = info.substr(at, info.find('\n', at) - at);
    s.text = run_tool({"pdftotext", "-enc", "UTF-8", path, "-"}).out;
    // Takes the number after the last space of the "Pages:" line. If that line was not found, npos
    // + 1 wraps to 0, the empty string converts to 0 and the loop below does not run.
    const int pages = std::atoi(s.pages.substr(s.pages.find_last_of(' ') + 1).c_str());
    for (int page = 1; page <= pages; ++page) {
        s.page_texts.push_back(
            run_tool({"pdftotext", "-enc", "UTF-8", "-f", std::to_string(page), "-l", std::to_string(page), path, "-"})
                .out);
    }
    if (auto json = json::parse(run_tool({"qpdf", "--json", "--json-key=outlines", path}).out)) {
        if (const json::Value* items = json->get("outlines"))
            outline_items(*items, 0, s.outline);
    }
    // The structure as text, without the object numbers of the annotations it points at.
    std::istringstream structure(run_tool({"pdfinfo", "-struct-text", path}).out);
    for (std::string line; std::getline(structure, line);)
        s.structure += (line.starts_with("  Object ") ? "  Object" : line) + "\n";
    // The annotations of each page, from the file with its objects written out one by one.
    const std::string dump = run_tool({"qpdf", "--qdf", "--object-streams=disable", path, "-"}).out;
    std::size_t page = 0;
    for (std::size_t at = 0; at < dump.size();) {
        const std::size_t next_page = dump.find("%% Page ", at);
        const std::size_t next_uri = dump.find("/URI (", at);
        if (next_uri == std::string::npos)
            break;
        // Whichever marker comes first is handled, so page holds the latest page comment when a
        // URI is reached. The offsets 8 and 6 are the lengths of "%% Page " and "/URI (".
        if (next_page != std::string::npos && next_page < next_uri) {
            page = std::size_t(std::atoi(dump.c_str() + next_page + 8));
            at = next_page + 8;
            continue;
        }
        const std::size_t end = dump.find(')', next_uri);
        s.links.push_back(std::to_string(page) + " " + dump.substr(next_uri + 6, end - next_uri - 6));
        at = end;
    }
    // Sorts as text, so page 10 comes before page 2; that is enough for comparing, and repeated
    // links stay in the list.
    std::sort(s.links.begin(), s.links.end());
    return s;
}

}
