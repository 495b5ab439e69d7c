#pragma once

// What the interface remembers from one frame to the next without saving it: a store of typed
// values under 64-bit ids. An id comes from a key text, from a key with further parts, or from a
// parent id and a child; one id holds one value of each type, and a read of another type finds
// nothing. Every value is temporary: the store starts empty and is never written to disk, so each
// reader has its rule for an absent value. Reads hand out copies; a shared handle is how a worker
// thread sees the same object as the interface.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace calvera::ui {

using MemoryId = std::uint64_t;

// Never zero; the same key gives the same id in every frame and every run.
[[nodiscard]] MemoryId memory_id(std::string_view key);
[[nodiscard]] MemoryId memory_id(std::string_view key, std::string_view part);
[[nodiscard]] MemoryId memory_id(std::string_view key, std::string_view part, std::string_view second);
[[nodiscard]] MemoryId memory_id(std::string_view key, std::uint64_t part);
[[nodiscard]] MemoryId memory_child(MemoryId parent, std::string_view child);

// The second 64-bit number type, kept apart from plain numbers under one id: frame pass numbers
// and the numbers of screenshot requests.
struct PassNumber {
    std::uint64_t value = 0;
    friend bool operator==(const PassNumber&, const PassNumber&) = default;
};

class InterfaceMemory {
public:
    InterfaceMemory() = default;
    InterfaceMemory(const InterfaceMemory& other);
    InterfaceMemory(InterfaceMemory&& other) noexcept;
    InterfaceMemory& operator=(const InterfaceMemory& other);
    InterfaceMemory& operator=(InterfaceMemory&& other) noexcept;

    // Puts the value in the slot of (id, T), releasing what the slot held.
    template <typename T>
    void insert(MemoryId id, T value)
    {
        std::unique_lock lock(mutex_);
        slots_[Key{id, typeid(T)}] = std::any(std::move(value));
    }
    // A copy of the value in the slot of (id, T); none when it is empty.
    template <typename T>
    [[nodiscard]] std::optional<T> get(MemoryId id) const
    {
        std::shared_lock lock(mutex_);
        const auto found = slots_.find(Key{id, typeid(T)});
        if (found == slots_.end())
            return std::nullopt;
        return std::any_cast<T>(found->second);
    }
    // Removes the slot of (id, T) and hands its value out, once.
    template <typename T>
    [[nodiscard]] std::optional<T> take(MemoryId id)
    {
        std::unique_lock lock(mutex_);
        const auto found = slots_.find(Key{id, typeid(T)});
        if (found == slots_.end())
            return std::nullopt;
        T value = std::any_cast<T&&>(std::move(found->second));
        slots_.erase(found);
        return value;
    }
    // Removes the slot of (id, T); a value of another type under the id stays.
    template <typename T>
    void discard(MemoryId id)
    {
        std::unique_lock lock(mutex_);
        slots_.erase(Key{id, typeid(T)});
    }
    // The shared object in the slot, made by `make` when the slot is empty; every caller shares it.
    template <typename T, typename Make>
    [[nodiscard]] std::shared_ptr<T> get_or_create(MemoryId id, Make&& make)
    {
        std::unique_lock lock(mutex_);
        std::any& slot = slots_[Key{id, typeid(std::shared_ptr<T>)}];
        if (!slot.has_value())
            slot = std::shared_ptr<T>(make());
        return std::any_cast<std::shared_ptr<T>>(slot);
    }
    // Loads the value (a fresh T when absent), lets `step` change it, stores it back and returns
    // what `step` returned, all under one lock; `step` must not use the store.
    template <typename T, typename Step>
    decltype(auto) modify(MemoryId id, Step&& step)
    {
        std::unique_lock lock(mutex_);
        std::any& slot = slots_[Key{id, typeid(T)}];
        if (!slot.has_value())
            slot = T{};
        return step(*std::any_cast<T>(&slot));
    }
    [[nodiscard]] bool empty() const;
    void clear();

private:
    struct Key {
        MemoryId id;
        std::type_index type;
        friend bool operator<(const Key& a, const Key& b)
        {
            return a.id != b.id ? a.id < b.id : a.type < b.type;
        }
    };
    mutable std::shared_mutex mutex_;
    std::map<Key, std::any> slots_;
};

// ---- The members with rules of their own ----

// The flag of a take-once request: true once, after which the request is gone.
[[nodiscard]] std::optional<bool> mem_remove_temp_bool(InterfaceMemory& memory, MemoryId id);
// True when no text is kept under the id or the kept text differs byte for byte.
[[nodiscard]] bool mem_string_differs(const InterfaceMemory& memory, MemoryId id, std::string_view text);
// A present text is kept as a copy; none removes the kept one.
void mem_put_or_remove_temp_string(InterfaceMemory& memory, MemoryId id, const std::optional<std::string>& text);
// The bool under the id; false when absent.
[[nodiscard]] bool mem_get_temp_bool_b(const InterfaceMemory& memory, MemoryId id);
// The split of the recent-work panel: the stored fraction, 0.61 when absent.
inline constexpr float kRecentSplitDefault = 0.61f;
[[nodiscard]] float recent_split_get(const InterfaceMemory& memory, MemoryId id);
// Stores the pass number; true when none was kept or the kept one differed.
bool mem_replace_changed(InterfaceMemory& memory, MemoryId id, PassNumber value);
// Stores `value` under `a` and 0 under `b` at once: entry n of a list chosen, its dependent index reset.
void mem_insert_temp_u64_and_reset(InterfaceMemory& memory, MemoryId a, std::uint64_t value, MemoryId b);
// Whether the document rail is expanded (false when absent), and storing it, true when it changed.
inline constexpr std::string_view kRailExpandedKey = "norvel-document-rail-expanded";
[[nodiscard]] bool document_rail_expanded_get(const InterfaceMemory& memory);
bool rail_expanded_store(InterfaceMemory& memory, bool expanded);
// The 64-bit value under the id as every reader of one pass sees it, even after one of them took it.
struct PassReading {
    bool present = false;
    std::uint64_t value = 0;
    friend bool operator==(const PassReading&, const PassReading&) = default;
};
[[nodiscard]] PassReading mem_read_once_per_pass(InterfaceMemory& memory, MemoryId id, PassNumber pass);

}
