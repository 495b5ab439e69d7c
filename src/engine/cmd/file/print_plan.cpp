// Reading a print job's choices: which pages, how many copies, in what order and which way up. Kept
// apart from the export paths, which lay out and draw the pages the plan names.

#include "engine/cmd/file/export.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/section.h"
#include "doc/story.h"
#include "engine/cmd/page/page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::engine {

namespace {

namespace utf8 = base::utf8;

// Closes the quote that read_piece opens before the piece: "2x" gives "`2x` isn't a page or a
// range like 2-4".
constexpr std::string_view kNotPageOrRange = "` isn't a page or a range like 2-4";

// --- Page ranges --------------------------------------------------------------------------------------

std::string without_whitespace(std::string_view piece)
{
    // Walks scalar by scalar, so multi-byte white space goes as well: "2 - 4" becomes "2-4". Bytes
    // that don't decode are kept, which lets read_piece judge and quote them.
    std::string out;
    for (std::size_t i = 0; i < piece.size();) {
        const auto decoded = utf8::decode(piece, i);
        if (!(decoded.valid && base::is_unicode_whitespace(decoded.scalar)))
            out.append(piece.substr(i, decoded.length));
        i += decoded.length;
    }
    return out;
}

// Takes the whole 64-bit range and leaves the page limit to read_piece, so a huge number is
// reported as a missing page. A leading plus is accepted: "+3" is 3.
std::optional<std::uint64_t> page_number(std::string_view text)
{
    return base::parse_unsigned_number(text, std::numeric_limits<std::uint64_t>::max(), base::PlusSign::Allowed);
}

std::string missing_page(std::uint64_t number, std::size_t page_count)
{
    return "page " + std::to_string(number) + " doesn't exist; the document has " + std::to_string(page_count) +
           " page" + (page_count == 1 ? "" : "s");
}

// One piece with its white space gone: the first and last page numbers it names, 1-based.
[[nodiscard]] tl::expected<std::pair<std::uint64_t, std::uint64_t>, std::string> read_piece(const std::string& piece,
                                                                           std::size_t page_count)
{
    const auto not_page = [&] { return tl::make_unexpected("`" + piece + std::string(kNotPageOrRange)); };
    // Splits at the first dash; in "1-2-3" the right half is "2-3", left for page_number to judge.
    const auto dash = piece.find('-');
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (dash == std::string::npos) {
        const auto number = page_number(piece);
        if (!number)
            return not_page();
        first = last = *number;
    } else {
        // With both ends open a lone dash would otherwise read as the whole document.
        if (piece == "-")
            return not_page();
        const std::string_view left = std::string_view(piece).substr(0, dash);
        const std::string_view right = std::string_view(piece).substr(dash + 1);
        // An open end runs to the document's edge: with 9 pages, "-3" is 1 to 3 and "4-" is 4 to
        // 9.
        const auto from = left.empty() ? std::optional<std::uint64_t>(1) : page_number(left);
        const auto to = right.empty() ? std::optional<std::uint64_t>(page_count) : page_number(right);
        if (!from || !to)
            return not_page();
        first = *from;
        last = *to;
    }
    // Both ends are checked before their order, so "9-2" in a 5-page document reports page 9 as
    // missing. Past this loop both numbers lie in 1..page_count, which parse_page_ranges needs for
    // its indexing.
    for (const std::uint64_t number : {first, last}) {
        if (number == 0 || number > page_count)
            return tl::make_unexpected(missing_page(number, page_count));
    }
    if (last < first)
        return tl::make_unexpected("`" + piece + "` runs backwards");
    return std::pair{first, last};
}

// A value of another type counts as absent: a number under "range" falls back to the default
// instead of failing.
std::optional<std::string> text_member(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.get(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->str());
}

// Never fails: a missing, non-numeric, non-finite or below-one value gives 1, and fractions are
// cut, so 2.9 is 2. The result is at least 1, and print_plan divides by it.
std::uint32_t print_copies(const json::Value& params)
{
    const json::Value* value = params.get("copies");
    const auto number = value ? value->as_f64() : std::nullopt;
    if (!number || !std::isfinite(*number))
        return 1;
    const double whole = std::trunc(*number);
    if (whole <= 0)
        return 1;
    // The limit is compared as a double, before the cast, because casting a double beyond the
    // 32-bit range is undefined.
    return whole > kMaxPrintCopies ? kMaxPrintCopies : static_cast<std::uint32_t>(whole);
}

}

// --- Print plan -----------------------------------------------------------------------------------------

tl::expected<PrintOrientation, std::string> print_orientation(const json::Value& params)
{
    const std::optional<std::string> given = text_member(params, "orientation");
    if (!given)
        return PrintOrientation::Auto;
    // The index becomes the enumerator, so the names must stand in the order of PrintOrientation's
    // values. The match is exact, case included.
    for (std::size_t i = 0; i < kPrintOrientationNames.size(); ++i) {
        if (kPrintOrientationNames[i] == *given)
            return static_cast<PrintOrientation>(i);
    }
    return tl::make_unexpected("unknown orientation `" + *given + "`; use auto, portrait or landscape");
}

doc::Document oriented_for_print(const doc::Document& document, PrintOrientation orientation)
{
    doc::Document out = document;
    if (orientation == PrintOrientation::Auto)
        return out;
    const bool landscape = orientation == PrintOrientation::Landscape;
    // The sheet's shape is what prints, whatever flag a file carried beside its sizes; a square
    // page has no way to turn.
    const auto turn = [landscape](doc::SectionProps& s) {
        if (s.pageW == s.pageH || (s.pageW > s.pageH) == landscape)
            return false;
        // The sheet is known here to have the other shape, so the flag is made to agree with the
        // sizes before the turn. A 210 by 297 page wanted as landscape gets false first, even if
        // its file said true.
        s.landscape = !landscape;
        turn_section_page(s, landscape);
        return true;
    };
    const std::vector<doc::SectionEntry> sections = doc::section_list(out);
    // The last entry is the document's own last section; the others end at a paragraph.
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        // A copy, written back only when it was turned; sections that already have the right shape
        // leave their paragraph untouched.
        doc::SectionProps props = sections[i].props;
        if (!turn(props))
            continue;
        doc::Paragraph* paragraph = doc::make_block_mut(out.body[sections[i].block]).paragraph();
        auto edit = paragraph->edit();
        *edit.section() = props;
    }
    (void)turn(out.lastSection);
    return out;
}

// Pages are marked first and collected afterwards, so overlaps print once and the result is
// ascending, 0-based: "5, 1-3, 2" gives 0, 1, 2, 4.
tl::expected<std::vector<std::size_t>, std::string> parse_page_ranges(std::string_view text, std::size_t page_count)
{
    if (utf8::scalar_count(text) > kMaxPageRangeChars)
        return tl::make_unexpected(std::string("the page range is too long"));
    if (page_count == 0)
        return tl::make_unexpected(std::string("the document has no pages"));
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The bound includes text.size(), so text ending in a separator takes one more, empty round.
    // Empty pieces are dropped: "1,,3;" names pages 1 and 3.
    while (start <= text.size()) {
        const auto end = std::min(text.find_first_of(",;", start), text.size());
        std::string piece = without_whitespace(text.substr(start, end - start));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        start = end + 1;
    }
    if (pieces.empty())
        return tl::make_unexpected(std::string("type the pages to print, like 1-3, 5"));
    std::vector<bool> marked(page_count, false);
    for (const auto& piece : pieces) {
        const auto range = read_piece(piece, page_count);
        if (!range)
            return tl::make_unexpected(range.error());
        for (std::uint64_t number = range->first; number <= range->second; ++number)
            marked[number - 1] = true;
    }
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < page_count; ++i) {
        if (marked[i])
            chosen.push_back(i);
    }
    return chosen;
}

tl::expected<PrintPlan, std::string> print_plan(const json::Value& params, std::size_t page_count,
                                                std::size_t start_page, std::size_t end_page)
{
    std::optional<std::string> pages = text_member(params, "pages");
    // Blank text counts as not given; otherwise a field holding only spaces would select "custom"
    // and fail. The new string is built from the view before the old one is replaced.
    if (pages) {
        const std::string_view trimmed = base::trim_whitespace(*pages);
        pages = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
    }
    // An explicit range wins over `pages`: "all" with pages "2" still prints everything.
    const std::string range = text_member(params, "range").value_or(pages ? "custom" : "all");
    const std::size_t last = page_count == 0 ? 0 : page_count - 1;
    std::vector<std::size_t> chosen;
    if (range == "all") {
        for (std::size_t i = 0; i < page_count; ++i)
            chosen.push_back(i);
    } else if (range == "current") {
        chosen.push_back(std::min(start_page, last));
    } else if (range == "selection") {
        // Both ends are clamped and the end is never before the start: with 5 pages, indexes 3 to
        // 9 become 3 and 4.
        const std::size_t first = std::min(start_page, last);
        const std::size_t end = std::max(std::min(end_page, last), first);
        for (std::size_t i = first; i <= end; ++i)
            chosen.push_back(i);
    } else if (range == "custom") {
        // "custom" without pages passes empty text, so the user gets the parser's own message.
        auto parsed = parse_page_ranges(pages.value_or(""), page_count);
        if (!parsed)
            return tl::make_unexpected(parsed.error());
        chosen = std::move(*parsed);
    } else {
        return tl::make_unexpected("unknown range `" + range + "`; use all, current, selection or custom");
    }

    const std::string parity = text_member(params, "parity").value_or("all");
    if (parity == "odd" || parity == "even") {
        // The indexes are 0-based, so odd pages have even indexes: of pages 2-5, "odd" keeps 3 and
        // 5. Parity follows the position in the document.
        const std::size_t keep = parity == "odd" ? 0 : 1;
        std::erase_if(chosen, [&](std::size_t index) { return index % 2 != keep; });
    } else if (parity != "all") {
        return tl::make_unexpected("unknown parity `" + parity + "`; use all, odd or even");
    }
    if (chosen.empty())
        return tl::make_unexpected(std::string("no pages to print with these settings"));
    // Only checked here, so that a bad orientation fails with the other parameters; the value is
    // not stored in the plan.
    if (auto orientation = print_orientation(params); !orientation)
        return tl::make_unexpected(orientation.error());

    PrintPlan plan;
    plan.pages = chosen.size();
    plan.copies = print_copies(params);
    // Dividing avoids an overflowing product and refuses the same jobs: with a limit of 10, 4
    // pages in 3 copies fail because 10 / 3 is 3. It has to precede the reserve below.
    if (plan.pages > kMaxPrintJobPages / plan.copies)
        return tl::make_unexpected(std::to_string(plan.pages) + " pages \u00d7 " + std::to_string(plan.copies) +
                                   " copies is more than the " + std::to_string(kMaxPrintJobPages) +
                                   " pages one print job can hold");
    // Only an explicit false turns collating off. For pages 0 and 1 in two copies, collated gives
    // 0, 1, 0, 1 and uncollated 0, 0, 1, 1.
    const json::Value* collate = params.get("collate");
    const bool collated = !(collate && collate->is_bool() && !collate->boolean());
    plan.sequence.reserve(plan.pages * plan.copies);
    if (collated) {
        for (std::uint32_t copy = 0; copy < plan.copies; ++copy)
            plan.sequence.insert(plan.sequence.end(), chosen.begin(), chosen.end());
    } else {
        for (const std::size_t index : chosen)
            plan.sequence.insert(plan.sequence.end(), plan.copies, index);
    }
    return plan;
}

}
