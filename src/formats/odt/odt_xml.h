#pragma once

// The two platform layers of the ODT reader: the package (a ZIP archive opened from memory) and
// the event pump over one XML part. The pump never builds a tree; text reaches the handler
// untrimmed, split at every character and entity reference.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::odt {

// No entry is read beyond this, whatever it declares.
inline constexpr std::uint64_t kMaxEntryBytes = 268435456;

struct OdtAttr {
    std::string_view name;  // qualified, prefix included
    std::string_view value;
};

enum class OdtEventKind : std::uint8_t { Start, End, Text };

// Views into the parser's buffers: valid only during the handler call.
struct OdtEvent {
    OdtEventKind kind = OdtEventKind::Text;
    std::string_view name;  // Start and End
    std::span<const OdtAttr> attrs;  // Start
    std::string_view text;  // Text
};

// The part after the last ":", or the whole name.
[[nodiscard]] std::string_view local_name(std::string_view qualified);
// The value of the first attribute with exactly this qualified name.
[[nodiscard]] std::optional<std::string_view> find_attr(std::span<const OdtAttr> attrs, std::string_view name);

class OdtEventHandler {
public:
    virtual ~OdtEventHandler() = default;
    virtual void on_event(const OdtEvent& event) = 0;
};

// Every event of the part in document order until its end or the first XML error (an undefined
// entity and invalid UTF-8 among them). Declared entities are never expanded. True when the part
// was read to its end without an error.
bool pump_odt_events(std::span<const std::uint8_t> xml, OdtEventHandler& handler);

// A package opened over bytes the caller keeps alive.
class OdtArchive {
public:
    // The archive layer's message on failure.
    [[nodiscard]] static std::unique_ptr<OdtArchive> open(std::span<const std::uint8_t> bytes, std::string& error);
    ~OdtArchive();
    OdtArchive(const OdtArchive&) = delete;
    OdtArchive& operator=(const OdtArchive&) = delete;

    // The declared uncompressed size of the entry with exactly this name; none when absent.
    [[nodiscard]] std::optional<std::uint64_t> entry_size(std::string_view name) const;
    // The bytes of the entry: none when absent, unreadable to its end, declaring more than `cap`
    // bytes, or yielding more than `cap` bytes.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> read(std::string_view name,
                                                                std::uint64_t cap = kMaxEntryBytes) const;

private:
    struct Impl;
    explicit OdtArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}
