#include "proof/lang/affix_languages.h"

#include "base/case_map.h"
#include "base/log.h"
#include "proof/hunspell/dictionary_loading.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/personal_dictionary.h"

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace calvera::proof {

namespace {

struct LanguageDictionary {
    std::string_view log_target;
    std::string_view name;     // "Italian", in the log lines
    std::string_view locale;   // the locale the log line says is missing
    std::vector<std::string> locales;
    std::shared_mutex lock;
    SharedAffixDictionary cached;
    std::optional<std::string> loaded_for;  // the dictionaries folder option when it was loaded
};

LanguageDictionary& italian()
{
    static LanguageDictionary dictionary{"calvera_proof::it", "Italian", "it_IT", {"it_IT", "it_CH", "it-IT", "it"}, {}, {}, {}};
    return dictionary;
}

LanguageDictionary& portuguese()
{
    static LanguageDictionary dictionary{"calvera_proof::pt", "Portuguese", "pt_BR", {"pt_BR", "pt-BR", "pt"}, {}, {}, {}};
    return dictionary;
}

LanguageDictionary& russian()
{
    static LanguageDictionary dictionary{"calvera_proof::ru", "Russian", "ru_RU", {"ru_RU", "ru-RU", "ru"}, {}, {}, {}};
    return dictionary;
}

LanguageDictionary& croatian()
{
    static LanguageDictionary dictionary{"calvera_proof::hr", "Croatian", "hr_HR", {"hr_HR", "hr-HR", "hr"}, {}, {}, {}};
    return dictionary;
}

SharedAffixDictionary load(const LanguageDictionary& language)
{
    const auto files = hunspell::find_hunspell_dictionary(language.locales);
    if (!files) {
        base::log::info(language.log_target, std::string(language.name) + " spelling: no Hunspell "
                                                 + std::string(language.locale) + " dictionary installed.");
        return std::make_shared<const hunspell::AffixDictionary>();
    }
    auto loaded = hunspell::load_hunspell_dictionary(*files);
    if (!loaded) {
        base::log::warn(language.log_target, std::string(language.name) + " spelling: " + loaded.error());
        return std::make_shared<const hunspell::AffixDictionary>();
    }
    return std::make_shared<const hunspell::AffixDictionary>(std::move(*loaded));
}

// A change of the dictionaries folder option drops the dictionary, so that the next use searches
// the new folder first.
SharedAffixDictionary dictionary_of(LanguageDictionary& language)
{
    const auto folder = hunspell::hunspell_dictionary_folder();
    {
        std::shared_lock read(language.lock);
        if (language.cached && language.loaded_for == folder)
            return language.cached;
    }
    auto fresh = load(language);
    std::unique_lock write(language.lock);
    if (!language.cached || language.loaded_for != folder) {
        language.cached = std::move(fresh);
        language.loaded_for = folder;
    }
    return language.cached;
}

void reset(LanguageDictionary& language)
{
    std::unique_lock write(language.lock);
    language.cached.reset();
}

}

SharedAffixDictionary italian_dictionary() { return dictionary_of(italian()); }
SharedAffixDictionary portuguese_dictionary() { return dictionary_of(portuguese()); }
SharedAffixDictionary russian_dictionary() { return dictionary_of(russian()); }
SharedAffixDictionary croatian_dictionary() { return dictionary_of(croatian()); }
void reset_italian_dictionary() { reset(italian()); }
void reset_portuguese_dictionary() { reset(portuguese()); }
void reset_russian_dictionary() { reset(russian()); }
void reset_croatian_dictionary() { reset(croatian()); }

bool affix_word_accepted(const hunspell::AffixDictionary& dict, std::string_view word)
{
    if (hunspell::word_known_any_case(dict, word, dict.forbidden_flags))
        return true;
    return user_dictionary_contains(base::unicode_lower(word));
}

bool affix_language_word_correct(const hunspell::AffixDictionary& dict, std::string_view word)
{
    if (dict.stem_count() == 0 || affix_word_accepted(dict, word))
        return true;
    if (word.find('-') == std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= word.size()) {
        const auto end = std::min(word.find('-', start), word.size());
        const auto part = word.substr(start, end - start);
        if (!part.empty() && !affix_word_accepted(dict, part))
            return false;
        start = end + 1;
    }
    return true;
}

bool portuguese_word_correct(std::string_view word)
{
    return affix_language_word_correct(*portuguese_dictionary(), word);
}

bool italian_word_correct(std::string_view word)
{
    return affix_language_word_correct(*italian_dictionary(), word);
}

}
