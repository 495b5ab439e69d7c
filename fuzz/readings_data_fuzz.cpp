#include "engines/engine-dalilex/dataset/data_set.h"
#include "engines/engine-dalilex/dataset/validation.h"

#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace calvera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Any bytes as a table of the readings data set.
    const auto rows = dalilex::dataset::parse_tsv_rows(input);
    for (const auto& row : rows) {
        for (const auto& [column, field] : row) {
            if (column.size() > input.size() || field.size() > input.size())
                std::abort();
        }
    }
    // Any JSON value has one canonical text, which reads back to the same text.
    if (auto value = json::parse(input)) {
        const std::string canonical = dalilex::dataset::canonical_json_text(*value);
        auto again = json::parse(canonical);
        if (!again || dalilex::dataset::canonical_json_text(*again) != canonical)
            std::abort();
        (void)dalilex::dataset::compute_data_hash(*value);
    }
    return 0;
}
