#pragma once

// Drawing markup parsed the way a story part declares its namespaces, so fragments can use every
// prefix of the written roots (a, pic, wps, wpg, wpc, v, o, w10 ...).

#include "docx/xml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace calvera::docx::test {

std::string story_namespaces();

XmlNode drawing_element(std::string_view xml);

}
