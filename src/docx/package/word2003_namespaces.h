#pragma once

// The namespaces of WordprocessingML 2003, apart from the reader's and writer's headers so that a
// unit needing only the names does not take in the document model.

#include <string_view>

namespace calvera::docx {

inline constexpr std::string_view kWordMl2003Namespace = "http://schemas.microsoft.com/office/word/2003/wordml";
inline constexpr std::string_view kWordMl2003AuxNamespace = "http://schemas.microsoft.com/office/word/2003/auxHint";
inline constexpr std::string_view kAmlNamespace = "http://schemas.microsoft.com/aml/2001/core";

}
