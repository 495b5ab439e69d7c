// Every XML part of every corpus package read in stretches by several threads, cut at every few
// hundred bytes, gives the tree and report that one reading gives.

#include "fixture_files.h"

#include "docx/package/package.h"
#include "docx/xml.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace calvera::docx {
namespace {

// The tree starts as an empty node so that a Reading can exist before the parse has run; read()
// then puts the parsed tree or the error in its place.
struct Reading {
    Result<XmlNode> tree = XmlNode{};
    xml::ParseReport report;
};

Reading read(const base::Bytes& bytes, std::size_t threads, std::size_t stretch_bytes)
{
    // The same three tables fill both members of NamespaceTables, so the single reading and the
    // threaded ones look names up alike.
    const std::array<std::span<const XmlNamespace>, 3> names = {kNamespaces, kExtraNamespaces, kStrictNamespaces};
    xml::ParseOptions options;
    options.threads = threads;
    options.stretch_bytes = stretch_bytes;
    Reading reading;
    reading.tree = xml::parse_xml(std::span<const std::uint8_t>(bytes->data(), bytes->size()),
                                  xml::NamespaceTables{names, names}, options, reading.report);
    return reading;
}

TEST(XmlStretchesCorpus, EveryPartReadsInStretchesAsInOneReading)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "no corpus beside the checkout";
    std::size_t joined = 0;
    for (const auto& path : corpus::corpus_docx_files(*dir)) {
        auto bytes = corpus::read_file(path);
        if (!bytes)
            continue;
        auto package = open_package(*bytes);
        if (!package)
            continue;
        for (const auto& [name, part] : *package) {
            if (!name.ends_with(".xml") && !name.ends_with(".rels"))
                continue;
            SCOPED_TRACE(path.filename().string() + " " + name);
            // One thread gives the reading that the others are held against.
            const Reading one = read(part, 1, 1);
            for (std::size_t threads : {3, 8}) {
                // A 64th of the part makes about 64 stretches whatever its size: 64,000 bytes are
                // cut every 1,000. A part under 64 bytes would give 0, so the size is held at 1 or
                // more.
                const Reading many = read(part, threads, std::max<std::size_t>(part->size() / 64, 1));
                // A mismatch ends the test here, because the branches below take the value, or the
                // error, from both readings.
                ASSERT_EQ(one.tree.has_value(), many.tree.has_value());
                if (one.tree) {
                    EXPECT_TRUE(*one.tree == *many.tree);
                } else {
                    EXPECT_EQ(one.tree.error().message(), many.tree.error().message());
                }
                EXPECT_EQ(one.report.elements, many.report.elements);
                EXPECT_EQ(one.report.repeated_attributes, many.report.repeated_attributes);
                EXPECT_EQ(one.report.first_repeated, many.report.first_repeated);
                // Adds up over both thread counts, so a cut that joins in each of them counts
                // twice.
                joined += many.report.joined_stretches;
            }
        }
    }
    // The corpus's parts are cut where real documents put their markup: most cuts must join.
    EXPECT_GT(joined, 100u);
}

}
}
