#pragma once

// The second pass over a written PDF for what the 2D library cannot write: the catalogue's
// language, the producer, XMP metadata, alternative texts of figures and the languages of spans. Bytes in, bytes out;
// this header is also compiled as C++17 by the one unit that wraps the PDF library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace calvera::pdf {

struct PdfFinish {
    std::string producer;
    std::string language;  // empty: no /Lang
    std::string title;     // for the XMP packet
    std::string author;
    std::vector<std::string> figure_alts;  // /Alt of the /Figure elements, in document order
    std::vector<std::string> span_languages;  // /Lang of the /Span elements, in document order
    // One key per top-level structure element, in the order the file has them: the tree is put in
    // the order of the keys (a stable sort), unless the counts differ.
    std::vector<std::uint64_t> structure_order;
    // Beside structure_order, per top-level element: the paragraph, table or list it shows a
    // piece of (0 for none) and how the piece continues one shown before (PieceJoin), so that what
    // the pages or columns broke reads as one element.
    std::vector<std::uint64_t> structure_pieces;
    std::vector<std::uint8_t> structure_continues;
};

// How a piece joins the pieces before it in reading order.
enum PieceJoin : std::uint8_t {
    kPieceStarts = 0,    // an element of its own
    kPieceJoinsLast = 1,  // merged into the last element before it of the same piece
    // merged into the element right before it when that is of the same piece: a list goes on
    // over the page only when nothing came between its pieces
    kPieceJoinsAdjacent = 2,
};

struct PdfFinishResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty on success
};

// The XMP packet of the file: producer, title, author and language.
[[nodiscard]] std::string xmp_packet(const PdfFinish& finish);

// The order of the tree's top-level elements by `structure_order`: for each new place the index
// of the element that goes there; empty when the elements are in that order already or their
// count is not the keys' count.
[[nodiscard]] std::vector<std::size_t> tree_permutation(const std::vector<std::uint64_t>& structure_order,
                                                        std::size_t elements);

// For the top-level elements in reading order, with their pieces and continuation marks put in
// that order: the place of the element each is merged into, its own place for an element that
// stays. Empty when nothing is merged or the lists' lengths differ.
[[nodiscard]] std::vector<std::size_t> piece_targets(const std::vector<std::uint64_t>& pieces,
                                                     const std::vector<std::uint8_t>& continues);

// `values` (given in the file's order) in the order `tree_permutation` gave; unchanged for an
// empty permutation.
template <class T>
[[nodiscard]] std::vector<T> in_tree_order(const std::vector<T>& values, const std::vector<std::size_t>& order)
{
    if (order.empty() || order.size() != values.size())
        return values;
    std::vector<T> out;
    out.reserve(values.size());
    for (const std::size_t i : order)
        out.push_back(values[i]);
    return out;
}

[[nodiscard]] PdfFinishResult finish_pdf(const std::vector<std::uint8_t>& pdf, const PdfFinish& finish);

}
