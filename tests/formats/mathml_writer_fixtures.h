#pragma once

// What the MathML writer tests share, for the files that hold them by subject.
//
// The tests give node lists a whole list to move from (`n.e = MList{...}`) rather than a braced one:
// assigning a braced list copies node by node, which compiles every node kind's copy and move
// assignment into the unit.

#include "formats/mathml/mathml_writer.h"

#include "doc/math.h"
#include "doc/table.h"
#include "xml/xml_node.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::mathml {
namespace mathml_writer_fixtures {

using doc::MList;
using doc::MNode;
using doc::MRun;

inline const std::string kOpen = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow>";

MNode run(std::string text);

MNode styled_run(std::string text, std::optional<doc::MathSty> sty, doc::MathScr scr = doc::MathScr::Roman);

// The presentation of the nodes alone, without the math element around it.
std::string body(const MList& nodes);

MNode nary(char32_t chr, MList sub, MList sup, bool sub_hide = false, bool sup_hide = false);

xml::XmlNode parse(std::string_view text);

// Drops the annotation, so that the reader has only the presentation.
void remove_annotations(xml::XmlNode& node);

void collect_equations(const doc::BlockList& blocks, std::vector<std::string>& out);

}
}
