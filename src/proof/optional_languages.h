#pragma once

// The optional proofing languages: any language whose Hunspell dictionary the user installed,
// as a pack from the pack service or as a dictionary of the pinned dictionary catalogue. Which of
// them are installed is a verified scan of the data folders, kept until something is installed or
// removed; each installed language is spelt by one Hunspell engine, made on first use.
//
// A language is addressed by its index in the language table (at most 255 entries): the packs of
// the pack catalogue in catalogue order, then the catalogue dictionaries not yet listed.

#include "packs/pack_download.h"
#include "packs/pack_install.h"
#include "proof/dictionary_catalogue.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/pack_catalogue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::proof {

inline constexpr std::size_t kMaxLanguageTableEntries = 255;

struct LanguageEntry {
    std::string locale;
    std::string route;
    std::string name_en;
    std::string name_ar;
    std::string spdx;
    bool offered = false;  // never for a catalogue dictionary
    std::vector<PackFile> files;
    std::uint64_t size = 0;
};

struct LanguageTable {
    std::vector<LanguageEntry> entries;
    std::string root;  // the pack service's address, as the pack catalogue gives it
};

[[nodiscard]] LanguageTable build_language_table(const std::optional<PackCatalog>& packs,
                                                 const std::optional<DictionaryCatalog>& dictionaries);

struct InstalledLanguages {
    std::vector<std::string> codes;  // ascending by bytes, each once
    std::map<std::string, std::uint8_t, std::less<>> route_index;
};

// A word an optional-language engine may be asked about: 1 to 64 characters, at least one letter,
// no space, control, number, or ASCII punctuation or symbol but the apostrophe.
[[nodiscard]] bool checkable_word(std::string_view text);

struct PackInstallStatus {
    enum class State : std::uint8_t { None, Running, Succeeded, Failed };
    State state = State::None;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    packs::PackOutcome outcome = packs::PackOutcome::Done;  // for Failed
};

// The client of pack downloads: no redirect is followed (the download path's rule) and a whole
// request, body included, ends after 300 seconds.
[[nodiscard]] packs::HttpClient proofing_pack_client();

class OptionalLanguages {
public:
    OptionalLanguages(LanguageTable table, std::optional<DictionaryCatalog> dictionaries,
                      packs::HttpClient client = proofing_pack_client());
    ~OptionalLanguages();
    OptionalLanguages(const OptionalLanguages&) = delete;
    OptionalLanguages& operator=(const OptionalLanguages&) = delete;

    [[nodiscard]] const LanguageTable& table() const { return m_table; }
    [[nodiscard]] const std::optional<DictionaryCatalog>& dictionaries() const { return m_dictionaries; }

    // Exact, case-sensitive.
    [[nodiscard]] bool is_language_installed(std::string_view code);
    [[nodiscard]] std::vector<std::string> installed_languages();
    // ASCII case ignored; none for an empty route.
    [[nodiscard]] std::optional<std::uint8_t> language_index_for_route(std::string_view route);
    // "pt_BR" finds an installed "pt-br"; otherwise the tag's route decides.
    [[nodiscard]] std::optional<std::uint8_t> language_index_for_tag(std::string_view tag);
    // None without a packs folder or when the engine registry is full.
    [[nodiscard]] std::shared_ptr<hunspell::HunspellEngine> hunspell_engine_for(std::string_view code);
    // The engine of an installed optional language a document tag names; none otherwise.
    [[nodiscard]] std::shared_ptr<hunspell::HunspellEngine> engine_for_tag(std::string_view tag);
    // NotKnown for an index past the table, a language not installed, no engine, or no answer yet.
    [[nodiscard]] hunspell::Verdict check_optional_word(std::size_t index, std::string_view word);
    [[nodiscard]] std::vector<std::string> optional_word_suggestions(std::size_t index, std::string_view word,
                                                                     std::size_t limit);
    // After a change to one language: a fresh scan, and that language's engine starts over.
    void refresh_language(std::string_view code);
    // Forgets the scan, tidies the packs folder's leftovers and moves the proofing generation.
    void invalidate_installed_languages();

    // Removes an installed catalogue dictionary: Integrity for an unusable catalogue or a code not
    // in it, Storage without a data folder, for a linked folder or a failed deletion, Busy while
    // the language's lock is held, Done otherwise (also when nothing was installed).
    [[nodiscard]] DictionaryOutcome remove_dictionary(std::string_view code);

    // Fetches every pinned file of a catalogue language into a staging folder beside the installed
    // one, under the language's lock, checks the whole folder against its pins and swaps it in;
    // then the engines start over. Within a minute, or Network. Nothing half-made is left.
    [[nodiscard]] DictionaryOutcome download_dictionary(std::string_view code, packs::DownloadControl& control);

    // Proofing pack jobs, one per locale, each on its own thread.
    [[nodiscard]] packs::PackOutcome start_pack_install(std::string_view locale);
    void cancel_pack_install(std::string_view locale);
    [[nodiscard]] PackInstallStatus pack_install_status(std::string_view locale) const;
    void clear_pack_install(std::string_view locale);
    // Synchronous; NotAvailable for a locale not in the table, Done also when not installed.
    [[nodiscard]] packs::PackOutcome remove_pack(std::string_view locale);
    // The pack catalogue's root without trailing '/'.
    [[nodiscard]] std::string pack_download_root() const;
    // One installation as a job runs it, on the calling thread.
    [[nodiscard]] packs::PackOutcome install_pack(const LanguageEntry& pack, const std::string& root,
                                                  const std::string& folder, packs::DownloadControl& control);

private:
    [[nodiscard]] InstalledLanguages scan() const;
    template <typename F>
    auto with_installed(F&& read);
    [[nodiscard]] const LanguageEntry* entry_for(std::string_view locale) const;
    [[nodiscard]] std::optional<std::size_t> index_of(std::string_view locale) const;

    LanguageTable m_table;
    std::optional<DictionaryCatalog> m_dictionaries;
    packs::HttpClient m_client;

    mutable std::shared_mutex m_cache_mutex;
    std::optional<InstalledLanguages> m_cache;

    std::mutex m_engines_mutex;
    std::unordered_map<std::string, std::shared_ptr<hunspell::HunspellEngine>> m_engines;

    packs::PackJobs m_jobs;
};

// The process's own, built once from the program's catalogues.
[[nodiscard]] OptionalLanguages& optional_languages();

}
