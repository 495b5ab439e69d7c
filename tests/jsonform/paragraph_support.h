#pragma once

// What the paragraph tests share: a paragraph's compact text and a bold format.

#include "doc/paragraph.h"
#include "doc/props/props.h"
#include "doc/model_fields.h"

#include <string>

namespace calvera::jsonform::paragraph_support {

std::string compact(const doc::Paragraph& paragraph);

doc::CharProps bold();

}
