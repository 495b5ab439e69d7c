#pragma once

// A whole document in memory: the body, the other stories (parts), the shared records beside them
// and the settings. Copying a Document is cheap by design: the block lists copy only the handles of
// their blocks, and every large member is a Cow, so an undo step or a snapshot costs pointer copies
// plus whatever is changed afterwards. The document keeps no cache, selection or undo state.

#include "base/bytes.h"
#include "base/cow.h"
#include "base/flat_map.h"
#include "base/opt_str.h"
#include "doc/block.h"
#include "doc/lists/number_format.h"
#include "doc/lists/numbering.h"
#include "doc/props/prop_types.h"
#include "doc/review.h"
#include "doc/section.h"
#include "doc/styles/style_sheet.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace calvera::doc {

using base::Cow;
using base::OptStr;

enum class PartKind : std::uint8_t { Header, Footer, Footnote, Endnote, Comment, TextBox };

enum class TextBodyVert : std::uint8_t { Horz, Vert, Vert270, Stacked };
enum class TextBodyAnchor : std::uint8_t { Top, Center, Bottom };

// The body properties of a text-box story; other kinds keep the default, which counts as empty.
struct TextBody {
    TextBodyVert vert = TextBodyVert::Horz;
    TextBodyAnchor anchor = TextBodyAnchor::Top;
    std::optional<std::uint32_t> next;  // the next text box of a linked chain
    // Inner margins in EMU, left, top, right, bottom; none: DrawingML's defaults.
    std::optional<std::array<std::uint32_t, 4>> inset;
    bool autoFit = false;

    bool empty() const { return *this == TextBody{}; }
    friend bool operator==(const TextBody&, const TextBody&) = default;
};

// A story other than the body. Its id is its key in the document's parts and never changes.
struct Part {
    PartKind kind = PartKind::Header;
    BlockList blocks;
    TextBody body;

    friend bool operator==(const Part&, const Part&) = default;
};

// An absent story means the default separator of that kind; a present one may be empty.
struct NoteSeparators {
    std::optional<BlockList> separator;
    std::optional<BlockList> continuationSeparator;
    std::optional<BlockList> continuationNotice;

    bool empty() const { return !separator && !continuationSeparator && !continuationNotice; }
    friend bool operator==(const NoteSeparators&, const NoteSeparators&) = default;
};

struct Watermark {
    std::string text = "DRAFT";
    std::string font = "Aptos";
    Rgb color{0xC0, 0xC0, 0xC0};
    bool diagonal = true;
    bool semitransparent = true;

    friend bool operator==(const Watermark&, const Watermark&) = default;
};

struct PagePicture {
    std::string media;  // a key of the document's media
    std::string fill_type;
    std::string title;

    friend bool operator==(const PagePicture&, const PagePicture&) = default;
};

enum class ZoomFit : std::uint8_t { OnePage, PageWidth, TextWidth };

struct Zoom {
    std::uint32_t percent = 100;
    std::optional<ZoomFit> fit;

    friend bool operator==(const Zoom&, const Zoom&) = default;
};

// Office Math document settings of the same names.
enum class MathBreakBin : std::uint8_t { Before, After, Repeat };
enum class MathBreakBinSub : std::uint8_t { MinusMinus, MinusPlus, PlusMinus };

struct MathProps {
    MathBreakBin brkBin = MathBreakBin::Before;
    MathBreakBinSub brkBinSub = MathBreakBinSub::MinusMinus;
    float wrapIndent = 72;  // points
    bool wrapRight = false;

    friend bool operator==(const MathProps&, const MathProps&) = default;
};

// The theme's twelve colours: dark 1, light 1, dark 2, light 2, accents 1-6, hyperlink, followed
// hyperlink.
inline constexpr std::array<Rgb, 12> kDefaultThemeColors = {{
    {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8},
    {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
    {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D},
}};

// A default-constructed record holds the settings of a new document.
// A list of RGB triples, each in RgbTripleCodec's forms; a list read replaces the default one.
struct RgbListCodec {
    [[nodiscard]] static json::Result<void> read(json::Reader& r, std::vector<Rgb>& out);
    [[nodiscard]] static json::Result<void> write(json::Writer& w, const std::vector<Rgb>& v);
};

struct Settings {
    bool trackChanges = false;
    float defaultTab = 36;  // points
    bool evenOddHeaders = false;
    bool mirrorMargins = false;
    bool autoHyphenation = false;
    float hyphenationZone = 18;  // points
    bool hyphenateCaps = true;
    std::uint32_t consecutiveHyphenLimit = 0;  // 0: no limit
    std::optional<Rgb> pageColor;
    std::optional<PagePicture> pagePicture;
    std::optional<Watermark> watermark;
    std::string majorFont = "Aptos Display";
    std::string minorFont = "Aptos";
    std::vector<Rgb> themeColors{kDefaultThemeColors.begin(), kDefaultThemeColors.end()};
    std::string themeName = "Norvel Calvera";
    NumFormat footnoteFormat = NumFormat::Decimal;
    NumFormat endnoteFormat = NumFormat::LowerRoman;
    NoteProps footnotePr;
    NoteProps endnotePr;
    OptStr protection;  // the kind of protection in force, as the file gave it
    bool protectFormatting = false;
    std::vector<std::pair<std::string, std::string>> protectHash;  // the hash's attributes as given
    std::uint32_t compatMode = 15;
    std::vector<std::string> romanFonts;
    bool sumParagraphSpacing = false;
    bool allowSpaceOfSameStyleInTable = false;
    float gridH = 9;  // points: drawing-grid pitch
    float gridV = 9;
    std::optional<MathProps> math;
    OptStr bibStyle;
    OptStr attachedTemplate;
    bool linkStyles = false;
    std::optional<Zoom> zoom;
    bool removePersonalInfo = false;
    bool removeDateTime = false;

    friend bool operator==(const Settings&, const Settings&) = default;
};

struct CoreProps {
    std::string title;
    std::string subject;
    std::string creator;
    std::string keywords;
    std::string description;
    std::string category;
    std::string lastModifiedBy;
    std::string created;   // date-time text as the file gave it
    std::string modified;  // date-time text as the file gave it
    std::uint32_t revision = 0;

    friend bool operator==(const CoreProps&, const CoreProps&) = default;
};

struct CustomProp {
    std::string name;  // looked up without regard to ASCII case
    std::string kind;  // the DOCX custom-property value type; "lpwstr" for text
    std::string value;

    friend bool operator==(const CustomProp&, const CustomProp&) = default;
};

using PartMap = base::FlatMap<std::uint32_t, Part>;
using CommentMap = base::FlatMap<std::uint32_t, Comment>;
using MediaMap = base::FlatMap<std::string, base::Bytes>;

}

// The document's shared records are made, copied and compared in document.cpp, once: every file
// that copies or compares a document would otherwise compile all of them again.
namespace calvera::base {

extern template class Cow<doc::PartMap>;
extern template class Cow<doc::StyleSheet>;
extern template class Cow<doc::Numbering>;
extern template class Cow<doc::CommentMap>;
extern template class Cow<std::vector<doc::Revision>>;
extern template class Cow<doc::Settings>;
extern template class Cow<doc::CoreProps>;
extern template class Cow<std::vector<doc::Source>>;
extern template class Cow<std::vector<doc::CustomProp>>;
extern template class Cow<doc::MediaMap>;

}

namespace calvera::doc {

struct Document {
    BlockList body;
    SectionProps lastSection;
    Cow<PartMap> parts;  // story ids 1 and above, ascending
    Cow<StyleSheet> styles;
    Cow<Numbering> numbering;
    Cow<CommentMap> comments;
    Cow<std::vector<Revision>> revisions;  // marks refer to a revision by its index here
    Cow<Settings> settings;
    Cow<CoreProps> core;
    Cow<std::vector<Source>> sources;
    Cow<std::vector<CustomProp>> customProps;  // in insertion order
    NoteSeparators footnoteSeparators;
    NoteSeparators endnoteSeparators;
    Cow<MediaMap> media;        // shared, immutable bytes keyed by name
    Cow<MediaMap> passthrough;  // package content the model does not represent, for writers

    // A new, empty document. Nearly every file makes, copies, destroys or compares documents, so
    // these are compiled once, in document.cpp, rather than member by member in each of them.
    Document();
    Document(const Document& other);
    Document(Document&& other) noexcept;
    Document& operator=(const Document& other);
    Document& operator=(Document&& other) noexcept;
    ~Document();

    friend bool operator==(const Document& a, const Document& b);
};

// A story: the body, or a part by id. Part ids are 1 or greater.
struct StoryRef {
    enum class Kind : std::uint8_t { Body, Part };

    Kind kind = Kind::Body;
    std::uint32_t id = 0;  // meaningful for parts only

    static constexpr StoryRef body() { return {}; }
    static constexpr StoryRef part(std::uint32_t id) { return {Kind::Part, id}; }
    constexpr bool is_body() const { return kind == Kind::Body; }
    constexpr bool is_part() const { return kind == Kind::Part; }

    friend constexpr bool operator==(const StoryRef& a, const StoryRef& b)
    {
        return a.kind == b.kind && (a.kind == Kind::Body || a.id == b.id);
    }
};

// "Body" or "Part(7)", as error texts print a story.
[[nodiscard]] std::string story_debug_text(StoryRef story);

// Zero or more (table, row, cell) triples, then the block index in the innermost list; an empty
// path names block 0.
using BlockPath = std::vector<std::uint32_t>;

struct Pos {
    StoryRef story;
    BlockPath path;
    std::uint64_t off = 0;  // byte offset into the paragraph's text, on a character boundary

    friend bool operator==(const Pos&, const Pos&) = default;
};

}

namespace calvera::json {

template <>
struct Enum<doc::PartKind> {
    static constexpr std::array<std::string_view, 6> names = {"header",  "footer",  "footnote",
                                                              "endnote", "comment", "textBox"};
};
template <>
struct Enum<doc::TextBodyVert> {
    static constexpr std::array<std::string_view, 4> names = {"horz", "vert", "vert270", "stacked"};
};
template <>
struct Enum<doc::TextBodyAnchor> {
    static constexpr std::array<std::string_view, 3> names = {"top", "center", "bottom"};
};
template <>
struct Enum<doc::ZoomFit> {
    static constexpr std::array<std::string_view, 3> names = {"onePage", "pageWidth", "textWidth"};
};
template <>
struct Enum<doc::MathBreakBin> {
    static constexpr std::array<std::string_view, 3> names = {"before", "after", "repeat"};
};
template <>
struct Enum<doc::MathBreakBinSub> {
    static constexpr std::array<std::string_view, 3> names = {"minusMinus", "minusPlus", "plusMinus"};
};

}

namespace calvera::doc {

static_assert(sizeof(StoryRef) == 8);

}
