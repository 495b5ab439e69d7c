/*
 * Represents a markup name as one machine word: the address of a std::string, with the low bit
 * telling whether this object has to delete that string. Text enters through the constructors,
 * which store whatever make returns, and reads go through text(), which strips the bit. Copying,
 * moving and destroying keep one rule between them: an own copy has exactly one holder. Comparison
 * and hashing go by characters, with a shortcut for equal words, so a kept name and an own copy of
 * the same text are interchangeable as keys.
 */
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace calvera::xml {

// The name of an element or attribute. A part names a few dozen elements and attributes hundreds of
// thousands of times over, so each distinct name is kept once, for the life of the process, and a
// name is a pointer to it: made, copied and dropped without copying text. Past a bound on what is
// kept (hostile input may name millions of elements differently), a name holds its own copy
// instead; either way it reads as the string it names.
class XmlName {
public:
    // Points at a static string rather than at null, so text() can be dereferenced without a
    // check; the low bit is clear, so nothing is deleted later.
    XmlName() noexcept : m_bits(reinterpret_cast<std::uintptr_t>(&kEmpty)) {}
    XmlName(std::string_view text) : m_bits(make(text)) {}
    XmlName(const std::string& text) : XmlName(std::string_view(text)) {}
    // The separate overload is needed because a literal converts equally well to std::string_view
    // and to std::string, which would make the call ambiguous. The pointer must not be null, as
    // its length is measured here.
    XmlName(const char* text) : XmlName(std::string_view(text)) {}
    // A kept name is shared by copying the word. An own copy is duplicated, since two objects
    // holding the same word would both delete it.
    XmlName(const XmlName& other) : m_bits(other.owned() ? copy_of(other.str()) : other.m_bits) {}
    XmlName(XmlName&& other) noexcept : m_bits(other.m_bits)
    {
        // Without this reset both objects would delete the same own copy.
        other.m_bits = reinterpret_cast<std::uintptr_t>(&kEmpty);
    }
    XmlName& operator=(const XmlName& other)
    {
        if (this != &other) {
            // The copy is made before anything changes, so if allocating it throws, this name
            // keeps its old value; the old text goes with the temporary after the swap.
            XmlName copy(other);
            swap(copy);
        }
        return *this;
    }
    XmlName& operator=(XmlName&& other) noexcept
    {
        // Going through a temporary also makes self-move harmless: the value moves out, this name
        // turns empty, and the swap brings the value back.
        XmlName moved(std::move(other));
        swap(moved);
        return *this;
    }
    // The new name is built before the old text is released, so the argument may view this name's
    // own characters, as in assigning a name the part after its colon.
    XmlName& operator=(std::string_view text) { return *this = XmlName(text); }
    XmlName& operator=(const std::string& text) { return *this = XmlName(text); }
    XmlName& operator=(const char* text) { return *this = XmlName(text); }
    ~XmlName()
    {
        if (owned())
            delete text();
    }

    void swap(XmlName& other) noexcept { std::swap(m_bits, other.m_bits); }

    // For an own copy the reference lasts as long as the object holding it. Moving the name hands
    // over the string's address and not its characters, so the reference then depends on the new
    // holder.
    [[nodiscard]] const std::string& str() const noexcept { return *text(); }
    operator const std::string&() const noexcept { return *text(); }
    operator std::string_view() const noexcept { return *text(); }
    [[nodiscard]] std::string_view view() const noexcept { return *text(); }

    // Whether the two are one kept name: equal names both kept are always the same one.
    [[nodiscard]] bool same_kept(const XmlName& other) const noexcept { return m_bits == other.m_bits && !owned(); }

    [[nodiscard]] std::size_t size() const noexcept { return text()->size(); }
    [[nodiscard]] std::size_t length() const noexcept { return text()->size(); }
    [[nodiscard]] bool empty() const noexcept { return text()->empty(); }
    [[nodiscard]] const char* data() const noexcept { return text()->data(); }
    [[nodiscard]] const char* c_str() const noexcept { return text()->c_str(); }
    [[nodiscard]] std::string::const_iterator begin() const noexcept { return text()->begin(); }
    [[nodiscard]] std::string::const_iterator end() const noexcept { return text()->end(); }
    // An index equal to size() reads the terminating NUL, as for std::string; a larger one is
    // undefined.
    [[nodiscard]] char operator[](std::size_t i) const noexcept { return (*text())[i]; }
    // The name must not be empty, here and for back().
    [[nodiscard]] char front() const noexcept { return text()->front(); }
    [[nodiscard]] char back() const noexcept { return text()->back(); }
    [[nodiscard]] bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    [[nodiscard]] bool starts_with(char c) const noexcept { return view().starts_with(c); }
    [[nodiscard]] bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    [[nodiscard]] bool ends_with(char c) const noexcept { return view().ends_with(c); }
    [[nodiscard]] std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
    [[nodiscard]] std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    [[nodiscard]] std::size_t rfind(std::string_view s, std::size_t pos = std::string_view::npos) const noexcept
    {
        return view().rfind(s, pos);
    }
    [[nodiscard]] std::size_t rfind(char c, std::size_t pos = std::string_view::npos) const noexcept
    {
        return view().rfind(c, pos);
    }
    [[nodiscard]] bool contains(std::string_view s) const noexcept { return view().find(s) != std::string_view::npos; }
    [[nodiscard]] bool contains(char c) const noexcept { return view().find(c) != std::string_view::npos; }
    // Returns a new string, and throws std::out_of_range when pos is past the end, which is why it
    // is not noexcept like its neighbours.
    [[nodiscard]] std::string substr(std::size_t pos = 0, std::size_t n = std::string::npos) const
    {
        return text()->substr(pos, n);
    }
    [[nodiscard]] int compare(std::string_view s) const noexcept { return view().compare(s); }

    // A kept "w:p" and an own copy of "w:p" hold different words, so the first test fails and
    // their texts decide.
    friend bool operator==(const XmlName& a, const XmlName& b) noexcept
    {
        if (a.m_bits == b.m_bits)
            return true;
        // Two kept names are equal only when they are one.
        return (a.owned() || b.owned()) && *a.text() == *b.text();
    }
    // Comparing with plain text goes through the view, so no XmlName is made for the other side.
    friend bool operator==(const XmlName& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const XmlName& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const XmlName& a, const char* b) noexcept { return a.view() == b; }
    // Orders by characters, not by address, so sorted names come out the same from run to run.
    friend std::strong_ordering operator<=>(const XmlName& a, const XmlName& b) noexcept
    {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const XmlName& a, std::string_view b) noexcept { return a.view() <=> b; }
    friend std::strong_ordering operator<=>(const XmlName& a, const std::string& b) noexcept
    {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const XmlName& a, const char* b) noexcept
    {
        return a.view() <=> std::string_view(b);
    }

    friend std::string operator+(const XmlName& a, std::string_view b) { return concat(a.view(), b); }
    friend std::string operator+(const XmlName& a, const std::string& b) { return concat(a.view(), b); }
    friend std::string operator+(const XmlName& a, const char* b) { return concat(a.view(), b); }
    // The view covers the by-value parameter, which lives until concat has returned its string.
    friend std::string operator+(const XmlName& a, char b) { return concat(a.view(), std::string_view(&b, 1)); }
    friend std::string operator+(const XmlName& a, const XmlName& b) { return concat(a.view(), b.view()); }
    friend std::string operator+(std::string_view a, const XmlName& b) { return concat(a, b.view()); }
    friend std::string operator+(const std::string& a, const XmlName& b) { return concat(a, b.view()); }
    // Appends to the temporary's own buffer, so a chain of additions does not start a new string
    // at this step.
    friend std::string operator+(std::string&& a, const XmlName& b) { return std::move(a.append(b.view())); }
    friend std::string operator+(const char* a, const XmlName& b) { return concat(a, b.view()); }
    friend std::string operator+(char a, const XmlName& b) { return concat(std::string_view(&a, 1), b.view()); }

private:
    static const std::string kEmpty;

    // A std::string is aligned to more than one byte, so the lowest bit of its address is zero and
    // free to serve as the flag.
    [[nodiscard]] bool owned() const noexcept { return (m_bits & 1u) != 0; }
    [[nodiscard]] const std::string* text() const noexcept
    {
        return reinterpret_cast<const std::string*>(m_bits & ~std::uintptr_t{1});
    }
    // The result becomes m_bits as it stands, so an own copy must come back with its low bit
    // already set, or the destructor would not delete it.
    static std::uintptr_t make(std::string_view text);
    static std::uintptr_t copy_of(const std::string& text);
    static std::string concat(std::string_view a, std::string_view b);

    std::uintptr_t m_bits;  // the kept name, or an own copy with the low bit set
};

}

template <>
struct std::hash<calvera::xml::XmlName> {
    // Hashes the characters and not the word, because a kept name and an own copy can compare
    // equal while their words differ, and equal keys must hash alike.
    std::size_t operator()(const calvera::xml::XmlName& name) const noexcept
    {
        return std::hash<std::string_view>()(name.view());
    }
};
