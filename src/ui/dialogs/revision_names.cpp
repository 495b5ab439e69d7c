/*
 * Works out the next numbered name for a document and decides which file names are accepted at
 * all. Both next-revision functions pass the bare name through file_name_is_valid, let
 * split_revision take it apart, and have revision_name join it again with a higher number;
 * next_revision_path also reads the folder to step over names in use. Nothing is created or
 * reserved on disk, so a returned path was free only when the folder was read. No state is kept
 * between calls, and failures come back as a RevisionError.
 */
#include "ui/dialogs/revision_names.h"

#include "base/utf8.h"
#include "formats/registry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <limits>
#include <set>

namespace calvera::ui {

namespace {

namespace fs = std::filesystem;

// The stem, a dash, the number and the extension give the name back, except that 0 and 1 are not
// written and leading zeros are lost: "report-007.docx" is held as 7.
struct Split {
    std::string stem;  // without the revision number
    std::string extension;  // with its dot, or empty
    std::uint64_t number = 1;
};

// Takes the length of each sequence from its lead byte, so the text must already be valid UTF-8. A
// four-byte character needs a surrogate pair and counts 2: a one-, a two- and a four-byte
// character give 1 + 1 + 2 = 4 units.
std::size_t utf16_units(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

// "report-12.docx" → {"report", ".docx", 12}; a name without a number is revision 1.
[[nodiscard]] tl::expected<Split, RevisionError> split_revision(std::string_view name)
{
    Split out;
    std::string_view stem = name;
    const std::string_view ext = path_extension(name);
    if (!ext.empty()) {
        // The extra 1 removes the dot, which path_extension leaves out: "report-12.docx" has 14
        // bytes, and 14 - 4 - 1 leaves the 9 of "report-12".
        stem = name.substr(0, name.size() - ext.size() - 1);
        out.extension = "." + std::string(ext);
    }
    const std::size_t dash = stem.find_last_of('-');
    // The number needs digits alone after the last dash and something before it: "a-b-3" gives
    // "a-b" and 3, while "-5", "report-" and "report-v2" stay whole as stems.
    if (dash != std::string_view::npos && dash > 0 && dash + 1 < stem.size() &&
        std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(dash) + 1, stem.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        const std::string_view digits = stem.substr(dash + 1);
        std::uint64_t number = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The characters are known to be digits here, so from_chars can fail only by overflow of
        // the 64-bit number.
        if (ec != std::errc() || end != digits.data() + digits.size())
            return tl::make_unexpected(RevisionError{RevisionErrorKind::NumberTooLarge, {}});
        out.number = number;
        stem = stem.substr(0, dash);
    }
    out.stem = std::string(stem);
    return out;
}

std::string revision_name(const Split& split, std::uint64_t number)
{
    // Revision 1 is the plain name, so 0 and 1 both give "report.docx".
    if (number <= 1)
        return split.stem + split.extension;
    return split.stem + "-" + std::to_string(number) + split.extension;
}

}

std::string revision_error_text(const RevisionError& error)
{
    switch (error.kind) {
    case RevisionErrorKind::InvalidName:
        return "invalid filename";
    case RevisionErrorKind::NumberTooLarge:
        return "revision number is too large";
    case RevisionErrorKind::TooManyEntries:
        return "too many directory entries to determine the next revision";
    case RevisionErrorKind::Unreadable:
        return "cannot inspect the revision directory: " + error.detail;
    }
    return "invalid filename";
}

std::string_view path_extension(std::string_view path)
{
    // Cut to the last component first, or the dot in "v1.2/readme" would yield the extension
    // "2/readme".
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "..")
        return {};
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

bool is_editable_document_path(std::string_view path)
{
    const std::string_view ext = path_extension(path);
    if (!base::utf8::is_valid(ext))
        return false;
    // The formats a save binds the session to are those that read back as the document written.
    const formats::FileFormat* format = formats::file_format(base::to_ascii_lower(ext));
    return format && format->binds_session;
}

tl::expected<void, RevisionError> file_name_is_valid(std::string_view name)
{
    const auto invalid = tl::make_unexpected(RevisionError{RevisionErrorKind::InvalidName, {}});
    if (name.empty() || name == "." || name == ".." || name.back() == ' ' || name.back() == '.')
        return invalid;
    // The validity test comes first because utf16_units relies on the lead bytes.
    if (!base::utf8::is_valid(name) || utf16_units(name) > 255)
        return invalid;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos)
            return invalid;
    // "nul.tar.gz" is refused for its "nul", while "null.txt" passes. Without a dot, find gives
    // npos and substr takes the whole name.
    std::string device(name.substr(0, name.find('.')));
    std::transform(device.begin(), device.end(), device.begin(), base::ascii_upper);
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kDevices.begin(), kDevices.end(), device) != kDevices.end())
        return invalid;
    // The size test makes device[3] readable and lets "COM10" through.
    if (device.size() == 4 && (device.starts_with("COM") || device.starts_with("LPT")) && device[3] >= '1' &&
        device[3] <= '9')
        return invalid;
    return {};
}

tl::expected<std::string, RevisionError> next_revision_name(std::string_view name)
{
    if (auto valid = file_name_is_valid(name); !valid)
        return tl::make_unexpected(valid.error());
    auto split = split_revision(name);
    if (!split)
        return tl::make_unexpected(split.error());
    // This also holds for a written 1: "report-1.docx" comes back unchanged, where
    // next_revision_path would go on to "report-2.docx".
    if (split->number == 1)
        return std::string(name);
    // Tested before the addition, since the unsigned sum would wrap to 0 and give the plain name.
    if (split->number == std::numeric_limits<std::uint64_t>::max())
        return tl::make_unexpected(RevisionError{RevisionErrorKind::NumberTooLarge, {}});
    return revision_name(*split, split->number + 1);
}

tl::expected<std::string, RevisionError> next_revision_path(std::string_view path)
{
    const fs::path file{std::string(path)};
    const std::string name = file.filename().string();
    if (auto valid = file_name_is_valid(name); !valid)
        return tl::make_unexpected(valid.error());
    auto split = split_revision(name);
    if (!split)
        return tl::make_unexpected(split.error());
    // A bare file name is looked up in the current directory, and the result below then stays bare
    // too.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");

    std::set<std::string> taken;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return tl::make_unexpected(RevisionError{RevisionErrorKind::Unreadable, error.message()});
    std::size_t seen = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return tl::make_unexpected(RevisionError{RevisionErrorKind::Unreadable, error.message()});
        // Exactly kMaxRevisionScanEntries entries pass; one more ends in an error, because a
        // partial list could offer a name that is in use.
        if (++seen > kMaxRevisionScanEntries)
            return tl::make_unexpected(RevisionError{RevisionErrorKind::TooManyEntries, {}});
        taken.insert(it->path().filename().string());
    }
    // Raises a written 0 to 1, so the first candidate is revision 2 and not the plain name.
    std::uint64_t number = std::max<std::uint64_t>(split->number, 1);
    while (true) {
        if (number == std::numeric_limits<std::uint64_t>::max())
            return tl::make_unexpected(RevisionError{RevisionErrorKind::NumberTooLarge, {}});
        // If the folder holds "report-2.docx" and "report-3.docx", then "report.docx" tries 2 and
        // 3 and returns "report-4.docx". The loop ends because taken is finite.
        ++number;
        const std::string candidate = revision_name(*split, number);
        if (!taken.contains(candidate))
            return file.has_parent_path() ? (folder / candidate).string() : candidate;
    }
}

}
