/*
 * Gives the writer tests short names for the flow types, and builders that nest from inlines to
 * paragraphs to blocks, ready for body_of or document_of.
 */
#pragma once

// What the ODT writer tests share, for the files that hold them by subject.

#include "odt_test_package.h"

#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace odt_writer_fixtures {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRevision;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

FlowInline text(std::string t, SpanStyle style = {});

FlowPara para(std::vector<FlowInline> inlines);

// Each call starts a fresh writer, so style and change numbers begin at 1 again. When out_writer
// is given, it is overwritten with that writer, styles, tables and changes included.
std::string body_of(const std::vector<FlowBlock>& blocks, OdtWriter* out_writer = nullptr);

FlowPara item(const char* t, ListKind kind, std::uint8_t level);

FlowCell cell(const char* t, std::uint32_t span = 1);

doc::Document document_of(std::vector<FlowBlock> blocks, doc::SectionProps section = {});

std::string entry(const std::vector<testing::PackageEntry>& entries, std::string_view name);

}
}
