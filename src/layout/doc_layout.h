#pragma once

// The laid-out document: the pages in order with their item lists, the index from body paragraphs
// to the items that show them, and the time the layout took. A DocLayout is a value handed out
// behind a shared, immutable handle; a new layout replaces it as a whole.

#include "base/cow.h"
#include "doc/document.h"
#include "layout/geometry.h"
#include "layout/page_item.h"

#include <cstddef>
#include <compare>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace calvera::layout {

// Largest float / 4: the height an endless page is opened with, until the driver sets it to the
// bottom of its content plus 36.
inline constexpr float kEndlessPageHeight = 8.5070587e37F;

enum class HeaderSetKind : std::uint8_t { Primary, First, Even };

struct LayoutPage {
    // In order: the drawings behind the text (behind_items of them), the page-border rules
    // (border_items), the column separators, then the body, notes and floating content as placed.
    std::vector<PageItem> body;
    std::vector<PageItem> header;
    std::vector<PageItem> footer;
    std::optional<std::uint32_t> header_part;
    std::optional<std::uint32_t> footer_part;
    std::uint64_t section = 0;
    std::uint64_t behind_items = 0;
    std::uint64_t border_items = 0;
    Rect body_rect;  // x = left margin plus gutter, y = body top; at least 18 wide and 36 high
    std::uint64_t first_block = 0;  // the body block that opens the page
    float width = 0;                // paper width, markup_width included
    float height = 0;
    std::uint32_t number = 0;  // as displayed
    float markup_width = 0;    // the comments and changes area at the right edge
    HeaderSetKind header_set = HeaderSetKind::Primary;

    friend bool operator==(const LayoutPage&, const LayoutPage&) = default;
};

// The pages of a layout in order, each behind a shared handle. A layout after an edit shares the
// pages it takes over with the layout before it and with the page driver's record, so keeping all
// three costs a handle per page rather than a copy of every item. The mutable accessors copy a page
// that another holder still shares before handing it out; reading through a const list never does.
class PageList {
    using Handles = std::vector<base::Cow<LayoutPage>>;

public:
    using value_type = LayoutPage;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const LayoutPage&;
    using const_reference = const LayoutPage&;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LayoutPage;
        using difference_type = std::ptrdiff_t;
        using pointer = const LayoutPage*;
        using reference = const LayoutPage&;

        const_iterator() = default;
        explicit const_iterator(Handles::const_iterator at) : m_at(at) {}

        reference operator*() const { return **m_at; }
        pointer operator->() const { return &**m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator& operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--() { --m_at; return *this; }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n) { m_at += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_at -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_at - b.m_at; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.m_at <=> b.m_at; }

    private:
        Handles::const_iterator m_at;
    };
    using iterator = const_iterator;

    PageList() = default;
    explicit PageList(std::size_t count) { resize(count); }

    [[nodiscard]] std::size_t size() const { return m_pages.size(); }
    [[nodiscard]] bool empty() const { return m_pages.empty(); }
    void reserve(std::size_t count) { m_pages.reserve(count); }
    void clear() { m_pages.clear(); }

    const LayoutPage& operator[](std::size_t index) const { return *m_pages[index]; }
    LayoutPage& operator[](std::size_t index) { return m_pages[index].make_mut(); }
    const LayoutPage& at(std::size_t index) const { return *m_pages.at(index); }
    LayoutPage& at(std::size_t index) { return m_pages.at(index).make_mut(); }
    const LayoutPage& front() const { return *m_pages.front(); }
    LayoutPage& front() { return m_pages.front().make_mut(); }
    const LayoutPage& back() const { return *m_pages.back(); }
    LayoutPage& back() { return m_pages.back().make_mut(); }
    const_iterator begin() const { return const_iterator(m_pages.begin()); }
    const_iterator end() const { return const_iterator(m_pages.end()); }

    void push_back(LayoutPage page) { m_pages.emplace_back(std::move(page)); }
    LayoutPage& emplace_back() { return m_pages.emplace_back().make_mut(); }
    void pop_back() { m_pages.pop_back(); }
    void resize(std::size_t count) { m_pages.resize(count); }

    // The page's handle, for sharing it with another list.
    [[nodiscard]] const base::Cow<LayoutPage>& handle(std::size_t index) const { return m_pages[index]; }
    void push_shared(const base::Cow<LayoutPage>& page) { m_pages.push_back(page); }
    void set_shared(std::size_t index, const base::Cow<LayoutPage>& page) { m_pages[index] = page; }
    // Shares the pages of `other` from `from` on.
    void append_shared(const PageList& other, std::size_t from);

    // Pages compare by value; a shared page is equal to itself without a look inside.
    friend bool operator==(const PageList&, const PageList&) = default;

private:
    Handles m_pages;
};

struct ItemRef {
    std::uint64_t page = 0;
    std::uint64_t item = 0;  // position in the page's body list

    friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

// Every LineRun of the pages' body lists, in page and list order under its paragraph; header and
// footer lists are not indexed. Each paragraph's runs are one slice of a flat list, found through
// an open-addressed table of key hashes; a slot is checked against the first run of its slice, so
// the index holds no paths of its own and answers only for the pages it was built from.
class LayoutIndex {
public:
    void build(const PageList& pages);
    // The runs showing the paragraph; empty when no body list shows it.
    [[nodiscard]] std::span<const ItemRef> find(const PageList& pages, const doc::StoryRef& story,
                                                const doc::BlockPath& path) const;
    // The paragraphs indexed.
    [[nodiscard]] std::size_t size() const { return m_paragraphs; }

    friend bool operator==(const LayoutIndex&, const LayoutIndex&) = default;

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;  // 0: free

        friend bool operator==(const Slot&, const Slot&) = default;
    };

    std::vector<Slot> m_slots;  // a power of two long, at most half full
    std::vector<ItemRef> m_refs;
    std::size_t m_paragraphs = 0;
};

struct DocLayout {
    PageList pages;  // page index = position
    LayoutIndex index;
    double layout_ms = 0;    // wall time of the layout; the control channel's "layoutMs"
    std::uint64_t stat = 0;  // 0 as the page driver leaves it

    friend bool operator==(const DocLayout&, const DocLayout&) = default;
};

using SharedDocLayout = std::shared_ptr<const DocLayout>;

// Fills `index` from the pages' body lists.
void build_layout_index(DocLayout& layout);

// An owned copy of an object frame with its page: nothing in it points into the layout.
struct ObjectPlacement {
    std::uint64_t page = 0;
    doc::Pos pos;  // off = the frame's offset
    std::optional<std::uint32_t> text_box;
    Spin transform;
    Rect rect;
    Point anchor;
    doc::WrapKind wrap = doc::WrapKind::Inline;

    friend bool operator==(const ObjectPlacement&, const ObjectPlacement&) = default;
};

// The frame of the object at `pos` on one page: the body list first, then header, then footer,
// each from its last item back, so the frame drawn last wins.
[[nodiscard]] std::optional<ObjectPlacement> find_page_object(const PageList& pages,
                                                              const doc::Pos& pos, std::size_t page);
// The same on any page, the hinted one first, then from page 0 up.
[[nodiscard]] std::optional<ObjectPlacement> find_object_placement(const PageList& pages,
                                                                   const doc::Pos& pos, std::size_t hint);

}
