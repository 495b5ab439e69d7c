/*
 * Checks the rules of the conversion command by calling its functions directly: how arguments
 * parse, how failures turn into a class, a one-line message and an exit code, and when an output
 * path is refused. The tables pair an input with the failure expected of it, an empty text meaning
 * success, and the scoped trace names the case that broke. The exit codes are a contract with
 * scripts: the tests pin 2 for usage, 3 for an input cut short, 4 for encrypted, 5 for output and
 * 7 for internal.
 */
#include "convert.h"

#include "doc_builder.h"
#include "engine/io/open_save.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvera::cli;

TEST(ConvertArgs, ParsesTheGrammarOrGivesAUsageFailure)
{
    struct Case {
        std::vector<std::string> args;
        std::string failure;  // empty: parses
    };
    // `-` and `-x` stand as paths, not as unknown options. A separate value that looks like an
    // option counts as missing, although an empty one is accepted. The value is checked before the
    // duplicate rule: `a4` then `A5` reports the bad value, `a4` then `letter` the duplicate.
    const Case cases[] = {
        {{"in.docx", "out.txt", "--markup", "--format=--x=1", "--page-size=LETTER"}, ""},  // an inline value is taken as is
        {{"in.docx", "out.txt", "--format", ""}, ""},
        {{"-", "-x"}, ""},
        {{"in.docx"}, "usage: convert: missing argument: expected <in> <out>"},
        {{"a", "b", "c"}, "usage: convert: unexpected argument `c`: expected <in> <out>"},
        {{"a", "b", "--markup=yes"}, "usage: convert: unknown option --markup"},
        {{"a", "b", "--format", "--markup"}, "usage: convert: --format requires a value"},
        {{"a", "b", "--page-size"}, "usage: convert: --page-size requires a value"},
        {{"a", "b", "--format=x", "--format", "y"}, "usage: convert: duplicate --format option"},
        {{"a", "b", "--page-size", "A5"}, "usage: convert: bad --page-size `A5`: expected a4 or letter"},
        {{"a", "b", "--page-size", "a4", "--page-size", "A5"}, "usage: convert: bad --page-size `A5`: expected a4 or letter"},
        {{"a", "b", "--page-size", "a4", "--page-size", "letter"}, "usage: convert: duplicate --page-size option"},
        {{"a", "b", "--"}, "usage: convert: unknown option --"},
        {{"a", "b", "--pages=2"}, "usage: convert: unknown option --pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto got = parse_convert_args(c.args);
        if (c.failure.empty()) {
            EXPECT_TRUE(std::holds_alternative<ConvertArgs>(got));
        } else {
            // The assertion leaves the test here on a wrong alternative; std::get would throw
            // instead.
            ASSERT_TRUE(std::holds_alternative<CodedFailure>(got));
            EXPECT_EQ(std::get<CodedFailure>(got).message, c.failure);
            EXPECT_EQ(std::get<CodedFailure>(got).code, 2);
        }
    }
    // Options may stand between and after the two paths, which keep their order, and the
    // upper-case `LETTER` is the same size as `letter`.
    const auto parsed = std::get<ConvertArgs>(parse_convert_args(std::vector<std::string>{
        "in.docx", "--page-size=LETTER", "out.xml", "--format", "wordml2003", "--markup"}));
    EXPECT_EQ(parsed.input, "in.docx");
    EXPECT_EQ(parsed.output, "out.xml");
    EXPECT_EQ(parsed.format, std::optional<std::string>("wordml2003"));
    EXPECT_TRUE(parsed.markup);
    EXPECT_EQ(parsed.page_size, PageSize::Letter);
}

TEST(ConvertFailure, DetailIsOneLineOfAtMost400Characters)
{
    // A run of white space becomes one space, with the no-break space counted as white space, and
    // both ends are trimmed. Text with nothing left gets a placeholder, so a message never ends in
    // a bare colon.
    EXPECT_EQ(one_line_detail("  a\n\tb \u00A0 c\r\n"), "a b c");
    EXPECT_EQ(one_line_detail(" \n "), "no detail");
    EXPECT_EQ(one_line_detail(""), "no detail");
    // These 500 letters take 1000 bytes. A limit counted in bytes would keep 200 of them, and one
    // that cut at an odd byte would split a letter.
    std::string arabic;
    for (int i = 0; i < 500; ++i)
        arabic += "\u0639";
    EXPECT_EQ(one_line_detail(arabic), arabic.substr(0, 800));  // 400 characters of two bytes
    // The class supplies both the message's prefix and the exit code; the detail has no say in
    // either.
    const auto failure = convert_failure(FailureClass::Encrypted, "x");
    EXPECT_EQ(failure.message, "encrypted: x");
    EXPECT_EQ(failure.code, 4);
    EXPECT_EQ(convert_failure(FailureClass::Internal, "y").code, 7);
}

TEST(ConvertFailure, ClassifiesOpenFailuresByTheirCause)
{
    using calvera::engine::CommandError;
    namespace docx = calvera::docx;
    struct Case {
        std::string label;
        calvera::engine::Result<calvera::engine::OpenedDocument> opened;
        FailureClass kind;
    };
    // The first four bytes are a ZIP entry's signature, but the rest is too short for its header,
    // so this is a broken package and not an unknown format. The `binary` bytes show that the name
    // matters as well: as `a.json` they are a broken input, as `a.bin` an unsupported one.
    const std::vector<std::uint8_t> not_a_zip = {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> binary = {0, 1, 2, 3, 0xFF, 0xFE, 0, 0};
    const std::vector<std::uint8_t> flat_odt = {'<', 'x', '/', '>'};
    // A Word 6.0/95 file: a compound file whose main stream carries that version's identifier.
    namespace docbin_test = calvera::docbin::test;
    // The builder makes a regular Word 97 document, five characters long with its paragraph mark.
    // Only the identifier at offset 0 is then overwritten, so the refusal can come from nothing
    // else in the file.
    docbin_test::DocBuilder word97;
    word97.text = docbin_test::u16("text\r");
    word97.ccp_text = 5;
    auto [main, table] = word97.streams();
    docbin_test::set16(main, 0, 0xA5DC);
    const auto word95 = docbin_test::compound_file({{"WordDocument", main}, {word97.table_name, table}});
    const Case cases[] = {
        {"password required", tl::make_unexpected(CommandError(docx::DocxError::password_required())),
         FailureClass::Encrypted},
        {"wrong password", tl::make_unexpected(CommandError(docx::DocxError::wrong_password())),
         FailureClass::Encrypted},
        {"encrypted", tl::make_unexpected(CommandError(docx::DocxError::encrypted("RC4"))), FailureClass::Encrypted},
        {"not Word", tl::make_unexpected(CommandError(docx::DocxError::not_word("no main part"))),
         FailureClass::Unsupported},
        {"not Word XML", tl::make_unexpected(CommandError(docx::DocxError::not_word_xml())), FailureClass::Unsupported},
        {"broken package", calvera::engine::open_document_bytes("a.docx", not_a_zip), FailureClass::Input},
        {"broken json", calvera::engine::open_document_bytes("a.json", binary), FailureClass::Input},
        {"binary", calvera::engine::open_document_bytes("a.bin", binary), FailureClass::Unsupported},
        {"flat ODT", calvera::engine::open_document_bytes("a.fodt", flat_odt), FailureClass::Unsupported},
        {"Word 95", calvera::engine::open_document_bytes("old.doc", word95), FailureClass::Unsupported},
        {"Word 95 named .docx", calvera::engine::open_document_bytes("old.docx", word95), FailureClass::Unsupported},
        {"encrypted ODT",
         tl::make_unexpected(CommandError(calvera::formats::FormatError{
             "ODT: this document is protected with a password", calvera::formats::FormatErrorKind::Encrypted})),
         FailureClass::Encrypted},
        // The name is no message: a missing file is missing whatever it is called.
        {"missing", calvera::engine::open_document_path("/nonexistent/unsupported format.docx"), FailureClass::Input},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // This has to come first: asking a result that holds a value for its error is undefined
        // behaviour.
        ASSERT_FALSE(c.opened.has_value());
        EXPECT_EQ(classify_open_failure(c.opened.error()), c.kind);
    }
}

TEST(ConvertFailure, ClassifiesCommandFailuresByTheirKindAndCause)
{
    using calvera::engine::CommandError;
    struct Case {
        CommandError error;
        FailureClass kind;
    };
    // A plain `failed` error is internal unless it carries a cause: a format error makes it
    // unsupported, a file error makes it an output failure. The encrypted error that counts as
    // Encrypted on opening is Internal here, because by now the input has already been opened.
    const Case cases[] = {
        {CommandError::unknown_command("file.nope"), FailureClass::Internal},
        {CommandError::bad_params("`format` is bad"), FailureClass::Usage},
        {CommandError::not_available("file.exportPdf: pages are not laid out yet"), FailureClass::Unsupported},
        {CommandError::failed("out.xyz: can't save as `.xyz`", calvera::formats::FormatErrorKind::Unsupported),
         FailureClass::Unsupported},
        {CommandError::failed("out.txt: Permission denied", calvera::base::FileErrorKind::PermissionDenied),
         FailureClass::Output},
        {CommandError(calvera::docx::DocxError::encrypted("encryption is not available yet")), FailureClass::Internal},
        {CommandError::failed("something else"), FailureClass::Internal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.message());
        EXPECT_EQ(classify_command_failure(c.error), c.kind);
    }
}

TEST(ConvertOutput, ChecksThePathBeforeWriting)
{
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer and
    // `dir` is copied only afterwards.
    std::string pattern = testing::TempDir() + "calvera-convert-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    const std::string readonly = dir + "/readonly.txt";
    std::ofstream(readonly) << "x";
    ::chmod(readonly.c_str(), 0444);
    struct Case {
        std::string output;
        std::string failure;  // empty: passes
    };
    // A dot segment or a trailing slash does not matter as long as the last name is a possible
    // file. A path with no such name is refused before the disk matters, and a parent that is a
    // regular file counts as a folder that does not exist.
    const Case cases[] = {
        {dir + "/out.txt", ""},
        {dir + "/./out.txt/", ""},
        {"", ": not a file name"},
        {".", ".: not a file name"},
        {"/", "/: not a file name"},
        {dir + "/..", dir + "/..: not a file name"},
        {dir + "/", dir + "/: is a folder"},
        {readonly, readonly + ": is read-only"},
        {dir + "/missing/out.txt", dir + "/missing/out.txt: the folder does not exist"},
        {readonly + "/out.txt", readonly + "/out.txt: the folder does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const auto got = check_convert_output(c.output);
        if (c.failure.empty()) {
            EXPECT_FALSE(got.has_value()) << got->message;
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->message, "output: " + c.failure);
            EXPECT_EQ(got->code, 5);
        }
    }
    // The probe is removed again: only the read-only file remains.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1u);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST(ConvertInput, AMappedInputCutShortUnderTheReadEndsAsAnInputFailure)
{
    std::string pattern = testing::TempDir() + "calvera-cut-XXXXXX";
    const int made = ::mkstemp(pattern.data());
    ASSERT_GE(made, 0);
    ::close(made);
    const std::string path = pattern;
    constexpr std::size_t kBytes = 64 * 1024;
    std::ofstream(path, std::ios::binary) << std::string(kBytes, 'x');

    // Taken before any guard exists, as the baseline for the comparison at the end.
    struct sigaction before {};
    ::sigaction(SIGBUS, nullptr, &before);
    // The block runs in a child process, because the guard's handler ends the process. Reading
    // byte 32768 of a file cut to zero bytes raises SIGBUS, and the handler must print the message
    // and exit with 3. Without the signal the child would reach the exit with 0 and the test would
    // fail. The volatile pointer keeps the compiler from dropping the unused read.
    EXPECT_EXIT(
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const auto* bytes = static_cast<const volatile unsigned char*>(
                ::mmap(nullptr, kBytes, PROT_READ, MAP_PRIVATE, fd, 0));
            const CutInputGuard guard(path);
            // Another program cuts the file short: the page past its new end is gone.
            (void)::truncate(path.c_str(), 0);
            (void)bytes[kBytes / 2];
            std::_Exit(0);
        },
        testing::ExitedWithCode(3), "calvera-cli: input: .*: the file was cut short while it was read");
    {
        // The inner scope destroys this guard before the handler is read again; the guard in the
        // child process could not show the restoring here.
        const CutInputGuard guard(path);
    }
    struct sigaction after {};
    ::sigaction(SIGBUS, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the guard puts the handler before it back";
    std::remove(path.c_str());
}
