/*
 * Hashes keys into ids, gives the store its locked copies and moves, and adds small readers and
 * writers for particular values. Each store call takes the lock by itself, so a helper that reads
 * and then writes is not one atomic step. Helpers that report a change read first, because the
 * write replaces the value they compare with.
 */
#include "ui/state/interface_memory.h"

#include <mutex>

namespace calvera::ui {

namespace {

// FNV-1a over the bytes, with a fixed seed per way of forming an id so that a key and the same
// bytes split into parts do not meet.
constexpr std::uint64_t kPrime = 0x100000001b3ULL;
constexpr std::uint64_t kTextSeed = 0xcbf29ce484222325ULL;

std::uint64_t mix(std::uint64_t h, std::string_view bytes)
{
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0xe9 would then be widened
        // with its upper bits set and give another id.
        h ^= static_cast<unsigned char>(c);
        h *= kPrime;
    }
    // The length closes the part, so ("ab", "c") and ("a", "bc") differ.
    for (std::uint64_t n = bytes.size(), i = 0; i < 8; ++i, n >>= 8) {
        h ^= n & 0xff;
        h *= kPrime;
    }
    return h;
}

std::uint64_t mix_number(std::uint64_t h, std::uint64_t n)
{
    // Low byte first, whatever the machine's byte order: 258 mixes in 2, then 1, then six zeros.
    // The width is fixed, so no length has to follow.
    for (int i = 0; i < 8; ++i, n >>= 8) {
        h ^= n & 0xff;
        h *= kPrime;
    }
    return h;
}

MemoryId nonzero(std::uint64_t h) { return h == 0 ? 1 : h; }

constexpr std::string_view kPassSuffix = "pass";

}

MemoryId memory_id(std::string_view key) { return nonzero(mix(kTextSeed, key)); }
MemoryId memory_id(std::string_view key, std::string_view part)
{
    return nonzero(mix(mix(kTextSeed ^ 0x2, key), part));
}
MemoryId memory_id(std::string_view key, std::string_view part, std::string_view second)
{
    return nonzero(mix(mix(mix(kTextSeed ^ 0x3, key), part), second));
}
MemoryId memory_id(std::string_view key, std::uint64_t part) { return nonzero(mix_number(mix(kTextSeed ^ 0x4, key), part)); }
MemoryId memory_child(MemoryId parent, std::string_view child) { return nonzero(mix(mix_number(kTextSeed ^ 0x5, parent), child)); }

InterfaceMemory::InterfaceMemory(const InterfaceMemory& other)
{
    // Only the source is locked, since no other thread can reach an object under construction. A
    // shared_ptr value copies its handle, so both stores then share that object.
    std::shared_lock lock(other.mutex_);
    slots_ = other.slots_;
}

InterfaceMemory::InterfaceMemory(InterfaceMemory&& other) noexcept
{
    std::unique_lock lock(other.mutex_);
    slots_ = std::move(other.slots_);
    // A moved-from map has unspecified content; clearing it leaves the source empty for certain.
    other.slots_.clear();
}

InterfaceMemory& InterfaceMemory::operator=(const InterfaceMemory& other)
{
    if (this != &other) {
        // The source's lock is released before this store's is taken, so a = b and b = a on two
        // threads cannot deadlock.
        auto copy = [&] {
            std::shared_lock lock(other.mutex_);
            return other.slots_;
        }();
        std::unique_lock lock(mutex_);
        slots_ = std::move(copy);
    }
    return *this;
}

InterfaceMemory& InterfaceMemory::operator=(InterfaceMemory&& other) noexcept
{
    // A self-move must stop here, as the lock below would take one mutex twice.
    if (this != &other) {
        std::scoped_lock lock(mutex_, other.mutex_);
        slots_ = std::move(other.slots_);
        other.slots_.clear();
    }
    return *this;
}

bool InterfaceMemory::empty() const
{
    std::shared_lock lock(mutex_);
    return slots_.empty();
}

void InterfaceMemory::clear()
{
    std::unique_lock lock(mutex_);
    slots_.clear();
}

std::optional<bool> mem_remove_temp_bool(InterfaceMemory& memory, MemoryId id) { return memory.take<bool>(id); }

bool mem_string_differs(const InterfaceMemory& memory, MemoryId id, std::string_view text)
{
    const auto kept = memory.get<std::string>(id);
    // Nothing kept counts as different even from an empty text.
    return !kept || *kept != text;
}

void mem_put_or_remove_temp_string(InterfaceMemory& memory, MemoryId id, const std::optional<std::string>& text)
{
    if (text)
        memory.insert(id, *text);
    else
        memory.discard<std::string>(id);
}

bool mem_get_temp_bool_b(const InterfaceMemory& memory, MemoryId id) { return memory.get<bool>(id).value_or(false); }

float recent_split_get(const InterfaceMemory& memory, MemoryId id) { return memory.get<float>(id).value_or(kRecentSplitDefault); }

bool mem_replace_changed(InterfaceMemory& memory, MemoryId id, PassNumber value)
{
    const auto kept = memory.get<PassNumber>(id);
    memory.insert(id, value);
    // An empty optional equals no number, so the first store returns true; 7 over a kept 7 returns
    // false.
    return kept != value;
}

void mem_insert_temp_u64_and_reset(InterfaceMemory& memory, MemoryId a, std::uint64_t value, MemoryId b)
{
    // Two writes, but no reader runs between them: the interface thread is the only user.
    memory.insert<std::uint64_t>(a, value);
    // The type is spelled out because a bare 0 would go into the int slot, where a reader of
    // std::uint64_t finds nothing.
    memory.insert<std::uint64_t>(b, 0);
}

bool document_rail_expanded_get(const InterfaceMemory& memory)
{
    return mem_get_temp_bool_b(memory, memory_id(kRailExpandedKey));
}

bool rail_expanded_store(InterfaceMemory& memory, bool expanded)
{
    const bool before = document_rail_expanded_get(memory);
    memory.insert(memory_id(kRailExpandedKey), expanded);
    return before != expanded;
}

PassReading mem_read_once_per_pass(InterfaceMemory& memory, MemoryId id, PassNumber pass)
{
    struct Cached {
        PassNumber pass;
        PassReading reading;
    };
    const MemoryId cache = memory_child(id, kPassSuffix);
    // The first call of a pass fixes the answer, absence included. If it read 42 in pass 7 and the
    // value was then taken, later calls in pass 7 still give 42, and pass 8 reads afresh.
    if (const auto kept = memory.get<Cached>(cache); kept && kept->pass == pass)
        return kept->reading;
    const auto value = memory.get<std::uint64_t>(id);
    const PassReading reading{value.has_value(), value.value_or(0)};
    memory.insert(cache, Cached{pass, reading});
    return reading;
}

}
