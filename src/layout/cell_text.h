#pragma once

#include "doc/props/props.h"

namespace calvera::layout {

// The text formatting a table style gives the paragraphs of a cell; table layout hands it down to
// the block flow and paragraph layout.
struct CellText {
    doc::ParaProps para;
    doc::CharProps chr;

    friend bool operator==(const CellText&, const CellText&) = default;
};

}
