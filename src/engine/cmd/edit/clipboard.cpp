/*
 * Copies and cuts the selection into the session's clipboard, turns that clipboard or contents
 * given as parameters back into a fragment to insert, and keeps a ring of recent copies.
 * copy_selection fills the clipboard's fragment, text and HTML, while the RTF and model forms are
 * built from the fragment only when asked for. An ordinary paste asks paste_source for one
 * fragment, chosen by a fixed preference, and hands it to insert_fragment. Paste Special instead
 * tests which formats are at hand and pastes the one named. The command tables at the end bind the
 * functions to ids, availability tests and traits.
 */
#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/insert/pictures.h"

#include "base/base64.h"
#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/edit/fragment.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/edit/fragment_insert.h"
#include "engine/cmd/edit/select.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "formats/flow/pictures.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_writer.h"
#include "formats/rtf/rtf_reader.h"
#include "formats/rtf/rtf_writer.h"
#include "json/writer.h"
#include "jsonform/document_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace calvera::engine {

namespace utf8 = base::utf8;

namespace {

// The two kinds of paste use this limit of 16,777,216 bytes differently: an ordinary paste passes
// over a larger HTML or RTF form and tries the next one, while Paste Special refuses it with an
// error. A form of exactly this size is still taken.
constexpr std::size_t kTextParamLimit = 16ULL << 20;
// Our own form carries pictures inline as Base64, so it may be as large as a picture paste.
constexpr std::size_t kModelParamLimit = 96ULL << 20;
// Measured on the Base64 text, not on the decoded picture: 96 MiB of Base64 holds about 72 MiB of
// picture bytes.
constexpr std::size_t kPictureParamLimit = 96ULL << 20;
// Counts Unicode scalars, the single spaces between words included; the ellipsis that marks a cut
// preview comes on top.
constexpr std::size_t kPreviewChars = 120;
// U+FFFC in UTF-8, which stands for an object in copied text. clipboard_items_json counts these,
// and clipboard_preview treats them as spaces.
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
constexpr std::string_view kEmpty = "the clipboard is empty";

// Stops at the largest 64-bit value instead of wrapping, so that a huge size estimate can't come
// out small and slip under a limit.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    // The test subtracts from the maximum because a + b itself could already have wrapped.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b)
{
    // The check for zero must come first, as it guards the division.
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max()
                                                                       : a * b;
}

// The blocks in a document that keeps the source's styles, lists, notes and pictures, so that the
// text and HTML forms show list labels, note texts and pictures as the document does.
doc::Document document_for_copy(const doc::Document& source, const doc::Fragment& fragment)
{
    doc::Document out = doc::document_from_blocks(fragment.blocks);
    out.styles = source.styles;
    out.numbering = source.numbering;
    out.parts = source.parts;
    out.revisions = source.revisions;
    out.media = source.media;
    out.lastSection = source.lastSection;
    return out;
}

// paste_source and clipboard_payload compare this with a given text to tell whether that text came
// from the clipboard's own fragment.
std::string fragment_copy_text(const doc::Fragment& fragment)
{
    return doc::story_plain_text(doc::document_from_blocks(fragment.blocks), doc::StoryRef{},
                                 doc::PlainTextMode::MappedSymbols);
}

// Only a CR directly before an LF is dropped, and a lone CR stays: "a\r\nb\rc" becomes "a\nb\rc".
std::string crlf_to_lf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

// Paragraph breaks as the insertion path takes them: CR LF and LF both become CR.
std::string breaks_to_cr(std::string_view text)
{
    // The pairs must be folded before the replacement; turning each LF into CR at once would make
    // "a\r\nb" into "a\r\rb", with an empty paragraph in between.
    std::string out = crlf_to_lf(text);
    std::replace(out.begin(), out.end(), '\n', '\r');
    return out;
}

bool is_blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

// Text that is empty or all white space gives false, even for an empty prefix.
bool starts_with_after_space(std::string_view text, std::string_view prefix)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    return first != std::string_view::npos && text.substr(first).starts_with(prefix);
}

// A member that is absent or not a string counts as not given. An empty string does count as
// given, and callers depend on the difference.
std::optional<std::string_view> string_param(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    return value && value->is_string() ? std::optional(value->str()) : std::nullopt;
}

// Decides whether a converted form is worth pasting. One that read without error but shows nothing
// is passed over, so that the next form or the plain text gets its turn.
bool document_has_content(const doc::Document& document)
{
    for (const auto& block : document.body) {
        if (block->is_table())
            return true;
        const auto* paragraph = block->paragraph();
        if (paragraph && !is_blank(doc::visible_text(*paragraph)))
            return true;
        // With no visible text, a paragraph's objects count only if the document also holds media.
        if (paragraph && !document.media->empty() && !paragraph->objects().empty())
            return true;
    }
    return false;
}

// Tries the model, then HTML, then RTF, and returns the first that yields content. A form that is
// missing, too large, unreadable or without content only moves the search on; nothing at all means
// that the caller falls back to plain text.
std::optional<doc::Fragment> fragment_from_paste_params(Session& session, const json::Value& params)
{
    // Our own form comes from another of our programs: read as a document file is, so a damaged or
    // hostile one is refused the same way, and then adopted like any imported document.
    if (const auto model = string_param(params, "model"); model && model->size() <= kModelParamLimit) {
        auto document = jsonform::read_document_json(*model);
        if (document && document_has_content(*document))
            return fragment_from_document(session, std::move(*document));
    }
    // HTML that arrives without a clipboard header goes through cf_html_fragment unchanged.
    if (const auto html = string_param(params, "html"); html && html->size() <= kTextParamLimit && !is_blank(*html)) {
        auto document = formats::html::read_html(cf_html_fragment(*html));
        if (document_has_content(document))
            return fragment_from_document(session, std::move(document));
    }
    // The opening "{\rtf" is checked before reading, so that other text under this key isn't given
    // to the RTF reader.
    if (const auto rtf = string_param(params, "rtf");
        rtf && rtf->size() <= kTextParamLimit && !is_blank(*rtf) && starts_with_after_space(*rtf, "{\\rtf")) {
        auto document = formats::rtf::read_rtf(
            std::span(reinterpret_cast<const std::uint8_t*>(rtf->data()), rtf->size()));
        if (document && document_has_content(*document))
            return fragment_from_document(session, std::move(*document));
    }
    return std::nullopt;
}

// Puts the copy at the front, so index 0 is the newest, and then drops the oldest items until both
// the count and the summed estimates fit.
void add_to_ring(ClipboardState& clipboard, const doc::Fragment& fragment, const std::string& text,
                 std::uint64_t estimate)
{
    auto& ring = clipboard.ring;
    // Only the newest item is compared: copying A twice in a row keeps one entry, but A, B, A
    // keeps three. The texts are compared first, so fragments are compared only when the texts
    // agree.
    if (!ring.empty() && ring.front().text == text && ring.front().fragment == fragment)
        return;
    ring.insert(ring.begin(), ClipboardItem{fragment, text, estimate});
    if (ring.size() > kClipboardRingItems)
        ring.resize(kClipboardRingItems);
    std::uint64_t total = 0;
    for (const auto& item : ring)
        total = saturating_add(total, item.estimate);
    // The size test on the ring keeps the newest item even when it alone is over the total.
    while (ring.size() > 1 && total > kClipboardRingLimit) {
        total -= ring.back().estimate;
        ring.pop_back();
    }
}

}

namespace {

// A column block copies as one paragraph per row, each the formatted copy of its row (an empty one
// for an empty row or one the document no longer holds in one paragraph), and as its row texts
// joined by line feeds.
std::pair<doc::Fragment, std::string> copy_column_rows(const Session& session, const std::vector<Selection>& rows)
{
    doc::Fragment fragment;
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The positions are brought back into the document as it now stands before they are
        // compared or copied.
        const doc::Pos a = doc::clamp_pos(session.document, rows[i].anchor);
        const doc::Pos b = doc::clamp_pos(session.document, rows[i].focus);
        std::optional<doc::Block> paragraph;
        // A row is copied only when both ends lie in the same paragraph at different offsets;
        // otherwise no paragraph is set and the empty one below takes its place.
        if (a.story == b.story && a.path == b.path && a.off != b.off) {
            const auto [start, end] = selection_range(Selection{a, b});
            doc::Fragment piece = doc::copy_range(session.document, start, end);
            if (!piece.blocks.empty() && piece.blocks.front().is_paragraph())
                paragraph = std::move(piece.blocks.front());
            // A later row's copy of a text box stands over an earlier one's.
            for (auto& [id, part] : piece.text_boxes)
                fragment.text_boxes.insert_or_assign(id, std::move(part));
        }
        // One paragraph is added for every row, empty or not, so that the fragment has as many
        // blocks as the column has rows and paragraph i still belongs to row i.
        fragment.blocks.push_back(paragraph ? std::move(*paragraph) : doc::Block(doc::paragraph_from_text("", {})));
        if (i > 0)
            text += '\n';
        text += column_row_text(session, rows[i].anchor, rows[i].focus);
    }
    return {std::move(fragment), std::move(text)};
}

}

// Replaces the clipboard's text, HTML and fragment with the current selection and normally adds
// the copy to the ring. It has no check of its own for an empty selection; edit_copy makes that
// check before calling, and Cut is unavailable when the selection is collapsed.
void copy_selection(Session& session)
{
    std::optional<std::string> block_text;
    doc::Fragment fragment;
    // A column block comes before the plain selection, because its rows are separate stretches
    // that one start and end can't describe.
    if (auto rows = column_block_rows(session)) {
        auto [copied, text] = copy_column_rows(session, *rows);
        fragment = std::move(copied);
        block_text = std::move(text);
    } else {
        const auto [start, end] = selection_range(session.selection);
        fragment = doc::copy_range(session.document, start, end);
    }
    // Must run before the fragment is added to the ring and moved into the clipboard, so that both
    // copies carry the notes they refer to.
    add_referenced_notes(session.document, fragment);
    const doc::Document wrapped = document_for_copy(session.document, fragment);
    // A column block keeps its own row texts; other copies take theirs from the wrapped document,
    // whose lists and styles the labels need.
    std::string text = block_text ? std::move(*block_text)
                                  : doc::story_plain_text(wrapped, doc::StoryRef{}, doc::PlainTextMode::MappedSymbols);

    const auto line_feeds = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    // Each line feed, block and text box counts as a unit, plus one, so that even an empty copy
    // weighs something.
    const std::uint64_t units = saturating_add(
        saturating_add(saturating_add(line_feeds, fragment.blocks.size()), fragment.text_boxes.size()), 1);
    // A rough weight of two bytes per text byte and 256 per unit. A 1,000-byte text with 3 line
    // feeds, 4 blocks and no text boxes has 3 + 4 + 0 + 1 = 8 units, so it counts as 2,000 + 2,048
    // = 4,048.
    const std::uint64_t estimate = saturating_add(saturating_mul(2, text.size()), saturating_mul(256, units));
    ClipboardState& clipboard = session.clipboard;
    // A copy over the item limit stays out of the ring but still becomes the clipboard's content,
    // so it can be pasted. The ring takes its copies here, before the text and fragment are moved
    // away below.
    if (estimate <= kClipboardItemLimit)
        add_to_ring(clipboard, fragment, text, estimate);
    clipboard.html = formats::html::write_html_fragment(wrapped);
    clipboard.text = std::move(text);
    clipboard.fragment = std::move(fragment);
}

// Built at each call from the kept fragment, with the styles, lists and media the session's
// document has now, not those it had when the copy was made. The result is empty if nothing has
// been copied.
std::string clipboard_rtf(const Session& session)
{
    if (!session.clipboard.fragment)
        return {};
    return formats::rtf::write_rtf(document_for_copy(session.document, *session.clipboard.fragment));
}

// Works as clipboard_rtf does, in the form that "model" accepts in a paste. A failed write also
// gives an empty string, never a partial one.
std::string clipboard_model_json(const Session& session)
{
    if (!session.clipboard.fragment)
        return {};
    json::StringSink sink;
    if (!jsonform::write_document_compact(document_for_copy(session.document, *session.clipboard.fragment), sink))
        return {};
    return sink.take();
}

// Cuts the fragment out of HTML in the Windows clipboard format, whose header gives byte offsets
// counted from the start of the whole text. The result is a view into the argument, so the
// argument's characters must outlive it.
std::string_view cf_html_fragment(std::string_view html)
{
    // The fallback when the header's offsets can't be used: everything from the first "<", which
    // skips the header lines, or nothing if there is no tag.
    const auto from_first_tag = [html] {
        const auto first = html.find('<');
        return first == std::string_view::npos ? std::string_view() : html.substr(first);
    };
    if (html.size() < 8 || !html.starts_with("Version:"))
        return html;
    // Reads the decimal number between the key and the end of its line, so
    // "StartFragment:0000000105" gives 105. One leading plus sign is allowed; a missing key, any
    // other character, as in "-1", or a value too large for 64 bits gives no number.
    const auto number_after = [html](std::string_view key) -> std::optional<std::uint64_t> {
        const auto at = html.find(key);
        if (at == std::string_view::npos)
            return std::nullopt;
        std::string_view rest = html.substr(at + key.size());
        rest = rest.substr(0, rest.find_first_of("\r\n"));
        rest = base::trim_whitespace(rest);
        if (!rest.empty() && rest.front() == '+')
            rest.remove_prefix(1);
        if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (ec != std::errc() || end != rest.data() + rest.size())
            return std::nullopt;
        return value;
    };
    const auto start = number_after("StartFragment:");
    const auto end = number_after("EndFragment:");
    // The offsets are used only if they are in order, within the text and not in the middle of a
    // UTF-8 character, since they come from whichever program wrote the header and may not match
    // the text.
    if (start && end && *start <= *end && *end <= html.size() && utf8::is_char_boundary(html, *start) &&
        utf8::is_char_boundary(html, *end))
        return html.substr(*start, *end - *start);
    return from_first_tag();
}

// Chooses what a paste inserts. The clipboard's own fragment wins if the given text equals its
// text, or if no form is given at all; then comes a converted model, HTML or RTF form, then the
// given text as plain paragraphs. With none of these the paste fails as empty.
Result<doc::Fragment> paste_source(Session& session, const json::Value& params)
{
    const auto given = string_param(params, "text");
    // Folded first, so that our own copy is still recognised when its line feeds come back as CR
    // LF.
    const std::optional<std::string> text = given ? std::optional(crlf_to_lf(*given)) : std::nullopt;
    if (const auto& own = session.clipboard.fragment) {
        if (text) {
            // A match means that the given forms describe our own copy, and the fragment is used
            // without a conversion. It is returned as a copy, so the clipboard can be pasted
            // again.
            if (fragment_copy_text(*own) == *text)
                return *own;
        } else if (!string_param(params, "html") && !string_param(params, "rtf") && !string_param(params, "model")) {
            return *own;
        }
    }
    if (auto converted = fragment_from_paste_params(session, params))
        return std::move(*converted);
    if (text && !text->empty())
        return doc::blocks_from_plain_text(*text);
    return tl::make_unexpected(CommandError::failed(std::string(kEmpty)));
}

// Makes one line for the pane: runs of white space and objects become a single space, those at
// either end are dropped, and the text is cut after kPreviewChars. For example, "  a \n b " gives
// "a b".
std::string clipboard_preview(std::string_view text)
{
    std::string out;
    std::size_t chars = 0;
    bool pending_space = false;
    // Returns false once the preview is full. The ellipsis is added only when a further character
    // arrives, so a text of exactly 120 characters, even with spaces after it, ends without one.
    const auto write = [&](std::string_view piece) {
        if (chars == kPreviewChars) {
            out += "\xE2\x80\xA6";
            return false;
        }
        out += piece;
        ++chars;
        return true;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        const char32_t c = decoded.scalar;
        const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
                           c == 0x205F || c == 0x3000 || c == 0xFFFC;
        if (space) {
            // A space is only noted here and written when a visible character follows, which drops
            // trailing spaces; the test for empty output drops leading ones.
            pending_space = !out.empty();
        } else {
            if (pending_space && !write(" "))
                return out;
            pending_space = false;
            if (!write(text.substr(i, decoded.length)))
                return out;
        }
        i += decoded.length;
    }
    return out;
}

namespace {

// Lists the ring from newest to oldest. "chars" counts the scalars of the full text, not of the
// preview, and "index" is what the item commands take.
json::Value clipboard_items_json(const Session& session)
{
    json::Array items;
    const auto& ring = session.clipboard.ring;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const std::string& text = ring[i].text;
        std::size_t objects = 0;
        for (auto at = text.find(kObjectChar); at != std::string::npos; at = text.find(kObjectChar, at + 1))
            ++objects;
        items.push_back(json::Value::object({{"index", i},
                                             {"preview", clipboard_preview(text)},
                                             {"chars", utf8::scalar_count(text)},
                                             {"objects", objects}}));
    }
    return json::Value(std::move(items));
}

json::Value copy_result(const Session& session)
{
    auto result = json::Value::object({{"text", session.clipboard.text}});
    if (!session.clipboard.html.empty())
        result.set("html", json::Value(session.clipboard.html));
    return result;
}

[[nodiscard]] Result<json::Value> edit_copy(Session& session, const json::Value&)
{
    // With nothing selected the reply is an empty text, and the clipboard and ring stay as they
    // were. A column block is asked for separately, because its rows can exist while the selection
    // itself is collapsed.
    if (session.selection.collapsed() && !column_block_rows(session))
        return json::Value::object({{"text", ""}});
    copy_selection(session);
    return copy_result(session);
}

// Copies first and then removes, since the reply and the pending move both use the text that
// copy_selection stored.
[[nodiscard]] Result<json::Value> edit_cut(Session& session, const json::Value&)
{
    copy_selection(session);
    const std::string_view text = session.clipboard.text;
    const std::string_view trimmed = text.substr(0, text.find_last_not_of(" \xC2\xA0") + 1);
    // A column block's rows are not one stretch that a paste could pair with as a move.
    if (session.document.settings->trackChanges && trimmed.find('\n') != std::string_view::npos &&
        !column_block_rows(session)) {
        // A cut over paragraphs may be pasted back elsewhere as a move: its deletion gets a
        // revision of its own that the paste can pair with.
        const auto [start, end] = selection_range(session.selection);
        const std::uint32_t revision = intern_revision(session, doc::RevisionKind::Delete);
        const doc::Pos at = TRY(tracked_delete_range(session, start, end, revision));
        session.selection = selection_caret(at);
        session.pending_move = PendingMove{revision, session.clipboard.text, session.author};
    } else {
        // Called for its effect on the selection; the position it returns is not needed here.
        TRY(insertion_point(session));
    }
    TRY(restore_control_placeholder(session));
    return copy_result(session);
}

[[nodiscard]] Result<json::Value> edit_paste(Session& session, const json::Value& params)
{
    auto fragment = TRY(paste_source(session, params));
    TRY(insert_fragment(session, std::move(fragment)));
    return selection_to_json(session);
}

// Takes the same path as edit_paste, with merge_formatting applied in between. It changes only the
// fragment returned by paste_source, so the clipboard keeps the original formatting for a later
// paste.
[[nodiscard]] Result<json::Value> edit_paste_merge(Session& session, const json::Value& params)
{
    auto fragment = TRY(paste_source(session, params));
    merge_formatting(session, fragment);
    TRY(insert_fragment(session, std::move(fragment)));
    return selection_to_json(session);
}

// A given text is used even if it is empty, and then the paste fails instead of falling back to
// the clipboard. Other forms in the parameters are not looked at.
[[nodiscard]] Result<json::Value> edit_paste_text(Session& session, const json::Value& params)
{
    std::string text;
    if (const auto given = string_param(params, "text"))
        text = std::string(*given);
    else if (session.clipboard.fragment)
        text = doc::fragment_plain_text(session.clipboard.fragment->blocks);
    if (text.empty())
        return tl::make_unexpected(CommandError::failed(std::string(kEmpty)));
    TRY(insert_text_at_caret(session, breaks_to_cr(text), EndLists::No));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> edit_clipboard_pane(Session& session, const json::Value& params)
{
    const auto value = param_bool(params, "value");
    session.view.clipboardPane = value ? *value : !session.view.clipboardPane;
    return json::Value::object({{"value", session.view.clipboardPane}, {"count", session.clipboard.ring.size()}});
}

[[nodiscard]] Result<json::Value> edit_clipboard_items(Session& session, const json::Value&)
{
    return clipboard_items_json(session);
}

// Accepts any finite number from 0 and rounds down, so 1.7 selects item 1, while -0.5 is refused.
// The result is always a valid index into the ring as it stands; with an empty ring every index
// fails.
[[nodiscard]] Result<std::size_t> clipboard_index_param(const Session& session, const json::Value& params)
{
    const json::Value* value = param_member(params, "index");
    const auto number = value && value->is_number() ? value->as_f64() : std::nullopt;
    if (!number || !std::isfinite(*number) || *number < 0)
        return tl::make_unexpected(CommandError::bad_params("`index` (number, 0 = newest) is required"));
    const std::size_t count = session.clipboard.ring.size();
    const double whole = std::floor(*number);
    // Compared as a double before any conversion, because converting a double too large for the
    // integer type is undefined.
    if (whole >= static_cast<double>(count)) {
        // The message shows an unsigned integer exactly as given. Anything else from 1.8e19 up is
        // shown as the largest 64-bit value, since 2^64 is about 1.84e19 and a larger double can't
        // be converted: 1e30 reads 18446744073709551615.
        const std::string shown = value->is_u64() ? std::to_string(value->u64())
                                  : whole >= 1.8e19 ? std::string("18446744073709551615")
                                                    : std::to_string(static_cast<std::uint64_t>(whole));
        return tl::make_unexpected(CommandError::bad_params("no clipboard item " + shown + " (there are " +
                                                            std::to_string(count) + ")"));
    }
    return static_cast<std::size_t>(whole);
}

// The item is pasted as the clipboard's own copy would be; the clipboard's copy is put back after.
[[nodiscard]] Result<void> paste_clipboard_item(Session& session, doc::Fragment fragment)
{
    auto kept = std::exchange(session.clipboard.fragment, std::move(fragment));
    // With no parameters paste_source returns the clipboard's own fragment, which is now the item.
    auto pasted = paste_source(session, json::Value::object());
    // The outcome is kept instead of returned at once, so that the clipboard's fragment is put
    // back even when the insertion fails.
    Result<void> outcome = pasted ? insert_fragment(session, std::move(*pasted)) : tl::make_unexpected(pasted.error());
    session.clipboard.fragment = std::move(kept);
    return outcome;
}

[[nodiscard]] Result<json::Value> edit_paste_clipboard_item(Session& session, const json::Value& params)
{
    const std::size_t index = TRY(clipboard_index_param(session, params));
    TRY(paste_clipboard_item(session, session.clipboard.ring[index].fragment));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> edit_paste_all_clipboard(Session& session, const json::Value&)
{
    // All fragments are copied out first, so the loop below doesn't read the ring while it is
    // pasting.
    std::vector<doc::Fragment> fragments;
    for (const auto& item : session.clipboard.ring)
        fragments.push_back(item.fragment);
    // Goes from the back of the ring, so the oldest copy is pasted first: copies made in the order
    // A, B, C are held as C, B, A and pasted as A, B, C. The first failure ends the loop.
    for (auto fragment = fragments.rbegin(); fragment != fragments.rend(); ++fragment)
        TRY(paste_clipboard_item(session, std::move(*fragment)));
    return selection_to_json(session);
}

// Removes the item from the ring only; the clipboard's own copy stays, so a plain paste still
// works after its item is deleted. Later items move down by one, and the reply lists them with
// their new indexes.
[[nodiscard]] Result<json::Value> edit_delete_clipboard_item(Session& session, const json::Value& params)
{
    const std::size_t index = TRY(clipboard_index_param(session, params));
    auto& ring = session.clipboard.ring;
    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(index));
    return clipboard_items_json(session);
}

[[nodiscard]] Result<json::Value> edit_clear_clipboard(Session& session, const json::Value&)
{
    session.clipboard.ring.clear();
    return clipboard_items_json(session);
}

// A returned text is the reason why a command can't run; no value means that it can.
AvailabilityReason ring_not_empty(const Session& session)
{
    if (session.clipboard.ring.empty())
        return "the Clipboard pane is empty";
    return std::nullopt;
}

AvailabilityReason selection_not_collapsed(const Session& session)
{
    if (session.selection.collapsed())
        return "nothing is selected";
    return std::nullopt;
}

// --- Paste Special ----------------------------------------------------------------------------------

struct PasteFormat {
    std::string_view id;
    std::string_view label;
    // Must be lower case, since the requested name is lowered before it is compared. Unused places
    // hold an empty string.
    std::array<std::string_view, 3> spellings;
};

// The order here is the order in which the formats are reported. A new id also needs a branch in
// clipboard_payload, or it is never offered, and one in edit_paste_special, where an id without a
// branch pastes the clipboard's fragment.
constexpr std::array<PasteFormat, 5> kPasteFormats = {{
    {"formatted", "Formatted Text", {"formatted", "keep", "scribova"}},
    {"rtf", "Rich Text Format (RTF)", {"rtf", "", ""}},
    {"html", "HTML Format", {"html", "", ""}},
    {"picture", "Picture", {"picture", "image", "png"}},
    {"text", "Unformatted Text", {"text", "plain", "unformatted"}},
}};

// The data the format would paste; an empty text for "formatted", which pastes the fragment.
std::optional<std::string> clipboard_payload(const json::Value& params, const Session& session, std::string_view id)
{
    const auto given = string_param(params, "text");
    std::optional<std::string> text;
    if (given)
        text = crlf_to_lf(*given);
    else if (session.clipboard.fragment)
        text = doc::fragment_plain_text(session.clipboard.fragment->blocks);
    // A form given under its own key decides alone: if it is empty the format is unavailable,
    // whatever the text says. Only without that key is the plain text used, and then only if it
    // looks like source in that format.
    const auto own_or_text = [&](std::string_view key, auto&& accepts) -> std::optional<std::string> {
        if (const auto value = string_param(params, key))
            return value->empty() ? std::nullopt : std::optional<std::string>(std::string(*value));
        if (text && !text->empty() && accepts(*text))
            return *text;
        return std::nullopt;
    };
    if (id == "formatted") {
        if (!session.clipboard.fragment)
            return std::nullopt;
        // A given text that differs from our copy's means that the clipboard has been filled from
        // elsewhere, so the fragment is not offered.
        if (given && fragment_copy_text(*session.clipboard.fragment) != crlf_to_lf(*given))
            return std::nullopt;
        // Callers must test whether there is a value, not whether it is empty: this empty string
        // means that the format is available.
        return std::string();
    }
    if (id == "rtf")
        return own_or_text("rtf", [](std::string_view t) { return starts_with_after_space(t, "{\\rtf"); });
    if (id == "html")
        return own_or_text("html", [](std::string_view t) {
            // A closing or self-closing tag is needed besides the first "<", so "<b>x</b>" is
            // offered as HTML but "<3 you" is not.
            return starts_with_after_space(t, "<") && (t.find("</") != std::string_view::npos ||
                                                       t.find("/>") != std::string_view::npos);
        });
    if (id == "picture") {
        const auto picture = string_param(params, "picture");
        return picture && !picture->empty() ? std::optional<std::string>(std::string(*picture)) : std::nullopt;
    }
    if (id == "text" && text && !text->empty())
        return *text;
    return std::nullopt;
}

// A pasted picture is inserted as Insert › Pictures inserts one: the same decoding, caps and size.
[[nodiscard]] Result<void> paste_picture(Session& session, std::string_view base64)
{
    TRY(insert_picture(session, json::Value::object({{"data", json::Value(base64)}})));
    return {};
}

// Works in two modes. Without "as" it queues a request to open the dialog and returns the formats
// at hand; with "as" it pastes that format, or fails naming the ones available.
[[nodiscard]] Result<json::Value> edit_paste_special(Session& session, const json::Value& params)
{
    if (params.is_object()) {
        for (std::string_view key : {"text", "html", "rtf"}) {
            if (const auto value = string_param(params, key); value && value->size() > kTextParamLimit)
                return tl::make_unexpected(CommandError::bad_params("`" + std::string(key) + "` is larger than " +
                                                                    std::to_string(kTextParamLimit >> 20) + " MB"));
        }
        if (const auto value = string_param(params, "picture"); value && value->size() > kPictureParamLimit)
            return tl::make_unexpected(CommandError::bad_params("`picture` is larger than " +
                                                                std::to_string(kPictureParamLimit >> 20) + " MB"));
    }
    // Gathered in both modes, since the error for a missing format also lists what could be
    // pasted.
    json::Array available;
    std::string available_text;
    for (const auto& format : kPasteFormats) {
        if (!clipboard_payload(params, session, format.id))
            continue;
        available.emplace_back(format.id);
        if (!available_text.empty())
            available_text += ", ";
        available_text += format.id;
    }
    const auto as = string_param(params, "as");
    if (!as) {
        auto request = json::Value::object({{"open", "pasteSpecial"}, {"formats", json::Value(available)}});
        for (std::string_view key : {"text", "html", "rtf", "picture"}) {
            // The given contents travel with the request, because they are not stored in the
            // session's clipboard.
            if (const auto value = string_param(params, key))
                request.set(std::string(key), json::Value(std::string(*value)));
        }
        session.interface_requests.push_back(std::move(request));
        return json::Value::object({{"formats", json::Value(std::move(available))}});
    }
    const std::string spelled = base::to_ascii_lower(*as);
    const PasteFormat* format = nullptr;
    for (const auto& candidate : kPasteFormats) {
        // The test for an empty name is needed because the unused spellings are empty strings:
        // without it, "as": "" would match a padded row.
        if (std::find(candidate.spellings.begin(), candidate.spellings.end(), spelled) != candidate.spellings.end() &&
            !spelled.empty())
            format = &candidate;
    }
    if (!format)
        return tl::make_unexpected(
            CommandError::bad_params("unknown format `" + spelled + "` (formatted, rtf, html, picture or text)"));
    auto payload = clipboard_payload(params, session, format->id);
    if (!payload) {
        // Two different failures: the clipboard holds something but not in this format, or it
        // holds nothing that can be pasted.
        if (!available.empty())
            return tl::make_unexpected(CommandError::failed("the clipboard has no " + std::string(format->id) +
                                                            " content (available: " + available_text + ")"));
        return tl::make_unexpected(CommandError::failed(std::string(kEmpty)));
    }
    const std::string_view id = format->id;
    if (id == "text") {
        TRY(insert_text_at_caret(session, breaks_to_cr(*payload), EndLists::No));
    } else if (id == "html") {
        // Unlike an ordinary paste, the named format is inserted without checking for content
        // first, and no other form is tried in its place.
        auto document = formats::html::read_html(cf_html_fragment(*payload));
        TRY(insert_fragment(session, fragment_from_document(session, std::move(document))));
    } else if (id == "rtf") {
        auto document =
            formats::rtf::read_rtf(std::span(reinterpret_cast<const std::uint8_t*>(payload->data()), payload->size()));
        // Here a reading error is reported to the caller, where fragment_from_paste_params would
        // move on to the next form.
        if (!document)
            return tl::make_unexpected(CommandError::failed("bad RTF: " + document.error().message));
        TRY(insert_fragment(session, fragment_from_document(session, std::move(*document))));
    } else if (id == "picture") {
        TRY(paste_picture(session, *payload));
    } else if (session.clipboard.fragment) {
        TRY(insert_fragment(session, *session.clipboard.fragment));
    } else {
        return tl::make_unexpected(CommandError::failed(std::string(kEmpty)));
    }
    auto result = selection_to_json(session);
    // Reports the format's id, not the spelling used: a request for "plain" answers "text".
    result.set("pastedAs", json::Value(id));
    return result;
}

// These texts and the ParamSpec arrays below describe the same parameters, so a change to one
// needs the same change in the other.
constexpr std::string_view kPasteParams = R"({"text"?: string, "html"?: string, "rtf"?: string, "model"?: string})";
constexpr std::string_view kItemParams = R"({"index": n (0 = newest)})";
constexpr std::string_view kPasteSpecialParams =
    R"({"as"?: "formatted"|"rtf"|"html"|"picture"|"text", "text"?: string, "html"?: string, "rtf"?: string, "picture"?: base64})";

// Given contents are pasted instead of the clipboard's.
constexpr ParamSpec kPasteDecl[] = {
    {.name = "text", .type = ParamType::String},
    {.name = "html", .type = ParamType::String},
    {.name = "rtf", .type = ParamType::String},
    {.name = "model", .type = ParamType::String, .description = "a fragment in the document model's JSON form"},
};
constexpr ParamSpec kPasteTextDecl[] = {
    {.name = "text", .type = ParamType::String, .description = "left out: the clipboard's text"}};
constexpr ParamSpec kPaneDecl[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};
constexpr ParamSpec kItemDecl[] = {
    {.name = "index", .type = ParamType::Count, .required = true, .hint = "number, 0 = newest"}};
// The ids of kPasteFormats; the other spellings accepted there, such as "plain" or "image", are
// not listed.
constexpr std::string_view kPasteAsNames[] = {"formatted", "rtf", "html", "picture", "text"};
constexpr ParamSpec kPasteSpecialDecl[] = {
    {.name = "as", .type = ParamType::String, .choices = kPasteAsNames},
    {.name = "text", .type = ParamType::String},
    {.name = "html", .type = ParamType::String},
    {.name = "rtf", .type = ParamType::String},
    {.name = "picture", .type = ParamType::String, .description = "a picture's bytes in base64"},
};

// Cut and the pastes that may complete a tracked move keep the pending cut for each other.
constexpr CommandTraits kCutTraits{.pending_move = PendingMoveRule::Keeps, .column_block = ColumnBlockUse::OwnWork};
// For the pastes that don't keep a pending cut: text only, merged formatting and those from the
// pane. edit.paste and edit.pasteSpecial use kMovePasteTraits instead.
constexpr CommandTraits kPasteTraits{.ends_equation_edit = true, .column_block = ColumnBlockUse::ReplacesRows};
constexpr CommandTraits kMovePasteTraits{
    .pending_move = PendingMoveRule::Keeps, .ends_equation_edit = true, .column_block = ColumnBlockUse::ReplacesRows};

constexpr std::string_view kClipboard = "Home › Clipboard";
constexpr std::string_view kPane = "Home › Clipboard › Clipboard Pane";

// The flag after each function is true for the commands that edit the document and false for those
// that touch only the clipboard or the view. Copy is always available, because edit_copy itself
// answers an empty selection.
constexpr std::array kClipboardCommands = {
    CommandSpec{"edit.cut", "Cut", kClipboard, "Mod+X", "{}", selection_not_collapsed, edit_cut, true, kCutTraits,
                kNoParams},
    CommandSpec{"edit.copy", "Copy", kClipboard, "Mod+C / Mod+Insert", "{}", always_available, edit_copy, false, {},
                kNoParams},
    CommandSpec{"edit.paste", "Paste", kClipboard, "Mod+V / Shift+Insert", kPasteParams, always_available, edit_paste,
                true, kMovePasteTraits, declare_params(kPasteDecl)},
    CommandSpec{"edit.pasteText", "Paste: Keep Text Only", "Home › Clipboard › Paste", "Mod+Shift+Alt+V",
                R"({"text"?: string})", always_available, edit_paste_text, true, kPasteTraits, declare_params(kPasteTextDecl)},
    CommandSpec{"edit.pasteMerge", "Paste: Merge Formatting", "Home › Clipboard › Paste", "", kPasteParams,
                always_available, edit_paste_merge, true, kPasteTraits, declare_params(kPasteDecl)},
    CommandSpec{"edit.clipboardPane", "Clipboard Pane", kClipboard, "", R"({"value"?: bool})", always_available,
                edit_clipboard_pane, false, {}, declare_params(kPaneDecl)},
    CommandSpec{"edit.clipboardItems", "Clipboard Items", kPane, "", "{}", always_available, edit_clipboard_items,
                false, {}, kNoParams},
    CommandSpec{"edit.pasteClipboardItem", "Paste Clipboard Item", kPane, "", kItemParams, ring_not_empty,
                edit_paste_clipboard_item, true, kPasteTraits, declare_params(kItemDecl)},
    CommandSpec{"edit.pasteAllClipboard", "Paste All", kPane, "", "{}", ring_not_empty, edit_paste_all_clipboard, true,
                kPasteTraits, kNoParams},
    CommandSpec{"edit.deleteClipboardItem", "Delete Clipboard Item", kPane, "", kItemParams, ring_not_empty,
                edit_delete_clipboard_item, false, {}, declare_params(kItemDecl)},
    CommandSpec{"edit.clearClipboard", "Clear All", kPane, "", "{}", always_available, edit_clear_clipboard, false, {},
                kNoParams},
};

constexpr std::array kPasteSpecialCommands = {
    CommandSpec{"edit.pasteSpecial", "Paste Special", "Home › Clipboard › Paste", "Mod+Alt+V", kPasteSpecialParams,
                always_available, edit_paste_special, true, kMovePasteTraits, declare_params(kPasteSpecialDecl)},
};

}

// The spans point at constant arrays of static storage, so they stay valid for the whole run.
std::span<const CommandSpec> clipboard_commands() { return kClipboardCommands; }
std::span<const CommandSpec> paste_special_commands() { return kPasteSpecialCommands; }

}
