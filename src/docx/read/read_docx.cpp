#include "docx/read/read_docx.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/props/prop_values.h"
#include "doc/props/wordml_names.h"
#include "docx/package/embedded_fonts.h"
#include "docx/package/encryption.h"
#include "docx/read/read_bibliography.h"
#include "docx/read/read_blocks.h"
#include "docx/read/read_budget.h"
#include "docx/read/read_context.h"
#include "docx/read/read_docprops.h"
#include "docx/read/read_fixups.h"
#include "docx/read/read_fonts.h"
#include "docx/read/read_main_part.h"
#include "docx/read/read_parts.h"
#include "docx/read/read_passthrough.h"
#include "docx/read/read_revisions.h"
#include "docx/read/read_settings.h"
#include "docx/read/read_values.h"
#include "docx/warnings.h"
#include "docx/xml.h"

#include <algorithm>
#include <map>
#include <set>

namespace calvera::docx {

namespace {

constexpr std::string_view kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kCommentsExtended = "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
constexpr std::string_view kCommentsIds = "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds";
constexpr std::string_view kCommentsExtensible =
    "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible";

// A main part this long keeps its tree whole while the body is read and leaves it to be freed
// beside the steps after the body: the walks that free it element by element cost the reader a
// sixth of its time, against the tree's texts held a little longer.
constexpr std::size_t kReleaseAsideBytes = std::size_t{1} << 20;

std::string_view without_leading_slashes(std::string_view name)
{
    while (name.starts_with('/'))
        name.remove_prefix(1);
    return name;
}

std::string rel_type(std::string_view word) { return std::string(kRelBase) + std::string(word); }

const Relationship* find_rel(std::span<const Relationship> rels, std::string_view type)
{
    for (const auto& rel : rels)
        if (rel_type_matches(rel.rel_type, type))
            return rel.external ? nullptr : &rel;
    return nullptr;
}

struct RelatedPart {
    std::string name;
    XmlNode root;
};

// The first relationship of the type, read and parsed. Nothing when it is missing or external;
// the parser's error when it does not parse.
// A story part (`story`) is handed to the parser when nothing reads it again.
[[nodiscard]] Result<std::optional<RelatedPart>> related_part(ReaderContext& ctx, std::span<const Relationship> rels,
                                                              std::string_view word, bool story = false)
{
    const Relationship* rel = find_rel(rels, word.starts_with("http") ? std::string(word) : rel_type(word));
    if (!rel)
        return std::optional<RelatedPart>();
    Result<XmlNode> root = XmlNode{};
    if (story) {
        base::Bytes bytes = take_story_part(ctx, rel->target);
        if (!bytes)
            return std::optional<RelatedPart>();
        root = parse_part_xml(rel->target, std::move(bytes));
    } else {
        const base::Bytes* bytes = read_part_bytes(ctx.package, rel->target);
        if (!bytes)
            return std::optional<RelatedPart>();
        root = parse_part_xml(rel->target, std::span<const std::uint8_t>((*bytes)->data(), (*bytes)->size()));
    }
    if (!root)
        return tl::make_unexpected(root.error());
    return std::optional<RelatedPart>(RelatedPart{rel->target, std::move(*root)});
}

// `owned`, when given, is the package itself, handed over: the main part leaves it to be parsed,
// so that its bytes are freed as soon as its tree is read.
[[nodiscard]] Result<doc::Document> read_parts_within_budget(const PartTable& package, PartTable* owned);
[[nodiscard]] Result<doc::Document> read_document_parts(const PartTable& package, PartTable* owned);
// The part's handle, out of the table when the table is `owned`; null when there is no such part.
base::Bytes take_part(const PartTable& package, PartTable* owned, std::string_view name);

void warn_unreadable(std::string_view label, const DocxError& error)
{
    warn(kReadLogTarget, "docx: ignoring unreadable " + std::string(label) + ": " + error.message());
}

}

namespace {

thread_local CarriedParts t_carried_parts = CarriedParts::Kept;

}

CarriedPartsScope::CarriedPartsScope(CarriedParts parts) : m_outer(t_carried_parts) { t_carried_parts = parts; }

CarriedPartsScope::~CarriedPartsScope() { t_carried_parts = m_outer; }

CarriedParts current_carried_parts() { return t_carried_parts; }

const base::Bytes* read_part_bytes(const PartTable& package, std::string_view name)
{
    return find_part(package, name);
}

base::Bytes take_story_part(ReaderContext& ctx, std::string_view name)
{
    const bool handed_over = ctx.owned && ctx.handedOver.contains(base::to_ascii_lower(without_leading_slashes(name)));
    return take_part(ctx.package, handed_over ? ctx.owned : nullptr, name);
}

Result<doc::Document> read_docx(std::span<const std::uint8_t> bytes)
{
    if (is_encrypted_package(bytes))
        return read_docx_with_password(bytes, std::nullopt);
    return read_plain_docx(bytes);
}

Result<doc::Document> read_docx_with_password(std::span<const std::uint8_t> bytes,
                                              std::optional<std::string_view> password)
{
    if (!is_encrypted_package(bytes))
        return read_plain_docx(bytes);
    // The plaintext lives in wiped memory only: SecretBytes clears its whole allocation when the
    // read ends, whether it succeeded or not.
    const SecretBytes plain = TRY(decrypt_package(bytes, password));
    return read_plain_docx(plain.span());
}

Result<doc::Document> read_plain_docx(std::span<const std::uint8_t> bytes)
{
    std::vector<UnreadableEntry> unreadable;
    // Parts are inflated as the steps ask for them; a part no step reads (an embedded font or a
    // picture the model only carries) is still bounded by what its header declares.
    auto package = TRY(open_package_on_demand(bytes, {}, &unreadable));
    auto read = read_document_parts(package, &package);
    // A part that crossed a bound when it was inflated ends the read as it would have at open.
    if (auto failure = deferred_failure(package))
        return tl::make_unexpected(std::move(*failure));
    // The main part was in the package but could not be inflated: that is damage, not absence.
    if (!read && read.error().kind() == DocxErrorKind::MissingPart) {
        for (const auto& entry : unreadable)
            if (base::equals_ignore_ascii_case(entry.name, read.error().detail()))
                return tl::make_unexpected(DocxError::zip("part " + entry.name + " is damaged: " + entry.why));
    }
    return read;
}

Result<doc::Document> read_document_parts(const PartTable& package) { return read_document_parts(package, nullptr); }

namespace {

Result<doc::Document> read_document_parts(const PartTable& package, PartTable* owned)
{
    // A read nested in another (an embedded package) shares the budget of the outer one.
    std::optional<ReadBudgetScope> scope;
    if (!current_read_budget())
        scope.emplace();
    auto read = read_parts_within_budget(package, owned);
    if (const ReadBudget* budget = current_read_budget(); budget && budget->exceeded())
        return tl::make_unexpected(DocxError::limit(*budget->exceeded_text()));
    if (read)
        attach_embedded_fonts(*read);
    return read;
}

// The parts that a story reader may take out of the package: those that one relationship alone
// names, so that no other step (a kept part, an embedded object, another story) looks for them
// later. The custom XML folder is searched by name, so nothing in it is taken.
std::set<std::string, std::less<>> parts_named_once(const PartTable& package)
{
    std::map<std::string, std::size_t, std::less<>> named;
    for (const auto& [name, bytes] : package) {
        const std::string lower = base::to_ascii_lower(name);
        if (!lower.ends_with(".rels"))
            continue;
        // "dir/_rels/part.rels" holds the relationships of "dir/part"; "_rels/.rels" the package's.
        const std::size_t folder = lower.rfind("_rels/");
        if (folder == std::string::npos || (folder > 0 && lower[folder - 1] != '/'))
            continue;
        const std::string source =
            name.substr(0, folder) + name.substr(folder + 6, name.size() - folder - 6 - std::string_view(".rels").size());
        for (const Relationship& rel : read_relationships(package, source))
            if (!rel.external)
                ++named[base::to_ascii_lower(without_leading_slashes(rel.target))];
    }
    std::set<std::string, std::less<>> once;
    for (auto& [name, count] : named)
        if (count == 1 && !name.starts_with("customxml/"))
            once.insert(name);
    return once;
}

base::Bytes take_part(const PartTable& package, PartTable* owned, std::string_view name)
{
    // The owned table is the package itself, handed over.
    if (owned)
        return extract_part(*owned, name);
    const base::Bytes* found = read_part_bytes(package, name);
    return found ? *found : nullptr;
}

[[nodiscard]] Result<doc::Document> read_parts_within_budget(const PartTable& package, PartTable* owned)
{
    // Step 1: the main part.
    std::string main_part = "word/document.xml";
    {
        auto package_rels = read_relationships(package, "");
        for (const auto& rel : package_rels) {
            if (!rel_type_matches(rel.rel_type, rel_type("officeDocument")))
                continue;
            if (!rel.external)
                main_part = rel.target;
            break;
        }
    }
    base::Bytes main_bytes = take_part(package, owned, main_part);
    if (!main_bytes)
        return tl::make_unexpected(DocxError::missing_part(main_part));
    auto rels = read_relationships(package, main_part);
    // The raw text is searched before the parse, which lets go of it: a large main part is then not
    // held three times over (raw, parsed, and in the model) at the read's peak.
    std::vector<std::string> unmodelled_ids_in_main = unmodelled_ids_named_in(
        std::string_view(reinterpret_cast<const char*>(main_bytes->data()), main_bytes->size()), rels);
    const std::size_t main_size = main_bytes->size();
    MainPart main_tree = TRY(parse_main_part(main_part, std::move(main_bytes)));
    const XmlNode& root = main_tree.root;
    // A root in no namespace named like the main part's is a main part whose prefix binding was
    // lost (an undeclared prefix): damaged input, not a document of another kind.
    if (root.name == "document")
        return tl::make_unexpected(
            DocxError::xml(main_part + ": the root element's prefix is not bound to a namespace"));
    if (root.name != w::kDocument)
        return tl::make_unexpected(DocxError::not_word("root element is " + root.name));

    // Step 2: a new document without its body.
    doc::Document start = doc::new_document();
    start.body.clear();
    ReaderContext ctx(package, std::move(start));
    ctx.mainPart = main_part;
    ctx.unmodelledIdsInMain = std::move(unmodelled_ids_in_main);
    if (owned) {
        ctx.owned = owned;
        ctx.handedOver = parts_named_once(package);
    }
    ctx.themeFonts[static_cast<std::size_t>(ThemeFont::MajorLatin)] = ctx.doc.settings->majorFont;
    ctx.themeFonts[static_cast<std::size_t>(ThemeFont::MinorLatin)] = ctx.doc.settings->minorFont;

    // Steps 3 to 5: font table, theme and colour mapping, which the property readers resolve through.
    const auto settings_part = related_part_name(rels, "settings");
    if (auto part = related_part_name(rels, "fontTable"))
        read_font_table(ctx, *part);
    if (auto part = related_part_name(rels, "theme"))
        read_theme(ctx, *part);
    if (settings_part)
        read_color_mapping(ctx, *settings_part);

    // Step 6: styles.
    if (auto styles = related_part(ctx, rels, "styles"); !styles)
        warn_unreadable("styles", styles.error());
    else if (*styles)
        read_styles_part(ctx, (*styles)->root);

    // Step 7: numbering.
    if (auto numbering = related_part(ctx, rels, "numbering"); !numbering)
        warn_unreadable("numbering", numbering.error());
    else if (*numbering)
        read_numbering_part(ctx, (*numbering)->root);

    // Steps 8 and 9: settings.
    ctx.doc.settings.make_mut().compatMode = 12;
    if (settings_part)
        read_settings(ctx, *settings_part);
    keep_settings_original(ctx, rels);

    // Steps 10 and 11: notes.
    for (bool foot : {true, false}) {
        auto notes = related_part(ctx, rels, foot ? "footnotes" : "endnotes", true);
        if (!notes) {
            warn_unreadable(foot ? "footnotes" : "endnotes", notes.error());
        } else if (*notes) {
            auto note_rels = read_relationships(package, (*notes)->name);
            read_notes_part(ctx, (*notes)->root, note_rels, foot);
        }
    }

    // Step 12: comments and their threads.
    if (auto comments = related_part(ctx, rels, "comments", true); !comments) {
        warn_unreadable("comments", comments.error());
    } else if (*comments) {
        auto comment_rels = read_relationships(package, (*comments)->name);
        auto extended = related_part(ctx, rels, kCommentsExtended);
        auto ids = related_part(ctx, rels, kCommentsIds);
        auto extensible = related_part(ctx, rels, kCommentsExtensible);
        // Without its side part a comment loses its thread, its durable id or its date: the user is
        // told when one is left out, as for any other part.
        auto root_of = [](const Result<std::optional<RelatedPart>>& part, std::string_view label) -> const XmlNode* {
            if (!part) {
                warn_unreadable(label, part.error());
                return nullptr;
            }
            return *part ? &(*part)->root : nullptr;
        };
        read_comments_part(ctx, (*comments)->root, comment_rels,
                           CommentExtensions{root_of(extended, "comment threads"), root_of(ids, "comment ids"),
                                             root_of(extensible, "comment dates")});
    }

    // Step 13: bibliography sources.
    read_bibliography(ctx, rels);

    // Step 14: background, body and last section.
    if (main_size >= kReleaseAsideBytes && !main_tree.pieces) {
        read_main_story(ctx, main_tree, rels, BodyElements::Kept);
        xml::release_aside(std::move(main_tree.root));
    } else {
        read_main_story(ctx, main_tree, rels);
    }

    // Step 15: document properties.
    read_document_properties(ctx);

    // Step 16: what the model does not represent, kept for saving.
    read_passthrough(ctx, read_relationships(package, ""), rels);

    // Step 17: closing steps.
    close_read(ctx);
    return std::move(ctx.doc);
}

}

}
