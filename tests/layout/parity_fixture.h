#pragma once

// Documents whose pages were measured once in another word processor: each face at its size, single
// spacing and no paragraph spacing on a Letter page with 1" margins, paragraphs of varied length so
// that widow control has lines to move.

#include "doc/document.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace calvera::tests {

enum class ParityFace : std::uint8_t { LiberationSerif12, Carlito11, Caladea13, NotoNaskhArabic14 };

struct ParityCase {
    ParityFace face;
    bool widow_control;
};

// Lines on each page as LibreOffice lays the document out (its PDF export read back with
// `pdftotext -bbox-layout`, one line per distinct baseline).
struct ParityFigures {
    ParityCase c;
    std::initializer_list<int> lines_per_page;
};

inline const ParityFigures kParityFigures[] = {
    {{ParityFace::LiberationSerif12, false}, {46, 46, 46, 46, 46, 46, 22}},
    {{ParityFace::LiberationSerif12, true}, {46, 46, 45, 46, 46, 46, 23}},
    {{ParityFace::Carlito11, false}, {48, 48, 48, 48, 48, 41}},
    {{ParityFace::Carlito11, true}, {47, 48, 47, 48, 48, 43}},
    {{ParityFace::Caladea13, false}, {43, 43, 43, 43, 43, 43, 43, 43, 1}},
    {{ParityFace::Caladea13, true}, {42, 43, 43, 43, 42, 43, 42, 43, 4}},
    {{ParityFace::NotoNaskhArabic14, false}, {27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 7}},
    {{ParityFace::NotoNaskhArabic14, true}, {26, 27, 27, 27, 27, 25, 27, 26, 27, 27, 11}},
};

[[nodiscard]] std::string_view parity_face_name(ParityFace face);
[[nodiscard]] doc::Document parity_document(ParityCase c);

// Liberation Serif 12 pt on the same page: a three-column table with a repeated header row and rows
// of one to four lines, and text whose paragraphs each reference a footnote of one to six lines.
// Then paragraphs that each start with a check box form field at the size of their text; text with a column of
// framed paragraphs standing in the left margin; and text of which much is deleted with tracked
// changes (LibreOffice measured it with the changes hidden, the view our page layout shows).
enum class ParityFlow : std::uint8_t { Table, Footnotes, CheckBoxes, MarginFrame, TrackedDeletions };

// Page counts as LibreOffice gives them for these documents (its PDF export, read with `pdfinfo`).
struct ParityFlowFigures {
    ParityFlow flow;
    std::size_t pages;
};

inline const ParityFlowFigures kParityFlowFigures[] = {
    {ParityFlow::Table, 11},
    {ParityFlow::Footnotes, 9},
    {ParityFlow::CheckBoxes, 3},
    {ParityFlow::MarginFrame, 2},
    {ParityFlow::TrackedDeletions, 2},
};

[[nodiscard]] doc::Document parity_flow_document(ParityFlow flow);

}
