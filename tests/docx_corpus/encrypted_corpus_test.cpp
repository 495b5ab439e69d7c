// The encrypted packages of the shared corpus against msoffcrypto-tool: what we decrypt must be
// the bytes it decrypts, and what we encrypt it must take back. The passwords come from the
// manifest, which records them for the files whose source published them.

#include "fixture_files.h"

#include "docx/package/encryption.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "doc/construct.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

// The shell's own lookup exits with zero only when the tool is on the path; its output is thrown
// away.
bool have_msoffcrypto() { return std::system("command -v msoffcrypto-tool >/dev/null 2>&1") == 0; }

struct EncryptedFile {
    std::string file;
    std::optional<std::string> password;  // none when the manifest does not know it
};

// The docx files the manifest calls encrypted, with the password it quotes after "password".
std::vector<EncryptedFile> encrypted_corpus_files(const fs::path& corpus)
{
    std::vector<EncryptedFile> files;
    for (const auto& entry : corpus::read_manifest(corpus)) {
        // Both conditions are plain text matches, so the manifest has to use exactly this phrase,
        // in this case, for a file to be picked up.
        if (!entry.file.starts_with("docx/") || entry.notes.find("encrypted OOXML package") == std::string::npos)
            continue;
        EncryptedFile file{entry.file, std::nullopt};
        const auto at = entry.notes.find("password \"");
        if (at != std::string::npos) {
            // The searched text is 10 characters long, counting the opening quote. With notes of
            // password "abc" found at 0, the value starts at 10, the closing quote is at 13 and
            // the substring takes 3 characters. Without a closing quote the password stays unset,
            // while an empty pair of quotes gives a password that is set but empty.
            const auto start = at + 10;
            const auto end = entry.notes.find('"', start);
            if (end != std::string::npos)
                file.password = entry.notes.substr(start, end - start);
        }
        files.push_back(std::move(file));
    }
    return files;
}

// The process id makes the folder this run's own, and the caller removes it when done.
fs::path scratch_dir(std::string_view name)
{
    const fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Makes the text one shell word in which nothing is expanded. A single quote cannot stand inside
// single quotes, so each one closes the word, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string shell_quoted(std::string_view text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// None when the tool refuses the file.
std::optional<std::vector<std::uint8_t>> decrypted_by_tool(const fs::path& input, std::string_view password,
                                                           const fs::path& output)
{
    const std::string command = "msoffcrypto-tool -p " + shell_quoted(password) + " " + shell_quoted(input.string()) + " " +
                                shell_quoted(output.string()) + " >/dev/null 2>&1";
    // The output file is read only after the tool exits with zero. The test below reuses one
    // output name for all its files, and this order keeps an earlier result from being taken for
    // the current one.
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    return corpus::read_file(output);
}

TEST(EncryptedCorpus, DecryptsToTheBytesMsoffcryptoGives)
{
    const auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout";
    if (!have_msoffcrypto())
        GTEST_SKIP() << "msoffcrypto-tool is not installed";
    const fs::path scratch = scratch_dir("calvera-decrypt");
    int compared = 0;
    // Manifest names are relative to the corpus root, which is the parent of the docx folder.
    for (const auto& file : encrypted_corpus_files(dir->parent_path())) {
        SCOPED_TRACE(file.file);
        const fs::path input = dir->parent_path() / file.file;
        const auto bytes = corpus::read_file(input);
        ASSERT_TRUE(bytes);
        EXPECT_TRUE(is_encrypted_package(*bytes));
        if (!file.password) {
            // Without the password the file must still be told apart from damage.
            const auto refused = decrypt_package(*bytes, std::nullopt);
            ASSERT_FALSE(refused);
            EXPECT_TRUE(refused.error().kind() == DocxErrorKind::PasswordRequired ||
                        refused.error().kind() == DocxErrorKind::Encrypted)
                << refused.error().message();
            continue;
        }
        const auto expected = decrypted_by_tool(input, *file.password, scratch / "plain.docx");
        ASSERT_TRUE(expected) << "msoffcrypto-tool could not decrypt it";
        const auto ours = decrypt_package(*bytes, *file.password);
        ASSERT_TRUE(ours) << ours.error().message();
        // Compares lengths as well as bytes, so padding left at the end of the decrypted package
        // would fail here.
        EXPECT_TRUE(std::ranges::equal(ours->span(), *expected));
        EXPECT_EQ(decrypt_package(*bytes, std::string(*file.password) + "x").error().kind(),
                  DocxErrorKind::WrongPassword);
        // Goes through the reader as well, which shows that the decrypted bytes open as a document
        // and not only that they match the tool's.
        const auto opened = read_docx_with_password(*bytes, *file.password);
        EXPECT_TRUE(opened) << opened.error().message();
        ++compared;
    }
    fs::remove_all(scratch);
    // Files without a known password are not counted, so a manifest that quotes none fails the
    // test instead of letting it pass with nothing compared.
    EXPECT_GT(compared, 0) << "the manifest names no encrypted package with its password";
}

TEST(EncryptedCorpus, MsoffcryptoDecryptsOurSave)
{
    if (!have_msoffcrypto())
        GTEST_SKIP() << "msoffcrypto-tool is not installed";
    const doc::Document document = doc::document_from_plain_text("Locked away\nSecond line");
    const auto package = write_docx(document, DocxKind::Document);
    ASSERT_TRUE(package) << package.error().message();
    const auto& plain = *package;
    // The UTF-8 bytes of a Latin letter with a diaeresis (U+00E4) and an Arabic letter (U+0633),
    // with a space between the words. Both programs must read the same characters from them to
    // derive the same key, which a plain ASCII password would not show.
    const std::string password = "p\xc3\xa4ss w\xd8\xb3rd";
    const auto file = encrypt_package(plain, password, kSaveSpinCount);
    ASSERT_TRUE(file) << file.error().message();
    const fs::path scratch = scratch_dir("calvera-encrypt");
    {
        // The inner scope closes the stream, and so writes out its buffer, before the tool reads
        // the file.
        std::ofstream out(scratch / "locked.docx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
    }
    const auto decrypted = decrypted_by_tool(scratch / "locked.docx", password, scratch / "plain.docx");
    // The result is already in memory, and a failing assertion leaves the function at once, so the
    // folder is removed before the checks.
    fs::remove_all(scratch);
    ASSERT_TRUE(decrypted) << "msoffcrypto-tool could not decrypt our file";
    EXPECT_EQ(*decrypted, plain);
}

}
}

namespace calvera::docx {
namespace {

TEST(EncryptedCorpus, LibreOfficeOpensOurSaveWithThePassword)
{
    const fs::path script = fs::path(CALVERA_SOURCE_DIR) / "tests" / "docx_corpus" / "open_with_password.py";
    // Debian's interpreter: the UNO bridge is installed for it alone.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0 ||
        std::system("/usr/bin/python3 -c 'import uno' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice with its Python UNO bridge is not installed";
    // A single paragraph, so the expected text at the end needs no line break.
    const doc::Document document = doc::document_from_plain_text("Locked away");
    const auto package = write_docx(document, DocxKind::Document);
    ASSERT_TRUE(package);
    const auto file = encrypt_package(*package, "s3cret", kSaveSpinCount);
    ASSERT_TRUE(file);
    const fs::path scratch = scratch_dir("calvera-uno");
    {
        std::ofstream out(scratch / "locked.docx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
    }
    // The password reaches the script on standard input, ended by the newline echo adds, and the
    // file's path is its argument. What the script prints goes to a file, since the call below
    // returns only an exit status.
    const std::string command = "echo s3cret | /usr/bin/python3 " + shell_quoted(script.string()) + " " +
                                shell_quoted((scratch / "locked.docx").string()) + " > " +
                                shell_quoted((scratch / "text.txt").string()) + " 2>/dev/null";
    // The status and the text are both taken before the folder goes. The status is checked first,
    // because the shell creates the text file even when the script fails.
    const int status = std::system(command.c_str());
    const auto text = corpus::read_file(scratch / "text.txt");
    fs::remove_all(scratch);
    ASSERT_EQ(status, 0) << "LibreOffice did not open the file";
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->begin(), text->end()), "Locked away");
}

}
}
