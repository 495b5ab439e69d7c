// A long document drawn by several writers side by side and their files joined into one.

#include "pdf/pdf_writer_internal.h"

#include "base/worker_pool.h"
#include "pdf/pdf_finish.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <span>

namespace calvera::pdf::detail {

namespace {

// Pages per part below which a file is drawn by one writer: a part costs a file of its own to
// join, and its own copies of the fonts it uses.
constexpr std::size_t kMinPagesPerPart = 24;
constexpr std::size_t kMaxParts = 6;

}

// How many writers draw the pages side by side. The 2D library draws a file on one thread, and on
// a long document that is most of the export; the parts are joined afterwards. Named destinations
// stay with one writer: the library resolves the links to them within its own file.
std::size_t part_count(std::size_t pages, const PdfOptions& options, const Destinations* destinations)
{
    if (destinations && !destinations->by_name.empty())
        return 1;
    if (options.writers > 0)
        return std::clamp(std::size_t(options.writers), std::size_t(1), pages);
    // Each part is a drawing thread and a converting one beside it, out of the process's workers.
    const std::size_t cores = std::max<std::size_t>(base::worker_count() / 2, 1);
    return std::clamp(std::min({cores, kMaxParts, pages / kMinPagesPerPart}), std::size_t(1), kMaxParts);
}

// The pages drawn in `parts` consecutive stretches, the first on this thread and the others on
// workers lent by the pool (or threads of their own); empty when a writer failed or did not finish.
std::vector<DrawnPages> draw_in_parts(const doc::Document& doc, const std::vector<PageSource>& pages,
                                      const PdfOptions& options, const Destinations* destinations, std::size_t parts)
{
    std::vector<DrawnPages> drawn(parts);
    auto bound = [&](std::size_t part) { return pages.size() * part / parts; };
    // Set by each part that returned; a part whose body ended by an exception leaves it unset.
    std::vector<char> done(parts, 0);
    std::vector<std::size_t> here{0};
    {
        // Each writer draws its stretch to the end and never waits on another, but it is a long
        // stage of its own: a task group's waiter would draw the stretches one after another.
        base::LentWorkers writers;
        for (std::size_t part = 1; part < parts; ++part) {
            const bool started = writers.start(
                "pdf part " + std::to_string(part + 1),
                [&doc, &pages, &options, destinations, &drawn, &done, part, from = bound(part), to = bound(part + 1)] {
                    drawn[part] = draw_pages(doc, pages, from, to, options, destinations, WriteOutline::No);
                    done[part] = 1;
                });
            if (!started)
                here.push_back(part);
        }
        for (const std::size_t part : here) {
            drawn[part] = draw_pages(doc, pages, bound(part), bound(part + 1), options, destinations, WriteOutline::No);
            done[part] = 1;
        }
    }
    for (std::size_t part = 0; part < parts; ++part) {
        if (!done[part] || drawn[part].status != CAIRO_STATUS_SUCCESS)
            return {};
    }
    return drawn;
}

// The parts as one file with the outline of every part's headings; none when they cannot be joined.
std::optional<DrawnPages> join_parts(std::vector<DrawnPages>& drawn, const std::vector<JoinedPage>& order)
{
    if (drawn.size() < 2)
        return std::nullopt;
    std::vector<std::span<const std::uint8_t>> files;
    std::vector<JoinedOutlineEntry> outline;
    for (const DrawnPages& part : drawn) {
        files.emplace_back(part.bytes);
        for (const OutlineEntry& e : part.outline) {
            // The positions as the single writer is given them, to two decimals.
            outline.push_back({e.title, e.page, std::stod(fmt::format("{:.2f}", e.x)),
                               std::stod(fmt::format("{:.2f}", e.y)), e.level});
        }
    }
    // Parts that took pages in turns list their headings part by part; the outline nests them in
    // page order.
    if (!order.empty())
        std::stable_sort(outline.begin(), outline.end(), [](const auto& a, const auto& b) { return a.page < b.page; });
    // Each part's file goes once it is copied: the parts together are as large as the joined file.
    auto bytes = join_written_pdfs(files, outline, order, [&](std::size_t part) {
        files[part] = {};
        std::vector<std::uint8_t>().swap(drawn[part].bytes);
    });
    if (!bytes)
        return std::nullopt;
    DrawnPages joined;
    joined.bytes = std::move(*bytes);
    joined.meta = drawn.front().meta;
    // Each part warns once about what it met; the joined list keeps the first of each, in page order.
    std::set<std::string, std::less<>> seen;
    for (DrawnPages& part : drawn) {
        for (std::string& warning : part.warnings) {
            if (seen.insert(warning).second)
                joined.warnings.push_back(std::move(warning));
        }
        for (std::string& alt : part.figure_alts)
            joined.figure_alts.push_back(std::move(alt));
        for (std::string& language : part.span_languages)
            joined.span_languages.push_back(std::move(language));
        joined.structure_keys.insert(joined.structure_keys.end(), part.structure_keys.begin(),
                                     part.structure_keys.end());
    }
    return joined;
}

}
