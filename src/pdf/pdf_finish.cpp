#include "pdf/pdf_finish.h"

#include "pdf/pdf_finish_internal.h"

#include "base/worker_pool.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace calvera::pdf {

using namespace finish_detail;

namespace {

// Objects per object stream, as the general pass packs them.
constexpr std::size_t kObjectsPerStream = 100;
// Object streams made and compressed side by side before they are written out.
constexpr std::size_t kStreamsPerBatch = 256;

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

// The structure elements of a type in document order, depth first, as the general pass finds them.
void collect_elements(File& file, const Value& node, std::string_view type, std::vector<std::uint32_t>& out,
                      std::unordered_set<std::uint32_t>& seen, int depth)
{
    if (depth > kMaxNesting)
        return;
    if (node.kind == Value::Kind::Array) {
        for (const auto& item : node.items)
            collect_elements(file, item, type, out, seen, depth + 1);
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
    // An element given directly inside another cannot take a key of its own here; the library
    // writes every element as an object of its own.
    if (s && s->raw == type && node.kind == Value::Kind::Ref)
        out.push_back(node.ref);
    if (const Value* kids = dict->get("/K"))
        collect_elements(file, *kids, type, out, seen, depth + 1);
}

using Changed = std::unordered_map<std::uint32_t, std::string>;

// Sets entries of an object's dictionary, over what this pass has changed in it already; false
// when the object is no dictionary.
bool set_entries(File& file, Changed& changed, std::uint32_t number,
                 const std::vector<std::pair<std::string_view, std::string>>& entries)
{
    if (const auto it = changed.find(number); it != changed.end()) {
        Parser parser(it->second);
        const std::optional<Value> value = parser.value();
        if (!value || value->kind != Value::Kind::Dict)
            return false;
        std::string text = with_entries(*value, entries);
        it->second = std::move(text);
        return true;
    }
    const Value* value = file.value_of(number);
    if (!value || value->kind != Value::Kind::Dict)
        return false;
    changed.emplace(number, with_entries(*value, entries));
    return true;
}

std::string ref_text(std::uint32_t number) { return std::to_string(number) + " 0 R"; }

// The kids of element `number` appended to `out` as text; a marked-content number of a page other
// than `page` becomes a reference to its own page, and elements among the kids take `parent`.
bool append_kids(File& file, Changed& changed, std::uint32_t number, std::uint32_t page, std::uint32_t parent,
                 std::string& out)
{
    const Value* element = file.value_of(number);
    if (!element || element->kind != Value::Kind::Dict)
        return false;
    const Value* own_page = element->get("/Pg");
    const std::uint32_t own = own_page && own_page->kind == Value::Kind::Ref ? own_page->ref : 0;
    const auto add = [&](const Value& kid) {
        if (kid.kind == Value::Kind::Other && own != 0 && own != page) {
            out.append(" << /Type /MCR /Pg ").append(ref_text(own)).append(" /MCID ").append(kid.raw).append(" >>");
            return true;
        }
        if (kid.kind == Value::Kind::Ref) {
            const Value* target = file.value_of(kid.ref);
            if (target && target->kind == Value::Kind::Dict && target->get("/S") &&
                !set_entries(file, changed, kid.ref, {{"/P", ref_text(parent)}}))
                return false;
        }
        out.append(" ").append(kid.raw);
        return true;
    };
    const Value* kids = element->get("/K");
    if (!kids)
        return true;
    if (kids->kind != Value::Kind::Array)
        return add(*kids);
    for (const Value& kid : kids->items) {
        if (!add(kid))
            return false;
    }
    return true;
}

// Every reference of the parent tree to a merged element pointed at the element it joined; false
// for a tree of a shape the library does not write, which the general pass then handles.
bool redirect_parents(File& file, Changed& changed, const Value& tree,
                      const std::unordered_map<std::uint32_t, std::uint32_t>& into)
{
    const Value* parents_ref = tree.get("/ParentTree");
    if (!parents_ref)
        return true;
    if (parents_ref->kind != Value::Kind::Ref)
        return false;
    const Value* parents = file.value_of(parents_ref->ref);
    if (!parents || parents->kind != Value::Kind::Dict || parents->get("/Kids"))
        return false;
    const Value* nums = parents->get("/Nums");
    if (!nums)
        return true;
    if (nums->kind != Value::Kind::Array)
        return false;
    bool direct_changed = false;
    std::string nums_text = "[";
    for (std::size_t i = 0; i < nums->items.size(); ++i) {
        const Value& item = nums->items[i];
        std::string text(item.raw);
        if (i % 2 == 1 && item.kind == Value::Kind::Ref) {
            if (const auto found = into.find(item.ref); found != into.end()) {
                text = ref_text(found->second);
                direct_changed = true;
            } else if (const Value* list = file.value_of(item.ref); list && list->kind == Value::Kind::Array) {
                bool list_changed = false;
                std::string list_text = "[";
                for (const Value& entry : list->items) {
                    const auto entry_into =
                        entry.kind == Value::Kind::Ref ? into.find(entry.ref) : into.end();
                    list_changed = list_changed || entry_into != into.end();
                    list_text.append(" ").append(entry_into != into.end() ? ref_text(entry_into->second)
                                                                          : std::string(entry.raw));
                }
                if (list_changed) {
                    if (changed.contains(item.ref))
                        return false;
                    changed.emplace(item.ref, list_text + " ]");
                }
            }
        } else if (i % 2 == 1 && item.kind == Value::Kind::Array) {
            return false;
        }
        nums_text.append(" ").append(text);
    }
    return !direct_changed || set_entries(file, changed, parents_ref->ref, {{"/Nums", nums_text + " ]"}});
}

// The pieces of each paragraph made one element: `items` are the tree's top-level kids in reading
// order, and what stays of them is returned as the text of the tree's new list.
std::optional<std::string> merge_pieces(File& file, Changed& changed, const Value& tree,
                                        const std::vector<const Value*>& items, const std::vector<std::size_t>& targets)
{
    std::unordered_map<std::uint32_t, std::uint32_t> into;
    std::map<std::size_t, std::string> lists;
    const auto page_of = [&](std::uint32_t number) -> std::uint32_t {
        const Value* element = file.value_of(number);
        const Value* page = element ? element->get("/Pg") : nullptr;
        return page && page->kind == Value::Kind::Ref ? page->ref : 0;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t t = targets[i];
        if (t == i)
            continue;
        if (items[t]->kind != Value::Kind::Ref || items[i]->kind != Value::Kind::Ref)
            return std::nullopt;
        const std::uint32_t target = items[t]->ref;
        const std::uint32_t page = page_of(target);
        auto list = lists.find(t);
        if (list == lists.end()) {
            list = lists.emplace(t, "[").first;
            if (!append_kids(file, changed, target, page, target, list->second))
                return std::nullopt;
        }
        if (!append_kids(file, changed, items[i]->ref, page, target, list->second))
            return std::nullopt;
        into[items[i]->ref] = target;
    }
    for (auto& [t, list] : lists) {
        if (!set_entries(file, changed, items[t]->ref, {{"/K", list + " ]"}}))
            return std::nullopt;
    }
    if (!redirect_parents(file, changed, tree, into))
        return std::nullopt;
    std::string kept = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (targets[i] != i && into.contains(items[i]->ref)) {
            // Nothing refers to the piece any more; its number stays in use, as an empty object.
            changed[items[i]->ref] = "null";
            continue;
        }
        kept.append(" ").append(items[i]->raw);
    }
    return kept + " ]";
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

// A 128-bit value of the file's bytes for its /ID, the same for the same file, taken over the
// bytes in order however they are handed to it.
class FileId {
public:
    void feed(std::string_view bytes)
    {
        for (const char c : bytes) {
            m_a = (m_a ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
            m_b = (m_b ^ static_cast<unsigned char>(c)) * 0x00000100000001b3ULL + 0x9e3779b97f4a7c15ULL;
        }
    }

    [[nodiscard]] std::string hex() const
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out;
        for (const std::uint64_t v : {m_a, m_b}) {
            for (int shift = 60; shift >= 0; shift -= 4)
                out += kHex[(v >> shift) & 0xF];
        }
        return out;
    }

private:
    std::uint64_t m_a = 0xcbf29ce484222325ULL;
    std::uint64_t m_b = 0x84222325cbf29ce4ULL;
};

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
    // Each element's new key, by the order of the elements of its type.
    auto set_in_order = [&](std::string_view type, std::string_view key, const std::vector<std::string>& values) {
        if (!tree || values.empty())
            return;
        std::vector<std::uint32_t> elements;
        std::unordered_set<std::uint32_t> seen;
        if (const Value* kids = tree->get("/K"))
            collect_elements(file, *kids, type, elements, seen, 0);
        for (std::size_t i = 0; i < elements.size() && i < values.size(); ++i) {
            const Value* element = file.value_of(elements[i]);
            changed.emplace(elements[i], with_entries(*element, {{key, text_string(values[i])}}));
        }
    };
    set_in_order("/Figure", "/Alt", f.figure_alts);
    set_in_order("/Span", "/Lang", f.span_languages);
    // The top-level elements in reading order; the lists above follow the order as drawn, which
    // is the one of the parsed tree.
    if (const Value* tree_ref = root->get("/StructTreeRoot");
        tree && tree_ref->kind == Value::Kind::Ref && (!f.structure_order.empty() || !f.structure_pieces.empty())) {
        const Value* kids = tree->get("/K");
        if (kids && kids->kind == Value::Kind::Array) {
            const std::size_t n = kids->items.size();
            const std::vector<std::size_t> order = tree_permutation(f.structure_order, n);
            std::vector<const Value*> items;
            for (std::size_t i = 0; i < n; ++i)
                items.push_back(&kids->items[order.empty() ? i : order[i]]);
            std::vector<std::size_t> targets;
            if (f.structure_pieces.size() == n)
                targets = piece_targets(in_tree_order(f.structure_pieces, order),
                                        in_tree_order(f.structure_continues, order));
            std::string array;
            if (!targets.empty()) {
                auto kept = merge_pieces(file, changed, *tree, items, targets);
                if (!kept)
                    return std::nullopt;
                array = std::move(*kept);
            } else if (!order.empty()) {
                array = "[";
                for (const Value* item : items)
                    array.append(" ").append(item->raw);
                array += " ]";
            }
            if (!array.empty()) {
                if (file.objects[tree_ref->ref].stream)
                    return std::nullopt;
                changed.emplace(tree_ref->ref, with_entries(*tree, {{"/K", array}}));
            }
        }
    }
    // Streams are copied as they stand, in the order of the file; every other object goes into an
    // object stream.
    const std::vector<std::uint32_t>& order = file.in_file_order;
    if (order.empty())
        return std::nullopt;
    const std::size_t first_object = file.objects[order.front()].offset;

    FileBytes out(text.substr(0, first_object));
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
    // The value of the file runs a byte at a time over all of it, too long to wait for at the end
    // of a long document: the part so far (the writer's streams, most of the bytes) is taken from
    // the input beside the compression of the object streams, the rest once they are written.
    FileId id_value;
    const std::size_t hashed_ahead = out.size();
    base::TaskGroup hashing;
    hashing.run([&id_value, &file, &order, text, first_object] {
        id_value.feed(text.substr(0, first_object));
        for (const std::uint32_t n : order) {
            const Object& o = file.objects[n];
            if (o.stream) {
                id_value.feed(text.substr(o.offset, o.end - o.offset));
                id_value.feed("\n");
            }
        }
    });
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
    // A batch at a time: a long document's objects, copied into stream texts all at once, would
    // hold a second copy of most of the file while they are compressed.
    std::vector<Packed> streams;
    const std::size_t stream_count = (packed.size() + kObjectsPerStream - 1) / kObjectsPerStream;
    for (std::size_t batch = 0; batch < stream_count; batch += kStreamsPerBatch) {
        streams.clear();
        for (std::size_t k = batch; k < std::min(stream_count, batch + kStreamsPerBatch); ++k) {
            const std::size_t first = k * kObjectsPerStream;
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
            // A stream left uncompressed for want of memory sends the file to the general pass.
            base::TaskGroup group;
            for (Packed& stream : streams) {
                group.run([&stream] {
                    try {
                        stream.compressed = deflate(stream.text);
                    } catch (const std::bad_alloc&) {
                        stream.compressed.reset();
                    }
                    std::string().swap(stream.text);
                });
            }
            group.wait();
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
    }
    streams.clear();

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
    hashing.wait();
    id_value.feed(out.view().substr(hashed_ahead));
    const std::string id = id_value.hex();
    const std::size_t xref_offset = out.size();
    out += std::to_string(xref_number) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(entries.size()) +
           " /W [ 1 " + std::to_string(field_width) + " " +
           std::to_string(index_width) + " ] /DecodeParms << /Columns " + std::to_string(columns) +
           " /Predictor 12 >> /Root " + std::to_string(root_number) + " 0 R /Info " + std::to_string(info_number) +
           " 0 R /ID [ <" + id + "> <" + id + "> ] /Filter /FlateDecode /Length " + std::to_string(compressed->size()) +
           " >>\nstream\n";
    out.append(reinterpret_cast<const char*>(compressed->data()), compressed->size());
    out += "\nendstream\nendobj\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    return std::move(out).take();
}

}
