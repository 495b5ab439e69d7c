#pragma once

// Interface translation. Every visible text is written in English in the code, and the English
// text is the key: `tr("Paragraph")` gives the current interface language's text for it, or the
// English text when that language has none. Catalogues are compiled in and parsed on first use;
// a process that stays in English never parses one.

#include "base/string_hash.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvera::ui {

struct Catalogue {
    // English source to translation, for entries without a context.
    std::unordered_map<std::string, std::string, base::StringHash, std::equal_to<>> plain;
    // The key is the context, a tab, then the English source: "preview", "template" and "math"
    // entries (the last for a word whose mathematical sense reads otherwise, as an equation accent).
    std::unordered_map<std::string, std::string, base::StringHash, std::equal_to<>> context;
};

struct ParsedCatalogue {
    Catalogue catalogue;
    // "line {n}: {problem}", one a refused line, in line order.
    std::vector<std::string> errors;
};

// Lines of context, English source and translation separated by tabs; "#" comments and blank lines
// are skipped; fields know the escapes \n, \t and \\. A line with a fault is refused and reported,
// the rest are taken.
[[nodiscard]] ParsedCatalogue parse_catalogue(std::string_view text);
// The warning logged for a refused line of a language's catalogue.
[[nodiscard]] std::string catalogue_warning(std::string_view code, std::string_view problem);

struct InterfaceLanguage {
    std::string_view code;  // lower case: "en", "zh-hans", "pt-br"
    std::string_view name;  // the language's own name
    std::string_view catalogue_text;
    std::optional<std::string_view> document_language;  // handed to the session when chosen
    bool chinese_glyphs = false;
};

// The 24 languages in the language chooser's order; English first.
[[nodiscard]] std::span<const InterfaceLanguage> interface_languages();
// The language's catalogue, parsed on first use and kept for the life of the process; its rejected
// lines are logged once, as warnings. Arabic translations stay in logical order: the text layer
// orders directional runs when it draws.
[[nodiscard]] const Catalogue& catalogue_of(const InterfaceLanguage& language);
// The current interface language's catalogue.
[[nodiscard]] const Catalogue& interface_catalogue();
// The complete Arabic catalogue in logical order, which `tr_for_direction` reads in Arabic.
[[nodiscard]] const Catalogue& builtin_arabic_catalogue();

// The two-column menu label table (English, tab, Arabic): a line with exactly one tab and both
// columns filled becomes an entry, other lines are skipped; any fault among the entries empties
// the whole table.
[[nodiscard]] ParsedCatalogue parse_menu_label_table(std::string_view table);
// The built-in menu label table, parsed on first use.
[[nodiscard]] const Catalogue& menu_label_table();
// A menu label: the current catalogue's translation, else in Arabic the menu label table's, else
// the English label.
[[nodiscard]] std::string_view translate_to_string(std::string_view label);

// The current interface language of the calling thread; every thread starts in English.
[[nodiscard]] const InterfaceLanguage& ui_language();
void set_ui_language(const InterfaceLanguage& language);

// The lookups never fail and hand out texts that live as long as the process or the argument.
[[nodiscard]] std::string_view tr(std::string_view english);
// As `tr`, but Arabic comes in logical order, for text drawn with the bidirectional text layer.
[[nodiscard]] std::string_view tr_for_direction(std::string_view english);
[[nodiscard]] std::string_view tr_in(const InterfaceLanguage& language, std::string_view english);
[[nodiscard]] bool tr_has(const InterfaceLanguage& language, std::string_view english);
// Whether the current interface language's catalogue has the text.
[[nodiscard]] bool tr_has(std::string_view english);
// Marks an English text that a table keeps and that is translated where it is shown, so that the
// check of the catalogues finds it.
[[nodiscard]] constexpr std::string_view tr_noop(std::string_view english) { return english; }
// The entry under the context, else the plain entry, else none.
[[nodiscard]] std::optional<std::string_view> tr_context(const Catalogue& catalogue, std::string_view context,
                                                         std::string_view english);

// The current interface language's entry under the context, else its plain entry, else the
// English text: the Equation tab asks for "math" so that a word reads in its mathematical sense.
[[nodiscard]] std::string_view tr_in_context(std::string_view context, std::string_view english);

using FillArgument = std::pair<std::string_view, std::string_view>;
// Each "{name}" with an argument of that name becomes its value (the first such argument); other
// placeholders stay as written, and values are not scanned again.
[[nodiscard]] std::string tr_fill(std::string_view text, std::span<const FillArgument> arguments);
// `tr`, with "Heading 7", "TOC 3" and "Index 2" translated through "Heading {n}", "TOC {n}" and
// "Index {n}" when the catalogue has no entry of their own.
[[nodiscard]] std::string tr_placeholders(std::string_view english);
// "Undo {action}" for the label "Undo" and an action; the label alone without one.
[[nodiscard]] std::string tr_with_action(std::string_view label, std::string_view action);
// Turkish rules for a Turkish interface (I gives dotless ı), the standard mapping otherwise.
[[nodiscard]] std::string lowercase_for_interface(std::string_view text);

// The language whose code equals `code` ignoring ASCII case.
[[nodiscard]] const InterfaceLanguage* language_code_lookup(std::string_view code);
[[nodiscard]] const InterfaceLanguage& language_or_default(std::string_view code);
// "auto" in any case, or a known code in its own spelling; none for anything else.
[[nodiscard]] std::optional<std::string> normalize_language_setting(std::string_view value);
// The language of one locale name such as "pt_BR.UTF-8"; English for C and POSIX.
[[nodiscard]] const InterfaceLanguage* language_for_locale(std::string_view locale);
// From the user's preferred locales (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), computed once.
[[nodiscard]] const InterfaceLanguage& system_interface_language();
// The same choice over a given list of locale names, for tests and the computation above.
[[nodiscard]] const InterfaceLanguage& interface_language_for_locales(std::span<const std::string> locales);

// An Arabic translation rearranged into display order line by line, placeholders kept intact, for
// a surface that lays runs out left to right without the bidirectional algorithm. The interface's
// own text layer runs that algorithm, so its catalogues never go through this.
[[nodiscard]] std::string arabic_display_order(std::string_view translation);

struct CjkGlyphTexts {
    std::vector<std::string_view> catalogues;
    std::string names;  // every language's own name, joined by spaces
};
// The texts whose characters the interface font's CJK coverage is checked against.
[[nodiscard]] CjkGlyphTexts cjk_glyph_texts(bool chinese, bool korean);

}
