#pragma once

// Charts and diagrams on save: a graphic that carries its spec is written as new parts (one chart
// part, or the five parts of a diagram), a foreign one as its kept markup with the parts it names
// copied into the package.

#include "doc/inline_object.h"
#include "doc/props/props.h"
#include "docx/write/write_context.h"
#include "docx/write/write_rels.h"

#include <optional>
#include <string>

namespace calvera::docx {

// The "w:drawing" run of the graphic; nothing is written when it has neither a spec nor markup
// whose parts can be carried over.
void write_chart_or_diagram_frame(WriterContext& ctx, std::string& out, const doc::InlineObject::Graphic& object,
                                  const doc::CharProps& props, RelationshipRegistry& rels);

// The five diagram parts of a spec queued on the save, with their relationships in `rels`; the
// returned markup is the "a:graphic" that names them. Empty when the names cannot be reserved.
[[nodiscard]] std::string write_diagram_parts(WriterContext& ctx, const doc::SmartArtSpec& spec,
                                              RelationshipRegistry& rels, float w, float h);
// The chart part of a spec queued on the save; the returned markup is its "a:graphic".
[[nodiscard]] std::string write_chart_part(WriterContext& ctx, const doc::ChartSpec& spec, RelationshipRegistry& rels);

}
