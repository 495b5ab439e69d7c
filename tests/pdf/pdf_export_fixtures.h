#pragma once

// What the pdf export tests share, for the files that hold them by subject.

#include "pdf/pdf_export.h"

#include "doc/block.h"
#include "doc/paragraph.h"

#include "../layout/paint/paint_fixture.h"
#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"

#include "run_tool.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace pdf_export_fixtures {

using namespace calvera;
using namespace calvera::pdf;
namespace paint = calvera::layout::paint;
using calvera::pdf::tools::run_tool;

// A page of one shaped line: HarfBuzz glyphs in visual order with their cluster ranges.
paint::Glyphs shaped_run(const fonts::FontFace& face, std::string_view text, float x, float y, float size,
                         hb_direction_t direction);

inline const fonts::FontFace& latin() { return *fonts::resolve_family("Liberation Serif", false, false).face; }
std::string temp_pdf(const std::vector<std::uint8_t>& bytes, std::string_view name);
// The tagged export of the document laid out for print, in a temporary file of the process (the
// path, which the caller removes); empty, with a failure of the test, when the export fails.
std::string tagged_pdf_file(const doc::Document& document, std::string_view name);

// pdftotext marks right-to-left text with the embedding controls U+202A-U+202E; the words are what count.
std::string strip_controls_and_space(std::string text);

class PdfFiles : public ::testing::Test {
protected:
    void TearDown() override;
    std::string keep(const std::vector<std::uint8_t>& bytes, std::string_view name);
    // Every file the tests write must pass the structural check.
    void expect_sound(const std::string& path);
    std::string text_of(const std::string& path, int page = 0);

private:
    std::vector<std::string> m_files;
};

}
