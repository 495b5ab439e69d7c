#include "pdf/pdf_finish.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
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
