#pragma once

// The state one read of a word-processing package shares between its readers: the document under
// construction, the package, and the tables that let later parts refer to earlier ones (theme
// colours and fonts for properties, style renames, note and comment ids, revisions, bookmarks and
// move ranges). One context lives exactly as long as one call of read_document_parts.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/props/props.h"
#include "doc/props/wordml_names.h"
#include "docx/package/kept_parts.h"
#include "docx/package/package.h"
#include "docx/xml.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace calvera::docx {

inline constexpr std::string_view kReadLogTarget = "scribova_docx::read";
// The graphic items every read may spend on converted charts and diagrams; once used up, further
// ones keep only their markup.
inline constexpr std::size_t kGraphicItemBudget = 2'000'000;

// Theme font slots, in this order.
enum class ThemeFont : std::uint8_t { MajorLatin, MinorLatin, MajorCs, MinorCs, MajorEa, MinorEa };

struct MoveRangeState {
    struct Open {
        std::string id;
        std::string name;
    };
    std::vector<Open> open;
    std::optional<std::string> lastClosed;
};

enum class MoveKind : std::uint8_t { From, To };

struct TextBoxLink {
    std::uint32_t chain = 0;
    std::uint32_t seq = 0;   // place within the chain, 0 first
    std::uint32_t part = 0;  // the story holding the box's text
};

// The run records a read has shared lately, handed out again for equal properties: a document
// formats thousands of runs with a few distinct records, so that most runs then cost a handle
// instead of a copy and its allocation. Only a record equal in every bit is handed out (a zero's
// sign included), so that what is read is exactly what share_run_props would have made.
class RunPropsCache {
public:
    [[nodiscard]] base::Cow<doc::CharProps> share(const doc::CharProps& props);

private:
    static constexpr std::size_t kSize = 8;
    std::vector<base::Cow<doc::CharProps>> m_records;
    std::size_t m_next = 0;  // the entry to replace once all are taken
};

struct ReaderContext;

// A paragraph's properties and the properties of its mark, as a properties element gives them.
struct ParaAndMark {
    doc::ParaProps props;
    doc::CharProps mark;
};

// What the run reader settles once for each run properties element it caches: every element of
// the same text gives the same answers.
struct RunPropsShared {
    bool settled = false;
    bool hasChange = false;  // a w:rPrChange child: its revision is interned anew for every run
    // The value as a shared record, for runs that change nothing of it (no link, no revision).
    std::optional<base::Cow<doc::CharProps>> record;
};

// The same for a paragraph properties element.
struct ParaPropsShared {
    bool settled = false;
    // Both set when the element holds none of the children that the paragraph reader reads for
    // each paragraph (mark revisions, property changes, a numbering change, a section) and names no
    // list that a style must resolve: then every such paragraph takes these two records as they are.
    std::optional<base::Cow<doc::ParaProps>> props;
    std::optional<base::Cow<doc::CharProps>> mark;
};

// The run or paragraph properties elements read lately, by their text, for the run and paragraph
// readers: a document repeats a few formattings on thousands of runs and paragraphs, and reading one
// costs several times what comparing its names and values does. Only elements whose children are
// all childless take part; what they give depends on nothing but their text and the tables read
// before any story. Compiled for the run and the paragraph records alone.
template <typename Value, typename Shared>
class PropsReadCache {
public:
    using Reader = Value (*)(const ReaderContext&, const XmlNode&);
    struct Entry {
        std::string key;
        Value value;
        Shared shared;  // filled in by the caller, once
    };
    // The entry of the element's text, read by `reader` when none matches; null when the element
    // takes no part. The entry stays in place until the next call.
    [[nodiscard]] Entry* find(const ReaderContext& ctx, const XmlNode& element, Reader reader);

private:
    static constexpr std::size_t kSize = 8;
    static constexpr std::size_t kMaxKey = 1024;
    std::vector<Entry> m_entries;
    std::size_t m_next = 0;  // the entry to replace once all are taken
    std::string m_key;       // kept for its capacity
};

// Names the readers look for on every paragraph and run, made once for the read: a search compares
// kept names by identity instead of by text.
struct KeptNames {
    XmlName paragraph{w::kP};
    XmlName paraProps{w::kPPr};
    XmlName run{w::kR};
    XmlName runProps{w::kRPr};
    XmlName text{w::kT};
};

struct ReaderContext {
    ReaderContext(const PartTable& package, doc::Document document) : package(package), doc(std::move(document)) {}

    const PartTable& package;
    doc::Document doc;
    std::string mainPart;
    // The package itself when the read was handed it, with the story parts (lower-cased names)
    // that nothing after their own reader looks at again: those leave the table as they are parsed.
    PartTable* owned = nullptr;
    std::set<std::string, std::less<>> handedOver;
    // The style sheet held more `w:style` elements than are read; the rest were dropped.
    bool stylesCut = false;
    // What unmodelled_ids_named_in found in the main part's raw text.
    std::vector<std::string> unmodelledIdsInMain;

    // Theme and colour-scheme mapping: index 0 text1 ... 11 followedHyperlink, each a theme colour index.
    std::optional<std::array<std::uint8_t, 12>> colorMap;
    std::array<std::string, 6> themeFonts;
    std::vector<doc::Rgb> themeColors;

    // Style ids as written in the package to the ids the model keeps.
    std::map<std::string, std::string, std::less<>> styleIds;
    // Style id to its position in the document's sheet (the first style with that id), for the
    // lookups that paragraphs make while they are read: the sheet's own lookup walks every style,
    // which a long sheet and many paragraphs would turn quadratic. Rebuilt when the sheet's size
    // changes; an entry is trusted only when the style at its position still has that id.
    std::unordered_map<std::string, std::size_t> styleIndex;
    std::size_t styleIndexSize = SIZE_MAX;

    // Notes: "w:id" to part id; the note being read while a notes part is read.
    std::map<std::int64_t, std::uint32_t> footnoteIds;
    std::map<std::int64_t, std::uint32_t> endnoteIds;
    bool readingSeparator = false;
    std::optional<std::pair<doc::NoteKind, std::uint32_t>> currentNote;

    // Comments: "w:id" text to comment id; ids whose range end was met.
    std::map<std::string, std::uint32_t, std::less<>> commentIds;
    std::set<std::uint32_t> commentEndsSeen;
    // Revisions: the complete record to its index in the document's table.
    std::map<std::tuple<std::uint8_t, std::string, std::string, std::optional<std::string>>, std::uint32_t> revisionIndex;

    std::map<std::string, std::string, std::less<>> bookmarks;     // "w:id" to name
    std::map<std::string, std::uint32_t, std::less<>> permissions; // "w:id" to number

    std::array<MoveRangeState, 2> moves;                        // by MoveKind
    std::map<std::string, std::uint8_t, std::less<>> moveNames;  // name to opened/closed bits

    // Header and footer parts already read (part name to story id) and how deep they nest.
    std::map<std::string, std::uint32_t, std::less<>> headerFooterParts;
    std::uint32_t headerFooterDepth = 0;

    // Parts behind embedded objects and other kept content, for the passthrough steps.
    EmbeddedPartStore embedded;

    // Picture parts already stored in the document's media: part name to media name.
    std::map<std::string, std::string, std::less<>> mediaNames;

    // Linked text boxes as the shape reader meets them; the chains are linked once all are known.
    std::vector<TextBoxLink> textBoxLinks;
    // Drawing ids that connectors glue to, and whether any drawing carried an id at all.
    std::set<std::uint32_t> connectorIds;
    bool drawingIdsSeen = false;

    // The first text watermark met in a header or footer, for the settings.
    std::optional<doc::Watermark> watermark;

    // Chart and diagram parts, each parsed once (none when it does not parse); their converted
    // graphics by part, size and kind; and the items all of them may still add to the document.
    std::map<std::string, std::optional<XmlNode>, std::less<>> partXml;
    std::map<std::tuple<std::string, float, float, std::uint8_t>, doc::Shared<doc::Graphic>> graphics;
    std::size_t graphicItemBudget = kGraphicItemBudget;

    // Font names the run reader has made, handed out again to every run naming the same font: a
    // document names a handful of fonts on every one of its runs.
    mutable std::vector<doc::OptStr> fontNames;

    const KeptNames names;
    RunPropsCache runProps;
    // The room the paragraph reader builds a paragraph's text in, kept for its capacity.
    std::string paragraphText;
    PropsReadCache<doc::CharProps, RunPropsShared> runPropsRead;
    PropsReadCache<ParaAndMark, ParaPropsShared> paraPropsRead;
};

// The reading state of one story.
struct ResultPiece {
    std::variant<std::string, doc::InlineObject> value;
    doc::CharProps props;
};

struct SegmentMark {
    std::uint64_t offset = 0;
    std::optional<float> size;
};

struct OpenField {
    std::string instruction;
    std::vector<ResultPiece> pieces;
    std::vector<SegmentMark> marks;
    std::string form;
    doc::CharProps props;
    bool separated = false;
    bool placed = false;
    bool locked = false;
    bool dirty = false;
    bool live = false;

    bool in_instruction() const { return !separated && !placed && !live; }
};

struct StoryState {
    std::vector<OpenField> fields;
    std::uint32_t skippedFields = 0;
    std::vector<doc::InlineObject> pendingMarkers;
    std::uint32_t textBoxDepth = 0;
    bool headerOrFooter = false;
};

// The content of one paragraph under construction.
struct ContentBuilder {
    std::string text;
    std::vector<doc::Run> runs;
    std::vector<doc::InlineObject> objects;
    // Where new runs take their records from; each run gets its own when there is none.
    RunPropsCache* shared = nullptr;
    // The record of the run being read: text given its very value takes it without a comparison.
    const base::Cow<doc::CharProps>* record = nullptr;

    void append_text(std::string_view bytes, const doc::CharProps& props);
    // The text of the file, sanitised straight into the paragraph's (sanitize_flat_text) without
    // a copy of its own: a run can hold most of a part.
    void append_sanitized_text(std::string_view raw, const doc::CharProps& props);
    void append_object(doc::InlineObject object, const doc::CharProps& props);

private:
    void extend_runs(std::uint64_t len, const doc::CharProps& props);
};

// What hyperlinks and change containers hand down to the runs beneath them.
struct InheritedRun {
    std::optional<std::string> link;
    std::optional<std::uint32_t> ins;
    std::optional<std::uint32_t> del;
};

}
