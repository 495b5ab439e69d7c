/*
 * Connects the edit commands with the system clipboard through the hooks in
 * `state.canvas->clipboard`, any of which may be unset. Before a paste, fill_paste_arguments reads
 * the clipboard into the command's parameters, or inserts a picture itself and returns that
 * outcome in place of the paste. After a copy or cut, clipboard_after_command puts the result on
 * the clipboard in its several formats. When a paste finds nothing usable, explain_empty_paste
 * replaces the bare error with a message that lists what the clipboard holds. Size limits are
 * checked along the way, and a refused picture is shown as a notice and also returned as the
 * error.
 */
#include "ui/system/clipboard_commands.h"

#include "base/base64.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text_lines.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "engine/cmd/edit/clipboard.h"
#include "render/pixmap.h"
#include "ui/canvas/canvas.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/system/clipboard.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

namespace calvera::ui {

namespace {

using Outcome = tl::expected<json::Value, std::string>;

constexpr std::string_view kTarget = "NorvelCalvera::clipboard";
// explain_empty_paste compares a paste's error with this text exactly, so its wording has to stay
// equal to the error that the paste commands return.
constexpr std::string_view kEmpty = "the clipboard is empty";
constexpr std::size_t kShownFormats = 6;
constexpr std::size_t kFormatNameChars = 60;
// Written in lower case and without the dot; is_picture_file compares them without regard to ASCII
// case.
constexpr std::string_view kPictureExtensions[] = {"jpeg", "jpg", "png", "gif", "webp", "bmp", "emf", "wmf"};
// Requests of the X selection protocol that owners list among their types. They name no content,
// so a message about what the clipboard holds leaves them out.
constexpr std::string_view kProtocolTargets[] = {"INCR", "DELETE", "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};

const json::Value* member(const json::Value& params, std::string_view key)
{
    return params.get(key);
}

bool has(const json::Value& params, std::string_view key) { return member(params, key) != nullptr; }

std::string base64_of(std::string_view bytes)
{
    return base::base64_encode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// True for empty text as well as for text of white space alone.
bool blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

// A line of a pasted file list as a local path: "file://" taken off as it stands, else absolute.
std::optional<std::string_view> listed_path(std::string_view line)
{
    if (line.starts_with("file://"))
        return line.substr(7);
    if (line.starts_with('/'))
        return line;
    return std::nullopt;
}

// A picture pasted inline is selected, so that the next key or command acts on it; one pasted into
// a drawing canvas leaves the canvas's selection alone.
void select_inserted_picture(AppState& state, const Outcome& result)
{
    // A result counts as an inline picture only when it carries "media" and no "canvasMember"; a
    // failed insert leaves the selection as it is.
    if (!result || !result->is_object() || !result->get("media") || result->get("canvasMember"))
        return;
    engine::Selection& selection = state.session.selection;
    if (!selection.collapsed())
        return;
    const doc::Paragraph* paragraph =
        doc::paragraph_at(state.session.document, selection.focus.story, selection.focus.path);
    constexpr std::string_view kObjectMark = "\xEF\xBF\xBC";  // U+FFFC, where the picture stands
    const std::uint64_t caret = selection.focus.off;
    // Offsets count bytes, and the mark takes three in UTF-8. The first two range tests must
    // precede the substr: a caret below 3 would wrap the subtraction, and one past the end could
    // make substr throw.
    if (!paragraph || caret < kObjectMark.size() || caret > paragraph->text().size() ||
        std::string_view(paragraph->text()).substr(caret - kObjectMark.size(), kObjectMark.size()) != kObjectMark)
        return;
    // Only the anchor moves, so the caret stays behind the picture: with the caret at 8 the mark
    // fills bytes 5 to 7 and the selection runs from 5 to 8.
    selection.anchor.off = caret - kObjectMark.size();
    state.session.cell_selection.reset();
}

[[nodiscard]] Outcome insert_picture(AppState& state, json::Value params)
{
    return dispatch_command(state, "insert.picture", params);
}

// Shows the text as a notice and returns the same text as the error, so the user and the caller
// get one wording.
[[nodiscard]] Outcome refuse(AppState& state, std::string text)
{
    show_notice(state, text);
    return tl::make_unexpected(std::move(text));
}

std::optional<Outcome> insert_clipboard_picture(AppState& state);

// The picture on the clipboard inserted, and selected once the last one is in; none when there is
// no picture to insert.
std::optional<Outcome> paste_picture(AppState& state)
{
    // Selecting waits until all files are in. A picture selected between two inserts would be part
    // of the selection that the next insert starts from.
    std::optional<Outcome> pasted = insert_clipboard_picture(state);
    if (pasted)
        select_inserted_picture(state, *pasted);
    return pasted;
}

// None means that there was nothing to insert, and the caller goes on with the other formats. A
// value, even one holding an error, means that the picture was dealt with and the paste ends
// there.
std::optional<Outcome> insert_clipboard_picture(AppState& state)
{
    const ClipboardHooks& hooks = state.canvas->clipboard;
    if (!hooks.picture)
        return std::nullopt;
    ClipboardPicture picture = hooks.picture();
    if (auto* encoded = std::get_if<ClipboardEncoded>(&picture)) {
        if (encoded->bytes.size() > kClipboardPictureLimit)
            return refuse(state, "the clipboard picture is larger than 200 MB");
        return insert_picture(state, json::Value::object({{"data", base64_of(encoded->bytes)}}));
    }
    if (auto* files = std::get_if<ClipboardFiles>(&picture)) {
        std::vector<std::string> kept;
        // Files that are not pictures are passed over without counting, so the cap applies to the
        // pictures kept and not to the length of the list.
        for (const std::string& path : files->paths) {
            if (kept.size() == kPictureListFiles)
                break;
            if (is_picture_file(path))
                kept.push_back(path);
        }
        if (kept.empty())
            return std::nullopt;
        // The outcome returned is that of the last insert tried. The loop stops at the first
        // failure, and pictures inserted before it stay in the document.
        Outcome last = json::Value::object();
        for (const std::string& path : kept) {
            std::error_code error;
            const auto size = std::filesystem::file_size(path, error);
            // A file whose size cannot be had is not refused here; its path goes on to the insert
            // command, whose outcome then decides.
            if (!error && size > kClipboardPictureLimit)
                return refuse(state, path + " is larger than 200 MB");
            last = insert_picture(state, json::Value::object({{"path", path}}));
            if (!last)
                break;
        }
        return last;
    }
    // Raw pixels are made into a PNG first, so that the insert command gets encoded bytes under
    // "data" just as it does for an encoded picture.
    if (auto* pixels = std::get_if<ClipboardPixels>(&picture)) {
        tl::expected<std::string, std::string> png = pixels_to_png(pixels->width, pixels->height, pixels->rgba);
        if (!png) {
            base::log::warn(kTarget, "clipboard picture: " + png.error());
            return refuse(state, png.error());
        }
        return insert_picture(state, json::Value::object({{"data", base64_of(*png)}}));
    }
    if (auto* failed = std::get_if<ClipboardFailed>(&picture)) {
        std::string text = "the picture on the clipboard couldn't be read: " + failed->message;
        base::log::warn(kTarget, "clipboard picture: " + text);
        return refuse(state, std::move(text));
    }
    return std::nullopt;
}

// The whole of a copied picture file, none above the Paste Special limit or when it cannot be read.
std::optional<std::string> read_picture_file(const std::string& path)
{
    std::error_code error;
    // The size is asked first, so a file that is too large is never read. The limit is passed
    // again to the read because the file can grow in between.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kPasteSpecialFileLimit)
        return std::nullopt;
    auto bytes = base::read_file_limited(path, kPasteSpecialFileLimit, "picture");
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}

// Picture bytes for Paste Special. Unlike a plain paste, this shows no notice: a picture that
// cannot be read or converted is none, and the other formats are still offered.
std::optional<std::string> clipboard_picture_bytes(AppState& state)
{
    const ClipboardHooks& hooks = state.canvas->clipboard;
    if (!hooks.picture)
        return std::nullopt;
    ClipboardPicture picture = hooks.picture();
    if (auto* encoded = std::get_if<ClipboardEncoded>(&picture))
        return std::move(encoded->bytes);
    if (auto* pixels = std::get_if<ClipboardPixels>(&picture)) {
        auto png = pixels_to_png(pixels->width, pixels->height, pixels->rgba);
        return png ? std::optional(std::move(*png)) : std::nullopt;
    }
    if (auto* files = std::get_if<ClipboardFiles>(&picture)) {
        // Only the first picture file is tried: Paste Special takes one picture.
        const std::size_t looked = std::min(files->paths.size(), kPictureListFiles);
        for (std::size_t i = 0; i < looked; ++i) {
            if (is_picture_file(files->paths[i]))
                return read_picture_file(files->paths[i]);
        }
    }
    return std::nullopt;
}

tl::expected<std::string, std::string> pixels_to_png(std::size_t width, std::size_t height,
                                                     std::span<const std::uint8_t> rgba)
{
    // This test must stay ahead of the next one, which divides by the width.
    if (width == 0 || height == 0)
        return tl::make_unexpected(std::string("the clipboard picture is empty"));
    // Asks whether width * height would exceed the largest size_t without multiplying. The product
    // is formed further on only when this is false, so it cannot wrap round to a small number that
    // passes the limits.
    const bool overflows = height > std::numeric_limits<std::size_t>::max() / width;
    if (overflows || width > kMaxPastedPixelSide || height > kMaxPastedPixelSide || width * height > kMaxPastedPixels)
        return tl::make_unexpected("the clipboard picture is too large to paste (" + std::to_string(width) +
                                   " \xC3\x97 " + std::to_string(height) + " pixels)");
    // Dividing the byte count avoids a further multiplication by 4, and the remainder catches
    // stray bytes: for 10 by 10 pixels 400 bytes fit, while 402 / 4 is also 100 and only 402 % 4 =
    // 2 gives them away.
    if (rgba.size() / 4 != width * height || rgba.size() % 4 != 0)
        return tl::make_unexpected(std::string("the clipboard picture is damaged (its size doesn't match its pixels)"));
    std::string error;
    const std::vector<std::uint8_t> png =
        render::encode_png_straight(std::vector<std::uint8_t>(rgba.begin(), rgba.end()), static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height), &error);
    // The encoder reports failure by an empty result, with the reason in `error`.
    if (png.empty())
        return tl::make_unexpected("couldn't read the clipboard picture: " + error);
    return std::string(png.begin(), png.end());
}

namespace {

// Sets the key only for text worth passing on; an unset hook, no text, blank text or text above
// the limit leaves `params` as it was. The size is tested here because a hook can be any function
// and need not keep the limit itself.
void add_text(json::Value& params, std::string_view key, std::optional<std::string> (*reader)())
{
    if (!reader)
        return;
    auto text = reader();
    if (text && !blank(*text) && text->size() <= kClipboardTextLimit)
        params.set(std::string(key), json::Value(std::move(*text)));
}

}

bool is_paste_command(std::string_view id)
{
    return id == "edit.paste" || id == "edit.pasteText" || id == "edit.pasteMerge" || id == "edit.pasteSpecial";
}

// A returned value is the outcome of a picture inserted or refused here, and it takes the place of
// the paste. None means that `params` now holds what the clipboard could add and the command still
// has to run. Values that the caller had already set are kept.
std::optional<Outcome> fill_paste_arguments(AppState& state, std::string_view id, json::Value& params)
{
    if (!is_paste_command(id) || !params.is_object())
        return std::nullopt;
    const ClipboardHooks& hooks = state.canvas->clipboard;
    if (!has(params, "text") && hooks.text) {
        if (auto text = hooks.text(); text && !text->empty()) {
            const bool editing_equation = state.session.equation_edit.has_value();
            // A copied list of picture files often arrives as text too, so a plain paste tries the
            // pictures first. While an equation is edited the text is kept as text. If no picture
            // comes of it, the text is used after all.
            if (id == "edit.paste" && !editing_equation && paste_picture_wanted(*text)) {
                if (auto done = paste_picture(state))
                    return done;
            }
            params.set("text", json::Value(std::move(*text)));
        }
    }
    // A paste without text on the clipboard inserts the clipboard's picture, when it holds one.
    if (id == "edit.paste" && !has(params, "text")) {
        if (auto done = paste_picture(state))
            return done;
    }
    // A paste of plain text needs no other format, so the remaining hooks are not asked.
    if (id == "edit.pasteText")
        return std::nullopt;
    // One rich form given by the caller stops the filling, so that its content is not mixed with
    // that of the clipboard.
    if (has(params, "html") || has(params, "rtf") || has(params, "picture") || has(params, "model"))
        return std::nullopt;
    // Our own form, from another of our programs, goes only to the pastes that keep formatting.
    if (id == "edit.paste" || id == "edit.pasteMerge") {
        if (hooks.model) {
            if (auto model = hooks.model())
                params.set("model", json::Value(std::move(*model)));
        }
    }
    add_text(params, "html", hooks.html);
    add_text(params, "rtf", hooks.rtf);
    if (id == "edit.pasteSpecial") {
        if (auto bytes = clipboard_picture_bytes(state)) {
            std::string encoded = base64_of(*bytes);
            // The limit applies to the Base64 text, which has four characters for every three
            // bytes: 300 bytes become 400 characters. A picture above it is left out, and the
            // formats already set stay.
            if (encoded.size() <= kPastePictureBase64Limit)
                params.set("picture", json::Value(std::move(encoded)));
        }
    }
    return std::nullopt;
}

void clipboard_after_command(AppState& state, std::string_view id, const json::Value& result)
{
    if ((id != "edit.copy" && id != "edit.cut") || !result.is_object())
        return;
    const json::Value* text = result.get("text");
    const json::Value* html = result.get("html");
    ClipboardContent content;
    if (text && text->is_string())
        content.text = std::string(text->str());
    // Without text nothing is written, so the clipboard keeps what it held before the copy.
    if (content.text.empty())
        return;
    if (html && html->is_string())
        content.html = std::string(html->str());
    const ClipboardHooks& hooks = state.canvas->clipboard;
    if (hooks.put_content) {
        // Text and HTML come from the command's result, RTF and our own form from the session.
        // These two are built only when a hook can take them.
        content.rtf = engine::clipboard_rtf(state.session);
        content.model = engine::clipboard_model_json(state.session);
        if (hooks.put_content(content))
            return;
    }
    // Reached when the hook for all formats is unset or did not take the content; RTF and our own
    // form are then left behind.
    if (hooks.put_text_html)
        (void)hooks.put_text_html(content.text, content.html);
}

std::string explain_empty_paste(AppState& state, std::string_view id, std::string error)
{
    // Any other error, and any command that is not a paste, passes through unchanged.
    if (!is_paste_command(id) || error != kEmpty)
        return error;
    const ClipboardHooks& hooks = state.canvas->clipboard;
    std::vector<std::string> offered;
    if (hooks.formats)
        offered = hooks.formats();
    std::string described = describe_clipboard_formats(offered);
    show_notice(state, described);
    return described;
}

std::string describe_clipboard_formats(std::span<const std::string> offered)
{
    std::vector<std::string> kept;
    for (const std::string& raw : offered) {
        const std::string_view name = base::trim_whitespace(raw);
        if (name.empty() ||
            std::find(std::begin(kProtocolTargets), std::end(kProtocolTargets), name) != std::end(kProtocolTargets))
            continue;
        // Names under these two prefixes are private to the programs that set them and would tell
        // the user nothing.
        if ((name.size() > 8 && name.starts_with("chromium/")) ||
            (name.size() > 16 && name.starts_with("application/x-qt-")))
            continue;
        std::string cut = std::string(base::utf8::take_chars(name, kFormatNameChars));
        // Duplicates are looked for after the cut, so two long names that share their first
        // kFormatNameChars characters are listed once.
        if (std::find(kept.begin(), kept.end(), cut) == kept.end())
            kept.push_back(std::move(cut));
    }
    if (kept.empty())
        return std::string(kEmpty);
    std::string list;
    for (std::size_t i = 0; i < kept.size() && i < kShownFormats; ++i) {
        if (i > 0)
            list += ", ";
        list += kept[i];
    }
    // With eight names kept, six are listed and " and 2 more" follows.
    if (kept.size() > kShownFormats)
        list += " and " + std::to_string(kept.size() - kShownFormats) + " more";
    return "nothing on the clipboard can be pasted here (it holds " + list + ")";
}

// Judges by the name alone and never touches the file: "/a/photo.tar.PNG" counts, while "/a/.png",
// whose only dot comes first, and "/a/photo" do not.
bool is_picture_file(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    if (!base::utf8::is_valid(extension))
        return false;
    return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                       [&](std::string_view known) { return base::equals_ignore_ascii_case(extension, known); });
}

bool paste_picture_wanted(std::string_view text)
{
    if (text.size() > kPictureListTextLimit)
        return false;
    std::size_t entries = 0;
    bool sound = true;
    base::for_each_line(text, [&](std::string_view line) {
        line = base::trim_whitespace(line);
        if (line.empty() || line.starts_with('#'))
            return true;
        const auto path = listed_path(line);
        // The count is raised only after both other tests have passed, so it counts picture lines
        // alone. One line too many refuses the whole list rather than shortening it.
        if (!path || !is_picture_file(*path) || ++entries > kPictureListFiles) {
            sound = false;
            return false;
        }
        return true;
    });
    // Text of blank lines and '#' lines alone leaves `sound` true, so the count is needed to
    // refuse it.
    return sound && entries > 0;
}

}
