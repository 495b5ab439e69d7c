/*
 * Keeps the Recent work page's settings: which files were opened and when, what is hidden, the
 * undo batches, and the view and sort choice. recent_prefs parses them out of the UiState's kept
 * JSON into a plain struct, callers change that struct, and set_recent_prefs must write it back
 * for the change to last. Reading is lenient: a value that does not fit is skipped or leaves its
 * default, and paths and item keys pass the same checks on every way in from JSON. Limits on
 * elements read and records held bound the work and the size of the lists.
 */
#include "ui/filetab/recent_store.h"

#include "base/utf8.h"
#include "ui/state/ui_state.h"

#include <algorithm>
#include <array>
#include <limits>

namespace calvera::ui::filetab {

namespace {

// The position in each array is the enum's numeric value, in both directions, so the order must
// follow the enums. The names are also what is stored: after a rename, settings saved earlier fall
// back to the default.
constexpr std::array<std::string_view, 3> kViewNames = {"list", "thumbnails", "details"};
constexpr std::array<std::string_view, 5> kSortNames = {"recent", "name", "modified", "opened", "created"};
// An item key is one of these prefixes followed by a path or by a recovery id. The hidden list and
// the undo batches hold such keys, while records hold bare paths.
constexpr std::string_view kFileKeyPrefix = "file:";
constexpr std::string_view kRecoveryKeyPrefix = "recovery:";
constexpr std::size_t kRecoveryIdDigits = 32;

// Written out because paths hold UTF-8 bytes, which can be negative as char, and std::isspace is
// undefined for those.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Names a value's type for the error texts of unit_variant; a boolean is named with its value, and
// both integer types share one word.
std::string_view json_type_name(const json::Value& value)
{
    switch (value.type()) {
    case json::Value::Type::Null:
        return "null";
    case json::Value::Type::Bool:
        return value.boolean() ? "boolean `true`" : "boolean `false`";
    case json::Value::Type::U64:
    case json::Value::Type::I64:
        return "integer";
    case json::Value::Type::F64:
        return "floating point";
    case json::Value::Type::String:
        return "string";
    case json::Value::Type::Array:
        return "sequence";
    case json::Value::Type::Object:
        return "map";
    }
    return "value";
}

template <std::size_t N>
[[nodiscard]] tl::expected<std::size_t, std::string> unit_variant(const json::Value& value, const std::array<std::string_view, N>& names)
{
    // Compares exactly, case included. For the view names, "grid" gives "unknown variant `grid`,
    // expected one of `list`, `thumbnails`, `details`".
    auto by_name = [&](std::string_view name) -> tl::expected<std::size_t, std::string> {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name)
                return i;
        }
        std::string expected = "one of ";
        for (std::size_t i = 0; i < N; ++i)
            expected += (i ? ", `" : "`") + std::string(names[i]) + "`";
        return tl::make_unexpected("unknown variant `" + std::string(name) + "`, expected " + expected);
    };
    if (value.is_string())
        return by_name(value.str());
    // A name may also come as an object with that name as its single key and null as the value:
    // {"name": null} means the same as "name", index 1 among the sort names.
    if (const json::Object* object = value.as_object()) {
        // Must come before front(), which needs at least one member.
        if (object->size() != 1)
            return tl::make_unexpected(std::string("invalid value: map, expected map with a single key"));
        const json::Member& member = object->members().front();
        auto index = by_name(member.key);
        if (!index)
            return index;
        if (!member.value.is_null())
            return tl::make_unexpected("invalid type: " + std::string(json_type_name(member.value)) +
                                       ", expected unit variant");
        return index;
    }
    return tl::make_unexpected("invalid type: " + std::string(json_type_name(value)) + ", expected string or map");
}

// Keys in order, repeats and invalid keys dropped, from the first `limit` elements.
std::vector<std::string> read_keys(const json::Value* value, std::size_t limit)
{
    std::vector<std::string> keys;
    const json::Array* array = value ? value->as_array() : nullptr;
    if (!array)
        return keys;
    // The limit counts elements looked at, not keys kept, so invalid and repeated ones use it up
    // too. That also bounds the search for repeats, which goes through all kept keys for each new
    // one.
    for (std::size_t i = 0; i < array->size() && i < limit; ++i) {
        const json::Value& element = (*array)[i];
        if (!element.is_string() || !is_recent_item_key(element.str()))
            continue;
        const std::string key(element.str());
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    return keys;
}

json::Value key_array(const std::vector<std::string>& keys)
{
    json::Value out = json::Value::array();
    for (const std::string& key : keys)
        out.push(json::Value(key));
    return out;
}

}

// Decides which paths may enter the list. It looks at the text only and never at the disk, so a
// path to a deleted file passes.
bool is_recent_path(std::string_view path)
{
    if (path.size() > kMaxRecentPathBytes)
        return false;
    // Refuses the empty path as well, since all_of is true for an empty range.
    if (std::all_of(path.begin(), path.end(), is_space))
        return false;
    // Refuses URLs; the test covers the whole text, so a path with "://" further in is refused
    // too.
    if (path.find("://") != std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and fall under the 0x20
        // test.
        const auto c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        // U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < path.size()) {
            const auto next = static_cast<unsigned char>(path[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return false;
        }
    }
    return true;
}

// A file key is as valid as the path behind its prefix; a recovery key needs exactly 32
// hexadecimal digits. Both letter cases pass and are kept as written, so keys that differ only in
// case count as two.
bool is_recent_item_key(std::string_view key)
{
    if (key.starts_with(kFileKeyPrefix))
        return is_recent_path(key.substr(kFileKeyPrefix.size()));
    if (key.starts_with(kRecoveryKeyPrefix)) {
        const std::string_view id = key.substr(kRecoveryKeyPrefix.size());
        return id.size() == kRecoveryIdDigits && std::all_of(id.begin(), id.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
               });
    }
    return false;
}

// Indexes without a range check: the mode must be one of the named values.
std::string_view view_mode_to_json(ViewMode mode) { return kViewNames[static_cast<std::size_t>(mode)]; }
std::string_view sort_key_to_json(SortKey key) { return kSortNames[static_cast<std::size_t>(key)]; }

// A name that is not known comes back as the error text of unit_variant; map turns only a found
// index into the enum.
tl::expected<ViewMode, std::string> view_mode_from_json(const json::Value& value)
{
    return unit_variant(value, kViewNames).map([](std::size_t i) { return static_cast<ViewMode>(i); });
}

tl::expected<SortKey, std::string> sort_key_from_json(const json::Value& value)
{
    return unit_variant(value, kSortNames).map([](std::size_t i) { return static_cast<SortKey>(i); });
}

json::Value recent_prefs_to_json(const RecentWorkPrefs& prefs)
{
    json::Value records = json::Value::array();
    // A record without a time is written with a null openedAt, which the reader takes as no time
    // again.
    for (const RecentFile& record : prefs.records) {
        records.push(json::Value::object({{"path", record.path},
                                          {"openedAt", record.openedAt ? json::Value(*record.openedAt) : json::Value()}}));
    }
    json::Value batches = json::Value::array();
    for (const auto& batch : prefs.undoBatches)
        batches.push(key_array(batch));
    return json::Value::object({{"version", prefs.version},
                                {"view", view_mode_to_json(prefs.view)},
                                {"sort", sort_key_to_json(prefs.sort)},
                                {"descending", prefs.descending},
                                {"records", std::move(records)},
                                {"lastGroup", key_array(prefs.lastGroup)},
                                {"hidden", key_array(prefs.hidden)},
                                {"undoBatches", std::move(batches)}});
}

RecentWorkPrefs recent_records_from_json(const json::Value& value)
{
    // Starts from the defaults, and each field below replaces its own only when it reads well, so
    // one bad field does not cost the others. A missing version, or one that is not an unsigned
    // integer, is read as the current format.
    RecentWorkPrefs prefs;
    if (!value.is_object())
        return prefs;
    // A later format is ignored whole rather than read in part.
    if (const json::Value* version = value.get("version"); version && version->is_u64() && version->u64() != kRecentVersion)
        return prefs;
    if (const json::Value* view = value.get("view")) {
        if (auto mode = view_mode_from_json(*view))
            prefs.view = *mode;
    }
    if (const json::Value* sort = value.get("sort")) {
        if (auto key = sort_key_from_json(*sort))
            prefs.sort = *key;
    }
    if (const json::Value* descending = value.get("descending"); descending && descending->is_bool())
        prefs.descending = descending->boolean();
    if (const json::Value* records = value.get("records"); records && records->is_array()) {
        const json::Array& array = *records->as_array();
        // The bound counts elements looked at, so a long run of broken records cannot prolong the
        // reading.
        for (std::size_t i = 0; i < array.size() && i < kRecordElementsRead; ++i) {
            const json::Value* path = array[i].get("path");
            if (!array[i].is_object() || !path || !path->is_string())
                continue;
            const json::Value* opened = array[i].get("openedAt");
            std::optional<std::int64_t> time;
            // A time of another type is dropped but the path is kept; the file then sorts after
            // those with a time.
            if (opened && (opened->is_i64() || opened->is_u64()))
                time = opened->as_i64();
            // Goes through add_recent_file so that stored records meet the same path check,
            // merging of repeats and limit as others.
            add_recent_file(prefs.records, path->str(), time);
        }
    }
    prefs.lastGroup = read_keys(value.get("lastGroup"), kLastGroupElementsRead);
    prefs.hidden = read_keys(value.get("hidden"), kHiddenElementsRead);
    if (const json::Value* batches = value.get("undoBatches"); batches && batches->is_array()) {
        const json::Array& array = *batches->as_array();
        // Keeps the batches at the end of the array. Sizes are compared before subtracting because
        // the unsigned difference would wrap for a short array. Elements that are no arrays still
        // count towards the window.
        const std::size_t first = array.size() > kUndoBatchesKept ? array.size() - kUndoBatchesKept : 0;
        for (std::size_t i = first; i < array.size(); ++i) {
            if (!array[i].is_array())
                continue;
            std::vector<std::string> batch = read_keys(&array[i], kUndoBatchElementsRead);
            // A batch whose keys were all refused would undo nothing, so it is left out.
            if (!batch.empty())
                prefs.undoBatches.push_back(std::move(batch));
        }
    }
    return prefs;
}

// Adds a path at the end, or merges it into the record that has it: position stays, and only a
// later time replaces the old one. A record at 100 given 250 becomes 250; given 90 or no time
// after that, it stays 250.
void add_recent_file(std::vector<RecentFile>& records, std::string_view path, std::optional<std::int64_t> opened_at)
{
    if (!is_recent_path(path))
        return;
    for (RecentFile& record : records) {
        if (record.path != path)
            continue;
        if (opened_at && (!record.openedAt || *opened_at > *record.openedAt))
            record.openedAt = opened_at;
        return;
    }
    // Comes after the search, so a known path can still get a later time when the list is full. A
    // new path is then ignored; nothing is pushed out for it, unlike in record_opened.
    if (records.size() >= kMaxRecentRecords)
        return;
    records.push_back(RecentFile{std::string(path), opened_at});
}

// Notes an opening just made: the path moves to the front with the given time, whatever time it
// had before. Only the struct changes; the caller stores it with set_recent_prefs.
void record_opened(RecentWorkPrefs& prefs, std::string_view path, std::int64_t opened_at)
{
    if (!is_recent_path(path))
        return;
    // The old record goes first, so the path stays unique. path must therefore not be a view into
    // prefs.records, as it is read again after this erase.
    std::erase_if(prefs.records, [&](const RecentFile& r) { return r.path == path; });
    prefs.records.insert(prefs.records.begin(), RecentFile{std::string(path), opened_at});
    // Cuts from the back, where the records that were moved to the front least recently end up.
    if (prefs.records.size() > kMaxRecentRecords)
        prefs.records.resize(kMaxRecentRecords);
    // Opening a file the user removed from the list brings it back.
    std::erase(prefs.hidden, std::string(kFileKeyPrefix) + std::string(path));
}

// Parses the stored JSON anew on each call and returns a separate struct, so changes to it do not
// reach ui by themselves. With nothing stored yet the defaults are returned.
RecentWorkPrefs recent_prefs(const UiState& ui)
{
    const json::Value* stored = ui.kept.get(kRecentSettingsKey);
    return stored ? recent_records_from_json(*stored) : RecentWorkPrefs{};
}

void set_recent_prefs(UiState& ui, const RecentWorkPrefs& prefs)
{
    ui.kept.set(std::string(kRecentSettingsKey), recent_prefs_to_json(prefs));
}

// The pointers lead into prefs.records, so prefs must outlive the result and its records must not
// be added, removed or reordered meanwhile.
std::vector<const RecentFile*> visible_recent_files(const RecentWorkPrefs& prefs)
{
    std::vector<const RecentFile*> out;
    for (const RecentFile& record : prefs.records) {
        const std::string key = std::string(kFileKeyPrefix) + record.path;
        if (std::find(prefs.hidden.begin(), prefs.hidden.end(), key) == prefs.hidden.end())
            out.push_back(&record);
    }
    // Newest opening first; records without a time keep their order after the timed ones.
    std::stable_sort(out.begin(), out.end(), [](const RecentFile* a, const RecentFile* b) {
        // Times 5, none, 9, none come out as 9, 5, none, none. Two records without a time compare
        // equal, and the stable sort then keeps their order.
        if (a->openedAt && b->openedAt)
            return *a->openedAt > *b->openedAt;
        return a->openedAt.has_value() && !b->openedAt.has_value();
    });
    return out;
}

// Gives the part after the last slash: "/docs/report.docx" shows as "report.docx". When that part
// is empty, as for "/docs/", or is "." or "..", the whole path is shown instead.
std::string recent_display_name(std::string_view path)
{
    std::string_view name = path;
    if (const std::size_t slash = path.find_last_of('/'); slash != std::string_view::npos)
        name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        name = path;
    // A path is plain bytes to the file system and is_recent_path does not demand valid UTF-8, so
    // the name is decoded before it is shown.
    return base::utf8::decode_lossy(name);
}

}
