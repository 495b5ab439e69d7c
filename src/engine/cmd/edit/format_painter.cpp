/*
 * Captures the character and paragraph formatting at the start of the selection into
 * session.painter and paints it onto a later selection. The painter's chars value doubles as its
 * on/off state: set means a capture is loaded, empty means off, and the paragraph value is set and
 * reset along with it. Capturing goes through copy_format and pasting through paint_format, which
 * drops a capture that is not sticky once it has painted.
 */
#include "engine/cmd/edit/format_painter.h"

#include "base/try.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <array>

namespace calvera::engine {

namespace {

// When no paragraph is found at the start of the selection, default properties are stored rather
// than nothing, so the painter still counts as loaded. Sticky is cleared here, so a caller that
// wants it must set it afterwards.
void copy_format(Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    FormatPainter& painter = session.painter;
    painter.chars = paragraph ? run_props_holding(*paragraph, start.off) : doc::CharProps{};
    painter.paragraph = paragraph ? paragraph->props() : doc::ParaProps{};
    painter.sticky = false;
}

// The captured formatting replaces the run's, except that a hyperlink is never added, changed or
// removed, and the run's tracked-change marks stay where the captured formatting has none.
doc::CharPropsEdit paint_rule(const doc::CharProps& captured)
{
    // The rule holds its own copy of the captured properties because it is called after paint_rule
    // has returned.
    return [captured](doc::CharProps& run) {
        doc::CharProps painted = captured;
        if (!painted.ins)
            painted.ins = run.ins;
        if (!painted.del)
            painted.del = run.del;
        if (!painted.fmtChange)
            painted.fmtChange = run.fmtChange;
        painted.link = run.link;
        run = std::move(painted);
    };
}

[[nodiscard]] Result<void> paint_format(Session& session)
{
    // Both values must be set, as they are read unchecked; edit_paste_format tests chars, and
    // copy_format fills the two together.
    const doc::CharProps chars = *session.painter.chars;
    const doc::ParaProps paragraph_props = *session.painter.paragraph;
    const auto replace_props = [&](doc::ParaProps& props) { props = paragraph_props; };
    const auto [start, end] = selection_range(session.selection);
    if (session.selection.collapsed()) {
        if (const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path)) {
            // A bare caret paints the word around it and the properties of its whole paragraph.
            const auto word = doc::word_range_at(paragraph->text(), start.off);
            const doc::Pos from{start.story, start.path, word.start};
            const doc::Pos to{start.story, start.path, word.end};
            if (auto painted = doc::edit_char_props_in_range(session.document, from, to, paint_rule(chars)); !painted)
                return tl::make_unexpected(command_error_from_doc(painted.error()));
            if (auto set = doc::edit_para_props_in_range(session.document, start, start, replace_props); !set)
                return tl::make_unexpected(command_error_from_doc(set.error()));
        }
    } else {
        if (auto painted = doc::edit_char_props_in_range(session.document, start, end, paint_rule(chars)); !painted)
            return tl::make_unexpected(command_error_from_doc(painted.error()));
        // A selection from offset 3 to 8 of one paragraph changes characters only; from 0 to 8, or
        // across paragraphs, it takes the paragraph properties too.
        const bool inside_one = start.story == end.story && start.path == end.path && start.off != 0;
        if (!inside_one) {
            if (auto set = doc::edit_para_props_in_range(session.document, start, end, replace_props); !set)
                return tl::make_unexpected(command_error_from_doc(set.error()));
        }
    }
    // The error returns above skip this, so a failed paste leaves the capture loaded.
    if (!session.painter.sticky) {
        session.painter.chars.reset();
        session.painter.paragraph.reset();
    }
    return {};
}

[[nodiscard]] Result<json::Value> edit_format_painter(Session& session, const json::Value& params)
{
    // The command is a toggle: with a capture loaded, even one made by edit.copyFormat, it
    // switches the painter off and copies nothing.
    if (session.painter.chars) {
        session.painter.chars.reset();
        session.painter.paragraph.reset();
        return json::Value::object({{"active", false}});
    }
    copy_format(session);
    // Must follow copy_format, which clears the flag.
    session.painter.sticky = param_bool(params, "sticky") == true;
    return json::Value::object({{"active", true}});
}

[[nodiscard]] Result<json::Value> edit_copy_format(Session& session, const json::Value&)
{
    copy_format(session);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> edit_paste_format(Session& session, const json::Value&)
{
    if (!session.painter.chars)
        return tl::make_unexpected(CommandError::failed("no formatting copied"));
    TRY(paint_format(session));
    return selection_to_json(session);
}

constexpr ParamSpec kPainterDecl[] = {
    {.name = "sticky", .type = ParamType::Boolean, .description = "stays on for more than one paste"}};

// Only the paste entry carries traits, since it edits the document while the other two change
// nothing but the painter.
constexpr std::array kFormatPainterCommands = {
    CommandSpec{"edit.formatPainter", "Format Painter", "Home › Clipboard", "", R"({"sticky"?: bool})",
                always_available, edit_format_painter, false, {}, declare_params(kPainterDecl)},
    CommandSpec{"edit.copyFormat", "Copy Formatting", "Home › Clipboard", "Mod+Shift+C", "{}", always_available,
                edit_copy_format, false, {}, kNoParams},
    CommandSpec{"edit.pasteFormat", "Paste Formatting", "Home › Clipboard", "Mod+Shift+V", "{}", always_available,
                edit_paste_format, true,
                CommandTraits{.ends_equation_edit = true, .protection = ProtectionClass::Formatting}, kNoParams},
};

}

std::span<const CommandSpec> format_painter_commands() { return kFormatPainterCommands; }

}
