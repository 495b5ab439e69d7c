// The package of an OpenDocument text: its automatic and common styles, metadata and manifest, and
// the ZIP file that holds them.

#include "formats/odt/odt_writer.h"

#include "base/utf8.h"
#include "doc/link_target.h"
#include "doc/props/bounds.h"
#include "formats/flow/flatten.h"
#include "formats/flow/pictures.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>

namespace calvera::formats::odt {

using flow::ListKind;

namespace {

// These exact bytes become the mimetype entry, so the string must carry no newline or padding. The
// root entry in manifest_xml spells the same type out again, and the two have to stay equal.
constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.text";
// libzip's default for deflate is its slowest level. The fastest one, which the DOCX writer uses too,
// halves the time to write a long document for a third more bytes, still fewer than its DOCX.
constexpr zip_uint32_t kDeflateLevel = 1;
// The last piece also carries office:version, so a root element that splices this in gets its
// version along with its namespaces.
constexpr std::string_view kNamespaces =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
    R"(xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" )"
    R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3")";
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Names are built from positions in the writer's vectors: the first list is L1, the second column
// of the third table is Table3.C2, the first cell style is Cell1. The body has to refer to the
// same names, so the vectors must be complete and in their final order when this runs. Style names
// and attribute strings go in unescaped, and the attributes follow the element name directly, so a
// string that is not empty must begin with a space.
std::string automatic_styles(const OdtWriter& writer)
{
    std::string out = "<office:automatic-styles>";
    for (const auto& style : writer.text_styles)
        out += fmt::format("<style:style style:name=\"{}\" style:family=\"text\"><style:text-properties{}/>"
                           "</style:style>",
                           style.name, style.attributes);
    for (const auto& style : writer.paragraph_styles)
        out += fmt::format("<style:style style:name=\"{}\" style:family=\"paragraph\" style:parent-style-name=\"{}\">"
                           "<style:paragraph-properties{}/></style:style>",
                           style.name, style.parent, style.attributes);
    // Number formats and bullets repeat every three levels: levels 1, 2 and 3 take indexes 0, 1
    // and 2, and level 4 gives (4 - 1) % 3 = 0, the first again.
    static constexpr std::string_view kFormats[] = {"1", "a", "i"};
    static constexpr std::string_view kBullets[] = {"\u2022", "\u25E6", "\u25AA"};
    for (std::size_t n = 0; n < writer.list_styles.size(); ++n) {
        out += fmt::format("<text:list-style style:name=\"L{}\">", n + 1);
        // Nine levels are written for each list whether or not the text uses them, so an entry of
        // list_styles must hold at least nine kinds, indexed from 0 while the level in the file
        // counts from 1.
        for (std::size_t k = 1; k <= 9; ++k) {
            // The text of level k starts at 36k points and its label hangs 18 points to the left.
            // For level 3 the margin and the tab stop are 108pt and the label starts at 90pt.
            const std::string indent = format_odt_points(36.0f * static_cast<float>(k));
            const std::string properties = fmt::format(
                "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
                "<style:list-level-label-alignment text:label-followed-by=\"listtab\" "
                "text:list-tab-stop-position=\"{0}\" fo:text-indent=\"-18pt\" fo:margin-left=\"{0}\"/>"
                "</style:list-level-properties>",
                indent);
            if (writer.list_styles[n][k - 1] == ListKind::Ordered)
                out += fmt::format("<text:list-level-style-number text:level=\"{}\" style:num-suffix=\".\" "
                                   "style:num-format=\"{}\">{}</text:list-level-style-number>",
                                   k, kFormats[(k - 1) % 3], properties);
            else
                out += fmt::format("<text:list-level-style-bullet text:level=\"{}\" text:bullet-char=\"{}\">{}"
                                   "</text:list-level-style-bullet>",
                                   k, kBullets[(k - 1) % 3], properties);
        }
        out += "</text:list-style>";
    }
    for (std::size_t n = 0; n < writer.tables.size(); ++n) {
        const auto& table = writer.tables[n];
        // The table's width is the sum of its columns, so the two cannot disagree: columns of 100,
        // 150 and 50 points make a 300pt table.
        float total = 0;
        for (float w : table.widths)
            total += w;
        // A right-to-left document gets a right-to-left page layout in styles_xml, which a table
        // would take over. A left-to-right table must therefore state its direction there, while
        // in a left-to-right document it needs no attribute.
        const std::string_view mode = table.rtl   ? R"( style:writing-mode="rl-tb")"
                                      : writer.rtl ? R"( style:writing-mode="lr-tb")"
                                                   : "";
        out += fmt::format("<style:style style:name=\"Table{}\" style:family=\"table\"><style:table-properties "
                           "style:width=\"{}\" table:align=\"margins\"{}/></style:style>",
                           n + 1, format_odt_points(total), mode);
        for (std::size_t i = 0; i < table.widths.size(); ++i)
            out += fmt::format("<style:style style:name=\"Table{}.C{}\" style:family=\"table-column\">"
                               "<style:table-column-properties style:column-width=\"{}\"/></style:style>",
                               n + 1, i + 1, format_odt_points(table.widths[i]));
    }
    // Padding and border are the same for each cell style, and only the background differs. An
    // entry without a colour leaves the background attribute out, which is not the same as
    // painting the cell white.
    for (std::size_t k = 0; k < writer.cell_styles.size(); ++k) {
        const auto& colour = writer.cell_styles[k];
        out += fmt::format("<style:style style:name=\"Cell{}\" style:family=\"table-cell\"><style:table-cell-properties "
                           "fo:padding=\"4pt\" fo:border=\"0.5pt solid #000000\"{}/></style:style>",
                           k + 1, colour ? fmt::format(" fo:background-color=\"#{}\"", hex_colour(*colour)) : "");
    }
    out += "</office:automatic-styles>";
    return out;
}

// Only the default font, the body size and the page come from the document. The headings, title,
// quotation and preformatted styles are written with fixed looks, whatever the document's own
// style sheet says about them.
std::string styles_xml(const doc::Document& document)
{
    const auto& font = document.styles->defaultChr.font;
    const std::string default_font = font ? font.str() : std::string("Aptos");
    std::string out(kXmlDeclaration);
    out += fmt::format("<office:document-styles {}><office:styles>", kNamespaces);
    // The family name stands in single quotes inside the attribute, so that a name with spaces is
    // read as one family. The 8pt bottom margin set here holds for any paragraph style that does
    // not set its own, as Heading and Preformatted Text do.
    out += fmt::format("<style:default-style style:family=\"paragraph\"><style:paragraph-properties "
                       "fo:margin-bottom=\"8pt\"/><style:text-properties fo:font-family=\"'{}'\" fo:font-size=\"{}pt\"/>"
                       "</style:default-style>",
                       escape_xml_text(default_font), doc::half_points_to_points(flow::body_text_half_points(document)));
    out += R"(<style:style style:name="Standard" style:family="paragraph" style:class="text"/>)";
    // The six heading levels name this style as their parent, so the spacing, colour and
    // keep-with-next are set once here and the levels add only their size.
    out += R"(<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard" style:class="text"><style:paragraph-properties fo:margin-top="12pt" fo:margin-bottom="4pt" fo:keep-with-next="always"/><style:text-properties fo:color="#0f4761"/></style:style>)";
    // Indexed by level less one: level 1 is 20pt, and levels 4 and 5 share 12pt. In the style
    // names below, _20_ is OpenDocument's encoding of a space, and the reader looks for exactly
    // this form when two styles claim one level.
    static constexpr int kSizes[] = {20, 16, 14, 12, 12, 11};
    for (int n = 1; n <= 6; ++n)
        out += fmt::format("<style:style style:name=\"Heading_20_{0}\" style:display-name=\"Heading {0}\" "
                           "style:family=\"paragraph\" style:parent-style-name=\"Heading\" "
                           "style:next-style-name=\"Standard\" style:default-outline-level=\"{0}\" "
                           "style:class=\"text\"><style:text-properties fo:font-size=\"{1}pt\"/></style:style>",
                           n, kSizes[n - 1]);
    out += R"(<style:style style:name="Title" style:family="paragraph" style:parent-style-name="Standard" style:class="chapter"><style:text-properties fo:font-size="28pt"/></style:style>)";
    out += R"(<style:style style:name="Quotations" style:family="paragraph" style:parent-style-name="Standard" style:class="html"><style:paragraph-properties fo:margin-left="36pt" fo:margin-right="36pt"/><style:text-properties fo:font-style="italic" fo:color="#404040"/></style:style>)";
    out += R"(<style:style style:name="Preformatted_20_Text" style:display-name="Preformatted Text" style:family="paragraph" style:parent-style-name="Standard" style:class="html"><style:paragraph-properties fo:margin-top="0pt" fo:margin-bottom="0pt"/><style:text-properties fo:font-family="'Courier New'" style:font-family-generic="modern" style:font-pitch="fixed" fo:font-size="10pt"/></style:style>)";
    out += "</office:styles><office:automatic-styles>";
    // One page layout serves the whole package, and it is taken from the last section.
    const doc::SectionProps& page = document.lastSection;
    // The orientation follows from the page's sides, so a square page counts as portrait.
    out += fmt::format("<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"{}\" "
                       "fo:page-height=\"{}\" fo:margin-top=\"{}\" fo:margin-bottom=\"{}\" fo:margin-left=\"{}\" "
                       "fo:margin-right=\"{}\" style:print-orientation=\"{}\"{}/></style:page-layout>",
                       format_odt_points(page.pageW), format_odt_points(page.pageH), format_odt_points(page.marginTop),
                       format_odt_points(page.marginBottom), format_odt_points(page.marginLeft),
                       format_odt_points(page.marginRight), page.pageW > page.pageH ? "landscape" : "portrait",
                       page.rtl ? R"( style:writing-mode="rl-tb")" : "");
    // The master page ties the layout to the text by name: pm1 must match the page layout written
    // just above.
    out += "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
           "style:page-layout-name=\"pm1\"/></office:master-styles></office:document-styles>\n";
    return out;
}

// A field that is empty in the flow document leaves its element out altogether, so a reader sees
// it as unset and not as an empty value.
std::string meta_xml(const flow::FlowDoc& flow)
{
    std::string out(kXmlDeclaration);
    out += fmt::format("<office:document-meta {}><office:meta><meta:generator>Norvel Calvera</meta:generator>",
                       kNamespaces);
    if (!flow.title.empty())
        out += fmt::format("<dc:title>{}</dc:title>", escape_xml_text(flow.title));
    if (!flow.subject.empty())
        out += fmt::format("<dc:subject>{}</dc:subject>", escape_xml_text(flow.subject));
    if (!flow.description.empty())
        out += fmt::format("<dc:description>{}</dc:description>", escape_xml_text(flow.description));
    if (!flow.author.empty()) {
        // The one author fills both elements. The reader collects the initial creator and turns to
        // dc:creator only while it has no name yet.
        const std::string creator = escape_xml_text(flow.author);
        out += fmt::format("<meta:initial-creator>{0}</meta:initial-creator><dc:creator>{0}</dc:creator>", creator);
    }
    std::string_view keywords = flow.keywords;
    // Splits at semicolons and commas, trims each piece and drops the empty ones: "a; b,,c" gives
    // the keywords a, b and c.
    while (!keywords.empty()) {
        const std::size_t cut = keywords.find_first_of(";,");
        const std::string_view piece = base::trim_whitespace(keywords.substr(0, cut));
        if (!piece.empty())
            out += fmt::format("<meta:keyword>{}</meta:keyword>", escape_xml_text(piece));
        // Without this break the loop would not end: npos + 1 wraps round to 0, and
        // remove_prefix(0) would leave the last keyword in place.
        if (cut == std::string_view::npos)
            break;
        keywords.remove_prefix(cut + 1);
    }
    if (!flow.created.empty()) {
        std::string_view created = flow.created;
        // The date is written without its UTC mark, so a time of 10:00:00Z goes out as 10:00:00.
        // read_odt_meta puts the Z back on a time that has none.
        while (created.ends_with('Z'))
            created.remove_suffix(1);
        out += fmt::format("<meta:creation-date>{}</meta:creation-date>", escape_xml_text(created));
    }
    out += "</office:meta></office:document-meta>\n";
    return out;
}

// Lists the package root, the three XML parts and the pictures, but neither the mimetype entry nor
// the manifest itself. The part names are repeated where write_odt builds its entries, so a part
// added there needs a line here too.
std::string manifest_xml(const OdtWriter& writer)
{
    std::string out(kXmlDeclaration);
    out += "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
           "manifest:version=\"1.3\">\n";
    out += "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
           "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n";
    for (std::string_view part : {"content.xml", "styles.xml", "meta.xml"})
        out += fmt::format("<manifest:file-entry manifest:full-path=\"{}\" manifest:media-type=\"text/xml\"/>\n", part);
    for (const OdtPicture& picture : writer.pictures)
        out += fmt::format("<manifest:file-entry manifest:full-path=\"{}\" manifest:media-type=\"{}\"/>\n",
                           escape_xml_text(picture.path), picture.media_type);
    out += "</manifest:manifest>\n";
    return out;
}

// The bytes are only a view. libzip reads them when the archive is closed, not when the entry is
// added, so their owner must live until pack returns. A stored entry is written without
// compression.
struct PackageEntry {
    std::string name;
    std::span<const std::uint8_t> bytes;
    bool stored = false;
};

// Builds the archive in memory: libzip writes into a growable buffer source when the archive is
// closed, and that source is then opened again and read out into the result. Entries land in the
// order given.
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, FormatError> pack(std::span<const PackageEntry> entries)
{
    auto failure = [](std::string_view why) {
        return tl::unexpected(FormatError{fmt::format("ODT: {}", why)});
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        // The message belongs to the error object, so it is copied into the result before the
        // object is released.
        auto result = failure(zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    // An opened archive takes over one reference to the source and drops it on close. This second
    // reference, held by the pointer below, keeps the buffer alive so that the finished bytes can
    // still be read.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, &zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        auto result = failure(zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    // From here on libzip reports failures through the archive, so this error object is no longer
    // needed.
    zip_error_fini(&error);
    // For failures while the archive is open. The text is fetched first, because discarding the
    // archive frees it; discarding also drops the entries added so far without writing anything.
    auto fail = [&]() {
        auto result = failure(zip_strerror(archive));
        zip_discard(archive);
        return result;
    };
    for (const PackageEntry& entry : entries) {
        // The final 0 tells libzip not to free the memory, which stays with the entry's owner. No
        // copy is made.
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (!data)
            return fail();
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Only a successful add hands the data source to the archive. After a failed one it is
            // still ours to free.
            zip_source_free(data);
            return fail();
        }
        // A fixed time keeps the clock out of the entries; without it libzip would stamp each with
        // the time of writing.
        const auto i = static_cast<zip_uint64_t>(index);
        // 1980-01-01 00:00:00, the archive format's earliest time: date (0 << 9) | (1 << 5) | 1.
        if (zip_set_file_compression(archive, i, entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     entry.stored ? 0 : kDeflateLevel) < 0 ||
            zip_file_set_dostime(archive, i, 0, 0x21, 0) < 0)
            return fail();
    }
    // The compressing and writing happen here, so errors in an entry's data can surface this late.
    // A failed close leaves the archive open, which is why fail may still discard it; a successful
    // one frees it, and later errors must be asked of the buffer.
    if (zip_close(archive) < 0)
        return fail();
    if (zip_source_open(buffer) < 0)
        return failure(zip_error_strerror(zip_source_error(buffer)));
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[65536];
    for (;;) {
        // A read returns the number of bytes, 0 at the end or a negative value on error. A package
        // of 150000 bytes comes as 65536, 65536 and 18928 bytes, and then a 0 ends the loop.
        const zip_int64_t n = zip_source_read(buffer, chunk, sizeof chunk);
        if (n < 0) {
            auto result = failure(zip_error_strerror(zip_source_error(buffer)));
            zip_source_close(buffer);
            return result;
        }
        if (n == 0)
            break;
        out.insert(out.end(), chunk, chunk + n);
    }
    zip_source_close(buffer);
    return out;
}

// Makes no copy, so the text must outlive the span.
std::span<const std::uint8_t> as_bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}

tl::expected<std::vector<std::uint8_t>, FormatError> write_odt(const doc::Document& document,
                                                               std::int64_t now_unix_seconds)
{
    const flow::FlowDoc flow = flow::export_blocks(document, flow::Revisions::Keep);
    OdtWriter writer;
    writer.rtl = document.lastSection.rtl;
    writer.now_unix_seconds = now_unix_seconds;
    std::string body;
    // The body is written before the head of content.xml is put together, because the writer
    // gathers styles, lists, tables, pictures and changes as it goes. automatic_styles and
    // manifest_xml would find them empty if they ran earlier.
    write_odt_blocks(writer, flow.blocks, 0, body);
    // A change still pending after the last block is closed into the body before the text element
    // ends.
    close_odt_change(writer.pending, body);

    const bool track = document.settings->trackChanges;
    std::string tracked;
    // The element also carries the tracking switch, so it is written for a document with tracking
    // on and no changes, and with "false" for one that has changes but tracking off.
    if (!writer.changes.empty() || track) {
        tracked = fmt::format("<text:tracked-changes text:track-changes=\"{}\">", track ? "true" : "false");
        for (const std::string& change : writer.changes)
            tracked += change;
        tracked += "</text:tracked-changes>\n";
    }
    std::string content(kXmlDeclaration);
    content += fmt::format("<office:document-content {}>{}<office:body><office:text>\n", kNamespaces,
                           automatic_styles(writer));
    content += tracked;
    content += body;
    content += "</office:text></office:body></office:document-content>\n";

    const std::string styles = styles_xml(document);
    const std::string meta = meta_xml(flow);
    const std::string manifest = manifest_xml(writer);

    // OpenDocument wants mimetype as the first entry and uncompressed, so that a file's type can
    // be told from its opening bytes. The spans point into the local strings above, which live
    // until pack has returned.
    std::vector<PackageEntry> entries;
    entries.push_back({"mimetype", as_bytes(kMediaType), true});
    entries.push_back({"META-INF/manifest.xml", as_bytes(manifest), false});
    entries.push_back({"content.xml", as_bytes(content), false});
    entries.push_back({"styles.xml", as_bytes(styles), false});
    entries.push_back({"meta.xml", as_bytes(meta), false});
    static const std::vector<std::uint8_t> kEmpty;
    // A picture without bytes still gets an entry, an empty one, because the manifest already
    // lists its path. Pictures are stored, not deflated.
    for (const OdtPicture& picture : writer.pictures)
        entries.push_back({picture.path, picture.bytes ? std::span<const std::uint8_t>(*picture.bytes)
                                                       : std::span<const std::uint8_t>(kEmpty),
                           true});
    return pack(entries);
}

// Takes the time from the system clock, cut down to whole seconds since the Unix epoch. Callers
// that need a set time use the overload above.
tl::expected<std::vector<std::uint8_t>, FormatError> write_odt(const doc::Document& document)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return write_odt(document, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}
