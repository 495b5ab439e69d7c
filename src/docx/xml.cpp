/*
 * Binds the general XML parser to the OOXML namespace tables and to the element budget of the
 * running read. The parse_xml and parse_part_xml overloads end in parse_counted, which takes its
 * bound from the budget, parses, and lets settle_parse charge and warn before an error is
 * converted. A part read in pieces splits that path: parse_piece_xml runs per piece, and
 * settle_part_pieces settles the summed report once. The same main table that names elements on
 * reading supplies the declarations of written roots, so a change to it affects both directions.
 */
#include "docx/xml.h"

#include "doc/props/wordml_names.h"
#include "docx/read/read_budget.h"
#include "docx/warnings.h"

#include <algorithm>

namespace calvera::docx {

// root_namespace_attrs turns each row into a declaration in this order, so adding, dropping or
// moving a row changes what is written as well as what is recognised. The size is repeated in the
// header's declaration and has to change with it.
const std::array<XmlNamespace, 29> kNamespaces = {{
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {"dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"cx", "http://schemas.microsoft.com/office/drawing/2014/chartex"},
    {"cx1", "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex"},
    {"cx2", "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex"},
    {"cx3", "http://schemas.microsoft.com/office/drawing/2016/5/9/chartex"},
    {"cx4", "http://schemas.microsoft.com/office/drawing/2016/5/10/chartex"},
    {"cx5", "http://schemas.microsoft.com/office/drawing/2016/5/11/chartex"},
    {"cx6", "http://schemas.microsoft.com/office/drawing/2016/5/12/chartex"},
    {"cx7", "http://schemas.microsoft.com/office/drawing/2016/5/13/chartex"},
    {"cx8", "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex"},
}};

// Moving a row from here to kNamespaces would leave its canonical name as it is but make
// root_namespace_attrs declare it on written roots.
const std::array<XmlNamespace, 11> kExtraNamespaces = {{
    {"b", "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
    {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
    {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"dcterms", "http://purl.org/dc/terms/"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"xml", "http://www.w3.org/XML/1998/namespace"},
    {"ep", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"op", "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
    {"vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
}};

// The prefixes repeat those of kNamespaces on purpose: the strict and the transitional URI of the
// main word-processing namespace both give "w", so code that looks for "w:p" finds it in either
// kind of file.
const std::array<XmlNamespace, 6> kStrictNamespaces = {{
    {"w", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
    {"r", "http://purl.oclc.org/ooxml/officeDocument/relationships"},
    {"wp", "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
    {"a", "http://purl.oclc.org/ooxml/drawingml/main"},
    {"pic", "http://purl.oclc.org/ooxml/drawingml/picture"},
    {"m", "http://purl.oclc.org/ooxml/officeDocument/math"},
}};

namespace {

// Office extension namespaces that files name in mc:Choice requirements but that never name an
// element the readers look at.
constexpr XmlNamespace kRequirementNamespaces[] = {
    {"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
    {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
    {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
};

// Linear scan in which the first match wins. It is a template because the tables differ in size
// and one is a plain array. The returned view points into the table's string literals, so it stays
// valid after the call.
template <typename Table>
std::optional<std::string_view> search(const Table& table, std::string_view uri)
{
    for (const auto& ns : table)
        if (ns.uri == uri)
            return ns.prefix;
    return std::nullopt;
}

// Requirement tokens: the three tables, then the extension namespaces only requirements name.
const std::array<std::span<const XmlNamespace>, 4> kRequirementTables = {kNamespaces, kExtraNamespaces,
                                                                           kStrictNamespaces, kRequirementNamespaces};

}

// No URI stands in two of these tables, so the order of the lookups decides how soon a match is
// found, not which prefix comes back.
std::string_view prefix_for_namespace(std::string_view uri)
{
    if (auto p = search(kNamespaces, uri))
        return *p;
    if (auto p = search(kExtraNamespaces, uri))
        return *p;
    if (auto p = search(kStrictNamespaces, uri))
        return *p;
    if (auto p = search(kRequirementNamespaces, uri))
        return *p;
    // A question mark cannot be an XML prefix, so this answer never collides with a real one.
    return "?";
}

namespace {

// settle_parse compares this text with the parser's error detail, so the two must agree to the
// letter. If they drift apart, a read that ran out of elements is no longer marked as such in its
// budget.
constexpr std::string_view kTooManyElements = "too many XML elements";

// Element and attribute names: the caller's pairs, then the three tables.
std::array<std::span<const XmlNamespace>, 4> name_tables(std::span<const XmlNamespace> extra)
{
    // The spans view the tables without copying them, so the array behind `extra` must stay alive
    // until the parse that uses this result has ended.
    return {extra, kNamespaces, kExtraNamespaces, kStrictNamespaces};
}

// What a parse of `part` leaves besides its tree: the elements charged to the running read's
// budget and a warning of repeated attributes. `allowance` is the element bound the parse had.
void settle_parse(std::optional<std::string_view> part, const xml::ParseReport& report, std::size_t allowance,
                  const xml::Error* error)
{
    // Outside a read there is no budget and nothing is charged. Inside one, a failed parse is
    // charged too. With an allowance of 500, a part refused for too many elements marks the budget
    // as exceeded; with the full kMaxXmlElements allowed, the same refusal is the part's own fault
    // and the budget is not marked.
    if (ReadBudget* budget = current_read_budget()) {
        budget->charge_elements(report.elements);
        // Refused for the elements the budget had left, not for the part's own size or nesting.
        if (error && error->kind() == xml::ErrorKind::LimitExceeded && error->detail() == kTooManyElements &&
            allowance < kMaxXmlElements)
            budget->mark_elements_exceeded();
    }
    if (report.repeated_attributes > 0) {
        // For a part named word/document.xml with two repeats the message begins "docx:
        // word/document.xml: 2 repeated attributes left out". Without a part the name and its
        // colon are dropped.
        std::string message = "docx: ";
        if (part)
            message += std::string(*part) + ": ";
        message += std::to_string(report.repeated_attributes) + " repeated attribute" +
                   (report.repeated_attributes == 1 ? "" : "s") + " left out, the first of each name kept (first: " +
                   report.first_repeated + ")";
        warn(kPackageLogTarget, message);
    }
}

// `Input` is a span of bytes, or a handle to them that the parser lets go of early.
template <typename Input>
[[nodiscard]] Result<XmlNode> parse_counted(std::optional<std::string_view> part, Input bytes,
                                            std::span<const XmlNamespace> extra)
{
    const auto names = name_tables(extra);
    xml::ParseOptions options;
    // Read once before the parse and kept in the options, because settle_parse must judge the
    // error by the bound the parse really had; once the elements are charged, the budget would
    // give another number.
    options.max_elements = part_element_allowance();
    xml::ParseReport report;
    // For a span the move is a plain copy of the view. For a byte handle it gives up this
    // function's hold, which is what lets the parser free the input early.
    auto parsed = xml::parse_xml(std::move(bytes), xml::NamespaceTables{names, kRequirementTables}, options, report);
    // Runs before the error is moved out below, since settle_parse still reads its kind and detail
    // through the pointer.
    settle_parse(part, report, options.max_elements, parsed ? nullptr : &parsed.error());
    if (!parsed) {
        DocxError error(std::move(parsed).error());
        return tl::make_unexpected(part ? error.in_part(*part) : std::move(error));
    }
    // The parser's result and this function's result have different error types, so the tree is
    // moved out and wrapped again.
    return std::move(*parsed);
}

}

std::size_t part_element_allowance()
{
    // A budget with 500 elements left gives 500, and one with more than kMaxXmlElements left gives
    // kMaxXmlElements. The comparison is made in 64 bits before the cast, so a large remainder is
    // not cut down first on a platform with a narrower size_t.
    if (const ReadBudget* budget = current_read_budget())
        return static_cast<std::size_t>(std::min<std::uint64_t>(budget->elements_left(), kMaxXmlElements));
    return kMaxXmlElements;
}

// Returns the parser's own error type, so turning it into a DocxError that names the part is up to
// the caller. As nothing is charged between pieces, the caller must also lower `max_elements` by
// what earlier pieces used if the whole part is to stay within its allowance.
xml::Result<XmlNode> parse_piece_xml(std::string_view text, std::size_t max_elements, xml::ParseReport& report)
{
    const auto names = name_tables({});
    xml::ParseOptions options;
    options.max_elements = max_elements;
    // A piece is short, and the pieces of one part are read one after another.
    options.threads = 1;
    return xml::parse_xml(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          xml::NamespaceTables{names, kRequirementTables}, options, report);
}

void settle_part_pieces(std::string_view part, const xml::ParseReport& report)
{
    // The allowance matters to settle_parse only beside an error. With the null error passed here,
    // the call charges the elements and warns, and does not mark the budget as exceeded.
    settle_parse(part, report, part_element_allowance(), nullptr);
}

Result<XmlNode> parse_xml(std::span<const std::uint8_t> bytes, std::span<const XmlNamespace> extra)
{
    return parse_counted(std::nullopt, bytes, extra);
}

Result<XmlNode> parse_part_xml(std::string_view part, std::span<const std::uint8_t> bytes)
{
    return parse_counted(part, bytes, {});
}

Result<XmlNode> parse_part_xml(std::string_view part, base::Bytes bytes)
{
    // Passing the handle on by move matters: a copy kept here would hold the bytes in memory until
    // the tree is finished.
    return parse_counted(part, std::move(bytes), {});
}

Result<XmlNode> parse_xml(base::Bytes bytes) { return parse_counted(std::nullopt, std::move(bytes), {}); }

Result<XmlNode> parse_xml(std::string_view text, std::span<const XmlNamespace> extra)
{
    // Views the characters as bytes without copying, and the span argument selects the overload
    // that does the work.
    return parse_xml(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), extra);
}

std::vector<std::pair<std::string, std::string>> root_namespace_attrs()
{
    std::vector<std::pair<std::string, std::string>> attrs;
    // One more than the table, for the mc:Ignorable attribute added after the loop.
    attrs.reserve(kNamespaces.size() + 1);
    for (const auto& ns : kNamespaces)
        attrs.emplace_back("xmlns:" + std::string(ns.prefix), std::string(ns.uri));
    // Markup compatibility requires each prefix listed here to be declared, so the w14, w15 and
    // wp14 rows of kNamespaces cannot be removed without changing this value.
    attrs.emplace_back("mc:Ignorable", "w14 w15 wp14");
    return attrs;
}

// Finds the setting's name first, then widens to the nearest '<' before it and the first '>' after
// that. If the tag opens at byte 4 and its '>' is byte 29, the range is {4, 30}. Offsets count
// from the start of `xml`, only the first occurrence of the name is tried, and a missing piece
// gives no range.
std::optional<ByteRange> find_compat_mode_tag(std::string_view xml)
{
    auto at = xml.find(w::kCompatibilityModeSetting);
    if (at == std::string_view::npos)
        return std::nullopt;
    auto open = xml.rfind('<', at);
    if (open == std::string_view::npos)
        return std::nullopt;
    auto close = xml.find('>', open);
    if (close == std::string_view::npos)
        return std::nullopt;
    return ByteRange{open, close + 1};
}

}
