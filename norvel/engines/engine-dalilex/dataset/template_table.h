#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The pattern templates of the derived-forms database by their four ids, read once per database
// and process, so that the facts of a derived noun can ask which templates spell its stem.
namespace calvera::dalilex::dataset {

struct TemplateKey {
    std::optional<std::int64_t> type_id, present_id, tense_id, person_id;
    friend bool operator==(const TemplateKey&, const TemplateKey&) = default;
};

struct TemplateKeyHash {
    [[nodiscard]] std::size_t operator()(const TemplateKey& key) const noexcept;
};

struct TemplateRow {
    std::string template_bare;
    std::string stem_class;
    std::int64_t diptote = 0;
    std::string note;
    friend bool operator==(const TemplateRow&, const TemplateRow&) = default;
};

using TemplateTable = std::unordered_map<TemplateKey, std::vector<TemplateRow>, TemplateKeyHash>;

// The shared table of the database at `path`; empty, and cached as empty, for no path, a path that
// is not a regular file, or a database that cannot be read.
[[nodiscard]] std::shared_ptr<const TemplateTable> template_table(const std::optional<std::string>& path);
// The cache's key for a path: its components, without repeated or trailing separators and without
// "." components after the first.
[[nodiscard]] std::string template_path_key(std::string_view path);

[[nodiscard]] std::set<std::int64_t> distinct_diptotes(const std::vector<TemplateRow>& rows);
// Marks gone, hamza seats written as the bare hamza, alif maqsura as yeh and teh marbuta as teh.
[[nodiscard]] std::string fold_for_template(std::string_view text);
[[nodiscard]] bool template_matches_stem(const TemplateRow& row, std::string_view root, std::string_view stem_key,
                                         std::string_view second_stem_key);

}
