// Linked text through the whole way out: the document's link runs, laid out and painted, become
// link annotations over their words, internal ones pointing at the page of their bookmark.

#include "pdf/pdf_export.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "json/value.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

// Builds small documents in memory, lays them out, writes them as PDF and checks the link
// annotations that arrive in the file. Each test saves the bytes to a temporary file, which
// link_annotations reads back through the qpdf command-line tool, so the checks see what another
// PDF reader would find. It reduces qpdf's JSON to plain records of page, address, destination
// page and horizontal extent. When qpdf cannot be started or its output does not parse, the result
// is an empty list, and the count assertion in the test then fails.
extern char** environ;

using namespace calvera;

namespace {

// Returns whatever qpdf writes to standard output, or an empty string if the pipe or the spawn
// fails. The exit status is not passed on, so a caller judges success by the text alone.
std::string run_qpdf_json(const std::string& path)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe. Its copy of the read end is
    // closed, since only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {"qpdf", "--json", "--json-key=pages", "--json-key=qpdf", path};
    // posix_spawnp takes mutable char pointers, so argv points into the strings of args. args must
    // stay alive and unchanged until the spawn returns.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "qpdf", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    // Read returns 0 only when no write end is left open, which is why the parent closes its own
    // copy first; otherwise this loop would hang after qpdf exits. Draining comes before waitpid
    // because a child with more output than the pipe holds blocks until someone reads.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // Only a successful spawn leaves a child to reap; after a failure pid does not name one.
    if (rc == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return out;
}

struct Annotation {
    // Zero in either page field means no page was found, which is why both count from 1.
    std::size_t page = 0;          // from 1
    std::string uri;               // for a web link
    std::size_t dest_page = 0;     // from 1, for a link inside the document
    // Left and right edges of the annotation's rectangle, in the page's own coordinates. The
    // vertical edges are not kept, so comparing two areas makes sense only for words on one line.
    double x0 = 0;
    double x1 = 0;
};

// The link annotations of each page, read from qpdf's JSON form of the file.
std::vector<Annotation> link_annotations(const std::string& path)
{
    auto parsed = json::parse(run_qpdf_json(path));
    if (!parsed)
        return {};
    const json::Value* objects = parsed->get("qpdf");
    const json::Value* pages = parsed->get("pages");
    // The "qpdf" entry is an array whose first element describes the file and whose second is the
    // table of objects, hence the size check before taking element 1.
    if (!objects || !pages || !objects->is_array() || objects->as_array()->size() < 2 || !pages->is_array())
        return {};
    const json::Value& table = (*objects->as_array())[1];
    std::map<std::string, std::size_t> page_of_object;
    // Maps each page's object reference, such as "5 0 R", to its place in the file's page order.
    // This is the order after any reordering by the export, not the order of the layout.
    for (std::size_t i = 0; i < pages->as_array()->size(); ++i)
        page_of_object[std::string((*pages->as_array())[i].get("object")->str())] = i + 1;
    // Follows a reference: "5 0 R" is looked up as "obj:5 0 R". Gives null for an object that is
    // absent or has no "value" member, as with streams.
    const auto value_of = [&](std::string_view ref) -> const json::Value* {
        const json::Value* entry = table.get("obj:" + std::string(ref));
        return entry ? entry->get("value") : nullptr;
    };
    // The named destinations: the catalogue's name tree, one level of kids deep as the writer makes it.
    std::map<std::string, const json::Value*> named;
    // A /Names array alternates key and value, so the step is two and a key without a value at the
    // end is skipped. Keys keep the prefixed form qpdf gives strings; a /Dest is looked up in that
    // same form, so neither side is decoded. The stored pointers reach into the parsed JSON and
    // last as long as it does.
    const auto add_names = [&](const json::Value* node) {
        const json::Value* names = node ? node->get("/Names") : nullptr;
        if (!names || !names->is_array())
            return;
        const auto& list = *names->as_array();
        for (std::size_t k = 0; k + 1 < list.size(); k += 2)
            named[std::string(list[k].str())] = &list[k + 1];
    };
    // The catalogue is found by its /Type, by going through the whole object table.
    for (const auto& member : *table.as_object()) {
        const json::Value* object = member.value.get("value");
        if (object && object->is_object() && object->get("/Type") && object->get("/Type")->is_string() &&
            object->get("/Type")->str() == "/Catalog" && object->get("/Names")) {
            const json::Value* tree = object->get("/Names");
            // In this JSON an indirect reference is a string, while a dictionary written in place
            // is an object. Both forms are accepted here, and again for /Dests and its kids.
            tree = tree->is_string() ? value_of(tree->str()) : tree;
            const json::Value* dests = tree ? tree->get("/Dests") : nullptr;
            dests = dests && dests->is_string() ? value_of(dests->str()) : dests;
            add_names(dests);
            // A small tree keeps its names in the root, which add_names has just read; a larger
            // one spreads them over the kids.
            if (const json::Value* kids = dests ? dests->get("/Kids") : nullptr; kids && kids->is_array()) {
                for (const auto& kid : *kids->as_array())
                    add_names(kid.is_string() ? value_of(kid.str()) : &kid);
            }
        }
    }
    std::vector<Annotation> found;
    for (std::size_t i = 0; i < pages->as_array()->size(); ++i) {
        const json::Value* page = value_of((*pages->as_array())[i].get("object")->str());
        const json::Value* annots = page ? page->get("/Annots") : nullptr;
        if (!annots || !annots->is_array())
            continue;
        for (const auto& ref : *annots->as_array()) {
            // An entry of /Annots is either a reference or the annotation itself.
            const json::Value* annot = ref.is_string() ? value_of(ref.str()) : &ref;
            if (!annot || !annot->is_object() || !annot->get("/Subtype") || annot->get("/Subtype")->str() != "/Link")
                continue;
            Annotation a;
            a.page = i + 1;
            // A rectangle is left, bottom, right, top, so elements 0 and 2 are the horizontal
            // edges.
            if (const json::Value* rect = annot->get("/Rect"); rect && rect->is_array() && rect->as_array()->size() == 4) {
                a.x0 = *(*rect->as_array())[0].as_f64();
                a.x1 = *(*rect->as_array())[2].as_f64();
            }
            // Strings come as "u:" and their text.
            if (const json::Value* action = annot->get("/A"); action && action->get("/URI"))
                a.uri = std::string(action->get("/URI")->str().substr(2));
            const json::Value* dest = annot->get("/Dest");
            // A string here is taken as a destination name. An unknown name gives null, and
            // dest_page then stays 0.
            if (dest && dest->is_string())
                dest = named.contains(std::string(dest->str())) ? named[std::string(dest->str())] : nullptr;
            // The value stored under a name may itself be a reference to the destination array.
            if (dest && dest->is_string())
                dest = value_of(dest->str());
            if (dest && dest->is_array() && !dest->as_array()->empty()) {
                const json::Value& target = (*dest->as_array())[0];
                // The first element of a destination array is the page it opens. A reference that
                // is not among the pages yields 0, because operator[] inserts a zero for a missing
                // key.
                if (target.is_string())
                    a.dest_page = page_of_object[std::string(target.str())];
            }
            found.push_back(std::move(a));
        }
    }
    return found;
}

// Builds one paragraph from pairs of text and link, with one run for each pair. An empty link
// leaves the run's link property unset.
doc::Paragraph linked_paragraph(const std::vector<std::pair<std::string, std::string>>& pieces)
{
    doc::Paragraph para = doc::new_paragraph();
    auto edit = para.edit();
    for (const auto& [text, link] : pieces) {
        edit.text() += text;
        doc::CharProps props;
        if (!link.empty())
            props.link = link;
        // A run's length is in bytes of UTF-8, not characters: an object placeholder, U+FFFC,
        // counts as 3.
        edit.runs().push_back(doc::Run{text.size(), doc::share_run_props(props)});
    }
    return para;
}

}

// Four of the eight pieces carry a link, but two annotations are expected: the javascript address
// and the bookmark that does not exist must leave plain text.
TEST(PdfLinks, LinkedRunsBecomeAnnotationsOverTheirWords)
{
    doc::Document document = doc::new_document();
    doc::BlockList body;
    body.push_back(doc::share_block(doc::Block(linked_paragraph({{"Read ", ""},
                                                                 {"the site", "https://example.com/a?b=1"},
                                                                 {" or ", ""},
                                                                 {"jump", "#target"},
                                                                 {" or ", ""},
                                                                 {"not this", "javascript:alert(1)"},
                                                                 {" and ", ""},
                                                                 {"nowhere", "#missing"}}))));
    doc::Paragraph target = linked_paragraph({{"\xef\xbf\xbcThe target", ""}});
    {
        auto edit = target.edit();
        // The bookmark object belongs to the U+FFFC character that opens the target's text.
        edit.objects().push_back(doc::InlineObject(doc::InlineObject::BookmarkStart{"target"}));
        edit.props().pageBreakBefore = true;
    }
    body.push_back(doc::share_block(doc::Block(std::move(target))));
    document.body = std::move(body);
    doc::normalize_document(document);

    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    ASSERT_EQ(laid_out.pages.size(), 2U);

    struct Case {
        std::string name;
        // Indices into the laid out pages, from 0; no value exports the whole document. With {1,
        // 0} the second page comes out first, so the target is on page 1 and the links are on page
        // 2.
        std::optional<std::vector<std::uint32_t>> pages;
        std::size_t target_page;  // where "jump" must land, from 1
    };
    const Case cases[] = {
        {"all", std::nullopt, 2},
        // The bookmark's page printed first: the link follows it there.
        {"reordered", std::vector<std::uint32_t>{1, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pdf::PdfOptions options;
        options.pages = c.pages;
        auto written = pdf::write_pdf(document, laid_out, options);
        ASSERT_TRUE(written) << written.error().message();
        // The process id in the name keeps test processes running side by side from overwriting
        // each other's file.
        const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-links.pdf");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before qpdf opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(written->bytes.data()), std::streamsize(written->bytes.size()));
        const auto annotations = link_annotations(path.string());
        // Removed ahead of the assertions, since a failing ASSERT returns at once and would leave
        // the file behind.
        std::filesystem::remove(path);

        ASSERT_EQ(annotations.size(), 2U);
        const std::size_t link_page = c.pages ? 2 : 1;
        // The two are told apart by whether they have an address, so this check does not depend on
        // their order in the file.
        const Annotation& web = annotations[0].uri.empty() ? annotations[1] : annotations[0];
        const Annotation& jump = annotations[0].uri.empty() ? annotations[0] : annotations[1];
        EXPECT_EQ(web.page, link_page);
        EXPECT_EQ(web.uri, "https://example.com/a?b=1");
        EXPECT_EQ(jump.page, link_page);
        EXPECT_EQ(jump.dest_page, c.target_page);
        // "the site" comes before "jump" on the line, each area over its own words.
        EXPECT_GT(web.x0, 72);
        EXPECT_LT(web.x1, jump.x0);
        EXPECT_GT(jump.x1, jump.x0);
    }
}

TEST(PdfLinks, HyperlinkFieldsLinkTheirResultAndBookmarksInCellsAreTargets)
{
    doc::Document document = doc::new_document();
    doc::BlockList body;
    // A web field, a field to a bookmark, a page field that links nowhere, and a field that
    // holds its own result.
    doc::Paragraph fields = linked_paragraph({{"See \xef\xbf\xbcthe site\xef\xbf\xbc, then \xef\xbf\xbc"
                                               "the cell\xef\xbf\xbc on page \xef\xbf\xbc"
                                               "2\xef\xbf\xbc or \xef\xbf\xbc.",
                                               ""}});
    {
        // The text holds seven U+FFFC placeholders, and these seven objects fill them in order. A
        // FieldStart and FieldEnd pair encloses its result in the text, while a Field takes one
        // placeholder and brings its result, "mail", along.
        auto edit = fields.edit();
        using IO = doc::InlineObject;
        edit.objects().push_back(IO(IO::FieldStart{"HYPERLINK \"https://example.org/x\" \\o \"tip\""}));
        edit.objects().push_back(IO(IO::FieldEnd{}));
        edit.objects().push_back(IO(IO::FieldStart{"HYPERLINK \\l \"in_cell\""}));
        edit.objects().push_back(IO(IO::FieldEnd{}));
        edit.objects().push_back(IO(IO::FieldStart{"PAGEREF in_cell"}));
        edit.objects().push_back(IO(IO::FieldEnd{}));
        edit.objects().push_back(IO(IO::Field{"HYPERLINK \"mailto:a@example.org\"", "mail"}));
    }
    body.push_back(doc::share_block(doc::Block(std::move(fields))));
    doc::Paragraph second = linked_paragraph({{"Second page", ""}});
    // The break puts this paragraph and the table after it on page 2, so the link to the cell has
    // to cross pages.
    second.edit().props().pageBreakBefore = true;
    body.push_back(doc::share_block(doc::Block(std::move(second))));
    doc::Table table;
    table.grid = {200};
    doc::Row row;
    doc::Cell cell;
    doc::Paragraph marked = linked_paragraph({{"In a cell \xef\xbf\xbchere", ""}});
    marked.edit().objects().push_back(doc::InlineObject(doc::InlineObject::BookmarkStart{"in_cell"}));
    cell.blocks.push_back(doc::share_block(doc::Block(std::move(marked))));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    body.push_back(doc::share_block(doc::Block(std::move(table))));
    body.push_back(doc::share_block(doc::Block(doc::new_paragraph())));
    document.body = std::move(body);
    doc::normalize_document(document);

    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    ASSERT_EQ(laid_out.pages.size(), 2U);
    auto written = pdf::write_pdf(document, laid_out, pdf::PdfOptions{});
    ASSERT_TRUE(written) << written.error().message();
    const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-field-links.pdf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(written->bytes.data()), std::streamsize(written->bytes.size()));
    const auto annotations = link_annotations(path.string());
    std::filesystem::remove(path);

    // Four fields, three links: the page reference has no \h switch.
    ASSERT_EQ(annotations.size(), 3U);
    std::map<std::string, const Annotation*> by_uri;
    // The internal link has no address, so it is filed under the empty string. The pointers are
    // into annotations, which must not change while the map is in use.
    for (const auto& a : annotations)
        by_uri[a.uri] = &a;
    // Three keys for three annotations shows that no two share an address. The contains checks
    // matter too: operator[] on a missing key would insert a null pointer, which is dereferenced
    // below.
    ASSERT_EQ(by_uri.size(), 3U);
    ASSERT_TRUE(by_uri.contains("https://example.org/x"));
    ASSERT_TRUE(by_uri.contains("mailto:a@example.org"));
    ASSERT_TRUE(by_uri.contains(""));
    const Annotation& web = *by_uri["https://example.org/x"];
    const Annotation& jump = *by_uri[""];
    EXPECT_EQ(web.page, 1U);
    EXPECT_EQ(by_uri["mailto:a@example.org"]->page, 1U);
    EXPECT_GT(by_uri["mailto:a@example.org"]->x0, jump.x1);
    EXPECT_EQ(jump.page, 1U);
    EXPECT_EQ(jump.dest_page, 2U);
    // Each area covers its field's result and no more: "the site" ends before "the cell" starts.
    EXPECT_LT(web.x1, jump.x0);
}

// Cross-references that ask for a link (\h) link their result to the bookmark, as a contents
// table's page numbers do; without the switch they stay plain text. Bookmark names reach the file
// whatever characters they hold.
TEST(PdfLinks, CrossReferencesWithTheLinkSwitchGoToTheirBookmark)
{
    using IO = doc::InlineObject;
    const std::string odd_name = "it's \\ \"odd\"";
    const std::string arabic_name = "الفصل_1";
    doc::Document document = doc::new_document();
    doc::BlockList body;
    // The literals are split after \xbc because a hex escape takes in every hex digit that
    // follows, so "\xbc2" would be read as one oversized escape.
    doc::Paragraph refs = linked_paragraph({{"Chapter \xef\xbf\xbc" "2\xef\xbf\xbc, see \xef\xbf\xbc"
                                             "Target\xef\xbf\xbc, not \xef\xbf\xbc" "2\xef\xbf\xbc, and ",
                                             ""},
                                            {"odd", "#" + odd_name},
                                            {" or ", ""},
                                            {"this", "#" + arabic_name},
                                            {".", ""}});
    {
        auto edit = refs.edit();
        edit.objects().push_back(IO(IO::FieldStart{" PAGEREF _Toc1 \\h "}));
        edit.objects().push_back(IO(IO::FieldEnd{}));
        edit.objects().push_back(IO(IO::FieldStart{" REF _Toc1 \\h  \\* MERGEFORMAT "}));
        edit.objects().push_back(IO(IO::FieldEnd{}));
        // The same reference as the first but without \h, so its "2" must get no annotation.
        edit.objects().push_back(IO(IO::FieldStart{" PAGEREF _Toc1 "}));
        edit.objects().push_back(IO(IO::FieldEnd{}));
    }
    body.push_back(doc::share_block(doc::Block(std::move(refs))));
    doc::Paragraph target = linked_paragraph({{"\xef\xbf\xbcTarget \xef\xbf\xbcodd \xef\xbf\xbcthis", ""}});
    {
        // The three bookmarks match the paragraph's three placeholders in order, so all of them
        // lie on page 2.
        auto edit = target.edit();
        edit.objects().push_back(IO(IO::BookmarkStart{"_Toc1"}));
        edit.objects().push_back(IO(IO::BookmarkStart{odd_name}));
        edit.objects().push_back(IO(IO::BookmarkStart{arabic_name}));
        edit.props().pageBreakBefore = true;
    }
    body.push_back(doc::share_block(doc::Block(std::move(target))));
    document.body = std::move(body);
    doc::normalize_document(document);

    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    ASSERT_EQ(laid_out.pages.size(), 2U);
    auto written = pdf::write_pdf(document, laid_out, pdf::PdfOptions{});
    ASSERT_TRUE(written) << written.error().message();
    const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-cross-refs.pdf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(written->bytes.data()), std::streamsize(written->bytes.size()));
    const auto annotations = link_annotations(path.string());
    std::filesystem::remove(path);

    // Two fields with \h and two linked runs make four.
    ASSERT_EQ(annotations.size(), 4U);
    for (const auto& a : annotations) {
        EXPECT_EQ(a.page, 1U);
        EXPECT_TRUE(a.uri.empty()) << a.uri;
        EXPECT_EQ(a.dest_page, 2U);
    }
    // Each over its own field's result, in the order of the line.
    EXPECT_LT(annotations[0].x1, annotations[1].x0);
    // These comparisons go by index, so they also require the page to list its annotations in
    // reading order.
    EXPECT_LT(annotations[1].x1, annotations[2].x0);
    EXPECT_LT(annotations[2].x1, annotations[3].x0);
}
