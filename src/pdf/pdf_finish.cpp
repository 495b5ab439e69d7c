#include "pdf/pdf_finish.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace calvera::pdf {

namespace {

// Bounds on what the 2D library writes for the largest documents we export, far above any real
// file: a file past them goes to the general pass rather than being read here.
constexpr std::size_t kMaxObjects = 50'000'000;
constexpr int kMaxNesting = 64;
// Objects per object stream, as the general pass packs them.
constexpr std::size_t kObjectsPerStream = 100;
constexpr unsigned kMaxCompressThreads = 8;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool is_delimiter(char c)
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

    void skip_space()
    {
        while (m_at < m_text.size()) {
            if (is_space(m_text[m_at])) {
                ++m_at;
            } else if (m_text[m_at] == '%') {
                while (m_at < m_text.size() && m_text[m_at] != '\n' && m_text[m_at] != '\r')
                    ++m_at;
            } else {
                break;
            }
        }
    }

    bool keyword(std::string_view word)
    {
        skip_space();
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        const std::size_t end = m_at + word.size();
        if (end < m_text.size() && !is_space(m_text[end]) && !is_delimiter(m_text[end]))
            return false;
        m_at = end;
        return true;
    }

    std::optional<std::uint64_t> integer()
    {
        skip_space();
        std::uint64_t v = 0;
        const char* begin = m_text.data() + m_at;
        const auto [end, ec] = std::from_chars(begin, m_text.data() + m_text.size(), v);
        if (ec != std::errc() || end == begin)
            return std::nullopt;
        m_at += std::size_t(end - begin);
        return v;
    }

    std::optional<Value> value(int depth = 0)
    {
        if (depth > kMaxNesting)
            return std::nullopt;
        skip_space();
        if (m_at >= m_text.size())
            return std::nullopt;
        const std::size_t start = m_at;
        Value v;
        const char c = m_text[m_at];
        if (c == '<' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '<') {
            m_at += 2;
            v.kind = Value::Kind::Dict;
            while (true) {
                skip_space();
                if (m_text.substr(m_at, 2) == ">>") {
                    m_at += 2;
                    break;
                }
                auto key = value(depth + 1);
                if (!key || key->kind != Value::Kind::Name)
                    return std::nullopt;
                auto item = value(depth + 1);
                if (!item)
                    return std::nullopt;
                v.keys.push_back(key->raw);
                v.items.push_back(std::move(*item));
            }
        } else if (c == '[') {
            ++m_at;
            v.kind = Value::Kind::Array;
            while (true) {
                skip_space();
                if (m_at < m_text.size() && m_text[m_at] == ']') {
                    ++m_at;
                    break;
                }
                auto item = value(depth + 1);
                if (!item)
                    return std::nullopt;
                v.items.push_back(std::move(*item));
            }
        } else if (c == '<') {
            const std::size_t end = m_text.find('>', m_at);
            if (end == std::string_view::npos)
                return std::nullopt;
            m_at = end + 1;
        } else if (c == '(') {
            if (!literal_string())
                return std::nullopt;
        } else if (c == '/') {
            ++m_at;
            while (m_at < m_text.size() && !is_space(m_text[m_at]) && !is_delimiter(m_text[m_at]))
                ++m_at;
            v.kind = Value::Kind::Name;
        } else if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}') {
            return std::nullopt;
        } else {
            // A number, a reference "n g R", or a keyword (true, false, null).
            while (m_at < m_text.size() && !is_space(m_text[m_at]) && !is_delimiter(m_text[m_at]))
                ++m_at;
            if (m_at == start)
                return std::nullopt;
            const std::string_view word = m_text.substr(start, m_at - start);
            std::uint32_t number = 0;
            const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
            if (ec == std::errc() && end == word.data() + word.size()) {
                Parser ahead(m_text, m_at);
                if (ahead.integer() && ahead.keyword("R")) {
                    m_at = ahead.at();
                    v.kind = Value::Kind::Ref;
                    v.ref = number;
                }
            }
        }
        v.raw = m_text.substr(start, m_at - start);
        return v;
    }

private:
    bool literal_string()
    {
        int open = 0;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '\\') {
                ++m_at;
            } else if (c == '(') {
                ++open;
            } else if (c == ')' && --open == 0) {
                return true;
            }
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_at;
};

// A text string of the file: literal when it is printable ASCII, else UTF-16 with its byte-order mark.
std::string text_string(std::string_view utf8)
{
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        std::string out = "(";
        for (const char c : utf8) {
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + ")";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    auto unit = [&](std::uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(u >> shift) & 0xF];
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6 && i + 1 < utf8.size()) {
            cp = (b & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu), length = 2;
        } else if ((b >> 4) == 0xE && i + 2 < utf8.size()) {
            cp = (b & 0x0Fu) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu),
            length = 3;
        } else if ((b >> 3) == 0x1E && i + 3 < utf8.size()) {
            cp = (b & 0x07u) << 18 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12 |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu),
            length = 4;
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp > 0x10FFFF ? 0xFFFD : cp);
        }
        i += length;
    }
    return out + ">";
}

// A dictionary written again with some entries set; the others keep their text.
std::string with_entries(const Value& dict, const std::vector<std::pair<std::string_view, std::string>>& set)
{
    std::string out = "<< ";
    for (std::size_t i = 0; i < dict.keys.size(); ++i) {
        const bool replaced =
            std::any_of(set.begin(), set.end(), [&](const auto& entry) { return entry.first == dict.keys[i]; });
        if (replaced)
            continue;
        out.append(dict.keys[i]).append(" ").append(dict.items[i].raw).append("\n   ");
    }
    for (const auto& [key, text] : set)
        out.append(key).append(" ").append(text).append("\n   ");
    return out + ">>";
}

struct Object {
    std::size_t offset = 0;
    std::size_t end = 0;     // past its "endobj"
    std::string_view body;   // the value, or for a stream its dictionary through "endstream"
    bool stream = false;
    std::optional<Value> value;  // parsed on demand, for the few objects this pass changes
};

struct File {
    std::string_view text;
    std::vector<Object> objects;  // by number; offset 0 for numbers not in use
    std::vector<std::uint32_t> in_file_order;  // the numbers in use, by their offset
    Value trailer;

    Object* object(std::uint32_t number)
    {
        if (number == 0 || number >= objects.size() || objects[number].offset == 0)
            return nullptr;
        return &objects[number];
    }

    const Value* value_of(std::uint32_t number)
    {
        Object* o = object(number);
        if (!o)
            return nullptr;
        if (!o->value) {
            Parser p(o->body);
            o->value = p.value();
        }
        return o->value ? &*o->value : nullptr;
    }

    // A dictionary given directly or through a reference.
    const Value* dict(const Value* v)
    {
        if (v && v->kind == Value::Kind::Ref)
            v = value_of(v->ref);
        return v && v->kind == Value::Kind::Dict ? v : nullptr;
    }
};

// The cross-reference table, the trailer and where each object lies; none for a file of any other shape.
std::optional<File> read_file(std::string_view text)
{
    File file;
    file.text = text;
    const std::size_t tail = text.size() > 1024 ? text.size() - 1024 : 0;
    const std::size_t startxref = text.rfind("startxref");
    if (startxref == std::string_view::npos || startxref < tail)
        return std::nullopt;
    Parser p(text, startxref + 9);
    const auto xref = p.integer();
    if (!xref || *xref >= text.size())
        return std::nullopt;
    p = Parser(text, std::size_t(*xref));
    if (!p.keyword("xref"))
        return std::nullopt;
    while (true) {
        Parser section = p;
        const auto first = section.integer();
        const auto count = section.integer();
        if (!first || !count)
            break;
        if (*first > kMaxObjects || *count > kMaxObjects - *first)
            return std::nullopt;
        if (file.objects.size() < *first + *count)
            file.objects.resize(std::size_t(*first + *count));
        section.skip_space();
        std::size_t at = section.at();
        for (std::uint64_t i = 0; i < *count; ++i) {
            // Each entry is "oooooooooo ggggg n" and two characters of line end: 20 bytes.
            if (text.size() - at < 20)
                return std::nullopt;
            const std::string_view entry = text.substr(at, 20);
            std::uint64_t offset = 0;
            std::uint32_t generation = 0;
            if (std::from_chars(entry.data(), entry.data() + 10, offset).ptr != entry.data() + 10 ||
                std::from_chars(entry.data() + 11, entry.data() + 16, generation).ptr != entry.data() + 16)
                return std::nullopt;
            const std::uint64_t number = *first + i;
            if (entry[17] == 'n' && number != 0) {
                if (generation != 0 || offset == 0 || offset >= *xref)
                    return std::nullopt;
                file.objects[number].offset = std::size_t(offset);
            } else if (entry[17] != 'f') {
                return std::nullopt;
            }
            at += 20;
        }
        p = Parser(text, at);
    }
    if (!p.keyword("trailer"))
        return std::nullopt;
    auto trailer = p.value();
    if (!trailer || trailer->kind != Value::Kind::Dict || trailer->get("/Prev") || trailer->get("/Encrypt"))
        return std::nullopt;
    file.trailer = std::move(*trailer);
    const Value* root = file.trailer.get("/Root");
    if (!root || root->kind != Value::Kind::Ref)
        return std::nullopt;

    // Each object runs to the last "endobj" before the next one starts, so that no byte of a
    // stream's data is taken for a keyword.
    std::vector<std::uint32_t>& by_offset = file.in_file_order;
    for (std::uint32_t n = 1; n < file.objects.size(); ++n) {
        if (file.objects[n].offset != 0)
            by_offset.push_back(n);
    }
    std::sort(by_offset.begin(), by_offset.end(),
              [&](std::uint32_t a, std::uint32_t b) { return file.objects[a].offset < file.objects[b].offset; });
    for (std::size_t i = 0; i < by_offset.size(); ++i) {
        Object& o = file.objects[by_offset[i]];
        const std::size_t limit = i + 1 < by_offset.size() ? file.objects[by_offset[i + 1]].offset : std::size_t(*xref);
        if (i + 1 < by_offset.size() && limit == o.offset)
            return std::nullopt;
        Parser header(text, o.offset);
        const auto number = header.integer();
        const auto generation = header.integer();
        if (number != by_offset[i] || generation != 0 || !header.keyword("obj"))
            return std::nullopt;
        const std::string_view span = text.substr(header.at(), limit - header.at());
        const std::size_t endobj = span.rfind("endobj");
        if (endobj == std::string_view::npos)
            return std::nullopt;
        std::string_view body = span.substr(0, endobj);
        while (!body.empty() && is_space(body.front()))
            body.remove_prefix(1);
        while (!body.empty() && is_space(body.back()))
            body.remove_suffix(1);
        o.body = body;
        o.end = header.at() + endobj + 6;
        o.stream = body.ends_with("endstream");
    }
    return file;
}

// The structure elements in document order, depth first, as the general pass finds them.
void collect_figures(File& file, const Value& node, std::vector<std::uint32_t>& out,
                     std::unordered_set<std::uint32_t>& seen, int depth)
{
    if (depth > kMaxNesting)
        return;
    if (node.kind == Value::Kind::Array) {
        for (const auto& item : node.items)
            collect_figures(file, item, out, seen, depth + 1);
        return;
    }
    const Value* dict = &node;
    if (node.kind == Value::Kind::Ref) {
        if (!seen.insert(node.ref).second)
            return;
        dict = file.value_of(node.ref);
    }
    if (!dict || dict->kind != Value::Kind::Dict)
        return;
    const Value* s = dict->get("/S");
    // A figure given directly inside another element cannot take a key of its own here; the
    // library writes every element as an object of its own.
    if (s && s->raw == "/Figure" && node.kind == Value::Kind::Ref)
        out.push_back(node.ref);
    if (const Value* kids = dict->get("/K"))
        collect_figures(file, *kids, out, seen, depth + 1);
}

std::optional<std::vector<std::uint8_t>> deflate(std::string_view data)
{
    uLongf size = compressBound(uLong(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    out.resize(size);
    return out;
}

// A 128-bit value of the file's bytes for its /ID, the same for the same file.
std::string file_id(std::string_view bytes)
{
    std::uint64_t a = 0xcbf29ce484222325ULL, b = 0x84222325cbf29ce4ULL;
    for (const char c : bytes) {
        a = (a ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        b = (b ^ static_cast<unsigned char>(c)) * 0x00000100000001b3ULL + 0x9e3779b97f4a7c15ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const std::uint64_t v : {a, b}) {
        for (int shift = 60; shift >= 0; shift -= 4)
            out += kHex[(v >> shift) & 0xF];
    }
    return out;
}

void put_be(std::string& out, std::uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}

}

std::optional<std::vector<std::uint8_t>> finish_written_pdf(const std::vector<std::uint8_t>& pdf, const PdfFinish& f)
{
    const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    auto read = read_file(text);
    if (!read)
        return std::nullopt;
    File& file = *read;
    std::uint32_t next_number = std::uint32_t(file.objects.size());

    // What changes: object number -> its new text; new objects after the old ones.
    std::unordered_map<std::uint32_t, std::string> changed;
    const std::uint32_t root_number = file.trailer.get("/Root")->ref;
    const Value* root = file.dict(file.trailer.get("/Root"));
    if (!root)
        return std::nullopt;
    const std::uint32_t xmp_number = next_number++;
    std::vector<std::pair<std::string_view, std::string>> root_entries;
    if (!f.language.empty())
        root_entries.emplace_back("/Lang", text_string(f.language));
    root_entries.emplace_back("/Metadata", std::to_string(xmp_number) + " 0 R");
    const Value* tree = file.dict(root->get("/StructTreeRoot"));
    // The writer builds the structure tree but does not declare the file as tagged.
    if (tree)
        root_entries.emplace_back("/MarkInfo", "<< /Marked true >>");
    changed.emplace(root_number, with_entries(*root, root_entries));

    const Value* info_ref = file.trailer.get("/Info");
    std::uint32_t info_number = 0;
    const std::string producer = text_string(f.producer);
    if (info_ref && info_ref->kind == Value::Kind::Ref && file.dict(info_ref)) {
        info_number = info_ref->ref;
        changed.emplace(info_number, with_entries(*file.dict(info_ref), {{"/Producer", producer}}));
    } else {
        info_number = next_number++;
    }
    if (tree && !f.figure_alts.empty()) {
        std::vector<std::uint32_t> figures;
        std::unordered_set<std::uint32_t> seen;
        if (const Value* kids = tree->get("/K"))
            collect_figures(file, *kids, figures, seen, 0);
        for (std::size_t i = 0; i < figures.size() && i < f.figure_alts.size(); ++i) {
            const Value* figure = file.value_of(figures[i]);
            changed.emplace(figures[i], with_entries(*figure, {{"/Alt", text_string(f.figure_alts[i])}}));
        }
    }
    // Streams are copied as they stand, in the order of the file; every other object goes into an
    // object stream.
    const std::vector<std::uint32_t>& order = file.in_file_order;
    if (order.empty())
        return std::nullopt;
    const std::size_t first_object = file.objects[order.front()].offset;

    std::string out(text.substr(0, first_object));
    out.reserve(pdf.size() + 4096);
    struct Entry {
        std::uint8_t type = 0;  // 0 free, 1 at an offset, 2 in an object stream
        std::uint64_t field = 0;
        std::uint32_t index = 0;
    };
    std::vector<Entry> entries(next_number);
    std::vector<std::pair<std::uint32_t, std::string_view>> packed;
    for (const auto& [number, body] : changed) {
        if (file.objects[number].stream)
            return std::nullopt;
    }
    auto text_of = [&](std::uint32_t n) -> std::string_view {
        const auto it = changed.find(n);
        return it == changed.end() ? file.objects[n].body : std::string_view(it->second);
    };
    for (const std::uint32_t n : order) {
        const Object& o = file.objects[n];
        if (o.stream) {
            entries[n] = {1, out.size(), 0};
            out.append(text.substr(o.offset, o.end - o.offset)).append("\n");
        } else {
            packed.emplace_back(n, text_of(n));
        }
    }
    const std::string xmp = xmp_packet(f);
    entries[xmp_number] = {1, out.size(), 0};
    out += std::to_string(xmp_number) + " 0 obj\n<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) +
           " >>\nstream\n" + xmp + "\nendstream\nendobj\n";
    std::string new_info;
    if (info_number >= file.objects.size()) {
        new_info = "<< /Producer " + producer + " >>";
        packed.emplace_back(info_number, new_info);
    }

    // The object streams are compressed side by side: on a long document they are most of this
    // pass's time.
    struct Packed {
        std::uint32_t number = 0;
        std::size_t count = 0;
        std::size_t first = 0;  // length of the header of numbers and offsets
        std::string text;
        std::optional<std::vector<std::uint8_t>> compressed;
    };
    std::vector<Packed> streams;
    for (std::size_t first = 0; first < packed.size(); first += kObjectsPerStream) {
        const std::size_t last = std::min(packed.size(), first + kObjectsPerStream);
        Packed stream;
        stream.number = std::uint32_t(entries.size() + streams.size());
        stream.count = last - first;
        std::string data;
        for (std::size_t i = first; i < last; ++i) {
            stream.text += std::to_string(packed[i].first) + " " + std::to_string(data.size()) + " ";
            data.append(packed[i].second).append("\n");
            entries[packed[i].first] = {2, stream.number, std::uint32_t(i - first)};
        }
        stream.first = stream.text.size();
        stream.text += data;
        streams.push_back(std::move(stream));
    }
    {
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1U, kMaxCompressThreads);
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < streams.size(); i = next++)
                streams[i].compressed = deflate(streams[i].text);
        };
        std::vector<std::jthread> threads;
        for (unsigned w = 1; w < workers && w < streams.size(); ++w)
            threads.emplace_back(work);
        work();
    }
    for (const Packed& stream : streams) {
        if (!stream.compressed)
            return std::nullopt;
        entries.push_back({1, out.size(), 0});
        out += std::to_string(stream.number) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(stream.count) +
               " /First " + std::to_string(stream.first) + " /Filter /FlateDecode /Length " +
               std::to_string(stream.compressed->size()) + " >>\nstream\n";
        out.append(reinterpret_cast<const char*>(stream.compressed->data()), stream.compressed->size());
        out += "\nendstream\nendobj\n";
    }

    // The cross-reference stream: per object its type (1 byte), its offset or object stream, and
    // its index in that stream, each field as wide as its largest value needs. Rows go through
    // the PNG "up" predictor: neighbouring rows differ in a byte or two, which compresses to little.
    const std::uint32_t xref_number = std::uint32_t(entries.size());
    entries.push_back({1, out.size(), 0});
    if (out.size() > 0xFFFFFFFFULL)
        return std::nullopt;
    std::uint64_t widest_field = 0;
    std::uint32_t widest_index = 0;
    for (const Entry& e : entries) {
        widest_field = std::max(widest_field, e.field);
        widest_index = std::max(widest_index, e.index);
    }
    const int field_width = widest_field > 0xFFFFFF ? 4 : (widest_field > 0xFFFF ? 3 : (widest_field > 0xFF ? 2 : 1));
    const int index_width = widest_index > 0xFF ? 2 : 1;
    const std::size_t columns = std::size_t(1 + field_width + index_width);
    std::string table;
    std::string row, previous(columns, '\0');
    for (const Entry& e : entries) {
        row.clear();
        put_be(row, e.type, 1);
        put_be(row, e.field, field_width);
        put_be(row, e.index, index_width);
        table += '\x02';
        for (std::size_t i = 0; i < columns; ++i)
            table += char(static_cast<unsigned char>(row[i]) - static_cast<unsigned char>(previous[i]));
        previous.swap(row);
    }
    auto compressed = deflate(table);
    if (!compressed)
        return std::nullopt;
    const std::string id = file_id(out);
    const std::size_t xref_offset = out.size();
    out += std::to_string(xref_number) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(entries.size()) +
           " /W [ 1 " + std::to_string(field_width) + " " +
           std::to_string(index_width) + " ] /DecodeParms << /Columns " + std::to_string(columns) +
           " /Predictor 12 >> /Root " + std::to_string(root_number) + " 0 R /Info " + std::to_string(info_number) +
           " 0 R /ID [ <" + id + "> <" + id + "> ] /Filter /FlateDecode /Length " + std::to_string(compressed->size()) +
           " >>\nstream\n";
    out.append(reinterpret_cast<const char*>(compressed->data()), compressed->size());
    out += "\nendstream\nendobj\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

}

namespace calvera::pdf {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool ends_token(std::string_view text, std::size_t at) { return at >= text.size() || is_space(text[at]) || is_delimiter(text[at]); }

// A value's text with each reference "n g R" moved by `shift`; strings and comments keep their bytes.
void append_renumbered(std::string& out, std::string_view text, std::uint32_t shift)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        std::size_t j = i + 1;
        if (c == '(') {
            int open = 0;
            for (j = i; j < n;) {
                const char d = text[j++];
                if (d == '\\')
                    ++j;
                else if (d == '(')
                    ++open;
                else if (d == ')' && --open == 0)
                    break;
            }
        } else if (c == '<') {
            if (i + 1 < n && text[i + 1] == '<') {
                j = i + 2;
            } else {
                const std::size_t close = text.find('>', i);
                j = close == std::string_view::npos ? n : close + 1;
            }
        } else if (c == '%') {
            while (j < n && text[j] != '\n' && text[j] != '\r')
                ++j;
        } else if (is_digit(c) && (i == 0 || is_space(text[i - 1]) || is_delimiter(text[i - 1]))) {
            while (j < n && is_digit(text[j]))
                ++j;
            if (!ends_token(text, j)) {
                // Not a whole integer (a real number): copied as one token.
                while (!ends_token(text, j))
                    ++j;
            } else {
                std::size_t g = j;
                while (g < n && is_space(text[g]))
                    ++g;
                const std::size_t generation = g;
                while (g < n && is_digit(text[g]))
                    ++g;
                std::size_t r = g;
                while (r < n && is_space(text[r]))
                    ++r;
                std::uint32_t number = 0;
                if (generation > j && g > generation && r > g && r < n && text[r] == 'R' && ends_token(text, r + 1) &&
                    std::from_chars(text.data() + i, text.data() + j, number).ptr == text.data() + j) {
                    out += std::to_string(std::uint64_t(number) + shift);
                    out.append(text.substr(j, r + 1 - j));
                    i = r + 1;
                    continue;
                }
            }
        }
        j = std::min(j, n);
        out.append(text.substr(i, j - i));
        i = j;
    }
}

// A dictionary written again with its references moved and some entries set in the joined numbering.
std::string joined_dict(const Value& dict, std::uint32_t shift,
                        const std::vector<std::pair<std::string_view, std::string>>& set)
{
    std::string out = "<< ";
    for (std::size_t i = 0; i < dict.keys.size(); ++i) {
        const bool replaced =
            std::any_of(set.begin(), set.end(), [&](const auto& entry) { return entry.first == dict.keys[i]; });
        if (replaced)
            continue;
        out.append(dict.keys[i]).append(" ");
        append_renumbered(out, dict.items[i].raw, shift);
        out.append("\n   ");
    }
    for (const auto& [key, text] : set)
        out.append(key).append(" ").append(text).append("\n   ");
    return out + ">>";
}

bool only_keys(const Value& dict, std::initializer_list<std::string_view> allowed)
{
    return std::all_of(dict.keys.begin(), dict.keys.end(), [&](std::string_view key) {
        return std::find(allowed.begin(), allowed.end(), key) != allowed.end();
    });
}

std::optional<std::uint64_t> whole_number(std::string_view raw)
{
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    if (ec != std::errc() || end != raw.data() + raw.size())
        return std::nullopt;
    return v;
}

std::optional<double> real_number(std::string_view raw)
{
    double v = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    if (ec != std::errc() || end != raw.data() + raw.size())
        return std::nullopt;
    return v;
}

std::string ref_text(std::uint32_t number) { return std::to_string(number) + " 0 R"; }

// A number as the 2D library writes one: at most six decimals, without trailing zeros.
std::string number_text(double v)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    if (ec != std::errc())
        return "0";
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

struct JoinPart {
    File file;
    std::uint32_t shift = 0;      // added to each object number
    std::uint32_t key_shift = 0;  // added to each key of the structure parent tree
    std::vector<std::uint32_t> kids;  // the pages, in the part's numbering
    std::vector<double> heights;
    std::uint32_t tree = 0;  // the structure tree root, 0 when none
    const Value* tree_dict = nullptr;
    const Value* nums = nullptr;  // of the parent tree
    std::unordered_set<std::uint32_t> dropped;
    std::unordered_map<std::uint32_t, std::string> changed;  // in the joined numbering
};

// The highest key the part's pages and annotations give the parent tree, plus one.
std::optional<std::uint32_t> read_part(JoinPart& part)
{
    File& file = part.file;
    const Value* root_ref = file.trailer.get("/Root");
    const Value* root = file.dict(root_ref);
    if (!root || !only_keys(*root, {"/Type", "/Pages", "/StructTreeRoot"}))
        return std::nullopt;
    part.dropped.insert(root_ref->ref);
    const Value* pages_ref = root->get("/Pages");
    const Value* pages = file.dict(pages_ref);
    if (!pages || pages_ref->kind != Value::Kind::Ref || !only_keys(*pages, {"/Type", "/Kids", "/Count"}))
        return std::nullopt;
    part.dropped.insert(pages_ref->ref);
    const Value* kids = pages->get("/Kids");
    if (!kids || kids->kind != Value::Kind::Array || kids->items.empty())
        return std::nullopt;

    std::uint32_t keys = 0;
    auto note_key = [&](const Value* key) {
        const auto v = whole_number(key->raw);
        if (!v || *v >= kMaxObjects)
            return false;
        keys = std::max(keys, std::uint32_t(*v + 1));
        return true;
    };
    if (const Value* tree_ref = root->get("/StructTreeRoot")) {
        const Value* tree = file.dict(tree_ref);
        if (!tree || tree_ref->kind != Value::Kind::Ref || !only_keys(*tree, {"/Type", "/K", "/ParentTree"}))
            return std::nullopt;
        part.tree = tree_ref->ref;
        part.tree_dict = tree;
        part.dropped.insert(part.tree);
        if (const Value* parent_ref = tree->get("/ParentTree")) {
            const Value* parent = file.dict(parent_ref);
            if (!parent || parent_ref->kind != Value::Kind::Ref || !only_keys(*parent, {"/Nums"}))
                return std::nullopt;
            part.dropped.insert(parent_ref->ref);
            part.nums = parent->get("/Nums");
            if (!part.nums || part.nums->kind != Value::Kind::Array || part.nums->items.size() % 2 != 0)
                return std::nullopt;
            for (std::size_t i = 0; i < part.nums->items.size(); i += 2) {
                if (!note_key(&part.nums->items[i]))
                    return std::nullopt;
            }
        }
    }

    for (const Value& kid : kids->items) {
        const Value* page = kid.kind == Value::Kind::Ref ? file.dict(&kid) : nullptr;
        const Value* type = page ? page->get("/Type") : nullptr;
        const Value* box = page ? page->get("/MediaBox") : nullptr;
        if (!type || type->raw != "/Page" || !box || box->kind != Value::Kind::Array || box->items.size() != 4)
            return std::nullopt;
        const auto height = real_number(box->items[3].raw);
        if (!height)
            return std::nullopt;
        part.kids.push_back(kid.ref);
        part.heights.push_back(*height);
        if (const Value* key = page->get("/StructParents"); key && !note_key(key))
            return std::nullopt;
        if (const Value* annots = page->get("/Annots")) {
            if (annots->kind != Value::Kind::Array)
                return std::nullopt;
            for (const Value& annot : annots->items) {
                const Value* dict = annot.kind == Value::Kind::Ref ? file.dict(&annot) : nullptr;
                if (!dict)
                    return std::nullopt;
                if (const Value* key = dict->get("/StructParent"); key && !note_key(key))
                    return std::nullopt;
            }
        }
    }
    return keys;
}

// The entries that change in the joined file: the pages' parent and keys, the annotations' keys,
// and the parent of the elements at the top of the structure tree.
bool plan_part(JoinPart& part, std::uint32_t joined_pages, std::uint32_t joined_tree)
{
    File& file = part.file;
    auto shifted_key = [&](const Value* key) {
        return std::to_string(std::uint64_t(*whole_number(key->raw)) + part.key_shift);
    };
    for (const std::uint32_t kid : part.kids) {
        const Value* page = file.value_of(kid);
        std::vector<std::pair<std::string_view, std::string>> set{{"/Parent", ref_text(joined_pages)}};
        if (const Value* key = page->get("/StructParents"))
            set.emplace_back("/StructParents", shifted_key(key));
        if (!part.changed.emplace(kid + part.shift, joined_dict(*page, part.shift, set)).second)
            return false;
        if (const Value* annots = page->get("/Annots")) {
            for (const Value& annot : annots->items) {
                const Value* dict = file.value_of(annot.ref);
                if (const Value* key = dict->get("/StructParent")) {
                    if (file.objects[annot.ref].stream ||
                        !part.changed
                             .emplace(annot.ref + part.shift,
                                      joined_dict(*dict, part.shift, {{"/StructParent", shifted_key(key)}}))
                             .second)
                        return false;
                }
            }
        }
    }
    if (!part.tree_dict)
        return true;
    const Value* k = part.tree_dict->get("/K");
    if (!k)
        return true;
    std::vector<const Value*> top;
    if (k->kind == Value::Kind::Array) {
        for (const Value& item : k->items)
            top.push_back(&item);
    } else {
        top.push_back(k);
    }
    for (const Value* item : top) {
        if (item->kind != Value::Kind::Ref)
            return false;
        const Value* element = file.dict(item);
        if (!element || file.objects[item->ref].stream)
            return false;
        const Value* parent = element->get("/P");
        if (!parent || parent->kind != Value::Kind::Ref || parent->ref != part.tree)
            continue;
        if (!part.changed.emplace(item->ref + part.shift, joined_dict(*element, part.shift, {{"/P", ref_text(joined_tree)}}))
                 .second)
            return false;
    }
    return true;
}

// Headings deeper by more than one still nest under the previous shallower heading, as the
// library's outline calls nest them.
struct OutlineNode {
    std::size_t entry = 0;
    std::size_t parent = SIZE_MAX;  // SIZE_MAX: the outline's root
    std::vector<std::size_t> children;
};

void nest_outline(const std::vector<JoinedOutlineEntry>& entries, std::size_t& cursor, std::size_t parent,
                  std::uint8_t min_level, std::vector<OutlineNode>& nodes, std::vector<std::size_t>& top, int depth)
{
    while (cursor < entries.size()) {
        const JoinedOutlineEntry& e = entries[cursor];
        if (e.level < min_level)
            return;
        const std::size_t id = nodes.size();
        nodes.push_back({cursor, parent, {}});
        (parent == SIZE_MAX ? top : nodes[parent].children).push_back(id);
        ++cursor;
        if (cursor < entries.size() && entries[cursor].level > e.level && depth < kMaxNesting)
            nest_outline(entries, cursor, id, std::uint8_t(e.level + 1), nodes, top, depth + 1);
    }
}

}

std::optional<std::vector<std::uint8_t>> join_written_pdfs(const std::vector<std::span<const std::uint8_t>>& parts,
                                                           const std::vector<JoinedOutlineEntry>& outline)
{
    if (parts.empty())
        return std::nullopt;
    std::vector<JoinPart> joined(parts.size());
    std::uint64_t next_number = 0;
    std::uint64_t next_key = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        auto read = read_file(std::string_view(reinterpret_cast<const char*>(parts[p].data()), parts[p].size()));
        if (!read || read->objects.empty())
            return std::nullopt;
        JoinPart& part = joined[p];
        part.file = std::move(*read);
        const auto keys = read_part(part);
        if (!keys || (part.tree != 0) != (joined[0].tree != 0))
            return std::nullopt;
        // Object 0 of each part is the free head of its table; its numbers 1.. follow the previous part's.
        part.shift = std::uint32_t(next_number);
        part.key_shift = std::uint32_t(next_key);
        next_number += part.file.objects.size() - 1;
        next_key += *keys;
        if (next_number > kMaxObjects || next_key > kMaxObjects)
            return std::nullopt;
        if (p > 0) {
            if (const Value* info = part.file.trailer.get("/Info"); info && info->kind == Value::Kind::Ref)
                part.dropped.insert(info->ref);
        }
    }
    std::uint32_t number = std::uint32_t(next_number) + 1;
    const std::uint32_t pages_number = number++;
    const std::uint32_t tree_number = joined[0].tree ? number++ : 0;
    const std::uint32_t parent_tree_number = joined[0].tree ? number++ : 0;
    const std::uint32_t outlines_number = outline.empty() ? 0 : number++;
    const std::uint32_t catalog_number = number++;

    std::vector<std::uint32_t> kids;
    std::vector<double> heights;
    for (JoinPart& part : joined) {
        if (!plan_part(part, pages_number, tree_number))
            return std::nullopt;
        for (std::size_t i = 0; i < part.kids.size(); ++i) {
            kids.push_back(part.kids[i] + part.shift);
            heights.push_back(part.heights[i]);
        }
    }

    const std::string_view first_text = joined[0].file.text;
    const auto& first_order = joined[0].file.in_file_order;
    if (first_order.empty())
        return std::nullopt;
    std::string out(first_text.substr(0, joined[0].file.objects[first_order.front()].offset));
    std::size_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    out.reserve(total + 4096);
    std::vector<std::size_t> offsets;
    auto begin_object = [&](std::uint32_t n) {
        if (offsets.size() <= n)
            offsets.resize(std::size_t(n) + 1, 0);
        offsets[n] = out.size();
        out += std::to_string(n) + " 0 obj\n";
    };
    for (JoinPart& part : joined) {
        for (const std::uint32_t n : part.file.in_file_order) {
            if (part.dropped.contains(n))
                continue;
            const Object& o = part.file.objects[n];
            begin_object(n + part.shift);
            if (const auto it = part.changed.find(n + part.shift); it != part.changed.end()) {
                out += it->second;
            } else if (o.stream) {
                Parser p(o.body);
                if (!p.value())
                    return std::nullopt;
                append_renumbered(out, o.body.substr(0, p.at()), part.shift);
                out.append(o.body.substr(p.at()));
            } else {
                append_renumbered(out, o.body, part.shift);
            }
            out += "\nendobj\n";
        }
    }

    begin_object(pages_number);
    out += "<< /Type /Pages\n   /Kids [";
    for (const std::uint32_t kid : kids)
        out += " " + ref_text(kid);
    out += " ]\n   /Count " + std::to_string(kids.size()) + "\n>>\nendobj\n";

    if (tree_number) {
        begin_object(tree_number);
        out += "<< /Type /StructTreeRoot\n   /ParentTree " + ref_text(parent_tree_number) + "\n   /K [";
        for (const JoinPart& part : joined) {
            const Value* k = part.tree_dict->get("/K");
            if (!k)
                continue;
            out += " ";
            append_renumbered(out, k->kind == Value::Kind::Array ? k->raw.substr(1, k->raw.size() - 2) : k->raw,
                              part.shift);
        }
        out += " ]\n>>\nendobj\n";
        begin_object(parent_tree_number);
        out += "<< /Nums [";
        for (const JoinPart& part : joined) {
            for (std::size_t i = 0; part.nums && i < part.nums->items.size(); i += 2) {
                out += " " + std::to_string(*whole_number(part.nums->items[i].raw) + part.key_shift) + " ";
                append_renumbered(out, part.nums->items[i + 1].raw, part.shift);
            }
        }
        out += " ]\n>>\nendobj\n";
    }

    if (outlines_number) {
        std::vector<OutlineNode> nodes;
        std::vector<std::size_t> top;
        std::size_t cursor = 0;
        nest_outline(outline, cursor, SIZE_MAX, 0, nodes, top, 0);
        if (cursor != outline.size())
            return std::nullopt;
        const std::uint32_t first_item = number;
        number += std::uint32_t(nodes.size());
        auto item_ref = [&](std::size_t node) { return ref_text(first_item + std::uint32_t(node)); };
        auto links = [&](const std::vector<std::size_t>& children) {
            if (children.empty())
                return std::string();
            return "   /First " + item_ref(children.front()) + "\n   /Last " + item_ref(children.back()) +
                   "\n   /Count -" + std::to_string(children.size()) + "\n";
        };
        begin_object(outlines_number);
        out += "<< /Type /Outlines\n" + links(top) + ">>\nendobj\n";
        for (std::size_t id = 0; id < nodes.size(); ++id) {
            const OutlineNode& node = nodes[id];
            const JoinedOutlineEntry& e = outline[node.entry];
            if (e.page >= kids.size())
                return std::nullopt;
            const auto& siblings = node.parent == SIZE_MAX ? top : nodes[node.parent].children;
            const std::size_t at = std::size_t(std::find(siblings.begin(), siblings.end(), id) - siblings.begin());
            begin_object(first_item + std::uint32_t(id));
            out += "<< /Title " + text_string(e.title) + "\n   /Parent " +
                   (node.parent == SIZE_MAX ? ref_text(outlines_number) : item_ref(node.parent)) + "\n";
            if (at > 0)
                out += "   /Prev " + item_ref(siblings[at - 1]) + "\n";
            if (at + 1 < siblings.size())
                out += "   /Next " + item_ref(siblings[at + 1]) + "\n";
            out += links(node.children);
            out += "   /Dest [" + ref_text(kids[e.page]) + " /XYZ " + number_text(e.x) + " " +
                   number_text(heights[e.page] - e.y) + " 0]\n>>\nendobj\n";
        }
    }

    begin_object(catalog_number);
    out += "<< /Type /Catalog\n   /Pages " + ref_text(pages_number) + "\n";
    if (tree_number)
        out += "   /StructTreeRoot " + ref_text(tree_number) + "\n";
    if (outlines_number)
        out += "   /Outlines " + ref_text(outlines_number) + "\n";
    out += ">>\nendobj\n";

    const std::size_t xref = out.size();
    offsets.resize(number, 0);
    out += "xref\n0 " + std::to_string(number) + "\n";
    char entry[48];
    for (std::uint32_t n = 0; n < number; ++n) {
        if (offsets[n] == 0)
            std::snprintf(entry, sizeof entry, "%010u %05u f \n", 0U, n == 0 ? 65535U : 0U);
        else
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(number) + "\n   /Root " + ref_text(catalog_number) + "\n";
    if (const Value* info = joined[0].file.trailer.get("/Info"); info && info->kind == Value::Kind::Ref)
        out += "   /Info " + ref_text(info->ref + joined[0].shift) + "\n";
    out += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

}
