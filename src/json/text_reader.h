#pragma once

#include "json/reader.h"

#include <bitset>
#include <string>
#include <string_view>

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

    // After the one value: only white space may follow, else "trailing characters" at that byte.
    [[nodiscard]] Result<void> finish();
    [[nodiscard]] std::size_t offset() const { return m_index; }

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

    const char* m_data;
    std::size_t m_size;
    std::size_t m_index = 0;
    int m_remaining = kNestingBudget;
    std::bitset<kNestingBudget + 1> m_first;
    std::string m_scratch;
    std::string m_skip_frames;
    Tape m_tape;
    std::vector<ContentFrame> m_content_frames;
    // Per nesting level, reused while a tree is built so that each container is allocated once
    // at its final size.
    std::vector<std::vector<Value>> m_items;
    std::vector<std::vector<Member>> m_members;
};

}
