#pragma once

// The finishing pass done directly on the file the 2D library wrote, without a general PDF
// library: the catalogue, the information dictionary and the figures' structure elements are
// written again with what the library cannot write, every other object is copied as it stands,
// and the dictionaries are packed into compressed object streams behind a cross-reference stream.

#include "pdf/qpdf_pass.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::pdf {

// None when the file is not of the shape that library gives (one revision with a classic
// cross-reference table, every object of generation 0, no encryption); the general pass then
// does the work.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> finish_written_pdf(const std::vector<std::uint8_t>& pdf,
                                                                          const PdfFinish& finish);

// An entry of the outline written over joined files, as its writer was given it: the page counted
// from the first page of all, the point from the page's top left.
struct JoinedOutlineEntry {
    std::string title;
    std::uint32_t page = 0;
    double x = 0;
    double y = 0;
    std::uint8_t level = 0;
};

// A page of the joined file: page `page` (from 0) of part `part`.
struct JoinedPage {
    std::uint32_t part = 0;
    std::uint32_t page = 0;
};

// Files the 2D library wrote for consecutive stretches of one document's pages, joined into one file
// of the same shape, as if one writer had drawn every page: one page tree, one structure tree whose
// keys run on from file to file, and the outline given here (the parts carry none). None when a
// part is not of that shape or holds what this pass does not join (named destinations, an outline,
// forms); the caller then writes the pages as one file. With `order`, the parts hold pages taken in
// turns instead, and the joined file has them in that order (each page of each part once).
// `release`, when given, is called with a part's index once nothing more is read of that part, so
// its bytes can go before the rest is joined; a part released is not read again, even when the
// join then fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> join_written_pdfs(
    const std::vector<std::span<const std::uint8_t>>& parts, const std::vector<JoinedOutlineEntry>& outline,
    const std::vector<JoinedPage>& order = {}, const std::function<void(std::size_t)>& release = {});

}
