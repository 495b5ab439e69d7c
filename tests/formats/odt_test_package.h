#pragma once

// Packages zipped inside the tests, so that each case shows the XML it reads.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace calvera::formats::odt::testing {

struct PackageEntry {
    std::string name;
    std::string bytes;
};

// The entries in order, all deflated.
[[nodiscard]] std::vector<std::uint8_t> zip_entries(const std::vector<PackageEntry>& entries);
// The entries of a package, in archive order, inflated.
[[nodiscard]] std::vector<PackageEntry> unzip_entries(const std::vector<std::uint8_t>& package);

inline constexpr const char* kNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";

// content.xml around a body and optional automatic styles.
[[nodiscard]] std::string content_xml(const std::string& body, const std::string& automatic_styles = "");
// styles.xml around common styles and the automatic styles and master pages.
[[nodiscard]] std::string styles_xml(const std::string& styles, const std::string& automatic = "",
                                     const std::string& masters = "");
// A text package: mimetype, content.xml and, when not empty, styles.xml and meta.xml.
[[nodiscard]] std::vector<std::uint8_t> text_package(const std::string& content, const std::string& styles = "",
                                                     const std::string& meta = "");

}
