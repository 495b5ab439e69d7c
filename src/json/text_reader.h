#pragma once

#include "base/opt_str.h"
#include "json/reader.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::json {

// Reads JSON text held in memory, in one pass with one byte of look-ahead. Errors carry the line
// and column where reading stood: the bytes of that line read so far, the byte at fault included.
class TextReader final : public Reader {
public:
    explicit TextReader(std::string_view input) : m_data(input.data()), m_size(input.size()) {}

    Route route() const override { return Route::Text; }
    Error error(std::string text) override;
    Error error_in(Container open, std::string text) override;
    [[nodiscard]] Result<bool> read_null() override;
    [[nodiscard]] Result<bool> read_bool(const Expected& expected) override;
    [[nodiscard]] Result<Number> read_number(const Expected& expected) override;
    [[nodiscard]] Result<float> read_f32(const Expected& expected) override;
    [[nodiscard]] Result<double> read_f64(const Expected& expected) override;
    [[nodiscard]] Result<std::string_view> read_string(const Expected& expected) override;
    [[nodiscard]] Result<Container> begin_record(const Expected& expected) override;
    [[nodiscard]] Result<void> begin_array(const Expected& expected) override;
    [[nodiscard]] Result<bool> next_element() override;
    [[nodiscard]] Result<void> end_array(std::size_t consumed) override;
    [[nodiscard]] Result<void> begin_object(const Expected& expected) override;
    [[nodiscard]] Result<std::optional<std::string_view>> next_key() override;
    [[nodiscard]] Result<std::optional<std::uint64_t>> next_numeric_key(std::string_view word, std::uint64_t max) override;
    [[nodiscard]] Result<void> begin_value() override;
    [[nodiscard]] Result<void> end_object() override;
    [[nodiscard]] Result<void> skip_value() override;
    [[nodiscard]] Result<EnumHead> begin_enum() override;
    [[nodiscard]] Result<void> unit_payload() override;
    [[nodiscard]] Result<void> end_enum() override;
    [[nodiscard]] Result<TaggedHead> begin_tagged(std::string_view tag, const Expected& expected,
                                    std::span<const std::string_view> names) override;
    [[nodiscard]] Result<Value> read_value() override;
    [[nodiscard]] Result<void> read_plain_bytes(std::vector<std::uint8_t>& out) override;
    // The same into a fixed buffer, stopping when it is full: the count read.
    [[nodiscard]] std::size_t read_plain_bytes(std::span<std::uint8_t> out);
    // Whether a string stands next, white space passed over.
    [[nodiscard]] bool at_string() { return skip_ws() == '"'; }
    // An optional text holding `text`, shared with the one made for the same short text read
    // lately: property records repeat a handful of font and style names thousands of times.
    [[nodiscard]] base::OptStr shared_text(std::string_view text);

    // After the one value: only white space may follow, else "trailing characters" at that byte.
    [[nodiscard]] Result<void> finish();
    [[nodiscard]] std::size_t offset() const { return m_index; }

    // Reading an internally tagged value in place. Capturing a block whole before reading it
    // costs as much again as reading it, so when the tag is the object's first member (as every
    // writer puts it) the alternative is read straight from the text under the rules of captured
    // content, and only a read that fails starts again from its mark through the capture, which
    // gives the message and position that route reports.
    struct Mark {
        std::size_t index = 0;
        int remaining = 0;
    };
    [[nodiscard]] Mark mark() const { return Mark{m_index, m_remaining}; }
    void rewind(const Mark& mark);
    // At an object whose first member is `tag` holding a name of `names` without escapes: opens
    // the object, reads that member and gives the name's index; the next begin_record() or
    // begin_object() then stands for the object already open. Otherwise nothing is read.
    [[nodiscard]] std::optional<std::size_t> open_tagged_in_place(std::string_view tag,
                                                                  std::span<const std::string_view> names);
    // After the alternative's read, whether or not it succeeded.
    void close_tagged_in_place() { m_in_place.pop_back(); }
    // Whether the rules of captured content apply (inside a value read in place): numbers keep
    // the kind the capture gives them, a 32-bit float is rounded from the 64-bit one, and the tag
    // may not appear again.
    [[nodiscard]] bool content_rules() const { return m_content_rules; }
    void set_content_rules(bool on) { m_content_rules = on; }

    // Shared records whose text repeats. Property records repeat by the thousand in a document, and
    // the same bytes read under the same rules give an equal record, so a record met again is
    // handed out shared instead of read and built again. `kind` tells record types apart.
    // repeated(): when the value that stands next (white space passed over) is byte for byte one
    // remembered for `kind`, passes over it and returns its record; otherwise reads nothing.
    [[nodiscard]] std::shared_ptr<void> repeated(const void* kind);
    // Where the next value starts, white space passed over, to give to remember() after reading
    // it; none where a record has already begun.
    [[nodiscard]] std::optional<Mark> value_start();
    void remember(const void* kind, const Mark& start, std::shared_ptr<void> record);

private:
    struct NumberText {
        std::size_t start = 0;
        bool negative = false;
        bool is_float = false;     // fraction or exponent
        bool overflowed = false;   // digits beyond 64 bits
        std::uint64_t significand = 0;
    };

    int peek() const { return m_index < m_size ? static_cast<unsigned char>(m_data[m_index]) : -1; }
    int skip_ws();
    Error err(std::string_view text) const;
    Error peek_err(std::string_view text) const;
    [[nodiscard]] Result<void> parse_ident(std::string_view rest);
    [[nodiscard]] Result<NumberText> scan_number(bool negative);
    [[nodiscard]] Result<Number> to_number(const NumberText& n);
    [[nodiscard]] Result<Number> parse_number_here();
    [[nodiscard]] Result<float> f32_from(const NumberText& n);
    [[nodiscard]] Result<std::string_view> parse_str();
    [[nodiscard]] Result<void> parse_escape(std::string& out);
    [[nodiscard]] Result<std::uint16_t> decode_hex_escape();
    [[nodiscard]] Result<void> ignore_str();
    [[nodiscard]] Result<void> ignore_number();
    Error peek_invalid_type(const Expected& expected);
    [[nodiscard]] Result<void> enter();
    void leave() { ++m_remaining; }
    [[nodiscard]] Result<void> parse_colon();
    [[nodiscard]] Result<void> capture(Tape& tape);
    [[nodiscard]] Result<Value> parse_any();
    [[nodiscard]] Result<std::size_t> read_tag(std::span<const std::string_view> names);
    // Plain bytes while `take` (given each) returns true.
    template <typename Take>
    void plain_bytes(Take take);

    const char* m_data;
    std::size_t m_size;
    std::size_t m_index = 0;
    int m_remaining = kNestingBudget;
    std::bitset<kNestingBudget + 1> m_first;
    std::string m_scratch;
    std::string m_skip_frames;
    Tape m_tape;
    std::vector<ContentFrame> m_content_frames;
    struct InPlace {
        std::size_t level;
        std::string_view tag;
    };
    std::vector<InPlace> m_in_place;
    bool m_content_rules = false;
    bool m_resume = false;  // the next record opened is the one open_tagged_in_place() opened
    struct CaptureFrame {
        std::size_t at = 0;        // the container's token
        std::uint32_t count = 0;   // members or elements so far
        bool object = false;
    };
    std::vector<CaptureFrame> m_capture_frames;
    // Per nesting level, reused while a tree is built so that each container is allocated once
    // at its final size.
    std::vector<std::vector<Value>> m_items;
    std::vector<std::vector<Member>> m_members;
    std::array<base::OptStr, 8> m_texts;
    std::size_t m_next_text = 0;
    struct Repeat {
        const void* kind = nullptr;
        const char* text = nullptr;  // into the input
        std::size_t size = 0;
        int remaining = 0;  // the nesting budget it was read with
        bool content_rules = false;
        std::shared_ptr<void> record;
    };
    std::array<Repeat, 8> m_repeats;
    std::size_t m_next_repeat = 0;
};

}
