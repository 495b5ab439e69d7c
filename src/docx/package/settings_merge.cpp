/*
 * Merges a stored settings part with a newly generated one by cutting and joining their text, so
 * settings the model does not know survive unchanged. scan_settings_children finds the byte range
 * of each direct child of w:settings, and the name tables decide which side supplies each one.
 * merge_settings walks the stored children first, then inserts the generated ones left over at
 * their schema position; merge_compat_mode handles w:compat, where both sides contribute.
 * settings_need_keeping tells whether a stored part holds anything beyond what the model covers.
 * Text that cannot be scanned or joined reliably gives no result instead of a guess.
 */
#include "docx/package/settings_merge.h"

#include "base/utf8.h"
#include "doc/props/wordml_names.h"
#include "docx/xml.h"

#include <algorithm>
#include <array>

namespace calvera::docx {

namespace {

// The children of w:settings in the order of the schema's sequence.
constexpr std::array<std::string_view, 98> kSchemaOrder = {
    w::kWriteProtection,
    w::kView,
    w::kZoom,
    w::kRemovePersonalInformation,
    w::kRemoveDateAndTime,
    w::kDoNotDisplayPageBoundaries,
    w::kDisplayBackgroundShape,
    w::kPrintPostScriptOverText,
    w::kPrintFractionalCharacterWidth,
    w::kPrintFormsData,
    w::kEmbedTrueTypeFonts,
    w::kEmbedSystemFonts,
    w::kSaveSubsetFonts,
    w::kSaveFormsData,
    w::kMirrorMargins,
    w::kAlignBordersAndEdges,
    w::kBordersDoNotSurroundHeader,
    w::kBordersDoNotSurroundFooter,
    w::kGutterAtTop,
    w::kHideSpellingErrors,
    w::kHideGrammaticalErrors,
    w::kActiveWritingStyle,
    w::kProofState,
    w::kFormsDesign,
    w::kAttachedTemplate,
    w::kLinkStyles,
    w::kStylePaneFormatFilter,
    w::kStylePaneSortMethod,
    w::kDocumentType,
    w::kMailMerge,
    w::kRevisionView,
    w::kTrackRevisions,
    w::kDoNotTrackMoves,
    w::kDoNotTrackFormatting,
    w::kDocumentProtection,
    w::kAutoFormatOverride,
    w::kStyleLockTheme,
    w::kStyleLockQFSet,
    w::kDefaultTabStop,
    w::kAutoHyphenation,
    w::kConsecutiveHyphenLimit,
    w::kHyphenationZone,
    w::kDoNotHyphenateCaps,
    w::kShowEnvelope,
    w::kSummaryLength,
    w::kClickAndTypeStyle,
    w::kDefaultTableStyle,
    w::kEvenAndOddHeaders,
    w::kBookFoldRevPrinting,
    w::kBookFoldPrinting,
    w::kBookFoldPrintingSheets,
    w::kDrawingGridHorizontalSpacing,
    w::kDrawingGridVerticalSpacing,
    w::kDisplayHorizontalDrawingGridEvery,
    w::kDisplayVerticalDrawingGridEvery,
    w::kDoNotUseMarginsForDrawingGridOrigin,
    w::kDrawingGridHorizontalOrigin,
    w::kDrawingGridVerticalOrigin,
    w::kDoNotShadeFormData,
    w::kNoPunctuationKerning,
    w::kCharacterSpacingControl,
    w::kPrintTwoOnOne,
    w::kStrictFirstAndLastChars,
    w::kNoLineBreaksAfter,
    w::kNoLineBreaksBefore,
    w::kSavePreviewPicture,
    w::kDoNotValidateAgainstSchema,
    w::kSaveInvalidXml,
    w::kIgnoreMixedContent,
    w::kAlwaysShowPlaceholderText,
    w::kDoNotDemarcateInvalidXml,
    w::kSaveXmlDataOnly,
    w::kUseXSLTWhenSaving,
    w::kSaveThroughXslt,
    w::kShowXMLTags,
    w::kAlwaysMergeEmptyNamespace,
    w::kUpdateFields,
    w::kHdrShapeDefaults,
    w::kFootnotePr,
    w::kEndnotePr,
    w::kCompat,
    w::kDocVars,
    w::kRsids,
    "m:mathPr",
    w::kAttachedSchema,
    w::kThemeFontLang,
    w::kClrSchemeMapping,
    w::kDoNotIncludeSubdocsInStats,
    w::kDoNotAutoCompressPictures,
    w::kForceUpgrade,
    w::kCaptions,
    w::kReadModeInkLockDown,
    w::kSmartTagType,
    "sl:schemaLibrary",
    w::kShapeDefaults,
    w::kDoNotEmbedSmartTags,
    w::kDecimalSymbol,
    w::kListSeparator,
};

// Settings the model represents, which the generated part writes.
constexpr std::array<std::string_view, 18> kReplaced = {
    w::kRemovePersonalInformation,
    w::kRemoveDateAndTime,
    w::kMirrorMargins,
    w::kAttachedTemplate,
    w::kLinkStyles,
    w::kTrackRevisions,
    w::kDocumentProtection,
    w::kDefaultTabStop,
    w::kAutoHyphenation,
    w::kConsecutiveHyphenLimit,
    w::kHyphenationZone,
    w::kDoNotHyphenateCaps,
    w::kEvenAndOddHeaders,
    w::kDrawingGridHorizontalSpacing,
    w::kDrawingGridVerticalSpacing,
    w::kCharacterSpacingControl,
    w::kFootnotePr,
    w::kEndnotePr,
};

// Modelled, but the kept element is richer than what the model gives back.
constexpr std::array<std::string_view, 2> kStoredWins = {w::kDisplayBackgroundShape, "m:mathPr"};

constexpr std::string_view kSettingsName = w::kSettings;
constexpr std::string_view kCompatModeAttr = w::kCompatibilityModeSetting;

// For these names the generated side decides, even by omission: a stored element without a
// generated counterpart is dropped from the merge.
bool is_replaced(std::string_view name)
{
    return std::find(kReplaced.begin(), kReplaced.end(), name) != kReplaced.end();
}

// For these names a stored element is kept as it is; the generated one is used only when the
// stored part has none.
bool is_stored_wins(std::string_view name)
{
    return std::find(kStoredWins.begin(), kStoredWins.end(), name) != kStoredWins.end();
}

// The names a generated child may be inserted under: every modelled name but w:zoom.
bool is_insertable(std::string_view name)
{
    return is_replaced(name) || is_stored_wins(name) || name == w::kCompat;
}

// w:zoom counts as modelled, so it is no reason to keep a stored part, yet merge_settings keeps a
// stored w:zoom and never adds a generated one.
bool is_modelled(std::string_view name)
{
    return is_insertable(name) || name == w::kZoom;
}

// Counts occurrences that do not overlap. The needle must not be empty, or the search would never
// move on.
std::size_t count_of(std::string_view text, std::string_view needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

bool is_name_end(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>';
}

// The view borrows from xml, which must be the same text the child was scanned from, as the
// offsets mean nothing in another.
std::string_view child_text(std::string_view xml, const SettingsChild& child)
{
    return xml.substr(child.start, child.end - child.start);
}

}  // namespace

// A name outside the table gets the table's size, 98, and so ranks after every known one.
std::size_t settings_schema_index(std::string_view name)
{
    const auto it = std::find(kSchemaOrder.begin(), kSchemaOrder.end(), name);
    return static_cast<std::size_t>(it - kSchemaOrder.begin());
}

// Splits the content of w:settings into its direct children, with offsets into xml. No result
// means the structure was not understood; a scan with no children means the element is empty.
std::optional<SettingsScan> scan_settings_children(std::string_view xml)
{
    const std::string open = "<" + std::string(kSettingsName);
    std::size_t at = xml.find(open);
    // The name must end there: "<w:settingsX" is another element.
    while (at != std::string_view::npos && at + open.size() < xml.size() && !is_name_end(xml[at + open.size()]))
        at = xml.find(open, at + 1);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t tag_end = xml.find('>', at);
    // A self-closing w:settings has no content range to merge into, so it is refused like a
    // missing one.
    if (tag_end == std::string_view::npos || xml[tag_end - 1] == '/')
        return std::nullopt;
    SettingsScan scan;
    scan.contentStart = tag_end + 1;
    const std::size_t close = xml.find("</" + std::string(kSettingsName) + ">");
    if (close == std::string_view::npos)
        return std::nullopt;
    scan.contentEnd = close;
    if (scan.contentEnd <= scan.contentStart)
        return scan;

    // Cut at the closing tag but not at the start: no search can run past the content, and
    // positions stay valid offsets into xml.
    const std::string_view content = xml.substr(0, scan.contentEnd);
    std::size_t pos = scan.contentStart;
    // Counts the open elements below w:settings; only the step from 0 to 1 and back makes a child.
    // In "<w:a/><w:b><w:c/></w:b>" the children are w:a at 0 to 6 and w:b at 6 to 23, with w:c
    // just part of w:b's text.
    std::size_t depth = 0;
    SettingsChild open_child;
    while (pos < scan.contentEnd) {
        const std::size_t lt = content.find('<', pos);
        if (lt == std::string_view::npos)
            break;
        const std::string_view rest = content.substr(lt);
        // Comments are skipped whole, because a tag inside one would upset the depth count.
        if (rest.starts_with("<!--")) {
            const std::size_t end = content.find("-->", lt + 4);
            if (end == std::string_view::npos)
                return std::nullopt;
            pos = end + 3;
            continue;
        }
        // CDATA sections and declarations may hold angle brackets that are not tags, so the scan
        // gives up on them.
        if (rest.starts_with("<!"))
            return std::nullopt;
        if (rest.starts_with("<?")) {
            const std::size_t end = content.find("?>", lt + 2);
            if (end == std::string_view::npos)
                return std::nullopt;
            pos = end + 2;
            continue;
        }
        const std::size_t gt = content.find('>', lt);
        if (gt == std::string_view::npos)
            return std::nullopt;
        if (rest.starts_with("</")) {
            // An end tag with nothing open means the nesting is broken.
            if (depth == 0)
                return std::nullopt;
            if (--depth == 0) {
                // The range runs through the end tag's ">", so the child's text is a complete
                // element that can be copied elsewhere.
                open_child.end = gt + 1;
                scan.children.push_back(std::move(open_child));
                open_child = {};
            }
        } else {
            std::size_t name_end = lt + 1;
            while (name_end < gt && !is_name_end(content[name_end]))
                ++name_end;
            const bool self_closing = content[gt - 1] == '/';
            if (depth > 0) {
                if (!self_closing)
                    ++depth;
            } else if (self_closing) {
                scan.children.push_back({std::string(content.substr(lt + 1, name_end - lt - 1)), lt, gt + 1});
            } else {
                // The end stays 0 until the matching end tag fills it in.
                open_child = {std::string(content.substr(lt + 1, name_end - lt - 1)), lt, 0};
                depth = 1;
            }
        }
        pos = gt + 1;
    }
    // A child still open at the closing tag has no usable range, so the whole scan is refused.
    if (depth > 0)
        return std::nullopt;
    return scan;
}

// True when dropping the stored part would lose something the model cannot write back. Text that
// is not UTF-8 or cannot be scanned gives false, as merge_settings would refuse it too.
bool settings_need_keeping(std::string_view bytes)
{
    if (!base::utf8::is_valid(bytes))
        return false;
    const auto scan = scan_settings_children(bytes);
    if (!scan)
        return false;
    for (const SettingsChild& child : scan->children) {
        if (child.name == w::kCompat) {
            const std::string_view text = child_text(bytes, child);
            // One "<w:" is w:compat itself and one more is allowed for the compatibility mode,
            // which the model covers. A w:compat with that setting alone counts 2 of 2 and is no
            // reason to keep; a second setting makes 3 and is. End tags start with "</" and are
            // not counted.
            const std::size_t allowed = 1 + (text.find(kCompatModeAttr) != std::string_view::npos ? 1 : 0);
            if (count_of(text, "<w:") > allowed)
                return true;
        } else if (!is_modelled(child.name)) {
            return true;
        }
    }
    return false;
}

// Puts the generated compatibility-mode tag into the stored w:compat and leaves its other settings
// alone. Without a generated tag the stored text comes back unchanged.
std::optional<std::string> merge_compat_mode(std::string_view stored, std::string_view generated)
{
    const auto generated_tag = find_compat_mode_tag(generated);
    if (!generated_tag)
        return std::string(stored);
    const std::string_view tag = generated.substr(generated_tag->begin, generated_tag->end - generated_tag->begin);
    // A cut inside a multi-byte character would make the joined text invalid UTF-8.
    if (!base::utf8::is_char_boundary(generated, generated_tag->begin) ||
        !base::utf8::is_char_boundary(generated, generated_tag->end))
        return std::nullopt;
    std::string out;
    if (const auto stored_tag = find_compat_mode_tag(stored)) {
        if (!base::utf8::is_char_boundary(stored, stored_tag->begin) ||
            !base::utf8::is_char_boundary(stored, stored_tag->end))
            return std::nullopt;
        out.reserve(stored.size() + tag.size());
        out += stored.substr(0, stored_tag->begin);
        out += tag;
        out += stored.substr(stored_tag->end);
        return out;
    }
    // With no mode tag to replace, the new one goes in as the last child. A self-closing w:compat
    // has no closing tag to insert before, which makes the whole merge fail.
    const std::size_t close = stored.find("</w:compat>");
    if (close == std::string_view::npos)
        return std::nullopt;
    out += stored.substr(0, close);
    out += tag;
    out += stored.substr(close);
    return out;
}

std::optional<std::string> merge_settings(std::string_view stored, std::string_view generated)
{
    if (!base::utf8::is_valid(stored) || !base::utf8::is_valid(generated))
        return std::nullopt;
    const auto old_scan = scan_settings_children(stored);
    const auto new_scan = scan_settings_children(generated);
    if (!old_scan || !new_scan)
        return std::nullopt;
    // Everything through the w:settings start tag is taken from the stored part, including its
    // namespace declarations.
    const std::string_view head = stored.substr(0, old_scan->contentStart);
    for (std::string_view prefix : {"w", "m", "r"}) {
        const std::string qualified = std::string(prefix) + ":";
        const bool used = std::any_of(new_scan->children.begin(), new_scan->children.end(),
                                      [&](const SettingsChild& c) { return c.name.starts_with(qualified); });
        // Generated children are pasted under the stored start tag, so their prefixes must be
        // declared there. A generated "m:mathPr" needs "xmlns:m=" in the head, or the result would
        // not be well-formed for a namespace-aware parser.
        if (used && head.find("xmlns:" + qualified.substr(0, prefix.size()) + "=") == std::string_view::npos)
            return std::nullopt;
    }

    const std::vector<SettingsChild>& fresh = new_scan->children;
    std::vector<bool> taken(fresh.size(), false);
    // Hands out the first unused generated child of that name and marks it, so that none is
    // written twice. The pointer stays valid because the list is not changed afterwards.
    auto take = [&](std::string_view name) -> const SettingsChild* {
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (!taken[i] && fresh[i].name == name) {
                taken[i] = true;
                return &fresh[i];
            }
        }
        return nullptr;
    };

    // The name borrows from the two scans, which outlive the list; the text is owned, since a
    // merged w:compat exists in neither input.
    struct Entry {
        std::string_view name;
        std::string text;
    };
    std::vector<Entry> merged;
    for (const SettingsChild& child : old_scan->children) {
        const std::string_view text = child_text(stored, child);
        if (is_replaced(child.name)) {
            // The replacement takes the stored element's place. If the generated part has no
            // w:trackRevisions, a stored one disappears here, which is how a setting that was
            // switched off stays off.
            if (const SettingsChild* replacement = take(child.name))
                merged.push_back({child.name, std::string(child_text(generated, *replacement))});
        } else if (is_stored_wins(child.name)) {
            (void)take(child.name);
            // The generated counterpart has been marked as used, so the loop below does not add a
            // second copy.
            merged.push_back({child.name, std::string(text)});
        } else if (child.name == w::kCompat) {
            if (const SettingsChild* replacement = take(child.name)) {
                auto compat = merge_compat_mode(text, child_text(generated, *replacement));
                if (!compat)
                    return std::nullopt;
                merged.push_back({child.name, std::move(*compat)});
            } else {
                merged.push_back({child.name, std::string(text)});
            }
        } else if (text.find("r:id=") == std::string_view::npos) {
            // A relationship id would point into the old package's relationships, which are gone.
            merged.push_back({child.name, std::string(text)});
        }
    }

    // Adds what the stored part lacked. The filter keeps out a generated w:zoom and any name
    // outside the tables.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (taken[i] || !is_insertable(fresh[i].name))
            continue;
        const std::size_t index = settings_schema_index(fresh[i].name);
        // Inserts before the first entry that ranks later. With w:view, w:zoom and
        // w:displayBackgroundShape present (1, 2 and 6), w:removePersonalInformation (3) goes
        // before the last. Stored entries are not sorted again, and equal names keep their order.
        auto at = std::find_if(merged.begin(), merged.end(),
                               [&](const Entry& e) { return settings_schema_index(e.name) > index; });
        merged.insert(at, Entry{fresh[i].name, std::string(child_text(generated, fresh[i]))});
    }

    // Only the children's own text is joined, so white space and comments that stood between
    // stored children are not carried over.
    std::string out;
    out.reserve(stored.size() + 256);
    out += head;
    for (const Entry& entry : merged)
        out += entry.text;
    // The stored closing tag and whatever follows it complete the document.
    out += stored.substr(old_scan->contentEnd);
    return out;
}

}
