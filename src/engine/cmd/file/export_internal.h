#pragma once

// What the files of the exports share: the parameter readers, the fresh layout an export makes and
// how it is freed, and the picture of one page. The layouts, the export routines and the commands
// that run them are files of their own because, together, they were one of the slowest units of the
// tree to compile.

#include "engine/cmd/file/export.h"

#include "base/chan.h"
#include "engine/command_error.h"
#include "engine/session.h"
#include "json/value.h"
#include "layout/doc_layout.h"
#include "layout/layout_options.h"
#include "pdf/pdf_export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvera::engine::export_detail {

// Frees what an export made on threads of its own, and waits for them when it goes. A long
// document's layout and the caches made with it are many small blocks: freed one by one on the
// exporting thread they cost it tens of milliseconds, which side by side with the drawing or with
// each other cost it next to nothing.
class ReleaseAside {
public:
    ReleaseAside();
    ReleaseAside(const ReleaseAside&) = delete;
    ReleaseAside& operator=(const ReleaseAside&) = delete;
    ~ReleaseAside();

    // Drops `held` on a thread of its own; here when no thread starts.
    void release(std::shared_ptr<const void> held);

private:
    base::chan::Channel<char> m_channel = base::chan::unbounded<char>();
};

// The layout's pages dropped on a few threads side by side; the layout itself goes here.
void release_layout(ReleaseAside& aside, layout::SharedDocLayout laid_out);

CommandError bad(std::string text);
bool markup_choice(const Session& session, const json::Value& params);

// `last`: the layout stops once that page (from 0) is finished, where no page before it depends on
// the pages after it.
layout::SharedDocLayout fresh_layout(const doc::Document& document, const layout::LayoutOptions& options,
                                     ReleaseAside* aside = nullptr, std::optional<std::size_t> last = std::nullopt);
layout::LayoutOptions export_layout_options(bool markup, bool comments, layout::NumeralMode numerals);

CommandError pdf_failure(const pdf::PdfError& error);

[[nodiscard]] Result<std::vector<std::uint8_t>> page_png(const doc::Document& document,
                                                         const layout::LayoutPage& page, float scale, bool markup,
                                                         PixelSize& size, bool proofing = false);

}
