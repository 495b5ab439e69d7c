/*
 * Builds the list of components the program uses and turns it into table cells, sorted and
 * filtered rows, and tab-separated text. Loading parses the catalogue JSON into Component rows,
 * fills gaps in version and size from the system's package status file, then collects a text for
 * each licence key from several sources in a fixed order of precedence. The catalogue and its raw
 * JSON document are each made once and kept for the life of the process. Cell texts follow the
 * interface language at the time of the call, and sorting and searching work largely on those same
 * texts, so what the user sees is what is matched.
 */
#include "ui/filetab/component_catalog.h"

#include "base/case_map.h"
#include "base/files.h"
#include "base/try.h"
#include "base/utf8.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace calvera::ui::filetab {

namespace {

// A copyright file larger than this is not a licence notice but something else; the largest in
// Debian's archive is under 1 MB.
constexpr std::uint64_t kCopyrightFileLimit = 4'194'304;
// The package status file of a full desktop system is a few MB.
constexpr std::uint64_t kStatusFileLimit = 67'108'864;

constexpr std::string_view kCopyrightSuffix = "/copyright";
constexpr std::string_view kCommonLicencesPrefix = "common-licenses/";
// A diacritization model's folder carries its digest between these; its licence is Apache 2.0.
constexpr std::string_view kModelLicencePrefix = "dictionaries/arabic-tashkeel/catt/";
constexpr std::string_view kModelLicenceSuffix = "/LICENSE";

using Error = std::string;

tl::unexpected<Error> fail(std::string text) { return tl::make_unexpected(std::move(text)); }

// The record's members: how each is read, in one table.
enum class Rule : std::uint8_t { Required, Optional };
enum class Shape : std::uint8_t { Text, Size, TextList, TextMap };
// `text` names the member that a Text field fills, and read_field uses it without a check, so each
// Text row needs one. The other shapes leave it null and write to a member fixed in read_field.
struct Field {
    std::string_view key;
    Rule rule;
    Shape shape;
    std::string Component::*text = nullptr;
};
// Required means only that the key is present: an empty text passes, and for "version" it is what
// lets fill_from_system supply the installed one. Keys not listed here are ignored by the reader;
// "source", for instance, is taken from the raw document when the table is exported.
const Field kFields[] = {
    {"name", Rule::Required, Shape::Text, &Component::name},
    {"name_ar", Rule::Optional, Shape::Text, &Component::name_ar},
    {"availability", Rule::Optional, Shape::Text, &Component::availability},
    {"kind", Rule::Required, Shape::Text, &Component::kind},
    {"version", Rule::Required, Shape::Text, &Component::version},
    {"size_bytes", Rule::Optional, Shape::Size},
    {"release_date", Rule::Optional, Shape::Text, &Component::release_date},
    {"licence", Rule::Required, Shape::Text, &Component::licence},
    {"licence_label", Rule::Optional, Shape::Text, &Component::licence_label},
    {"licence_label_ar", Rule::Optional, Shape::Text, &Component::licence_label_ar},
    {"link", Rule::Required, Shape::Text, &Component::link},
    {"reference", Rule::Required, Shape::Text, &Component::reference},
    {"reference_ar", Rule::Optional, Shape::Text, &Component::reference_ar},
    {"reference_url", Rule::Optional, Shape::Text, &Component::reference_url},
    {"licence_files", Rule::Optional, Shape::TextList},
    {"unknown_reasons", Rule::Optional, Shape::TextMap},
    {"package", Rule::Optional, Shape::Text, &Component::package},
};

// Stores one JSON member in the row according to its shape, or fails with a message that names the
// component and the key. After a failure in the middle of a list or map the row is half filled,
// and read_component drops it.
[[nodiscard]] tl::expected<void, Error> read_field(const Field& field, const json::Value& value, Component& row)
{
    const std::string where = "component \"" + row.name + "\": \"" + std::string(field.key) + "\"";
    switch (field.shape) {
    case Shape::Text:
        if (!value.is_string())
            return fail(where + " is not a text");
        row.*field.text = std::string(value.str());
        return {};
    case Shape::Size:
        // Null says the size is unknown, as leaving it out does.
        if (value.is_null())
            return {};
        if (!value.is_u64())
            return fail(where + " is not a whole number of bytes");
        row.size_bytes = value.u64();
        return {};
    case Shape::TextList: {
        const json::Array* list = value.as_array();
        if (!list)
            return fail(where + " is not a list");
        for (const json::Value& item : *list) {
            if (!item.is_string())
                return fail(where + " holds a value that is not a text");
            row.licence_files.emplace_back(item.str());
        }
        return {};
    }
    case Shape::TextMap: {
        const json::Object* map = value.as_object();
        if (!map)
            return fail(where + " is not an object");
        for (const json::Member& m : map->members()) {
            if (!m.value.is_string())
                return fail(where + " holds a value that is not a text");
            row.unknown_reasons.insert_or_assign(std::string(m.key), std::string(m.value.str()));
        }
        return {};
    }
    }
    return {};
}

// Walks kFields rather than the JSON members, so a missing required key is noticed and the order
// of keys in the catalogue does not matter.
[[nodiscard]] tl::expected<Component, Error> read_component(const json::Value& value)
{
    if (!value.is_object())
        return fail("a component is not an object");
    Component row;
    // The name first, so that every later complaint can say which row it is about.
    if (const json::Value* name = value.get("name"); name && name->is_string())
        row.name = std::string(name->str());
    for (const Field& field : kFields) {
        const json::Value* member = value.get(field.key);
        if (!member) {
            if (field.rule == Rule::Required)
                return fail("component \"" + row.name + "\" has no \"" + std::string(field.key) + "\"");
            continue;
        }
        if (auto read = read_field(field, *member, row); !read)
            return tl::make_unexpected(read.error());
    }
    return row;
}

// The first faulty component fails the whole list, so a caller never gets a shortened one.
[[nodiscard]] tl::expected<std::vector<Component>, Error> read_components(const json::Value& value, std::string_view key)
{
    const json::Array* list = value.as_array();
    if (!list)
        return fail("\"" + std::string(key) + "\" is not a list");
    std::vector<Component> rows;
    rows.reserve(list->size());
    for (const json::Value& item : *list) {
        auto row = read_component(item);
        if (!row)
            return tl::make_unexpected(row.error());
        rows.push_back(std::move(*row));
    }
    return rows;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A file that cannot be read gives no value rather than an error, so a licence file absent from
// this system leaves its key without a text and does not stop the catalogue.
std::optional<std::string> read_text_file(const std::string& path, std::uint64_t limit)
{
    auto bytes = base::read_file_limited(path, limit, "licence file");
    if (!bytes)
        return std::nullopt;
    return base::utf8::decode_lossy(text_of(*bytes));
}

// Debian's package names: lower-case letters, digits and "+-.", starting with a letter or digit.
// Anything else in a key is not looked up, so a key can never walk out of the documentation folder.
bool is_package_name(std::string_view name)
{
    if (name.size() < 2 || name.size() > 100)
        return false;
    // The first character rules out ".." and the set below has no slash, so the name stays one
    // folder of its own.
    if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

struct InstalledPackage {
    std::string version;
    std::optional<std::uint64_t> installed_kib;
};

// The installed packages of the status file, by name. A package of several architectures counts
// once, by its first installed record.
std::map<std::string, InstalledPackage, std::less<>> read_status_file(const std::string& path)
{
    // An unreadable status file returns this map empty, and every package then counts as not
    // installed.
    std::map<std::string, InstalledPackage, std::less<>> out;
    auto bytes = base::read_file_limited(path, kStatusFileLimit, "package status file");
    if (!bytes)
        return out;
    const std::string text = text_of(*bytes);
    std::string package, version, status;
    std::optional<std::uint64_t> kib;
    // Closes one record: keeps it if it is an installed package not seen before, then clears the
    // fields so that nothing leaks into the next record.
    auto finish = [&] {
        // The space before "installed" matters: "install ok installed" passes, while "install ok
        // not-installed" and "deinstall ok config-files" do not.
        if (!package.empty() && status.ends_with(" installed") && !out.contains(package))
            out.emplace(package, InstalledPackage{version, kib});
        package.clear();
        version.clear();
        status.clear();
        kib.reset();
    };
    std::size_t at = 0;
    while (at <= text.size()) {
        // Without a further newline the line runs to the end of the text; min turns npos into the
        // text's size, which the tests below take as the sign to stop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            finish();
            if (end == text.size())
                break;
            continue;
        }
        auto value_of = [&](std::string_view field) -> std::optional<std::string_view> {
            // The colon must follow the field name at once, so "Package-Type: x" is not taken for
            // "Package". Continuation lines start with a space and match no field.
            if (!line.starts_with(field) || line.size() <= field.size() || line[field.size()] != ':')
                return std::nullopt;
            return base::trim_whitespace(line.substr(field.size() + 1));
        };
        if (auto v = value_of("Package"))
            package = std::string(*v);
        else if (auto v = value_of("Version"))
            version = std::string(*v);
        else if (auto v = value_of("Status"))
            status = std::string(*v);
        else if (auto v = value_of("Installed-Size")) {
            std::uint64_t n = 0;
            bool digits = !v->empty();
            for (const char c : *v) {
                // Above this bound, n * 10 + 9 could pass the 64-bit maximum; such a number is
                // dropped like one with a letter in it, and the size stays unknown.
                if (c < '0' || c > '9' || n > (UINT64_MAX - 9) / 10) {
                    digits = false;
                    break;
                }
                n = n * 10 + static_cast<std::uint64_t>(c - '0');
            }
            if (digits)
                kib = n;
        }
        // The last record may end without a blank line, so it is closed here.
        if (end == text.size()) {
            finish();
            break;
        }
    }
    return out;
}

// Our own licence, the one text of the catalogue that is ours to ship.
constexpr std::string_view kOwnLicence =
    "Norvel Calvera\n"
    "Copyright (c) 2026 Norvel. All rights reserved.\n"
    "\n"
    "Norvel Calvera and the Arabic language engines are the property of Norvel and are licensed, not\n"
    "sold, to you for use on your own computers.\n"
    "\n"
    "The program runs on open-source components that your system installs: their licences are the\n"
    "copyright files those packages install, shown beside each component on the Components page.\n";

// The catalogue's own version and size win; the system only fills what they leave open. Rows
// without a package name are not touched.
void fill_from_system(std::vector<Component>& rows, const std::map<std::string, InstalledPackage, std::less<>>& installed)
{
    for (Component& row : rows) {
        if (row.package.empty())
            continue;
        const auto it = installed.find(row.package);
        if (it == installed.end()) {
            // try_emplace keeps a reason the catalogue already gives for the missing version.
            if (row.version.empty())
                row.unknown_reasons.try_emplace("version", "The package is not installed on this system.");
            continue;
        }
        if (row.version.empty())
            row.version = it->second.version;
        // A development package's size is that of its headers, not of the library the program
        // loads, so only the size of a package that is the component itself is shown.
        if (!row.size_bytes && it->second.installed_kib && !row.package.ends_with("-dev"))
            row.size_bytes = *it->second.installed_kib * 1024;
    }
}

}

// Reads the text alone, without touching the system. "components" is required;
// "display_components" and "licence_texts" may be left out, but fail the whole catalogue when
// present in a wrong shape. TRY hands an error straight to the caller.
CatalogResult read_component_catalog_json(std::string_view text)
{
    auto value = json::parse(text);
    if (!value)
        return fail(value.error().message());
    if (!value->is_object())
        return fail("the catalogue is not an object");
    ComponentCatalog catalog;
    const json::Value* components = value->get("components");
    if (!components)
        return fail("the catalogue has no \"components\"");
    catalog.components = TRY(read_components(*components, "components"));
    if (const json::Value* display = value->get("display_components"))
        catalog.display_components = TRY(read_components(*display, "display_components"));
    if (const json::Value* texts = value->get("licence_texts")) {
        const json::Object* map = texts->as_object();
        if (!map)
            return fail("\"licence_texts\" is not an object");
        for (const json::Member& m : map->members()) {
            if (!m.value.is_string())
                return fail("\"licence_texts\" holds a value that is not a text");
            catalog.licence_texts.insert_or_assign(std::string(m.key), std::string(m.value.str()));
        }
    }
    return catalog;
}

CatalogResult load_component_catalog(std::string_view catalog_text, std::string_view licence_texts_text,
                                     std::span<const LicenceDocument> documents, const SystemPackages& system)
{
    ComponentCatalog catalog = TRY(read_component_catalog_json(catalog_text));
    const auto installed = read_status_file(system.status_file);
    fill_from_system(catalog.components, installed);
    fill_from_system(catalog.display_components, installed);

    // Later sources overwrite earlier ones: the catalogue's own texts, our licence, the documents
    // passed in and, at the end, the licence texts file. System files come between the last two
    // but only fill keys that still have no text.
    auto& texts = catalog.licence_texts;
    texts.insert_or_assign("LICENCES.md", std::string(kOwnLicence));
    for (const LicenceDocument& document : documents)
        texts.insert_or_assign(std::string(document.key), std::string(document.text));
    // The outer optional says whether the file has been tried, the inner one whether it could be
    // read. Several models may share this text, and the file is read once at most, even when
    // reading fails.
    std::optional<std::optional<std::string>> apache;
    auto apache_text = [&]() -> const std::optional<std::string>& {
        if (!apache)
            apache = read_text_file(system.common_licences + "/Apache-2.0", kCopyrightFileLimit);
        return *apache;
    };
    for (const auto* rows : {&catalog.components, &catalog.display_components}) {
        for (const Component& row : *rows) {
            for (const std::string& key : row.licence_files) {
                if (texts.contains(key))
                    continue;
                std::optional<std::string> text;
                if (key.ends_with(kCopyrightSuffix)) {
                    const std::string_view package = std::string_view(key).substr(0, key.size() - kCopyrightSuffix.size());
                    if (is_package_name(package))
                        text = read_text_file(system.doc_root + "/" + std::string(package) + "/copyright",
                                              kCopyrightFileLimit);
                } else if (key.starts_with(kCommonLicencesPrefix)) {
                    const std::string_view name = std::string_view(key).substr(kCommonLicencesPrefix.size());
                    // Names here have capitals, as in "GPL-3", so the check sees a lower-case
                    // copy, while the path keeps the original spelling.
                    if (is_package_name(base::to_ascii_lower(name)))
                        text = read_text_file(system.common_licences + "/" + std::string(name), kCopyrightFileLimit);
                } else if (key.starts_with(kModelLicencePrefix) && key.ends_with(kModelLicenceSuffix) &&
                           key.size() > kModelLicencePrefix.size() + kModelLicenceSuffix.size()) {
                    // The prefix ends and the suffix starts with a slash, so a key with no folder
                    // between could match both by sharing it; the length test above rules that
                    // out. The folder name is not used in a path: the text always comes from the
                    // common Apache file.
                    text = apache_text();
                }
                if (text)
                    texts.emplace(key, std::move(*text));
            }
        }
    }

    // Parsed last so that its texts overwrite all others. A fault here fails the whole load, even
    // though the components were read well.
    auto by_key = json::parse(licence_texts_text);
    if (!by_key)
        return fail(by_key.error().message());
    const json::Object* members = by_key->as_object();
    if (!members)
        return fail("the licence texts are not an object");
    for (const json::Member& m : members->members()) {
        if (!m.value.is_string())
            return fail("a licence text is not a text");
        texts.insert_or_assign(std::string(m.key), std::string(m.value.str()));
    }
    return catalog;
}

const CatalogResult& component_catalog()
{
    // Built on the first call, and C++ makes other threads wait until it is done. An error is kept
    // as well, and a package installed later does not show until the program starts again.
    static const CatalogResult catalog =
        load_component_catalog(builtin_catalog_text(), builtin_licence_texts_text(),
                                                          builtin_licence_documents(), SystemPackages{});
    return catalog;
}

const json::Value& component_catalog_document()
{
    // The raw JSON keeps members that Component has no place for, which components_tsv exports. If
    // parsing fails, the default value is kept and document_row finds nothing in it.
    static const json::Value document = [] {
        auto value = json::parse(builtin_catalog_text());
        return value ? std::move(*value) : json::Value();
    }();
    return document;
}

std::string_view component_column_title(std::size_t column)
{
    // The order must match the cases of component_cell_text and the column numbers in
    // compare_components, where 3 is the size and 4 the release date.
    static constexpr std::array<std::string_view, kComponentColumns> kTitles = {
        tr_noop("Component name"), tr_noop("Kind"),    tr_noop("Version"), tr_noop("Size"),
        tr_noop("Release date"),   tr_noop("Licence"), tr_noop("Link"),    tr_noop("Reference"),
    };
    return column < kTitles.size() ? kTitles[column] : std::string_view();
}

std::string to_arabic_indic_digits(std::string_view text)
{
    std::string out;
    // Each Arabic-Indic digit takes two bytes in UTF-8, so twice the length is enough even for a
    // text of digits only.
    out.reserve(text.size() * 2);
    for (const char c : text) {
        // '7' becomes U+0667. Bytes of multi-byte characters lie outside '0' to '9' and are copied
        // as they are.
        if (c >= '0' && c <= '9')
            base::utf8::append(out, static_cast<char32_t>(0x0660 + (c - '0')));
        else
            out += c;
    }
    return out;
}

namespace {

// The kinds a row may have, so that each is found and translated.
constexpr std::string_view kKinds[] = {tr_noop("engine"),  tr_noop("dictionary"), tr_noop("font"),
                                       tr_noop("language data"), tr_noop("library"), tr_noop("runtime")};

std::string not_recorded() { return std::string(tr_for_direction("Not recorded")); }

// Arabic is used only in the Arabic interface and only when present; otherwise the English text
// stands in, and the "Not recorded" words come last.
std::string localized_or_not_recorded(const std::string& english, const std::string& arabic)
{
    if (ui_language().code == "ar" && !arabic.empty())
        return arabic;
    if (!english.empty())
        return english;
    return not_recorded();
}

std::string kind_text(std::string_view kind)
{
    if (kind.empty())
        return {};
    for (const std::string_view known : kKinds) {
        if (known == kind)
            return std::string(tr_for_direction(known));
    }
    // A kind that is not in kKinds is shown untranslated, as stored.
    return std::string(kind);
}

std::string size_text(const Component& row)
{
    // The availability words stand in only for an unknown size; an optional component with a known
    // size shows the number.
    if (!row.size_bytes) {
        if (row.availability == "optional")
            return std::string(tr_for_direction("Optional"));
        if (row.availability == "embedded")
            return std::string(tr_for_direction("Built in"));
        return not_recorded();
    }
    const std::uint64_t n = *row.size_bytes;
    std::array<char, 48> buffer{};
    // Decimal units, as the package tools show them: 1 KB is 1000 bytes.
    if (n <= 999'999)
        std::snprintf(buffer.data(), buffer.size(), "%.2f KB", static_cast<double>(n) / 1000.0);
    else
        std::snprintf(buffer.data(), buffer.size(), "%.2f MB", static_cast<double>(n) / 1'000'000.0);
    return buffer.data();
}

struct Date {
    int year = 0, month = 0, day = 0;
};

// Year-month-day with four, two and two digits, and a day the month has.
std::optional<Date> read_date(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Reads fixed positions, which the length test above keeps in range. A sign or a space makes
    // it fail, unlike the usual number parsers.
    auto number = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    const auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not; so "2024-02-29" is accepted and "2023-02-29"
    // refused.
    const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    const int days = kDays[*m - 1] + (*m == 2 && leap ? 1 : 0);
    if (*d > days)
        return std::nullopt;
    return Date{*y, *m, *d};
}

// A stored date that read_date refuses, an empty one included, is shown as not recorded rather
// than in its raw form.
std::string date_text(std::string_view stored)
{
    const auto date = read_date(stored);
    if (!date)
        return not_recorded();
    const std::string_view language = ui_language().code;
    // Codes are compared whole, so a language that is not listed here takes the day/month/year
    // form at the end.
    auto one_of = [&](std::initializer_list<std::string_view> codes) {
        return std::find(codes.begin(), codes.end(), language) != codes.end();
    };
    std::array<char, 32> buffer{};
    // 2024-03-05 gives "03/05/2024" in English, "2024. 03. 05." in Korean, "05.03.2024" in German
    // and "05/03/2024" by the last branch, whose digits are then replaced for Arabic.
    if (language == "en")
        std::snprintf(buffer.data(), buffer.size(), "%02d/%02d/%04d", date->month, date->day, date->year);
    else if (one_of({"ja", "zh-hans", "zh-hant"}))
        std::snprintf(buffer.data(), buffer.size(), "%04d/%02d/%02d", date->year, date->month, date->day);
    else if (one_of({"ko", "hu"}))
        std::snprintf(buffer.data(), buffer.size(), "%04d. %02d. %02d.", date->year, date->month, date->day);
    else if (one_of({"de", "ru", "uk", "bg", "cs", "et", "hr", "sr", "pl", "tr", "sr-latn"}))
        std::snprintf(buffer.data(), buffer.size(), "%02d.%02d.%04d", date->day, date->month, date->year);
    else if (language == "sv")
        std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d", date->year, date->month, date->day);
    else
        std::snprintf(buffer.data(), buffer.size(), "%02d/%02d/%04d", date->day, date->month, date->year);
    return language == "ar" ? to_arabic_indic_digits(buffer.data()) : std::string(buffer.data());
}

std::string licence_text(const Component& row)
{
    // The readable label goes before the licence expression. Without an English label the Arabic
    // one is not looked at.
    if (!row.licence_label.empty())
        return localized_or_not_recorded(row.licence_label, row.licence_label_ar);
    if (row.licence.find("LicenseRef-Norvel") != std::string::npos)
        return "Norvel";
    return row.licence.empty() ? not_recorded() : row.licence;
}

// An availability word outside this list hides the row from component_rows, though components_tsv
// still exports it.
bool shown_availability(std::string_view availability)
{
    return availability.empty() || availability == "shipped" || availability == "embedded" ||
           availability == "optional";
}

// Compares bytes, which for UTF-8 is the order of code points, not a language's alphabetical
// order; callers fold the case first where it should not count.
int three_way(std::string_view a, std::string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void sort_rows(std::vector<const Component*>& rows, const ComponentsViewState& view)
{
    // Descending tests c > 0 instead of negating c < 0, because equal rows must compare false both
    // ways for the sort to be valid. The name that breaks ties inside compare_components is
    // reversed with it.
    std::stable_sort(rows.begin(), rows.end(), [&](const Component* a, const Component* b) {
        const int c = compare_components(*a, *b, view.sort_column);
        return view.descending ? c > 0 : c < 0;
    });
}

// The first object of the document's `list` whose "name" is the row's.
const json::Value* document_row(const json::Value& document, std::string_view list, std::string_view name)
{
    if (!document.is_object())
        return nullptr;
    const json::Value* rows = document.get(list);
    if (!rows || !rows->as_array())
        return nullptr;
    for (const json::Value& item : *rows->as_array()) {
        const json::Value* n = item.get("name");
        if (n && n->is_string() && n->str() == name)
            return &item;
    }
    return nullptr;
}

}

// The one place that decides what a cell shows; the search, most column sorts and the export all
// go through it. A column past the last gives an empty text.
std::string component_cell_text(const Component& row, std::size_t column)
{
    switch (column) {
    case 0: return localized_or_not_recorded(row.name, row.name_ar);
    case 1: return kind_text(row.kind);
    case 2: return row.version.empty() ? not_recorded() : row.version;
    case 3: return size_text(row);
    case 4: return date_text(row.release_date);
    case 5: return licence_text(row);
    case 6: return row.link.empty() ? not_recorded() : row.link;
    case 7: return localized_or_not_recorded(row.reference, row.reference_ar);
    default: return {};
    }
}

int compare_components(const Component& a, const Component& b, std::size_t column)
{
    int c = 0;
    // Sizes are compared as numbers, since as texts "9.00 KB" would come after "10.00 MB". An
    // unknown size counts as smaller than any known one, and two unknown ones fall through to the
    // name.
    if (column == 3) {
        if (a.size_bytes.has_value() != b.size_bytes.has_value())
            c = a.size_bytes ? 1 : -1;
        else if (a.size_bytes)
            c = *a.size_bytes < *b.size_bytes ? -1 : *a.size_bytes > *b.size_bytes ? 1 : 0;
    } else if (column == 4) {
        // Stored dates are ISO, so bytes order them by date and an empty one first.
        c = three_way(a.release_date, b.release_date);
    } else {
        // These columns are ordered by the text shown, so changing the interface language can
        // change the order.
        const std::string_view language = ui_language().code;
        c = three_way(base::search_fold_case(component_cell_text(a, column), language),
                      base::search_fold_case(component_cell_text(b, column), language));
    }
    // Ties go to the stored name, not the Arabic one, so rows alike in the column keep a steady
    // order in every language.
    return c != 0 ? c : three_way(a.name, b.name);
}

std::vector<const Component*> component_rows(const ComponentCatalog& catalog, const ComponentsViewState& view,
                                             bool filter)
{
    // The result points into `catalog`, which must outlive it and keep its component lists
    // unchanged. Without `filter` the query is ignored, but hidden rows are still left out and the
    // sort still applies.
    const std::string_view language = ui_language().code;
    const std::string query = base::search_fold_case(base::trim_whitespace(view.query), language);
    // A display list replaces the full list altogether; the two are not merged.
    const std::vector<Component>& source =
        catalog.display_components.empty() ? catalog.components : catalog.display_components;
    std::vector<const Component*> rows;
    for (const Component& row : source) {
        if (!shown_availability(row.availability))
            continue;
        if (filter && !query.empty()) {
            bool found = false;
            // A match in one column is enough. The query is looked for in the text as shown, so in
            // English a release date is found by "03/05/2024", not by its stored form.
            for (std::size_t column = 0; column < kComponentColumns && !found; ++column)
                found = base::search_fold_case(component_cell_text(row, column), language).find(query) != std::string::npos;
            if (!found)
                continue;
        }
        rows.push_back(&row);
    }
    sort_rows(rows, view);
    return rows;
}

// Tabs and line breaks inside a cell would shift columns or split the row, so each becomes one
// space.
std::string tsv_cell(std::string_view text)
{
    std::string out(text);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; }, ' ');
    return out;
}

std::string components_tsv(const ComponentCatalog& catalog, const json::Value& document, const ComponentsViewState& view)
{
    std::string out;
    for (std::size_t column = 0; column < kComponentColumns; ++column) {
        if (column)
            out += '\t';
        out += tsv_cell(tr_for_direction(component_column_title(column)));
    }
    // The two extra headings are fixed English, unlike the translated column titles before them.
    out += "\tSource\tDetail JSON\n";
    std::vector<const Component*> rows;
    // The export takes the full component list, ignoring the query, the availability and the
    // display list; of the view only the sort order counts.
    for (const Component& row : catalog.components)
        rows.push_back(&row);
    sort_rows(rows, view);
    for (const Component* row : rows) {
        for (std::size_t column = 0; column < kComponentColumns; ++column) {
            if (column)
                out += '\t';
            out += tsv_cell(component_cell_text(*row, column));
        }
        std::string source, detail;
        // A row without its object in the document leaves both extra cells empty, but their tabs
        // are still written, so all lines have the same number of cells.
        if (const json::Value* object = document_row(document, "components", row->name)) {
            const json::Value* s = object->get("source");
            if (!s)
                s = object->get("sources");
            if (s)
                source = s->is_string() ? std::string(s->str()) : s->to_compact();
            detail = object->to_compact();
        }
        out += '\t' + tsv_cell(source) + '\t' + tsv_cell(detail) + '\n';
    }
    return out;
}

// Finds which licence files belong together for a window opened on `key`: the whole list of the
// first shown component that names it, in the order of a default view.
std::vector<std::string> licence_window_files(const ComponentCatalog& catalog, std::string_view key)
{
    for (const Component* row : component_rows(catalog, ComponentsViewState{}, false)) {
        if (std::find(row->licence_files.begin(), row->licence_files.end(), key) != row->licence_files.end())
            return row->licence_files;
    }
    // A key that no shown component lists still gives a window with that one file.
    return {std::string(key)};
}

}
