/*
 * Inserts recognised or translated text through insert_fragment and supplies the decoder that text
 * recognition reads pictures with. Recognised text has its line ends normalised, is split into a
 * paragraph per line, goes in as one fragment and then has its directions set again where the
 * paragraphs landed. Translated text goes in as plain text, over the selection or after it.
 * ensure_session_command makes a command known to a session by swapping in a whole new table.
 */
#include "engine/cmd/edit/ocr_text.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/fragment_blocks.h"
#include "doc/story.h"
#include "engine/cmd/edit/fragment_insert.h"
#include "engine/cmd/routines.h"
#include "engine/command_table.h"
#include "engine/params.h"
#include "engine/session.h"
#include "render/picture.h"

#include <memory>

namespace calvera::engine {

namespace {

// One of these two tags goes on every recognised line: the first if it is mostly Arabic, the
// second otherwise, whatever its language.
constexpr std::string_view kArabicLanguage = "ar-SA";
constexpr std::string_view kLatinLanguage = "en-US";

// A CR LF pair and a lone CR each become one LF, so "a\r\nb\rc" comes out as "a\nb\nc". The result
// is never longer than the input, so one reservation is enough.
std::string normalise_line_ends(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The lines are views into the caller's text, which must outlive them. There is one more line than
// there are line feeds: "a\n" gives "a" and an empty line, and empty text gives one empty line.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (true) {
        const auto at = text.find('\n');
        lines.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return lines;
        text.remove_prefix(at + 1);
    }
}

// A picture is selected when the selection holds exactly its object character.
std::optional<doc::Pos> selected_picture_end(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    // The object character takes 3 bytes in UTF-8. Three ASCII letters pass this test as well, so
    // the object lookup below is what decides.
    if (start.story != end.story || start.path != end.path || end.off != start.off + 3)
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (paragraph == nullptr)
        return std::nullopt;
    const doc::InlineObject* object = doc::object_at(*paragraph, start.off);
    if (object == nullptr || !std::holds_alternative<doc::InlineObject::Image>(object->value))
        return std::nullopt;
    return end;
}

doc::Paragraph ocr_paragraph(std::string_view text, bool rtl)
{
    doc::CharProps chars;
    chars.lang = base::OptStr(rtl ? kArabicLanguage : kLatinLanguage);
    doc::Paragraph paragraph = doc::paragraph_from_text(text, chars);
    if (rtl) {
        // The edit ends with this block, before the paragraph is returned.
        auto edit = paragraph.edit();
        edit.props().bidi = true;
    }
    return paragraph;
}

constexpr CommandSpec kOcrTextSpec{"edit.ocrText", "Paste", "Insert › Text", "", "{}", always_available,
                                   ocr_text_handler, true};
constexpr CommandSpec kTranslateTextSpec{"edit.translateText", "Paste", "Editing", "", "{}",
                                         translate_text_available, translate_text_command, true};

}

Result<json::Value> ocr_text_handler(Session& session, const json::Value& params)
{
    const json::Value* given = param_member(params, "text");
    if (given == nullptr || !given->is_string())
        return tl::make_unexpected(CommandError::bad_params("text is required"));
    const std::string_view raw = *given->as_string();
    if (raw.size() > kMaxInsertedTextBytes)
        return tl::make_unexpected(CommandError::failed("OCR text exceeds the insertion limit"));
    // `lines` points into this string, so it must stay unchanged until the last line has been
    // used.
    const std::string text = normalise_line_ends(raw);
    const std::vector<std::string_view> lines = lines_of(text);
    // Blank lines count toward the limit, as each becomes a paragraph. Up to here nothing in the
    // session has changed.
    if (lines.empty() || lines.size() > kMaxOcrParagraphs)
        return tl::make_unexpected(CommandError::failed("OCR paragraph count is invalid"));

    if (param_bool(params, "picture").value_or(false)) {
        // insert_fragment deletes a non-empty selection, so the caret is put after the picture to
        // keep it. If something other than one picture is selected, the flag does nothing and the
        // selection is replaced.
        if (auto after = selected_picture_end(session))
            session.selection = {*after, *after};
    }
    const doc::Pos at = TRY(insertion_point(session));
    const doc::Paragraph* here = doc::paragraph_at(session.document, at.story, at.path);
    // When the paragraph here has text, an empty one goes at the head of the fragment, so that it
    // and not the first recognised line meets that text.
    const bool lead = here != nullptr && !here->text().empty();

    doc::Fragment fragment;
    if (lead)
        fragment.blocks.emplace_back(doc::new_paragraph());
    // Kept in step with `lines`, because the directions are needed again after the insertion.
    std::vector<bool> rtl;
    for (std::string_view line : lines) {
        rtl.push_back(ocr::is_mostly_arabic(line));
        fragment.blocks.emplace_back(ocr_paragraph(line, rtl.back()));
    }
    // Stands between the last recognised line and whatever follows the insertion point.
    fragment.blocks.emplace_back(doc::new_paragraph());
    TRY(insert_fragment(session, std::move(fragment)));

    // The first inserted paragraph may have joined the one at the insertion point and taken its
    // properties, so every one gets its direction again, in its final place.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        doc::BlockPath path = at.path;
        if (path.empty())
            break;
        path.back() += static_cast<std::uint32_t>(i + (lead ? 1 : 0));
        auto paragraph = doc::paragraph_mut_at(session.document, at.story, path);
        if (!paragraph)
            continue;
        auto edit = (*paragraph)->edit();
        // Unset rather than false for other lines, which also clears a direction taken over from
        // the destination.
        edit.props().bidi = rtl[i] ? std::optional<bool>(true) : std::nullopt;
    }
    return json::Value::object({{"paragraphs", static_cast<std::uint64_t>(lines.size())}});
}

AvailabilityReason translate_text_available(const Session&)
{
    return std::nullopt;
}

// Text of whitespace alone is refused, but accepted text goes in untrimmed.
Result<json::Value> translate_text_command(Session& session, const json::Value& params)
{
    const json::Value* given = param_member(params, "text");
    const auto* object = params.as_object();
    const std::optional<std::string_view> text = given != nullptr ? given->as_string() : std::nullopt;
    if (object == nullptr || object->empty() || !text || base::trim_whitespace(*text).empty()
        || text->size() > kMaxInsertedTextBytes)
        return tl::make_unexpected(CommandError::bad_params("translation text is invalid"));
    std::string inserted(*text);
    if (param_bool(params, "insert").value_or(false)) {
        // After the selection, as a paragraph of its own; the selected text stays.
        const doc::Pos end = selection_range(session.selection).second;
        session.selection = {end, end};
        inserted = "\n" + inserted;
    }
    // The position isn't used here, but a failure ends the command before any text is inserted.
    TRY(insertion_point(session));
    TRY(insert_fragment(session, doc::blocks_from_plain_text(inserted)));
    return json::Value::object({{"translated", true}});
}

const CommandSpec& ocr_text_spec()
{
    return kOcrTextSpec;
}

const CommandSpec& translate_text_spec()
{
    return kTranslateTextSpec;
}

void ensure_session_command(Session& session, const CommandSpec& spec)
{
    if (session.commands && command_spec_by_id(*session.commands, spec.id) != nullptr)
        return;
    std::vector<CommandSpec> specs = session.commands ? session.commands->specs : std::vector<CommandSpec>{};
    specs.push_back(spec);
    // The table is shared and constant, so it is replaced and not altered: whoever holds the
    // earlier pointer keeps a complete table whose index still fits its records.
    session.commands = std::make_shared<const CommandTable>(build_command_index(std::move(specs)));
}

ocr::PictureDecoder ocr_picture_decoder()
{
    return [](std::span<const std::uint8_t> bytes, std::uint64_t max_rgba_bytes) -> std::optional<ocr::DecodedRgba> {
        // The request's own bounds judge the sides, so the decoder limits only the pixel bytes.
        auto decoded = render::decode_picture(bytes, {UINT32_MAX, max_rgba_bytes});
        // Any decoding failure becomes an empty result, without its cause.
        if (!decoded)
            return std::nullopt;
        return ocr::DecodedRgba{decoded->width, decoded->height, std::move(decoded->rgba)};
    };
}

}
