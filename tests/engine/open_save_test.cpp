#include "engine/io/dispatch.h"
#include "engine/io/open_save.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "engine/file_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::string body_text(const doc::Document& document)
{
    std::string out;
    for (const auto& block : document.body) {
        if (!out.empty())
            out += '|';
        out += block->paragraph() ? block->paragraph()->text() : "<table>";
    }
    return out;
}

std::string error_text(const Result<OpenedDocument>& result)
{
    return result ? std::string("<opened>") : result.error().text();
}

TEST(engine_io, extension_is_taken_from_the_file_name)
{
    struct Case {
        std::string_view name;
        std::string_view extension;
    };
    const Case cases[] = {
        {"report.DOCX", "docx"},  {"archive.tar.json", "json"}, {"noext", ""},
        {"ends.", ""},            {"C:\\docs\\a.b\\file", ""},   {"dir.v2/file", ""},
        {".docx", "docx"},        {"x.DocM", "docm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(path_extension(c.name), c.extension);
    }
}

TEST(engine_io, import_page_follows_the_locale)
{
    EXPECT_EQ(import_section_defaults(Locale{}).pageW, 612);
    EXPECT_EQ(import_section_defaults(Locale{}).pageH, 792);
    const Locale saudi{.language = "ar", .region = "SA"};
    EXPECT_NEAR(import_section_defaults(saudi).pageW, 595.28, 0.01);
    const Locale us_a4{.language = "en", .region = "US", .paper = Paper::A4};
    EXPECT_NEAR(import_section_defaults(us_a4).pageH, 841.89, 0.01);
}

TEST(engine_io, text_opens_by_extension_and_by_content)
{
    struct Case {
        std::string_view name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const Case cases[] = {
        {"a.txt", bytes_of("one\r\ntwo"), "one|two"},
        {"a.TEXT", {0xFF, 0xFE, 'h', 0, 'i', 0}, "hi"},
        {"notes", bytes_of("plain"), "plain"},
        {"notes.weird", bytes_of("still text"), "still text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        auto opened = open_document_bytes(c.name, c.bytes);
        ASSERT_TRUE(opened) << opened.error().text();
        EXPECT_EQ(body_text(opened->document), c.text);
        EXPECT_FALSE(opened->encrypted);
    }
}

TEST(engine_io, open_failures_name_the_file)
{
    struct Case {
        std::string_view name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    const std::vector<std::uint8_t> binary = {'a', 0, 'b', 1, 2, 3, 0};
    const Case cases[] = {
        {"scan", bytes_of("%PDF-1.7 xyz"), "scan: not a document or text file Norvel Calvera can open"},
        {"scan.pdf", bytes_of("%PDF-1.7 xyz"), "scan.pdf: unsupported format `.pdf` (not a document or text file)"},
        {"blob.bin", binary, "blob.bin: unsupported format `.bin` (not a document or text file)"},
        {"doc.docx", bytes_of("PK\x03\x04"), "not a valid zip package: "},
        {"page.html", bytes_of("<p>hi</p>"), "page.html: unsupported format `.html`: this format cannot be read yet"},
        {"zip.rtf", bytes_of("PK\x03\x04"), "zip.rtf: not a document Norvel Calvera can open (not a valid zip package: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::string error = error_text(open_document_bytes(c.name, c.bytes));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

TEST(engine_io, a_short_docx_is_not_sniffed)
{
    // Three bytes are too few to recognise, so the package reader itself answers.
    const std::string error = error_text(open_document_bytes("x.docx", bytes_of("abc")));
    EXPECT_EQ(error.find("not a document Norvel Calvera can open"), std::string::npos);
    EXPECT_NE(error, "<opened>");
}

TEST(engine_io, open_path_reports_the_system_error)
{
    FileAccessScope unrestricted(nullptr);
    const std::string path = testing::TempDir() + "/missing-calvera-input.txt";
    EXPECT_EQ(error_text(open_document_path(path)), path + ": No such file or directory");
}

TEST(engine_io, encode_chooses_by_extension)
{
    const auto document = doc::document_from_plain_text("x\ny");
    auto text = encode_document("notes/out.TXT", document, ExportOptions{});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, bytes_of("x\r\ny"));
    auto package = encode_document("report.DOCX", document, ExportOptions{});
    ASSERT_TRUE(package) << package.error().text();
    ASSERT_GE(package->size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(package->begin(), package->begin() + 4),
              (std::vector<std::uint8_t>{0x50, 0x4B, 0x03, 0x04}));
}

TEST(engine_io, unknown_save_formats_are_refused_by_name)
{
    const auto document = doc::new_document();
    struct Case {
        std::string_view path;
        std::string error;
    };
    const Case cases[] = {
        {"out.xyz", "out.xyz: can't save as `.xyz`"},
        {"out.JPG", "out.JPG: can't save as `.jpg`"},
        {"noext", "noext: can't save as `.`"},
        {"dots.", "dots.: can't save as `.`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        auto encoded = encode_document(c.path, document, ExportOptions{});
        ASSERT_FALSE(encoded);
        EXPECT_EQ(encoded.error().text(), c.error);
    }
}

TEST(engine_io, docx_round_trips_through_the_dispatchers)
{
    const auto document = doc::document_from_plain_text("Hello\n\u0645\u0631\u062D\u0628\u0627");
    auto saved = save_by_extension("docx", document, SaveOptions{});
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(saved));
    const auto& bytes = std::get<std::vector<std::uint8_t>>(saved);
    auto opened = open_document_bytes("round.docx", bytes);
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_EQ(body_text(opened->document), "Hello|\u0645\u0631\u062D\u0628\u0627");
}

TEST(engine_io, open_dispatch_compares_extensions_exactly)
{
    // Lower-casing is the caller's work: the dispatcher sends "DOCX" to the text importers, which
    // do not know it.
    const auto bytes = bytes_of("text");
    EXPECT_TRUE(std::holds_alternative<formats::Unsupported>(open_by_extension("DOCX", bytes, doc::SectionProps{})));
    EXPECT_TRUE(std::holds_alternative<CommandError>(open_by_extension("docx", bytes, doc::SectionProps{})));
}

TEST(engine_io, the_first_system_locale_wins)
{
    set_system_locale("ar_SA.UTF-8");
    set_system_locale("en_US.UTF-8");
    EXPECT_EQ(system_locale(), "ar_SA.UTF-8");
}

TEST(engine_io, password_on_a_word_package_is_not_dropped_silently)
{
    const auto document = doc::new_document();
    EXPECT_FALSE(encode_for_save("a.docx", document, "secret", ExportOptions{}));
    EXPECT_TRUE(encode_for_save("a.txt", document, "secret", ExportOptions{}));
}

}
}
