/*
 * Translates the interface's English texts through tab-separated catalogues, one for each language
 * row. A catalogue is parsed on its first use and kept for the life of the program; faulty lines
 * are logged and left out, and a lookup that finds nothing gives back the English text. The
 * current language is a per-thread pointer into the language table, and rows are recognised by
 * address. Other functions fill placeholders, choose a language from a setting or the environment,
 * and put Arabic text into display order.
 */
#include "ui/i18n/i18n.h"

#include "base/case_map.h"
#include "base/env.h"
#include "base/log.h"
#include "base/text_lines.h"
#include "base/utf8.h"
#include "ui/i18n/catalogue_data.h"
#include "ui/i18n/display_text.h"
#include "ui/widgets/ui_text.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace calvera::ui {

namespace {

namespace utf8 = base::utf8;

constexpr std::string_view kLogTarget = "NorvelCalvera::i18n";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// The contexts a catalogue's first column may name. The message for an unknown context spells this
// list out by hand, so the two must change together.
constexpr std::array<std::string_view, 3> kContexts = {"preview", "template", "math"};

// The catalogues are the translators' data; a language without one shows every text in English.
// The table is filled before main runs (the catalogue texts' addresses come from the assembler unit),
// and nothing looks a text up that early.
constexpr std::size_t kLanguageCount = 24;

// Row order matters: row 0 must be English, which the lookups skip by address, and kArabicRow must
// match the Arabic row. A row's index also selects its parsed catalogue. Some names are split into
// adjacent literals because a hex escape takes in every hex digit that follows, so the "e" after
// \x8C would otherwise become part of the escape.
const std::array<InterfaceLanguage, kLanguageCount> kLanguages = {{
    {"en", "English", "", std::nullopt, false},
    {"zh-hans", "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87", embedded_catalogue(EmbeddedCatalogue::ChineseSimplified), std::nullopt, true},
    {"zh-hant", "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87", embedded_catalogue(EmbeddedCatalogue::ChineseTraditional), std::nullopt, true},
    {"ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", embedded_catalogue(EmbeddedCatalogue::Japanese), std::nullopt, false},
    {"ko", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", embedded_catalogue(EmbeddedCatalogue::Korean), std::nullopt, false},
    {"uk", "\xD0\xA3\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0",
     embedded_catalogue(EmbeddedCatalogue::Ukrainian), std::nullopt, false},
    {"es", "Espa\xC3\xB1ol", embedded_catalogue(EmbeddedCatalogue::Spanish), std::nullopt, false},
    {"pt-br", "Portugu\xC3\xAAs (Brasil)", embedded_catalogue(EmbeddedCatalogue::PortugueseBrazil), "pt-BR", false},
    {"sr", "\xD0\xA1\xD1\x80\xD0\xBF\xD1\x81\xD0\xBA\xD0\xB8", embedded_catalogue(EmbeddedCatalogue::Serbian),
     std::nullopt, false},
    {"sr-latn", "Srpski (latinica)", embedded_catalogue(EmbeddedCatalogue::SerbianLatin), std::nullopt, false},
    {"pl", "Polski", embedded_catalogue(EmbeddedCatalogue::Polish), "pl-PL", false},
    {"cs", "\xC4\x8C" "e\xC5\xA1tina", embedded_catalogue(EmbeddedCatalogue::Czech), "cs-CZ", false},
    {"et", "Eesti", embedded_catalogue(EmbeddedCatalogue::Estonian), std::nullopt, false},
    {"de", "Deutsch", embedded_catalogue(EmbeddedCatalogue::German), std::nullopt, false},
    {"ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", embedded_catalogue(EmbeddedCatalogue::Russian),
     std::nullopt, false},
    {"tr", "T\xC3\xBCrk\xC3\xA7" "e", embedded_catalogue(EmbeddedCatalogue::Turkish), "tr-TR", false},
    {"it", "Italiano", embedded_catalogue(EmbeddedCatalogue::Italian), "it-IT", false},
    {"hu", "Magyar", embedded_catalogue(EmbeddedCatalogue::Hungarian), std::nullopt, false},
    {"fr", "Fran\xC3\xA7" "ais", embedded_catalogue(EmbeddedCatalogue::French), std::nullopt, false},
    {"bg", "\xD0\x91\xD1\x8A\xD0\xBB\xD0\xB3\xD0\xB0\xD1\x80\xD1\x81\xD0\xBA\xD0\xB8",
     embedded_catalogue(EmbeddedCatalogue::Bulgarian), std::nullopt, false},
    {"vi", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", embedded_catalogue(EmbeddedCatalogue::Vietnamese), std::nullopt, false},
    {"sv", "Svenska", embedded_catalogue(EmbeddedCatalogue::Swedish), std::nullopt, false},
    {"hr", "Hrvatski", embedded_catalogue(EmbeddedCatalogue::Croatian), std::nullopt, false},
    {"ar", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", embedded_catalogue(EmbeddedCatalogue::Arabic),
     std::nullopt, false},
}};

// Zero-based, so 23 is the last of the 24 rows. Inserting a row before Arabic means changing this
// too.
constexpr std::size_t kArabicRow = 23;

// Each thread starts in English, and set_ui_language changes only the calling thread. A new worker
// thread that needs translated text must set its own language.
thread_local const InterfaceLanguage* t_language = &kLanguages[0];

// The tab keeps context and source apart. None of the accepted contexts contains one, so two
// different pairs cannot form the same key.
std::string context_key(std::string_view context, std::string_view source)
{
    std::string key;
    key.reserve(context.size() + 1 + source.size());
    key.append(context).append(1, '\t').append(source);
    return key;
}

// A field's text as the program's error messages show it: in double quotes, with escapes.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                static constexpr char kHex[] = "0123456789abcdef";
                const auto byte = static_cast<unsigned char>(c);
                out += "\\u{";
                if (byte >= 0x10)
                    out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
                out += '}';
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// The first bad escape of a field, as its message; none when every escape is known.
std::optional<std::string> escape_fault(std::string_view field)
{
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\')
            continue;
        if (i + 1 == field.size())
            return std::string("trailing backslash; use \\\\ for a literal backslash");
        const char next = field[i + 1];
        if (next != 'n' && next != 't' && next != '\\') {
            // Takes the whole character after the backslash, so that the message does not end in
            // part of a UTF-8 sequence.
            const std::size_t end = utf8::next_boundary(field, i + 1);
            return "unknown escape \\" + std::string(field.substr(i + 1, end - i - 1)) + "; use \\n, \\t or \\\\";
        }
        // Skips the escaped character. Without this, the second backslash of an escaped pair would
        // be taken for the start of another escape.
        ++i;
    }
    return std::nullopt;
}

// Expects a field that escape_fault has accepted. Any character after a backslash other than n or
// t stands for itself, which for an accepted field can only be another backslash.
std::string unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Returns views into the given text, which must outlive them. "Page {n} of {total}" gives "n" and
// "total"; repeated names are kept, and an opening brace that is never closed ends the scan.
std::vector<std::string_view> placeholder_names(std::string_view text)
{
    std::vector<std::string_view> names;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        names.push_back(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return names;
}

// Sorting lets a translation put its placeholders in another order. Repeats still count: a source
// with {n} twice does not match a translation with {n} once.
bool same_placeholders(std::string_view source, std::string_view translation)
{
    auto a = placeholder_names(source);
    auto b = placeholder_names(translation);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

std::string line_error(std::size_t line, std::string_view problem)
{
    return "line " + std::to_string(line) + ": " + std::string(problem);
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text would match at every position, hence the early return.
void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A faulty line costs only its own entry: the warnings are logged and the remaining entries are
// still returned.
Catalogue build_catalogue(const InterfaceLanguage& language)
{
    ParsedCatalogue parsed = parse_catalogue(language.catalogue_text);
    for (const auto& error : parsed.errors)
        base::log::warn(kLogTarget, catalogue_warning(language.code, error));
    return std::move(parsed.catalogue);
}

// Enters one entry line into the catalogue, or says why it is refused.
std::optional<std::string> catalogue_line_fault(Catalogue& catalogue, std::string_view line)
{
    std::array<std::string_view, 3> fields;
    std::size_t count = 0;
    // Counts up to four fields but stores only three, so that a line with too many tabs is told
    // apart from a correct one. "a<TAB>b" ends with a count of 2 and "a<TAB>b<TAB>c<TAB>d" with 4;
    // both are refused.
    for (std::size_t at = 0; count <= 3;) {
        const std::size_t tab = line.find('\t', at);
        if (count < 3)
            fields[count] = line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
        ++count;
        if (tab == std::string_view::npos)
            break;
        at = tab + 1;
    }
    if (count != 3)
        return std::string("expected `context<TAB>source<TAB>translation`");
    // Escapes are checked on the raw fields, before unescape removes the backslashes.
    for (const auto field : fields) {
        if (auto fault = escape_fault(field))
            return fault;
    }
    std::string context = unescape(fields[0]);
    std::string source = unescape(fields[1]);
    std::string translation = unescape(fields[2]);
    if (source.empty() || translation.empty())
        return std::string("source and translation must be nonempty");
    if (!context.empty() && std::find(kContexts.begin(), kContexts.end(), context) == kContexts.end())
        return "unknown context " + quoted(context) +
               "; use one of [\"preview\", \"template\", \"math\"] or leave the first column empty";
    // tr_fill matches placeholders by name, so a renamed one would be shown with its braces and a
    // dropped one would lose its value.
    if (!same_placeholders(source, translation))
        return std::string("placeholders differ from the English source");
    if (source.ends_with(kEllipsis) != translation.ends_with(kEllipsis))
        return std::string("trailing ellipsis differs from the English source");
    // The first entry of a key stays.
    const bool entered = context.empty()
                             ? catalogue.plain.try_emplace(source, std::move(translation)).second
                             : catalogue.context.try_emplace(context_key(context, source), std::move(translation)).second;
    if (!entered)
        return "duplicate key " + quoted(context) + " / " + quoted(source);
    return std::nullopt;
}

// The result is a view of either the catalogue's string or the caller's own text, so it must not
// outlive either. Callers that pass a temporary have to copy the result before the temporary ends.
std::string_view lookup(const Catalogue& catalogue, std::string_view english)
{
    const auto found = catalogue.plain.find(english);
    return found == catalogue.plain.end() ? english : std::string_view(found->second);
}

}

std::string catalogue_warning(std::string_view code, std::string_view problem)
{
    std::string message(code);
    message.append(" interface catalog: ").append(problem).append("; that entry shows in English");
    return message;
}

// Comment and blank lines are counted too, so the reported number is the line's place in the text.
// Trimming serves only the test for a blank line: the line itself is passed on untrimmed, because
// a leading tab is what marks an empty context.
ParsedCatalogue parse_catalogue(std::string_view text)
{
    ParsedCatalogue parsed;
    std::size_t number = 0;
    base::for_each_line(text, [&](std::string_view line) {
        ++number;
        if (line.starts_with('#') || base::trim_whitespace(line).empty())
            return true;
        if (auto fault = catalogue_line_fault(parsed.catalogue, line))
            parsed.errors.push_back(line_error(number, *fault));
        return true;
    });
    return parsed;
}

std::span<const InterfaceLanguage> interface_languages() { return kLanguages; }

// The argument must be a row of kLanguages itself, not a copy, since its distance from the first
// row is the index. An index past the end gets an empty catalogue.
const Catalogue& catalogue_of(const InterfaceLanguage& language)
{
    static std::array<std::once_flag, kLanguageCount> once;
    static std::array<Catalogue, kLanguageCount> catalogues;
    const auto index = static_cast<std::size_t>(&language - kLanguages.data());
    if (index >= kLanguages.size()) {
        static const Catalogue empty;
        return empty;
    }
    // The first caller for a language parses its text while other threads asking for the same one
    // wait. The catalogue is not changed afterwards, so the views that lookups return stay valid.
    std::call_once(once[index], [&] { catalogues[index] = build_catalogue(language); });
    return catalogues[index];
}

const InterfaceLanguage& ui_language() { return *t_language; }

// Stores the address, so the row must outlive its use and should come from the table, as the
// comparisons with the English and Arabic rows are by address.
void set_ui_language(const InterfaceLanguage& language) { t_language = &language; }

std::string_view tr(std::string_view english)
{
    // English has no catalogue: most frames never reach a map.
    if (t_language == &kLanguages[0])
        return english;
    return lookup(catalogue_of(*t_language), english);
}

std::string_view tr_for_direction(std::string_view english)
{
    if (t_language == &kLanguages[kArabicRow])
        return lookup(builtin_arabic_catalogue(), english);
    return tr(english);
}

const Catalogue& interface_catalogue()
{
    return catalogue_of(*t_language);
}

// Every interface text is drawn through the text layer, which orders bidirectional runs itself, so
// the Arabic translations stay in logical order here: the logical form and the interface form are one
// and the same catalogue.
const Catalogue& builtin_arabic_catalogue()
{
    return catalogue_of(kLanguages[kArabicRow]);
}

// Turns rows of source and translation into catalogue lines with an empty context by putting a tab
// in front, then uses the ordinary parser. Rows that lack exactly one tab, or have nothing on one
// side of it, are dropped here and do not count as faults. The line numbers in the errors
// therefore count only the rows kept.
ParsedCatalogue parse_menu_label_table(std::string_view table)
{
    std::string lines;
    lines.reserve(table.size() + table.size() / 16);
    base::for_each_line(table, [&](std::string_view line) {
        const std::size_t tab = line.find('\t');
        if (tab != 0 && tab != std::string_view::npos && tab + 1 < line.size() &&
            line.find('\t', tab + 1) == std::string_view::npos)
            lines.append("\t").append(line).append("\n");
        return true;
    });
    ParsedCatalogue parsed = parse_catalogue(lines);
    // A table with any fault is not trusted at all: every menu label then falls back to the
    // current catalogue or English.
    if (!parsed.errors.empty())
        parsed.catalogue = Catalogue{};
    return parsed;
}

// Parsed once, on first use. The parse errors are discarded, and a table with any error is empty
// here.
const Catalogue& menu_label_table()
{
    static const Catalogue table =
        parse_menu_label_table(embedded_catalogue(EmbeddedCatalogue::MenuLabels)).catalogue;
    return table;
}

// The current catalogue comes first, then, for Arabic only, the menu label table, then the label
// itself. Asking tr_has first, rather than comparing texts, means an entry whose translation
// equals its source still counts as found.
std::string_view translate_to_string(std::string_view label)
{
    if (tr_has(label))
        return tr(label);
    if (t_language == &kLanguages[kArabicRow]) {
        const Catalogue& table = menu_label_table();
        if (const auto found = table.plain.find(label); found != table.plain.end())
            return found->second;
    }
    return label;
}

std::string_view tr_in(const InterfaceLanguage& language, std::string_view english)
{
    return lookup(catalogue_of(language), english);
}

bool tr_has(const InterfaceLanguage& language, std::string_view english)
{
    return catalogue_of(language).plain.contains(english);
}

// False for English without building or searching a catalogue.
bool tr_has(std::string_view english)
{
    return t_language != &kLanguages[0] && tr_has(*t_language, english);
}

// An entry for the exact context wins over the plain one for the same English text. The empty
// result lets a caller tell a missing entry from a translation equal to the English.
std::optional<std::string_view> tr_context(const Catalogue& catalogue, std::string_view context,
                                           std::string_view english)
{
    if (const auto found = catalogue.context.find(context_key(context, english)); found != catalogue.context.end())
        return found->second;
    if (const auto found = catalogue.plain.find(english); found != catalogue.plain.end())
        return found->second;
    return std::nullopt;
}

std::string_view tr_in_context(std::string_view context, std::string_view english)
{
    if (t_language == &kLanguages[0])
        return english;
    return tr_context(catalogue_of(*t_language), context, english).value_or(english);
}

// Fills in a single pass, so braces inside an argument's value are not expanded. With only n = 3
// given, "Page {n} of {total}" becomes "Page 3 of {total}": an unknown placeholder stays as
// written, and so does text from an unclosed brace onwards.
std::string tr_fill(std::string_view text, std::span<const FillArgument> arguments)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (true) {
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto argument = std::find_if(arguments.begin(), arguments.end(),
                                           [&](const FillArgument& a) { return a.first == name; });
        if (argument != arguments.end())
            out.append(argument->second);
        else
            out.append(text.substr(open, close - open + 1));
        at = close + 1;
    }
}

std::string tr_placeholders(std::string_view english)
{
    // An entry for the full name, such as one for "Heading 1" itself, takes precedence over the
    // numbered pattern.
    if (const std::string_view translated = tr(english); translated != english)
        return std::string(translated);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kNumbered = {{
        {"Heading ", "Heading {n}"},
        {"TOC ", "TOC {n}"},
        {"Index ", "Index {n}"},
    }};
    for (const auto& [prefix, pattern] : kNumbered) {
        if (!english.starts_with(prefix))
            continue;
        const std::string_view digits = english.substr(prefix.size());
        // Only plain digits qualify. "Heading 2" is filled into the translation of "Heading {n}",
        // while "Heading 2a" and "Heading " are returned unchanged.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::array<FillArgument, 1> arguments = {{{"n", digits}}};
        return tr_fill(tr(pattern), arguments);
    }
    return std::string(english);
}

std::string tr_with_action(std::string_view label, std::string_view action)
{
    if (action.empty())
        return std::string(tr(label));
    // The label and its placeholder are looked up as one text, so a translation can put the action
    // wherever its grammar needs it. The label "Undo" uses the key "Undo {action}". The key must
    // stay a named variable: without an entry, tr returns a view of it that tr_fill then reads.
    const std::string key = std::string(label) + " {action}";
    const std::array<FillArgument, 1> arguments = {{{"action", tr(action)}}};
    return tr_fill(tr(key), arguments);
}

std::string lowercase_for_interface(std::string_view text)
{
    if (ui_language().code != "tr")
        return base::unicode_lower(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = utf8::decode(text, at);
        const std::string_view piece = text.substr(at, decoded.length);
        at += decoded.length;
        if (!decoded.valid) {
            // Malformed bytes are kept as they are.
            out.append(piece);
        } else if (decoded.scalar == 'I') {
            out.append("\xC4\xB1");
        } else if (decoded.scalar == 0x130) {
            out.push_back('i');
        } else if (decoded.scalar < 0x80) {
            out.push_back(base::ascii_lower(static_cast<char>(decoded.scalar)));
        } else if (decoded.scalar >= 0xC0) {
            out.append(base::unicode_lower(piece));
        } else {
            out.append(piece);
        }
    }
    return out;
}

// Compares whole codes and ignores only ASCII case, so "PT-BR" is found but "de-DE" is not.
// Shortening a regional name is the work of language_for_locale.
const InterfaceLanguage* language_code_lookup(std::string_view code)
{
    for (const auto& language : kLanguages) {
        if (base::equals_ignore_ascii_case(language.code, code))
            return &language;
    }
    return nullptr;
}

// Any value that is not a language code, "auto" included, leads to the system's language.
const InterfaceLanguage& language_or_default(std::string_view code)
{
    if (const auto* found = language_code_lookup(code))
        return *found;
    return system_interface_language();
}

// Returns the table's own spelling, so "PT-BR" becomes "pt-br". No value means the setting names
// nothing known.
std::optional<std::string> normalize_language_setting(std::string_view value)
{
    if (base::equals_ignore_ascii_case(value, "auto"))
        return std::string("auto");
    if (const auto* found = language_code_lookup(value))
        return std::string(found->code);
    return std::nullopt;
}

// Reduces a locale name to codes to try, from the most specific to the least: "pt_BR.UTF-8"
// becomes "pt-br", tried before "pt". Returns null when none is in the table, as for an empty
// name.
const InterfaceLanguage* language_for_locale(std::string_view locale)
{
    std::string name = base::to_ascii_lower(locale.substr(0, locale.find_first_of("@.")));
    std::replace(name.begin(), name.end(), '_', '-');
    // These are views into name, which must not change from here on.
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t dash = name.find('-', at);
        parts.push_back(std::string_view(name).substr(at, dash == std::string::npos ? std::string::npos : dash - at));
        if (dash == std::string::npos)
            break;
        at = dash + 1;
    }
    std::vector<std::string> candidates;
    for (std::size_t n = parts.size(); n >= 1; --n) {
        std::string joined;
        for (std::size_t i = 0; i < n; ++i) {
            if (i)
                joined += '-';
            joined += parts[i];
        }
        candidates.push_back(std::move(joined));
    }
    const auto has_part = [&](std::string_view part) { return std::find(parts.begin(), parts.end(), part) != parts.end(); };
    if (parts.front() == "zh" && !has_part("hans") && !has_part("hant")) {
        const bool traditional = has_part("tw") || has_part("hk") || has_part("mo");
        // Chinese without a named script gets one from its region, placed just before the bare
        // "zh". "zh_TW" gives "zh-tw", "zh-hant", "zh", and "zh_CN" gives "zh-cn", "zh-hans",
        // "zh". The table has no plain "zh" row, so without this step neither would be found.
        candidates.insert(candidates.end() - 1, traditional ? "zh-hant" : "zh-hans");
    }
    // The C and POSIX locales count as English, so they end the search through the user's locales
    // instead of being passed over.
    if (candidates.front() == "c" || candidates.front() == "posix")
        return &kLanguages[0];
    for (const auto& candidate : candidates) {
        if (const auto* found = language_code_lookup(candidate))
            return found;
    }
    return nullptr;
}

// The first locale with a known language wins, so the caller's order is the order of preference.
// English is the answer when none matches or the list is empty.
const InterfaceLanguage& interface_language_for_locales(std::span<const std::string> locales)
{
    for (const auto& locale : locales) {
        if (const auto* found = language_for_locale(locale))
            return *found;
    }
    return kLanguages[0];
}

const InterfaceLanguage& system_interface_language()
{
    // Worked out once and kept, so later changes to the environment have no effect until the
    // program restarts.
    static const InterfaceLanguage& language = []() -> const InterfaceLanguage& {
        std::vector<std::string> locales;
        const auto add = [&](std::string_view locale) {
            // Skips empty and repeated names and keeps at most 16, which bounds the work for a
            // very long list.
            if (!locale.empty() && locales.size() < 16 &&
                std::find(locales.begin(), locales.end(), locale) == locales.end())
                locales.emplace_back(locale);
        };
        // LANGUAGE is a colon-separated list and comes before the single-valued variables. With
        // LANGUAGE "xx:sv" and LANG "de_DE.UTF-8", "xx" matches nothing and Swedish is chosen.
        if (const auto list = base::env::get_utf8("LANGUAGE")) {
            std::string_view rest = *list;
            while (!rest.empty()) {
                const std::size_t colon = rest.find(':');
                add(rest.substr(0, colon));
                rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            }
        }
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (const auto value = base::env::get_utf8(name))
                add(*value);
        }
        return interface_language_for_locales(locales);
    }();
    return language;
}

// Reorders each line into its visual runs while keeping the placeholders whole. Braces and names
// could be split between runs, so each placeholder is first swapped for a token of Latin letters
// and digits, and swapped back afterwards.
std::string arabic_display_order(std::string_view translation)
{
    std::string slot = "NorvelFormatSlot";
    // Lengthens the token's stem until the translation does not contain it, so that swapping back
    // cannot touch the translator's own words.
    while (translation.find(slot) != std::string_view::npos)
        slot += 'X';
    auto names = placeholder_names(translation);
    std::sort(names.begin(), names.end());
    // One token for each distinct name is enough, because replace_all handles all its occurrences.
    // The names are views into translation, so editing the copy in text does not disturb them.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<PlaceholderToken> tokens = placeholder_tokens(names, slot, 0);
    // A closing letter keeps token 1 from being a prefix of token 10.
    for (auto& token : tokens)
        token.token += 'X';
    std::string text(translation);
    for (const auto& token : tokens)
        replace_all(text, token.placeholder, token.token);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Runs are appended in the order visual_runs gives them, with the bytes inside each left
        // unchanged. Lines are handled one at a time so that no run crosses a line break.
        for (const auto& run : visual_runs(line, true))
            out.append(line.substr(run.begin, run.end - run.begin));
        if (end == std::string::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    for (const auto& token : tokens)
        replace_all(out, token.token, token.placeholder);
    return out;
}

// Gathers the texts whose characters a CJK font must cover. The two flags select the catalogues:
// chinese alone gives both Chinese ones, korean alone gives Korean, neither gives Japanese, and
// both together give none. The names of all languages are joined whatever the flags are.
CjkGlyphTexts cjk_glyph_texts(bool chinese, bool korean)
{
    const auto cjk_name = [](std::string_view name) {
        for (std::size_t at = 0; at < name.size();) {
            const auto decoded = utf8::decode(name, at);
            at += decoded.length;
            const char32_t c = decoded.scalar;
            // The first range runs from the CJK radicals through kana to the unified ideographs,
            // the second covers the Hangul syllables. The test on the name is needed because
            // languages such as French have the same flag values as Japanese.
            if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF))
                return true;
        }
        return false;
    };
    CjkGlyphTexts texts;
    for (const auto& language : kLanguages) {
        if (cjk_name(language.name) && language.chinese_glyphs == chinese && (language.code == "ko") == korean)
            texts.catalogues.push_back(language.catalogue_text);
        if (!texts.names.empty())
            texts.names += ' ';
        texts.names.append(language.name);
    }
    return texts;
}

}
