/*
 * Rewrites a paragraph or character style so that it yields the look of the selection. The
 * selection's effective formatting is layered up from its paragraph style, the run's character
 * style and direct formatting, then compared as JSON trees with what the target style resolves to
 * now. Looks that agree are left as the style had them, so inherited values stay inherited. The
 * new records are complete before the style is written, so one that fails to read back leaves the
 * style as it was. For a paragraph style, the selected paragraphs then take the style and shed
 * direct formatting that matches the new look.
 */
#include "engine/cmd/styles/styles.h"
#include "engine/cmd/styles/styles_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/overlay.h"
#include "doc/props/resolve.h"
#include "doc/paragraph_fields.h"
#include "doc/styles/restyle.h"
#include "doc/story.h"
#include "doc/styles/style_sheet_fields.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/para/para_lists.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_styles.h"
#include "engine/executor.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/reader.h"
#include "json/record_io.h"
#include "jsonform/instances.h"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace calvera::engine {

namespace {

using styles_detail::bad;
using styles_detail::by_exact_id;
using styles_detail::kNormal;
using styles_detail::style_mut;

// Keys that say what a record belongs to or how it was edited, not how it looks: never compared.
constexpr std::array<std::string_view, 5> kCharBookkeeping = {"style", "link", "ins", "del", "fmtChange"};
// Outline level and numbering are skipped along with the revision keys, so updating a style from a
// list paragraph leaves the style's own list and outline settings as they were.
constexpr std::array<std::string_view, 5> kParaBookkeeping = {"style", "outlineLevel", "numbering", "numChange",
                                                              "fmtChange"};

template <std::size_t N>
bool is_bookkeeping(std::string_view key, const std::array<std::string_view, N>& keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

const json::Value* member(const json::Value& object, std::string_view key)
{
    return object.get(key);
}

// The style's own record with every look the selection and the style disagree on taken from the
// selection: a key the selection lacks is removed, keys that agree keep the style's own value.
template <typename Props, std::size_t N>
[[nodiscard]] Result<Props> matched_props(const Props& effective, const Props& resolved, const Props& own,
                                          const std::array<std::string_view, N>& bookkeeping)
{
    // Comparing trees instead of typed records lets one template serve both character and
    // paragraph properties without naming their fields.
    const json::Value effective_json = json::to_tree(effective);
    const json::Value resolved_json = json::to_tree(resolved);
    json::Value own_json = json::to_tree(own);
    if (!own_json.is_object())
        own_json = json::Value::object();
    // A key found on both sides is listed twice. That is harmless: the second visit makes the same
    // comparison and at most sets the same value again.
    std::vector<std::string> keys;
    for (const auto* form : {&effective_json, &resolved_json}) {
        if (const auto* object = form->as_object()) {
            for (const auto& m : *object)
                keys.push_back(m.key);
        }
    }
    for (const auto& key : keys) {
        if (is_bookkeeping(key, bookkeeping))
            continue;
        const auto* wanted = member(effective_json, key);
        const auto* has = member(resolved_json, key);
        // Suppose the selection is bold at size 14 and the style inherits size 14 from its parent.
        // Size is skipped here and stays inherited, and only bold is written into the style's own
        // record.
        if (wanted && has && *wanted == *has)
            continue;
        if (wanted)
            own_json.as_object()->set(key, *wanted);
        else
            own_json.as_object()->erase(key);
    }
    auto read = json::read_tree<Props>(own_json);
    if (!read)
        return tl::make_unexpected(CommandError::failed(read.error().message()));
    return std::move(*read);
}

// The record without every property whose value equals the reference's, bookkeeping kept; the
// record unchanged when what is left does not read back.
template <typename Props, std::size_t N>
Props strip_matching(const Props& props, const Props& reference, const std::array<std::string_view, N>& bookkeeping)
{
    json::Value form = json::to_tree(props);
    const json::Value reference_form = json::to_tree(reference);
    auto* object = form.as_object();
    if (!object)
        return props;
    // Matching keys are gathered first and erased afterwards, because erasing inside the loop
    // would change the object being walked.
    std::vector<std::string> matching;
    for (const auto& m : *object) {
        if (is_bookkeeping(m.key, bookkeeping))
            continue;
        if (const auto* other = member(reference_form, m.key); other && *other == m.value)
            matching.push_back(m.key);
    }
    for (const auto& key : matching)
        object->erase(key);
    auto read = json::read_tree<Props>(form);
    return read ? std::move(*read) : props;
}

doc::CharProps strip_matching_char_props(const doc::CharProps& props, const doc::CharProps& reference)
{
    return strip_matching(props, reference, kCharBookkeeping);
}

// The run whose formatting stands for the selection: the first one ending after the start of a
// selection, the run at a caret, none in an empty paragraph.
const doc::CharProps& selection_run_props(const doc::Paragraph& paragraph, std::uint64_t offset, bool collapsed)
{
    if (!collapsed)
        return run_props_holding(paragraph, offset);
    return paragraph.runs().empty() ? paragraph.mark() : doc::char_props_at(paragraph, offset);
}

// Layers the character formatting of a style and its ancestors onto `chr`, in the order
// `style_chain` gives them. Table and numbering styles in the chain are passed over.
void overlay_chain_chr(const doc::StyleSheet& sheet, std::string_view id, doc::CharProps& chr)
{
    for (const auto* style : doc::style_chain(sheet, id)) {
        if (style->kind == doc::StyleKind::Paragraph || style->kind == doc::StyleKind::Character)
            doc::overlay_char_props(chr, style->chr);
    }
}

}

[[nodiscard]] Result<json::Value> styles_detail::styles_update_to_match(Session& session, const json::Value& params)
{
    const auto [start, end] = selection_range(session.selection);
    const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    // With no paragraph at the start of the selection there is no look to copy, so the command
    // succeeds and changes nothing.
    if (!paragraph)
        return selection_to_json(session);
    const auto& sheet = *session.document.styles;
    std::string target;
    if (const auto given = param_str(params, "style")) {
        const auto* named = doc::style_by_id(sheet, *given);
        if (!named)
            return tl::make_unexpected(bad("no style `" + std::string(*given) + "`"));
        // Keeps the id of the style that was found, not the text that was given, because the later
        // lookups compare ids exactly.
        target = named->id;
    } else {
        target = paragraph->props().style ? std::string(*paragraph->props().style) : std::string(kNormal);
    }
    const auto* style = by_exact_id(session, target);
    if (!style)
        return tl::make_unexpected(bad("no style `" + target + "`"));
    // Past this check, a style that is not a paragraph style is handled as a character style.
    if (style->kind == doc::StyleKind::Table || style->kind == doc::StyleKind::Numbering)
        return tl::make_unexpected(CommandError::failed("`" + target + "` can't be updated to match the selection"));
    const bool paragraph_style = style->kind == doc::StyleKind::Paragraph;

    const std::string para_style_id(doc::paragraph_style_id(paragraph->props()));
    const auto base = doc::apply_style_chain(sheet, para_style_id, sheet.defaultPara, sheet.defaultChr);
    const doc::CharProps& run = selection_run_props(*paragraph, start.off, session.selection.collapsed());
    doc::CharProps effective_chr = base.chr;
    if (run.style)
        overlay_chain_chr(sheet, *run.style, effective_chr);
    doc::CharProps direct_chr = run;
    // The style reference is cleared because the character style's formatting has already been
    // layered in above; only the run's direct formatting is still to be added.
    direct_chr.style = {};
    doc::overlay_char_props(effective_chr, direct_chr);
    doc::ParaProps effective_para = base.para;
    doc::ParaProps direct_para = paragraph->props();
    direct_para.style = {};
    direct_para.numbering.reset();
    direct_para.numChange.reset();
    direct_para.fmtChange.reset();
    doc::overlay_para_props(effective_para, direct_para);

    doc::StyleProps resolved;
    if (paragraph_style) {
        resolved = doc::apply_style_chain(sheet, target, sheet.defaultPara, sheet.defaultChr);
    } else {
        // A character style is measured on top of the selection's own paragraph style. If that
        // paragraph style already gives size 14, a size 14 run shows no difference and the size is
        // not copied into the character style.
        resolved = base;
        overlay_chain_chr(sheet, target, resolved.chr);
    }
    const doc::CharProps new_chr = TRY(matched_props(effective_chr, resolved.chr, style->chr, kCharBookkeeping));
    std::optional<doc::ParaProps> new_para;
    if (paragraph_style)
        new_para = TRY(matched_props(effective_para, resolved.para, style->para, kParaBookkeeping));

    // From here on the style sheet is written. `sheet` and `style` were read through the shared
    // copy and are not used again after this call.
    auto* stored = style_mut(session, target);
    if (!stored)
        return tl::make_unexpected(bad("no such style"));
    stored->chr = new_chr;
    if (new_para)
        stored->para = *new_para;

    if (paragraph_style) {
        for (const auto& path : doc::paragraphs_in_range(session.document, start, end)) {
            auto found = doc::paragraph_mut_at(session.document, start.story, path);
            if (!found)
                return tl::make_unexpected(CommandError::failed(command_error_from_doc(found.error()).text()));
            auto edit = (*found)->edit();
            // Every paragraph is compared with the look taken at the start of the selection. A
            // later paragraph with a different alignment therefore keeps it as direct formatting,
            // while values equal to that look are dropped as redundant.
            doc::ParaProps props = strip_matching(edit.paragraph().props(), effective_para, kParaBookkeeping);
            props.style = base::OptStr(target);
            edit.set_props(props);
            for (auto& r : edit.runs())
                r.props = doc::share_run_props(strip_matching_char_props(*r.props, effective_chr));
            // The paragraph mark carries character formatting of its own, so it is stripped in the
            // same way as the runs.
            edit.set_mark(strip_matching_char_props(edit.paragraph().mark(), effective_chr));
        }
    }
    session.typing_props.reset();
    return selection_to_json(session);
}

}
