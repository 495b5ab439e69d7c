#pragma once

// A document with one drawing of every kind the model describes (an inline and an anchored
// picture, connectors, a freeform, linked text boxes, a group, a canvas, ink and a watermark)
// saves and reads back equal field by field, and LibreOffice finds the same drawings in it.
//
// What those tests share, for the files that hold them by subject.

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "drawing_fixture.h"
#include "read_fixture.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <charconv>
#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace drawing_roundtrip_fixtures {

namespace fs = std::filesystem;
using IO = doc::InlineObject;
using doc::Rgb;

// A 2 by 2 PNG, red.
inline const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00,
    0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x42, 0x0C, 0x0C, 0x40, 0x00, 0x00,
    0x35, 0xEE, 0x03, 0xFD, 0x06, 0x39, 0x3D, 0x50, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
    0x60, 0x82,
};

doc::Paragraph paragraph_of(const std::vector<IO>& objects, std::string_view text = "");
doc::BlockList story_of(std::string_view text);
doc::Float anchored();
IO::Shape plain_shape(doc::ShapeKind kind, float w, float h);

// Ink comes only from files: it is read from a small package with its InkML part and the picture
// programs without ink show instead, and carried into `d` with the parts it keeps.
IO read_ink(doc::Document& d);

doc::Document drawings_document();

// The objects of the body's paragraphs, in order.
std::vector<IO> body_objects(const doc::Document& d);

}
}
