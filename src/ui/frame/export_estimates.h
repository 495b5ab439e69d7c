#pragma once

// How large each exported file would be, measured by encoding a copy of the document into every
// export format on a worker, one pass at a time. The results land in a store behind one mutex as
// each format finishes; the export page reads them from the store. A pass belongs to an estimate
// key, so an edit cancels it and nothing it measured for the old key lands under the new one.

#include "doc/document.h"
#include "ui/frame/recovery_preview.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

// The formats in the order they are measured.
inline constexpr std::array<std::string_view, 13> kEstimateFormats = {
    "pdf", "pdf-compact", "docx", "xml", "wordml2003", "odt", "rtf", "html", "md", "tex", "txt", "png", "pdf-bilevel"};
// A document with more media than this is not encoded at all.
inline constexpr std::uint64_t kMaxEstimateMedia = 134'217'728;
// The entry a pass puts in first, so that a second pass for the same key is not started.
inline constexpr std::string_view kEstimatePending = "pending";

struct EstimateKey {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    bool markup = false;
    bool comments = false;  // only with `markup`
    std::uint64_t encoder_hash = 0;
    friend bool operator==(const EstimateKey&, const EstimateKey&) = default;
};

struct SizeEstimate {
    bool known = false;
    std::uint64_t bytes = 0;
    friend bool operator==(const SizeEstimate&, const SizeEstimate&) = default;
};

struct EstimateStore {
    std::mutex mutex;
    std::map<std::string, SizeEstimate, std::less<>> results;
    std::shared_ptr<std::atomic<bool>> cancelled;  // the flag of the pass allowed to run
    std::optional<EstimateKey> key;
};

struct EstimateJob {
    doc::Document document;
    std::optional<std::string> encoder;  // the JBIG2 encoder configured for black-and-white PDFs
    EstimateKey key;
    std::shared_ptr<EstimateStore> store;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::function<void()> wake;
};

// The display's side: the store, the running flag and the worker.
struct ExportEstimates {
    std::shared_ptr<EstimateStore> store = std::make_shared<EstimateStore>();
    std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
    JoinedThread worker;

    ExportEstimates() = default;
    ExportEstimates(ExportEstimates&&) noexcept = default;
    ExportEstimates& operator=(ExportEstimates&&) noexcept = default;
    // A pass still running stops before its next format.
    ~ExportEstimates();
};

[[nodiscard]] EstimateKey estimate_key(const engine::Session& session, const std::optional<std::string>& encoder);
// Starts a pass for the session's document when its key has none yet and no pass runs; true when a
// worker started.
bool start_export_estimates(ExportEstimates& estimates, const engine::Session& session,
                            const std::optional<std::string>& encoder, std::function<void()> wake);
// The measured size of one format under the current key; none while it is not measured yet.
[[nodiscard]] std::optional<SizeEstimate> export_estimate(const ExportEstimates& estimates, std::string_view format);
// The worker's pass, public so that tests run it on their own thread.
void run_export_estimates(const EstimateJob& job, std::atomic<bool>& running);

}
