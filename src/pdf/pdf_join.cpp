/*
 * Joins several PDFs into one by copying their objects under new numbers. join_written_pdfs reads
 * the parts in parallel with read_file and read_part, gives each part a shift for its object
 * numbers and one for its parent tree keys, has plan_part prepare the objects that change, and
 * then copies part after part into one FileBytes. The page tree, structure tree, outline, catalog,
 * table and trailer are written anew after them. JoinPart carries a part through these steps,
 * whose order matters: plan_part needs the shifts and dereferences what read_part has checked. A
 * part whose catalog or page tree holds unexpected entries gives no result.
 */
#include "pdf/pdf_finish.h"

#include "pdf/pdf_finish_internal.h"

#include "base/worker_pool.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace calvera::pdf {

using namespace finish_detail;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The end of the text ends a token too, so a reference may be the last thing in a value.
bool ends_token(std::string_view text, std::size_t at) { return at >= text.size() || is_space(text[at]) || is_delimiter(text[at]); }

// A value's text with each reference "n g R" moved by `shift`; strings and comments keep their bytes.
template <typename Out>
void append_renumbered(Out& out, std::string_view text, std::uint32_t shift)
{
    // Scans tokens without building Values, so it costs no memory per object. With a shift of 100,
    // "[12 0 R 7]" becomes "[112 0 R 7]". `Out` is either a string or the FileBytes of the joined
    // file.
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        std::size_t j = i + 1;
        if (c == '(') {
            int open = 0;
            // Starts again at the opening parenthesis so that it is counted. Text inside a string
            // such as "(see 3 0 R)" must not be renumbered.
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
                // Just the two characters are copied, so the dictionary's contents are still
                // scanned. A hexadecimal string is copied whole instead, because its digits are
                // not numbers.
                j = i + 2;
            } else {
                const std::size_t close = text.find('>', i);
                j = close == std::string_view::npos ? n : close + 1;
            }
        } else if (c == '%') {
            while (j < n && text[j] != '\n' && text[j] != '\r')
                ++j;
        } else if (is_digit(c) && (i == 0 || is_space(text[i - 1]) || is_delimiter(text[i - 1]))) {
            // The test on the character before keeps digits inside a name, such as the 1 of "/F1",
            // from starting a number.
            while (j < n && is_digit(text[j]))
                ++j;
            if (!ends_token(text, j)) {
                // Not a whole integer (a real number): copied as one token.
                while (!ends_token(text, j))
                    ++j;
            } else {
                // In "3 12 0 R" the first try reads 3 and 12, meets 0 instead of R, and copies
                // just the 3. The next number then starts its own try and finds "12 0 R".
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
                    // The sum is made in 64 bits, so it cannot wrap. The text from after the
                    // number through the R is copied as it stood, generation included.
                    out += std::to_string(std::uint64_t(number) + shift);
                    out.append(text.substr(j, r + 1 - j));
                    i = r + 1;
                    continue;
                }
            }
        }
        // A backslash at the very end of a string can push `j` one past the text.
        j = std::min(j, n);
        out.append(text.substr(i, j - i));
        i = j;
    }
}

// A dictionary written again with its references moved and some entries set in the joined numbering.
std::string joined_dict(const Value& dict, std::uint32_t shift,
                        const std::vector<std::pair<std::string_view, std::string>>& set)
{
    // Entries named in `set` are left out of the copy and written at the end, so a key the
    // dictionary lacked is added. Their texts must already be in the joined numbering, because the
    // shift is not applied to them.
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
    // Guards the dictionaries that are dropped and written anew: an entry that is not in the list
    // would be lost, so the caller refuses the part.
    return std::all_of(dict.keys.begin(), dict.keys.end(), [&](std::string_view key) {
        return std::find(allowed.begin(), allowed.end(), key) != allowed.end();
    });
}

std::optional<std::uint64_t> whole_number(std::string_view raw)
{
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    // The whole text must be the number, so "7 0 R" and "7.0" both fail.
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
    // 12.500000 becomes "12.5" and 3.000000 becomes "3". A tiny negative value comes out as
    // "-0.000000", is cut to "-0" and returned as "0". A value too long for the buffer gives "0"
    // as well.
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

// One part's state from reading to copying. The views and pointers in it lead into the part's own
// bytes and its File, so they end with the part's release; the strings are its own and are still
// used afterwards.
struct JoinPart {
    File file;
    std::uint32_t shift = 0;      // added to each object number
    std::uint32_t key_shift = 0;  // added to each key of the structure parent tree
    std::vector<std::uint32_t> kids;  // the pages, in the part's numbering
    std::vector<double> heights;
    std::uint32_t tree = 0;  // the structure tree root, 0 when none
    // Points into file.parsed, so it has to be taken after the File was moved to its place here.
    const Value* tree_dict = nullptr;
    const Value* nums = nullptr;  // of the parent tree
    // Objects not copied, in the part's numbering: the catalog, the page tree and structure tree
    // roots, which are written anew, and the later parts' /Info. Their shifted numbers become free
    // entries in the joined table.
    std::unordered_set<std::uint32_t> dropped;
    std::unordered_map<std::uint32_t, std::string> changed;  // in the joined numbering
    // Elements at the top of the structure tree, whose parent becomes the joined tree: one per
    // paragraph, so they are written again as they are copied rather than held as texts.
    std::unordered_set<std::uint32_t> reparented;  // in the joined numbering
    // What the structure tree's root and parent tree take from the part, in the joined numbering,
    // written once the part's objects are copied so that the part's file can go.
    std::string tree_kids;
    std::string parent_entries;
};

// An object's dictionary parsed for one look, not kept: the elements of a long document's
// structure tree are many.
std::optional<Value> parsed_dict(const File& file, std::uint32_t number)
{
    // The File is const here, so nothing enters its `parsed` map and the Value goes away with the
    // caller's copy.
    if (number == 0 || number >= file.objects.size() || file.objects[number].offset == 0)
        return std::nullopt;
    Parser p(file.objects[number].body);
    std::optional<Value> value = p.value();
    if (!value || value->kind != Value::Kind::Dict)
        return std::nullopt;
    return value;
}

// The highest key the part's pages and annotations give the parent tree, plus one.
std::optional<std::uint32_t> read_part(JoinPart& part)
{
    // Checks the part's shape and collects what the join needs, without changing any object. Later
    // steps use these dictionaries without testing them again, so a check removed here would let a
    // null pointer through there.
    File& file = part.file;
    const Value* root_ref = file.trailer.get("/Root");
    const Value* root = file.dict(root_ref);
    if (!root || !only_keys(*root, {"/Type", "/Pages", "/StructTreeRoot"}))
        return std::nullopt;
    part.dropped.insert(root_ref->ref);
    const Value* pages_ref = root->get("/Pages");
    const Value* pages = file.dict(pages_ref);
    // The joined file gets one flat page tree. Attributes that pages would inherit from this
    // dictionary, such as a /MediaBox, would be lost, so it may hold nothing beyond these three
    // keys.
    if (!pages || pages_ref->kind != Value::Kind::Ref || !only_keys(*pages, {"/Type", "/Kids", "/Count"}))
        return std::nullopt;
    part.dropped.insert(pages_ref->ref);
    const Value* kids = pages->get("/Kids");
    if (!kids || kids->kind != Value::Kind::Array || kids->items.empty())
        return std::nullopt;

    std::uint32_t keys = 0;
    // `keys` is how many keys the next part must skip: keys 0, 1 and 4 give 5. The bound keeps the
    // value plus one within 32 bits.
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
        // A nonzero number also records that the part has a structure tree; the parts must later
        // agree on this.
        part.tree = tree_ref->ref;
        part.tree_dict = tree;
        part.dropped.insert(part.tree);
        if (const Value* parent_ref = tree->get("/ParentTree")) {
            const Value* parent = file.dict(parent_ref);
            if (!parent || parent_ref->kind != Value::Kind::Ref || !only_keys(*parent, {"/Nums"}))
                return std::nullopt;
            part.dropped.insert(parent_ref->ref);
            part.nums = parent->get("/Nums");
            // The array is a flat list of key and value pairs, so an odd length cannot be read as
            // one.
            if (!part.nums || part.nums->kind != Value::Kind::Array || part.nums->items.size() % 2 != 0)
                return std::nullopt;
            for (std::size_t i = 0; i < part.nums->items.size(); i += 2) {
                if (!note_key(&part.nums->items[i]))
                    return std::nullopt;
            }
        }
    }

    for (const Value& kid : kids->items) {
        // Kids have to be references to page dictionaries. A nested /Pages node fails the /Type
        // test below, as the pages of a deeper tree would not be collected.
        const Value* page = kid.kind == Value::Kind::Ref ? file.dict(&kid) : nullptr;
        const Value* type = page ? page->get("/Type") : nullptr;
        const Value* box = page ? page->get("/MediaBox") : nullptr;
        if (!type || type->raw != "/Page" || !box || box->kind != Value::Kind::Array || box->items.size() != 4)
            return std::nullopt;
        // The box's fourth number is the y of its upper edge, which the outline destinations are
        // measured from.
        const auto height = real_number(box->items[3].raw);
        if (!height)
            return std::nullopt;
        part.kids.push_back(kid.ref);
        part.heights.push_back(*height);
        // A key must count even when /Nums does not list it, or the next part's keys could collide
        // with it.
        if (const Value* key = page->get("/StructParents"); key && !note_key(key))
            return std::nullopt;
        if (const Value* annots = page->get("/Annots")) {
            if (annots->kind != Value::Kind::Array)
                return std::nullopt;
            for (const Value& annot : annots->items) {
                // Annotations written directly in the array are refused: the key in them is
                // changed by rewriting the annotation as an object of its own.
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
bool plan_part(JoinPart& part, std::uint32_t joined_pages)
{
    // Runs once the shifts are set. The dereferences without a test rest on read_part having
    // accepted the same pages, annotations and keys.
    File& file = part.file;
    auto shifted_key = [&](const Value* key) {
        return std::to_string(std::uint64_t(*whole_number(key->raw)) + part.key_shift);
    };
    for (const std::uint32_t kid : part.kids) {
        const Value* page = file.value_of(kid);
        // /Parent must be set by hand: the old page tree root is dropped, and a shifted reference
        // would lead to a number without an object.
        std::vector<std::pair<std::string_view, std::string>> set{{"/Parent", ref_text(joined_pages)}};
        if (const Value* key = page->get("/StructParents"))
            set.emplace_back("/StructParents", shifted_key(key));
        // A number that is planned already, from a page listed twice for instance, refuses the
        // join.
        if (!part.changed.emplace(kid + part.shift, joined_dict(*page, part.shift, set)).second)
            return false;
        if (const Value* annots = page->get("/Annots")) {
            for (const Value& annot : annots->items) {
                const Value* dict = file.value_of(annot.ref);
                if (const Value* key = dict->get("/StructParent")) {
                    // The planned text is a dictionary alone, so a stream annotation would lose
                    // its data. The emplace fails for an annotation shared by two pages.
                    // Annotations without a key are not planned and get the usual renumbering when
                    // copied.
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
    // /K may be an array or a single element, so both are brought to one list.
    if (k->kind == Value::Kind::Array) {
        for (const Value& item : k->items)
            top.push_back(&item);
    } else {
        top.push_back(k);
    }
    for (const Value* item : top) {
        if (item->kind != Value::Kind::Ref)
            return false;
        const std::optional<Value> element = parsed_dict(file, item->ref);
        if (!element || file.objects[item->ref].stream)
            return false;
        const Value* parent = element->get("/P");
        // An element whose /P is not the tree root keeps its parent, and the usual renumbering
        // does for it.
        if (!parent || parent->kind != Value::Kind::Ref || parent->ref != part.tree)
            continue;
        // An object gets one rewriting at most: one planned above, or listed twice in /K, refuses
        // the join.
        if (part.changed.contains(item->ref + part.shift) || !part.reparented.insert(item->ref + part.shift).second)
            return false;
    }
    return true;
}

// Headings deeper by more than one still nest under the previous shallower heading, as the
// library's outline calls nest them.
struct OutlineNode {
    // An entry's index in the outline list; `parent` and `children` are indices into the list of
    // nodes.
    std::size_t entry = 0;
    std::size_t parent = SIZE_MAX;  // SIZE_MAX: the outline's root
    std::vector<std::size_t> children;
};

void nest_outline(const std::vector<JoinedOutlineEntry>& entries, std::size_t& cursor, std::size_t parent,
                  std::uint8_t min_level, std::vector<OutlineNode>& nodes, std::vector<std::size_t>& top, int depth)
{
    // Takes entries while they are at least min_level deep, and `cursor` is shared by all levels
    // of the recursion. Levels 1, 3, 2 give one top node with two children: the 3 is taken with
    // min_level 2, and the 2 after it still passes that test.
    while (cursor < entries.size()) {
        const JoinedOutlineEntry& e = entries[cursor];
        if (e.level < min_level)
            return;
        const std::size_t id = nodes.size();
        // The node is added first and its parent looked up afterwards by index, because push_back
        // may move the nodes.
        nodes.push_back({cursor, parent, {}});
        (parent == SIZE_MAX ? top : nodes[parent].children).push_back(id);
        ++cursor;
        // At the depth limit there is no further call, so deeper entries become siblings at this
        // level and none is lost. The level plus one fits in 8 bits, since a deeper entry follows.
        if (cursor < entries.size() && entries[cursor].level > e.level && depth < kMaxNesting)
            nest_outline(entries, cursor, id, std::uint8_t(e.level + 1), nodes, top, depth + 1);
    }
}

// The top-level structure elements of a part by the part's page they mark content on (their /Pg),
// as reference texts in the joined numbering; an element without a page goes with the one before.
std::optional<std::vector<std::vector<std::string>>> elements_by_page(const JoinPart& part)
{
    // One list per page, empty ones included, so the caller can index it by page without a test.
    std::vector<std::vector<std::string>> out(part.kids.size());
    const Value* k = part.tree_dict ? part.tree_dict->get("/K") : nullptr;
    if (!k)
        return out;
    std::unordered_map<std::uint32_t, std::size_t> page_of;
    for (std::size_t i = 0; i < part.kids.size(); ++i)
        page_of.emplace(part.kids[i], i);
    std::vector<const Value*> top;
    if (k->kind == Value::Kind::Array) {
        for (const Value& item : k->items)
            top.push_back(&item);
    } else {
        top.push_back(k);
    }
    // Kept across the elements, starting at the first page: for elements on page 2, without a
    // page, and on page 3, the middle one goes with page 2.
    std::size_t page = 0;
    for (const Value* item : top) {
        if (item->kind != Value::Kind::Ref || out.empty())
            return std::nullopt;
        const std::optional<Value> element = parsed_dict(part.file, item->ref);
        if (!element)
            return std::nullopt;
        if (const Value* pg = element->get("/Pg"); pg && pg->kind == Value::Kind::Ref) {
            const auto found = page_of.find(pg->ref);
            // A /Pg that leads to no page of this part leaves the element without a place in the
            // order.
            if (found == page_of.end())
                return std::nullopt;
            page = found->second;
        }
        out[page].push_back(ref_text(item->ref + part.shift));
    }
    return out;
}

// Runs `each` for every part's index on the shared pool and waits for them all; the first that
// throws is rethrown once all are done. Each part's file and what is taken from it are its own.
void side_by_side(std::size_t parts, const std::function<void(std::size_t)>& each)
{
    base::TaskGroup group;
    // `p` is captured by value because the loop moves on while tasks wait. `each` may be a
    // reference, as this function does not return before the wait is over.
    for (std::size_t p = 0; p < parts; ++p)
        group.run([&each, p] { each(p); });
    group.wait();
}

}

std::optional<std::vector<std::uint8_t>> join_written_pdfs(const std::vector<std::span<const std::uint8_t>>& parts,
                                                           const std::vector<JoinedOutlineEntry>& outline,
                                                           const std::vector<JoinedPage>& order,
                                                           const std::function<void(std::size_t)>& release)
{
    if (parts.empty())
        return std::nullopt;
    std::vector<JoinPart> joined(parts.size());
    // The parts are read side by side.
    std::vector<std::optional<std::uint32_t>> part_keys(parts.size());
    side_by_side(parts.size(), [&](std::size_t p) {
        auto read = read_file(std::string_view(reinterpret_cast<const char*>(parts[p].data()), parts[p].size()));
        // Leaves part_keys[p] empty, which refuses the join below. The empty list has to be caught
        // here too, because the numbering subtracts one from its size.
        if (!read || read->objects.empty())
            return;
        joined[p].file = std::move(*read);
        part_keys[p] = read_part(joined[p]);
    });
    std::uint64_t next_number = 0;
    std::uint64_t next_key = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        JoinPart& part = joined[p];
        const std::optional<std::uint32_t>& keys = part_keys[p];
        // Either all the parts have a structure tree or none has, since the joined catalog names
        // one tree for the whole document.
        if (!keys || (part.tree != 0) != (joined[0].tree != 0))
            return std::nullopt;
        // Object 0 of each part is the free head of its table; its numbers 1.. follow the previous part's.
        part.shift = std::uint32_t(next_number);
        // If the first part uses keys 0 to 4, the second gets a shift of 5 and its key 0 becomes
        // 5. Object numbers work alike: a table of 10 slots holds objects 1 to 9, so the next
        // part's object 1 becomes 10.
        part.key_shift = std::uint32_t(next_key);
        next_number += part.file.objects.size() - 1;
        next_key += *keys;
        // Checked on each turn, so the casts to 32 bits above lose nothing for the next part.
        if (next_number > kMaxObjects || next_key > kMaxObjects)
            return std::nullopt;
        // A trailer names one /Info, and the first part's is the one kept.
        if (p > 0) {
            if (const Value* info = part.file.trailer.get("/Info"); info && info->kind == Value::Kind::Ref)
                part.dropped.insert(info->ref);
        }
    }
    // The first number after those of the parts. The objects written anew are numbered before
    // anything is planned or copied, because the copies refer to them. 0 means the object is not
    // written.
    std::uint32_t number = std::uint32_t(next_number) + 1;
    const std::uint32_t pages_number = number++;
    const std::uint32_t tree_number = joined[0].tree ? number++ : 0;
    const std::uint32_t parent_tree_number = joined[0].tree ? number++ : 0;
    const std::uint32_t outlines_number = outline.empty() ? 0 : number++;
    const std::uint32_t catalog_number = number++;

    std::vector<std::uint32_t> kids;
    std::vector<double> heights;
    // Planned side by side too: each part plans in its own numbering and its own maps.
    std::vector<char> planned(joined.size(), 0);
    // Each task writes its own element. They are chars because a vector of bool packs its elements
    // into shared bytes, where parallel writes would collide.
    side_by_side(joined.size(), [&](std::size_t p) { planned[p] = plan_part(joined[p], pages_number); });
    if (std::find(planned.begin(), planned.end(), 0) != planned.end())
        return std::nullopt;
    for (JoinPart& part : joined) {
        // Without a given order the pages simply follow part after part.
        if (!order.empty())
            continue;
        for (std::size_t i = 0; i < part.kids.size(); ++i) {
            kids.push_back(part.kids[i] + part.shift);
            heights.push_back(part.heights[i]);
        }
    }
    // Pages taken from the parts in turns: every page of every part exactly once, and the
    // structure elements in the order of their pages, so that reading order follows the pages.
    std::vector<std::vector<std::vector<std::string>>> elements;
    if (!order.empty()) {
        std::size_t expected = 0;
        for (const JoinPart& part : joined)
            expected += part.kids.size();
        std::vector<std::vector<bool>> seen(joined.size());
        for (std::size_t p = 0; p < joined.size(); ++p)
            seen[p].assign(joined[p].kids.size(), false);
        for (const JoinedPage& page : order) {
            // Refuses a part or page out of range and a page taken twice. With no page taken
            // twice, an equal count below proves that none is missing.
            if (page.part >= joined.size() || page.page >= joined[page.part].kids.size() || seen[page.part][page.page])
                return std::nullopt;
            seen[page.part][page.page] = true;
            const JoinPart& part = joined[page.part];
            kids.push_back(part.kids[page.page] + part.shift);
            heights.push_back(part.heights[page.page]);
        }
        if (kids.size() != expected)
            return std::nullopt;
        if (tree_number) {
            std::vector<std::optional<std::vector<std::vector<std::string>>>> by_part(joined.size());
            side_by_side(joined.size(), [&](std::size_t p) { by_part[p] = elements_by_page(joined[p]); });
            for (auto& by_page : by_part) {
                if (!by_page)
                    return std::nullopt;
                elements.push_back(std::move(*by_page));
            }
        }
    }

    const std::string_view first_text = joined[0].file.text;
    const auto& first_order = joined[0].file.in_file_order;
    if (first_order.empty())
        return std::nullopt;
    // Read before any part's file goes.
    std::optional<std::uint32_t> info_ref;
    // The number alone is kept, because the trailer that needs it is written after the parts are
    // released.
    if (const Value* info = joined[0].file.trailer.get("/Info"); info && info->kind == Value::Kind::Ref)
        info_ref = info->ref;
    // Whatever stands before the first part's first object, its version header included, opens the
    // joined file. It is not empty, as read_file refuses an object at offset 0, so a recorded
    // offset cannot be 0 either.
    FileBytes out(first_text.substr(0, joined[0].file.objects[first_order.front()].offset));
    std::size_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    // The joined file is larger than its parts (renumbered references, dictionaries written
    // again): room for that is only address space until it is written, where growing the file
    // past its room would copy all of it.
    out.reserve(total + total / 2 + 4096);
    std::vector<std::size_t> offsets;
    auto begin_object = [&](std::uint32_t n) {
        // Numbers that are never begun keep 0, which the table below writes as free. The offset is
        // taken before the object's header is written.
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
            // An object takes one of four ways: a text planned earlier, a top structure element
            // given the joined tree as its parent, a stream, or plain renumbering.
            if (const auto it = part.changed.find(n + part.shift); it != part.changed.end()) {
                out += it->second;
            } else if (part.reparented.contains(n + part.shift)) {
                const std::optional<Value> element = parsed_dict(part.file, n);
                if (!element)
                    return std::nullopt;
                out += joined_dict(*element, part.shift, {{"/P", ref_text(tree_number)}});
            } else if (o.stream) {
                // Parsing finds where the dictionary ends. Renumbering stops there, since bytes of
                // stream data may look like "3 0 R" and have to keep their length and content.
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
        if (part.tree_dict) {
            // With a given page order the elements come from elements_by_page instead; collecting
            // them here too would list them twice.
            const Value* k = order.empty() ? part.tree_dict->get("/K") : nullptr;
            if (k) {
                part.tree_kids += " ";
                // An array loses its brackets, so that the parts' lists can be set one after
                // another inside one pair.
                append_renumbered(part.tree_kids,
                                  k->kind == Value::Kind::Array ? k->raw.substr(1, k->raw.size() - 2) : k->raw,
                                  part.shift);
            }
            // Keys are shifted and values renumbered. A number tree must be sorted by key: each
            // part's keys lie above those of the part before, so joining the lists keeps that
            // order.
            for (std::size_t i = 0; part.nums && i < part.nums->items.size(); i += 2) {
                part.parent_entries += " " + std::to_string(*whole_number(part.nums->items[i].raw) + part.key_shift) + " ";
                append_renumbered(part.parent_entries, part.nums->items[i + 1].raw, part.shift);
            }
        }
        // Nothing of the part's own text is read after this.
        part.tree_dict = nullptr;
        part.nums = nullptr;
        // Tells the caller that this part's bytes are no longer needed. Views into them must not
        // be used from here on, which is why both pointers are cleared first.
        if (release)
            release(std::size_t(&part - joined.data()));
    }

    begin_object(pages_number);
    out += "<< /Type /Pages\n   /Kids [";
    for (const std::uint32_t kid : kids)
        out += " " + ref_text(kid);
    // The tree is flat, so the count of its kids is the count of pages.
    out += " ]\n   /Count " + std::to_string(kids.size()) + "\n>>\nendobj\n";

    if (tree_number) {
        begin_object(tree_number);
        out += "<< /Type /StructTreeRoot\n   /ParentTree " + ref_text(parent_tree_number) + "\n   /K [";
        // One of these two loops writes the elements: without an order this one has no turns, and
        // with one the parts' tree_kids are empty.
        for (const JoinedPage& page : order) {
            for (const std::string& element : elements[page.part][page.page])
                out += " " + element;
        }
        for (const JoinPart& part : joined)
            out += part.tree_kids;
        out += " ]\n>>\nendobj\n";
        begin_object(parent_tree_number);
        out += "<< /Nums [";
        for (const JoinPart& part : joined)
            out += part.parent_entries;
        out += " ]\n>>\nendobj\n";
    }

    if (outlines_number) {
        std::vector<OutlineNode> nodes;
        std::vector<std::size_t> top;
        std::size_t cursor = 0;
        // Entries of any level are accepted at the top, so an outline that starts at level 2 still
        // has a root item.
        nest_outline(outline, cursor, SIZE_MAX, 0, nodes, top, 0);
        if (cursor != outline.size())
            return std::nullopt;
        // Items get the numbers after the catalog, in the order of the nodes: node 3 is object
        // first_item + 3. `number` has to move past them, as it gives the size of the table.
        const std::uint32_t first_item = number;
        number += std::uint32_t(nodes.size());
        auto item_ref = [&](std::size_t node) { return ref_text(first_item + std::uint32_t(node)); };
        auto links = [&](const std::vector<std::size_t>& children) {
            if (children.empty())
                return std::string();
            // A negative /Count means that an item is shown closed. Its children are closed as
            // well, so the direct ones are all that opening it would reveal.
            return "   /First " + item_ref(children.front()) + "\n   /Last " + item_ref(children.back()) +
                   "\n   /Count -" + std::to_string(children.size()) + "\n";
        };
        begin_object(outlines_number);
        out += "<< /Type /Outlines\n" + links(top) + ">>\nendobj\n";
        for (std::size_t id = 0; id < nodes.size(); ++id) {
            const OutlineNode& node = nodes[id];
            const JoinedOutlineEntry& e = outline[node.entry];
            // The entry's page is an index into the joined pages, after any reordering.
            if (e.page >= kids.size())
                return std::nullopt;
            const auto& siblings = node.parent == SIZE_MAX ? top : nodes[node.parent].children;
            // The place among the siblings gives /Prev and /Next; the first item has no /Prev and
            // the last no /Next.
            const std::size_t at = std::size_t(std::find(siblings.begin(), siblings.end(), id) - siblings.begin());
            begin_object(first_item + std::uint32_t(id));
            out += "<< /Title " + text_string(e.title) + "\n   /Parent " +
                   (node.parent == SIZE_MAX ? ref_text(outlines_number) : item_ref(node.parent)) + "\n";
            if (at > 0)
                out += "   /Prev " + item_ref(siblings[at - 1]) + "\n";
            if (at + 1 < siblings.size())
                out += "   /Next " + item_ref(siblings[at + 1]) + "\n";
            out += links(node.children);
            // Entry positions count downwards from the top of the page and PDF's y upwards from
            // the bottom: y 100 on a page 842 high becomes 742. The final 0 leaves the reader's
            // zoom as it is.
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
    // Numbers at the end that were not begun would otherwise have no offset to read in the loop
    // below.
    offsets.resize(number, 0);
    out += "xref\n0 " + std::to_string(number) + "\n";
    char entry[48];
    for (std::uint32_t n = 0; n < number; ++n) {
        // Each entry must be exactly 20 bytes, which the space before the line end completes.
        // Dropped objects and gaps in the parts' numbering become free entries, and object 0 is
        // the head of the free list with generation 65535.
        if (offsets[n] == 0)
            std::snprintf(entry, sizeof entry, "%010u %05u f \n", 0U, n == 0 ? 65535U : 0U);
        else
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
        out += entry;
    }
    // /Size is the highest object number plus one, object 0 included.
    out += "trailer\n<< /Size " + std::to_string(number) + "\n   /Root " + ref_text(catalog_number) + "\n";
    // The copied /Info object has the first part's shift, so the reference needs it too.
    if (info_ref)
        out += "   /Info " + ref_text(*info_ref + joined[0].shift) + "\n";
    // A reader starts from this offset, which must be that of the word "xref", as taken before the
    // table was written.
    out += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return std::move(out).take();
}

}
