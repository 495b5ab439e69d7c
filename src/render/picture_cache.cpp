/*
 * Hands premultiplied pixmaps to drawing code out of one process-wide cache, so that drawing a
 * picture repeatedly does not decode it each time. A lookup by name passes through the media map
 * to the lookup by buffer, which decodes on a miss and stores the result, failures included. One
 * mutex guards the entries, their total cost and the decode count, and it is free while decoding
 * runs.
 */
#include "render/picture.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace calvera::render {

namespace {

constexpr std::size_t kCacheMaxEntries = 256;
constexpr std::uint64_t kCacheMaxCost = 134'217'728;

struct Entry {
    base::Bytes bytes;  // held, so that its address cannot be reused by other bytes
    ImagePixmapRef pixmap;
    std::uint64_t cost = 0;
};

struct Cache {
    std::mutex lock;
    std::unordered_map<std::string, Entry> entries;
    std::uint64_t total = 0;
    std::uint64_t decodes = 0;
};

Cache& cache()
{
    static Cache* c = new Cache();  // never destroyed: worker threads may draw during exit
    return *c;
}

}

ImagePixmapRef cached_bytes_pixmap(const base::Bytes& bytes, std::string_view name)
{
    if (!bytes)
        return nullptr;
    Cache& c = cache();
    const std::string key(name);
    {
        std::lock_guard guard(c.lock);
        auto it = c.entries.find(key);
        // A hit needs the same name and the same buffer address; contents are not compared. The
        // pixmap returned may be null, which is a remembered failure.
        if (it != c.entries.end() && it->second.bytes.get() == bytes.get())
            return it->second.pixmap;
    }
    // Decoding runs unlocked, so a large picture does not hold up other threads; two threads may
    // decode the same picture and the later insertion wins.
    ImagePixmapRef result;
    if (auto decoded = decode_pixmap(*bytes))
        result = std::make_shared<const ImagePixmap>(std::move(*decoded));
    const std::uint64_t cost =
        (result ? std::uint64_t(result->width) * result->height * 4 : 0) + std::uint64_t(bytes->size());

    std::lock_guard guard(c.lock);
    ++c.decodes;
    if (cost > kCacheMaxCost)
        return result;
    // The old entry goes first: emplace would not replace it, and its cost must not count against
    // the limit below.
    if (auto it = c.entries.find(key); it != c.entries.end()) {
        c.total -= std::min(c.total, it->second.cost);
        c.entries.erase(it);
    }
    // Everything is dropped at once: with pictures of 4000 by 3000, 48 MB each, the third one
    // empties the cache. Pixmaps that callers still hold live on through their shared pointers.
    if (c.entries.size() >= kCacheMaxEntries || c.total + cost > kCacheMaxCost) {
        c.entries.clear();
        c.total = 0;
    }
    c.entries.emplace(key, Entry{bytes, result, cost});
    c.total += cost;
    return result;
}

ImagePixmapRef cached_picture_pixmap(const doc::MediaMap& media, std::string_view name)
{
    const base::Bytes* bytes = media.get(std::string(name));
    if (!bytes || !*bytes)
        return nullptr;
    return cached_bytes_pixmap(*bytes, name);
}

std::optional<ImagePixmap> decode_pixmap(std::span<const std::uint8_t> bytes)
{
    auto decoded = decode_picture(bytes, DecodeLimits{});
    if (!decoded)
        return std::nullopt;
    ImagePixmap out;
    out.width = decoded->width;
    out.height = decoded->height;
    out.data = std::move(decoded->rgba);
    out.plain_jpeg = decoded->format == PictureFormat::Jpeg && decoded->plain_jpeg;
    for (std::size_t i = 0; i + 3 < out.data.size(); i += 4) {
        const unsigned a = out.data[i + 3];
        if (a == 255)
            continue;
        // With alpha 130, a channel of 100 becomes (13000 + 127) / 255 = 51.
        for (std::size_t k = 0; k < 3; ++k)
            out.data[i + k] = std::uint8_t(premultiplied(out.data[i + k], a));
    }
    return out;
}

PictureCacheStats picture_cache_stats()
{
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    return {c.entries.size(), c.total, c.decodes};
}

void clear_picture_cache()
{
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    c.entries.clear();
    c.total = 0;
}

}
