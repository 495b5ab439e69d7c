#pragma once

// Saving as one WordprocessingML 2003 file (root w:wordDocument). The document is first written as
// the parts of a DOCX package, which are then read back and converted; the model is never walked
// twice.

#include "doc/document.h"
#include "docx/docx_error.h"
#include "docx/package/package.h"
#include "docx/package/word2003_namespaces.h"
#include "docx/xml.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::docx {

// Errors are the package builder's, and the main part's own when it does not parse.
[[nodiscard]] Result<std::vector<std::uint8_t>> write_wordml2003(const doc::Document& document);

// The conversion behind write_wordml2003, from a package as write_story builds it.
[[nodiscard]] Result<std::vector<std::uint8_t>> wordml2003_from_package(const PartTable& parts,
                                                                        const doc::CoreProps& core);

// Adds to the style's `container` ("w:pPr" or "w:rPr", made when missing) the defaults it does not
// set itself, ahead of its own properties: the style's direct properties win.
void merge_default_properties(XmlNode& style, std::string_view container, std::span<const XmlNode> defaults);

}
