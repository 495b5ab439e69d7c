// Feeds arbitrary bytes to the package reader and the XML parser, as a file from a stranger would.

#include "docx/package/encryption.h"
#include "docx/package/package.h"
#include "docx/xml.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

void parse_and_rewrite(std::span<const std::uint8_t> bytes)
{
    using namespace calvera::docx;
    auto root = parse_xml(bytes);
    if (!root)
        return;
    (void)root->all_text();
    (void)root->find("w:t");
    // What the tree writer produces must always parse again: kept XML goes back into saved files.
    auto xml = root->to_xml();
    if (!xml.empty() && !parse_xml(xml)) {
        std::fprintf(stderr, "written XML does not parse: %s\n", parse_xml(xml).error().message().c_str());
        std::abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::docx;
    std::span<const std::uint8_t> bytes(data, size);
    if (is_encrypted_package(bytes))
        return 0;
    if (auto table = open_package(bytes)) {
        (void)read_content_types(*table);
        for (const auto& [name, part] : *table) {
            (void)read_relationships(*table, name);
            parse_and_rewrite(*part);
        }
        (void)read_relationships(*table, "");
        return 0;
    }
    parse_and_rewrite(bytes);
    return 0;
}
