#pragma once

// The user's editing, proofing and display preferences that outlive a document. The session holds
// one Options record; the desktop interface keeps its copy in "ui.json" under "editing". Member
// names are the JSON keys, and declaration order is the order of the JSON form.

#include "base/opt_str.h"
#include "doc/props/prop_types.h"
#include "engine/locale.h"
#include "json/error.h"
#include "json/field_table.h"
#include "json/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace calvera::engine {

using base::OptStr;

// Which formatting marks show while the ¶ toggle is off.
struct FormattingMarks {
    bool tabs = false;
    bool spaces = false;
    bool paragraphs = false;
    bool hidden = false;  // hidden text itself; no mark of its own is drawn

    friend bool operator==(const FormattingMarks&, const FormattingMarks&) = default;
};

// What the margin balloons hold.
enum class BalloonMode : std::uint8_t { Revisions, Inline, CommentsAndFormatting };
enum class CommentDisplay : std::uint8_t { Margin, Selected };
enum class InsertMark : std::uint8_t { Underline, DoubleUnderline, Bold, Italic, Strikethrough, ColorOnly, None };
enum class DeleteMark : std::uint8_t { Strikethrough, DoubleStrikethrough, Hidden, Caret, Hash, Underline, ColorOnly };
enum class ChangeBarPosition : std::uint8_t { Outside, Left, Right, None };

// How tracked changes and comments are shown. An absent colour is a state of its own: insertions
// and deletions then take their author's colour, change bars the automatic one.
struct MarkupOptions {
    bool comments = true;
    bool ink = true;
    bool insertionsDeletions = true;
    bool formatting = true;
    BalloonMode balloons = BalloonMode::CommentsAndFormatting;
    CommentDisplay commentDisplay = CommentDisplay::Margin;
    InsertMark insertMark = InsertMark::Underline;
    std::optional<doc::Rgb> insertColor;
    DeleteMark deleteMark = DeleteMark::Strikethrough;
    std::optional<doc::Rgb> deleteColor;
    ChangeBarPosition changedLines = ChangeBarPosition::Outside;
    std::optional<doc::Rgb> changedLinesColor;
    bool trackFormatting = true;

    friend bool operator==(const MarkupOptions&, const MarkupOptions&) = default;
};

// One user AutoCorrect entry: the typed text and its replacement; JSON: a two-element array.
using AutoCorrectEntry = std::pair<std::string, std::string>;

struct AutoCorrectPrefs {
    bool enabled = true;
    bool replaceText = true;
    bool twoInitialCaps = true;
    bool capSentences = true;
    bool capCells = true;
    bool capDays = true;
    bool capsLock = true;
    bool smartQuotes = true;
    bool fractions = true;
    bool ordinals = true;
    bool dashes = true;
    bool links = true;
    bool bullets = true;
    bool numbering = true;
    bool borderLines = true;
    std::vector<AutoCorrectEntry> entries;          // the user's own, in the order added
    std::vector<std::string> removed;               // from-texts of built-in entries switched off
    std::vector<std::string> exceptions;            // the user's abbreviations, lower case
    std::vector<std::string> exceptionsRemoved;     // built-in abbreviations switched off
    std::vector<std::string> initialCapsExceptions; // words that keep two initial capitals

    friend bool operator==(const AutoCorrectPrefs&, const AutoCorrectPrefs&) = default;
};

// What the i'rab colours show: word parts, grammatical roles, or both.
enum class IrabLayer : std::uint8_t { Parts, Roles, Both };

struct IrabPrefs {
    bool on = false;
    IrabLayer layer = IrabLayer::Parts;
    bool legend = true;
    bool panel = true;

    friend bool operator==(const IrabPrefs&, const IrabPrefs&) = default;
};

// Units of measure; an absent value means "auto": the region decides.
enum class Units : std::uint8_t { Inches, Centimeters, Millimeters, Points, Picas };

// The text column width of the plain view.
enum class PlainColumn : std::uint8_t { Full, Comfortable, Narrow };

struct Options {
    bool countNotes = true;  // the character count covers the note stories too
    MarkupOptions markup;
    bool printMarkup = false;
    bool detectLanguage = true;
    bool autoPageDirection = true;
    bool autoParagraphDirection = false;
    bool detectVariety = true;
    std::string languageDefaultMode = "auto";
    bool typingReplacesSelection = true;
    bool insertKeyOvertype = false;
    bool overtype = false;
    std::optional<Units> measurementUnits;
    OptStr region;              // locale tag "language" or "language-REGION"; unset: the system's locale
    OptStr dictionariesFolder;  // Hunspell folder searched before the system locations
    FormattingMarks marks;
    bool markGrammar = true;
    bool grammarEnglish = true;
    bool grammarArabic = true;
    std::vector<std::string> grammarRulesOff;  // in the built-in rule table's order, each once
    bool markAmbiguous = false;
    bool ignoreUppercase = true;
    bool ignoreNumbers = true;
    bool ignoreInternet = true;
    AutoCorrectPrefs autocorrect;
    float plainZoom = 1.0f;
    PlainColumn plainColumn = PlainColumn::Full;
    IrabPrefs irab;
    bool meaningsShowRareClassical = false;

    friend bool operator==(const Options&, const Options&) = default;
};

// The record a new session starts with. The interface also fills the members its state file lacks
// from it.
[[nodiscard]] Options default_options();

// The JSON form: every key written, in declaration order, absent values as null. Reading takes an
// object (unknown keys skipped, missing keys defaulted) or the positional array form.
[[nodiscard]] json::Value options_to_json(const Options& options);
[[nodiscard]] json::Result<Options> options_from_json(const json::Value& value);
[[nodiscard]] json::Result<Options> options_from_json_text(std::string_view text);
[[nodiscard]] json::Value formatting_marks_to_json(const FormattingMarks& marks);

// Units follow the locale when none are chosen: its measurement preference, else the region's
// (inches in the US, Liberia and Myanmar, centimetres everywhere else).
[[nodiscard]] Units units_for_locale(const Locale& locale);
[[nodiscard]] Units effective_units(const Options& options, const Locale& locale);

// The members of the Options command's settings object that come from the record alone: `units`,
// `unitsFromRegion`, `regionFromSystem`, the ten switches it reports, `marks`, `grammarRulesOff` and
// `dictionariesFolder`. `locale` is the session's (session_locale). The session adds the members it
// holds itself.
[[nodiscard]] json::Value options_settings_members(const Options& options, const Locale& locale);

}

namespace calvera::json {

template <>
struct Enum<engine::BalloonMode> {
    static constexpr std::array<std::string_view, 3> names = {"revisions", "inline", "commentsAndFormatting"};
};

template <>
struct Enum<engine::CommentDisplay> {
    static constexpr std::array<std::string_view, 2> names = {"margin", "selected"};
};

template <>
struct Enum<engine::InsertMark> {
    static constexpr std::array<std::string_view, 7> names = {"underline",     "doubleUnderline", "bold", "italic",
                                                              "strikethrough", "colorOnly",       "none"};
};

template <>
struct Enum<engine::DeleteMark> {
    static constexpr std::array<std::string_view, 7> names = {"strikethrough", "doubleStrikethrough", "hidden", "caret",
                                                              "hash",          "underline",           "colorOnly"};
};

template <>
struct Enum<engine::ChangeBarPosition> {
    static constexpr std::array<std::string_view, 4> names = {"outside", "left", "right", "none"};
};

template <>
struct Enum<engine::IrabLayer> {
    static constexpr std::array<std::string_view, 3> names = {"parts", "roles", "both"};
};

template <>
struct Enum<engine::Units> {
    static constexpr std::array<std::string_view, 5> names = {"inches", "centimeters", "millimeters", "points",
                                                              "picas"};
};

template <>
struct Enum<engine::PlainColumn> {
    static constexpr std::array<std::string_view, 3> names = {"full", "comfortable", "narrow"};
};

// Every key of these records is written always, and a missing key reads as the default record's.

template <>
struct Record<engine::FormattingMarks> {
    using R = engine::FormattingMarks;
    static constexpr std::string_view name = "FormattingMarks";
    static constexpr auto fields = json::make_fields(field("tabs", &R::tabs, Presence::Defaulted, Omit::Never),
                                                   field("spaces", &R::spaces, Presence::Defaulted, Omit::Never),
                                                   field("paragraphs", &R::paragraphs, Presence::Defaulted, Omit::Never),
                                                   field("hidden", &R::hidden, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<engine::MarkupOptions> {
    using R = engine::MarkupOptions;
    static constexpr std::string_view name = "MarkupOptions";
    static constexpr auto fields = json::make_fields(
        field("comments", &R::comments, Presence::Defaulted, Omit::Never),
        field("ink", &R::ink, Presence::Defaulted, Omit::Never),
        field("insertionsDeletions", &R::insertionsDeletions, Presence::Defaulted, Omit::Never),
        field("formatting", &R::formatting, Presence::Defaulted, Omit::Never),
        field("balloons", &R::balloons, Presence::Defaulted, Omit::Never),
        field("commentDisplay", &R::commentDisplay, Presence::Defaulted, Omit::Never),
        field("insertMark", &R::insertMark, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("insertColor", &R::insertColor, Presence::Optional, Omit::NullWhenUnset),
        field("deleteMark", &R::deleteMark, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("deleteColor", &R::deleteColor, Presence::Optional, Omit::NullWhenUnset),
        field("changedLines", &R::changedLines, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("changedLinesColor", &R::changedLinesColor, Presence::Optional,
                                   Omit::NullWhenUnset),
        field("trackFormatting", &R::trackFormatting, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<engine::AutoCorrectPrefs> {
    using R = engine::AutoCorrectPrefs;
    static constexpr std::string_view name = "AutoCorrectPrefs";
    static constexpr auto fields = json::make_fields(
        field("enabled", &R::enabled, Presence::Defaulted, Omit::Never),
        field("replaceText", &R::replaceText, Presence::Defaulted, Omit::Never),
        field("twoInitialCaps", &R::twoInitialCaps, Presence::Defaulted, Omit::Never),
        field("capSentences", &R::capSentences, Presence::Defaulted, Omit::Never),
        field("capCells", &R::capCells, Presence::Defaulted, Omit::Never),
        field("capDays", &R::capDays, Presence::Defaulted, Omit::Never),
        field("capsLock", &R::capsLock, Presence::Defaulted, Omit::Never),
        field("smartQuotes", &R::smartQuotes, Presence::Defaulted, Omit::Never),
        field("fractions", &R::fractions, Presence::Defaulted, Omit::Never),
        field("ordinals", &R::ordinals, Presence::Defaulted, Omit::Never),
        field("dashes", &R::dashes, Presence::Defaulted, Omit::Never),
        field("links", &R::links, Presence::Defaulted, Omit::Never),
        field("bullets", &R::bullets, Presence::Defaulted, Omit::Never),
        field("numbering", &R::numbering, Presence::Defaulted, Omit::Never),
        field("borderLines", &R::borderLines, Presence::Defaulted, Omit::Never),
        field("entries", &R::entries, Presence::Defaulted, Omit::Never),
        field("removed", &R::removed, Presence::Defaulted, Omit::Never),
        field("exceptions", &R::exceptions, Presence::Defaulted, Omit::Never),
        field("exceptionsRemoved", &R::exceptionsRemoved, Presence::Defaulted, Omit::Never),
        field("initialCapsExceptions", &R::initialCapsExceptions, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<engine::IrabPrefs> {
    using R = engine::IrabPrefs;
    static constexpr std::string_view name = "IrabPrefs";
    static constexpr auto fields = json::make_fields(field("on", &R::on, Presence::Defaulted, Omit::Never),
                                                   field("layer", &R::layer, Presence::Defaulted, Omit::Never),
                                                   field("legend", &R::legend, Presence::Defaulted, Omit::Never),
                                                   field("panel", &R::panel, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<engine::Options> {
    using R = engine::Options;
    static constexpr std::string_view name = "Options";
    static constexpr auto fields = json::make_fields(
        field("countNotes", &R::countNotes, Presence::Defaulted, Omit::Never),
        field("markup", &R::markup, Presence::Defaulted, Omit::Never),
        field("printMarkup", &R::printMarkup, Presence::Defaulted, Omit::Never),
        field("detectLanguage", &R::detectLanguage, Presence::Defaulted, Omit::Never),
        field("autoPageDirection", &R::autoPageDirection, Presence::Defaulted, Omit::Never),
        field("autoParagraphDirection", &R::autoParagraphDirection, Presence::Defaulted, Omit::Never),
        field("detectVariety", &R::detectVariety, Presence::Defaulted, Omit::Never),
        field("languageDefaultMode", &R::languageDefaultMode, Presence::Defaulted, Omit::Never),
        field("typingReplacesSelection", &R::typingReplacesSelection, Presence::Defaulted, Omit::Never),
        field("insertKeyOvertype", &R::insertKeyOvertype, Presence::Defaulted, Omit::Never),
        field("overtype", &R::overtype, Presence::Defaulted, Omit::Never),
        field("measurementUnits", &R::measurementUnits, Presence::Optional, Omit::NullWhenUnset),
        field("region", &R::region, Presence::Optional, Omit::NullWhenUnset),
        field("dictionariesFolder", &R::dictionariesFolder, Presence::Optional, Omit::NullWhenUnset),
        field("marks", &R::marks, Presence::Defaulted, Omit::Never),
        field("markGrammar", &R::markGrammar, Presence::Defaulted, Omit::Never),
        field("grammarEnglish", &R::grammarEnglish, Presence::Defaulted, Omit::Never),
        field("grammarArabic", &R::grammarArabic, Presence::Defaulted, Omit::Never),
        field("grammarRulesOff", &R::grammarRulesOff, Presence::Defaulted, Omit::Never),
        field("markAmbiguous", &R::markAmbiguous, Presence::Defaulted, Omit::Never),
        field("ignoreUppercase", &R::ignoreUppercase, Presence::Defaulted, Omit::Never),
        field("ignoreNumbers", &R::ignoreNumbers, Presence::Defaulted, Omit::Never),
        field("ignoreInternet", &R::ignoreInternet, Presence::Defaulted, Omit::Never),
        field("autocorrect", &R::autocorrect, Presence::Defaulted, Omit::Never),
        field("plainZoom", &R::plainZoom, Presence::Defaulted, Omit::Never),
        field("plainColumn", &R::plainColumn, Presence::Defaulted, Omit::Never),
        field("irab", &R::irab, Presence::Defaulted, Omit::Never),
        field("meaningsShowRareClassical", &R::meaningsShowRareClassical, Presence::Defaulted, Omit::Never));
};

}
