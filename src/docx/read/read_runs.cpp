#include "docx/read/read_blocks.h"

#include "base/utf8.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_blocks_internal.h"
#include "docx/read/read_props.h"
#include "docx/read/read_revisions.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace calvera::docx {

using namespace blocks_detail;

void ContentBuilder::append_text(std::string_view bytes, const doc::CharProps& props)
{
    text += bytes;
    extend_runs(bytes.size(), props);
}

void ContentBuilder::append_sanitized_text(std::string_view raw, const doc::CharProps& props)
{
    const std::size_t before = text.size();
    append_sanitized_flat_text(text, raw);
    extend_runs(text.size() - before, props);
}

void ContentBuilder::extend_runs(std::uint64_t len, const doc::CharProps& props)
{
    if (len == 0)
        return;
    if (!runs.empty() && (&*runs.back().props == &props || *runs.back().props == props)) {
        runs.back().len += len;
        return;
    }
    // A paragraph holds a few runs: growing from one by doubling would allocate three times for four.
    if (runs.empty())
        runs.reserve(4);
    if (record && &**record == &props)
        runs.push_back(doc::Run{len, *record});
    else
        runs.push_back(doc::Run{len, shared ? shared->share(props) : doc::share_run_props(props)});
}

namespace {

// Whether handing out `record` for `props` gives exactly the record share_run_props would make
// from them. Equality holds +0 and -0 equal, so the signs of the zeros are compared as well; the
// rarely set sub-records are left out rather than compared bit by bit. The float fields are listed
// by hand; the size check below fails when a field is added, so that its zeros are not missed.
static_assert(sizeof(doc::CharProps) == 216, "a new run property: compare its zeros' signs here if it holds floats");

bool same_record(const doc::CharProps& record, const doc::CharProps& props)
{
    if (record.fontSource || record.border || record.textEffects || record.fmtChange)
        return false;
    if (!(record == props))
        return false;
    auto same_sign = [](const std::optional<float>& a, const std::optional<float>& b) {
        return !a || std::signbit(*a) == std::signbit(*b);
    };
    return same_sign(record.size, props.size) && same_sign(record.spacing, props.spacing) &&
           same_sign(record.scale, props.scale) && same_sign(record.position, props.position) &&
           same_sign(record.kern, props.kern) && same_sign(record.sizeCs, props.sizeCs);
}

}

base::Cow<doc::CharProps> RunPropsCache::share(const doc::CharProps& props)
{
    for (const auto& record : m_records)
        if (same_record(*record, props))
            return record;
    base::Cow<doc::CharProps> made = doc::share_run_props(props);
    if (m_records.size() < kSize) {
        m_records.push_back(made);
    } else {
        m_records[m_next] = made;
        m_next = (m_next + 1) % kSize;
    }
    return made;
}

void ContentBuilder::append_object(doc::InlineObject object, const doc::CharProps& props)
{
    objects.push_back(std::move(object));
    append_text(kObjectChar, props);
}

std::string sanitize_flat_text(std::string_view text)
{
    std::string out;
    append_sanitized_flat_text(out, text);
    return out;
}

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

// The end of the stretch from `i` on that stands for itself: printable ASCII and well-formed two-
// and three-byte sequences other than the object character. Those are nearly all of any text, in
// Latin and Arabic scripts alike, so they are copied a stretch at a time; what is left (controls,
// faults, the object character, four-byte sequences) goes through the decoder.
std::size_t kept_stretch_end(std::string_view text, std::size_t i)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    constexpr std::uint64_t kToHigh = 0x6060606060606060u;  // 0x20..0x7F plus this sets the high bit, no carry
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, sizeof word);
            if ((word & kHigh) == 0 && ((word + kToHigh) & kHigh) == kHigh) {
                i += 8;
                continue;
            }
        }
        const unsigned char b0 = s[i];
        if (b0 - 0x20u < 0x60u) {
            ++i;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            if (i + 1 >= n || !is_continuation(s[i + 1]))
                break;
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (i + 2 >= n || !is_continuation(s[i + 1]) || !is_continuation(s[i + 2]))
                break;
            const unsigned char b1 = s[i + 1];
            if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F))
                break;  // overlong, or a surrogate
            if (b0 == 0xEF && b1 == 0xBF && s[i + 2] == 0xBC)
                break;  // U+FFFC is the model's own object character
            i += 3;
        } else {
            break;
        }
    }
    return i;
}

}

void append_sanitized_flat_text(std::string& out, std::string_view text)
{
    // Only into an empty text: reserving the exact size before every append of a paragraph of
    // many pieces would give up the string's doubling and copy the paragraph once per piece.
    if (out.empty())
        out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t plain = kept_stretch_end(text, i);
        if (plain > i) {
            out.append(text, i, plain - i);
            i = plain;
            continue;
        }
        auto d = base::utf8::decode(text, i);
        char32_t c = d.scalar;
        if (c == '\n' || c == '\r')
            out += ' ';
        else if (d.valid && c >= 0x80 && c != 0xFFFC)
            out.append(text, i, d.length);  // a well-formed sequence is its own encoding
        else if (c == '\t' || (c >= 0x20 && c != 0xFFFC))
            base::utf8::append(out, c);
        i += d.length;
    }
}

std::optional<doc::PropChange<doc::CharProps>> read_run_prop_change(ReaderContext& ctx, const XmlNode& parent)
{
    const XmlNode* change = parent.child(w::kRPrChange);
    if (!change)
        return std::nullopt;
    doc::PropChange<doc::CharProps> out;
    if (const XmlNode* old = change->child(w::kRPr))
        out.old = read_props(ctx, *old);
    out.rev = intern_docx_revision(ctx, doc::RevisionKind::Format, *change);
    return out;
}

namespace {

// The key of an element lists its children in order: each child's name and count of attributes,
// then each attribute's name, the length of its value and the value. A name is written as the
// address of its kept text, which no other name shares: eight bytes in one store, compared in one
// load. Elements that name anything with a name of its own (hostile input past the bound on kept
// names) take no part, so no address in a key is ever that of a text that may go away.
constexpr std::size_t kNameBytes = sizeof(const std::string*);
constexpr std::size_t kMaxKeyCount = 255;  // attribute counts and value lengths take a byte each

void put_key_name(char*& out, const XmlName& name)
{
    const std::string* text = &name.str();
    std::memcpy(out, &text, kNameBytes);
    out += kNameBytes;
}

// False when a child has content of its own, a name is not kept, or the key grows past `limit`.
bool write_props_key(const XmlNode& rpr, std::string& key, std::size_t limit)
{
    // Measured first, so that the text is written in one pass without a check per piece.
    std::size_t size = 0;
    for (const XmlChild& child : rpr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        if (!el->children.empty() || !el->name.same_kept(el->name) || el->attrs.size() > kMaxKeyCount)
            return false;
        size += kNameBytes + 1;
        for (const auto& [name, value] : el->attrs) {
            if (!name.same_kept(name) || value.size() > kMaxKeyCount)
                return false;
            size += kNameBytes + 1 + value.size();
        }
    }
    if (size > limit)
        return false;
    key.resize(size);
    char* out = key.data();
    for (const XmlChild& child : rpr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        put_key_name(out, el->name);
        *out++ = static_cast<char>(el->attrs.size());
        for (const auto& [name, value] : el->attrs) {
            put_key_name(out, name);
            *out++ = static_cast<char>(value.size());
            std::memcpy(out, value.data(), value.size());
            out += value.size();
        }
    }
    return true;
}

// Values are a few bytes long: a loop costs less than the call.
bool same_bytes(const char* a, const char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether the element's children give the key, in the form write_props_key writes, without writing
// it: most elements match a key already kept, and comparing stops at the first difference. A name
// of its own never matches, as no key holds its address.
bool matches_props_key(const XmlNode& rpr, std::string_view key)
{
    const char* at = key.data();
    const char* const end = at + key.size();
    // A name and the count byte after it.
    auto take = [&](const XmlName& name, std::size_t count) {
        if (static_cast<std::size_t>(end - at) < kNameBytes + 1)
            return false;
        const std::string* written;
        std::memcpy(&written, at, kNameBytes);
        if (written != &name.str() || static_cast<unsigned char>(at[kNameBytes]) != count)
            return false;
        at += kNameBytes + 1;
        return true;
    };
    for (const XmlChild& child : rpr.children) {
        const XmlNode* el = child.element();
        if (!el)
            continue;
        if (!el->children.empty() || !take(el->name, el->attrs.size()))
            return false;
        for (const auto& [name, value] : el->attrs) {
            if (!take(name, value.size()) || static_cast<std::size_t>(end - at) < value.size() ||
                !same_bytes(at, value.data(), value.size()))
                return false;
            at += value.size();
        }
    }
    return at == end;
}

}

template <typename Value, typename Shared>
typename PropsReadCache<Value, Shared>::Entry* PropsReadCache<Value, Shared>::find(const ReaderContext& ctx,
                                                                                 const XmlNode& element, Reader reader)
{
    for (Entry& entry : m_entries)
        if (matches_props_key(element, entry.key))
            return &entry;
    if (!write_props_key(element, m_key, kMaxKey))
        return nullptr;
    Entry made{m_key, reader(ctx, element), {}};
    if (m_entries.size() < kSize) {
        m_entries.push_back(std::move(made));
        return &m_entries.back();
    }
    Entry& replaced = m_entries[m_next];
    replaced = std::move(made);
    m_next = (m_next + 1) % kSize;
    return &replaced;
}

template class PropsReadCache<doc::CharProps, RunPropsShared>;
template class PropsReadCache<ParaAndMark, ParaPropsShared>;

namespace {

using RunPropsEntry = PropsReadCache<doc::CharProps, RunPropsShared>::Entry;

void settle_run_entry(ReaderContext& ctx, RunPropsEntry& entry, const XmlNode& rpr)
{
    if (entry.shared.settled)
        return;
    entry.shared.settled = true;
    entry.shared.hasChange = rpr.child(w::kRPrChange) != nullptr;
    const doc::CharProps& value = entry.value;
    if (!entry.shared.hasChange && !value.link && !value.ins && !value.del && !value.fmtChange)
        entry.shared.record = ctx.runProps.share(value);
}

// The run's properties as its element and what it inherits give them; `entry` is the element's
// cached reading, null when it takes no part.
doc::CharProps run_props_from(ReaderContext& ctx, RunPropsEntry* entry, const XmlNode& rpr, const InheritedRun& inherited)
{
    doc::CharProps props = entry ? entry->value : read_props(ctx, rpr);
    props.link = inherited.link ? doc::OptStr(*inherited.link) : doc::OptStr();
    props.ins = inherited.ins;
    props.del = inherited.del;
    std::optional<doc::PropChange<doc::CharProps>> change;
    if (!entry || entry->shared.hasChange)
        change = read_run_prop_change(ctx, rpr);
    if (change)
        props.fmtChange = std::move(*change);
    else
        props.fmtChange.reset();
    return props;
}

}

doc::CharProps read_run_props_in_context(ReaderContext& ctx, const XmlNode& rpr, const InheritedRun& inherited)
{
    RunPropsEntry* entry = ctx.runPropsRead.find(ctx, rpr, read_props);
    if (entry)
        settle_run_entry(ctx, *entry, rpr);
    return run_props_from(ctx, entry, rpr, inherited);
}

base::Cow<doc::CharProps> read_run_record(ReaderContext& ctx, const XmlNode& rpr, const InheritedRun& inherited)
{
    RunPropsEntry* entry = ctx.runPropsRead.find(ctx, rpr, read_props);
    if (entry) {
        settle_run_entry(ctx, *entry, rpr);
        if (entry->shared.record && !inherited.link && !inherited.ins && !inherited.del)
            return *entry->shared.record;
    }
    return ctx.runProps.share(run_props_from(ctx, entry, rpr, inherited));
}

}
