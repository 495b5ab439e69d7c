/*
 * Reads and writes the system clipboard in several formats. A read first checks whether our own
 * worker holds the clipboard and answers from its flavours in memory; otherwise a desktop program
 * is run, first for the list of types and then for one type out of that list. Plain text goes
 * through SDL instead while its video part is up, and an X pixmap through the X11 reader. A write
 * hands the non-empty formats to the worker of the window system in use and falls back to SDL's
 * text clipboard when the worker does not take them. No state is kept here between calls.
 */
#include "ui/system/clipboard.h"

#include "base/env.h"
#include "base/log.h"
#include "base/process.h"
#include "base/text_lines.h"
#include "base/utf8.h"
#include "ui/system/wayland_clipboard.h"
#include "ui/system/x11_clipboard.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace calvera::ui {

namespace {

constexpr std::string_view kTarget = "NorvelCalvera::clipboard";
// A clipboard owner that never answers must not hold the interface for long.
constexpr std::chrono::milliseconds kReaderTimeout{3000};
constexpr std::string_view kHtmlType = "text/html";
constexpr std::string_view kUriListType = "text/uri-list";
// A pixmap is read into memory only up to the most pixels a paste takes.
constexpr std::size_t kPixmapPixelLimit = 50'000'000;
// In order of preference. The first is also the one name under which clipboard_text looks up our
// own copy, so it has to stay among the types that set_clipboard_content offers.
constexpr std::string_view kTextTypes[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"};

// With None no clipboard program is run and no worker is offered anything; only SDL's plain text
// is left, and that only while its video part is up.
enum class Backend : std::uint8_t { None, X11, Wayland };

// The window system the frame host chose: X11 whenever DISPLAY is set (also on a Wayland desktop),
// else Wayland; a Wayland display set but empty still counts.
Backend backend()
{
    if (base::env::is_set("DISPLAY"))
        return Backend::X11;
    if (base::env::is_set("WAYLAND_DISPLAY"))
        return Backend::Wayland;
    return Backend::None;
}

// SDL_GetClipboardText hands over a buffer that its caller must release with SDL_free. The
// destructor does so on every return path; a copy of this struct would free the same buffer twice.
struct SdlText {
    char* text = nullptr;
    ~SdlText() { SDL_free(text); }
};

// Runs a clipboard program; its standard output, none when it failed, ran out of time or wrote
// more than `limit` bytes.
std::optional<std::string> run_reader(std::string program, std::vector<std::string> args, std::size_t limit)
{
    base::process::Command command;
    command.program = std::move(program);
    command.args = std::move(args);
    command.lookup = base::process::Lookup::SearchPath;
    command.out = base::process::Stdio::pipe();
    base::process::RunOptions options;
    options.timeout = kReaderTimeout;
    // One byte more than the limit is kept, so that output that is too long can be told from
    // output that just fits: with a limit of 100, 101 kept bytes fail the size test below and 100
    // pass. The largest size_t stands for "no limit" and is passed on unchanged, because adding
    // one would wrap it to 0.
    options.keep_output_bytes = limit == static_cast<std::size_t>(-1) ? limit : limit + 1;
    auto ran = base::process::run(command, options);
    if (!ran) {
        base::log::warn(kTarget, "clipboard: " + command.program + ": " + ran.error().message());
        return std::nullopt;
    }
    if (ran->timed_out) {
        base::log::warn(kTarget, "clipboard: " + command.program + " got no answer from the clipboard's owner");
        return std::nullopt;
    }
    // A program that ends with an error is an ordinary answer, for instance when the clipboard is
    // empty, so it is not logged as a failed start or a timeout is.
    if (!ran->status.success() || ran->out.size() > limit)
        return std::nullopt;
    return std::move(ran->out);
}

// What our own clipboard worker offers while it holds the clipboard, under either window system.
std::optional<std::vector<ClipboardFlavour>> owned_clipboard()
{
    if (auto owned = x11_owned_clipboard())
        return owned;
    return wayland_owned_clipboard();
}

// None means that our worker does not hold the clipboard, so another program has to be asked. A
// string, even an empty one, means that it does and that the search ends here.
std::optional<std::string> owned_bytes(std::string_view type)
{
    auto owned = owned_clipboard();
    if (!owned)
        return std::nullopt;
    for (const ClipboardFlavour& f : *owned) {
        if (f.type == type && f.bytes)
            return *f.bytes;
    }
    return std::string();  // owned, but not in that type: nothing to read from anyone else
}

// A type is read only when the owner lists it: some owners answer any target with their one
// content, which would paste a picture's bytes as HTML.
std::optional<std::string> first_of(std::span<const std::string_view> preference, std::size_t limit)
{
    // A listing that failed comes back empty, so no type is preferred and the second program run,
    // with its own wait of up to kReaderTimeout, is never started.
    const std::vector<std::string> offered = clipboard_types();
    const auto type = preferred_type(preference, offered);
    if (!type)
        return std::nullopt;
    return clipboard_type_bytes(*type, limit);
}

// The value of one hexadecimal digit in either case, 'c' and 'C' both giving 12, or -1 for any
// other character, which keeps a bad digit apart from '0'.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::optional<ClipboardHandle> open_clipboard()
{
    // Either one is enough: SDL's video part serves plain text, and a window system serves the
    // clipboard programs. Only when both are absent does opening fail.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && backend() == Backend::None) {
        base::log::warn(kTarget, "clipboard: the window system is not running");
        return std::nullopt;
    }
    return ClipboardHandle{};
}

std::optional<std::string> clipboard_text()
{
    if (!open_clipboard())
        return std::nullopt;
    // Our own copy is answered from memory instead of being requested back from our own worker.
    // The same text is offered under each of the text types, so looking for one of them is enough,
    // and a copy of ours without text ends here with none.
    if (auto owned = owned_clipboard()) {
        for (const ClipboardFlavour& f : *owned) {
            if (f.type == kTextTypes[0] && f.bytes && !f.bytes->empty())
                return *f.bytes;
        }
        return std::nullopt;
    }
    // An owner that lists its types but no text must not be asked for text: some answer any
    // target with their one content, a picture's bytes say.
    const std::vector<std::string> offered = clipboard_types();
    // An empty list means that the listing failed or that no window system was found, not that
    // there is no text, so it passes this test and the text is still asked for. STRING and TEXT
    // are older X names for text that kTextTypes leaves out.
    if (!offered.empty() && !preferred_type(kTextTypes, offered) &&
        std::find(offered.begin(), offered.end(), "STRING") == offered.end() &&
        std::find(offered.begin(), offered.end(), "TEXT") == offered.end())
        return std::nullopt;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_HasClipboardText() != SDL_TRUE)
            return std::nullopt;
        // SDL reports a failed read as an empty string, so emptiness is tested as well as null.
        SdlText text{SDL_GetClipboardText()};
        if (!text.text || text.text[0] == '\0')
            return std::nullopt;
        return std::string(text.text);
    }
    // Plain text is read without a size limit, unlike the other formats.
    auto text = first_of(kTextTypes, static_cast<std::size_t>(-1));
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> clipboard_html()
{
    const std::string_view types[] = {kHtmlType};
    auto html = first_of(types, kClipboardTextLimit);
    if (!html || html->empty())
        return std::nullopt;
    return html;
}

std::optional<std::string> clipboard_rtf()
{
    // The type's name alone does not prove the content, so rtf_from_bytes still looks for the RTF
    // opening.
    auto bytes = first_of(kRichTextTypes, kClipboardTextLimit);
    if (!bytes)
        return std::nullopt;
    return rtf_from_bytes(*bytes);
}

std::optional<std::string> clipboard_model()
{
    const std::string_view types[] = {kModelType};
    auto model = first_of(types, kClipboardPictureLimit);
    if (!model || model->empty())
        return std::nullopt;
    return model;
}

std::vector<std::string> clipboard_types()
{
    if (auto owned = owned_clipboard()) {
        std::vector<std::string> types;
        for (const ClipboardFlavour& f : *owned)
            types.push_back(f.type);
        return types;
    }
    std::optional<std::string> listed;
    switch (backend()) {
    case Backend::X11:
        // TARGETS is the X selection target that asks the owner which types it can deliver; xclip
        // prints them one to a line.
        listed = run_reader("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"}, kClipboardTextLimit);
        break;
    case Backend::Wayland:
        listed = run_reader("wl-paste", {"--list-types"}, kClipboardTextLimit);
        break;
    case Backend::None:
        break;
    }
    std::vector<std::string> types;
    if (!listed)
        return types;
    base::for_each_line(*listed, [&](std::string_view line) {
        const std::string_view name = base::trim_whitespace(line);
        if (!name.empty())
            types.emplace_back(name);
        return true;
    });
    return types;
}

std::optional<std::string> clipboard_type_bytes(std::string_view type, std::size_t limit)
{
    // While our worker holds the clipboard no program is run. The empty string that owned_bytes
    // gives for a type we do not offer becomes none here, as do bytes above the limit.
    if (auto owned = owned_bytes(type)) {
        if (owned->empty() || owned->size() > limit)
            return std::nullopt;
        return owned;
    }
    switch (backend()) {
    case Backend::X11:
        return run_reader("xclip", {"-o", "-selection", "clipboard", "-t", std::string(type)}, limit);
    case Backend::Wayland:
        // Without --no-newline wl-paste may add a line break after text, and the bytes would no
        // longer be the owner's.
        return run_reader("wl-paste", {"--no-newline", "--type", std::string(type)}, limit);
    case Backend::None:
        break;
    }
    return std::nullopt;
}

ClipboardPicture clipboard_picture()
{
    if (!open_clipboard())
        return ClipboardFailed{"the system clipboard couldn't be opened (the window system is not running)"};
    const std::vector<std::string> offered = clipboard_types();
    if (std::find(offered.begin(), offered.end(), kUriListType) != offered.end()) {
        // A list that cannot be read, or that names no local file, does not end the search: the
        // picture types of the same offer are still tried.
        if (auto list = clipboard_type_bytes(kUriListType, kClipboardTextLimit)) {
            std::vector<std::string> paths = uri_list_paths(*list);
            if (!paths.empty())
                return ClipboardFiles{std::move(paths)};
        }
    }
    const auto type = preferred_type(kPictureTypes, offered);
    if (!type) {
        // Older X programs hold a picture as a pixmap on the display rather than as a file's bytes.
        if (backend() == Backend::X11 && !owned_clipboard() &&
            std::find(offered.begin(), offered.end(), "PIXMAP") != offered.end()) {
            std::optional<X11Pixels> pixels = x11_clipboard_pixmap(kPixmapPixelLimit);
            if (!pixels)
                return ClipboardFailed{"the picture on the clipboard couldn't be read"};
            return ClipboardPixels{pixels->width, pixels->height, std::move(pixels->rgba)};
        }
        // A picture in a format none of our decoders reads.
        if (std::any_of(offered.begin(), offered.end(), [](const std::string& t) { return t.starts_with("image/"); }))
            return ClipboardFailed{"Norvel Calvera can't decode its format"};
        return ClipboardNothing{};
    }
    auto bytes = clipboard_type_bytes(*type, kClipboardPictureLimit);
    if (!bytes)
        return ClipboardFailed{"the picture on the clipboard couldn't be read"};
    return ClipboardEncoded{std::string(*type), std::move(*bytes)};
}

bool set_clipboard_content(const ClipboardContent& content)
{
    if (!open_clipboard())
        return false;
    if (backend() != Backend::None) {
        std::vector<ClipboardFlavour> flavours;
        auto add = [&](std::span<const std::string_view> types, const std::string& bytes) {
            if (bytes.empty())
                return;
            // The names of one format share a single buffer, so a text offered under three names
            // is held once.
            auto shared = std::make_shared<const std::string>(bytes);
            for (std::string_view type : types)
                flavours.push_back(ClipboardFlavour{std::string(type), shared});
        };
        const std::string_view html_types[] = {kHtmlType};
        const std::string_view png_types[] = {kPictureTypes[0]};
        const std::string_view model_types[] = {kModelType};
        add(kTextTypes, content.text);
        add(html_types, content.html);
        // Only the first two RTF names are offered; the third is accepted when reading.
        add(std::span(kRichTextTypes).first(2), content.rtf);
        add(model_types, content.model);
        add(png_types, content.png);
        // The worker gets copies, so `content` still has its text for the fallback below when the
        // offer is not taken.
        if (backend() == Backend::X11 ? x11_offer_clipboard(std::move(flavours))
                                      : wayland_offer_clipboard(std::move(flavours)))
            return true;
    }
    // Without our own worker only the window system's text clipboard is left.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || content.text.empty())
        return false;
    if (SDL_SetClipboardText(content.text.c_str()) != 0) {
        base::log::warn(kTarget, std::string("clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool set_clipboard_html(std::string_view html, std::string_view text)
{
    // The members are given by position: text, html, rtf, model, png.
    return set_clipboard_content(ClipboardContent{std::string(text), std::string(html), {}, {}, {}});
}

bool set_clipboard_text(std::string_view text)
{
    return set_clipboard_content(ClipboardContent{std::string(text), {}, {}, {}, {}});
}

std::optional<std::string> rtf_from_bytes(std::string_view bytes)
{
    // Decoding comes first so that the walk over the white space below moves by whole characters
    // and never meets an invalid sequence.
    std::string text = base::utf8::decode_lossy(bytes);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    std::size_t at = 0;
    while (at < text.size()) {
        const auto decoded = base::utf8::decode(text, at);
        if (!base::is_unicode_whitespace(decoded.scalar))
            break;
        at += decoded.length;
    }
    // For text that is all white space `at` equals the size; substr allows that and gives an empty
    // view, which fails the test.
    if (std::string_view(text).substr(at).starts_with("{\\rtf"))
        return text;
    return std::nullopt;
}

// The result is a view of the entry in `preference`, not of the one in `offered`, so it stays
// usable after the list of offered types is gone.
std::optional<std::string_view> preferred_type(std::span<const std::string_view> preference,
                                               std::span<const std::string> offered)
{
    for (std::string_view wanted : preference) {
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end())
            return wanted;
    }
    return std::nullopt;
}

std::vector<std::string> uri_list_paths(std::string_view list)
{
    std::vector<std::string> paths;
    base::for_each_line(list, [&](std::string_view line) {
        line = base::trim_whitespace(line);
        if (line.empty() || line.starts_with('#') || !line.starts_with("file:"))
            return true;
        line.remove_prefix(5);
        // "file:///path" and "file://localhost/path" name a local file; another host does not.
        if (line.starts_with("//")) {
            line.remove_prefix(2);
            const std::size_t slash = line.find('/');
            if (slash == std::string_view::npos)
                return true;
            const std::string_view host = line.substr(0, slash);
            if (!host.empty() && host != "localhost")
                return true;
            line.remove_prefix(slash);
        }
        if (!line.starts_with('/'))
            return true;
        std::string path;
        bool sound = true;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '%') {
                path += line[i];
                continue;
            }
            // Both digits must lie inside the line: in "/a%2" the '%' is at 2 and the size is 4,
            // so 2 + 2 < 4 fails and the whole entry is dropped rather than kept half decoded.
            const int hi = i + 2 < line.size() ? hex_value(line[i + 1]) : -1;
            const int lo = i + 2 < line.size() ? hex_value(line[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                sound = false;
                break;
            }
            // "%C3" gives 12 * 16 + 3 = 195, one byte; a character of several bytes is put
            // together from several escapes.
            path += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // A NUL inside a path would cut it short wherever it is used.
        if (sound && path.find('\0') == std::string::npos)
            paths.push_back(std::move(path));
        return true;
    });
    return paths;
}

}
