/*
 * Decides whether a dictionary catalogue may be used and whether files on the disk are what it
 * pins. Text goes through the JSON reader, driven by the Record tables, and then through the
 * checks on the commit, the languages and their files; a catalogue that passes gives names fit for
 * use as path parts. An entry found in it is handed with a folder to the install check, which
 * compares each pinned file by size and digest. The download helpers at the end hold no state and
 * work from their arguments.
 */
#include "proof/dictionary_catalogue.h"

#include "base/sha256.h"
#include "json/record_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>

namespace calvera::json {

// Reordering these fields changes which value of an array-form record lands in which member.
template <>
struct Record<proof::FilePin> {
    using R = proof::FilePin;
    static constexpr std::string_view name = "FilePin";
    static constexpr auto fields = json::make_fields(field("name", &R::name, Presence::Required, Omit::Never),
                                                     field("url", &R::url, Presence::Required, Omit::Never),
                                                     field("bytes", &R::bytes, Presence::Required, Omit::Never),
                                                     field("sha256", &R::sha256, Presence::Required, Omit::Never));
};

template <>
struct Record<proof::DictionaryEntry> {
    using R = proof::DictionaryEntry;
    static constexpr std::string_view name = "Entry";
    static constexpr auto fields = json::make_fields(field("code", &R::code, Presence::Required, Omit::Never),
                                                     field("name_en", &R::name_en, Presence::Required, Omit::Never),
                                                     field("name_ar", &R::name_ar, Presence::Required, Omit::Never),
                                                     field("license", &R::license, Presence::Required, Omit::Never),
                                                     field("files", &R::files, Presence::Required, Omit::Never));
};

template <>
struct Record<proof::DictionaryCatalog> {
    using R = proof::DictionaryCatalog;
    static constexpr std::string_view name = "Catalog";
    static constexpr auto fields =
        json::make_fields(field("source_commit", &R::source_commit, Presence::Required, Omit::Never),
                          field("languages", &R::languages, Presence::Required, Omit::Never));
};

}

namespace calvera::proof {

namespace {

bool is_lower_hex(std::string_view text, std::size_t length)
{
    // Upper-case digits are refused because pins are later compared as text with a lower-case
    // digest.
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool usable_entry(const DictionaryEntry& entry, std::string_view prefix)
{
    if (entry.files.size() < kMinEntryFiles || entry.files.size() > kMaxEntryFiles || entry.license.empty())
        return false;
    std::set<std::string_view> names;
    for (const FilePin& file : entry.files) {
        // The name is later joined to a folder; having no slash and no leading dot, it cannot lead
        // out of that folder.
        if (!is_catalog_name(file.name) || !names.insert(file.name).second)
            return false;
        // The cap of 64 MiB also keeps the size + 1 in file_matches_pin from overflowing.
        if (file.bytes < 1 || file.bytes > kMaxPinnedDictionaryFileBytes || !is_lower_hex(file.sha256, 64))
            return false;
        const std::string_view url = file.url;
        // An address may start with the right prefix and still climb out of it through "..", so
        // that is refused, as are a fragment and a query.
        if (!url.starts_with(prefix) || url.find("..") != std::string_view::npos ||
            url.find_first_of("#?") != std::string_view::npos)
            return false;
    }
    // For the code "ar" both "ar.aff" and "ar.dic" must be listed; as an entry has at least three
    // files, there is also one more beside them.
    return names.contains(entry.code + ".aff") && names.contains(entry.code + ".dic");
}

}

json::Result<DictionaryCatalog> read_dictionary_catalog(std::string_view text)
{
    return json::read_json<DictionaryCatalog>(text);
}

bool is_catalog_name(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxCatalogNameBytes && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_';
           });
}

bool is_usable_dictionary_catalog(const DictionaryCatalog& catalog, std::string_view repository)
{
    if (!is_lower_hex(catalog.source_commit, 40) || catalog.languages.size() > kMaxCatalogLanguages)
        return false;
    // The closing slash makes the commit match as a whole path part.
    const std::string prefix = std::string(repository) + "/" + catalog.source_commit + "/";
    std::set<std::string_view> codes;
    for (const DictionaryEntry& entry : catalog.languages) {
        // Codes become folder names under the dictionaries folder, so they follow the file-name
        // rule and may not repeat.
        if (!is_catalog_name(entry.code) || !codes.insert(entry.code).second || !usable_entry(entry, prefix))
            return false;
    }
    return true;
}

std::optional<DictionaryCatalog> dictionary_catalog_from_text(std::string_view text, std::string_view repository)
{
    auto read = read_dictionary_catalog(text);
    if (!read || !is_usable_dictionary_catalog(*read, repository))
        return std::nullopt;
    return std::move(*read);
}

// Built on the first call and kept until the program ends, so the reference, and pointers to
// entries found through it, stay valid for callers. The language runs this initialisation once
// even when threads race to it.
const std::optional<DictionaryCatalog>& dictionary_catalog()
{
    // The sizes and digests are pins of one commit of the repository, taken when the catalogue is
    // made; until it is, no text is built in and every user treats the catalogue as absent.
    static const std::optional<DictionaryCatalog> catalog = dictionary_catalog_from_text("");
    return catalog;
}

const DictionaryEntry* find_catalog_entry(const DictionaryCatalog& catalog, std::string_view code)
{
    for (const DictionaryEntry& entry : catalog.languages) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

bool is_not_symlink(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode);
}

bool has_symlink_on_path(const std::string& folder)
{
    std::string path = folder;
    // A trailing slash would make lstat follow a link instead of seeing it, so it goes first.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    while (!path.empty() && path != "/") {
        if (!is_not_symlink(path))
            return true;
        const auto slash = path.rfind('/');
        if (slash == std::string::npos)
            break;
        // Cuts to the parent: "/a/b" becomes "/a", then "/", which ends the loop; the relative
        // "a/b" ends at "a", which has no slash left.
        path.resize(slash == 0 ? 1 : slash);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
    return false;
}

bool file_matches_pin(const std::string& path, std::uint64_t size, std::string_view sha256)
{
    if (!is_not_symlink(path))
        return false;
    // O_NOFOLLOW refuses a link put in place after the check above.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asking the open descriptor, not the path, ties the type and size to the very file that is
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) != size)
        return false;
    // The size may change under us: never read past one byte more than the pin.
    base::Sha256 digest;
    std::array<std::uint8_t, 65536> buffer;
    std::uint64_t total = 0;
    while (total <= size) {
        // With a pin of 10 bytes the first read asks for 11. A right-sized file gives 10, then 0
        // at its end; one that has grown gives an 11th byte, which ends the loop and fails the
        // size test.
        const std::uint64_t want = std::min<std::uint64_t>(buffer.size(), size + 1 - total);
        const ssize_t n = ::read(fd, buffer.data(), static_cast<std::size_t>(want));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        digest.update(buffer.data(), static_cast<std::size_t>(n));
        total += static_cast<std::uint64_t>(n);
    }
    return total == size && digest.finish_hex() == sha256;
}

bool verify_dictionary_files(const DictionaryEntry& entry, const std::string& folder)
{
    if (has_symlink_on_path(folder))
        return false;
    return std::all_of(entry.files.begin(), entry.files.end(), [&](const FilePin& file) {
        return file_matches_pin(folder + "/" + file.name, file.bytes, file.sha256);
    });
}

DictionaryInstallState dictionary_install_state(const DictionaryEntry& entry,
                                                const std::optional<std::string>& dictionaries_folder)
{
    if (!dictionaries_folder)
        return DictionaryInstallState::NotInstalled;
    const std::string folder = *dictionaries_folder + "/" + entry.code;
    if (verify_dictionary_files(entry, folder))
        return DictionaryInstallState::Installed;
    struct stat info {};
    // Something stands at the path but did not pass. A folder that is a link to an existing one
    // also counts as damaged, since stat follows it while the verification refuses it.
    return ::stat(folder.c_str(), &info) == 0 ? DictionaryInstallState::Damaged : DictionaryInstallState::NotInstalled;
}

std::string_view dictionary_outcome_text(DictionaryOutcome outcome, DictionaryOperation operation)
{
    switch (outcome) {
    case DictionaryOutcome::Cancelled: return "Dictionary download cancelled. Nothing was installed.";
    case DictionaryOutcome::Network: return "Dictionary download failed: network error. Try again.";
    case DictionaryOutcome::Storage: return "Dictionary download failed: storage error. Check free space and permissions.";
    case DictionaryOutcome::Integrity: return "Dictionary download failed: integrity check failed. Nothing was installed.";
    case DictionaryOutcome::Busy: return "A dictionary download is already running.";
    case DictionaryOutcome::Done:
        return operation == DictionaryOperation::Download ? "Dictionary installed." : "Dictionary removed.";
    }
    return {};
}

std::string hex_lower(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        // The high half goes first, so 0x0A gives "0a".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

DictionaryOutcome download_check(bool cancelled, std::chrono::steady_clock::time_point started,
                                 std::chrono::steady_clock::time_point now)
{
    if (cancelled)
        return DictionaryOutcome::Cancelled;
    // Reaching exactly 60 seconds already counts as over the limit, and a cancellation seen above
    // wins over it.
    if (now > started && now - started >= kDictionaryDownloadLimit)
        return DictionaryOutcome::Network;
    return DictionaryOutcome::Done;
}

}
