/*
 * Finds how large each listed export format would be by encoding the document on a worker thread
 * and counting the bytes. start_export_estimates compares the session's key with the store's,
 * cancels a pass made for an older key and hands a job to the worker. run_export_estimates goes
 * through the formats and files each size, and export_estimate reads what has arrived so far. The
 * store's mutex guards the key, the results and the pointer to the cancel flag; the running flag
 * keeps passes from overlapping.
 */
#include "ui/frame/export_estimates.h"

#include "base/thread.h"
#include "engine/cmd/file/bilevel_export.h"
#include "engine/io/open_save.h"
#include "engine/session.h"
#include "ui/frame/recovery_preview.h"

namespace calvera::ui {

namespace {

struct FormatEncoding {
    std::string_view file_name;
    bool compact = false;
    bool wordml2003 = false;
};

FormatEncoding encoding_of(std::string_view format)
{
    if (format == "pdf")
        return {"estimate.pdf"};
    if (format == "pdf-compact")
        return {"estimate.pdf", true};
    if (format == "wordml2003")
        return {"estimate.xml", false, true};
    static const std::map<std::string_view, std::string_view> kNames = {
        {"docx", "estimate.docx"}, {"xml", "estimate.xml"}, {"odt", "estimate.odt"}, {"rtf", "estimate.rtf"},
        {"html", "estimate.html"}, {"md", "estimate.md"},   {"tex", "estimate.tex"}, {"txt", "estimate.txt"},
        {"png", "estimate.png"}};
    // at throws for a name outside the map. Each name in kEstimateFormats is covered here or above
    // except pdf-bilevel, which measure handles first, so a format added there needs an entry here
    // too.
    return {kNames.at(format)};
}

std::uint64_t media_bytes(const doc::Document& document)
{
    std::uint64_t total = 0;
    for (const auto& [name, bytes] : *document.media)
        if (bytes)
            total += bytes->size();
    return total;
}

SizeEstimate measure(const EstimateJob& job, std::string_view format)
{
    engine::ExportOptions options;
    options.markup = job.key.markup;
    options.markup_mode = static_cast<std::uint8_t>(job.key.markup && job.key.comments ? 1 : 0);
    if (format == "pdf-bilevel") {
        if (!job.encoder)
            return {};
        auto pdf = engine::bilevel_pdf_export(job.document, options, *job.encoder);
        // A failed export gives known = false, which readers can tell from a measured size of 0
        // bytes.
        return pdf ? SizeEstimate{true, pdf->size()} : SizeEstimate{};
    }
    const FormatEncoding encoding = encoding_of(format);
    options.compact_pdf = encoding.compact;
    options.wordml2003 = encoding.wordml2003;
    auto bytes = engine::encode_document(encoding.file_name, job.document, options);
    return bytes ? SizeEstimate{true, bytes->size()} : SizeEstimate{};
}

// FNV-1a; an absent encoder takes a value no path gives (every path hashes with a leading byte).
std::uint64_t encoder_hash(const std::optional<std::string>& encoder)
{
    if (!encoder)
        return 0;
    std::uint64_t h = 0xcbf29ce484222325ULL;
    h = (h ^ 1) * 0x100000001b3ULL;
    for (unsigned char c : *encoder)
        h = (h ^ c) * 0x100000001b3ULL;
    return h == 0 ? 1 : h;
}

void record_all_unknown(EstimateStore& store)
{
    for (std::string_view format : kEstimateFormats)
        store.results.insert_or_assign(std::string(format), SizeEstimate{});
}

}

ExportEstimates::~ExportEstimates()
{
    // A moved-from object has a null store. The lock is needed because start_export_estimates
    // replaces the flag pointer under it.
    if (store && worker.running()) {
        std::lock_guard lock(store->mutex);
        if (store->cancelled)
            store->cancelled->store(true);
    }
}

EstimateKey estimate_key(const engine::Session& session, const std::optional<std::string>& encoder)
{
    // Comments count only with markup, so toggling them while markup is off gives an equal key and
    // the measured sizes stay.
    const bool markup = session.options.printMarkup;
    return EstimateKey{session.generation, session.revision, markup, markup && session.options.markup.comments,
                       encoder_hash(encoder)};
}

bool start_export_estimates(ExportEstimates& estimates, const engine::Session& session,
                            const std::optional<std::string>& encoder, std::function<void()> wake)
{
    const EstimateKey key = estimate_key(session, encoder);
    EstimateStore& store = *estimates.store;
    std::unique_lock lock(store.mutex);
    if (store.key != key) {
        if (store.cancelled)
            store.cancelled->store(true);
        // A new flag, not the old one reset: the older job holds its own pointer to that flag, and
        // clearing it would let the job go on.
        store.cancelled = std::make_shared<std::atomic<bool>>(false);
        store.results.clear();
        store.key = key;
    }
    bool expected = false;
    // While an older pass winds down this returns false with the new key set and the results
    // empty, so a later call can still start the pass.
    if (!store.results.empty() || !estimates.running->compare_exchange_strong(expected, true))
        return false;
    store.results.insert_or_assign(std::string(kEstimatePending), SizeEstimate{});
    EstimateJob job{session.document, encoder, key, estimates.store, store.cancelled, std::move(wake)};
    lock.unlock();
    // The previous pass has ended (the running flag was clear); its thread is only joined here.
    estimates.worker.join();
    auto started = base::start_thread("export-size-estimates",
                                      [job = std::move(job), running = estimates.running] { run_export_estimates(job, *running); });
    if (!started) {
        // Without this reset no later pass could start; the unknown entries then tell readers that
        // no size is coming for this key.
        estimates.running->store(false);
        std::lock_guard relock(store.mutex);
        record_all_unknown(store);
        return false;
    }
    estimates.worker = JoinedThread(std::move(*started));
    return true;
}

std::optional<SizeEstimate> export_estimate(const ExportEstimates& estimates, std::string_view format)
{
    std::lock_guard lock(estimates.store->mutex);
    const auto found = estimates.store->results.find(format);
    if (found == estimates.store->results.end())
        return std::nullopt;
    return found->second;
}

void run_export_estimates(const EstimateJob& job, std::atomic<bool>& running)
{
    // A total equal to the limit is still measured; one byte more and the formats are filed as
    // unknown without encoding.
    const bool measures = media_bytes(job.document) <= kMaxEstimateMedia;
    for (std::string_view format : kEstimateFormats) {
        // Tested only between formats: an encoding under way finishes, and if the key has changed
        // the check below drops its size.
        if (job.cancelled->load())
            break;
        const SizeEstimate estimate = measures ? measure(job, format) : SizeEstimate{};
        {
            std::lock_guard lock(job.store->mutex);
            // A result for a key that is no longer current must never be shown for the new one.
            if (job.store->key == job.key)
                job.store->results.insert_or_assign(std::string(format), estimate);
        }
        if (job.wake)
            job.wake();
    }
    // Comes last, on the cancelled path too: once the flag is clear, the next start may join this
    // thread and begin another pass.
    running.store(false);
}

}
