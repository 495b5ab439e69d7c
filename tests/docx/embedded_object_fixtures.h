#pragma once

// The package the tests of embedded objects read: a body whose runs hold objects, related to a
// preview picture and to the object's part.

#include "read_fixture.h"

#include "doc/document.h"
#include "docx/package/package.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace embedded_object_fixtures {

using IO = doc::InlineObject;
using test::ZipEntry;

inline constexpr std::string_view kOleType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";
inline constexpr std::string_view kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view kOleContentType = "application/vnd.openxmlformats-officedocument.oleObject";
inline constexpr std::string_view kOfficeNs = "urn:schemas-microsoft-com:office:office";

// A 1 by 1 pixel PNG, so a peer that decodes the preview finds a picture.
std::string png_bytes();

// The object's own bytes: a compound file, as the programs that embed objects write them.
std::string ole_bytes();

std::string object_markup(std::string_view picture_id, std::string_view object_id, std::string_view shape = "1025");

// A package whose body holds `runs` (each the content of one run) and whose main part relates
// rId1 to the preview picture and rId2 to the object's part.
std::vector<std::uint8_t> object_package(const std::vector<std::string>& runs, std::string_view extra_rels = "");

bool has_warning(const test::ReadWarnings& warnings, std::string_view message);
std::vector<const IO*> objects_of(const doc::Document& d);
std::string part_text(const PartTable& table, std::string_view name);

// The part each relationship of that type from the main part leads to.
std::vector<std::string> targets_of_type(const PartTable& table, std::string_view type);

}
}
