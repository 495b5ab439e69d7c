#pragma once

// The settings part the tests of the settings reader read.

#include "doc/document.h"

#include <string>
#include <string_view>

namespace calvera::docx {
namespace read_settings_fixtures {

inline constexpr std::string_view kSettingsPart = "word/settings.xml";

// The settings read from a settings part holding `inner`, with that part's relationships.
doc::Settings read_settings_of(std::string_view inner, std::string rels = {});

}
}
