#pragma once

// Between the clipboard commands and the system clipboard. Copy and cut answer with what is to be
// copied, and the paste commands take what is to be inserted as parameters: after a copy its
// formats go to the system clipboard, and before a paste the system clipboard's formats join the
// parameters. A paste that finds nothing says what the clipboard does hold.

#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace calvera::ui {

struct AppState;

// Base64 of a picture added to Paste Special's parameters is left out above this.
inline constexpr std::size_t kPastePictureBase64Limit = std::size_t{96} << 20;
// A pasted text is looked at as a list of picture files only up to this size.
inline constexpr std::size_t kPictureListTextLimit = 65536;
// At most this many picture files of one list are inserted.
inline constexpr std::size_t kPictureListFiles = 20;

// A picture held as pixels is pasted only up to this many pixels a side and in all.
inline constexpr std::size_t kMaxPastedPixelSide = 16000;
inline constexpr std::size_t kMaxPastedPixels = 50'000'000;
// A copied picture file is read for Paste Special only up to this size.
inline constexpr std::uint64_t kPasteSpecialFileLimit = std::uint64_t{72} << 20;

// "edit.paste", "edit.pasteText", "edit.pasteMerge" and "edit.pasteSpecial".
[[nodiscard]] bool is_paste_command(std::string_view id);

// Adds "text", "html", "rtf" (and for Paste Special "picture") from the system clipboard where the
// parameters lack them. An outcome when the paste was done here as a picture paste, so the command
// is not to run.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> fill_paste_arguments(AppState& state,
                                                                                         std::string_view id,
                                                                                         json::Value& params);

// After "edit.copy" or "edit.cut" succeeded: its text and HTML, with the RTF of the session's copy,
// go to the system clipboard.
void clipboard_after_command(AppState& state, std::string_view id, const json::Value& result);

// A paste's bare "the clipboard is empty" becomes a description of what the clipboard holds.
[[nodiscard]] std::string explain_empty_paste(AppState& state, std::string_view id, std::string error);

// "the clipboard is empty", or "nothing on the clipboard can be pasted here (it holds …)" naming
// at most six of the offered formats, without the clipboard protocol's own targets.
[[nodiscard]] std::string describe_clipboard_formats(std::span<const std::string> offered);

// Pixels held on the clipboard as a PNG file's bytes, or the text that says why they cannot be.
[[nodiscard]] tl::expected<std::string, std::string> pixels_to_png(std::size_t width, std::size_t height,
                                                                   std::span<const std::uint8_t> rgba);

// The clipboard's picture as a picture file's bytes, for Paste Special: the bytes as offered,
// pixels as PNG, or the first copied picture file (among the first twenty) when it is not larger
// than kPasteSpecialFileLimit.
[[nodiscard]] std::optional<std::string> clipboard_picture_bytes(AppState& state);

// A local path whose extension names a picture format the picture command reads.
[[nodiscard]] bool is_picture_file(std::string_view path);
// True when the text is a list (one per line, "#" lines skipped) of at most twenty local picture
// files, as a file manager pastes copied files.
[[nodiscard]] bool paste_picture_wanted(std::string_view text);

}
