/*
 * Drives LibreOffice and unzip through shell commands and takes their results back as files on
 * disk. A folder conversion fills the txt or odt subfolder of the given folder, and the matching
 * reader later finds a file's result there by its stem, so the conversion has to run first. No
 * state is held in memory between calls; the folder is all they share.
 */
#include "soffice.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace calvera::docx::corpus {

namespace fs = std::filesystem;

bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

bool convert_folder_to_text(const fs::path& dir, const fs::path& profile, std::string_view pattern)
{
    // The pattern stays outside the quotes so that the shell expands it, and it does so after cd
    // has made the folder current.
    const std::string command = "cd '" + dir.string() + "' && HOME='" + profile.string() + "' TMPDIR='" + dir.string() +
                                "' soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to txt:Text --outdir '" + (dir / "txt").string() + "' " +
                                std::string(pattern) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool convert_folder_to_odt(const fs::path& dir, const fs::path& profile, std::string_view pattern)
{
    const std::string command = "cd '" + dir.string() + "' && HOME='" + profile.string() + "' TMPDIR='" + dir.string() +
                                "' soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to odt --outdir '" + (dir / "odt").string() + "' " +
                                std::string(pattern) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::optional<std::string> converted_odt_content(const fs::path& dir, const std::string& file)
{
    // Only the last extension is dropped: for report.v2.docx the ODT looked up is report.v2.odt.
    const std::string stem = fs::path(file).stem().string();
    const fs::path odt = dir / "odt" / (stem + ".odt");
    const fs::path content = dir / "odt" / (stem + ".content.xml");
    if (!fs::exists(odt))
        return std::nullopt;
    const std::string command = "unzip -p '" + odt.string() + "' content.xml > '" + content.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    std::ifstream in(content, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> converted_text(const fs::path& dir, const std::string& file)
{
    const fs::path path = dir / "txt" / (fs::path(file).stem().string() + ".txt");
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives none, while an empty one gives an empty string.
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    // Every carriage return goes, so "a\r\nb" becomes "a\nb".
    std::erase(text, '\r');
    return text;
}

}
