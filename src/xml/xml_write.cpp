/*
 * Writes XML by appending to a string the caller owns, without building a tree. The tag functions
 * share xml_write_attrs, and attribute values and element text both pass through xml_escape_into.
 * Element names and attribute keys are written exactly as given, so the caller must supply valid
 * ones. Nothing tracks open elements either: each start tag needs its matching xml_end_tag call.
 */
#include "xml/xml_write.h"

#include "base/utf8.h"
#include "doc/props/wordml_names.h"

#include <array>

namespace calvera::xml {

namespace {

// Bytes that are copied as they stand: printable ASCII other than the five markup characters.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> table{};
    // The range takes in 0x7F, which XML 1.0 allows. Bytes from 0x80 up stay false so that they
    // reach the UTF-8 check.
    for (int c = 0x20; c < 0x80; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (char c : {'"', '&', '\'', '<', '>'})
        table[static_cast<unsigned char>(c)] = false;
    return table;
}();

}  // namespace

// text must not be a view into out, because appending may move the buffer it points to.
void xml_escape_into(std::string& out, std::string_view text)
{
    namespace utf8 = base::utf8;
    // Runs of bytes that need no change are appended whole; most text is such a run.
    std::size_t run = 0;
    std::size_t i = 0;
    // Copies the pending bytes from run up to end. It does not move run, so each caller does that
    // after stepping over the replaced character. For "a<b" flush(1) writes "a", run becomes 2,
    // and the last flush writes "b".
    auto flush = [&](std::size_t end) {
        if (end > run)
            out.append(text.data() + run, end - run);
    };
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (kPlainByte[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            auto decoded = utf8::decode(text, i);
            // U+FFFE and U+FFFF are valid UTF-8 but no XML 1.0 characters, so they are left out
            // without a replacement, unlike invalid bytes.
            if (decoded.valid && decoded.scalar != 0xFFFE && decoded.scalar != 0xFFFF) {
                i += decoded.length;
                continue;
            }
            flush(i);
            if (!decoded.valid)
                utf8::append(out, utf8::kReplacement);
            i += decoded.length;
            run = i;
            continue;
        }
        flush(i);
        ++i;
        run = i;
        switch (c) {
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: break;  // other control characters cannot be carried by XML 1.0
        }
    }
    flush(i);
}

std::string xml_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    xml_escape_into(out, text);
    return out;
}

void xml_write_attrs(std::string& out, const XmlAttrList& attrs)
{
    for (std::size_t i = 0; i < attrs.size(); ++i) {
        auto [key, value] = attrs[i];
        out += ' ';
        out += key;
        out += "=\"";
        xml_escape_into(out, value);
        out += '"';
    }
}

void xml_start_tag(std::string& out, std::string_view name, const XmlAttrList& attrs)
{
    out += '<';
    out += name;
    xml_write_attrs(out, attrs);
    out += '>';
}

void xml_end_tag(std::string& out, std::string_view name)
{
    out += "</";
    out += name;
    out += '>';
}

void xml_empty_tag(std::string& out, std::string_view name, const XmlAttrList& attrs)
{
    out += '<';
    out += name;
    xml_write_attrs(out, attrs);
    out += "/>";
}

void xml_text_element(std::string& out, std::string_view name, const XmlAttrList& attrs, std::string_view text)
{
    xml_start_tag(out, name, attrs);
    xml_escape_into(out, text);
    xml_end_tag(out, name);
}

void xml_val_element(std::string& out, std::string_view name, std::string_view value)
{
    xml_empty_tag(out, name, {{w::kVal, value}});
}

}
