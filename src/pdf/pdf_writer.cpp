/*
 * Turns a laid-out document, or ready-made pages of items, into a finished PDF in memory. Both
 * writers collect the chosen pages as pointers into their caller's data and pass them to
 * `assemble`, which draws them in one go or in parts that are joined again, then runs the
 * finishing pass. For a layout, the bookmarks are first resolved to output pages and positions,
 * which needs the page map to be complete. Failures come back as `PdfError` values, and saving the
 * bytes is a separate step. Two helpers normalise keyword lists and creation dates.
 */
#include "pdf/pdf_export.h"

#include "base/files.h"
#include "base/utf8.h"
#include "layout/position_geometry.h"
#include "pdf/pdf_finish.h"
#include "pdf/pdf_writer_internal.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace calvera::pdf {

using detail::Destination;
using detail::Destinations;
using detail::DrawnPages;
using detail::kProducer;
using detail::PageSource;
using detail::WriteOutline;

std::string PdfError::message() const
{
    switch (m_kind) {
    case PdfErrorKind::NoPages: return "the document has no pages to export";
    // `m_page` is printed as it is: the writers below have already added one to the zero-based
    // index.
    case PdfErrorKind::InvalidPage: return fmt::format("page {} does not exist", m_page);
    case PdfErrorKind::Failed: return fmt::format("PDF writing failed: {}", m_detail);
    }
    return {};
}

// Splits at commas and semicolons, trims each piece and drops the empty ones, so "a, b;;c" gives
// "a", "b" and "c".
std::vector<std::string> pdf_keywords(std::string_view keywords)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The index runs one past the last character so that the end of the string closes the final
    // piece like a separator does.
    for (std::size_t i = 0; i <= keywords.size(); ++i) {
        if (i == keywords.size() || keywords[i] == ',' || keywords[i] == ';') {
            const auto piece = base::trim_whitespace(keywords.substr(start, i - start));
            if (!piece.empty())
                out.emplace_back(piece);
            start = i + 1;
        }
    }
    return out;
}

// Reads fields at fixed columns and does not look at the separators between them. A bad date gives
// nothing, while a missing or unreadable time field becomes 0 and one that is too large is capped:
// "2024-03-05T24:07" gives "2024-03-05T23:07:00". Text after the seconds, such as a zone, is
// dropped.
std::optional<std::string> pdf_creation_date(std::string_view t)
{
    if (t.size() < 10)
        return std::nullopt;
    // `from_chars` takes a leading minus but not a plus, so the plus is stripped by hand for the
    // year and the minus refused for the other fields. The whole field must be digits after that;
    // "1a" fails.
    auto read_int = [&](std::size_t from, std::size_t to, bool sign) -> std::optional<long> {
        // This must come before `substr`, which throws when its start lies past the end.
        if (to > t.size())
            return std::nullopt;
        std::string_view s = t.substr(from, to - from);
        if (sign && !s.empty() && s[0] == '+')
            s.remove_prefix(1);
        if (!sign && !s.empty() && s[0] == '-')
            return std::nullopt;
        long v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size())
            return std::nullopt;
        return v;
    };
    const auto year = read_int(0, 4, true);
    const auto month = read_int(5, 7, false);
    const auto day = read_int(8, 10, false);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    auto part = [&](std::size_t from, long cap) {
        auto v = read_int(from, from + 2, false);
        return v ? std::min(*v, cap) : 0L;
    };
    // A year such as "-123" parses as negative, so it is raised to 0 here.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", std::clamp(*year, 0L, 9999L), *month, *day, part(11, 23),
                       part(14, 59), part(17, 59));
}

// The finishing pass over what the 2D library wrote: what it cannot write itself.
Result<PdfOutput> detail::finish_drawn(const doc::Document& doc, DrawnPages& drawn)
{
    PdfFinish finish;
    finish.producer = std::string(kProducer);
    finish.title = drawn.meta.title.value_or("");
    finish.author = drawn.meta.author.value_or("");
    finish.figure_alts = drawn.figure_alts;
    finish.span_languages = drawn.span_languages;
    // The three lists are parallel: entry n of each describes the same key, in tree order. The
    // keys are moved out of `drawn` here.
    for (const detail::StructureKey& key : detail::tree_order(std::move(drawn.structure_keys))) {
        finish.structure_order.push_back(key.order);
        finish.structure_pieces.push_back(key.piece);
        finish.structure_continues.push_back(key.continues);
    }
    // The document's language: its default text language, when it is plain ASCII.
    if (const auto& lang = doc.styles->defaultChr.lang; lang.has_value()) {
        const std::string_view tag = lang.view();
        if (!base::trim_whitespace(tag).empty() &&
            std::all_of(tag.begin(), tag.end(), [](char c) { return (unsigned char)c < 0x80; }))
            finish.language = std::string(tag);
    }
    // Tried first; when it yields nothing, `finish_pdf` works on the same bytes. The warnings are
    // moved only in the return that is taken, so the second route still has them.
    if (auto finished = finish_written_pdf(drawn.bytes, finish))
        return PdfOutput{std::move(*finished), std::move(drawn.warnings)};
    PdfFinishResult done = finish_pdf(drawn.bytes, finish);
    if (!done.error.empty())
        return tl::make_unexpected(PdfError::failed(done.error));
    return PdfOutput{std::move(done.bytes), std::move(drawn.warnings)};
}

namespace {

[[nodiscard]] Result<PdfOutput> assemble(const doc::Document& doc, const std::vector<PageSource>& pages,
                                         const PdfOptions& options, const Destinations* destinations = nullptr)
{
    if (pages.empty())
        return tl::make_unexpected(PdfError::no_pages());
    std::optional<DrawnPages> joined;
    if (const std::size_t parts = part_count(pages.size(), options, destinations); parts > 1) {
        auto drawn = draw_in_parts(doc, pages, options, destinations, parts);
        joined = join_parts(drawn);
    }
    DrawnPages drawn = joined ? std::move(*joined)
                              : draw_pages(doc, pages, 0, pages.size(), options, destinations, WriteOutline::Yes);
    // Checked after both routes, so a drawing error is reported before the finishing pass sees the
    // bytes.
    if (drawn.status != CAIRO_STATUS_SUCCESS)
        return tl::make_unexpected(PdfError::failed(cairo_status_to_string(drawn.status)));
    return detail::finish_drawn(doc, drawn);
}

}

namespace {

// Tables are entered while the depth is below this, and the body is depth 0, so bookmarks inside a
// seventeenth nested table are not collected.
inline constexpr std::size_t kMaxBookmarkDepth = 16;

struct BookmarkWalk {
    const layout::DocLayout& layout;
    const std::vector<std::uint32_t>& output_of_layout_page;
    Destinations found;
    // Layout page of the last caret box found, handed to the next lookup.
    std::size_t hint = 0;

    void paragraph(const doc::Paragraph& para, const doc::BlockPath& path)
    {
        const std::string& text = para.text();
        std::size_t object = 0;
        // Each U+FFFC in the text (three bytes in UTF-8) stands for the next entry of `objects()`.
        // The counter advances in the loop header so that every `continue` keeps the two in step.
        for (std::size_t at = text.find("\xef\xbf\xbc"); at != std::string::npos && object < para.objects().size();
             at = text.find("\xef\xbf\xbc", at + 3), ++object) {
            const auto* mark = std::get_if<doc::InlineObject::BookmarkStart>(&para.objects()[object].value);
            // The first placed bookmark of a name wins. A name is recorded only once it has a
            // destination, so one skipped for lying on an unexported page leaves the name open to
            // a later bookmark.
            if (!mark || mark->name.empty() || found.by_name.contains(mark->name))
                continue;
            const auto box = layout::caret_box(layout, doc::Pos{doc::StoryRef::body(), path, at}, hint);
            if (!box || box->page >= output_of_layout_page.size())
                continue;
            hint = static_cast<std::size_t>(box->page);
            const std::uint32_t output = output_of_layout_page[hint];
            if (output == UINT32_MAX)
                continue;
            found.by_name.emplace(mark->name, Destination{output, std::max(0.0F, box->x), std::max(0.0F, box->y)});
        }
    }

    // Paths into tables are the table, row and cell triples, then the block index.
    void blocks(const doc::BlockList& list, doc::BlockPath& path, std::size_t depth)
    {
        for (std::size_t block = 0; block < list.size(); ++block) {
            path.push_back(static_cast<std::uint32_t>(block));
            if (const doc::Paragraph* para = list[block]->paragraph()) {
                if (!para->objects().empty())
                    paragraph(*para, path);
            } else if (const doc::Table* table = list[block]->table(); table && depth < kMaxBookmarkDepth) {
                for (std::size_t r = 0; r < table->rows.size(); ++r) {
                    const auto& cells = table->rows[r].cells;
                    for (std::size_t c = 0; c < cells.size(); ++c) {
                        path.push_back(static_cast<std::uint32_t>(r));
                        path.push_back(static_cast<std::uint32_t>(c));
                        blocks(cells[c].blocks, path, depth + 1);
                        path.resize(path.size() - 2);
                    }
                }
            }
            path.pop_back();
        }
    }
};

// The bookmarks of the body's paragraphs, table cells included, by name, each where its start is
// laid out, on the first output page that shows that page; a bookmark on no exported page is left out.
Destinations bookmark_destinations(const doc::Document& doc, const layout::DocLayout& layout,
                                   const std::vector<std::uint32_t>& output_of_layout_page)
{
    BookmarkWalk walk{layout, output_of_layout_page, {}, 0};
    doc::BlockPath path;
    walk.blocks(doc.body, path, 0);
    Destinations found = std::move(walk.found);
    for (const auto& [name, place] : found.by_name) {
        // Grown only as far as the highest page that has a bookmark, so the list can be shorter
        // than the number of output pages.
        if (place.page >= found.names_of_page.size())
            found.names_of_page.resize(std::size_t(place.page) + 1);
        found.names_of_page[place.page].push_back(name);
    }
    return found;
}

}

Result<PdfOutput> write_pdf(const doc::Document& doc, const layout::DocLayout& layout, const PdfOptions& options)
{
    std::vector<PageSource> pages;
    // Maps layout page to output page; `UINT32_MAX` means the page is not exported.
    std::vector<std::uint32_t> output_of_layout_page(layout.pages.size(), UINT32_MAX);
    if (options.pages) {
        for (std::uint32_t index : *options.pages) {
            // The index is widened before one is added, so the largest 32-bit value does not wrap
            // to page 0.
            if (index >= layout.pages.size())
                return tl::make_unexpected(PdfError::invalid_page(std::uint64_t(index) + 1));
            // A page may be asked for more than once, and bookmarks then lead to its first copy.
            // Pages 2, 0, 2 give three output pages, with layout page 2 mapped to output 0 and
            // layout page 0 to output 1.
            if (output_of_layout_page[index] == UINT32_MAX)
                output_of_layout_page[index] = std::uint32_t(pages.size());
            pages.push_back({&layout.pages[index], nullptr});
        }
    } else {
        for (const auto& page : layout.pages) {
            output_of_layout_page[pages.size()] = std::uint32_t(pages.size());
            pages.push_back({&page, nullptr});
        }
    }
    const Destinations destinations = bookmark_destinations(doc, layout, output_of_layout_page);
    return assemble(doc, pages, options, &destinations);
}

// Takes pages of items instead of a layout. With no layout to place bookmarks in, `assemble` gets
// no destinations.
Result<PdfOutput> write_pdf_items(const doc::Document& doc, const std::vector<ItemsPage>& items, const PdfOptions& options)
{
    std::vector<PageSource> pages;
    if (options.pages) {
        for (std::uint32_t index : *options.pages) {
            if (index >= items.size())
                return tl::make_unexpected(PdfError::invalid_page(std::uint64_t(index) + 1));
            pages.push_back({nullptr, &items[index]});
        }
    } else {
        for (const auto& page : items)
            pages.push_back({nullptr, &page});
    }
    return assemble(doc, pages, options);
}


Result<void> save_pdf(std::string_view dest, const std::vector<std::uint8_t>& bytes)
{
    auto written = base::atomic_write(dest, bytes, base::kDocumentSave);
    // The destination is put in front of the cause so that the message tells which file could not
    // be written.
    if (!written)
        return tl::make_unexpected(PdfError::failed(fmt::format("{}: {}", dest, written.error().message())));
    return {};
}

}
