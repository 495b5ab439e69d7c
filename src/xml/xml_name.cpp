#include "xml/xml_name.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace calvera::xml {

const std::string XmlName::kEmpty;

namespace {

// Bounds on what is kept for the process: far above what any format names, and low enough that
// hostile input cannot make the process grow without bound through them.
constexpr std::size_t kMaxKeptNames = 1u << 16;
constexpr std::size_t kMaxKeptBytes = 4u << 20;
constexpr std::size_t kMaxKeptNameBytes = 256;

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

struct Kept {
    std::mutex mutex;
    std::unordered_set<std::string, Hash, std::equal_to<>> names;
    std::size_t bytes = 0;
};

// Never destroyed: names are read by whatever runs last, threads finishing at exit included.
Kept& kept()
{
    static Kept* const table = new Kept;
    return *table;
}

// Each thread asks the shared table once per name it meets: the writers name every element they
// make, and a lock for each would cost more than the copy a name saves. Plain slots, so that they
// need no making and are never destroyed under a name made late in a thread's or the process's end.
constexpr std::size_t kRecentSlots = 512;
thread_local constinit const std::string* t_recent[kRecentSlots] = {};

std::size_t quick_hash(std::string_view text) noexcept
{
    std::uint64_t h = 0xcbf29ce484222325u;
    for (char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

const std::string* kept_name(std::string_view text)
{
    const std::string*& slot = t_recent[quick_hash(text) & (kRecentSlots - 1)];
    if (slot && *slot == text)
        return slot;
    if (text.size() > kMaxKeptNameBytes)
        return nullptr;
    Kept& table = kept();
    std::lock_guard lock(table.mutex);
    auto it = table.names.find(text);
    if (it == table.names.end()) {
        if (table.names.size() >= kMaxKeptNames || table.bytes + text.size() > kMaxKeptBytes)
            return nullptr;
        it = table.names.emplace(text).first;
        table.bytes += text.size();
    }
    slot = &*it;
    return slot;
}

}

std::uintptr_t XmlName::make(std::string_view text)
{
    if (text.empty())
        return reinterpret_cast<std::uintptr_t>(&kEmpty);
    if (const std::string* name = kept_name(text))
        return reinterpret_cast<std::uintptr_t>(name);
    return reinterpret_cast<std::uintptr_t>(new std::string(text)) | 1u;
}

std::uintptr_t XmlName::copy_of(const std::string& text)
{
    return reinterpret_cast<std::uintptr_t>(new std::string(text)) | 1u;
}

std::string XmlName::concat(std::string_view a, std::string_view b)
{
    std::string out;
    out.reserve(a.size() + b.size());
    out += a;
    out += b;
    return out;
}

}
