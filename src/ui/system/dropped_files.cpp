/*
 * Sorts each path by the extension of its file name and runs the matching command: open, add font
 * or insert picture. The commands go through the ordinary command dispatch, and their errors are
 * shown from the loop rather than returned.
 */
#include "ui/system/dropped_files.h"

#include "base/utf8.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/system/clipboard_commands.h"

#include <algorithm>

namespace calvera::ui {

namespace {

constexpr std::string_view kFontExtensions[] = {"ttf", "otf", "ttc", "woff", "woff2"};

}

DroppedKind dropped_kind(std::string_view path)
{
    if (is_picture_file(path))
        return DroppedKind::Picture;
    // Only the last path component is searched for a dot, so "/fonts.ttf/readme" is a document.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot at the very start marks a hidden file and not an extension: ".ttf" is a document,
    // while "a.b.TTF" is a font.
    if (dot != std::string_view::npos && dot > 0) {
        const std::string_view extension = name.substr(dot + 1);
        if (std::any_of(std::begin(kFontExtensions), std::end(kFontExtensions),
                        [&](std::string_view known) { return base::equals_ignore_ascii_case(extension, known); }))
            return DroppedKind::Font;
    }
    return DroppedKind::Document;
}

void open_dropped_files(AppState& state, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        const json::Value params = json::Value::object({{"path", path}});
        TabResult done;
        switch (dropped_kind(path)) {
        case DroppedKind::Document:
            done = dispatch_command(state, "file.open", params);
            break;
        case DroppedKind::Font:
            done = dispatch_command(state, "font.add", params);
            break;
        case DroppedKind::Picture:
            done = dispatch_command(state, "insert.picture", params);
            break;
        }
        // No return here, so one failed path does not stop the others.
        if (!done)
            show_notice(state, done.error());
    }
}

}
