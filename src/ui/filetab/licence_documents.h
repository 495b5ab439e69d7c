#pragma once

// The documents of the About page's open-source licences page: every licence text the component
// catalogue holds, under its key, then one attribution notice per source of the data the Arabic
// meanings and synonyms databases were built from. The page lets the user read, select and copy
// them.

#include "ui/filetab/component_catalog.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab {

struct NoticeDocument {
    std::string title;
    std::string text;
    friend bool operator==(const NoticeDocument&, const NoticeDocument&) = default;
};

// Where a database's data came from, as the database records it.
struct DataSource {
    std::string title;
    std::string version;
    std::string licence;  // an SPDX expression
    std::string licence_url;
    std::string url;
    std::string attribution;
    std::string changes;
};

// The notice of one data source: its title, and a text giving its version, licence, address,
// attribution and changes, each line only when the database records it.
[[nodiscard]] NoticeDocument data_source_notice(const DataSource& source);
// The catalogue's licence texts in key order, then the data sources' notices in the order given.
[[nodiscard]] std::vector<NoticeDocument> licence_documents(const ComponentCatalog& catalog,
                                                            std::span<const DataSource> sources);
// Every document as its title, two line breaks and its text; the documents joined by two line breaks.
[[nodiscard]] std::string licences_copy_text(std::span<const NoticeDocument> documents);
// The documents area's height for the height left on the page: 240 points less, within 120 to 480.
[[nodiscard]] float licences_area_height(float available);

// The sources the installed synonyms database records, read once; none when it cannot be read.
[[nodiscard]] const std::vector<DataSource>& installed_data_sources();

}
