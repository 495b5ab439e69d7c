#pragma once

// What the built-in style tests share, for the files that hold them by subject.

#include "doc/styles/builtin_styles.h"

#include "doc/styles/table_style.h"
#include "doc/model_fields.h"

#include <string>
#include <vector>

namespace calvera::doc {
namespace styles_builtin_fixtures {

std::vector<std::string> ids(const std::vector<Style>& styles);

const Style& get(const StyleSheet& sheet, std::string_view id);

Style doc_style(std::string id, std::string name, StyleKind kind = StyleKind::Paragraph, bool builtin = true);

}
}
