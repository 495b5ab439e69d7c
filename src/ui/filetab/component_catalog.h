#pragma once

// The component catalogue the About page shows: every part the program ships with or runs on, its
// version, size, licence and reference, and the texts of the licence files. The rows are our own
// data, compiled in; what belongs to the installed system (the version of a Debian package, its
// size, its copyright file) is read from the system when the catalogue is first used, so the page
// tells what this machine runs, and no third-party licence text is copied into the program.

#include "json/value.h"

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab {

struct Component {
    std::string name;  // English; the row's identity in ties and in the catalogue document
    std::string name_ar;
    std::string availability;  // "shipped", "embedded", "optional"; anything else stays out of the table
    std::string kind;
    std::string version;
    std::optional<std::uint64_t> size_bytes;
    std::string release_date;  // 2026-05-05
    std::string licence;       // an SPDX expression
    std::string licence_label;
    std::string licence_label_ar;
    std::string link;
    std::string reference;
    std::string reference_ar;
    std::string reference_url;
    std::vector<std::string> licence_files;  // keys into the licence texts, in display order
    std::map<std::string, std::string, std::less<>> unknown_reasons;  // by the member that is unknown
    std::string package;  // the Debian package that installs it, where one does
    bool operator==(const Component&) const = default;
};

struct ComponentCatalog {
    std::vector<Component> components;
    std::vector<Component> display_components;  // when not empty, the rows the table shows
    std::map<std::string, std::string, std::less<>> licence_texts;
};

using CatalogResult = tl::expected<ComponentCatalog, std::string>;

// The catalogue text alone: one JSON object, nothing but white space after it. Fails on a missing
// "components", a row without one of its required members, or a member of the wrong type.
[[nodiscard]] CatalogResult read_component_catalog_json(std::string_view text);

// Where the installed system describes its packages.
struct SystemPackages {
    std::string doc_root = "/usr/share/doc";             // <package>/copyright below it
    std::string status_file = "/var/lib/dpkg/status";    // versions and installed sizes
    std::string common_licences = "/usr/share/common-licenses";
};

// A licence text the program carries itself: its key and its text.
struct LicenceDocument {
    std::string_view key;
    std::string_view text;
};

// The whole load: the catalogue, then what the system says of each row's package (a version and
// size the row leaves open, the "<package>/copyright" texts the rows list), our own licence text
// and the documents given, and last the licence texts by key (a JSON object of texts), which
// decide every key they hold. Either text not reading fails the load.
[[nodiscard]] CatalogResult load_component_catalog(std::string_view catalog_text, std::string_view licence_texts_text,
                                                   std::span<const LicenceDocument> documents,
                                                   const SystemPackages& system);

// The program's catalogue, loaded on first use and kept for the life of the process.
[[nodiscard]] const CatalogResult& component_catalog();
// The same catalogue text as a generic value, for the members the record does not keep; null when
// it does not read.
[[nodiscard]] const json::Value& component_catalog_document();
// The compiled-in texts.
[[nodiscard]] std::string_view builtin_catalog_text();
[[nodiscard]] std::string_view builtin_licence_texts_text();
// The licence texts of what the program embeds (its splash faces).
[[nodiscard]] std::span<const LicenceDocument> builtin_licence_documents();

// The table's columns, by the index the view keeps as its sort column.
inline constexpr std::size_t kComponentColumns = 8;
[[nodiscard]] std::string_view component_column_title(std::size_t column);  // English

struct ComponentsViewState {
    std::string query;
    std::optional<std::string> selected_licence;  // the licence file whose window is open
    std::size_t sort_column = 0;
    bool descending = false;
};

// A cell as the current interface language shows it.
[[nodiscard]] std::string component_cell_text(const Component& row, std::size_t column);
// Less than zero, zero or more: by the column, then by English name.
[[nodiscard]] int compare_components(const Component& a, const Component& b, std::size_t column);
// The rows the table shows, in order; `filter` applies the view's query.
[[nodiscard]] std::vector<const Component*> component_rows(const ComponentCatalog& catalog,
                                                           const ComponentsViewState& view, bool filter);
// Line feeds, tabs and carriage returns become spaces, so a cell stays one field.
[[nodiscard]] std::string tsv_cell(std::string_view text);
// What "Copy all" copies: a header and every component, the table's filters aside, in the view's
// order, each with its source and its whole record from the catalogue document.
[[nodiscard]] std::string components_tsv(const ComponentCatalog& catalog, const json::Value& document,
                                         const ComponentsViewState& view);
// The licence files the licence window shows for `key`: those of the first row in name order that
// lists it, else the key alone.
[[nodiscard]] std::vector<std::string> licence_window_files(const ComponentCatalog& catalog, std::string_view key);

// 0-9 as Arabic-Indic digits.
[[nodiscard]] std::string to_arabic_indic_digits(std::string_view text);

}
