#pragma once

#include "json/error.h"
#include "json/value.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::json {

enum class Form : std::uint8_t { Pretty, Compact, Tree };

// Where the compact form goes. write() takes every byte or fails; the compact writer stops at
// the first failure and returns it unchanged.
class Sink {
public:
    virtual ~Sink() = default;
    [[nodiscard]] virtual Result<void> write(std::string_view bytes) = 0;
};

class StringSink final : public Sink {
public:
    [[nodiscard]] Result<void> write(std::string_view bytes) override
    {
        settle();
        m_out.append(bytes);
        return {};
    }
    [[nodiscard]] std::string take()
    {
        settle();
        return std::move(m_out);
    }
    [[nodiscard]] const std::string& text() const
    {
        settle();
        return m_out;
    }
    // The text itself, for a writer that appends to it without a call per piece.
    [[nodiscard]] std::string& out()
    {
        settle();
        return m_out;
    }

private:
    friend class CompactWriter;
    // A compact writer lays its text out in place, in a string longer than what it wrote; the
    // first look at the text from outside cuts it to that length.
    void settle() const
    {
        if (m_open) {
            m_out.resize(m_used);
            m_open = false;
        }
    }

    mutable std::string m_out;
    mutable std::size_t m_used = 0;  // while open: the bytes written
    mutable bool m_open = false;
};

// One output form. The record writers call key() before each object member's value and
// element() before each array element's value; containers nest freely.
class Writer {
public:
    virtual ~Writer() = default;
    [[nodiscard]] virtual Form form() const = 0;
    [[nodiscard]] virtual Result<void> null() = 0;
    [[nodiscard]] virtual Result<void> boolean(bool v) = 0;
    [[nodiscard]] virtual Result<void> u64(std::uint64_t v) = 0;
    [[nodiscard]] virtual Result<void> i64(std::int64_t v) = 0;
    // Not finite: null. In a tree the float is widened to 64 bits.
    [[nodiscard]] virtual Result<void> f32(float v) = 0;
    [[nodiscard]] virtual Result<void> f64(double v) = 0;
    [[nodiscard]] virtual Result<void> string(std::string_view v) = 0;
    [[nodiscard]] virtual Result<void> begin_object() = 0;
    [[nodiscard]] virtual Result<void> key(std::string_view k) = 0;
    // The same for a key that needs no escape, given as the text forms write it: "key":, with at
    // least 8 more bytes readable after it (the field tables' keys are laid out so).
    [[nodiscard]] virtual Result<void> quoted_key(std::string_view quoted)
    {
        return key(quoted.substr(1, quoted.size() - 3));
    }
    [[nodiscard]] virtual Result<void> end_object() = 0;
    [[nodiscard]] virtual Result<void> begin_array() = 0;
    [[nodiscard]] virtual Result<void> element() = 0;
    [[nodiscard]] virtual Result<void> end_array() = 0;
    // A free value tree, copied unchanged (the tree writer keeps it whole).
    [[nodiscard]] virtual Result<void> value(const Value& v);
    // An array of whole numbers from 0 to 255, as the element calls would write it. Media are
    // megabytes of these, so the text forms lay them out from a table in one pass.
    [[nodiscard]] virtual Result<void> byte_array(std::span<const std::uint8_t> bytes);
};

// The text as a JSON string, quotes included, escaped as the compact form writes it.
void append_quoted_string(std::string& out, std::string_view text);
[[nodiscard]] Result<void> write_value(Writer& w, const Value& v);

// The indented text: two spaces per level, "key": value, no newline at the end.
class PrettyWriter final : public Writer {
public:
    PrettyWriter() { m_out.reserve(128); }
    Form form() const override { return Form::Pretty; }
    [[nodiscard]] Result<void> null() override;
    [[nodiscard]] Result<void> boolean(bool v) override;
    [[nodiscard]] Result<void> u64(std::uint64_t v) override;
    [[nodiscard]] Result<void> i64(std::int64_t v) override;
    [[nodiscard]] Result<void> f32(float v) override;
    [[nodiscard]] Result<void> f64(double v) override;
    [[nodiscard]] Result<void> string(std::string_view v) override;
    [[nodiscard]] Result<void> begin_object() override;
    [[nodiscard]] Result<void> key(std::string_view k) override;
    [[nodiscard]] Result<void> quoted_key(std::string_view quoted) override;
    [[nodiscard]] Result<void> end_object() override;
    [[nodiscard]] Result<void> begin_array() override;
    [[nodiscard]] Result<void> element() override;
    [[nodiscard]] Result<void> end_array() override;
    [[nodiscard]] Result<void> byte_array(std::span<const std::uint8_t> bytes) override;

    [[nodiscard]] std::string take() { return std::move(m_out); }

private:
    void separate();
    void close(char bracket);

    std::string m_out;
    std::vector<bool> m_has_members;
};

// Text without white space, token by token into a sink. Into a string sink the text is laid out
// in place; any other sink takes it a piece at a time, so that it can refuse any of them.
class CompactWriter final : public Writer {
public:
    explicit CompactWriter(Sink& sink);
    ~CompactWriter() override;
    CompactWriter(const CompactWriter&) = delete;
    CompactWriter& operator=(const CompactWriter&) = delete;
    Form form() const override { return Form::Compact; }
    [[nodiscard]] Result<void> null() override;
    [[nodiscard]] Result<void> boolean(bool v) override;
    [[nodiscard]] Result<void> u64(std::uint64_t v) override;
    [[nodiscard]] Result<void> i64(std::int64_t v) override;
    [[nodiscard]] Result<void> f32(float v) override;
    [[nodiscard]] Result<void> f64(double v) override;
    [[nodiscard]] Result<void> string(std::string_view v) override;
    [[nodiscard]] Result<void> begin_object() override;
    [[nodiscard]] Result<void> key(std::string_view k) override;
    [[nodiscard]] Result<void> quoted_key(std::string_view quoted) override;
    [[nodiscard]] Result<void> end_object() override;
    [[nodiscard]] Result<void> begin_array() override;
    [[nodiscard]] Result<void> element() override;
    [[nodiscard]] Result<void> end_array() override;
    [[nodiscard]] Result<void> byte_array(std::span<const std::uint8_t> bytes) override;

    // Records written lately, for a writer that writes a repeated record by copying its text:
    // a held record is kept alive (through its shared handle) and so never changes meanwhile.
    struct Kept {
        virtual ~Kept() = default;
        const void* record = nullptr;
    };
    using SameRecord = bool (*)(const void* a, const void* b);
    // When a record of `kind` kept lately is this one or equal to it (by `same`), writes its text
    // again and returns true. Only into a string sink; elsewhere nothing is kept.
    [[nodiscard]] bool write_repeat(const void* kind, const void* record, SameRecord same);
    // Where the next value's text starts; none into a sink that is not a string sink.
    [[nodiscard]] std::optional<std::size_t> text_mark();
    // The record whose text was written from `start` to here.
    void remember_written(const void* kind, std::size_t start, std::unique_ptr<Kept> kept);

private:
    [[nodiscard]] Result<void> separate();
    [[nodiscard]] Result<void> put(std::string_view bytes);
    [[nodiscard]] Result<void> put_char(char c)
    {
        if (!m_text)
            return put(std::string_view(&c, 1));
        *room(1) = c;
        ++m_text->m_used;
        return {};
    }
    template <typename Format>
    [[nodiscard]] Result<void> number(Format format);
    // At least n bytes to write at the end of the string sink's text.
    [[nodiscard]] char* room(std::size_t n)
    {
        StringSink& sink = *m_text;
        if (sink.m_open && sink.m_out.size() - sink.m_used >= n) [[likely]]
            return sink.m_out.data() + sink.m_used;
        return grow(n);
    }
    [[nodiscard]] char* grow(std::size_t n);
    void append_quoted(std::string_view v);

    Sink& m_sink;
    StringSink* m_text = nullptr;
    // A byte a level: the bits of vector<bool> cost more than the writing they keep track of.
    std::vector<unsigned char> m_has_members;
    struct Written {
        const void* kind = nullptr;
        std::size_t start = 0;
        std::size_t size = 0;
        std::unique_ptr<Kept> kept;
    };
    std::array<Written, 4> m_written;
    std::size_t m_next_written = 0;
};

// Builds a value tree; objects keep their keys sorted.
class TreeWriter final : public Writer {
public:
    Form form() const override { return Form::Tree; }
    [[nodiscard]] Result<void> null() override { return place(Value()); }
    [[nodiscard]] Result<void> boolean(bool v) override { return place(Value(v)); }
    [[nodiscard]] Result<void> u64(std::uint64_t v) override { return place(Value(v)); }
    [[nodiscard]] Result<void> i64(std::int64_t v) override { return place(Value(v)); }
    [[nodiscard]] Result<void> f32(float v) override;
    [[nodiscard]] Result<void> f64(double v) override;
    Result<void> string(std::string_view v) override { return place(Value(v)); }
    [[nodiscard]] Result<void> begin_object() override;
    [[nodiscard]] Result<void> key(std::string_view k) override;
    [[nodiscard]] Result<void> end_object() override;
    [[nodiscard]] Result<void> begin_array() override;
    Result<void> element() override { return {}; }
    [[nodiscard]] Result<void> end_array() override;
    Result<void> value(const Value& v) override { return place(v); }

    [[nodiscard]] Value take() { return std::move(m_root); }

private:
    [[nodiscard]] Result<void> place(Value v);

    struct Frame {
        Value container;
        std::string key;
    };
    std::vector<Frame> m_stack;
    Value m_root;
};

}
