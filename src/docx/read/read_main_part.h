#pragma once

#include "base/bytes.h"
#include "docx/docx_error.h"
#include "docx/xml.h"
#include "xml/xml_pieces.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace calvera::docx {

// A main part at least this long has its body parsed and read a piece at a time: the whole tree
// of a long body is three times its markup, and held beside the blocks made from it, it was most
// of a long document's reading peak.
inline constexpr std::size_t kBodyPiecesFromBytes = std::size_t{1} << 20;
// About this much of the body's markup is parsed at once.
inline constexpr std::size_t kBodyPieceBytes = std::size_t{256} << 10;

// The main part between its parse and the reading of its body.
struct MainPart {
    // The whole tree; for a body read in pieces, the root with all it holds before the body and
    // the body with none of its elements.
    XmlNode root;
    // For a body read in pieces: its markup, held until the body is read, and where it is cut.
    base::Bytes bytes;
    std::optional<xml::ContainerPieces> pieces;
};

struct MainPartOptions {
    std::size_t piecesFromBytes = kBodyPiecesFromBytes;
    std::size_t pieceBytes = kBodyPieceBytes;
};

// Parses the main part as parse_part_xml does, with the same errors, warning and charge to the
// read's budget. A long body of plain shape is parsed here piece by piece to check it, and only
// its head is kept; the pieces are parsed again as the body is read.
[[nodiscard]] Result<MainPart> parse_main_part(std::string_view name, base::Bytes bytes,
                                               const MainPartOptions& options = {});

// Hands `read` the body element of each piece in turn: the body itself when the part was parsed
// whole, else each piece's own parse of it, freed once `read` returns.
void for_each_body_piece(MainPart& part, const std::function<void(XmlNode& body)>& read);

}
