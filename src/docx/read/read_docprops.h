#pragma once

// The document property parts of a package: core (title, author and the like), extended
// (application) and custom properties.

#include "doc/document.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <vector>

namespace calvera::docx {

// Reads the three parts the package relationships name (the core part also by its usual name) into
// the document's core record, custom properties and the extended properties it keeps for saving.
// Missing and unreadable parts leave what the document had.
void read_document_properties(ReaderContext& ctx);

// The "property" children of a custom-properties root, with a value kind and text each.
[[nodiscard]] std::vector<doc::CustomProp> read_custom_properties(const XmlNode& root);

}
