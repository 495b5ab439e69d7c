/*
 * Moves small preference records between C++ structs and the JSON held in UiState::kept. A getter
 * looks its key up, hands the value to the matching reader and turns a missing or unreadable value
 * into a default, so callers never see an error. A setter converts the whole struct and puts it
 * under the same key. The readers and writers lean on the field tables in the header, with
 * LenientWordCodec handling the forgiving words. Two further functions serve the merge of a
 * settings file: one tests whether a value reads as its record, the other supplies the starting
 * defaults.
 */
#include "ui/state/interface_records.h"

#include "json/record_io.h"
#include "ui/state/ai_profile_records.h"
#include "ui/state/ui_state.h"

#include <array>

namespace calvera::ui {

namespace {

// Trimmed of ASCII white space and folded to lower case, for comparing words.
std::string folded_word(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Empty or blank text has no such character. Going on would pass npos to substr as the start,
    // which throws.
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    std::string out(text.substr(first, last - first + 1));
    for (char& c : out)
        c = base::ascii_lower(c);
    return out;
}

// Indexed by the enumerator's value in both directions, so the order must follow WorkspaceLayout,
// and the words must be lower case because they are compared with folded text.
constexpr std::array<std::string_view, 3> kLayoutNames = {"workspace", "classic", "menu"};
// Order must follow OptionsDock, since the writer indexes by its value.
constexpr std::array<std::string_view, 2> kDockNames = {"top", "bottom"};

template <typename T>
T stored_or_default(const UiState& ui, std::string_view key, json::Result<T> (*read)(const json::Value&))
{
    if (const json::Value* stored = ui.kept.get(key)) {
        if (auto value = read(*stored))
            return std::move(*value);
    }
    return T{};
}

}

// Only a value that is not a string fails, through TRY, and then out is left as it was. Any string
// succeeds.
json::Result<void> LenientWordCodec::read(json::Reader& r, WorkspaceLayout& out)
{
    const std::string word = folded_word(TRY(r.read_string(json::Expected{"a string"})));
    // Set before the search so that an unknown word ends as Classic. " MENU " folds to "menu",
    // matches index 2 and becomes Menu.
    out = WorkspaceLayout::Classic;
    for (std::size_t i = 0; i < kLayoutNames.size(); ++i)
        if (word == kLayoutNames[i])
            out = static_cast<WorkspaceLayout>(i);
    return {};
}

json::Result<void> LenientWordCodec::write(json::Writer& w, const WorkspaceLayout& v)
{
    // The index is not range checked, so v must be a declared enumerator. The same holds for the
    // dock writer.
    return w.string(kLayoutNames[static_cast<std::size_t>(v)]);
}

json::Result<void> LenientWordCodec::read(json::Reader& r, OptionsDock& out)
{
    const std::string word = folded_word(TRY(r.read_string(json::Expected{"a string"})));
    // Any word but "bottom", the empty one included, gives Top, so no search through kDockNames is
    // needed.
    out = word == "bottom" ? OptionsDock::Bottom : OptionsDock::Top;
    return {};
}

json::Result<void> LenientWordCodec::write(json::Writer& w, const OptionsDock& v)
{
    return w.string(kDockNames[static_cast<std::size_t>(v)]);
}

json::Result<void> LenientWordCodec::read(json::Reader& r, ColorTheme& out)
{
    // The word is folded before the lookup, and value_or keeps an unknown theme name from failing
    // the whole record. A value that is not a string still returns an error.
    out = color_theme_from_name(folded_word(TRY(r.read_string(json::Expected{"a string"})))).value_or(ColorTheme::Spectrum);
    return {};
}

json::Result<void> LenientWordCodec::write(json::Writer& w, const ColorTheme& v) { return w.string(color_theme_name(v)); }

json::Result<void> LenientWordCodec::read(json::Reader& r, Accent& out)
{
    out = accent_from_name(folded_word(TRY(r.read_string(json::Expected{"a string"})))).value_or(Accent::Amber);
    return {};
}

json::Result<void> LenientWordCodec::write(json::Writer& w, const Accent& v) { return w.string(accent_name(v)); }

// These readers pass errors on to the caller. The getters replace them with defaults, while
// interface_record_reads only asks whether there was one.
json::Result<RevisionOptions> revision_options_from_json(const json::Value& v) { return json::read_tree<RevisionOptions>(v); }
json::Result<ThemePrefs> theme_prefs_from_json(const json::Value& v) { return json::read_tree<ThemePrefs>(v); }
json::Result<SavedViewPrefs> saved_view_prefs_from_json(const json::Value& v) { return json::read_tree<SavedViewPrefs>(v); }
json::Result<DocumentTabsPrefs> document_tabs_prefs_from_json(const json::Value& v)
{
    return json::read_tree<DocumentTabsPrefs>(v);
}
json::Result<WorkspacePrefs> workspace_prefs_from_json(const json::Value& v) { return json::read_tree<WorkspacePrefs>(v); }
json::Result<TypographyPrefs> typography_prefs_from_json(const json::Value& v) { return json::read_tree<TypographyPrefs>(v); }
json::Result<TashkeelPrefs> tashkeel_prefs_from_json(const json::Value& v) { return json::read_tree<TashkeelPrefs>(v); }
json::Result<AuthorIdentity> author_identity_from_json(const json::Value& v) { return json::read_tree<AuthorIdentity>(v); }
json::Result<LanguageVoice> read_aloud_voice_from_json(const json::Value& v) { return json::read_tree<LanguageVoice>(v); }
json::Result<std::map<std::string, LanguageVoice>> read_aloud_languages_from_json(const json::Value& v)
{
    return json::read_tree<std::map<std::string, LanguageVoice>>(v);
}

json::Value to_json(const RevisionOptions& options) { return json::to_tree(options); }
json::Value to_json(const ThemePrefs& prefs) { return json::to_tree(prefs); }
json::Value to_json(const SavedViewPrefs& prefs) { return json::to_tree(prefs); }
json::Value to_json(const DocumentTabsPrefs& prefs) { return json::to_tree(prefs); }
json::Value to_json(const WorkspacePrefs& prefs) { return json::to_tree(prefs); }
json::Value to_json(const TypographyPrefs& prefs) { return json::to_tree(prefs); }
json::Value to_json(const TashkeelPrefs& prefs) { return json::to_tree(prefs); }
// An unset identity is written as an explicit null, which author_identity and
// interface_record_reads both accept as "no identity".
json::Value to_json(const std::optional<AuthorIdentity>& identity)
{
    return identity ? json::to_tree(*identity) : json::Value(nullptr);
}
json::Value to_json(const std::map<std::string, LanguageVoice>& voices) { return json::to_tree(voices); }

// Runs the real reader for the key and discards the result, so this test and the getters agree on
// what is readable. A new record needs a branch here, or any value under its key is accepted.
bool interface_record_reads(std::string_view key, const json::Value& value)
{
    if (key == kRevisionOptionsKey)
        return revision_options_from_json(value).has_value();
    if (key == kAiProfilesKey)
        return ai_profiles_from_json(value).has_value();
    if (key == kThemePrefsKey)
        return theme_prefs_from_json(value).has_value();
    if (key == kSavedViewKey)
        return saved_view_prefs_from_json(value).has_value();
    if (key == kDocumentTabsKey)
        return document_tabs_prefs_from_json(value).has_value();
    if (key == kWorkspaceKey)
        return workspace_prefs_from_json(value).has_value();
    if (key == kTypographyKey)
        return typography_prefs_from_json(value).has_value();
    if (key == kTashkeelKey)
        return tashkeel_prefs_from_json(value).has_value();
    // Null is tested first because it is a legitimate stored state, not an AuthorIdentity object.
    if (key == kAuthorIdentityKey)
        return value.is_null() || author_identity_from_json(value).has_value();
    if (key == kReadAloudLanguagesKey)
        return read_aloud_languages_from_json(value).has_value();
    return true;
}

// Builds each default through the same to_json the setters use, so the two forms match. The
// returned keys are views of the key constants, not copies. The keys here should stay in step with
// those tested in interface_record_reads.
std::vector<std::pair<std::string_view, json::Value>> interface_record_defaults()
{
    std::vector<std::pair<std::string_view, json::Value>> out;
    out.emplace_back(kRevisionOptionsKey, to_json(RevisionOptions{}));
    out.emplace_back(kAiProfilesKey, to_json(AiProfiles{}));
    out.emplace_back(kThemePrefsKey, to_json(ThemePrefs{}));
    out.emplace_back(kSavedViewKey, to_json(SavedViewPrefs{}));
    out.emplace_back(kDocumentTabsKey, to_json(DocumentTabsPrefs{}));
    out.emplace_back(kWorkspaceKey, to_json(WorkspacePrefs{}));
    out.emplace_back(kTypographyKey, to_json(TypographyPrefs{}));
    out.emplace_back(kTashkeelKey, to_json(TashkeelPrefs{}));
    // An identity starts as null rather than as an object with an unset name.
    out.emplace_back(kAuthorIdentityKey, json::Value(nullptr));
    // The languages have no fixed members, so the default is an empty object.
    out.emplace_back(kReadAloudLanguagesKey, json::Value::object());
    return out;
}

// Chooses between the older and the current layout by looking for either older member, then falls
// back to defaults if the current record does not read.
RevisionOptions revision_options(const UiState& ui)
{
    const json::Value* stored = ui.kept.get(kRevisionOptionsKey);
    if (!stored)
        return {};
    // Writing the record replaces the earlier members, so while they stand the file is the
    // earlier build's and the record's members are only the defaults the reading merged in.
    if (stored->is_object() && (stored->get("prefix") || stored->get("digits"))) {
        RevisionOptions out;
        // "V." and "Version" select their styles; any other prefix, or one that is not a string,
        // leaves the default Rev.
        if (const json::Value* prefix = stored->get("prefix"); prefix && prefix->is_string()) {
            if (prefix->str() == "V.")
                out.style = RevisionStyle::VDot;
            else if (prefix->str() == "Version")
                out.style = RevisionStyle::Version;
        }
        if (const json::Value* digits = stored->get("digits"))
            if (const auto n = digits->as_u64(); n && *n <= 255)
                out.minDigits = static_cast<std::uint8_t>(*n);
        return out;
    }
    return revision_options_from_json(*stored).value_or(RevisionOptions{});
}

ThemePrefs theme_prefs(const UiState& ui)
{
    // A record that is present decides alone. If it cannot be read the result is the defaults, and
    // the older root keys are not consulted.
    if (const json::Value* stored = ui.kept.get(kThemePrefsKey))
        return theme_prefs_from_json(*stored).value_or(ThemePrefs{});
    ThemePrefs out;
    // Gives an empty word for a key that is missing or not a string, so the lookups below need no
    // separate check. Each key falls back on its own: a bad accent does not disturb the theme.
    const auto word = [&](std::string_view key) {
        const json::Value* value = ui.kept.get(key);
        return value && value->is_string() ? folded_word(value->str()) : std::string();
    };
    out.theme = color_theme_from_name(word("colorTheme")).value_or(ColorTheme::Spectrum);
    out.accent = accent_from_name(word("accent")).value_or(Accent::Amber);
    return out;
}

void set_revision_options(UiState& ui, const RevisionOptions& options)
{
    // Replaces the whole value, which also drops any "prefix" and "digits"; otherwise
    // revision_options would go on preferring them to the new choice.
    ui.kept.set(std::string(kRevisionOptionsKey), to_json(options));
}

void set_theme_prefs(UiState& ui, const ThemePrefs& prefs)
{
    ui.kept.set(std::string(kThemePrefsKey), to_json(prefs));
}

SavedViewPrefs saved_view_prefs(const UiState& ui) { return stored_or_default(ui, kSavedViewKey, saved_view_prefs_from_json); }
DocumentTabsPrefs document_tabs_prefs(const UiState& ui)
{
    return stored_or_default(ui, kDocumentTabsKey, document_tabs_prefs_from_json);
}
WorkspacePrefs workspace_prefs(const UiState& ui) { return stored_or_default(ui, kWorkspaceKey, workspace_prefs_from_json); }
TypographyPrefs typography_prefs(const UiState& ui) { return stored_or_default(ui, kTypographyKey, typography_prefs_from_json); }
TashkeelPrefs tashkeel_prefs(const UiState& ui) { return stored_or_default(ui, kTashkeelKey, tashkeel_prefs_from_json); }
// Absent, null and unreadable values all come back as nullopt, so a caller cannot tell them apart.
// It does not use stored_or_default, which would yield an AuthorIdentity with no name instead of
// no identity.
std::optional<AuthorIdentity> author_identity(const UiState& ui)
{
    const json::Value* stored = ui.kept.get(kAuthorIdentityKey);
    if (!stored || stored->is_null())
        return std::nullopt;
    if (auto identity = author_identity_from_json(*stored))
        return std::move(*identity);
    return std::nullopt;
}
std::map<std::string, LanguageVoice> read_aloud_languages(const UiState& ui)
{
    return stored_or_default(ui, kReadAloudLanguagesKey, read_aloud_languages_from_json);
}

void set_saved_view_prefs(UiState& ui, const SavedViewPrefs& p) { ui.kept.set(std::string(kSavedViewKey), to_json(p)); }
void set_document_tabs_prefs(UiState& ui, const DocumentTabsPrefs& p)
{
    ui.kept.set(std::string(kDocumentTabsKey), to_json(p));
}
void set_workspace_prefs(UiState& ui, const WorkspacePrefs& p) { ui.kept.set(std::string(kWorkspaceKey), to_json(p)); }
void set_typography_prefs(UiState& ui, const TypographyPrefs& p) { ui.kept.set(std::string(kTypographyKey), to_json(p)); }
void set_tashkeel_prefs(UiState& ui, const TashkeelPrefs& p) { ui.kept.set(std::string(kTashkeelKey), to_json(p)); }
// Passing nullopt stores null under the key rather than erasing it.
void set_author_identity(UiState& ui, const std::optional<AuthorIdentity>& identity)
{
    ui.kept.set(std::string(kAuthorIdentityKey), to_json(identity));
}
void set_read_aloud_languages(UiState& ui, const std::map<std::string, LanguageVoice>& voices)
{
    ui.kept.set(std::string(kReadAloudLanguagesKey), to_json(voices));
}

}
