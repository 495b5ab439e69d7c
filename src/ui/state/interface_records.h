#pragma once

// The small preference records the settings file keeps beside the window: how Save As labels
// revisions, the product theme and accent, the view switches that carry over between runs, how the open documents' tabs are laid out, the workspace layout, the
// recent fonts, the diacritics review, the chosen author identity and the read-aloud voice of each
// language. Each reads an object key by key (unknown keys skipped, missing keys defaulted) or an
// array of its values in key order; the settings file merges a stored object member by member, so
// a bad member costs only itself.

#include "base/opt_str.h"
#include "json/error.h"
#include "json/field_table.h"
#include "json/value.h"
#include "ui/theme/theme_palette.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::json {
class Reader;
class Writer;
}

namespace calvera::ui {

struct UiState;

enum class SavedNumeral : std::uint8_t { Arabic, Hindi, Context, System, Stored };

// "nvSavedView".
struct SavedViewPrefs {
    bool proofing = true;
    bool marks = false;
    bool ruler = true;
    SavedNumeral numeral = SavedNumeral::Stored;
    friend bool operator==(const SavedViewPrefs&, const SavedViewPrefs&) = default;
};

enum class DocumentTabsMode : std::uint8_t { Auto, Horizontal, Vertical };

// "nvDocumentTabs".
struct DocumentTabsPrefs {
    DocumentTabsMode mode = DocumentTabsMode::Auto;
    bool autoHide = false;
    friend bool operator==(const DocumentTabsPrefs&, const DocumentTabsPrefs&) = default;
};

enum class WorkspaceLayout : std::uint8_t { Workspace, Classic, Menu };
enum class OptionsDock : std::uint8_t { Top, Bottom };

// "nvWorkspace". The two words are read leniently: trimmed, any case, an unknown word is the
// default ("classic"; for the dock only "bottom" selects the bottom).
struct WorkspacePrefs {
    WorkspaceLayout layout = WorkspaceLayout::Classic;
    bool railExpanded = false;
    OptionsDock optionsDock = OptionsDock::Top;
    bool propsOpen = true;
    bool docStack = true;
    friend bool operator==(const WorkspacePrefs&, const WorkspacePrefs&) = default;
};

// "nvTypography".
struct TypographyPrefs {
    std::vector<std::string> recentFonts;
    friend bool operator==(const TypographyPrefs&, const TypographyPrefs&) = default;
};

enum class TashkeelReviewMode : std::uint8_t { Ambiguous, Partial, Full };

// "nvTashkeel".
struct TashkeelPrefs {
    bool compact = false;
    TashkeelReviewMode mode = TashkeelReviewMode::Ambiguous;
    bool fullCaseEndings = false;
    friend bool operator==(const TashkeelPrefs&, const TashkeelPrefs&) = default;
};

// "norvelAuthorIdentity", itself null while the user has chosen no name.
struct AuthorIdentity {
    base::OptStr explicitName;
    friend bool operator==(const AuthorIdentity&, const AuthorIdentity&) = default;
};

// The values of "readAloudLanguages", by language code.
struct LanguageVoice {
    base::OptStr voice;  // unset: the language's default voice
    float rate = 1.0f;
    friend bool operator==(const LanguageVoice&, const LanguageVoice&) = default;
};

enum class RevisionStyle : std::uint8_t { Rev, VDot, Version };

// "nvRevision": how Save As labels the next revision of a document.
struct RevisionOptions {
    RevisionStyle style = RevisionStyle::Rev;
    std::uint8_t minDigits = 2;
    friend bool operator==(const RevisionOptions&, const RevisionOptions&) = default;
};

// "nvTheme": the product theme and its accent, apart from the light, dark or system scheme. Both
// words are read leniently: trimmed, any case, an unknown word is the default.
struct ThemePrefs {
    ColorTheme theme = ColorTheme::Spectrum;
    Accent accent = Accent::Amber;
    friend bool operator==(const ThemePrefs&, const ThemePrefs&) = default;
};

inline constexpr std::string_view kRevisionOptionsKey = "nvRevision";
inline constexpr std::string_view kThemePrefsKey = "nvTheme";
inline constexpr std::string_view kSavedViewKey = "nvSavedView";
inline constexpr std::string_view kDocumentTabsKey = "nvDocumentTabs";
inline constexpr std::string_view kWorkspaceKey = "nvWorkspace";
inline constexpr std::string_view kTypographyKey = "nvTypography";
inline constexpr std::string_view kTashkeelKey = "nvTashkeel";
inline constexpr std::string_view kAuthorIdentityKey = "norvelAuthorIdentity";
inline constexpr std::string_view kReadAloudLanguagesKey = "readAloudLanguages";

[[nodiscard]] json::Result<RevisionOptions> revision_options_from_json(const json::Value& value);
[[nodiscard]] json::Result<ThemePrefs> theme_prefs_from_json(const json::Value& value);
[[nodiscard]] json::Result<SavedViewPrefs> saved_view_prefs_from_json(const json::Value& value);
[[nodiscard]] json::Result<DocumentTabsPrefs> document_tabs_prefs_from_json(const json::Value& value);
[[nodiscard]] json::Result<WorkspacePrefs> workspace_prefs_from_json(const json::Value& value);
[[nodiscard]] json::Result<TypographyPrefs> typography_prefs_from_json(const json::Value& value);
[[nodiscard]] json::Result<TashkeelPrefs> tashkeel_prefs_from_json(const json::Value& value);
[[nodiscard]] json::Result<AuthorIdentity> author_identity_from_json(const json::Value& value);
[[nodiscard]] json::Result<LanguageVoice> read_aloud_voice_from_json(const json::Value& value);
// An object of language code to voice.
[[nodiscard]] json::Result<std::map<std::string, LanguageVoice>> read_aloud_languages_from_json(const json::Value& value);

[[nodiscard]] json::Value to_json(const RevisionOptions& options);
[[nodiscard]] json::Value to_json(const ThemePrefs& prefs);
[[nodiscard]] json::Value to_json(const SavedViewPrefs& prefs);
[[nodiscard]] json::Value to_json(const DocumentTabsPrefs& prefs);
[[nodiscard]] json::Value to_json(const WorkspacePrefs& prefs);
[[nodiscard]] json::Value to_json(const TypographyPrefs& prefs);
[[nodiscard]] json::Value to_json(const TashkeelPrefs& prefs);
[[nodiscard]] json::Value to_json(const std::optional<AuthorIdentity>& identity);
[[nodiscard]] json::Value to_json(const std::map<std::string, LanguageVoice>& voices);

// Whether a stored value reads as the record kept under the root key; true for keys that are not
// these records'. The settings file's merge asks it of every stored member.
[[nodiscard]] bool interface_record_reads(std::string_view key, const json::Value& value);
// The records' defaults, as the settings file's merge starts from them: objects where a stored
// object is merged member by member, null where a stored value is taken or dropped whole.
[[nodiscard]] std::vector<std::pair<std::string_view, json::Value>> interface_record_defaults();

// The records as the settings hold them: the default for a missing or unreadable value.
// The stored record; a settings file of an earlier build that kept the revision names as
// {"prefix", "digits"}, or the theme pair as the root keys "colorTheme" and "accent", is read in
// that form while the record itself is absent.
[[nodiscard]] RevisionOptions revision_options(const UiState& ui);
[[nodiscard]] ThemePrefs theme_prefs(const UiState& ui);
void set_revision_options(UiState& ui, const RevisionOptions& options);
void set_theme_prefs(UiState& ui, const ThemePrefs& prefs);
[[nodiscard]] SavedViewPrefs saved_view_prefs(const UiState& ui);
[[nodiscard]] DocumentTabsPrefs document_tabs_prefs(const UiState& ui);
[[nodiscard]] WorkspacePrefs workspace_prefs(const UiState& ui);
[[nodiscard]] TypographyPrefs typography_prefs(const UiState& ui);
[[nodiscard]] TashkeelPrefs tashkeel_prefs(const UiState& ui);
[[nodiscard]] std::optional<AuthorIdentity> author_identity(const UiState& ui);
[[nodiscard]] std::map<std::string, LanguageVoice> read_aloud_languages(const UiState& ui);
void set_saved_view_prefs(UiState& ui, const SavedViewPrefs& prefs);
void set_document_tabs_prefs(UiState& ui, const DocumentTabsPrefs& prefs);
void set_workspace_prefs(UiState& ui, const WorkspacePrefs& prefs);
void set_typography_prefs(UiState& ui, const TypographyPrefs& prefs);
void set_tashkeel_prefs(UiState& ui, const TashkeelPrefs& prefs);
void set_author_identity(UiState& ui, const std::optional<AuthorIdentity>& identity);
void set_read_aloud_languages(UiState& ui, const std::map<std::string, LanguageVoice>& voices);

// The codec of the lenient workspace words.
struct LenientWordCodec {
    [[nodiscard]] static json::Result<void> read(json::Reader& r, WorkspaceLayout& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const WorkspaceLayout& v);
    [[nodiscard]] static json::Result<void> read(json::Reader& r, OptionsDock& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const OptionsDock& v);
    [[nodiscard]] static json::Result<void> read(json::Reader& r, ColorTheme& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const ColorTheme& v);
    [[nodiscard]] static json::Result<void> read(json::Reader& r, Accent& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const Accent& v);
};

}

namespace calvera::json {

template <>
struct Enum<ui::RevisionStyle> {
    static constexpr std::array<std::string_view, 3> names = {"rev", "vDot", "version"};
};
template <>
struct Enum<ui::SavedNumeral> {
    static constexpr std::array<std::string_view, 5> names = {"arabic", "hindi", "context", "system", "stored"};
};
template <>
struct Enum<ui::DocumentTabsMode> {
    static constexpr std::array<std::string_view, 3> names = {"auto", "horizontal", "vertical"};
};
template <>
struct Enum<ui::TashkeelReviewMode> {
    static constexpr std::array<std::string_view, 3> names = {"ambiguous", "partial", "full"};
};

template <>
struct Record<ui::RevisionOptions> {
    using R = ui::RevisionOptions;
    static constexpr std::string_view name = "RevisionOptions";
    static constexpr auto fields = json::make_fields(field("style", &R::style, Presence::Defaulted, Omit::Never),
                                                     field("minDigits", &R::minDigits, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ui::ThemePrefs> {
    using R = ui::ThemePrefs;
    static constexpr std::string_view name = "Preferences";
    static constexpr auto fields =
        json::make_fields(field<ui::LenientWordCodec>("theme", &R::theme, Presence::Defaulted, Omit::Never),
                          field<ui::LenientWordCodec>("accent", &R::accent, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ui::SavedViewPrefs> {
    using R = ui::SavedViewPrefs;
    static constexpr std::string_view name = "Preferences";
    static constexpr auto fields = json::make_fields(
        field("proofing", &R::proofing, Presence::Defaulted, Omit::Never),
        field("marks", &R::marks, Presence::Defaulted, Omit::Never),
        field("ruler", &R::ruler, Presence::Defaulted, Omit::Never),
        field("numeral", &R::numeral, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ui::DocumentTabsPrefs> {
    using R = ui::DocumentTabsPrefs;
    static constexpr std::string_view name = "Preferences";
    static constexpr auto fields = json::make_fields(field("mode", &R::mode, Presence::Defaulted, Omit::Never),
                                                     field("autoHide", &R::autoHide, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ui::WorkspacePrefs> {
    using R = ui::WorkspacePrefs;
    static constexpr std::string_view name = "Preferences";
    static constexpr auto fields = json::make_fields(
        field<ui::LenientWordCodec>("layout", &R::layout, Presence::Defaulted, Omit::Never),
        field("railExpanded", &R::railExpanded, Presence::Defaulted, Omit::Never),
        field<ui::LenientWordCodec>("optionsDock", &R::optionsDock, Presence::Defaulted, Omit::Never),
        field("propsOpen", &R::propsOpen, Presence::Defaulted, Omit::Never),
        field("docStack", &R::docStack, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ui::TypographyPrefs> {
    using R = ui::TypographyPrefs;
    static constexpr std::string_view name = "Preferences";
    static constexpr auto fields = json::make_fields(field("recentFonts", &R::recentFonts, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ui::TashkeelPrefs> {
    using R = ui::TashkeelPrefs;
    static constexpr std::string_view name = "Preferences";
    static constexpr auto fields = json::make_fields(
        field("compact", &R::compact, Presence::Defaulted, Omit::Never),
        field("mode", &R::mode, Presence::Defaulted, Omit::Never),
        field("fullCaseEndings", &R::fullCaseEndings, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<ui::AuthorIdentity> {
    using R = ui::AuthorIdentity;
    static constexpr std::string_view name = "Identity";
    static constexpr auto fields =
        json::make_fields(field("explicitName", &R::explicitName, Presence::Optional, Omit::NullWhenUnset));
};

template <>
struct Record<ui::LanguageVoice> {
    using R = ui::LanguageVoice;
    static constexpr std::string_view name = "LanguageVoice";
    static constexpr auto fields = json::make_fields(field("voice", &R::voice, Presence::Optional, Omit::NullWhenUnset),
                                                     field("rate", &R::rate, Presence::Defaulted, Omit::Never));
};

}
