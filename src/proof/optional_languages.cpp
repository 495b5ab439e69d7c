/*
 * Finds out which optional languages are installed on disk, installs and removes them, and
 * supplies the spelling engines for them. A lookup runs from a tag or route to a table index, from
 * there to a locale code, and on to an engine kept per code; whether a code is installed is
 * answered from a cached scan. Changes go to the disk first, then the cached scan is dropped and
 * engines are reset, so that later lookups meet the new files. The table does not change after
 * construction, which keeps indexes and entry pointers valid. The scan and the engine map have
 * separate locks, and pack jobs call back into the object from their own threads.
 */
#include "proof/optional_languages.h"

#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/proofing_folders.h"
#include "proof/proofing_generation.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <thread>

namespace calvera::proof {

namespace {

// "pt-BR" gives "pt". Without a hyphen, find returns npos and the whole code is taken.
std::string route_of_code(std::string_view code)
{
    return base::to_ascii_lower(code.substr(0, code.find('-')));
}

bool is_ascii_punctuation_or_symbol(char32_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

PackInstallStatus::State state_of(packs::PackJobState state)
{
    switch (state) {
    case packs::PackJobState::Running: return PackInstallStatus::State::Running;
    case packs::PackJobState::Succeeded: return PackInstallStatus::State::Succeeded;
    case packs::PackJobState::Failed: return PackInstallStatus::State::Failed;
    }
    return PackInstallStatus::State::None;
}

}

// The cap keeps indexes between 0 and 254, so they can be narrowed to std::uint8_t without loss.
// Entries beyond it are left out, dictionaries first to suffer since packs are added before them.
// A missing catalogue simply adds no rows.
LanguageTable build_language_table(const std::optional<PackCatalog>& packs,
                                   const std::optional<DictionaryCatalog>& dictionaries)
{
    LanguageTable table;
    if (packs) {
        table.root = packs->root;
        for (const PackEntry& pack : packs->packs) {
            if (table.entries.size() == kMaxLanguageTableEntries)
                break;
            table.entries.push_back(
                {pack.locale, pack.route, pack.name_en, pack.name_ar, pack.spdx, pack.offered, pack.files, pack.size});
        }
    }
    if (dictionaries) {
        for (const DictionaryEntry& entry : dictionaries->languages) {
            if (table.entries.size() == kMaxLanguageTableEntries)
                break;
            // The comparison is exact. A dictionary whose code is already a pack's locale gets no
            // second row, so one code keeps one index.
            const bool listed = std::any_of(table.entries.begin(), table.entries.end(),
                                            [&](const LanguageEntry& e) { return e.locale == entry.code; });
            if (listed)
                continue;
            // The size is the sum of the pinned files: 700 and 300 bytes give 1000. Since the row
            // is not offered and lists no files, the pack functions refuse it and the pack half of
            // the scan skips it.
            std::uint64_t size = 0;
            for (const FilePin& file : entry.files)
                size += file.bytes;
            table.entries.push_back(
                {entry.code, route_of_code(entry.code), entry.name_en, entry.name_ar, entry.license, false, {}, size});
        }
    }
    return table;
}

// Length is counted in characters, not bytes. "don't" passes; "a-b" fails on the hyphen, and a
// lone apostrophe fails because no letter was seen.
bool checkable_word(std::string_view text)
{
    if (text.empty())
        return false;
    std::size_t count = 0;
    bool letter = false;
    for (const TextChar& tc : text_chars(text)) {
        const char32_t c = tc.c;
        if (++count > 64)
            return false;
        if (base::is_unicode_whitespace(c) || is_control(c) || is_number_char(c))
            return false;
        if (c != U'\'' && is_ascii_punctuation_or_symbol(c))
            return false;
        letter = letter || is_letter(c);
    }
    return letter;
}

packs::HttpClient proofing_pack_client()
{
    packs::HttpClient client;
    client.total_timeout_ms = 300000;
    return client;
}

OptionalLanguages::OptionalLanguages(LanguageTable table, std::optional<DictionaryCatalog> dictionaries,
                                     packs::HttpClient client)
    : m_table(std::move(table)), m_dictionaries(std::move(dictionaries)), m_client(client)
{
}

OptionalLanguages::~OptionalLanguages()
{
    // Job threads reach back into this object until they end.
    for (const LanguageEntry& entry : m_table.entries)
        m_jobs.cancel(entry.locale);
    // Waiting starts only after all jobs were told to cancel, so they wind down side by side
    // instead of one after the other. A locale without a running job is passed at once.
    for (const LanguageEntry& entry : m_table.entries) {
        while (true) {
            const auto status = m_jobs.status(entry.locale);
            if (!status || status->state != packs::PackJobState::Running)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// Takes no lock, because it reads only the table and the catalogues, which stay as constructed.
// Packs are looked at before dictionaries, and that order decides who holds a shared route.
InstalledLanguages OptionalLanguages::scan() const
{
    InstalledLanguages found;
    if (const auto packs = packs_folder()) {
        if (DIR* dir = ::opendir(packs->c_str())) {
            std::vector<std::string> names;
            // The names are copied first, so the directory handle is closed before the slow
            // verification, and no pointer from readdir is used after a later call may have
            // overwritten it.
            while (const dirent* entry = ::readdir(dir))
                names.emplace_back(entry->d_name);
            ::closedir(dir);
            for (const std::string& raw : names) {
                // The decoded name is for the table lookup; the path below uses the raw bytes, so
                // it opens exactly the folder that was listed. Names that are no offered locale
                // are dropped.
                const std::string name = base::utf8::decode_lossy(raw);
                const auto index = index_of(name);
                if (!index || !m_table.entries[*index].offered)
                    continue;
                const LanguageEntry& entry = m_table.entries[*index];
                if (!verify_pack_files(entry.files, *packs + "/" + raw))
                    continue;
                found.codes.push_back(name);
                // emplace does not overwrite, so the first verified pack of a route keeps it.
                found.route_index.emplace(entry.route, static_cast<std::uint8_t>(*index));
            }
        }
    }
    if (m_dictionaries) {
        const auto folder = dictionaries_folder();
        for (const DictionaryEntry& language : m_dictionaries->languages) {
            if (dictionary_install_state(language, folder) != DictionaryInstallState::Installed)
                continue;
            const auto index = index_of(language.code);
            // A dictionary that did not fit into the table has no index and is not reported as
            // installed.
            if (!index)
                continue;
            // The codes are not sorted yet, hence the linear search. A language installed both
            // ways is listed once.
            if (std::find(found.codes.begin(), found.codes.end(), language.code) == found.codes.end())
                found.codes.push_back(language.code);
            // An installed pack keeps its route: with a pack on route "pt", an installed
            // dictionary "pt-PT" is still found by its full tag but not by "pt".
            found.route_index.emplace(route_of_code(language.code), static_cast<std::uint8_t>(*index));
        }
    }
    // is_language_installed searches by halves and depends on this order.
    std::sort(found.codes.begin(), found.codes.end());
    found.codes.erase(std::unique(found.codes.begin(), found.codes.end()), found.codes.end());
    return found;
}

// The callback runs while the cache lock is held, so it must be short and must not call a method
// that comes back here. The plain auto return type hands out a copy, so no reference into the
// cache outlives the lock.
template <typename F>
auto OptionalLanguages::with_installed(F&& read)
{
    {
        std::shared_lock lock(m_cache_mutex);
        if (m_cache)
            return read(*m_cache);
    }
    // The scan hashes every installed file: it runs outside the lock, and the first to store wins.
    InstalledLanguages fresh = scan();
    std::unique_lock lock(m_cache_mutex);
    // Another thread may have stored its scan meanwhile; then this one is discarded and the stored
    // one is read.
    if (!m_cache)
        m_cache = std::move(fresh);
    return read(*m_cache);
}

std::optional<std::size_t> OptionalLanguages::index_of(std::string_view locale) const
{
    for (std::size_t i = 0; i < m_table.entries.size(); ++i) {
        if (m_table.entries[i].locale == locale)
            return i;
    }
    return std::nullopt;
}

// The pointer stays valid for the life of the object, which a pack job relies on.
const LanguageEntry* OptionalLanguages::entry_for(std::string_view locale) const
{
    const auto index = index_of(locale);
    return index ? &m_table.entries[*index] : nullptr;
}

bool OptionalLanguages::is_language_installed(std::string_view code)
{
    return with_installed([&](const InstalledLanguages& installed) {
        return std::binary_search(installed.codes.begin(), installed.codes.end(), code, std::less<>());
    });
}

std::vector<std::string> OptionalLanguages::installed_languages()
{
    return with_installed([](const InstalledLanguages& installed) { return installed.codes; });
}

std::optional<std::uint8_t> OptionalLanguages::language_index_for_route(std::string_view route)
{
    if (route.empty())
        return std::nullopt;
    // route_of_code makes lower-case keys, so the request is brought to the same form.
    const std::string key = base::to_ascii_lower(route);
    return with_installed([&](const InstalledLanguages& installed) -> std::optional<std::uint8_t> {
        const auto it = installed.route_index.find(key);
        if (it == installed.route_index.end())
            return std::nullopt;
        return it->second;
    });
}

// "pt_BR" becomes "pt-BR" and is compared with the installed codes. Without a match the part
// before the first hyphen is tried as a route, so "de-AT" can resolve to an installed "de-DE".
std::optional<std::uint8_t> OptionalLanguages::language_index_for_tag(std::string_view raw_tag)
{
    std::string tag(raw_tag);
    std::replace(tag.begin(), tag.end(), '_', '-');
    const auto code = with_installed([&](const InstalledLanguages& installed) -> std::optional<std::string> {
        for (const std::string& c : installed.codes) {
            if (base::equals_ignore_ascii_case(c, tag))
                return c;
        }
        return std::nullopt;
    });
    if (code) {
        // An index that would not fit the result type is not cut short; the route lookup answers
        // instead.
        if (const auto index = index_of(*code); index && *index < 256)
            return static_cast<std::uint8_t>(*index);
    }
    return language_index_for_route(std::string_view(tag).substr(0, tag.find('-')));
}

// Does not ask whether the language is installed; the methods below do that first. The lock is
// held while the engine is made, so two threads can't create two engines for one code.
std::shared_ptr<hunspell::HunspellEngine> OptionalLanguages::hunspell_engine_for(std::string_view code)
{
    std::lock_guard lock(m_engines_mutex);
    if (const auto it = m_engines.find(std::string(code)); it != m_engines.end())
        return it->second;
    const auto packs = packs_folder();
    if (!packs)
        return nullptr;
    hunspell::HunspellEngineConfig config;
    config.language = std::string(code);
    config.locale_names = {std::string(code)};
    // A catalogue dictionary keeps the file names of its repository ("it_IT.dic" for "it").
    if (const DictionaryEntry* entry = m_dictionaries ? find_catalog_entry(*m_dictionaries, code) : nullptr) {
        for (const FilePin& file : entry->files) {
            const std::string_view name = file.name;
            // The length test turns away a bare ".dic", and a name equal to the code is already in
            // the list.
            if (name.size() > 4 && name.ends_with(".dic") && name.substr(0, name.size() - 4) != code)
                config.locale_names.emplace_back(name.substr(0, name.size() - 4));
        }
    }
    config.extra_dictionary_folders = {*packs + "/" + std::string(code)};
    // A language installed from the dictionary catalogue keeps its files in the dictionaries
    // folder; an engine that looked only among the packs would never find them.
    if (const auto dictionaries = dictionaries_folder())
        config.extra_dictionary_folders.push_back(*dictionaries + "/" + std::string(code));
    // The filter captures nothing, so an engine that a caller still holds does not reach back into
    // this object through it.
    config.word_filter = [](std::string_view word) { return checkable_word(word); };
    config.kind = hunspell::EngineKind::PackLanguage;
    auto engine = hunspell::new_hunspell_engine(std::move(config));
    // A null result is not remembered, so the next call tries again.
    if (engine)
        m_engines.emplace(std::string(code), engine);
    return engine;
}

std::shared_ptr<hunspell::HunspellEngine> OptionalLanguages::engine_for_tag(std::string_view tag)
{
    const auto index = language_index_for_tag(tag);
    if (!index || *index >= m_table.entries.size())
        return nullptr;
    const std::string& code = m_table.entries[*index].locale;
    // The index came from an earlier look at the cache, which may have been dropped since, so the
    // language is checked once more.
    if (!is_language_installed(code))
        return nullptr;
    return hunspell_engine_for(code);
}

hunspell::Verdict OptionalLanguages::check_optional_word(std::size_t index, std::string_view word)
{
    if (index >= m_table.entries.size())
        return hunspell::Verdict::NotKnown;
    const std::string& code = m_table.entries[index].locale;
    // Engines stay in the map after a language is removed. This check is what keeps a removed
    // language from being answered by its old engine.
    if (!is_language_installed(code))
        return hunspell::Verdict::NotKnown;
    const auto engine = hunspell_engine_for(code);
    if (!engine)
        return hunspell::Verdict::NotKnown;
    return hunspell::hunspell_check_word(*engine, word);
}

std::vector<std::string> OptionalLanguages::optional_word_suggestions(std::size_t index, std::string_view word,
                                                                      std::size_t limit)
{
    if (index >= m_table.entries.size())
        return {};
    const std::string& code = m_table.entries[index].locale;
    // The same gate as for checking a word: a language that is not installed yields no suggestions
    // even if its engine still exists.
    if (!is_language_installed(code))
        return {};
    const auto engine = hunspell_engine_for(code);
    if (!engine)
        return {};
    return hunspell::hunspell_suggestions(*engine, word, limit);
}

// The cache is emptied before the generation moves, so whoever reacts to the new generation scans
// afresh instead of reading the old result. Engines are not touched here.
void OptionalLanguages::invalidate_installed_languages()
{
    {
        std::unique_lock lock(m_cache_mutex);
        m_cache.reset();
    }
    if (const auto packs = packs_folder())
        clean_stale_staging(*packs);
    bump_proofing_generation();
}

// The engine is reset in place, not replaced, so shared pointers held by callers go on referring
// to the same engine. If none was made yet, there is nothing to reset. The cache lock is already
// released when the engine lock is taken.
void OptionalLanguages::refresh_language(std::string_view code)
{
    invalidate_installed_languages();
    std::lock_guard lock(m_engines_mutex);
    if (const auto it = m_engines.find(std::string(code)); it != m_engines.end())
        hunspell::reset_hunspell_engine(*it->second);
}

DictionaryOutcome OptionalLanguages::remove_dictionary(std::string_view code)
{
    // The code must be in the catalogue before it becomes part of a path that is deleted
    // recursively.
    if (!m_dictionaries || find_catalog_entry(*m_dictionaries, code) == nullptr)
        return DictionaryOutcome::Integrity;
    const auto root = dictionaries_folder();
    if (!root)
        return DictionaryOutcome::Storage;
    // The result is either a refusal or the lock itself, kept in a local so that it lasts until
    // the function returns.
    auto locked = lock_dictionary(*root, code);
    if (auto* refused = std::get_if<DictionaryOutcome>(&locked))
        return *refused;
    const std::string folder = *root + "/" + std::string(code);
    if (!is_not_symlink(folder))
        return DictionaryOutcome::Storage;
    std::error_code ec;
    if (std::filesystem::exists(folder, ec)) {
        std::filesystem::remove_all(folder, ec);
        if (ec)
            return DictionaryOutcome::Storage;
    }
    // Resetting comes after the deletion, so an engine that starts over can't load the removed
    // files again. All listed engines are reset, not just the one for this code.
    for (const auto& engine : hunspell::hunspell_engines())
        hunspell::reset_hunspell_engine(*engine);
    invalidate_installed_languages();
    return DictionaryOutcome::Done;
}

DictionaryOutcome OptionalLanguages::download_dictionary(std::string_view code, packs::DownloadControl& control)
{
    // Taken before the lock and the folder work, so their time counts towards the limit.
    const auto started = std::chrono::steady_clock::now();
    const DictionaryEntry* entry = m_dictionaries ? find_catalog_entry(*m_dictionaries, code) : nullptr;
    if (entry == nullptr)
        return DictionaryOutcome::Integrity;
    const auto root = dictionaries_folder();
    if (!root)
        return DictionaryOutcome::Storage;
    auto locked = lock_dictionary(*root, code);
    if (auto* refused = std::get_if<DictionaryOutcome>(&locked))
        return *refused;
    const std::string name(code);
    const std::string target = *root + "/" + name;
    // For "it" the names are ".it.partial" and ".it.old-" with the process id. Both lie beside the
    // target, so the swap needs only renames within one folder.
    const std::string staging = *root + "/." + name + ".partial";
    const std::string aside = *root + "/." + name + ".old-" + std::to_string(::getpid());
    std::error_code ec;
    // A broken-off run may have left this folder behind, and create_directory below returns false
    // for one that exists.
    std::filesystem::remove_all(staging, ec);
    // Deletes the staging folder on each way out. After a successful swap the path no longer
    // exists and the deletion does nothing.
    struct Cleanup {
        std::string path;
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{staging};
    if (!std::filesystem::create_directory(staging, ec) || ec)
        return DictionaryOutcome::Storage;

    // A copy, so the shorter timeout does not carry over to pack installs, which use m_client.
    // This timeout bounds one request; download_check looks at the time used overall, between
    // files.
    packs::HttpClient client = m_client;
    client.total_timeout_ms = std::chrono::duration_cast<std::chrono::milliseconds>(kDictionaryDownloadLimit).count();
    for (const FilePin& file : entry->files) {
        if (const auto go = download_check(control.cancel.load(), started, std::chrono::steady_clock::now());
            go != DictionaryOutcome::Done)
            return go;
        const std::string path = staging + "/" + file.name;
        if (!is_not_symlink(path))
            return DictionaryOutcome::Storage;
        // Only Done goes on to the next file. The last three outcomes are all reported as
        // Integrity.
        switch (packs::download_pinned(client, {file.url, file.sha256, file.bytes}, path, control)) {
        case packs::PackOutcome::Done: break;
        case packs::PackOutcome::Cancelled: return DictionaryOutcome::Cancelled;
        case packs::PackOutcome::Network: return DictionaryOutcome::Network;
        case packs::PackOutcome::Storage: return DictionaryOutcome::Storage;
        case packs::PackOutcome::Busy: return DictionaryOutcome::Busy;
        case packs::PackOutcome::Integrity:
        case packs::PackOutcome::NotAvailable:
        case packs::PackOutcome::AddressNotAllowed: return DictionaryOutcome::Integrity;
        }
    }
    // Catches a cancel or a passed limit during the last file. From here on the operation is not
    // interrupted.
    if (const auto go = download_check(control.cancel.load(), started, std::chrono::steady_clock::now());
        go != DictionaryOutcome::Done)
        return go;
    if (!verify_dictionary_files(*entry, staging))
        return DictionaryOutcome::Integrity;

    // The old folder stays whole until it is moved aside; the new one takes the name only whole.
    struct stat info {};
    // lstat looks at the name itself and does not follow a link, so a linked target is seen as a
    // link and refused.
    const bool had_old = ::lstat(target.c_str(), &info) == 0;
    // A folder can't be renamed onto one that has files in it, so the old one must give up the
    // name first. Without an old folder no rename is tried.
    if (had_old && (S_ISLNK(info.st_mode) || ::rename(target.c_str(), aside.c_str()) != 0))
        return DictionaryOutcome::Storage;
    // If the new folder can't take the name, the old one is moved back and stays the installed
    // one.
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        if (had_old)
            (void)::rename(aside.c_str(), target.c_str());
        return DictionaryOutcome::Storage;
    }
    if (had_old)
        std::filesystem::remove_all(aside, ec);
    // Done after the swap, so that engines starting over find the new files.
    for (const auto& engine : hunspell::hunspell_engines())
        hunspell::reset_hunspell_engine(*engine);
    invalidate_installed_languages();
    return DictionaryOutcome::Done;
}

// "root//" becomes "root", and a root of slashes alone becomes empty.
std::string OptionalLanguages::pack_download_root() const
{
    std::string root = m_table.root;
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root;
}

// Builds the pinned file list from the table entry and lets install_pinned_pack run the download;
// the callback finishes and checks the staging folder. The cached scan is not touched here, so a
// direct caller has to refresh the language itself.
packs::PackOutcome OptionalLanguages::install_pack(const LanguageEntry& pack, const std::string& root,
                                                   const std::string& folder, packs::DownloadControl& control)
{
    if (!pack.offered)
        return packs::PackOutcome::NotAvailable;
    packs::PinnedPack pinned{pack.locale, root, {}};
    for (const PackFile& file : pack.files)
        pinned.files.push_back({file.name, file.sha256, file.size});
    // Leftovers of this locale go before its lock is taken; those of a running operation stay.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    clean_stale_staging(folder);
    return packs::install_pinned_pack(m_client, pinned, folder, control, [&](const std::string& staging) {
        {
            std::ofstream out(staging + "/pack.json", std::ios::binary | std::ios::trunc);
            out << pack_json_text({pack.locale, pack.route, pack.name_en, pack.name_ar, pack.spdx, {}, pack.files,
                                   std::nullopt, pack.size, pack.offered});
            // Output is buffered, so a full disk may show only at the flush; the stream is tested
            // after it. The enclosing block closes the file before the pack is verified.
            out.flush();
            if (!out)
                return packs::PackOutcome::Storage;
        }
        return verify_pack_files(pack.files, staging) ? packs::PackOutcome::Done : packs::PackOutcome::Integrity;
    });
}

packs::PackOutcome OptionalLanguages::start_pack_install(std::string_view locale)
{
    const LanguageEntry* entry = entry_for(locale);
    if (entry == nullptr || !entry->offered)
        return packs::PackOutcome::NotAvailable;
    const auto folder = packs_folder();
    if (!folder)
        return packs::PackOutcome::Storage;
    // The job may outlive the caller's string, so it gets its own copy. The root and folder are
    // likewise settled now, on the calling thread. When the job ends the language is refreshed
    // whatever the outcome.
    const std::string code = entry->locale;
    return m_jobs.start(
        code, entry->size,
        [this, entry, root = pack_download_root(), folder = *folder](packs::DownloadControl& control) {
            return install_pack(*entry, root, folder, control);
        },
        [this, code](packs::PackOutcome) { refresh_language(code); });
}

void OptionalLanguages::cancel_pack_install(std::string_view locale) { m_jobs.cancel(locale); }

PackInstallStatus OptionalLanguages::pack_install_status(std::string_view locale) const
{
    const auto status = m_jobs.status(locale);
    // No job for the locale gives the default status: state None and zero counts.
    if (!status)
        return {};
    PackInstallStatus out{state_of(status->state), status->done, status->total, status->outcome};
    // A failed job must not carry the outcome Done, so that pair is reported as a network failure.
    if (out.state == PackInstallStatus::State::Failed && out.outcome == packs::PackOutcome::Done)
        out.outcome = packs::PackOutcome::Network;
    return out;
}

void OptionalLanguages::clear_pack_install(std::string_view locale) { m_jobs.clear(locale); }

packs::PackOutcome OptionalLanguages::remove_pack(std::string_view locale)
{
    if (entry_for(locale) == nullptr)
        return packs::PackOutcome::NotAvailable;
    const auto folder = packs_folder();
    if (!folder)
        return packs::PackOutcome::Storage;
    struct stat info {};
    // A path that can't be examined counts as not installed. A link counts as present, since lstat
    // does not follow it.
    if (::lstat((*folder + "/" + std::string(locale)).c_str(), &info) != 0)
        return packs::PackOutcome::Done;
    const std::string code(locale);
    const auto got = packs::remove_installed_pack(*folder, code, [&] { refresh_language(code); });
    // The callback has already refreshed the language; this drops a scan that another thread may
    // have stored between the callback and the return.
    if (got == packs::PackOutcome::Done)
        invalidate_installed_languages();
    return got;
}

OptionalLanguages& optional_languages()
{
    // Never destroyed: a job thread may still be finishing when the process exits.
    static OptionalLanguages* instance = [] {
        // A pack catalogue that does not parse leaves the optional empty, and the table then holds
        // dictionary languages only, with an empty root.
        auto packs = parse_pack_catalog(builtin_pack_catalog_text());
        std::optional<PackCatalog> catalog;
        if (packs)
            catalog = std::move(*packs);
        return new OptionalLanguages(build_language_table(catalog, dictionary_catalog()), dictionary_catalog());
    }();
    return *instance;
}

}
