#pragma once

// What another word processor shows of a document's formatting, line by line, so two documents can be
// compared as a reader would: per paragraph its list level and the bold, italic and size of its
// visible text; per table its shape. Fonts, colours and spacing stay out: peers substitute fonts and
// round spacing in ways that say nothing about whether the formatting reached them.

#include "doc/document.h"

#include <string>
#include <vector>

namespace calvera::docx::corpus {

[[nodiscard]] std::vector<std::string> formatting_signature(const doc::Document& document);

}
