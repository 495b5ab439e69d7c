#pragma once

// The paragraph: the unit of text of the whole model. Its text carries no paragraph mark; every
// inline object stands in it as one U+FFFC, the n-th for entry n of `objects`. Runs give the
// character formatting as consecutive byte spans that cover the text exactly.
//
// Layout caches key on the change stamp, so a change that keeps an old stamp shows stale text on
// screen. The members are therefore read through const accessors only, and every change goes
// through a ParagraphEdit, whose end takes the fresh stamp: apart from the field table, through
// which a reader fills a paragraph it has just made, there is no other way to a mutable member, so
// no change can forget its stamp.

#include "base/box.h"
#include "base/cow.h"
#include "doc/inline_object.h"
#include "doc/model_error.h"
#include "doc/props/props.h"
#include "doc/section.h"
#include "doc/text/segmentation.h"
#include "json/field_table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace calvera::doc {

// One process-wide all-unset record, shared by every run made without properties, so that
// building plain runs allocates nothing.
[[nodiscard]] base::Cow<CharProps> unset_run_props();
// The properties as a run's shared handle; the all-unset record comes back as unset_run_props().
[[nodiscard]] base::Cow<CharProps> share_run_props(const CharProps& props);
// The same for paragraph properties: every paragraph made or left without any shares one record,
// so that a document of millions of plain paragraphs does not hold millions of empty records.
[[nodiscard]] base::Cow<ParaProps> unset_para_props();
[[nodiscard]] base::Cow<ParaProps> share_para_props(const ParaProps& props);

// A run has no start of its own: run i starts where run i - 1 ends, run 0 at byte 0.
struct Run {
    std::uint64_t len = 0;  // bytes of the paragraph's text
    // Shared between runs and copies of the paragraph; change it through make_mut().
    base::Cow<CharProps> props = unset_run_props();

    // By value, field by field: the handle's own test would take one shared record holding a NaN
    // as equal to itself, and such runs must never compare equal.
    friend bool operator==(const Run& a, const Run& b) { return a.len == b.len && *a.props == *b.props; }
};

// Runs are moved whenever a run is inserted, removed or split off, so every byte counts; the
// properties stay behind their handle.
static_assert(sizeof(Run) == 24);

class ParagraphEdit;
class Paragraph;

// A paragraph's inline objects: one pointer while there are none, as in nearly every paragraph.
class ObjectList {
public:
    const std::vector<InlineObject>& items() const;
    // Makes the list when there is none; trim() gives an emptied one back.
    std::vector<InlineObject>& items_mut() { return m_items.ensure(); }
    void trim()
    {
        if (m_items && m_items->empty())
            m_items.reset();
    }

    // Out of line: comparing the objects instantiates the equality of every kind of object.
    friend bool operator==(const ObjectList& a, const ObjectList& b);

private:
    base::Box<std::vector<InlineObject>> m_items;
};

// The JSON form of the list is the list's: an array, left out when empty.
struct ObjectListCodec {
    [[nodiscard]] static json::Result<void> read(json::Reader& r, ObjectList& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const ObjectList& v);
    static bool is_empty(const ObjectList& v) { return v.items().empty(); }
};

namespace detail {
struct RunUpkeep;
}

// Compares text, runs, props, mark, objects and section; never the stamp or auto_direction.
[[nodiscard]] bool paragraph_content_eq(const Paragraph& a, const Paragraph& b);

class Paragraph {
public:
    // An empty paragraph with a fresh stamp. Prefer new_paragraph(); this one exists for readers
    // that fill the members through the field table.
    Paragraph();
    // Out of line: the members' copies, moves and destruction reach the runs' properties, the
    // objects and the section; the model's headers reach nearly every file.
    Paragraph(const Paragraph& other);
    Paragraph(Paragraph&& other) noexcept;
    Paragraph& operator=(const Paragraph& other);
    Paragraph& operator=(Paragraph&& other) noexcept;
    ~Paragraph();

    const std::string& text() const { return m_text; }
    const std::vector<Run>& runs() const { return m_runs; }
    const ParaProps& props() const { return *m_props; }
    // The character properties of the paragraph mark, also those in force in a paragraph without runs.
    const CharProps& mark() const { return *m_mark; }
    const std::vector<InlineObject>& objects() const { return m_objects.items(); }
    // Present when this paragraph ends a section.
    const SectionProps* section() const { return m_section.get(); }
    std::uint64_t stamp() const { return m_stamp; }
    // What automatic direction detection last gave (true: right to left); kept in memory only.
    std::optional<bool> auto_direction() const
    {
        return m_direction_known ? std::optional<bool>(m_direction_rtl != 0) : std::nullopt;
    }

    // The one way to change the paragraph; the stamp is renewed when the edit ends.
    [[nodiscard]] ParagraphEdit edit();

    friend bool operator==(const Paragraph& a, const Paragraph& b) { return paragraph_content_eq(a, b); }

private:
    friend class ParagraphEdit;
    friend class AutoDirectionRef;
    friend struct detail::RunUpkeep;
    friend struct json::Record<Paragraph>;

    std::string m_text;
    std::vector<Run> m_runs;
    // Shared with copies of the paragraph and, while unset, with every other paragraph; an edit
    // that leaves them unset gives the shared record back when it ends.
    base::Cow<ParaProps> m_props = unset_para_props();
    base::Cow<CharProps> m_mark = unset_run_props();
    ObjectList m_objects;
    base::Box<SectionProps> m_section;
    // The stamp and the flags share one word: a counter of 61 bits outlasts any session.
    std::uint64_t m_stamp : 61;
    std::uint64_t m_direction_known : 1 = 0;
    std::uint64_t m_direction_rtl : 1 = 0;
    // Set only by the operations that leave the runs normal (they cover the text, none is empty,
    // no neighbours are equal) and cleared by any other access to the text or the runs. While it
    // holds, an edit renormalises only around the place it changed, which keeps typing into a long
    // paragraph independent of its run count.
    std::uint64_t m_runs_normal : 1 = 0;
};

// What an edit hands out for auto_direction: reads and assigns like the std::optional<bool> it
// stands for, which the paragraph keeps in two bits beside its stamp.
class AutoDirectionRef {
public:
    AutoDirectionRef& operator=(std::optional<bool> value);
    AutoDirectionRef& operator=(const AutoDirectionRef& other) { return *this = std::optional<bool>(other); }
    operator std::optional<bool>() const { return m_paragraph.auto_direction(); }

private:
    friend class ParagraphEdit;
    explicit AutoDirectionRef(Paragraph& paragraph) : m_paragraph(paragraph) {}
    Paragraph& m_paragraph;
};

// A change in progress. Hands out the members for writing and takes the paragraph's fresh stamp
// when it ends, also when nothing was written: open one only for a change.
class ParagraphEdit {
public:
    ~ParagraphEdit();
    ParagraphEdit(const ParagraphEdit&) = delete;
    ParagraphEdit& operator=(const ParagraphEdit&) = delete;

    std::string& text()
    {
        m_paragraph.m_runs_normal = 0;
        return m_paragraph.m_text;
    }
    std::vector<Run>& runs()
    {
        m_paragraph.m_runs_normal = 0;
        return m_paragraph.m_runs;
    }
    // Both copy a shared record on first use; prefer the setters to replace the whole record.
    ParaProps& props() { return m_paragraph.m_props.make_mut(); }
    CharProps& mark() { return m_paragraph.m_mark.make_mut(); }
    void set_props(const ParaProps& props) { m_paragraph.m_props = share_para_props(props); }
    void set_mark(const CharProps& mark) { m_paragraph.m_mark = share_run_props(mark); }
    // The same with a record the caller already holds, for a reader whose paragraphs share a few:
    // each paragraph then costs a handle, not a copy. Give it what share_*_props returned, so that
    // an unset record stays the shared one.
    void set_shared_props(base::Cow<ParaProps> props) { m_paragraph.m_props = std::move(props); }
    void set_shared_mark(base::Cow<CharProps> mark) { m_paragraph.m_mark = std::move(mark); }
    std::vector<InlineObject>& objects() { return m_paragraph.m_objects.items_mut(); }
    base::Box<SectionProps>& section() { return m_paragraph.m_section; }
    AutoDirectionRef auto_direction() { return AutoDirectionRef(m_paragraph); }
    const Paragraph& paragraph() const { return m_paragraph; }

private:
    friend class Paragraph;
    friend struct detail::RunUpkeep;
    explicit ParagraphEdit(Paragraph& paragraph) : m_paragraph(paragraph) {}

    Paragraph& m_paragraph;
};

inline ParagraphEdit Paragraph::edit() { return ParagraphEdit(*this); }

// Documents hold millions of paragraphs; the properties stay behind their shared handles.
static_assert(sizeof(Paragraph) == 112);

// Construction. Both take a fresh stamp and leave auto_direction unset.
[[nodiscard]] Paragraph new_paragraph();
// The text without its U+FFFC characters in one run of `props`, which are also the mark's; no run
// when nothing remains. Invalid UTF-8 comes in with U+FFFD in place of each bad sequence.
[[nodiscard]] Paragraph paragraph_from_text(std::string_view text, const CharProps& props);

// Read-only queries. An offset out of range or inside a character is first cut to the text and
// moved back to the start of its character.

// The properties in force at the offset: at a run boundary those of the run that ends there; the
// first run's at 0; the mark's in a paragraph without runs.
[[nodiscard]] const CharProps& char_props_at(const Paragraph& paragraph, std::uint64_t offset);
// The object whose U+FFFC starts exactly at the offset; null elsewhere, also when the paragraph has
// fewer objects than U+FFFC characters.
[[nodiscard]] const InlineObject* object_at(const Paragraph& paragraph, std::uint64_t offset);
// The same for change, through the edit that will renew the stamp.
[[nodiscard]] InlineObject* object_at_mut(ParagraphEdit& edit, std::uint64_t offset);

// The text with each U+FFFC replaced by its object's visible text (dropped when it has no object).
[[nodiscard]] std::string visible_text(const Paragraph& paragraph);
// As visible_text, with the characters of symbol-font runs mapped to Unicode.
[[nodiscard]] std::string mapped_visible_text(const Paragraph& paragraph);
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // exclusive
};
// As visible_text, leaving out every character whose offset lies in one of the ranges.
[[nodiscard]] std::string visible_text_excluding(const Paragraph& paragraph, std::span<const ByteRange> ranges);

struct TextRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};
// The word at the offset with the U+0020 spaces after it; a lone non-word character otherwise.
[[nodiscard]] TextRange word_range_at(std::string_view text, std::uint64_t offset);
// The sentence around the offset, its trailing spaces included. Terminators are ASCII . ! ?
[[nodiscard]] TextRange sentence_range_at(std::string_view text, std::uint64_t offset);
// Where word-wise caret movement to the left or right lands.
[[nodiscard]] std::uint64_t prev_word_start(std::string_view text, std::uint64_t offset);
[[nodiscard]] std::uint64_t next_word_start(std::string_view text, std::uint64_t offset);

// Editing. Offsets are byte offsets into the text and must lie on a character boundary, the text
// length included; any other offset (past the end or inside a character) fails with
// NotCharBoundary before anything changes. Every change ends with a fresh stamp; an operation that
// changes nothing keeps the old one.

// Inserts the text without its U+FFFC characters, in runs of exactly `props`; returns the bytes
// inserted (0 and no change when nothing remains). Invalid UTF-8 is inserted with U+FFFD in place
// of each bad sequence, since a stray continuation byte would move the character boundaries of
// the text around it.
[[nodiscard]] Result<std::uint64_t> insert_text_in_paragraph(Paragraph& paragraph, std::uint64_t offset,
                                                             std::string_view text, const CharProps& props);
// Inserts the object with its U+FFFC in a run of `props`. On failure the object is dropped.
[[nodiscard]] Result<void> insert_object_in_paragraph(Paragraph& paragraph, std::uint64_t offset,
                                                      InlineObject object, const CharProps& props);
// Deletes the bytes between the two offsets (in either order) with their objects. A deletion of
// the whole text hands its formatting to the mark, which keeps its own revision marks.
[[nodiscard]] Result<void> delete_in_paragraph(Paragraph& paragraph, std::uint64_t a, std::uint64_t b);
// As delete_in_paragraph, keeping the object characters at the listed offsets (content-control
// markers that must survive a range deletion). Callers pass checked offsets: the pieces are
// deleted from the last to the first and the first failure stops there.
[[nodiscard]] Result<void> delete_in_paragraph_keeping(Paragraph& paragraph, std::uint64_t a, std::uint64_t b,
                                                       std::span<const std::uint64_t> keep);
// Calls `edit` once on the properties of every run piece between the two offsets.
using CharPropsEdit = std::function<void(CharProps&)>;
[[nodiscard]] Result<void> apply_char_props(Paragraph& paragraph, std::uint64_t a, std::uint64_t b,
                                            const CharPropsEdit& edit);
// Keeps the text before the offset and returns a new paragraph with the rest, the objects of the
// rest, a copy of the paragraph properties and the section (which moves to the tail).
[[nodiscard]] Result<Paragraph> split_paragraph(Paragraph& paragraph, std::uint64_t offset);
// Joins `other` to the end; its section record, if any, replaces this one's.
void append_paragraph(Paragraph& paragraph, Paragraph other);
// Rebuilds the runs so that they cover the text exactly, with no empty run and no two equal
// neighbours; returns the run count. Renews the stamp only when something changed.
std::size_t normalize_runs(Paragraph& paragraph);
// Inserts a run of `len` bytes at the offset, for text the edit has already put into the text.
void insert_run_at(ParagraphEdit& edit, std::uint64_t offset, std::uint64_t len, const CharProps& props);

namespace detail {
// The number of U+FFFC characters that start before `end`.
[[nodiscard]] std::size_t count_object_chars(std::string_view text, std::size_t end);

// For the paragraph operations only.
struct RunUpkeep {
    static bool known_normal(const Paragraph& paragraph) { return paragraph.m_runs_normal != 0; }
    static void set_known_normal(ParagraphEdit& edit) { edit.m_paragraph.m_runs_normal = 1; }
    static void set_known_normal(Paragraph& paragraph) { paragraph.m_runs_normal = 1; }
};
}

}
