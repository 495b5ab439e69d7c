/*
 * Turns licence texts and data source records into titled documents, and joins documents into one
 * text for copying. The sources come from the synonyms database in the resource folder, read on
 * the first call of installed_data_sources and held for the life of the process; the other
 * functions depend only on their arguments.
 */
#include "ui/filetab/licence_documents.h"

#include "base/log.h"
#include "base/resource_dir.h"
#include "engines/dalilex-meanings/meanings/synonyms_db.h"

#include <algorithm>
#include <filesystem>

namespace calvera::ui::filetab {

namespace {

// Beside the program, where the dictionary's lookups open it too.
constexpr std::string_view kSynonymsDatabase = "dictionaries/arabic-readings/db/synonyms.db";

}

NoticeDocument data_source_notice(const DataSource& source)
{
    std::string text;
    // An empty value drops its label too, so a source with only a version and a URL yields exactly
    // two lines.
    auto line = [&](std::string_view label, const std::string& value) {
        if (value.empty())
            return;
        text += label;
        text += value;
        text += '\n';
    };
    line("Version: ", source.version);
    line("Licence: ", source.licence);
    line("Licence text: ", source.licence_url);
    line("Source: ", source.url);
    if (!source.attribution.empty())
        text += "\n" + source.attribution + "\n";
    if (!source.changes.empty())
        text += "\nChanges: " + source.changes + "\n";
    return {source.title, std::move(text)};
}

std::vector<NoticeDocument> licence_documents(const ComponentCatalog& catalog, std::span<const DataSource> sources)
{
    std::vector<NoticeDocument> out;
    out.reserve(catalog.licence_texts.size() + sources.size());
    for (const auto& [key, text] : catalog.licence_texts)
        out.push_back({key, text});
    for (const DataSource& source : sources)
        out.push_back(data_source_notice(source));
    return out;
}

std::string licences_copy_text(std::span<const NoticeDocument> documents)
{
    std::string out;
    for (const NoticeDocument& d : documents) {
        // The first document always leaves at least its two line breaks in the output, so this
        // test puts the separator between documents even when titles and texts are empty.
        if (!out.empty())
            out += "\n\n";
        out += d.title;
        out += "\n\n";
        out += d.text;
    }
    return out;
}

// 500 left gives 260, 300 gives the least of 120, and 900 the most of 480.
float licences_area_height(float available) { return std::clamp(available - 240.0f, 120.0f, 480.0f); }

const std::vector<DataSource>& installed_data_sources()
{
    // The initialiser runs once, and its failures are kept as well: a missing folder or unreadable
    // database leaves the list empty until the program restarts.
    static const std::vector<DataSource> sources = [] {
        std::vector<DataSource> out;
        const auto folder = base::current_resource_dir();
        if (!folder)
            return out;
        const std::string path = (std::filesystem::path(*folder) / kSynonymsDatabase).string();
        auto db = dalilex::meanings::SynonymsDb::open(path);
        if (!db) {
            base::log::warn("calvera_ui::about", "data sources unreadable: " + db.error().message());
            return out;
        }
        auto listed = (*db)->sources();
        if (!listed) {
            base::log::warn("calvera_ui::about", "data sources unreadable: " + listed.error().message());
            return out;
        }
        // The values are matched to DataSource by position. Its fields are all strings, so a
        // changed order there would still compile and put values under the wrong labels.
        for (const auto& s : *listed)
            out.push_back({s.title, s.version, s.licence, s.licence_url, s.url, s.attribution, s.changes});
        return out;
    }();
    return sources;
}

}
