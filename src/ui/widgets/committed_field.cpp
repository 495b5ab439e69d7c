/*
 * Draws text fields whose edits are held back until the field loses the focus, and picks the
 * highest visible piece of a set of rectangles. Each frame committed_text_field starts from the
 * draft in the shared map, or from the caller's value when there is none, stores the text again if
 * it changed, and hands it out once when the item is deactivated. The draft is found by an id that
 * depends on the toolkit's id stack, so a query for a draft must come from the same stack level as
 * the drawing.
 */
#include "ui/widgets/committed_field.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace calvera::ui {

namespace {

// The drafts of the fields being edited, by field identity. Interface thread only; a draft lives
// only while its field has the focus.
std::map<ImGuiID, std::string>& drafts()
{
    static std::map<ImGuiID, std::string> kept;
    return kept;
}

ImGuiID field_id(std::string_view name, std::span<const std::uint32_t> path)
{
    ImGuiID id = ImGui::GetID(name.data(), name.data() + name.size());
    if (!path.empty()) {
        // Seeds the hash of the path's bytes with the name's id, so both take part in the key; an
        // empty path leaves the name's id alone.
        ImGui::PushOverrideID(id);
        id = ImGui::GetID(reinterpret_cast<const char*>(path.data()),
                          reinterpret_cast<const char*>(path.data() + path.size()));
        ImGui::PopID();
    }
    return id;
}

int grow_text(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        // The resize may move the string's storage, so the toolkit must be given the new pointer
        // or it would go on writing to the old one.
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

bool finite(Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}

std::optional<std::string> committed_text_field(std::string_view name, std::span<const std::uint32_t> path,
                                                std::string_view current, bool multiline)
{
    const ImGuiID id = field_id(name, path);
    auto& kept = drafts();
    const auto found = kept.find(id);
    std::string text = found != kept.end() ? found->second : std::string(current);

    ImGui::PushOverrideID(id);
    const float width = ImGui::GetContentRegionAvail().x;
    bool changed = false;
    if (multiline) {
        const float height = ImGui::GetTextLineHeight() * 5 + ImGui::GetStyle().FramePadding.y * 2;
        // A string's storage holds capacity() characters and the terminator, hence the one added;
        // longer text goes through grow_text.
        changed = ImGui::InputTextMultiline("##committed", text.data(), text.capacity() + 1, ImVec2(width, height),
                                            ImGuiInputTextFlags_CallbackResize, grow_text, &text);
    } else {
        ImGui::SetNextItemWidth(width);
        changed = ImGui::InputText("##committed", text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                                   grow_text, &text);
    }
    const bool left = ImGui::IsItemDeactivated();
    const bool active = ImGui::IsItemActive();
    ImGui::PopID();

    if (changed)
        kept[id] = text;
    if (left) {
        // Erasing before the comparison ends the draft on either path, so the text is handed out
        // in this frame only.
        kept.erase(id);
        if (text != current)
            return text;
        return std::nullopt;
    }
    // Shown without the focus: the next frame shows the document's value again, also after an
    // undo or a change made elsewhere.
    if (!active)
        kept.erase(id);
    return std::nullopt;
}

bool committed_text_field_has_draft(std::string_view name, std::span<const std::uint32_t> path)
{
    return drafts().contains(field_id(name, path));
}

std::optional<Rect> topmost_visible_rect(std::vector<Rect> rects, Rect clip)
{
    if (!finite(clip.min) || !finite(clip.max) || !(clip.max.x > clip.min.x) || !(clip.max.y > clip.min.y))
        return std::nullopt;
    std::optional<Rect> best;
    for (const Rect& r : rects) {
        if (!finite(r.min) || !finite(r.max))
            continue;
        const bool touches = r.min.x <= clip.max.x && clip.min.x <= r.max.x && r.min.y <= clip.max.y &&
                             clip.min.y <= r.max.y;
        if (!touches)
            continue;
        // With a clip from 0 to 100 high, a rectangle from -20 to 30 leaves the part 0 to 30; the
        // tops compared below are those of such parts, so two rectangles cut by the clip's top tie
        // and the first stays.
        const Rect part{{std::max(r.min.x, clip.min.x), std::max(r.min.y, clip.min.y)},
                        {std::min(r.max.x, clip.max.x), std::min(r.max.y, clip.max.y)}};
        if (!(part.min.x < part.max.x) || part.height() < 1.0f)
            continue;
        if (!best || part.min.y < best->min.y)
            best = part;
    }
    return best;
}

}
