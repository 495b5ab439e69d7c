/*
 * Drives import and export by file extension and checks which reader or writer the extension
 * reaches. An import here gives a document, a FormatError or Unsupported, an export gives bytes or
 * Unsupported, and the tests assert the alternative before they open it with std::get. Several
 * tests feed the document they have read straight into the writer, so reader and writer are
 * checked as a pair. import_document differs from import_by_extension in that the caller supplies
 * the section properties.
 */
#include "formats/exchange_dispatch.h"

#include "base/read_limits.h"
#include "doc/construct.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <string>
#include <vector>

namespace calvera::formats {
namespace {

// Copies the characters one by one, so an escape such as \x93 arrives as the single byte 0x93 and
// no encoding is applied.
std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(formats_dispatch, extensions_are_normalised_before_lookup)
{
    struct Case {
        std::string_view extension;
        std::optional<TextFormat> format;
    };
    // Leading dots are dropped, even two of them, and case is folded, so "..Markdown" is looked up
    // as "markdown". Trailing space is kept, which is why "md " finds nothing, and "." leaves an
    // empty name.
    const Case cases[] = {
        {"MD", TextFormat::Markdown},      {".md", TextFormat::Markdown},    {"..Markdown", TextFormat::Markdown},
        {"MARKDOWN", TextFormat::Markdown}, {"TXT", TextFormat::PlainText},   {"text", TextFormat::PlainText},
        {"xhtml", TextFormat::Html},       {"rtf", TextFormat::Rtf},         {"odt", TextFormat::Odt},
        {"LTX", TextFormat::Latex},        {"md ", std::nullopt},            {"mdown", std::nullopt},
        {"", std::nullopt},                {".", std::nullopt},              {"docx", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extension));
        EXPECT_EQ(text_format_from_extension(c.extension), c.format);
    }
}

TEST(formats_dispatch, plain_text_import_takes_the_page_defaults)
{
    doc::SectionProps defaults;
    // Differs from the 612 that an HTML read without defaults gives, so a reader that ignored the
    // argument would be noticed.
    defaults.pageW = 595;
    const auto bytes = bytes_of("one\ntwo");
    auto outcome = import_document(".TXT", bytes, defaults);
    ASSERT_TRUE(std::holds_alternative<doc::Document>(outcome));
    const auto& document = std::get<doc::Document>(outcome);
    EXPECT_EQ(document.lastSection, defaults);
    EXPECT_EQ(document.body.size(), 2u);
}

// A file one byte over the bound on a read's text is refused by every text route before any of it
// is decoded; the zero pages of an untouched anonymous mapping cost nothing to hand over.
TEST(formats_dispatch, text_files_past_the_read_bound_are_refused_unread)
{
    const std::size_t size = base::kMaxReadTextBytes + 1;
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(mapped), size);
    // The bound is spelled out in digits (256 * 1024 * 1024), so a change to
    // base::kMaxReadTextBytes must be made here as well.
    const std::string message = "limit exceeded: the text has more than 268435456 bytes";
    for (std::string_view extension : {"md", "html", "txt"}) {
        SCOPED_TRACE(std::string(extension));
        // Both entry points run before the loop body starts, and the initializer list keeps their
        // outcomes alive until the loop ends, so the pointer from get_if stays valid.
        for (const ImportOutcome& outcome : {import_by_extension(extension, bytes),
                                             import_document(extension, bytes, doc::SectionProps{})}) {
            const auto* error = std::get_if<FormatError>(&outcome);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->message, message);
        }
    }
    ::munmap(mapped, size);
}

TEST(formats_dispatch, unknown_and_empty_extensions_are_unsupported_both_ways)
{
    const auto bytes = bytes_of("x");
    const auto document = doc::new_document();
    // "docx", "pdf" and "png" are real formats that this dispatch doesn't handle; the other three
    // fail on the name itself, being empty, a bare dot or followed by a space.
    for (std::string_view extension : {"", ".", "docx", "pdf", "md ", "png"}) {
        SCOPED_TRACE(std::string(extension));
        EXPECT_TRUE(std::holds_alternative<Unsupported>(import_by_extension(extension, bytes)));
        EXPECT_TRUE(std::holds_alternative<Unsupported>(import_document(extension, bytes, doc::SectionProps{})));
        EXPECT_TRUE(std::holds_alternative<Unsupported>(export_document(extension, document, true)));
    }
}

TEST(formats_dispatch, html_extensions_read_through_the_html_reader)
{
    // Windows-1252 quotes: the bytes are decoded before they are read.
    const auto bytes = bytes_of("<h1>Title</h1><p>\x93quoted\x94</p>");
    doc::SectionProps a4;
    a4.pageW = 595;
    a4.pageH = 842;
    for (std::string_view extension : {"htm", "HTML", "xhtml"}) {
        SCOPED_TRACE(std::string(extension));
        for (const bool with_defaults : {false, true}) {
            auto outcome = with_defaults ? import_document(extension, bytes, a4) : import_by_extension(extension, bytes);
            ASSERT_TRUE(std::holds_alternative<doc::Document>(outcome));
            const auto& document = std::get<doc::Document>(outcome);
            ASSERT_EQ(document.body.size(), 2u);
            EXPECT_EQ(document.body[0]->paragraph()->text(), "Title");
            // 0x93 and 0x94 aren't valid UTF-8 on their own; getting U+201C and U+201D shows that
            // the bytes were decoded as Windows-1252, not passed through.
            EXPECT_EQ(document.body[1]->paragraph()->text(), "\u201Cquoted\u201D");
            // Without caller defaults the page is 612 points wide (8.5 inches of 72 points); with
            // them the width of 595 comes through.
            EXPECT_EQ(document.lastSection.pageW, with_defaults ? 595 : 612);
        }
    }
}

TEST(formats_dispatch, latex_extensions_read_and_write_latex)
{
    const auto source = bytes_of("\\documentclass{article}\\begin{document}\\section{A}Hello $x^2$\\end{document}");
    for (std::string_view extension : {"tex", "ltx", "latex", ".TEX"}) {
        SCOPED_TRACE(std::string(extension));
        const auto read = import_by_extension(extension, source);
        ASSERT_TRUE(std::holds_alternative<doc::Document>(read));
        const auto written = export_by_extension(extension, std::get<doc::Document>(read));
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(written));
        const auto& bytes = std::get<std::vector<std::uint8_t>>(written);
        const std::string text(bytes.begin(), bytes.end());
        // The round trip isn't byte for byte: \section comes back in its starred form, while the
        // inline formula keeps its dollar signs.
        EXPECT_NE(text.find("\\section*{A}"), std::string::npos) << text;
        EXPECT_NE(text.find("Hello $x^2$"), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with("\\end{document}\n"));
    }
}

TEST(formats_dispatch, markdown_extensions_read_and_write_markdown)
{
    // The first three bytes are the UTF-8 byte order mark. The expected output starts at the '#',
    // so the mark must neither reach the text nor hide the heading.
    const auto bytes = bytes_of("\xEF\xBB\xBF# T\n\n*x*\n");
    doc::SectionProps page;
    page.pageW = 500;
    for (std::string_view extension : {"md", "markdown", "MD", ".markdown"}) {
        SCOPED_TRACE(std::string(extension));
        const auto read = import_by_extension(extension, bytes);
        ASSERT_TRUE(std::holds_alternative<doc::Document>(read));
        const auto written = export_by_extension(extension, std::get<doc::Document>(read));
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(written));
        const auto& out = std::get<std::vector<std::uint8_t>>(written);
        EXPECT_EQ(std::string(out.begin(), out.end()), "# T\n\n*x*\n");
        const auto with_page = import_document(extension, bytes, page);
        ASSERT_TRUE(std::holds_alternative<doc::Document>(with_page));
        EXPECT_EQ(std::get<doc::Document>(with_page).lastSection.pageW, 500);
    }
}

TEST(formats_dispatch, odt_goes_to_its_reader_and_writer)
{
    // A lone "x" is no package, so the outcome is a FormatError and not Unsupported: the extension
    // is known, the content is bad. The message is pinned just up to the bracket, which leaves the
    // detail free to change.
    const auto read = import_by_extension(".ODT", bytes_of("x"));
    ASSERT_TRUE(std::holds_alternative<FormatError>(read));
    EXPECT_TRUE(std::get<FormatError>(read).message.starts_with("ODT: not a valid package ("));
    const auto written = export_by_extension("odt", doc::document_from_plain_text("x"));
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(written));
    const auto& bytes = std::get<std::vector<std::uint8_t>>(written);
    const auto again = import_by_extension("odt", bytes);
    ASSERT_TRUE(std::holds_alternative<doc::Document>(again));
    EXPECT_EQ(std::get<doc::Document>(again).body.size(), 1u);
}

TEST(formats_dispatch, html_extensions_write_the_html_file)
{
    const auto document = doc::document_from_plain_text("x");
    for (std::string_view extension : {"htm", "html", "XHTML", ".html"}) {
        SCOPED_TRACE(std::string(extension));
        const auto outcome = export_by_extension(extension, document);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(outcome));
        const auto& bytes = std::get<std::vector<std::uint8_t>>(outcome);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_TRUE(text.starts_with("<!DOCTYPE html>\n"));
        // Matching from the body's opening tag through the final newline leaves no room for extra
        // blocks around the one paragraph.
        EXPECT_NE(text.find("<body>\n<p>x</p>\n</body>\n</html>\n"), std::string::npos);
    }
}

TEST(formats_dispatch, rtf_opens_through_its_reader_and_names_a_missing_signature)
{
    const auto read = import_by_extension("rtf", bytes_of("{\\rtf1 Hello}"));
    ASSERT_TRUE(std::holds_alternative<doc::Document>(read));
    EXPECT_EQ(std::get<doc::Document>(read).body.size(), 1u);
    const auto refused = import_by_extension("RTF", bytes_of("Hello"));
    ASSERT_TRUE(std::holds_alternative<FormatError>(refused));
    EXPECT_EQ(std::get<FormatError>(refused).message, "not an RTF document (it doesn't start with {\\rtf)");
}

TEST(formats_dispatch, export_to_txt_writes_plain_text)
{
    const auto document = doc::document_from_plain_text("x\ny");
    const auto outcome = export_document("TXT", document, false);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(outcome));
    // The two paragraphs are joined by CR LF, and no line end follows the last one.
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(outcome), bytes_of("x\r\ny"));
}

}
}
