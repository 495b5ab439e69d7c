#pragma once

// The system clipboard with its formats: plain text, HTML, RTF and pictures, and lists of copied
// files. The selection is held by our own clipboard worker (X11 or Wayland), which offers every
// format of a copy at once; what other programs put there is read through the desktop's clipboard programs
// ("xclip" under X11, "wl-paste" under Wayland), started with their arguments and a time limit.
// Everything runs on the calling thread; failures are an empty result, never a stop, and are
// logged under "NorvelCalvera::clipboard".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::ui {

// Rich text and HTML larger than this are not read.
inline constexpr std::size_t kClipboardTextLimit = std::size_t{16} << 20;
// Pictures larger than this are not read.
inline constexpr std::size_t kClipboardPictureLimit = std::size_t{200} << 20;

// Our own form of a copy: the model's JSON, which another of our programs pastes as the same blocks.
inline constexpr std::string_view kModelType = "application/x-calvera-fragment+json";
// The picture types, in order of preference.
inline constexpr std::string_view kPictureTypes[] = {"image/png", "image/jpeg", "image/gif",
                                                     "image/webp", "image/bmp", "image/x-bmp"};
// The rich-text types, in order of preference.
inline constexpr std::string_view kRichTextTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// The window system's clipboard is there only while the window system is up.
struct ClipboardHandle {};

// Logs "clipboard: {}" at warn level when it cannot be opened.
[[nodiscard]] std::optional<ClipboardHandle> open_clipboard();

// The plain text on the clipboard; none when there is none or the clipboard cannot be read.
[[nodiscard]] std::optional<std::string> clipboard_text();
// The HTML on the clipboard, none above kClipboardTextLimit.
[[nodiscard]] std::optional<std::string> clipboard_html();
// The RTF on the clipboard (see rtf_from_bytes).
[[nodiscard]] std::optional<std::string> clipboard_rtf();
// Our own form, when one of our programs copied (none above kClipboardPictureLimit, as it carries
// the pictures).
[[nodiscard]] std::optional<std::string> clipboard_model();
// The types the clipboard offers now, in the owner's order; empty when none can be had.
[[nodiscard]] std::vector<std::string> clipboard_types();
// The bytes under exactly this type, none when they are more than `limit` or cannot be read.
[[nodiscard]] std::optional<std::string> clipboard_type_bytes(std::string_view type, std::size_t limit);

struct ClipboardFiles {
    std::vector<std::string> paths;  // never empty
};
struct ClipboardEncoded {
    std::string type;  // one of kPictureTypes
    std::string bytes;
};
// A picture held as pixels rather than as a file's bytes: 8-bit RGBA with straight alpha, four
// bytes a pixel, rows top to bottom.
struct ClipboardPixels {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgba;
};
struct ClipboardNothing {};
struct ClipboardFailed {
    std::string message;
};
using ClipboardPicture =
    std::variant<ClipboardFiles, ClipboardEncoded, ClipboardPixels, ClipboardNothing, ClipboardFailed>;

// Copied files first (a file manager offers their icons as a picture too), then the first
// preferred picture type offered.
[[nodiscard]] ClipboardPicture clipboard_picture();

// What a copy puts on the clipboard; an empty member is not offered.
struct ClipboardContent {
    std::string text;
    std::string html;
    std::string rtf;
    std::string model;  // our own form
    std::string png;
};
// True when the clipboard took it. Our own clipboard worker offers every member at once (on X11,
// and on Wayland through the compositor's data-control interface); without it only the text goes,
// through the window system's own clipboard.
bool set_clipboard_content(const ClipboardContent& content);
// Puts HTML with its plain-text alternative.
bool set_clipboard_html(std::string_view html, std::string_view text);
// Puts plain text on the clipboard; false when the clipboard did not take it.
bool set_clipboard_text(std::string_view text);

// The rules, apart from the processes.

// RTF bytes as text: decoded with U+FFFD for invalid sequences, trailing NULs dropped, and kept
// only when "{\rtf" follows the leading white space (which stays).
[[nodiscard]] std::optional<std::string> rtf_from_bytes(std::string_view bytes);
// The first type of `preference` that is among `offered`, whatever the order of the offer.
[[nodiscard]] std::optional<std::string_view> preferred_type(std::span<const std::string_view> preference,
                                                             std::span<const std::string> offered);
// The local paths of a "text/uri-list": "file:" URIs, percent-decoded; comments and other schemes
// are skipped.
[[nodiscard]] std::vector<std::string> uri_list_paths(std::string_view list);

}
