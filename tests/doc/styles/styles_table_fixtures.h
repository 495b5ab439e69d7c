#pragma once

// What the table style tests share, for the files that hold them by subject.

#include "doc/styles/table_style.h"

#include "doc/styles/builtin_styles.h"
#include "doc/styles/style_sheet.h"
#include "doc/model_fields.h"

#include <string>

namespace calvera::doc {
namespace styles_table_fixtures {

Border line(std::uint8_t shade = 0);

CharProps bold();

}
}
