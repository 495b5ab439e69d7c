/*
 * Three commands work on the user's custom dictionary: one merges words from a text file, one
 * writes the list out, and one replaces a single entry. The word list itself lives in the proof
 * module and is shared by all three, so a change takes effect in memory first and is then saved to
 * the session's dictionary file, if it has one. Import is meant to be called twice: a preview
 * returns counts and a token of the file's bytes, and the merging call must hand that token back.
 * Parameters are checked before files or words are touched, and failures come back as command
 * errors.
 */
#include "engine/cmd/review/dictionary_commands.h"

#include "base/files.h"
#include "base/try.h"
#include "base/utf8.h"
#include "engine/availability.h"
#include "engine/cmd/file/options_params.h"
#include "engine/file_access.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/sip_hash.h"
#include "proof/personal_dictionary.h"

#include <algorithm>
#include <array>
#include <set>

namespace calvera::engine {

namespace {

// Counted in UTF-8 bytes, not characters, so a path in a non-Latin script reaches the limit with
// fewer letters.
constexpr std::size_t kMaxPathBytes = 4096;
// A decimal megabyte: a file of exactly 1,000,000 bytes is accepted, one byte more is refused.
constexpr std::uint64_t kMaxImportBytes = 1'000'000;
constexpr std::size_t kMaxImportLines = 100000;
// Limits only the words listed in the reply; the "new" count still covers every new word.
constexpr std::size_t kReportedNewWords = 100;
constexpr std::string_view kPreviewAgain = "dictionary import changed or was not previewed; preview it again";

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// Covers the C0 controls, DEL and the C1 range, so a line feed (0x0A) or 0x85 in a path is refused
// while a space (0x20) passes.
bool control_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The path must be absolute, valid UTF-8 and free of control characters, and must end in a real
// file name. One message serves every refusal.
[[nodiscard]] Result<std::string> param_full_file_path(const json::Value& params)
{
    const auto path = param_str(params, "path");
    const auto refused = [] { return tl::make_unexpected(bad("`path` must be a full file path")); };
    if (!path || path->empty() || path->size() > kMaxPathBytes || !path->starts_with('/')
        || !base::utf8::is_valid(*path))
        return refused();
    // Steps by the decoded length of each character. The validity check above has to come first,
    // because this loop relies on well-formed sequences to advance.
    for (std::size_t i = 0; i < path->size();) {
        const auto d = base::utf8::decode(*path, i);
        if (control_char(d.scalar))
            return refused();
        i += d.length;
    }
    // The leading slash checked above guarantees that rfind finds one. "/home/words/" leaves an
    // empty name and "/home/.." leaves "..", and both are refused because they name a folder.
    const std::string_view name = path->substr(path->rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return refused();
    return std::string(*path);
}

// A missing key gives the caller's default, but a value of another type is an error: "preview":
// "false" as a string is refused instead of being taken as either setting.
[[nodiscard]] Result<bool> switch_param(const json::Value& params, std::string_view key, bool absent)
{
    const json::Value* value = param_member(params, key);
    if (!value)
        return absent;
    if (!value->is_bool())
        return tl::make_unexpected(bad("`" + std::string(key) + "` must be true or false"));
    return *value->as_bool();
}

std::optional<std::string> dictionary_path(const Session& session)
{
    return session.proofing_host ? session.proofing_host->dictionary_path() : std::nullopt;
}

// Call this after the words in memory have changed. It does not undo them on failure, so a caller
// that wants the old state back must restore it, as edit_dictionary does.
[[nodiscard]] Result<void> save_custom_dictionary(Session& session, std::span<const std::string> removed)
{
    // Comes before the path check because the words have already changed in memory, and layout
    // must be redone even when there is no file to save to.
    reset_layout_caches(session);
    const auto path = dictionary_path(session);
    // Without a dictionary file the change counts as a success and lives in memory only.
    if (!path)
        return {};
    if (auto saved = proof::save_user_dictionary(*path, removed); !saved)
        return tl::make_unexpected(CommandError::failed("custom dictionary: " + saved.error().message()));
    return {};
}

// Hashes the file's length as eight little-endian bytes, then its content, and returns the digest
// as 16 lowercase hex digits. The token depends on the file alone, not on the dictionary it will
// be merged into.
std::string import_token(std::span<const std::uint8_t> bytes)
{
    layout::SipHasher13 hasher;
    std::uint8_t length[8];
    const std::uint64_t size = bytes.size();
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<std::uint8_t>(size >> (8 * i));
    hasher.write(length, sizeof length);
    hasher.write(bytes.data(), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    std::uint64_t digest = hasher.finish();
    // Fills from the right, lowest four bits first, so a small digest keeps its leading zeros:
    // 0x2F becomes "000000000000002f".
    for (int i = 15; i >= 0; --i, digest >>= 4)
        out[static_cast<std::size_t>(i)] = kHex[digest & 0xF];
    return out;
}

[[nodiscard]] Result<std::vector<std::uint8_t>> read_import_file(std::string_view path)
{
    // Access is checked before the file is opened.
    TRY(automation_read_path(path));
    auto bytes = base::read_file_limited(path, kMaxImportBytes, "dictionary import");
    if (!bytes) {
        // The reader's failures are told apart by their message text. If that wording changes,
        // these two cases fall through to the general message below.
        if (bytes.error().message().ends_with(": not a file"))
            return tl::make_unexpected(CommandError::failed("dictionary import needs a regular file"));
        if (bytes.error().message().contains("is larger than"))
            return tl::make_unexpected(CommandError::failed("dictionary import exceeds 1 MB"));
        return tl::make_unexpected(CommandError::failed("dictionary import: " + bytes.error().message()));
    }
    if (bytes->size() > kMaxImportBytes)
        return tl::make_unexpected(CommandError::failed("dictionary import exceeds 1 MB"));
    return std::move(*bytes);
}

// Preview and merge run the same parsing and counting; they differ only in the snapshot check and
// the writing. The merge therefore counts afresh against the dictionary as it is then, and its
// numbers can differ from the preview's.
[[nodiscard]] Result<json::Value> import_dictionary(Session& session, const json::Value& params)
{
    const std::string path = TRY(param_full_file_path(params));
    const bool preview = TRY(switch_param(params, "preview", true));
    const std::vector<std::uint8_t> bytes = TRY(read_import_file(path));
    // A view into bytes, which must outlive it; the loop below consumes the text by moving the
    // view, without copying.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!base::utf8::is_valid(text))
        return tl::make_unexpected(bad("dictionary import must be UTF-8"));
    const std::vector<std::string> current = proof::user_dictionary_words();
    // Starts with the existing words and takes in each new one, so "duplicate" counts both kinds
    // of repeat. With "cat" already stored, the lines "cat", "dog", "dog" give duplicate 2 and new
    // 1.
    std::set<std::string> words(current.begin(), current.end());
    // Taken over the raw bytes, before the byte order mark is dropped, so adding or removing the
    // mark also changes the token.
    const std::string token = import_token(bytes);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    std::vector<std::string> fresh;
    std::uint64_t duplicate = 0, invalid = 0;
    std::size_t lines = 0;
    while (!text.empty()) {
        // Tested only while text remains, so exactly 100000 lines pass, with or without a final
        // newline. Blank lines count too.
        if (lines == kMaxImportLines)
            return tl::make_unexpected(bad("dictionary import exceeds 100000 lines"));
        ++lines;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline empties the view, which ends the loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Trimming only decides whether the line is blank; the word cleaner gets the line
        // untrimmed.
        if (base::trim_whitespace(line).empty())
            continue;
        const auto word = proof::clean_dictionary_word(line);
        if (!word)
            ++invalid;
        else if (!words.insert(*word).second)
            ++duplicate;
        else
            fresh.push_back(*word);
    }
    // The set holds old and new words together, so this is the size after merging. It is checked
    // before anything is added, and a preview fails here as well.
    if (words.size() > proof::kMaxUserDictionaryWords)
        return tl::make_unexpected(bad("custom dictionary would exceed 100000 words"));
    // Makes the listed words the first 100 in byte order, whatever their order in the file.
    std::sort(fresh.begin(), fresh.end());

    if (!preview) {
        // A missing token and one from different content get the same answer. Nothing has been
        // changed at this point.
        const auto snapshot = param_str(params, "snapshot");
        if (!snapshot || *snapshot != token)
            return tl::make_unexpected(bad(std::string(kPreviewAgain)));
        for (const std::string& word : fresh)
            proof::add_user_dictionary_word(word);
        TRY(save_custom_dictionary(session, {}));
    }
    json::Value listed = json::Value::array();
    for (std::size_t i = 0; i < fresh.size() && i < kReportedNewWords; ++i)
        listed.push(fresh[i]);
    return json::Value::object({
        {"duplicate", duplicate},
        {"invalid", invalid},
        {"new", static_cast<std::uint64_t>(fresh.size())},
        {"preview", preview},
        {"snapshot", token},
        {"words", std::move(listed)},
    });
}

[[nodiscard]] Result<json::Value> export_dictionary(Session& session, const json::Value& params)
{
    const std::string path = TRY(param_full_file_path(params));
    const bool overwrite = TRY(switch_param(params, "overwrite", false));
    const std::vector<std::string> words = proof::user_dictionary_words();
    std::string text;
    // Every word ends with a newline, so an empty dictionary produces an empty file and an
    // "exported" count of 0.
    for (const std::string& word : words)
        text += word + "\n";
    TRY(automation_write_path(path));
    // Refused even with overwrite set, since the store is written only through its own save.
    if (const auto own = dictionary_path(session); own && *own == path)
        return tl::make_unexpected(
            CommandError::failed("choose an export file other than the custom dictionary store"));
    const base::AtomicWriteOptions options = overwrite ? base::kDocumentSave : base::kDocumentSaveNew;
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto written = automation_write_file(path, {data, text.size()}, options); !written)
        return tl::make_unexpected(CommandError::failed(path + ": " + written.error().message()));
    return json::Value::object({{"exported", static_cast<std::uint64_t>(words.size())}, {"path", path}});
}

// Returns the cleaned form of the word, so later comparisons work on what the dictionary would
// store and not on what the caller typed.
[[nodiscard]] Result<std::string> word_param(const json::Value& params, std::string_view key)
{
    const auto text = param_str(params, key);
    auto word = text ? proof::clean_dictionary_word(*text) : std::nullopt;
    if (!word)
        return tl::make_unexpected(bad("`" + std::string(key) + "` must be a single word of at most " +
                                       std::to_string(proof::kMaxDictionaryWordLength) + " characters"));
    return std::move(*word);
}

[[nodiscard]] Result<json::Value> edit_dictionary(Session& session, const json::Value& params)
{
    const std::string old_word = TRY(word_param(params, "old"));
    const std::string word = TRY(word_param(params, "word"));
    const std::vector<std::string> words = proof::user_dictionary_words();
    // Binary search relies on the word list arriving in ascending byte order. The list is a copy
    // taken before the edit.
    const auto has = [&](const std::string& w) { return std::binary_search(words.begin(), words.end(), w); };
    if (!has(old_word))
        return tl::make_unexpected(bad("old word is not in the custom dictionary"));
    // Has to come before the next check, which would otherwise report an unchanged word as already
    // present. Nothing is saved and no layout is reset.
    if (old_word == word)
        return json::Value::object({{"changed", false}});
    if (has(word))
        return tl::make_unexpected(bad("new word is already in the custom dictionary"));
    (void)proof::remove_user_dictionary_word(old_word);
    proof::add_user_dictionary_word(word);
    // Names the replaced word for the save; an import passes an empty list here because it only
    // adds.
    const std::string removed[] = {old_word};
    if (auto saved = save_custom_dictionary(session, removed); !saved) {
        (void)proof::remove_user_dictionary_word(word);
        // A failed save puts the old entry back. The caches are reset again because the save had
        // already reset them while the new word was in place.
        proof::add_user_dictionary_word(old_word);
        reset_layout_caches(session);
        return tl::make_unexpected(saved.error());
    }
    return json::Value::object({{"added", json::Value::array({json::Value(word)})},
                                {"changed", true},
                                {"removed", json::Value::array({json::Value(old_word)})}});
}

constexpr std::string_view kDictionaryGroup = "File \u203a Options \u203a Custom dictionary";

// The fallback texts describe defaults that the handlers set themselves through switch_param, so
// both must be changed together. "snapshot" is not marked required because a preview runs without
// it.
constexpr ParamSpec kImportDictionaryParams[] = {
    {.name = "path", .type = ParamType::String, .required = true, .hint = "full file path",
     .description = "the UTF-8 word list, a word a line, at most 1 MB"},
    {.name = "preview", .type = ParamType::Boolean, .fallback = "true",
     .description = "count the words and hand out a snapshot, changing nothing"},
    {.name = "snapshot", .type = ParamType::String, .description = "the preview's snapshot, needed to merge"},
};
constexpr ParamSpec kExportDictionaryParams[] = {
    {.name = "path", .type = ParamType::String, .required = true, .hint = "full file path"},
    {.name = "overwrite", .type = ParamType::Boolean, .fallback = "false", .description = "replace a file that is there"},
};
constexpr ParamSpec kEditDictionaryParams[] = {
    {.name = "old", .type = ParamType::String, .required = true, .hint = "a single word", .description = "the custom entry"},
    {.name = "word", .type = ParamType::String, .required = true, .hint = "a single word", .description = "what it becomes"},
};

// Lives in static storage, so the span returned by dictionary_commands stays valid for the whole
// run.
constexpr std::array kDictionaryCommands = {
    CommandSpec{"dictionary.import", "Import", kDictionaryGroup, "",
                R"({"path": string, "preview"?: bool (default true), "snapshot"?: string (required to merge, from preview)} - UTF-8 word-per-line merge, capped at 1 MB. Returns new/duplicate/invalid counts and a snapshot token. Preview changes nothing.)",
                always_available, import_dictionary, false, {}, declare_params(kImportDictionaryParams)},
    CommandSpec{"dictionary.export", "Export", kDictionaryGroup, "",
                R"({"path": string, "overwrite"?: bool (default false)} - sorted UTF-8 snapshot, never merges the destination. Explicit overwrite consent required for an existing file.)",
                always_available, export_dictionary, false, {}, declare_params(kExportDictionaryParams)},
    CommandSpec{"dictionary.edit", "Edit", kDictionaryGroup, "",
                R"({"old": string, "word": string} - validates both words before replacing the old custom entry in one command.)",
                always_available, edit_dictionary, false, {}, declare_params(kEditDictionaryParams)},
};

}

std::span<const CommandSpec> dictionary_commands() { return kDictionaryCommands; }

}
