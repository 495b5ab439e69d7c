// Arbitrary bytes parsed by one thread and in stretches by several, cut at every few bytes: the two
// readings must give the same tree, report and error, whatever the cuts fall in.

#include "docx/xml.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

struct Reading {
    calvera::xml::Result<calvera::xml::XmlNode> tree = calvera::xml::XmlNode{};
    calvera::xml::ParseReport report;
};

Reading read(std::span<const std::uint8_t> bytes, std::size_t threads, std::size_t stretch_bytes)
{
    using namespace calvera::docx;
    static const std::array<std::span<const XmlNamespace>, 3> names = {kNamespaces, kExtraNamespaces,
                                                                       kStrictNamespaces};
    calvera::xml::ParseOptions options;
    options.threads = threads;
    options.stretch_bytes = stretch_bytes;
    Reading reading;
    reading.tree = calvera::xml::parse_xml(bytes, calvera::xml::NamespaceTables{names, names}, options, reading.report);
    return reading;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const Reading one = read(bytes, 1, 1);
    // The first byte chooses how many stretches, so that the cuts move as the input does.
    const std::size_t threads = size > 0 ? 2 + data[0] % 7 : 2;
    const Reading many = read(bytes, threads, 1);
    const bool same = one.tree.has_value() == many.tree.has_value() &&
                      (one.tree ? *one.tree == *many.tree : one.tree.error().message() == many.tree.error().message()) &&
                      one.report.elements == many.report.elements &&
                      one.report.repeated_attributes == many.report.repeated_attributes &&
                      one.report.first_repeated == many.report.first_repeated;
    if (!same)
        std::abort();
    return 0;
}
