/*
 * Works out from the session which extra ribbon tabs show and which object menu entries are
 * checked. The object questions start at selected_object, which turns a selection of one anchor
 * into the object there; the picture and shape tests look at its variant, while the chart and
 * SmartArt ones go on through selected_graphic. contextual_tab_names combines these tests with the
 * caret's place, the equation state and the view mode. The pointers handed out are borrowed, so
 * they should not be held across an edit.
 */
#include "ui/ribbon/contextual_tabs.h"

#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "json/field_table.h"

#include <algorithm>

namespace calvera::ui {

namespace {

// An object's anchor is U+FFFC, three bytes of UTF-8: a selection of exactly those bytes selects it.
constexpr std::uint64_t kAnchorBytes = 3;

const doc::InlineObject* selected_object(const engine::Session& session)
{
    const doc::Pos& a = session.selection.anchor;
    const doc::Pos& f = session.selection.focus;
    // Offsets can only be compared within one paragraph, so both ends must share the story and the
    // path.
    if (!(a.story == f.story) || a.path != f.path)
        return nullptr;
    // The selection may have been made backwards, with the focus before the anchor. Three bytes
    // may also be plain text such as "abc", so the length is only a first filter and object_at
    // decides.
    const std::uint64_t lo = std::min(a.off, f.off), hi = std::max(a.off, f.off);
    if (hi - lo != kAnchorBytes)
        return nullptr;
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, a.story, a.path);
    return paragraph ? doc::object_at(*paragraph, lo) : nullptr;
}

const doc::Graphic* selected_graphic(const engine::Session& session)
{
    const doc::InlineObject* object = selected_object(session);
    // Null covers three cases: no object selected, an object of another kind, and a graphic object
    // that holds no graphic.
    const auto* graphic = object ? std::get_if<doc::InlineObject::Graphic>(&object->value) : nullptr;
    return graphic && graphic->graphic ? &*graphic->graphic : nullptr;
}

}

bool chart_is_selected(const engine::Session& session)
{
    const doc::Graphic* graphic = selected_graphic(session);
    // A chart spec settles it; without one the kind decides, unless a SmartArt spec contradicts
    // it. A graphic of kind Chart with neither spec counts as a chart here, though
    // selected_chart_spec gives null for it.
    return graphic && (graphic->chart || (graphic->kind == doc::GraphicKind::Chart && !graphic->smartArt));
}

bool smart_art_is_selected(const engine::Session& session)
{
    const doc::Graphic* graphic = selected_graphic(session);
    return graphic && (graphic->smartArt || (graphic->kind == doc::GraphicKind::Diagram && !graphic->chart));
}

const doc::ChartSpec* selected_chart_spec(const engine::Session& session)
{
    const doc::Graphic* graphic = selected_graphic(session);
    return graphic && graphic->chart ? &*graphic->chart : nullptr;
}

const doc::SmartArtSpec* selected_smart_art_spec(const engine::Session& session)
{
    const doc::Graphic* graphic = selected_graphic(session);
    return graphic && graphic->smartArt ? &*graphic->smartArt : nullptr;
}

std::optional<bool> object_state_flag(const engine::Session& session, std::string_view key)
{
    // Gives the rest of the key after a prefix: "chart.type.line" after "chart.type." is "line".
    // The closing dot in each prefix keeps "wrap." from matching "wrapSide." keys.
    const auto after = [&](std::string_view prefix) -> std::optional<std::string_view> {
        return key.starts_with(prefix) ? std::optional(key.substr(prefix.size())) : std::nullopt;
    };
    // Comes first because it depends on the session and not on a selected object; the "smartArt."
    // branch below does not know this key.
    if (key == "smartArt.textPane")
        return session.smart_art_text_pane;
    // How text flows round the selected object, and on which sides; nothing selected checks none.
    const auto wrap = after("wrap."), side = after("wrapSide.");
    if (wrap || side) {
        const doc::InlineObject* object = selected_object(session);
        if (!object)
            return false;
        return std::visit(
            [&](const auto& value) {
                // Decided at compile time for each kind of object: those whose placement has no
                // wrap setting report false.
                if constexpr (requires { value.placement.wrap; }) {
                    return wrap ? json::enum_name(value.placement.wrap) == *wrap
                                : json::enum_name(value.placement.wrapText) == *side;
                } else {
                    return false;
                }
            },
            object->value);
    }
    if (key.starts_with("chart.")) {
        const doc::ChartSpec* chart = selected_chart_spec(session);
        if (key == "chart.title")
            return chart && chart->title;
        if (key == "chart.dataLabels")
            return chart && chart->dataLabels;
        if (auto pos = after("chart.legend.")) {
            if (!chart)
                return false;
            // A chart without a legend checks only "none"; one with a legend checks the entry that
            // bears its position's name.
            return chart->legend ? json::enum_name(*chart->legend) == *pos : *pos == "none";
        }
        // An unknown name after a known prefix gives false, not an empty result, because it is
        // only compared with the current type.
        if (auto kind = after("chart.type."))
            return chart && json::enum_name(chart->type) == *kind;
        return std::nullopt;
    }
    if (key.starts_with("smartArt.")) {
        const doc::SmartArtSpec* graphic = selected_smart_art_spec(session);
        if (auto layout = after("smartArt.layout."))
            return graphic && json::enum_name(graphic->layout) == *layout;
        if (auto colours = after("smartArt.colors."))
            return graphic && json::enum_name(graphic->colors) == *colours;
    }
    // Empty means the key is not one of these; false means it is known but not checked.
    return std::nullopt;
}

bool picture_is_selected(const engine::Session& session)
{
    const doc::InlineObject* object = selected_object(session);
    return object && std::holds_alternative<doc::InlineObject::Image>(object->value);
}

bool shape_is_selected(const engine::Session& session)
{
    const doc::InlineObject* object = selected_object(session);
    return object && (std::holds_alternative<doc::InlineObject::Shape>(object->value) ||
                      std::holds_alternative<doc::InlineObject::Group>(object->value));
}

bool header_or_footer_is_edited(const engine::Session& session)
{
    const doc::StoryRef& story = session.selection.focus.story;
    // Only the focus is looked at. A story that is not a part, or whose id is not among the
    // document's parts, counts as neither header nor footer.
    if (story.kind != doc::StoryRef::Kind::Part)
        return false;
    const auto part = session.document.parts->find(story.id);
    return part != session.document.parts->end() &&
           (part->second.kind == doc::PartKind::Header || part->second.kind == doc::PartKind::Footer);
}

std::vector<std::string_view> contextual_tab_names(const engine::Session& session)
{
    // The tests are independent and their order is the order of the names: a picture selected in a
    // table cell of a header gives "Header & Footer", "Table Design", "Table Layout" and "Picture
    // Format". The views point to string literals, so they outlive the session.
    std::vector<std::string_view> names;
    if (header_or_footer_is_edited(session))
        names.push_back("Header & Footer");
    if (session.equation_edit)
        names.push_back("Equation");
    // A path of four entries or more goes through a table, a row and a cell to a paragraph.
    if (session.selection.focus.path.size() >= 4) {
        names.push_back("Table Design");
        names.push_back("Table Layout");
    }
    if (picture_is_selected(session))
        names.push_back("Picture Format");
    if (shape_is_selected(session))
        names.push_back("Shape Format");
    if (smart_art_is_selected(session))
        names.push_back("SmartArt Design");
    if (chart_is_selected(session))
        names.push_back("Chart Design");
    if (session.view.mode == engine::ViewMode::Outline)
        names.push_back("Outlining");
    return names;
}

}
