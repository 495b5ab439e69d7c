/*
 * Runs a vowelling model over passages of a session's text in a background thread and turns its
 * edits into rows of candidate forms. One command starts, polls or cancels a job: starting gathers
 * the passages and spawns a worker, whose single outcome comes back through a channel that polling
 * reads. The registry's mutex guards the job map, while a second mutex lets one pass at a time use
 * the model. Offsets pass through three spaces, from chunk to model input to passage, and rows
 * carry passage offsets. Cancelling is cooperative, through a flag that the worker tests between
 * steps.
 */
#include "engine/cmd/review/catt_review.h"

#include "base/chan.h"
#include "base/debug_quoted.h"
#include "base/resource_dir.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/review/tester_case.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"
#include "engines/cv-grammar/lexicon/queries.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "engines/cv-grammar/tashkeel/model_runner.h"
#include "proof/arabic/tashkeel_text.h"
#include "proof/paragraph_spelling.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace calvera::engine {

namespace {

namespace tk = cvgrammar::tashkeel;
namespace utf8 = base::utf8;

using Outcome = tl::expected<json::Value, std::string>;

constexpr std::string_view kCancelled = "CATT review cancelled.";
// Shared by all passages of one review, not granted to each.
constexpr std::size_t kMaxFixes = 500;
constexpr char32_t kShadda = 0x0651;

// Guards g_source, which workers read on their own threads while set_catt_model_source may replace
// it.
std::mutex g_source_mutex;
std::optional<CattModelSource> g_source;

// Returns a value rather than a reference, so a pass keeps one consistent directory and set of
// pins even if the source is replaced meanwhile.
CattModelSource model_source()
{
    const std::scoped_lock lock(g_source_mutex);
    if (g_source)
        return *g_source;
    return {base::current_resource_dir(), tk::built_in_model_pins()};
}

using proof::is_vowel_mark;
using proof::without_vowel_marks;

// The two misspellings the pass reports apart and corrects before the model reads them; each is
// six bytes before and after, so no offset moves.
std::optional<std::string_view> correction_of(std::string_view bare)
{
    if (bare == "\u0627\u0644\u0649")
        return "\u0625\u0644\u0649";
    if (bare == "\u0647\u0630\u0629")
        return "\u0647\u0630\u0647";
    return std::nullopt;
}

bool overlaps(const std::vector<proof::TextRange>& spans, std::size_t start, std::size_t end)
{
    // Ranges are half-open: 3 to 6 and 6 to 9 touch without overlapping.
    return std::any_of(spans.begin(), spans.end(), [&](const proof::TextRange& s) { return s.start < end && start < s.end; });
}

// The passage as the model reads it: protected words blanked, vowel marks gone; and for every
// character kept, where it stood in the passage (plus one entry for the end).
struct ModelInput {
    std::string text;
    // Keys are byte offsets at which a character of text starts, plus its end. An offset inside a
    // character has no entry, and the caller drops an edit that names one.
    std::map<std::size_t, std::size_t> to_passage;
};

// For a letter, a vowel mark and a letter of two bytes each, the text keeps four bytes and the map
// holds 0 to 0, 2 to 4 and 4 to 6.
ModelInput model_input(std::string_view passage, const std::vector<proof::TextRange>& spans)
{
    std::string blanked(passage);
    // One blank per byte keeps the offsets of everything after a protected word. The blanks also
    // count as white space, so chunks can be divided there.
    for (const proof::TextRange& s : spans)
        std::fill(blanked.begin() + static_cast<std::ptrdiff_t>(s.start), blanked.begin() + static_cast<std::ptrdiff_t>(s.end), ' ');
    ModelInput in;
    in.text.reserve(blanked.size());
    for (std::size_t at = 0; at < blanked.size();) {
        const std::size_t next = utf8::next_boundary(blanked, at);
        if (!is_vowel_mark(utf8::decode(blanked, at).scalar)) {
            in.to_passage.emplace(in.text.size(), at);
            in.text.append(blanked, at, next - at);
        }
        at = next;
    }
    // Lets an edit that reaches the end of the text find its place in the passage.
    in.to_passage.emplace(in.text.size(), passage.size());
    return in;
}

// The start is the chunk's byte offset in the model input; it is added to the model's edits to
// undo the division.
struct Chunk {
    std::size_t start = 0;
    std::string text;
};

// Pieces that each end with one white-space character, gathered into chunks of at most 256
// characters; none when a piece alone is longer.
std::optional<std::vector<Chunk>> chunks_of(std::string_view text)
{
    // The chunks cover the text without gaps or overlap and never divide a piece, so words stay
    // whole. An empty text gives an empty list, which differs from the failure result.
    std::vector<Chunk> chunks;
    Chunk current;
    std::size_t current_chars = 0;
    std::size_t piece_start = 0;
    std::size_t piece_chars = 0;
    const auto close_piece = [&](std::size_t piece_end) -> bool {
        if (piece_chars > kCattChunkChars)
            return false;
        // The chunk is closed before a piece that would overflow it. Pieces of 200 and 100
        // characters exceed 256 together, so the second opens a new chunk at its own offset.
        if (current_chars + piece_chars > kCattChunkChars && current_chars > 0) {
            chunks.push_back(std::move(current));
            current = Chunk{piece_start, {}};
            current_chars = 0;
        }
        if (current_chars == 0)
            current.start = piece_start;
        current.text.append(text.substr(piece_start, piece_end - piece_start));
        current_chars += piece_chars;
        piece_start = piece_end;
        piece_chars = 0;
        return true;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = utf8::next_boundary(text, at);
        ++piece_chars;
        // The white-space character belongs to the piece it ends and counts towards the limit.
        if (base::is_unicode_whitespace(utf8::decode(text, at).scalar) && !close_piece(next))
            return std::nullopt;
        at = next;
    }
    // Text that does not end in white space leaves one last piece open.
    if (piece_chars > 0 && !close_piece(text.size()))
        return std::nullopt;
    if (current_chars > 0)
        chunks.push_back(std::move(current));
    return chunks;
}

// The candidate's marks laid onto the word's own letters, or none when they do not fit.
std::optional<std::string> form_for(std::string_view word, std::string candidate, bool case_endings)
{
    if (!case_endings) {
        // The case ending is the writer's choice unless asked: the final marks go, a shadda stays.
        std::size_t cut = candidate.size();
        bool shadda = false;
        // Walks back over the trailing run of marks only, so a mark between letters is untouched.
        // A final letter with shadda and damma ends up with the shadda alone.
        while (cut > 0) {
            const std::size_t before = utf8::prev_boundary(candidate, cut);
            const char32_t c = utf8::decode(candidate, before).scalar;
            if (c < 0x064B || c > 0x0652)
                break;
            shadda = shadda || c == kShadda;
            cut = before;
        }
        candidate.resize(cut);
        if (shadda)
            utf8::append(candidate, kShadda);
    }
    const std::string base = without_vowel_marks(word);
    // The model read the corrected spelling, so its letters can only be matched against that one,
    // not against the word as written.
    const std::string corrected = std::string(correction_of(base).value_or(base));
    const std::optional<std::string> marked = proof::apply_form_marks(corrected, candidate);
    if (!marked)
        return std::nullopt;
    // The marks go back onto the letters as written, also where the spelling was corrected.
    std::string form;
    std::size_t base_at = 0;
    // Marks are copied across, and each letter is replaced by the next written letter. The two
    // letter counts must agree: running out of written letters, or having some left over, rejects
    // the form.
    for (std::size_t at = 0; at < marked->size();) {
        const std::size_t next = utf8::next_boundary(*marked, at);
        if (is_vowel_mark(utf8::decode(*marked, at).scalar)) {
            form.append(*marked, at, next - at);
        } else {
            if (base_at >= base.size())
                return std::nullopt;
            const std::size_t base_next = utf8::next_boundary(base, base_at);
            form.append(base, base_at, base_next - base_at);
            base_at = base_next;
        }
        at = next;
    }
    if (base_at != base.size())
        return std::nullopt;
    return form;
}

// The vowelled forms the lexicon pack offers for a bare word, the heaviest reading first.
std::vector<std::string> lexicon_candidate_forms(cvgrammar::LexiconPack& pack, std::string_view bare)
{
    // Long words and those the lexicon does not treat as Arabic are turned away before the pack is
    // queried.
    if (utf8::scalar_count(bare) > 40 || !cvgrammar::is_arabic_lexicon_word(bare))
        return {};
    std::vector<cvgrammar::PackReading> rows = cvgrammar::readings_for_skeleton(pack, cvgrammar::letter_skeleton(bare));
    // Readings of equal weight keep the pack's order, and because duplicates are dropped after
    // sorting, a form keeps its heaviest place.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.prior > b.prior; });
    std::vector<std::string> forms;
    for (const cvgrammar::PackReading& row : rows)
        if (!row.vocalized.empty() && std::find(forms.begin(), forms.end(), row.vocalized) == forms.end())
            forms.push_back(row.vocalized);
    return forms;
}

std::shared_ptr<cvgrammar::LexiconPack> open_catt_lexicon_pack()
{
    // The hooks go in before loading begins, and the wait comes before the pack is fetched. The
    // result may still be null, in which case run_catt_review works with the network's forms
    // alone.
    install_lexicon_slot_hooks();
    cvgrammar::ensure_lexicon_pack_loading();
    cvgrammar::wait_for_lexicon_pack(true);
    return cvgrammar::shared_lexicon_pack();
}

json::Value form_json(std::string form, bool learned)
{
    return json::Value::object({{"form", std::move(form)}, {"gloss", ""}, {"prior", nullptr}, {"learned", learned}});
}

// The forms the user accepted or typed for this word in earlier reviews, the most chosen first:
// the review offers them ahead of the network's and says they were chosen before.
std::vector<std::string> learned_forms(std::string_view word)
{
    TashkeelLearningStore& store = tashkeel_learning_store();
    // Held for the whole function, because entries refers into the shared store; the forms are
    // copied out before it is released.
    const std::scoped_lock lock(store.mutex);
    const proof::TashkeelEntries& entries = loaded_tashkeel_learning(store).entries;
    const auto found = entries.find(cvgrammar::letter_skeleton(word));
    if (found == entries.end())
        return {};
    std::vector<std::pair<std::uint64_t, std::string>> chosen;
    for (const auto& [form, counts] : found->second) {
        // Widened before the addition so that the sum cannot wrap in a narrower type.
        const std::uint64_t times = std::uint64_t{counts.accepted} + counts.corrected;
        // A form must have been chosen more often than it was rejected: two acceptances and one
        // correction against three rejections are not enough. Forms are filed by letter skeleton,
        // so each is also compared with this very word.
        if (times > counts.rejected && proof::compare_letter_skeletons(word, form))
            chosen.emplace_back(times, form);
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& [times, form] : chosen)
        out.push_back(std::move(form));
    return out;
}

}

// Passing no source goes back to the current resource directory and the built-in pins. A pass that
// has already fetched its source is not affected.
void set_catt_model_source(std::optional<CattModelSource> source)
{
    const std::scoped_lock lock(g_source_mutex);
    g_source = std::move(source);
}

std::string catt_version_text(const tk::ModelPins& pins)
{
    std::string label = "CATT";
    if (!pins.publisher.empty())
        label += " (" + pins.publisher + ")";
    // Only the first eight digits are shown, in lower case: with no publisher, a digest starting
    // "ABCDEF0123" gives "CATT EO fp32 abcdef01". A shorter digest is used whole.
    std::string digest = pins.encoder_sha256.substr(0, 8);
    std::transform(digest.begin(), digest.end(), digest.begin(), [](char c) { return base::ascii_lower(c); });
    return label + " EO fp32 " + digest;
}

std::string catt_error_message(const tk::TashkeelModelError& error)
{
    using K = tk::TashkeelModelError::Kind;
    switch (error.kind) {
    case K::InputTooLong: return "The passage is too long for CATT. Select a shorter passage.";
    case K::ModelNotFound: return "The CATT model is not installed.";
    case K::ModelHashUnconfigured: return "The CATT model checksum is not configured.";
    case K::ModelHashMismatch: return "The CATT model checksum does not match. No suggestions were produced.";
    default: return "CATT could not prepare suggestions: " + tk::tashkeel_model_error_text(error);
    }
}

// Returns the whole result or the first failure; rows gathered before a failure or a cancel are
// discarded. The flag is tested between steps, so a model call under way is finished first.
Outcome run_catt_review(const std::vector<CattPassage>& passages, bool truncated, bool case_endings,
                        const std::atomic<bool>& cancel, std::atomic<std::uint64_t>& progress)
{
    const auto fail = [](std::string text) { return tl::make_unexpected(std::move(text)); };
    if (cancel.load())
        return fail(std::string(kCancelled));
    const CattModelSource source = model_source();
    auto model = tk::load_tashkeel_model(source.resource_dir, source.pins);
    if (!model)
        return fail(catt_error_message(model.error()));
    // Loading does not see the flag, so a cancel that arrives meanwhile is noticed here.
    if (cancel.load())
        return fail(std::string(kCancelled));
    const std::string version = catt_version_text(source.pins);
    const std::shared_ptr<cvgrammar::LexiconPack> pack = open_catt_lexicon_pack();

    json::Array rows;
    json::Array fixes;
    bool stop = false;
    for (const CattPassage& passage : passages) {
        const std::vector<proof::TextRange> spans = proof::tashkeel_word_spans(passage.text);
        // The model gets the whole passage even when only part was selected, so words at the edge
        // keep their context; edits outside the range are dropped later.
        ModelInput in = model_input(passage.text, spans);
        // The word list is made once, before the loop. It stays right, and so does the offset map,
        // because each correction is as long as what it replaces.
        for (const proof::WordSpan& w : proof::split_words(in.text))
            if (const auto fixed = correction_of(std::string_view(in.text).substr(w.start, w.end - w.start)))
                in.text.replace(w.start, w.end - w.start, *fixed);
        // Read from the passage itself rather than the model input, so the reported offsets fit
        // the document's text. A word must lie wholly inside the selected range.
        for (const proof::WordSpan& w : proof::split_words(passage.text)) {
            if (w.start < passage.start || w.end > passage.end || overlaps(spans, w.start, w.end) || fixes.size() >= kMaxFixes)
                continue;
            const std::string_view word = std::string_view(passage.text).substr(w.start, w.end - w.start);
            if (const auto fixed = correction_of(without_vowel_marks(word)))
                fixes.push_back(json::Value::object({{"story", story_value(passage.story)},
                                                     {"para", passage.para},
                                                     {"start", w.start},
                                                     {"end", w.end},
                                                     {"word", std::string(word)},
                                                     {"replacement", std::string(*fixed)}}));
        }
        const auto chunks = chunks_of(in.text);
        // A single overlong piece fails the entire review, including passages already read.
        if (!chunks)
            return fail(catt_error_message({tk::TashkeelModelError::Kind::InputTooLong, {}}));
        std::vector<tk::TashkeelEdit> suggestions;
        for (const Chunk& chunk : *chunks) {
            if (cancel.load())
                return fail(std::string(kCancelled));
            // Counts chunks begun, not chunks finished, over all passages.
            progress.fetch_add(1);
            auto edits = tk::diacritize_text(*model, chunk.text);
            if (!edits)
                return fail(catt_error_message(edits.error()));
            for (tk::TashkeelEdit& e : *edits) {
                // The model counts from the start of its chunk: with a chunk starting at 400, an
                // edit from 10 to 18 becomes 410 to 418.
                e.start += chunk.start;
                e.end += chunk.start;
                suggestions.push_back(std::move(e));
            }
        }
        for (const tk::TashkeelEdit& s : suggestions) {
            // Both ends must map back to the passage, where the removed vowel marks make the
            // offsets larger.
            const auto from = in.to_passage.find(s.start);
            const auto to = in.to_passage.find(s.end);
            if (from == in.to_passage.end() || to == in.to_passage.end())
                continue;
            const std::size_t start = from->second;
            const std::size_t end = to->second;
            // Keeps out edits that are empty, leave the selected range, touch a protected word or
            // would cut a character in two.
            if (start >= end || start < passage.start || end > passage.end || overlaps(spans, start, end) ||
                !utf8::is_char_boundary(passage.text, start) || !utf8::is_char_boundary(passage.text, end))
                continue;
            const std::string_view word = std::string_view(passage.text).substr(start, end - start);
            // The network's own form goes first and the lexicon's follow, and that order survives
            // into the row.
            std::vector<std::string> candidates{s.text};
            if (pack) {
                std::vector<std::string> more = lexicon_candidate_forms(*pack, without_vowel_marks(word));
                candidates.insert(candidates.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
            }
            std::vector<std::string> forms;
            for (std::string& candidate : candidates) {
                std::optional<std::string> form = form_for(word, std::move(candidate), case_endings);
                // Duplicates are looked for after fitting, because candidates that differ only in
                // their final marks become equal once the case ending is cut.
                if (form && proof::compare_letter_skeletons(word, *form) && std::find(forms.begin(), forms.end(), *form) == forms.end())
                    forms.push_back(std::move(*form));
            }
            if (forms.empty())
                continue;
            // Tested only when another row is ready, so reaching this branch means that a row is
            // really left out.
            if (rows.size() >= kCattMaxRows) {
                truncated = true;
                stop = true;
                break;
            }
            // Looked up only after some candidate fitted, so a learned form never creates a row by
            // itself. A candidate that is also a learned form appears once, marked as learned.
            const std::vector<std::string> learned = learned_forms(word);
            json::Array form_values;
            for (const std::string& form : learned)
                form_values.push_back(form_json(form, true));
            for (std::string& form : forms)
                if (std::find(learned.begin(), learned.end(), form) == learned.end())
                    form_values.push_back(form_json(std::move(form), false));
            rows.push_back(json::Value::object({{"story", story_value(passage.story)},
                                                {"para", passage.para},
                                                {"start", start},
                                                {"end", end},
                                                {"word", std::string(word)},
                                                {"forms", json::Value(std::move(form_values))},
                                                {"hint", nullptr},
                                                {"provenance", version},
                                                {"beta", true}}));
        }
        // A full list stops the walk here as well, before another passage is sent to the model,
        // and is reported as truncated.
        if (stop || rows.size() >= kCattMaxRows) {
            truncated = truncated || rows.size() >= kCattMaxRows;
            break;
        }
    }
    json::Value result = json::Value::object({{"beta", true},
                                              {"mode", "full"},
                                              {"rows", json::Value(std::move(rows))},
                                              {"spellingFixes", json::Value(std::move(fixes))},
                                              {"truncated", truncated},
                                              {"version", version}});
    // With case endings asked for, the case-ending tester's rows of the same passages go beside the
    // network's readings: the review shows them for reading, since the network's own endings are
    // the least sure part of its output. Without the tester's data there are none.
    if (case_endings) {
        json::Array ending_rows;
        for (const CattPassage& passage : passages) {
            if (cancel.load())
                return fail(std::string(kCancelled));
            const auto report = tester_case_report(passage.text);
            const json::Value* found = report ? report->get("endingRows") : nullptr;
            if (!found || !found->is_array())
                continue;
            for (const json::Value& element : *found->as_array()) {
                // This limit is counted over all passages, apart from the limit on the network's
                // rows, and does not set the truncated flag.
                if (ending_rows.size() >= kCattMaxEndingRows)
                    break;
                const auto start = element.is_object() ? whole_number_param(element.get("start")) : std::nullopt;
                const auto end = element.is_object() ? whole_number_param(element.get("end")) : std::nullopt;
                // Rows without readable offsets, or reaching outside the selected range, are
                // dropped.
                if (!start || !end || *start < passage.start || *end > passage.end)
                    continue;
                // The report is read-only here, so the row is copied before it is told which story
                // and paragraph it belongs to.
                json::Value copy = element;
                copy.set("story", story_value(passage.story));
                copy.set("para", passage.para);
                ending_rows.push_back(std::move(copy));
            }
        }
        // Set even when there are no rows, so the key is present whenever case endings were asked
        // for.
        result.set("endingRows", json::Value(std::move(ending_rows)));
    }
    return result;
}

namespace {

// One running or finished job; the worker holds the other ends of its shared values.
struct CattJob {
    // The flags are held through shared pointers because a job can be erased while its worker
    // still uses them. The command side sets cancel; the worker sets waiting and progress. The
    // revision is the one expected at the next poll, not the one at the start.
    std::uint64_t job = 0;
    base::chan::Receiver<Outcome> outcome;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<bool>> waiting;
    std::shared_ptr<std::atomic<std::uint64_t>> progress;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
};

using JobKey = std::pair<std::uintptr_t, std::uint64_t>;

struct Registry {
    std::mutex mutex;
    std::map<JobKey, CattJob> jobs;
};

Registry& registry()
{
    // Workers may still end after the program's statics are gone; the registry outlives them.
    static Registry* const r = new Registry();
    return *r;
}

// Numbers are unique across sessions, which lets cancel_review find a job without knowing its
// session.
std::atomic<std::uint64_t> g_next_job{1};

// At most one pass runs in the process.
std::mutex& model_lock()
{
    static std::mutex* const m = new std::mutex();
    return *m;
}

// Workers still running when the program ends are asked to stop and given a moment to do so: the
// inference engine's registries go with the program's statics, and a pass must not be inside them
// then.
std::atomic<int> g_running_workers{0};

void drain_workers()
{
    {
        // Flagging the jobs in the map reaches every worker still at work: a job is erased only
        // after it was cancelled or its channel stopped being empty.
        Registry& r = registry();
        const std::scoped_lock lock(r.mutex);
        for (auto& [key, job] : r.jobs)
            job.cancel->store(true);
    }
    // The wait is bounded, so a pass that does not react within five seconds cannot keep the
    // program from exiting.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_running_workers.load() > 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void register_drain_once()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Exit handlers run in reverse order of registration. Preparing the engine first puts the
        // drain ahead of the destruction of the statics made there.
        cvgrammar::tashkeel::prepare_inference_engine();
        std::atexit(drain_workers);
    });
}

void catt_review_worker(base::chan::Sender<Outcome> reply, std::vector<CattPassage> passages, std::shared_ptr<std::atomic<bool>> cancel,
                        std::shared_ptr<std::atomic<bool>> waiting, std::shared_ptr<std::atomic<std::uint64_t>> progress, bool truncated,
                        bool case_endings)
{
    std::unique_lock lock(model_lock(), std::defer_lock);
    // Polls the lock instead of blocking on it, so a queued worker can report that it is waiting
    // and can notice a cancel within about ten milliseconds.
    while (!cancel->load()) {
        if (lock.try_lock()) {
            waiting->store(false);
            break;
        }
        waiting->store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The loop ends without the lock only when the job was cancelled before its turn.
    if (!lock.owns_lock()) {
        (void)reply.send(tl::make_unexpected(std::string(kCancelled)));
        return;
    }
    Outcome outcome = run_catt_review(passages, truncated, case_endings, *cancel, *progress);
    // Released before the reply is sent, so the next worker need not wait for the rest of this
    // function.
    lock.unlock();
    // The engine makes more of its registries as it first reads a network: the drain is registered
    // again after them, so that it runs before they go.
    static std::once_flag again;
    std::call_once(again, [] { std::atexit(drain_workers); });
    (void)reply.send(std::move(outcome));
}

// Counts a worker from before it starts until its body has returned.
struct RunningWorker {
    RunningWorker() { g_running_workers.fetch_add(1); }
    ~RunningWorker() { g_running_workers.fetch_sub(1); }
    RunningWorker(const RunningWorker&) = delete;
    RunningWorker& operator=(const RunningWorker&) = delete;
};

// The address serves only as an identity and is never followed. The generation keeps a different
// document in the same session object from inheriting the job.
JobKey key_of(const Session& session) { return {reinterpret_cast<std::uintptr_t>(&session), session.generation}; }

[[nodiscard]] Result<json::Value> start_review(Session& session, const json::Value& params, std::uint64_t revision_after)
{
    auto target = tashkeel_target_range(session);
    if (!target)
        return tl::make_unexpected(target.error());
    std::size_t first = target->first;
    std::size_t last = target->last;
    std::uint64_t start_offset = target->start.off;
    std::optional<std::uint64_t> end_offset = target->end ? std::optional<std::uint64_t>(target->end->off) : std::nullopt;
    // Without a selection the review takes the whole paragraph at the caret, whatever range the
    // target had.
    if (session.selection.collapsed()) {
        const doc::Pos& caret = session.selection.focus;
        const auto at = std::find(target->paths.begin(), target->paths.end(), caret.path);
        if (at == target->paths.end())
            return tl::make_unexpected(CommandError::failed("there is no text"));
        first = last = static_cast<std::size_t>(at - target->paths.begin());
        start_offset = 0;
        end_offset.reset();
    }
    std::vector<CattPassage> passages;
    bool truncated = false;
    std::size_t total = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, target->story, target->paths[i]);
        if (!paragraph)
            continue;
        // Paragraphs that could not be found are skipped before this test, so truncated means that
        // an actual paragraph was left out.
        if (passages.size() >= kCattMaxPassages) {
            truncated = true;
            break;
        }
        const std::string& text = paragraph->text();
        total = total > kCattMaxBytes ? total : total + text.size();
        if (total > kCattMaxBytes) {
            // An oversized first paragraph is an error because nothing would be left to review; a
            // later one merely shortens the review.
            if (passages.empty())
                return tl::make_unexpected(CommandError::failed(catt_error_message({cvgrammar::tashkeel::TashkeelModelError::Kind::InputTooLong, {}})));
            truncated = true;
            break;
        }
        // Each passage begins as a full paragraph. Only the first and last are narrowed, and both
        // limits apply when they are the same one.
        CattPassage passage{text, target->story, i, 0, std::numeric_limits<std::uint64_t>::max()};
        if (i == first)
            passage.start = start_offset;
        if (i == last && end_offset)
            passage.end = *end_offset;
        passages.push_back(std::move(passage));
    }
    const json::Value* endings = params.get("caseEndings");
    // Only a JSON true turns case endings on; any other value counts as off.
    const bool case_endings = endings && endings->is_bool() && endings->boolean();

    register_drain_once();
    Registry& r = registry();
    // Held from before the worker starts until its job is stored, so drain_workers cannot find a
    // running worker that the map does not know yet.
    const std::scoped_lock lock(r.mutex);
    const std::uint64_t number = g_next_job.fetch_add(1);
    // One slot is enough, since a worker sends a single outcome; the reply can rest there until a
    // poll picks it up.
    auto channel = base::chan::bounded<Outcome>(1);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto waiting = std::make_shared<std::atomic<bool>>(false);
    auto progress = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Created before the thread, so the count includes a worker that has not begun to run. If the
    // thread cannot start, the count falls again when this function returns.
    auto running = std::make_shared<RunningWorker>();
    const bool started = base::spawn_thread("catt-review", [reply = channel.sender, passages = std::move(passages), cancel, waiting, progress,
                                                            truncated, case_endings, running]() mutable {
        catt_review_worker(std::move(reply), std::move(passages), cancel, waiting, progress, truncated, case_endings);
        running.reset();
    });
    if (!started)
        return tl::make_unexpected(CommandError::failed("Could not start the CATT worker: " + std::string(std::strerror(EAGAIN))));
    const JobKey key = key_of(session);
    // The session's earlier job is cancelled only once its successor is running, so a failed start
    // leaves it available.
    if (const auto old = r.jobs.find(key); old != r.jobs.end()) {
        old->second.cancel->store(true);
        r.jobs.erase(old);
    }
    r.jobs.emplace(key, CattJob{number, std::move(channel.receiver), cancel, waiting, progress, session.generation, revision_after});
    return json::Value::object({{"job", number}, {"pending", true}, {"waiting", waiting->load()}});
}

[[nodiscard]] Result<json::Value> poll_review(Session& session, const json::Value& poll, std::uint64_t revision_after)
{
    const auto number = whole_number_param(&poll);
    if (!number)
        return tl::make_unexpected(CommandError::bad_params("`poll` must be a job number"));
    Registry& r = registry();
    const std::scoped_lock lock(r.mutex);
    const auto found = r.jobs.find(key_of(session));
    // The number is checked as well as the session, so a poll for a replaced job cannot collect
    // the outcome of the newer one.
    if (found == r.jobs.end() || found->second.job != *number)
        return tl::make_unexpected(CommandError::failed("The CATT review job is no longer available."));
    CattJob& job = found->second;
    // Any revision other than the expected one means that the document changed since the last
    // call, and the offsets in the result might no longer fit.
    if (job.generation != session.generation || job.revision != session.revision) {
        job.cancel->store(true);
        r.jobs.erase(found);
        return tl::make_unexpected(CommandError::failed("The document changed. Run Full tashkeel again."));
    }
    base::chan::Received<Outcome> got = job.outcome.try_recv();
    if (got.status == base::chan::RecvStatus::Empty) {
        // Allows for the revision this poll itself may cause. With a changing caller at revision
        // 7, the start stores 8; the next poll finds 8 and stores 9.
        job.revision = revision_after;
        return json::Value::object({{"job", job.job}, {"pending", true}, {"progress", job.progress->load()}, {"waiting", job.waiting->load()}});
    }
    // An outcome is handed out once, whether good or bad. The job reference is dangling from here
    // on, so only the received value may be used.
    r.jobs.erase(found);
    // Covers a worker whose sending end went away without a reply.
    if (got.status != base::chan::RecvStatus::Ok)
        return tl::make_unexpected(CommandError::failed("The CATT worker stopped without a result."));
    if (!*got.value)
        return tl::make_unexpected(CommandError::failed(got.value->error()));
    return std::move(**got.value);
}

// Searches all sessions by number and answers the same for an unknown or finished job, so
// cancelling twice is harmless. The worker stops at its next test of the flag, after this has
// returned.
json::Value cancel_review(std::uint64_t number)
{
    Registry& r = registry();
    const std::scoped_lock lock(r.mutex);
    for (auto it = r.jobs.begin(); it != r.jobs.end(); ++it) {
        if (it->second.job == number) {
            it->second.cancel->store(true);
            r.jobs.erase(it);
            break;
        }
    }
    return json::Value::object({{"cancelled", true}});
}

}

Result<json::Value> catt_review_command(Session& session, const json::Value& params, bool caller_changes_document)
{
    // The executor counts every call of a changing command as a revision, also one that only
    // started or asked after the job.
    const std::uint64_t revision_after = session.revision + (caller_changes_document ? 1 : 0);
    // When both are given, cancel takes precedence over poll; a call with neither starts a new
    // job.
    if (const json::Value* cancel = params.get("cancel")) {
        const auto number = whole_number_param(cancel);
        if (!number)
            return tl::make_unexpected(CommandError::bad_params("`cancel` must be a job number"));
        return cancel_review(*number);
    }
    if (const json::Value* poll = params.get("poll"))
        return poll_review(session, *poll, revision_after);
    return start_review(session, params, revision_after);
}

}
