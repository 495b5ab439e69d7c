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

template <>
struct Record<doc::TextBody> {
    using T = doc::TextBody;
    static constexpr std::string_view name = "TextBody";
    static constexpr auto fields = json::make_fields(
        field("vert", &T::vert, Presence::Defaulted, Omit::Never),
        field("anchor", &T::anchor, Presence::Defaulted, Omit::Never),
        field("next", &T::next, Presence::Optional, Omit::NullWhenUnset),
        field("inset", &T::inset, Presence::Optional, Omit::NullWhenUnset),
        field("autoFit", &T::autoFit, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Part> {
    using T = doc::Part;
    static constexpr std::string_view name = "Part";
    static constexpr auto fields = json::make_fields(
        field("kind", &T::kind, Presence::Required, Omit::Never),
        field("blocks", &T::blocks, Presence::Required, Omit::Never),
        field("body", &T::body, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::NoteSeparators> {
    using T = doc::NoteSeparators;
    static constexpr std::string_view name = "NoteSeparators";
    static constexpr auto fields = json::make_fields(
        field("separator", &T::separator, Presence::Optional, Omit::NullWhenUnset),
        field("continuationSeparator", &T::continuationSeparator, Presence::Optional, Omit::NullWhenUnset),
        field("continuationNotice", &T::continuationNotice, Presence::Optional, Omit::NullWhenUnset));
};

template <>
struct Record<doc::Watermark> {
    using T = doc::Watermark;
    static constexpr std::string_view name = "Watermark";
    static constexpr auto fields = json::make_fields(
        field("text", &T::text, Presence::Defaulted, Omit::Never),
        field("font", &T::font, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("color", &T::color, Presence::Defaulted, Omit::Never),
        field("diagonal", &T::diagonal, Presence::Defaulted, Omit::Never),
        field("semitransparent", &T::semitransparent, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::PagePicture> {
    using T = doc::PagePicture;
    static constexpr std::string_view name = "PagePicture";
    static constexpr auto fields = json::make_fields(
        field("media", &T::media, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("fill_type", &T::fill_type, Presence::Defaulted, Omit::Never),
        field("title", &T::title, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Zoom> {
    using T = doc::Zoom;
    static constexpr std::string_view name = "Zoom";
    static constexpr auto fields = json::make_fields(
        field("percent", &T::percent, Presence::Required, Omit::Never),
        field("fit", &T::fit, Presence::Optional, Omit::NullWhenUnset));
};

template <>
struct Record<doc::MathProps> {
    using T = doc::MathProps;
    static constexpr std::string_view name = "MathProps";
    static constexpr auto fields = json::make_fields(
        field("brkBin", &T::brkBin, Presence::Defaulted, Omit::Never),
        field("brkBinSub", &T::brkBinSub, Presence::Defaulted, Omit::Never),
        field("wrapIndent", &T::wrapIndent, Presence::Defaulted, Omit::Never),
        field("wrapRight", &T::wrapRight, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Settings> {
    using T = doc::Settings;
    static constexpr std::string_view name = "Settings";
    // Every key has the new-document value as its default; twelve are written only when they
    // differ from it.
    static constexpr auto fields = json::make_fields(
        field("trackChanges", &T::trackChanges, Presence::Defaulted, Omit::Never),
        field("defaultTab", &T::defaultTab, Presence::Defaulted, Omit::Never),
        field("evenOddHeaders", &T::evenOddHeaders, Presence::Defaulted, Omit::Never),
        field("mirrorMargins", &T::mirrorMargins, Presence::Defaulted, Omit::Never),
        field("autoHyphenation", &T::autoHyphenation, Presence::Defaulted, Omit::Never),
        field("hyphenationZone", &T::hyphenationZone, Presence::Defaulted, Omit::Never),
        field("hyphenateCaps", &T::hyphenateCaps, Presence::Defaulted, Omit::Never),
        field("consecutiveHyphenLimit", &T::consecutiveHyphenLimit, Presence::Defaulted, Omit::Never),
        field<doc::RgbTripleCodec>("pageColor", &T::pageColor, Presence::Optional, Omit::NullWhenUnset),
        field("pagePicture", &T::pagePicture, Presence::Optional, Omit::NullWhenUnset),
        field("watermark", &T::watermark, Presence::Optional, Omit::NullWhenUnset),
        field("majorFont", &T::majorFont, Presence::Defaulted, Omit::Never),
        field("minorFont", &T::minorFont, Presence::Defaulted, Omit::Never),
        field<doc::RgbListCodec>("themeColors", &T::themeColors, Presence::Defaulted, Omit::Never),
        field("themeName", &T::themeName, Presence::Defaulted, Omit::Never),
        field("footnoteFormat", &T::footnoteFormat, Presence::Defaulted, Omit::Never),
        field("endnoteFormat", &T::endnoteFormat, Presence::Defaulted, Omit::Never),
        field("footnotePr", &T::footnotePr, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("endnotePr", &T::endnotePr, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("protection", &T::protection, Presence::Optional, Omit::NullWhenUnset),
        field("protectFormatting", &T::protectFormatting, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("protectHash", &T::protectHash, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("compatMode", &T::compatMode, Presence::Defaulted, Omit::Never),
        field("romanFonts", &T::romanFonts, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("sumParagraphSpacing", &T::sumParagraphSpacing, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("allowSpaceOfSameStyleInTable", &T::allowSpaceOfSameStyleInTable, Presence::Defaulted,
              Omit::Never),
        field("gridH", &T::gridH, Presence::Defaulted, Omit::Never),
        field("gridV", &T::gridV, Presence::Defaulted, Omit::Never),
        field("math", &T::math, Presence::Optional, Omit::WhenUnset),
        field("bibStyle", &T::bibStyle, Presence::Optional, Omit::WhenUnset),
        field("attachedTemplate", &T::attachedTemplate, Presence::Optional, Omit::WhenUnset),
        field("linkStyles", &T::linkStyles, Presence::Defaulted, Omit::Never),
        field("zoom", &T::zoom, Presence::Optional, Omit::WhenUnset),
        field("removePersonalInfo", &T::removePersonalInfo, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("removeDateTime", &T::removeDateTime, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

template <>
struct Record<doc::CoreProps> {
    using T = doc::CoreProps;
    static constexpr std::string_view name = "CoreProps";
    static constexpr auto fields = json::make_fields(
        field("title", &T::title, Presence::Defaulted, Omit::Never),
        field("subject", &T::subject, Presence::Defaulted, Omit::Never),
        field("creator", &T::creator, Presence::Defaulted, Omit::Never),
        field("keywords", &T::keywords, Presence::Defaulted, Omit::Never),
        field("description", &T::description, Presence::Defaulted, Omit::Never),
        field("category", &T::category, Presence::Defaulted, Omit::Never),
        field("lastModifiedBy", &T::lastModifiedBy, Presence::Defaulted, Omit::Never),
        field("created", &T::created, Presence::Defaulted, Omit::Never),
        field("modified", &T::modified, Presence::Defaulted, Omit::Never),
        field("revision", &T::revision, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::CustomProp> {
    using T = doc::CustomProp;
    static constexpr std::string_view name = "CustomProp";
    static constexpr auto fields = json::make_fields(
        field("name", &T::name, Presence::Defaulted, Omit::Never),
        field("kind", &T::kind, Presence::Defaulted, Omit::Never),
        field("value", &T::value, Presence::Defaulted, Omit::Never));
};

// No key is required: an absent member takes that of a new document. The note separators are
// left out when none of their stories is set, media and passthrough when they hold nothing.
template <>
struct Record<doc::Document> {
    using T = doc::Document;
    static constexpr std::string_view name = "Document";
    static constexpr auto fields = json::make_fields(
        field("body", &T::body, Presence::Defaulted, Omit::Never),
        field("lastSection", &T::lastSection, Presence::Defaulted, Omit::Never),
        field("parts", &T::parts, Presence::Defaulted, Omit::Never),
        field("styles", &T::styles, Presence::Defaulted, Omit::Never),
        field("numbering", &T::numbering, Presence::Defaulted, Omit::Never),
        field("comments", &T::comments, Presence::Defaulted, Omit::Never),
        field("revisions", &T::revisions, Presence::Defaulted, Omit::Never),
        field("settings", &T::settings, Presence::Defaulted, Omit::Never),
        field("core", &T::core, Presence::Defaulted, Omit::Never),
        field("sources", &T::sources, Presence::Defaulted, Omit::Never),
        field("customProps", &T::customProps, Presence::Defaulted, Omit::Never),
        field("footnoteSeparators", &T::footnoteSeparators, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("endnoteSeparators", &T::endnoteSeparators, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("media", &T::media, Presence::Defaulted, Omit::WhenEmptyOrFalse),
        field("passthrough", &T::passthrough, Presence::Defaulted, Omit::WhenEmptyOrFalse));
};

}

namespace calvera::doc {

static_assert(json::field_count<Settings>() == 35);
static_assert(json::field_count<Document>() == 15);
static_assert(json::field_count<CoreProps>() == 10);
static_assert(sizeof(StoryRef) == 8);

}
