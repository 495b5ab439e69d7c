#pragma once

// What the finishing pass's units share: pdf_finish_read.cpp reads the file the 2D library wrote,
// pdf_finish.cpp finishes one such file and pdf_join.cpp joins several into one. Only units of
// this folder and their tests include it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::pdf::finish_detail {

// Bounds on what the 2D library writes for the largest documents we export, far above any real
// file: a file past them goes to the general pass rather than being read here.
inline constexpr std::size_t kMaxObjects = 50'000'000;
inline constexpr int kMaxNesting = 64;

inline bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
inline bool is_delimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

// A value of the file as far as this pass needs to understand it: its text as written, with the
// items of arrays and the entries of dictionaries.
struct Value {
    enum class Kind : std::uint8_t { Other, Name, Array, Dict, Ref };
    Kind kind = Kind::Other;
    std::string_view raw;
    std::vector<std::string_view> keys;  // of a dictionary, with their '/'
    std::vector<Value> items;            // of an array, or a dictionary's values
    std::uint32_t ref = 0;

    const Value* get(std::string_view key) const
    {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key)
                return &items[i];
        }
        return nullptr;
    }
};

class Parser {
public:
    explicit Parser(std::string_view text, std::size_t at = 0) : m_text(text), m_at(at) {}

    std::size_t at() const { return m_at; }
    void skip_space();
    bool keyword(std::string_view word);
    std::optional<std::uint64_t> integer();
    std::optional<Value> value(int depth = 0);

private:
    bool literal_string();

    std::string_view m_text;
    std::size_t m_at;
};

// A file of a long document has millions of these, so an object keeps where it lies and no more.
struct Object {
    std::size_t offset = 0;
    std::size_t end = 0;     // past its "endobj"
    std::string_view body;   // the value, or for a stream its dictionary through "endstream"
    bool stream = false;
};

struct File {
    std::string_view text;
    std::vector<Object> objects;  // by number; offset 0 for numbers not in use
    std::vector<std::uint32_t> in_file_order;  // the numbers in use, by their offset
    Value trailer;
    // Values parsed on demand, for the few objects this pass reads or changes; null when the
    // object's value does not parse.
    std::unordered_map<std::uint32_t, std::unique_ptr<Value>> parsed;

    Object* object(std::uint32_t number)
    {
        if (number == 0 || number >= objects.size() || objects[number].offset == 0)
            return nullptr;
        return &objects[number];
    }

    // Parsed on first use and kept in the object.
    const Value* value_of(std::uint32_t number);
    // A dictionary given directly or through a reference.
    const Value* dict(const Value* v);
};

// Where the file's last "startxref" stands, within its last kilobyte, and the offset it gives.
struct XrefPointer {
    std::size_t at = 0;
    std::uint64_t offset = 0;
};
[[nodiscard]] std::optional<XrefPointer> xref_pointer(std::string_view text);

// The cross-reference table, the trailer and where each object lies; none for a file of any other shape.
[[nodiscard]] std::optional<File> read_file(std::string_view text);

// A text string of the file: literal when it is printable ASCII, else UTF-16 with its byte-order mark.
[[nodiscard]] std::string text_string(std::string_view utf8);

// A file written straight into the bytes it is returned as. Building it as a string and copying
// it out held the whole file twice at its end: for a long document that was the largest single
// cost of the export.
class FileBytes {
public:
    explicit FileBytes(std::string_view start = {}) { append(start); }
    FileBytes& append(std::string_view text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    FileBytes& append(const char* data, std::size_t size) { return append(std::string_view(data, size)); }
    FileBytes& operator+=(std::string_view text) { return append(text); }
    [[nodiscard]] std::size_t size() const { return m_bytes.size(); }
    void reserve(std::size_t size) { m_bytes.reserve(size); }
    [[nodiscard]] std::string_view view() const
    {
        return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()};
    }
    [[nodiscard]] std::vector<std::uint8_t> take() && { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

}
