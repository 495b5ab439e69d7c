/*
 * Turns the bytes of an OpenDocument text package into a document. The package step checks the
 * type and encryption, then reads the styles, the metadata and the body, in that order, since the
 * body pass looks its styles and pages up in what was read before. The body pass receives XML
 * events and keeps stacks of open containers and tables, which its finish call folds into one list
 * of blocks. The flow builder makes the document from those blocks, and only then are the file's
 * own looks, its tracking switch and its embedded fonts put onto it.
 */
#include "formats/odt/odt_reader.h"

#include "doc/styles/style_sheet.h"
#include "fonts/document_fonts.h"
#include "formats/flow/builder.h"
#include "formats/odt/odt_reader_internal.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace calvera::formats::odt::content {

// The styles, master pages and picture loader are held by reference and must outlive the pass. The
// initial section is copied twice, as the base and as the current section.
ContentPass::ContentPass(const OdtStyles& styles, const MasterPages& masters, PictureLoader& pictures,
                         const doc::SectionProps& initial)
    : m_styles(styles), m_masters(masters), m_pictures(pictures), m_base_section(initial),
      m_current_section(initial)
{
    // The bottom container takes the top-level blocks. at_top_level relies on its being there, as
    // it tests for a size of exactly one.
    m_containers.emplace_back();
}

void ContentPass::on_event(const OdtEvent& event)
{
    switch (event.kind) {
    case OdtEventKind::Start:
        start(event);
        break;
    case OdtEventKind::End:
        end(event);
        break;
    case OdtEventKind::Text:
        text(event.text);
        break;
    }
}

// Ends the pass even where the XML stopped short, so that text read inside unclosed elements is
// kept. It moves the pass's state out, so it is to be called once, after the last event.
OdtReadResult ContentPass::finish(OdtMeta meta)
{
    // This comes first so that a paragraph still open is settled while its container is on the
    // stack.
    finish_paragraph();
    // Folds the innermost container into the one around it until one is left. With A, B and C
    // open, C goes to the end of B and then B to the end of A, which keeps the reading order.
    while (m_containers.size() > 1) {
        auto top = std::move(m_containers.back());
        m_containers.pop_back();
        for (auto& block : top)
            m_containers.back().push_back(std::move(block));
    }
    std::vector<FlowBlock> blocks = m_containers.empty() ? std::vector<FlowBlock>{} : std::move(m_containers[0]);
    // A table still open at the end gives up the rows it had completed and is placed after the
    // other blocks, the outermost first. One with no completed row adds nothing.
    for (OpenTable& table : m_tables) {
        if (table.rows.empty())
            continue;
        FlowTable out;
        out.rows = std::move(table.rows);
        out.rtl = table.rtl;
        blocks.emplace_back(std::move(out));
    }
    OdtReadResult result;
    result.final_section = m_current_section;
    // Nothing follows the last break here, so the section held by the last paragraph becomes the
    // final one; left in place, it would be followed by an empty section. With m_blocks_at_break
    // at 5, a document of 5 blocks takes this path, and one of 6 keeps the paragraph's section.
    if (!blocks.empty() && blocks.size() <= m_blocks_at_break) {
        if (FlowPara* last = blocks.back().para(); last && last->section) {
            result.final_section = std::move(*last->section);
            last->section.reset();
        }
    }
    // The result holds at least one block, an empty paragraph if the body had none.
    if (blocks.empty())
        blocks.emplace_back(FlowPara{});
    result.blocks = std::move(blocks);
    result.meta = std::move(meta);
    result.track_changes = m_track_changes;
    return result;
}

}

namespace calvera::formats::odt {

namespace {

constexpr std::size_t kMaxOdtEmbeddedFonts = 64;
// The limit for each font, 50 MiB, not for the fonts together.
constexpr std::uint64_t kMaxOdtEmbeddedFontBytes = 52'428'800;
constexpr std::string_view kOdtEmbeddedFontsKey = "odt:embedded.fonts";

}

namespace {

using content::ContentPass;
using content::PictureLoader;

// Sorts text by the element that was opened last, compared by its full prefixed name. The text of
// one element may arrive in several events, which is why most fields append.
class MetaHandler final : public OdtEventHandler {
public:
    void on_event(const OdtEvent& event) override
    {
        if (event.kind == OdtEventKind::Start) {
            m_current = std::string(event.name);
            return;
        }
        if (event.kind == OdtEventKind::End) {
            // Any end tag clears the name, so the white space between elements is not added to a
            // field.
            m_current.clear();
            return;
        }
        if (m_current == "dc:title")
            meta.title += event.text;
        else if (m_current == "dc:subject")
            meta.subject += event.text;
        else if (m_current == "meta:initial-creator")
            meta.creator += event.text;
        else if (m_current == "dc:creator") {
            // The last editor stands in for the author only while no creator has been read.
            if (meta.creator.empty())
                meta.creator = std::string(event.text);
        } else if (m_current == "dc:description")
            meta.description += event.text;
        else if (m_current == "meta:creation-date")
            meta.created += event.text;
        else if (m_current == "meta:keyword")
            keywords.emplace_back(event.text);
    }

    OdtMeta meta;
    std::vector<std::string> keywords;

private:
    std::string m_current;
};

// Whether the manifest gives content.xml encryption data: such a body cannot be read.
class ManifestHandler final : public OdtEventHandler {
public:
    void on_event(const OdtEvent& event) override
    {
        // End events need no handling: the next file-entry sets m_in_content anew, and encryption
        // data counts for the file-entry that was opened last.
        if (event.kind != OdtEventKind::Start)
            return;
        const std::string_view local = local_name(event.name);
        if (local == "file-entry") {
            // A path must be longer than the six characters of "Fonts/", which leaves out the
            // entry for the folder itself. Past the limit on their number, further fonts are
            // passed over without an error.
            const auto path = find_attr(event.attrs, "manifest:full-path");
            m_in_content = path && *path == "content.xml";
            // Fonts embedded by the office suites that write them are kept under "Fonts/".
            if (path && path->starts_with("Fonts/") && path->size() > 6 && fonts.size() < kMaxOdtEmbeddedFonts)
                fonts.emplace_back(*path);
        } else if (local == "encryption-data" && m_in_content) {
            encrypted = true;
        }
    }

    bool encrypted = false;
    std::vector<std::string> fonts;

private:
    bool m_in_content = false;
};

}

OdtMeta read_odt_meta(std::span<const std::uint8_t> xml)
{
    MetaHandler handler;
    pump_odt_events(xml, handler);
    OdtMeta meta = std::move(handler.meta);
    // Joined with a comma and a space, which meta_xml splits again when the document is written.
    for (std::size_t i = 0; i < handler.keywords.size(); ++i) {
        if (i > 0)
            meta.keywords += ", ";
        meta.keywords += handler.keywords[i];
    }
    std::string& created = meta.created;
    // A time without a zone is marked as UTC and loses its fraction: 10:00:00.123 becomes
    // 10:00:00Z. One that ends in Z or holds a plus sign stays as it is.
    if (!created.empty() && !created.ends_with('Z') && created.find('+') == std::string::npos) {
        if (const auto dot = created.find('.'); dot != std::string::npos)
            created.resize(dot);
        created += 'Z';
    }
    return meta;
}

tl::expected<OdtReadResult, FormatError> read_odt_package(std::span<const std::uint8_t> bytes)
{
    std::string zip_error;
    const auto archive = OdtArchive::open(bytes, zip_error);
    if (!archive)
        return tl::unexpected(FormatError{fmt::format("ODT: not a valid package ({})", zip_error)});
    // A package without a mimetype entry is accepted, and its content.xml decides.
    if (const auto mimetype = archive->read("mimetype")) {
        const std::string decoded =
            base::utf8::decode_lossy(std::string_view(reinterpret_cast<const char*>(mimetype->data()), mimetype->size()));
        const std::string_view trimmed = base::trim_whitespace(decoded);
        // The type is 39 characters long and is compared as a prefix, so the template type, which
        // continues with "-template", passes too, while a spreadsheet is refused as unsupported.
        if (trimmed.size() < 39 || !trimmed.starts_with("application/vnd.oasis.opendocument.text"))
            return tl::unexpected(FormatError{fmt::format("ODT: not a text document ({})", trimmed),
                                              FormatErrorKind::Unsupported});
    }
    const auto content = archive->read("content.xml");
    if (!content)
        return tl::unexpected(FormatError{"ODT: content.xml is missing"});
    std::vector<std::vector<std::uint8_t>> embedded_fonts;
    if (const auto manifest = archive->read("META-INF/manifest.xml")) {
        ManifestHandler handler;
        pump_odt_events(*manifest, handler);
        // The manifest is read before the body because an encrypted content.xml would not parse as
        // XML.
        if (handler.encrypted)
            return tl::unexpected(
                FormatError{"ODT: this document is protected with a password", FormatErrorKind::Encrypted});
        // A font that is missing or over the limit is skipped, and the document is read without
        // it.
        for (const std::string& path : handler.fonts)
            if (auto font = archive->read(path, kMaxOdtEmbeddedFontBytes))
                embedded_fonts.push_back(std::move(*font));
    }
    OdtStyles styles;
    PageLayouts layouts;
    if (const auto styles_xml = archive->read("styles.xml"))
        layouts = read_odt_styles_and_layouts(styles, *styles_xml);
    const doc::SectionProps initial = layouts.initial ? *layouts.initial : default_page_section();
    OdtMeta meta;
    if (const auto meta_xml = archive->read("meta.xml"))
        meta = read_odt_meta(*meta_xml);

    // content.xml's styles come before its body in every document we know of, so the body is read
    // in the styles' parse; only when a style turns up inside or after the body is it read again.
    std::optional<PictureLoader> pictures(std::in_place, *archive);
    // The pass and the loader sit in optionals so that both can be built again: they hold
    // references, so they cannot be assigned to.
    std::optional<ContentPass> pass(std::in_place, styles, layouts.master_pages, *pictures, initial);
    if (!read_content_styles_beside(styles, *content, *pass)) {
        // The pass goes first because it refers to the loader about to be replaced. The second
        // reading starts with no blocks, an empty picture cache and the whole picture budget, so
        // nothing from the first is counted twice.
        pass.reset();
        pictures.emplace(*archive);
        pass.emplace(styles, layouts.master_pages, *pictures, initial);
        pump_odt_events(*content, *pass);
    }
    OdtReadResult result = pass->finish(std::move(meta));
    result.embedded_fonts = std::move(embedded_fonts);
    // The looks are worked out after the body, when the styles of both parts have been read.
    result.normal_look = chain_look(odt_style_chain(styles, "Standard"));
    for (const auto& [name, style] : styles.styles) {
        if (style.automatic)
            continue;
        const auto kind = content::kind_of_style_name(style.display_name ? *style.display_name : style.name);
        // There are six slots, and level 1 goes to index 0. A deeper heading style has no slot and
        // leaves the looks alone.
        if (!kind || kind->kind != flow::ParaKind::Heading || kind->level < 1 || kind->level > 6)
            continue;
        auto& slot = result.heading_looks[kind->level - 1];
        // Of two styles for one level, the one named exactly so wins over a display name.
        if (!slot || style.name == "Heading_20_" + std::to_string(kind->level))
            slot = chain_look(odt_style_chain(styles, name));
    }
    return result;
}

namespace {

// What a document without a default style sets its text in.
constexpr float kOdfDefaultFontSize = 12;

// The model's style takes the file's look whole: what the file leaves unset is ODF's default, not
// the look the model's style had.
void apply_look(doc::Style& style, const OdtLook& look, bool body_text)
{
    // Font and size are set for complex scripts as well, so both kinds of text look alike. Colour,
    // bold and italic may stay unset, whereas missing spacing and indents become 0 and a missing
    // line height becomes single.
    auto& chr = style.chr;
    chr.font = look.font_family ? doc::OptStr(*look.font_family) : doc::OptStr();
    chr.fontCs = chr.font;
    chr.size = look.font_size;
    chr.sizeCs = look.font_size;
    chr.color = look.color ? std::optional(doc::Color::rgb(*look.color)) : std::nullopt;
    chr.bold = look.bold;
    chr.italic = look.italic;
    auto& para = style.para;
    para.spaceBefore = look.space_before.value_or(0);
    para.spaceAfter = look.space_after.value_or(0);
    para.indentLeft = look.indent_left.value_or(0);
    para.indentRight = look.indent_right.value_or(0);
    para.indentFirst = look.indent_first.value_or(0);
    para.lineSpacing = look.line_spacing.value_or(doc::LineSpacing{doc::LineRule::Multiple, 1});
    // Body text has to end up with a size, so an unset one becomes 12pt. A heading may leave its
    // size unset.
    if (body_text) {
        chr.size = look.font_size.value_or(kOdfDefaultFontSize);
        chr.sizeCs = chr.size;
    }
}

// The model's style of that id, if it has one, takes the look.
void apply_look_to(doc::Document& document, std::string_view id, const OdtLook& look, bool body_text)
{
    const doc::Style* existing = doc::style_by_exact_id(*document.styles, id);
    if (!existing)
        return;
    // The change is made on a copy, because make_mut may detach the shared style sheet that the
    // found pointer leads into. Properties that apply_look does not touch keep the model's values.
    doc::Style style = *existing;
    apply_look(style, look, body_text);
    doc::upsert_style(document.styles.make_mut(), std::move(style));
}

void apply_document_looks(doc::Document& document, const OdtReadResult& result)
{
    apply_look_to(document, "Normal", result.normal_look, true);
    // Index 0 belongs to the style Heading1. A level the file has no style for keeps the model's
    // own heading look.
    for (std::size_t i = 0; i < result.heading_looks.size(); ++i) {
        if (result.heading_looks[i])
            apply_look_to(document, "Heading" + std::to_string(i + 1), *result.heading_looks[i], false);
    }
}

}

// The builder must run before the looks are applied, because they go into the style sheet of the
// document it makes.
tl::expected<doc::Document, FormatError> read_odt(std::span<const std::uint8_t> bytes)
{
    auto read = read_odt_package(bytes);
    if (!read)
        return tl::unexpected(std::move(read.error()));
    OdtReadResult& result = *read;
    flow::FlowDoc flow;
    flow.blocks = std::move(result.blocks);
    flow.title = std::move(result.meta.title);
    flow.author = std::move(result.meta.creator);
    flow.subject = std::move(result.meta.subject);
    flow.keywords = std::move(result.meta.keywords);
    flow.description = std::move(result.meta.description);
    flow.created = std::move(result.meta.created);
    // The final section, not a default page, so that tables are laid on the document's own text width.
    doc::Document document = flow::blocks_to_document(flow, result.final_section);
    document.lastSection = result.final_section;
    apply_document_looks(document, result);
    // A file that says nothing about tracking leaves the document's default in place.
    if (result.track_changes)
        document.settings.make_mut().trackChanges = *result.track_changes;
    // The fonts are tied to a kept part of this document's own, which no writer writes out.
    if (auto fonts = fonts::DocumentFonts::create(result.embedded_fonts)) {
        // The marker only gives the part some bytes to hold. The fonts are attached to the handle
        // before it is moved into the document, since the local one is empty afterwards.
        const std::string_view marker = "embedded fonts";
        base::Bytes tie = base::make_bytes({marker.begin(), marker.end()});
        fonts::attach_document_fonts(tie, std::move(fonts));
        document.passthrough.make_mut().insert_or_assign(std::string(kOdtEmbeddedFontsKey), std::move(tie));
    }
    return document;
}

}
