// Writes the header that pins the Arabic readings data set built with the program, by its data
// digest: the digest the dictionary adapter computes when it opens a delivery, taken here over the
// delivery this build makes, so that the two are the same computation and cannot drift apart.
//   cv_grammar_write_readings_pin DELIVERY HEADER
// DELIVERY is the folder that holds "db" and "data"; HEADER is rewritten only when its text changes,
// so that an unchanged data set does not rebuild the tester.
#include "engines/engine-dalilex/dataset/data_set.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    namespace ds = calvera::dalilex::dataset;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DELIVERY HEADER\n", argv[0]);
        return 2;
    }
    const fs::path db = fs::path(argv[1]) / "db";
    // The same files and sources the adapter names when it opens the delivery's "db" folder.
    ds::DictionaryEngineConfig config;
    config.verbs_db = (db / "verbs.db").string();
    config.sources = {"arabize", "rule-draft"};
    config.derived_db = (db / "derived.db").string();
    config.nouns_db = (db / "nouns.db").string();
    auto manifest = ds::validate_readings_data_set(config, {.skip_names = true});
    if (!manifest) {
        std::fprintf(stderr, "the readings data set cannot be pinned: %s\n", manifest.error().message().c_str());
        return 1;
    }
    const calvera::json::Value* digest = manifest->get("data_hash");
    if (!digest || !digest->is_string() || digest->str().size() != 64) {
        std::fprintf(stderr, "the readings data set's manifest has no data digest\n");
        return 1;
    }
    const std::string text = "#pragma once\n\n#include <string_view>\n\n"
                             "// The data digest of the Arabic readings data set built with this program.\n"
                             "inline constexpr std::string_view kTesterReadingsDataHash = \"" +
                             std::string(digest->str()) + "\";\n";
    {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in && old == text)
            return 0;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
