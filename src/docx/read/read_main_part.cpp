#include "docx/read/read_main_part.h"

#include "base/assert.h"
#include "base/try.h"
#include "doc/props/wordml_names.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace calvera::docx {

namespace {

std::string joined(std::string_view a, std::string_view b, std::string_view c)
{
    std::string text;
    text.reserve(a.size() + b.size() + c.size());
    text.append(a).append(b).append(c);
    return text;
}

// The body element of a piece's tree: the root's only child, by the way the piece is framed.
XmlNode* body_of(XmlNode& root)
{
    if (root.children.size() != 1)
        return nullptr;
    XmlNode* body = root.children.front().element();
    return body && body->name == w::kBody ? body : nullptr;
}

// Gives the pages of [start + from, start + to) that lie wholly inside it back to the system; the
// bytes there read as zero from then on. Returns how far the release reached.
std::size_t release_read_pages(const char* start, std::size_t to, std::size_t from)
{
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (base + from + page - 1) / page * page;
    const std::uintptr_t last = (base + to) / page * page;
    if (last <= first)
        return from;
    // Advice only: the pages stay ours when the system declines.
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    return last - base;
}

// Parses the head and every piece once, each tree dropped as soon as it is checked, and sums what
// the parses report as the whole part's parse would have. Nothing when any of them fails, or when
// the frame itself holds what the pieces would count more than once: the caller then parses the
// part whole, which gives the part's own error and report.
std::optional<xml::ParseReport> check_pieces(const xml::ContainerPieces& cut)
{
    const std::size_t allowance = part_element_allowance();
    xml::ParseReport total;
    {
        auto head = parse_piece_xml(joined(cut.head, {}, cut.closing), allowance, total);
        if (!head || head->children.empty() || !head->children.back().element() ||
            head->children.back().element()->name != w::kBody)
            return std::nullopt;
    }
    // The root and body tags that frame each piece: counted once, in the head.
    xml::ParseReport frame;
    if (!parse_piece_xml(joined(cut.ancestors, {}, cut.closing), allowance, frame) || frame.repeated_attributes > 0)
        return std::nullopt;

    // One piece after another, on this thread: pieces checked side by side on workers would leave
    // what they freed with those workers' allocators, beside the document read after them.
    for (std::string_view piece : cut.pieces) {
        if (total.elements > allowance)
            return std::nullopt;
        xml::ParseReport report;
        auto tree = parse_piece_xml(joined(cut.ancestors, piece, cut.closing),
                                    allowance - total.elements + frame.elements, report);
        if (!tree || !body_of(*tree))
            return std::nullopt;
        total.elements += report.elements - frame.elements;
        if (report.repeated_attributes > 0 && total.repeated_attributes == 0)
            total.first_repeated = report.first_repeated;
        total.repeated_attributes += report.repeated_attributes;
    }
    if (total.elements > allowance)
        return std::nullopt;
    return total;
}

}

Result<MainPart> parse_main_part(std::string_view name, base::Bytes bytes, const MainPartOptions& options)
{
    MainPart part;
    if (bytes && bytes->size() >= options.piecesFromBytes) {
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (auto cut = xml::cut_container(text, "body", options.pieceBytes)) {
            if (auto report = check_pieces(*cut)) {
                xml::ParseReport head_report;
                auto head = parse_piece_xml(joined(cut->head, {}, cut->closing), kMaxXmlElements, head_report);
                CALVERA_ASSERT(head.has_value());
                settle_part_pieces(name, *report);
                part.root = std::move(*head);
                part.bytes = std::move(bytes);
                part.pieces = std::move(cut);
                return part;
            }
        }
    }
    part.root = TRY(parse_part_xml(name, std::move(bytes)));
    return part;
}

void for_each_body_piece(MainPart& part, const std::function<void(XmlNode& body)>& read)
{
    if (!part.pieces) {
        for (XmlChild& child : part.root.children) {
            if (XmlNode* element = child.element(); element && element->name == w::kBody) {
                read(*element);
                return;
            }
        }
        return;
    }
    const xml::ContainerPieces& cut = *part.pieces;
    // The markup read so far is let go of a page at a time as the pieces are parsed, so that the
    // markup still to read and the blocks already made stand in for each other at the peak. Only
    // a handle held nowhere else is given up so.
    const bool sole = part.bytes.use_count() == 1;
    std::size_t released = 0;
    for (std::string_view piece : cut.pieces) {
        xml::ParseReport report;
        auto tree = parse_piece_xml(joined(cut.ancestors, piece, cut.closing), kMaxXmlElements, report);
        // The same text parsed without fault when the part was opened.
        CALVERA_ASSERT(tree.has_value());
        XmlNode* body = body_of(*tree);
        CALVERA_ASSERT(body != nullptr);
        if (sole) {
            const auto* start = reinterpret_cast<const char*>(part.bytes->data());
            released = release_read_pages(start, static_cast<std::size_t>(piece.data() + piece.size() - start), released);
        }
        read(*body);
    }
    part.pieces.reset();
    part.bytes.reset();
}

}
