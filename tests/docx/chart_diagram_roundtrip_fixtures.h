#pragma once

// Charts and SmartArt graphics made in the model: saved as DOCX they read back equal, field by
// field, and LibreOffice finds every one of them in what it converts.
//
// What those tests share, for the files that hold them by subject.

#include "docx/drawing/chart_picture.h"
#include "docx/drawing/diagram_drawing.h"
#include "docx/package/package.h"
#include "docx/drawing/smart_art_parts.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include "drawing_fixture.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace calvera::docx {
namespace chart_diagram_roundtrip_fixtures {

namespace fs = std::filesystem;
using IO = doc::InlineObject;

constexpr std::size_t kChartKinds = 9;
constexpr std::size_t kLayouts = 8;

doc::ChartSpec chart_spec(std::size_t kind);

doc::SmartArtSpec smart_art_spec(std::size_t layout);

// Every chart kind, then every diagram layout, each in a paragraph of its own.
doc::Document graphics_document();

std::vector<const IO::Graphic*> graphics_of(const doc::Document& d);

// Floating placements a chart or a diagram takes, each field away from its default somewhere.
std::vector<doc::Float> floating_placements();

// A chart and a diagram in each floating placement, alternately.
doc::Document floating_graphics_document();

std::string attribute_value(std::string_view xml, std::string_view name, std::size_t from = 0);

}
}
