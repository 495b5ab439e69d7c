#include "ui/system/clipboard.h"

#include "base/log.h"

#include <SDL.h>

namespace calvera::ui {

namespace {

constexpr std::string_view kTarget = "NorvelCalvera::clipboard";

struct SdlText {
    char* text = nullptr;
    ~SdlText() { SDL_free(text); }
};

}

std::optional<ClipboardHandle> open_clipboard()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        base::log::warn(kTarget, "clipboard: the window system is not running");
        return std::nullopt;
    }
    return ClipboardHandle{};
}

std::optional<std::string> clipboard_text()
{
    if (!open_clipboard())
        return std::nullopt;
    if (SDL_HasClipboardText() != SDL_TRUE)
        return std::nullopt;
    SdlText text{SDL_GetClipboardText()};
    if (!text.text || text.text[0] == '\0')
        return std::nullopt;
    return std::string(text.text);
}

bool set_clipboard_text(std::string_view text)
{
    if (!open_clipboard())
        return false;
    const std::string owned(text);
    if (SDL_SetClipboardText(owned.c_str()) != 0) {
        base::log::warn(kTarget, std::string("clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

}
