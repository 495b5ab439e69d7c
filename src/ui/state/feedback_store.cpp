/*
 * Keeps feedback reports and accept or dismiss counters in one JSON file and exports them as a
 * batch. A change is made in memory after a backup is taken, then commit_feedback_change writes
 * the whole file, or puts the backup back if that fails. Export takes two steps:
 * export_feedback_batch builds the bytes together with a fingerprint of the state, and
 * write_feedback_export goes ahead only if that fingerprint still matches, then clears what was
 * exported. While feedback is off, adding and counting succeed without storing anything.
 */
#include "ui/state/feedback_store.h"

#include "base/files.h"
#include "base/try.h"
#include "base/utf8.h"
#include "json/value.h"
#include "json/writer.h"

#include <sys/random.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace calvera::ui {

namespace {

namespace fs = std::filesystem;

FeedbackError io_error(std::string text) { return FeedbackError(FeedbackErrorKind::Io, std::move(text)); }

// Leaves the calling function at the first writer error, wrapped as a FeedbackError. The do-while
// makes it a single statement that needs its own semicolon, so it can stand after an if without
// braces.
#define FEEDBACK_TRY_JSON(expression)                                                  \
    do {                                                                              \
        if (auto r_ = (expression); !r_)                                              \
            return tl::make_unexpected(FeedbackError(std::move(r_).error()));          \
    } while (false)

FeedbackResult<void> write_string_member(json::Writer& w, std::string_view key, std::string_view value)
{
    FEEDBACK_TRY_JSON(w.key(key));
    FEEDBACK_TRY_JSON(w.string(value));
    return {};
}

// The store's members in the file's own order, which is not the byte order a value tree keeps.
FeedbackResult<void> write_store(json::Writer& w, const FeedbackState& state)
{
    FEEDBACK_TRY_JSON(w.begin_object());
    FEEDBACK_TRY_JSON(w.key("enabled"));
    FEEDBACK_TRY_JSON(w.boolean(state.enabled));
    FEEDBACK_TRY_JSON(w.key("counters"));
    FEEDBACK_TRY_JSON(w.begin_object());
    for (const auto& [key, counts] : state.counters) {
        FEEDBACK_TRY_JSON(w.key(key));
        FEEDBACK_TRY_JSON(w.begin_object());
        FEEDBACK_TRY_JSON(w.key("accepted"));
        FEEDBACK_TRY_JSON(w.u64(counts.accepted));
        FEEDBACK_TRY_JSON(w.key("dismissed"));
        FEEDBACK_TRY_JSON(w.u64(counts.dismissed));
        FEEDBACK_TRY_JSON(w.end_object());
    }
    FEEDBACK_TRY_JSON(w.end_object());
    FEEDBACK_TRY_JSON(w.key("reports"));
    FEEDBACK_TRY_JSON(w.begin_array());
    for (const Report& r : state.reports) {
        FEEDBACK_TRY_JSON(w.element());
        FEEDBACK_TRY_JSON(w.begin_object());
        // write_string_member has wrapped its error already, so it is returned as it is and not
        // through the macro.
        if (auto done = write_string_member(w, "kind", report_kind_name(r.kind)); !done)
            return done;
        // The pairs hold pointers to the fields, which saves copying the strings: the first star
        // reaches the optional, the second its text. An unset field is left out of the file, and
        // optional_text reads a missing member as unset, so the difference from an empty string
        // survives a round trip.
        for (const auto& [key, value] : {std::pair{"target_table", &r.target_table}, std::pair{"target_id", &r.target_id},
                                         std::pair{"text_key", &r.text_key}}) {
            if (*value)
                if (auto done = write_string_member(w, key, **value); !done)
                    return done;
        }
        // These are written even when empty, because required_text refuses a file that lacks one
        // of them.
        for (const auto& [key, value] : {std::pair{"proposed_value", &r.proposed_value},
                                         std::pair{"source_version", &r.source_version},
                                         std::pair{"privacy_class", &r.privacy_class}, std::pair{"lang", &r.lang}}) {
            if (auto done = write_string_member(w, key, *value); !done)
                return done;
        }
        FEEDBACK_TRY_JSON(w.end_object());
    }
    FEEDBACK_TRY_JSON(w.end_array());
    FEEDBACK_TRY_JSON(w.end_object());
    return {};
}

FeedbackError malformed(std::string_view what) { return FeedbackError::invalid("store file: " + std::string(what)); }

FeedbackResult<std::optional<std::string>> optional_text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    // Missing and null both mean unset; a value of another type is an error, so damage is not
    // mistaken for absence.
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        return tl::make_unexpected(malformed(key));
    return std::string(v->str());
}

FeedbackResult<std::string> required_text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    if (!v || !v->is_string())
        return tl::make_unexpected(malformed(key));
    return std::string(v->str());
}

FeedbackResult<std::uint32_t> count_of(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    const std::optional<std::uint64_t> n = v ? v->as_u64() : std::nullopt;
    // The limit is tested on the 64-bit value, before the cast below could cut it down to a small,
    // plausible count.
    if (!n || *n > kMaxCount)
        return tl::make_unexpected(malformed(key));
    return static_cast<std::uint32_t>(*n);
}

// The folder a replaced file goes in, created when missing; a bare file name lives in the current one.
FeedbackResult<void> prepare_folder(const std::string& path)
{
    const fs::path target(path);
    // A path such as "out/" names a folder and no file, and is refused.
    if (path.empty() || !target.has_filename())
        return tl::make_unexpected(FeedbackError::invalid("output has no directory"));
    // A bare "report.json" has an empty parent path, which create_directories could not create.
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    // The return value is ignored because it is also false when the folder already exists; only
    // the error code tells of a failure.
    fs::create_directories(folder, ec);
    if (ec)
        return tl::make_unexpected(io_error(ec.message()));
    return {};
}

// The store's own file, whose new name is made durable too; an export is a file the user named.
FeedbackResult<void> replace_file(const std::string& path, std::string_view bytes, const base::AtomicWriteOptions& options)
{
    // The folder is made before the write and stays even if the write then fails.
    if (auto ready = prepare_folder(path); !ready)
        return ready;
    if (auto written = base::atomic_write(path, bytes, options); !written)
        return tl::make_unexpected(io_error(written.error().message()));
    return {};
}

FeedbackResult<std::string> pretty_text(const json::Value& value)
{
    json::PrettyWriter w;
    FEEDBACK_TRY_JSON(json::write_value(w, value));
    return w.take();
}

// Reports and counters share one cap, so each counter takes the room of a report.
std::size_t entry_count(const FeedbackState& state) { return state.reports.size() + state.counters.size(); }

bool is_digit_scalar(char32_t c)
{
    // ASCII, Arabic-Indic and Extended Arabic-Indic digits, so a phone number typed in any of the
    // three is counted.
    return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// A word of `text` split at Unicode white space, as byte ranges.
std::vector<std::string_view> words_of(std::string_view text)
{
    // The views point into `text`, which must outlive them. In " ab  c" the first word starts at 1
    // and is closed by the space at 3, giving "ab"; the second space closes nothing, as no word is
    // open.
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        const bool space = base::is_unicode_whitespace(d.scalar);
        if (space && start != std::string_view::npos) {
            words.push_back(text.substr(start, i - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = i;
        }
        i += d.length;
    }
    // The last word has no white space after it to close it, so it is added here.
    if (start != std::string_view::npos)
        words.push_back(text.substr(start));
    return words;
}

std::size_t scalar_count(std::string_view text)
{
    // Counts code points and not bytes, so a two-byte letter counts once and limits are the same
    // for every script.
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n)
        i += base::utf8::decode(text, i).length;
    return n;
}

}

// The enum value is the index, so the names must stay in the order of ReportKind;
// report_kind_from_name relies on the same order in reverse.
std::string_view report_kind_name(ReportKind kind) { return kReportKindNames[static_cast<std::size_t>(kind)]; }

std::optional<ReportKind> report_kind_from_name(std::string_view name)
{
    for (std::size_t i = 0; i < kReportKindNames.size(); ++i)
        if (kReportKindNames[i] == name)
            return static_cast<ReportKind>(i);
    return std::nullopt;
}

std::string FeedbackError::message() const
{
    switch (m_kind) {
    case FeedbackErrorKind::Io:
        return "feedback I/O: " + m_detail;
    case FeedbackErrorKind::Json:
        return "feedback JSON: " + m_detail;
    case FeedbackErrorKind::Invalid:
        return "invalid feedback: " + m_detail;
    }
    // Reached only by a kind outside the cases above.
    return m_detail;
}

FeedbackResult<std::string> feedback_file_text(const FeedbackState& state)
{
    json::PrettyWriter w;
    if (auto written = write_store(w, state); !written)
        return tl::make_unexpected(written.error());
    return w.take();
}

FeedbackResult<std::string> feedback_fingerprint(const FeedbackState& state)
{
    // The fingerprint is the whole store as compact JSON and not a hash, so equal fingerprints
    // mean equal contents. The state's path is not part of it.
    json::StringSink sink;
    {
        // The block ends the writer's life before the text is taken out of the sink it writes to.
        json::CompactWriter w(sink);
        if (auto written = write_store(w, state); !written)
            return tl::make_unexpected(written.error());
    }
    return sink.take();
}

FeedbackResult<FeedbackState> parse_feedback_file(std::string_view text)
{
    // Reading is all or nothing: one bad counter or report refuses the whole file, and no partly
    // filled state is returned. Members that are not asked for by name are ignored, so the next
    // save drops them. The path is left for load_feedback_state to set.
    auto parsed = json::parse(text);
    if (!parsed)
        return tl::make_unexpected(FeedbackError(parsed.error()));
    const json::Value& root = *parsed;
    if (!root.is_object())
        return tl::make_unexpected(malformed("not an object"));
    FeedbackState state;
    const json::Value* enabled = root.get("enabled");
    if (!enabled || !enabled->is_bool())
        return tl::make_unexpected(malformed("enabled"));
    state.enabled = enabled->boolean();
    const json::Value* counters = root.get("counters");
    if (!counters || !counters->as_object())
        return tl::make_unexpected(malformed("counters"));
    for (const json::Member& m : *counters->as_object()) {
        if (!m.value.is_object())
            return tl::make_unexpected(malformed("counters"));
        Counts counts;
        counts.accepted = TRY(count_of(m.value, "accepted"));
        counts.dismissed = TRY(count_of(m.value, "dismissed"));
        state.counters.emplace(m.key, counts);
    }
    const json::Value* reports = root.get("reports");
    if (!reports || !reports->as_array())
        return tl::make_unexpected(malformed("reports"));
    for (const json::Value& r : *reports->as_array()) {
        if (!r.is_object())
            return tl::make_unexpected(malformed("reports"));
        Report report;
        const std::optional<ReportKind> kind = report_kind_from_name(TRY(required_text(r, "kind")));
        if (!kind)
            return tl::make_unexpected(malformed("kind"));
        report.kind = *kind;
        report.target_table = TRY(optional_text(r, "target_table"));
        report.target_id = TRY(optional_text(r, "target_id"));
        report.text_key = TRY(optional_text(r, "text_key"));
        report.proposed_value = TRY(required_text(r, "proposed_value"));
        report.source_version = TRY(required_text(r, "source_version"));
        report.privacy_class = TRY(required_text(r, "privacy_class"));
        report.lang = TRY(required_text(r, "lang"));
        state.reports.push_back(std::move(report));
    }
    // A file holding exactly the cap is accepted. add_feedback_report tests with >= instead,
    // because it is about to add one more.
    if (entry_count(state) > kFeedbackEntryCap)
        return tl::make_unexpected(malformed("too many entries"));
    return state;
}

FeedbackResult<FeedbackState> load_feedback_state(const std::string& path)
{
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and goes on to the read, rather than being taken for a store that was never written.
    if (!fs::exists(fs::symlink_status(path, ec))) {
        FeedbackState empty;
        // The path is set even without a file, as the first save needs to know where to write.
        empty.path = path;
        return empty;
    }
    auto bytes = base::read_file_limited(path, kMaxFeedbackFileBytes, "feedback file");
    if (!bytes)
        return tl::make_unexpected(io_error(bytes.error().message()));
    FeedbackState state =
        TRY(parse_feedback_file(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    state.path = path;
    return state;
}

FeedbackResult<void> save_feedback_state(const FeedbackState& state)
{
    // The text is complete before the file is touched, so a failure to build it leaves the old
    // file in place.
    const std::string text = TRY(feedback_file_text(state));
    return replace_file(state.path, text, base::kSettingsSave);
}

FeedbackBackup feedback_backup(const FeedbackState& state)
{
    // The path is not copied, as no change made through a backup alters it.
    return FeedbackBackup{state.enabled, state.counters, state.reports};
}

FeedbackResult<void> commit_feedback_change(FeedbackState& state, FeedbackBackup backup)
{
    // The caller has already changed `state` and must have taken the backup before doing so. If
    // the save fails, the three saved parts are moved back, so memory does not keep a change that
    // the caller is told has failed.
    auto saved = save_feedback_state(state);
    if (saved)
        return {};
    state.enabled = backup.enabled;
    state.counters = std::move(backup.counters);
    state.reports = std::move(backup.reports);
    return saved;
}

FeedbackResult<void> set_feedback_enabled(FeedbackState& state, bool enabled)
{
    // Switching off keeps the reports and counters; they are merely not added to or exported until
    // feedback is on again.
    FeedbackBackup backup = feedback_backup(state);
    state.enabled = enabled;
    return commit_feedback_change(state, std::move(backup));
}

bool is_report_identifier(std::string_view text)
{
    // The accepted characters are ASCII and leave out the TAB, which lets bump_feedback_counter
    // join two identifiers with one and split them again without doubt.
    if (text.empty() || text.size() > kMaxIdentifierBytes)
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == ':' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool is_shareable_text(std::string_view text)
{
    // The tests run from length and control characters to the patterns of a mail address, a link
    // with a query and a phone number. The first match refuses the text; an empty text passes them
    // all.
    if (scalar_count(text) > kMaxShareableChars)
        return false;
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        if (d.scalar <= 0x1F || (d.scalar >= 0x7F && d.scalar <= 0x9F))
            return false;
        i += d.length;
    }
    // Only ASCII letters are lowered, enough to find a scheme written in capitals; the bytes of
    // other characters stay as they are.
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::vector<std::string_view> words = words_of(lowered);
    // Both signs must be in the same word, so "@home" or "v1.2" alone is no mail address.
    for (std::string_view word : words)
        if (word.contains('@') && word.contains('.'))
            return false;
    // A link's run ends at the next white space, which is where the words were split.
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        // The search goes on one byte after each hit, so a second link in the same word is tested
        // too. A question mark counts only inside the link's own run: one before the scheme or
        // after a space does no harm.
        for (std::size_t at = lowered.find(scheme); at != std::string::npos; at = lowered.find(scheme, at + 1)) {
            const std::string_view rest = std::string_view(lowered).substr(at);
            const std::vector<std::string_view> run = words_of(rest);
            if (!run.empty() && run.front().contains('?'))
                return false;
        }
    }
    int digits = 0;
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        i += d.length;
        // In "555-01 23" the hyphen and the space leave the count alone, so it reaches 7; in "555,
        // 01" the comma sets it back to 0 and it ends at 2.
        if (is_digit_scalar(d.scalar)) {
            if (++digits > kMaxDigitRun)
                return false;
        } else if (d.scalar == ' ' || d.scalar == '\t' || d.scalar == '(' || d.scalar == ')' || d.scalar == '+' ||
                   d.scalar == '-' || d.scalar == '.' || d.scalar == '/') {
            // Separators of a phone number keep its digits counted as one run.
        } else {
            digits = 0;
        }
    }
    return true;
}

FeedbackResult<void> add_feedback_report(FeedbackState& state, const ReportInput& input)
{
    // Reported as success, so a caller need not ask first whether feedback is on.
    if (!state.enabled)
        return {};
    const auto refuse = [](std::string_view text) { return tl::make_unexpected(FeedbackError::invalid(text)); };
    if (entry_count(state) >= kFeedbackEntryCap)
        return refuse("event cap reached");
    if (!is_report_identifier(input.lang) || !is_report_identifier(input.source_version) ||
        (input.target_table && !is_report_identifier(*input.target_table)) ||
        (input.target_id && !is_report_identifier(*input.target_id)))
        return refuse("report ID");
    // A table without an ID, or the reverse, would not identify anything.
    if (input.target_table.has_value() != input.target_id.has_value())
        return refuse("target needs table and ID");
    // Testing the table is enough here, since the check above made sure that the ID is set or
    // unset with it.
    if (!input.target_table && !input.text_key)
        return refuse("report needs target");
    if (input.text_key && (words_of(*input.text_key).size() != 1 || !is_shareable_text(*input.text_key)))
        return refuse("reported word");
    if (input.proposed_value &&
        (!is_shareable_text(*input.proposed_value) || scalar_count(*input.proposed_value) > kMaxShareableChars))
        return refuse("private or long note");

    Report report;
    report.kind = input.kind;
    report.target_table = input.target_table;
    report.target_id = input.target_id;
    report.text_key = input.text_key;
    // Without a proposal the reported word is used, and without that an empty string, so the
    // member that the reader requires is filled in.
    report.proposed_value = input.proposed_value ? *input.proposed_value : input.text_key ? *input.text_key : "";
    report.source_version = input.source_version;
    // A report with a text key counts as "word" even if it names a target as well; "wording" is
    // left for those with a target alone.
    report.privacy_class = input.text_key ? "word" : "wording";
    report.lang = input.lang;
    // Taken after the last check, so a refused report costs no copy and leaves the state
    // untouched.
    FeedbackBackup backup = feedback_backup(state);
    state.reports.push_back(std::move(report));
    return commit_feedback_change(state, std::move(backup));
}

FeedbackResult<void> bump_feedback_counter(FeedbackState& state, std::string_view target_table,
                                           std::string_view target_id, bool accepted)
{
    if (!state.enabled)
        return {};
    if (!is_report_identifier(target_table) || !is_report_identifier(target_id))
        return tl::make_unexpected(FeedbackError::invalid("counter target ID"));
    // Table "t1" and ID "7" become "t1", a TAB and "7"; export_feedback_batch splits the key at
    // that TAB.
    const std::string key = std::string(target_table) + "\t" + std::string(target_id);
    const auto found = state.counters.find(key);
    // At the cap an existing counter can still rise, because it adds no entry.
    if (found == state.counters.end() && entry_count(state) >= kFeedbackEntryCap)
        return tl::make_unexpected(FeedbackError::invalid("event cap reached"));
    // Read through `found`, since counters[key] would insert an empty entry before the checks are
    // done and before the backup is taken.
    const Counts current = found == state.counters.end() ? Counts{} : found->second;
    // A full counter is refused rather than wrapped, and the other count of the same target does
    // not matter.
    if ((accepted ? current.accepted : current.dismissed) >= kMaxCount)
        return tl::make_unexpected(FeedbackError::invalid("counter cap reached"));
    FeedbackBackup backup = feedback_backup(state);
    // A new key starts from a default Counts here; the next line raises just one of its two
    // numbers.
    Counts& counts = state.counters[key];
    ++(accepted ? counts.accepted : counts.dismissed);
    return commit_feedback_change(state, std::move(backup));
}

FeedbackResult<std::string> feedback_batch_token()
{
    std::array<unsigned char, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        // The call may deliver fewer bytes than asked for, so each round requests the rest behind
        // those already held. An interruption by a signal is retried; any other failure ends
        // without a token rather than with a partly filled one.
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return tl::make_unexpected(FeedbackError::invalid("random source unavailable"));
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token = "batch.";
    for (const unsigned char b : bytes) {
        // The high half comes first: 0xA7 gives "a7". Sixteen bytes make 32 digits after the
        // prefix.
        token += kHex[b >> 4];
        token += kHex[b & 0xF];
    }
    return token;
}

FeedbackResult<ExportPreview> export_feedback_batch(const FeedbackState& state)
{
    if (!state.enabled)
        return tl::make_unexpected(FeedbackError::invalid("feedback is off"));
    if (state.reports.empty() && state.counters.empty())
        return tl::make_unexpected(FeedbackError::invalid("no feedback to export"));
    // Each preview draws a new token, so two previews of an unchanged state have different bytes
    // but the same fingerprint. The position added to it below keeps the ids within a batch apart.
    const std::string token = TRY(feedback_batch_token());
    json::Array contributions;
    for (std::size_t i = 0; i < state.reports.size(); ++i) {
        const Report& r = state.reports[i];
        json::Value c = json::Value::object({{"id", token + "." + std::to_string(i)},
                                             {"kind", std::string(report_kind_name(r.kind))},
                                             {"lang", r.lang},
                                             {"privacy_class", r.privacy_class},
                                             {"proposed_value", r.proposed_value},
                                             {"source_version", r.source_version}});
        // Unset fields are left out of the batch rather than sent as null.
        if (r.target_table)
            c.set("target_table", *r.target_table);
        if (r.target_id)
            c.set("target_id", *r.target_id);
        if (r.text_key)
            c.set("text_key", *r.text_key);
        contributions.push_back(std::move(c));
    }
    json::Array counters;
    for (const auto& [key, counts] : state.counters) {
        // A key without a TAB comes only from a file edited by hand; all of it is the table then.
        const std::size_t tab = key.find('\t');
        counters.push_back(json::Value::object(
            {{"accepted", std::uint64_t{counts.accepted}},
             {"dismissed", std::uint64_t{counts.dismissed}},
             {"target_id", tab == std::string::npos ? std::string() : key.substr(tab + 1)},
             {"target_table", key.substr(0, tab)}}));
    }
    const json::Value batch = json::Value::object({{"contributions", json::Value(std::move(contributions))},
                                                   {"counters", json::Value(std::move(counters))},
                                                   {"format", std::string(kFeedbackBatchFormat)}});
    ExportPreview preview;
    preview.bytes = TRY(pretty_text(batch));
    // Taken from the same unchanged state as the bytes above, which is what ties the preview to
    // the contents it shows.
    preview.fingerprint = TRY(feedback_fingerprint(state));
    return preview;
}

FeedbackResult<void> write_feedback_export(FeedbackState& state, const ExportPreview& preview, const std::string& path)
{
    // A report, a count or a flip of the switch since the preview changes this text. The user
    // therefore exports what the preview held, and the clearing below can't remove entries that
    // were not in it.
    const std::string now = TRY(feedback_fingerprint(state));
    if (now != preview.fingerprint)
        return tl::make_unexpected(FeedbackError::invalid("feedback changed since preview"));
    // The export is written before anything is cleared, so a failed write loses no feedback.
    if (auto written = replace_file(path, preview.bytes, base::kDocumentSave); !written)
        return written;
    FeedbackBackup backup = feedback_backup(state);
    state.counters.clear();
    state.reports.clear();
    // If this save fails, the entries return to memory and the error is passed on, although the
    // exported file is already in place.
    return commit_feedback_change(state, std::move(backup));
}

}
