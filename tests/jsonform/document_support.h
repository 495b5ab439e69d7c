#pragma once

// What the document tests share: a document's compact text.

#include "doc/document.h"
#include "doc/model_fields.h"

#include <string>

namespace calvera::jsonform::document_support {

std::string compact(const doc::Document& document);

}
