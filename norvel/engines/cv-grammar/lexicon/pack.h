#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "engines/cv-grammar/lexicon/ambiguity.h"

struct sqlite3;
struct sqlite3_stmt;

// The Arabic lexicon pack, an SQLite file in the format "nvlex-pack-1": the vowelled readings of
// words keyed by their letter skeleton, with optional tables of forms, affixes and parts of speech.
// Opened read-only and shared by reference counting; only the ambiguity settings and the lookup
// cache change after the open, each behind a lock of its own.
namespace calvera::cvgrammar {

struct LexiconPackError {
    enum class Kind : std::uint8_t {
        Read,
        DevelopmentPack,
        UnknownFormat,
        UnknownSchemaVersion,
        UnknownSkeletonFunction,
        UnknownShippableProfile,
        NotArabic,
        Lacks,
    };
    Kind kind = Kind::Read;
    std::string value;
    bool operator==(const LexiconPackError&) const = default;
};

[[nodiscard]] std::string fmt_lexicon_pack_error(const LexiconPackError& error);

template <class T>
using PackResult = tl::expected<T, LexiconPackError>;

struct PackMeta {
    std::string format;
    std::string profile;
    std::string lang;
    std::string schema_version;
    std::string skeleton_version;
    std::string built_utc;
    bool shippable = false;
    std::optional<std::string> priors;
    std::string rows;
};

struct Proclitic {
    std::string text;
    std::size_t letters = 0;
    bool operator==(const Proclitic&) const = default;
};


// Two generations of recent answers; a hit in the older one moves into the newer, a full newer
// generation becomes the older and the older is dropped.
template <class V>
class GenerationCache {
public:
    explicit GenerationCache(std::size_t capacity = 4096) : m_capacity(capacity == 0 ? 1 : capacity) {}
    [[nodiscard]] std::optional<V> find(const std::string& key)
    {
        if (auto it = m_current.find(key); it != m_current.end())
            return it->second;
        if (auto it = m_previous.find(key); it != m_previous.end()) {
            V value = it->second;
            m_previous.erase(it);
            insert(key, value);
            return value;
        }
        return std::nullopt;
    }
    void insert(const std::string& key, V value)
    {
        if (!m_current.contains(key) && m_current.size() >= m_capacity) {
            m_previous = std::move(m_current);
            m_current.clear();
        }
        m_current.insert_or_assign(key, std::move(value));
    }
    [[nodiscard]] std::size_t size() const { return m_current.size() + m_previous.size(); }

private:
    std::size_t m_capacity;
    std::map<std::string, V> m_current;
    std::map<std::string, V> m_previous;
};

struct SqliteClose {
    void operator()(sqlite3* db) const noexcept;
};
struct SqliteFinalize {
    void operator()(sqlite3_stmt* st) const noexcept;
};

// What a word lookup hands back, cached per word; filled by the lookup that stands on the pack.
struct CachedAnswer;

struct LexiconPack {
    PackMeta meta;
    std::vector<Proclitic> proclitics;
    std::string digest;
    // One statement at a time: the connection is opened without SQLite's own mutex.
    std::unique_ptr<sqlite3, SqliteClose> connection;
    std::unique_ptr<std::mutex> connection_lock = std::make_unique<std::mutex>();
    // The per-word statements, compiled once; used and reset under the connection lock. Declared
    // after the connection so that they are finalised before it closes.
    std::map<std::string, std::unique_ptr<sqlite3_stmt, SqliteFinalize>> statements;
    std::optional<std::set<std::string>> closed_pos;
    AmbiguityPolicy policy;
    std::unique_ptr<std::shared_mutex> policy_lock = std::make_unique<std::shared_mutex>();
    GenerationCache<std::shared_ptr<const CachedAnswer>> cache;
    std::unique_ptr<std::mutex> cache_lock = std::make_unique<std::mutex>();
    bool form_has_skel = false;
    bool reading_has_status = false;
    bool reading_has_id = false;
    bool reading_has_lexeme_id = false;
    bool reading_has_form_id = false;

    [[nodiscard]] AmbiguityPolicy policy_snapshot() const;
};

[[nodiscard]] PackResult<LexiconPack> open_lexicon_pack(const std::string& path, bool allow_development);
// Whether the pack may be shipped; the metadata's values checked in a fixed order.
[[nodiscard]] PackResult<bool> validate_pack_meta(const std::string& path, const PackMeta& meta);
// A shippable pack is demoted by a file name that holds "DEV-NOT-SHIPPABLE" in any ASCII case.
[[nodiscard]] bool pack_is_shippable(const std::string& path, bool shippable_flag);
[[nodiscard]] PackResult<std::optional<std::string>> pack_meta_value(sqlite3* db, std::string_view key);
// The conjunction, preposition and article combinations a word may start with, longest first;
// `restricted` keeps only the parts the pack's affix table lists.
[[nodiscard]] std::vector<Proclitic> build_proclitic_list(bool restricted, const std::set<std::string>& prefixes);
// Replaces the policy and forgets the cached answers judged under the old one.
void set_ambiguity_policy(LexiconPack& pack, const AmbiguityPolicy& policy);

}
