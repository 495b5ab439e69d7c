/*
 * Drives document opening, saving and field refreshing from the caller's side: byte arrays or
 * temporary files go in, and documents, error texts or encoded bytes come out to be checked. Small
 * helpers flatten a document, an open result or a paragraph's fields into strings, so that one
 * comparison covers both content and structure. Tables of cases run under SCOPED_TRACE, which
 * names the row that failed. Tests that open a path first set up a FileAccessScope, and those that
 * create a file, pipe or folder remove it before judging what the open returned. The system locale
 * is the one piece of process-wide state set here, and its first setting stays.
 */
#include "engine/io/format_dispatch.h"
#include "engine/io/field_refresh.h"
#include "engine/io/open_save.h"

#include "docx/package/encryption.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/file_access.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace calvera::engine {
namespace {

// Copies up to the view's length. A string literal converted to a view ends at its first zero
// byte, so inputs with embedded zeros are written as byte lists instead.
std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Joins the body's blocks with '|', so a test sees where paragraphs break as well as what they
// say.
std::string body_text(const doc::Document& document)
{
    std::string out;
    for (const auto& block : document.body) {
        // The separator depends on text already gathered, not on the block's index: blocks "a" and
        // "" give "a|", but "" and "a" give just "a".
        if (!out.empty())
            out += '|';
        // A block without a paragraph has a null pointer here and is shown as a fixed marker; its
        // contents are not read.
        out += block->paragraph() ? block->paragraph()->text() : "<table>";
    }
    return out;
}

// Maps success to a marker, so a test expecting a failure can compare strings without asking a
// successful result for its error.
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
    // Only a dot in the last path component counts, and a backslash separates components as a
    // slash does: in "C:\docs\a.b\file" the dot belongs to a folder, so the answer is empty. A
    // leading dot still starts an extension, and the result is lower-cased.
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
    // Sizes are in points, 72 to the inch: Letter is 8.5 x 11 inches, so 612 x 792. A default
    // Locale is expected to give Letter.
    EXPECT_EQ(import_section_defaults(Locale{}).pageW, 612);
    EXPECT_EQ(import_section_defaults(Locale{}).pageH, 792);
    const Locale saudi{.language = "ar", .region = "SA"};
    EXPECT_NEAR(import_section_defaults(saudi).pageW, 595.28, 0.01);
    // An explicit paper overrides the region: US alone would mean Letter, but the height here is
    // that of A4, 297 mm or about 841.89 points.
    const Locale us_a4{.language = "en", .region = "US", .paper = Paper::A4};
    EXPECT_NEAR(import_section_defaults(us_a4).pageH, 841.89, 0.01);
}

TEST(engine_io, letter_paper_is_for_the_fourteen_letter_regions_alone)
{
    // The language stays "es" throughout, so the region alone can account for the difference
    // between this loop and the next.
    for (std::string_view region : {"BZ", "CA", "CL", "CO", "CR", "GT", "MX", "NI", "PA", "PH", "PR", "SV", "US", "VE"}) {
        SCOPED_TRACE(std::string(region));
        EXPECT_EQ(default_paper_size(Locale{.language = "es", .region = std::string(region)}), Paper::Letter);
    }
    // Neighbours of the Letter regions that use A4, a region given in lower case, and no region.
    for (std::string_view region : {"DO", "AR", "GB", "DE", "SA", "us", ""}) {
        SCOPED_TRACE(std::string(region));
        EXPECT_EQ(default_paper_size(Locale{.language = "es", .region = std::string(region)}), Paper::A4);
    }
    // The override works in this direction too: DE is an A4 region in the loop above, yet the
    // stated paper is returned.
    EXPECT_EQ(default_paper_size(Locale{.language = "de", .region = "DE", .paper = Paper::Letter}), Paper::Letter);
}

TEST(engine_io, text_opens_by_extension_and_by_content)
{
    struct Case {
        std::string_view name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // A known extension picks the reader whatever its case. With no extension or an unknown one,
    // readable content is still opened as text. The FF FE row is a little-endian UTF-16 byte order
    // mark followed by "hi", and the mark must not show up in the text.
    const Case cases[] = {
        {"a.txt", bytes_of("one\r\ntwo"), "one|two"},
        {"a.TEXT", {0xFF, 0xFE, 'h', 0, 'i', 0}, "hi"},
        {"notes", bytes_of("plain"), "plain"},
        {"notes.weird", bytes_of("still text"), "still text"},
        {"page.html", bytes_of("<p>hi</p><p>there</p>"), "hi|there"},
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
    // Zero and control bytes keep this from passing as text, so the unknown extension cannot be
    // rescued by its content as "notes.weird" is above.
    const std::vector<std::uint8_t> binary = {'a', 0, 'b', 1, 2, 3, 0};
    const Case cases[] = {
        {"scan", bytes_of("%PDF-1.7 xyz"), "scan: not a document or text file Norvel Calvera can open"},
        {"scan.pdf", bytes_of("%PDF-1.7 xyz"), "scan.pdf: unsupported format `.pdf` (not a document or text file)"},
        {"blob.bin", binary, "blob.bin: unsupported format `.bin` (not a document or text file)"},
        {"doc.docx", bytes_of("PK\x03\x04"), "not a valid zip package: "},
        {"zip.rtf", bytes_of("PK\x03\x04"), "zip.rtf: not a document Norvel Calvera can open (not a valid zip package: "},
        // The JSON reader's own text after the name, with its position.
        {"bad.json", bytes_of("{"), "bad.json: EOF while parsing an object at line 1 column 1"},
        // Flat OpenDocument is markup, not the text of a document: it is refused, not opened as text.
        {"flat.fodt", bytes_of("<?xml version=\"1.0\"?><office:document><office:body/></office:document>"),
         "flat.fodt: unsupported format `.fodt`: this format cannot be read yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::string error = error_text(open_document_bytes(c.name, c.bytes));
        // Only the beginning is compared, since some rows stop where a reader's own detail
        // follows, as after "not a valid zip package: ". A message shorter than expected still
        // fails, and so does "<opened>".
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

TEST(engine_io, a_short_docx_is_not_sniffed)
{
    // Three bytes are too few to recognise, so the package reader itself answers.
    const std::string error = error_text(open_document_bytes("x.docx", bytes_of("abc")));
    // The refusal given when content is not recognised must be absent, while the second check
    // makes sure the file was still rejected.
    EXPECT_EQ(error.find("not a document Norvel Calvera can open"), std::string::npos);
    EXPECT_NE(error, "<opened>");
}

TEST(engine_io, open_path_reports_the_system_error)
{
    // As a named local the scope lasts until the test returns, so it covers the open call below.
    FileAccessScope unrestricted(nullptr);
    const std::string path = testing::TempDir() + "/missing-calvera-input.txt";
    EXPECT_EQ(error_text(open_document_path(path)), path + ": No such file or directory");
}

TEST(engine_io, a_pipe_is_read_as_a_file)
{
    FileAccessScope unrestricted(nullptr);
    // The process id keeps concurrent runs apart. Any leftover of the same name is unlinked first,
    // because mkfifo fails when the path already exists.
    const std::string fifo = testing::TempDir() + "/calvera-open-" + std::to_string(::getpid()) + ".txt";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // Opening a FIFO for writing blocks until a reader opens it, and the reader blocks likewise,
    // so the two ends need separate threads.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        const std::string_view text = "piped\nin";
        // Eight bytes fit in one pipe write, so a single call is enough. Closing the descriptor
        // afterwards is what gives the reader its end of file.
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    });
    const auto opened = open_document_path(fifo);
    // Join before any ASSERT on the result: a failed ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the process.
    writer.join();
    ::unlink(fifo.c_str());
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_EQ(body_text(opened->document), "piped|in");
}

TEST(engine_io, a_read_failure_names_the_path_and_the_system_error)
{
    FileAccessScope unrestricted(nullptr);
    // The folder's name ends in .txt so that its extension gives no reason to refuse it. Opening a
    // folder for reading succeeds, and the failure comes only at the read.
    const std::string folder = testing::TempDir() + "/calvera-folder-" + std::to_string(::getpid()) + ".txt";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << std::strerror(errno);
    const auto opened = open_document_path(folder);
    ::rmdir(folder.c_str());
    // The text is built from EISDIR itself rather than from errno, which the rmdir call above may
    // have changed.
    EXPECT_EQ(error_text(opened), folder + ": " + std::strerror(EISDIR));
}

TEST(engine_io, a_mapped_input_opens_as_the_copied_one)
{
    // The mapped reading stands for the copy wherever it can map, and hands back to it where it
    // cannot (an empty file, a folder): the outcome is the same document or the same error.
    FileAccessScope unrestricted(nullptr);
    const std::string base = testing::TempDir() + "/calvera-mapped-" + std::to_string(::getpid());
    struct Case {
        std::string name;
        std::string content;
    };
    // Comes to 208,890 bytes, well past the 64 KiB that decide whether input is text, so the
    // mapped reading is also tried on a file of many pages.
    std::string large;
    for (int i = 0; i < 20'000; ++i)
        large += "line " + std::to_string(i) + "\n";
    const Case cases[] = {
        {".txt", "one\ntwo"}, {"-large.txt", large}, {"-empty.txt", ""}, {".html", "<p>hi</p><p>there</p>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = base + c.name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::write(fd, c.content.data(), c.content.size()), static_cast<ssize_t>(c.content.size()));
        ::close(fd);
        // Both readings take the same path while the file is still there, with only the InputBytes
        // argument differing, so any difference in outcome comes from how the bytes were obtained.
        const auto copied = open_path_with_locale(path, std::nullopt, Locale{}, InputBytes::Copied);
        const auto mapped = open_path_with_locale(path, std::nullopt, Locale{}, InputBytes::Mapped);
        ::unlink(path.c_str());
        ASSERT_TRUE(copied) << copied.error().text();
        ASSERT_TRUE(mapped) << mapped.error().text();
        EXPECT_EQ(body_text(mapped->document), body_text(copied->document));
        // Equal texts alone would also pass if both readings came back empty. This accepts an
        // empty body only for the case whose content is empty.
        EXPECT_FALSE(body_text(mapped->document).empty() && !c.content.empty());
    }
    const std::string folder = base + "-folder.txt";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << std::strerror(errno);
    const auto opened = open_path_with_locale(folder, std::nullopt, Locale{}, InputBytes::Mapped);
    ::rmdir(folder.c_str());
    EXPECT_EQ(error_text(opened), folder + ": " + std::strerror(EISDIR));
}

TEST(engine_io, odd_length_utf16_beyond_the_text_window_is_text)
{
    // UTF-16LE "ab" without a mark, 80,000 bytes, and one stray byte more: only the first 64 KiB
    // decide, and they are plainly UTF-16.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 20'000; ++i)
        bytes.insert(bytes.end(), {'a', 0, 'b', 0});
    bytes.push_back('c');
    ASSERT_EQ(bytes.size() % 2, 1U);
    const auto opened = open_document_bytes("noext", bytes);
    ASSERT_TRUE(opened) << opened.error().text();
    ASSERT_FALSE(opened->document.body.empty());
    // Two repeats of "ab" prove that the bytes were read as UTF-16 pairs. What becomes of the
    // stray last byte is left open.
    EXPECT_EQ(opened->document.body[0]->paragraph()->text().substr(0, 4), "abab");
}

TEST(engine_io, date_pictures_write_the_moment)
{
    // 2024-05-06 13:07:09 UTC, a Monday.
    const UtcTime time = utc_time_from_seconds(1'715'000'829);
    // 19,849 whole days make 1,714,953,600 seconds, and the remaining 47,229 are 13:07:09. The
    // last member is that day count; day 0 was a Thursday and 19,849 leaves 4 when divided by 7,
    // hence Monday.
    ASSERT_EQ(time, (UtcTime{2024, 5, 6, 13, 7, 9, 19'849}));
    struct Case {
        std::string_view picture;
        std::string_view text;
    };
    const Case cases[] = {
        {"M/d/yyyy", "5/6/2024"},
        {"dddd, MMMM d, yyyy", "Monday, May 6, 2024"},
        {"dd MMM yy", "06 May 24"},
        {"h:mm am/pm", "1:07 PM"},
        {"HH:mm:ss", "13:07:09"},
        {"yyyy-MM-dd", "2024-05-06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture));
        EXPECT_EQ(format_date_picture(c.picture, time), c.text);
    }
    // Hour 0 must be written as 12 on the twelve-hour clock.
    EXPECT_EQ(format_date_picture("h a", utc_time_from_seconds(0)), "12 AM");
    // The picture may be quoted or bare, and later switches such as \* are not part of it. A \@
    // with nothing after it counts the same as no switch at all.
    EXPECT_EQ(date_picture_switch(R"(DATE \@ "dd MMMM yyyy" \* MERGEFORMAT)"), "dd MMMM yyyy");
    EXPECT_EQ(date_picture_switch(R"(TIME \@ HH:mm)"), "HH:mm");
    EXPECT_EQ(date_picture_switch(R"(DATE \@)"), std::nullopt);
    EXPECT_EQ(date_picture_switch("DATE"), std::nullopt);
}

// Builds a field with a stale result and the dirty mark set, so a refresh shows up twice: in the
// new text and in the cleared mark.
doc::InlineObject field_object(std::string instr, bool locked = false)
{
    doc::InlineObject::Field field;
    field.instr = std::move(instr);
    field.result = "old";
    field.locked = locked;
    field.dirty = true;
    return doc::InlineObject{std::move(field)};
}

// Reads the first block only and requires it to be a paragraph. Objects other than fields are
// skipped, so indexes into the result count fields alone.
std::vector<std::string> field_results(const doc::Document& document)
{
    std::vector<std::string> results;
    for (const auto& object : document.body[0]->paragraph()->objects()) {
        if (const auto* field = std::get_if<doc::InlineObject::Field>(&object.value))
            results.push_back(field->result + (field->dirty ? " (dirty)" : ""));
    }
    return results;
}

TEST(engine_io, opening_refreshes_date_and_time_fields)
{
    doc::Document document = doc::document_from_plain_text("");
    doc::Pos at = doc::body_pos(0, 0);
    // Each insertion returns the position for the next, which keeps the fields in list order; the
    // numeric indexes used below rely on that.
    for (auto object : {field_object(R"( DATE \@ "yyyy")"), field_object("TIME"), field_object("=date"),
                        field_object("DATE", true), field_object("PAGE")})
        at = MUST(doc::insert_object_at(document, at, std::move(object), {}));

    doc::Document refreshed = document;
    const UtcTime time = utc_time_from_seconds(1'715'000'829);
    refresh_date_time_fields(refreshed, time);
    // Without a picture, TIME gives hours and minutes and =date gives M/d/yyyy. The locked DATE
    // and the PAGE field keep both their old text and their dirty mark.
    EXPECT_EQ(field_results(refreshed),
              (std::vector<std::string>{"2024", "1:07 PM", "5/6/2024", "old (dirty)", "old (dirty)"}));

    auto saved = encode_document("fields.docx", document, ExportOptions{});
    ASSERT_TRUE(saved) << saved.error().text();
    // Opening refreshes against the real clock, so the moment is bracketed. If midnight or a new
    // year falls between the two readings, either value is accepted.
    const UtcTime before = utc_now();
    const auto opened = open_document_bytes("fields.docx", *saved);
    const UtcTime after = utc_now();
    ASSERT_TRUE(opened) << opened.error().text();
    const auto results = field_results(opened->document);
    ASSERT_EQ(results.size(), 5U);
    EXPECT_TRUE(results[0] == std::to_string(before.year) || results[0] == std::to_string(after.year));
    EXPECT_TRUE(results[2] == format_date_picture("M/d/yyyy", before) ||
                results[2] == format_date_picture("M/d/yyyy", after));
    // Only the first three characters are compared, so the check holds whether or not the dirty
    // mark survives saving and reopening.
    EXPECT_EQ(results[3].substr(0, 3), "old");
    EXPECT_EQ(results[4].substr(0, 3), "old");
}

TEST(engine_io, encode_chooses_by_extension)
{
    const auto document = doc::document_from_plain_text("x\ny");
    auto text = encode_document("notes/out.TXT", document, ExportOptions{});
    ASSERT_TRUE(text);
    // Paragraph breaks are written as CRLF between paragraphs, with none after the last.
    EXPECT_EQ(*text, bytes_of("x\r\ny"));
    auto package = encode_document("report.DOCX", document, ExportOptions{});
    ASSERT_TRUE(package) << package.error().text();
    ASSERT_GE(package->size(), 4u);
    // These four bytes are the signature of a zip local file header, "PK" followed by 3 and 4. The
    // size check above keeps begin() + 4 within the buffer.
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
    // The message repeats the path as given but lower-cases the extension. A missing extension and
    // a trailing dot both appear as a lone dot.
    const Case cases[] = {
        {"out.xyz", "out.xyz: can't save as `.xyz`"},
        {"out.JPG", "out.JPG: can't save as `.jpg`"},
        {"flat.fodt", "flat.fodt: can't save as `.fodt`"},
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
    // The result is a variant, and std::get throws on the wrong alternative, so this has to stop
    // the test first. The reference taken next points into `saved`, which must stay alive while it
    // is used.
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(saved));
    const auto& bytes = std::get<std::vector<std::uint8_t>>(saved);
    auto opened = open_document_bytes("round.docx", bytes);
    ASSERT_TRUE(opened) << opened.error().text();
    // The second paragraph is Arabic, so the trip also covers text outside ASCII and a
    // right-to-left script.
    EXPECT_EQ(body_text(opened->document), "Hello|\u0645\u0631\u062D\u0628\u0627");
}

TEST(engine_io, open_dispatch_compares_extensions_exactly)
{
    // Lower-casing is the caller's work: the dispatcher sends "DOCX" to the text importers, which
    // do not know it.
    const auto bytes = bytes_of("text");
    // The same four bytes give two kinds of failure: "DOCX" matches no format, while "docx"
    // reaches the package reader, which rejects them because they are not a zip.
    EXPECT_TRUE(std::holds_alternative<formats::Unsupported>(open_by_extension("DOCX", bytes, doc::SectionProps{})));
    EXPECT_TRUE(std::holds_alternative<CommandError>(open_by_extension("docx", bytes, doc::SectionProps{})));
}

TEST(engine_io, the_first_system_locale_wins)
{
    // The first call in the process is the one that counts, so this test needs to run before
    // anything else sets a different locale.
    set_system_locale("ar_SA.UTF-8");
    set_system_locale("en_US.UTF-8");
    EXPECT_EQ(system_locale(), "ar_SA.UTF-8");
}

TEST(engine_io, password_on_a_word_package_is_not_dropped_silently)
{
    const auto document = doc::new_document();
    // The output must be recognised as encrypted and must also open with the same password; the
    // first check alone would not show that the password was the one used.
    const auto encrypted = encode_for_save("a.docx", document, "secret", ExportOptions{});
    ASSERT_TRUE(encrypted) << encrypted.error().text();
    EXPECT_TRUE(docx::is_encrypted_package(*encrypted));
    EXPECT_TRUE(docx::decrypt_package(*encrypted, "secret"));
    // For a plain text target, giving a password does not make encoding fail.
    EXPECT_TRUE(encode_for_save("a.txt", document, "secret", ExportOptions{}));
}

}
}
