/*
 * Keeps counts of the user's vowel-mark decisions in memory and mirrors them to a JSON file.
 * Saving counts a decision in the entries, serialises all of them and replaces the file, restoring
 * the old entries if the write fails. Loading applies the skeleton and form checks again, because
 * the file may hold anything. The feedback functions at the end share the word and form checks but
 * touch neither the entries nor the file.
 */
#include "proof/arabic/tashkeel_learning.h"

#include "base/files.h"
#include "base/user_data_folder.h"
#include "base/utf8.h"
#include "json/value.h"
#include "json/writer.h"
#include "proof/arabic/tashkeel_text.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace calvera::proof {

namespace {

// A count that is missing or not an unsigned integer reads as 0. The cap is applied before
// narrowing to 32 bits; otherwise 4294967297 would turn into 1.
std::uint32_t read_count(const json::Value* value)
{
    if (!value || !value->is_u64())
        return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value->u64(), kMaxLearnedCount));
}

void bump(std::uint32_t& counter) { counter = counter >= kMaxLearnedCount ? kMaxLearnedCount : counter + 1; }

void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

bool write_all(int fd, std::string_view bytes)
{
    // A write may take only part of the bytes, so the loop goes on with the rest. An interrupted
    // call is repeated, while a result of 0 counts as failure because repeating it might never
    // end.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool sync(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Writes the file through a temporary beside it, so a reader never sees half a file.
bool write_learning_file(const std::filesystem::path& path, std::string_view bytes)
{
    // No usable data folder: an empty path would write into wherever the program was started.
    if (path.empty())
        return false;
    std::error_code error;
    // A bare file name has no parent, and there is then no folder to create.
    if (const auto parent = path.parent_path(); !parent.empty()) {
        std::filesystem::create_directories(parent, error);
        if (error)
            return false;
    }
    std::filesystem::path temporary = path;
    // Gives "tashkeel-learning.json.new" in the same folder, which keeps the later rename within
    // one file system.
    temporary.replace_extension("json.new");
    // Without a home folder the learning folder lies in the shared temporary folder, where anyone
    // could put a link at the temporary's name; following it would overwrite the link's target.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    // The data is synced before the rename, so that after a crash the final name does not stand
    // for contents that never reached the disk.
    const bool written = write_all(fd, bytes) && sync(fd);
    // Closing comes before the result is tested, so the descriptor is released on failure too; an
    // error reported by close also stops the rename.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        return false;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}

std::filesystem::path tashkeel_learning_path()
{
    const std::optional<std::string> folder = base::user_data_folder();
    if (!folder)
        return {};
    return std::filesystem::path(*folder) / "tashkeel-learning.json";
}

TashkeelLearning open_tashkeel_learning(const std::filesystem::path& path)
{
    TashkeelLearning store{path, {}};
    const auto bytes = base::read_file(path.string());
    if (!bytes)
        return store;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto entries = load_tashkeel_learning(text))
        store.entries = std::move(*entries);
    return store;
}

// Problems with the document itself, such as bad JSON, another format or no entries object, fail
// the whole load. A bad skeleton or form inside it is skipped and the rest is kept.
tl::expected<TashkeelEntries, std::string> load_tashkeel_learning(std::string_view bytes)
{
    const auto parsed = json::parse(bytes);
    if (!parsed)
        return tl::make_unexpected(parsed.error().message());
    const json::Value* format = parsed->get("format");
    if (!parsed->is_object() || !format || !format->is_string() || format->str() != kTashkeelLearningFormat)
        return tl::make_unexpected(std::string("unknown learning file format"));
    const json::Value* entries = parsed->get("entries");
    if (!entries || !entries->is_object())
        return tl::make_unexpected(std::string("missing entries"));
    TashkeelEntries out;
    std::size_t skeletons_seen = 0;
    for (const json::Member& skeleton : *entries->as_object()) {
        // Counts members looked at, including those skipped below, so the limit bounds the work as
        // well as the result.
        if (skeletons_seen++ >= kMaxLearnedSkeletons)
            break;
        const json::Object* forms = skeleton.value.as_object();
        if (!forms)
            continue;
        std::size_t forms_seen = 0;
        for (const json::Member& form : *forms) {
            if (forms_seen++ >= kMaxFormsPerSkeleton)
                break;
            // The skeleton is computed again from the form, because counting looks forms up by
            // that value; a form filed under another skeleton would never be found there.
            if (letter_skeleton(form.key) != skeleton.key || !is_learnable_form(form.key))
                continue;
            FormCounts counts;
            // A value that is not an object still keeps its form, with all three counts at 0.
            if (form.value.is_object()) {
                counts.accepted = read_count(form.value.get("a"));
                counts.rejected = read_count(form.value.get("r"));
                counts.corrected = read_count(form.value.get("c"));
            }
            // The skeleton's entry is created with its first accepted form, so a skeleton without
            // one does not appear in the result.
            out[skeleton.key][form.key] = counts;
        }
    }
    return out;
}

// All checks on the word and form come before the first change to the entries, and the capacity
// checks come before each insertion.
bool count_tashkeel_choice(TashkeelEntries& entries, std::string_view word, std::string_view form,
                           TashkeelAction action)
{
    // The length limit counts code points rather than bytes, and vowel marks count towards it.
    if (!is_learnable_form(form) || base::utf8::scalar_count(form) > kMaxLearnedFormChars)
        return false;
    const std::string skeleton = letter_skeleton(form);
    // A decision may change the marks of a word but not its letters, so both must reduce to the
    // same skeleton.
    if (skeleton.empty() || skeleton != letter_skeleton(word))
        return false;
    auto entry = entries.find(skeleton);
    if (entry == entries.end()) {
        // A full store refuses only new skeletons; known ones go on counting.
        if (entries.size() >= kMaxLearnedSkeletons)
            return false;
        entry = entries.emplace(skeleton, std::map<std::string, FormCounts>{}).first;
    }
    auto& forms = entry->second;
    auto counts = forms.find(std::string(form));
    if (counts == forms.end()) {
        // A skeleton added just above has no forms yet, so this refusal cannot leave an empty
        // skeleton behind.
        if (forms.size() >= kMaxFormsPerSkeleton)
            return false;
        counts = forms.emplace(std::string(form), FormCounts{}).first;
    }
    switch (static_cast<std::uint8_t>(action)) {
    case 0: bump(counts->second.accepted); break;
    case 1: bump(counts->second.rejected); break;
    default: bump(counts->second.corrected); break;
    }
    return true;
}

bool save_tashkeel_learning(TashkeelLearning& store, std::string_view word, std::string_view form,
                            TashkeelAction action)
{
    // Counting changes the entries in place, so the copy must be taken first; it is what a failed
    // write is undone with.
    TashkeelEntries before = store.entries;
    if (!count_tashkeel_choice(store.entries, word, form, action))
        return false;
    if (!write_learning_file(store.path, tashkeel_learning_to_json(store.entries))) {
        store.entries = std::move(before);
        return false;
    }
    return true;
}

// Maps iterate in byte order and the fixed keys are written in alphabetical order, so equal
// entries always give identical bytes. The text ends without a line break.
std::string tashkeel_learning_to_json(const TashkeelEntries& entries)
{
    std::string out = "{\n";
    indent(out, 1);
    out += "\"entries\": ";
    if (entries.empty()) {
        out += "{}";
    } else {
        out += "{\n";
        std::size_t skeleton_index = 0;
        for (const auto& [skeleton, forms] : entries) {
            indent(out, 2);
            json::append_quoted_string(out, skeleton);
            out += ": {\n";
            std::size_t form_index = 0;
            for (const auto& [form, counts] : forms) {
                indent(out, 3);
                json::append_quoted_string(out, form);
                out += ": {\n";
                indent(out, 4);
                out += "\"a\": " + std::to_string(counts.accepted) + ",\n";
                indent(out, 4);
                out += "\"c\": " + std::to_string(counts.corrected) + ",\n";
                indent(out, 4);
                out += "\"r\": " + std::to_string(counts.rejected) + "\n";
                indent(out, 3);
                // The index is raised before the comparison, so the last member gets no comma:
                // with two forms, 1 < 2 writes one and 2 < 2 does not.
                out += ++form_index < forms.size() ? "},\n" : "}\n";
            }
            indent(out, 2);
            out += ++skeleton_index < entries.size() ? "},\n" : "}\n";
        }
        indent(out, 1);
        out += "}";
    }
    out += ",\n";
    indent(out, 1);
    out += "\"format\": ";
    json::append_quoted_string(out, kTashkeelLearningFormat);
    out += "\n}";
    return out;
}

std::error_code delete_tashkeel_learning(TashkeelLearning& store)
{
    // The entries in memory are gone even when removing the file fails; the returned error tells
    // the caller that the file may still be there.
    store.entries.clear();
    std::error_code error;
    std::filesystem::remove(store.path, error);
    return error;
}

// Applies the same word and form checks as count_tashkeel_choice but not its capacity limits, so a
// decision that a full store refuses can still give a sample.
std::optional<TashkeelFeedbackSample> tashkeel_feedback_sample(std::string_view word, std::string_view form,
                                                               TashkeelAction action, std::string_view label,
                                                               std::optional<std::string_view> note)
{
    const std::string skeleton = letter_skeleton(form);
    if (skeleton.empty() || skeleton != letter_skeleton(word))
        return std::nullopt;
    if (!is_learnable_form(form) || base::utf8::scalar_count(form) > kMaxLearnedFormChars)
        return std::nullopt;
    TashkeelFeedbackSample sample{skeleton, std::string(form), std::string(label), std::nullopt, action};
    if (note) {
        const std::string_view trimmed = base::trim_whitespace(*note);
        // A note of nothing but whitespace is treated as no note, so no item is made for it later.
        if (!trimmed.empty())
            sample.note = std::string(trimmed);
    }
    return sample;
}

std::vector<FeedbackItem> tashkeel_feedback_items(const TashkeelFeedbackSample& sample)
{
    // These starting values describe a correction and stay in place for any action byte other than
    // 0 and 1.
    std::string_view word = "corrected";
    std::string_view kind = "reading-missing";
    switch (static_cast<std::uint8_t>(sample.action)) {
    case 0:
        word = "accepted";
        kind = "reading-chosen-counter";
        break;
    case 1:
        word = "rejected";
        kind = "reading-wrong";
        break;
    default: break;
    }
    std::vector<FeedbackItem> items;
    items.push_back({std::string(word), sample.skeleton, sample.form, std::string(kind), "tashkeel"});
    // The note becomes a second item with the same skeleton and kind as the decision. A rejected
    // form with a note gives "rejected" holding the form and "note" holding the text, both of kind
    // "reading-wrong".
    if (sample.note)
        items.push_back({"note", sample.skeleton, *sample.note, std::string(kind), "tashkeel"});
    return items;
}

}
