#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::xml {

// A long document whose root holds one long element (a word processor's body) cut where that
// element's children meet, so that it can be parsed and read a piece at a time instead of held
// whole as one tree beside what is made from it.
//
// `head` parsed alone (the text up to and with the container's start tag, then `closing`) is the
// root with everything before the container and the container empty. `ancestors` + a piece +
// `closing` parses to the root holding the container holding that piece's children, with the
// namespace declarations of both in scope, as they are in the whole document. The pieces joined
// are the container's content exactly; each but the first starts with a child's start tag, so no
// text is ever cut in two.
struct ContainerPieces {
    std::string_view head;
    std::string ancestors;  // the root's start tag, then the container's
    std::string closing;    // the container's end tag, then the root's
    std::vector<std::string_view> pieces;
};

// Cuts `text` (UTF-8, with or without a byte-order mark) into pieces of at least `piece_bytes`
// each, the last excepted. `container` is the local name of the root's first child element that
// is cut ("body"). Nothing when the text is not of that simple shape: no such child, a container
// that is empty or left open, a document type declaration, anything but white space between the
// container's end and the root's end, or markup the scan does not follow. A caller then reads the
// text whole; this scan only finds the cuts, and the parse of each piece still checks it.
[[nodiscard]] std::optional<ContainerPieces> cut_container(std::string_view text, std::string_view container,
                                                           std::size_t piece_bytes);

}
