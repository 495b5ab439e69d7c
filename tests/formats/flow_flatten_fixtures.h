#pragma once

// What the flow flatten tests share, for the files that hold them by subject.

#include "formats/flow/flatten.h"

#include "doc/paragraph.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::flow {
namespace flow_flatten_fixtures {

using IO = doc::InlineObject;
inline constexpr std::string_view kObj = doc::kObjectReplacementUtf8;

struct Piece {
    std::string text;
    doc::CharProps props = {};
};

doc::Paragraph make_para(std::vector<Piece> pieces, std::vector<IO> objects = {}, doc::ParaProps props = {});
IO field(std::string instr, std::string result);
IO ruby(std::string base, std::string text);
IO opaque(std::string text);
doc::SharedBlock block(doc::Paragraph paragraph);
doc::SharedBlock text_block(std::string text, doc::ParaProps props = {});
doc::ParaProps styled(std::string_view style);
doc::ParaProps listed(std::uint32_t num, std::uint8_t level);

// List 1: numbered level 0, bullet level 1, "none" level 2. List 2 overrides level 0 with a bullet.
void add_lists(doc::Document& document);

void add_char_styles(doc::Document& document);
FlowDoc flatten(const doc::Document& document, Revisions revisions = Revisions::Drop);
doc::Document document_of(doc::BlockList body);
inline const FlowPara& para_at(const FlowDoc& flow, std::size_t i) { return *flow.blocks.at(i).para(); }
doc::Cell cell_of(doc::BlockList blocks, doc::VMerge vmerge = doc::VMerge::None);

}
}
