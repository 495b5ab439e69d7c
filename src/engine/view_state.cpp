/*
 * Turns the view state into one JSON object. Simple switches and numbers go in directly under
 * fixed keys, while the drawing tools and the outline become nested objects built with the small
 * helpers above the main function. Nothing is written back to the view state.
 */
#include "engine/view_state.h"

#include "doc/props/prop_values.h"

#include <array>

namespace calvera::engine {

namespace {

// Indexed by the numeric value of the view mode, so the order must follow the enum, and a new mode
// needs its name here: the lookup does not check its range.
constexpr std::array<std::string_view, 6> kViewModeNames = {"print", "web", "draft", "read", "outline", "plain"};

// The colour goes out as an array of three numbers, unlike the gallery pens, whose colour is hex
// text; a reader has to handle both forms.
json::Value pen_value(const InkPen& pen)
{
    return json::Value::object({{"color", json::Value::array({pen.color[0], pen.color[1], pen.color[2]})},
                                {"width", json::Value(pen.width)}});
}

json::Value gallery_pen_value(const GalleryPen& pen)
{
    return json::Value::object({{"kind", json::Value(pen.kind)},
                                {"color", json::Value(doc::rgb_to_hex({pen.pen.color[0], pen.pen.color[1],
                                                                       pen.pen.color[2]}))},
                                {"width", json::Value(pen.pen.width)}});
}

json::Value draw_mode_value(const std::string& mode)
{
    // These three tools are written as plain strings. Any other mode is taken as the name of a pen
    // and wrapped, so "pencil" becomes {"pen": "pencil"}; the name is not checked against the
    // gallery.
    if (mode == "select" || mode == "lasso" || mode == "eraser")
        return json::Value(mode);
    return json::Value::object({{"pen", json::Value(mode)}});
}

}

json::Value view_state_to_json(const ViewState& v)
{
    // The two lists of varying length are filled first, because the nested objects below are
    // written as fixed sets of keys and take them over by move.
    json::Value pens = json::Value::array();
    for (const GalleryPen& pen : v.draw.pens)
        pens.push(gallery_pen_value(pen));
    json::Value collapsed = json::Value::array();
    // Each pair becomes an array of two, so 3 and 7 give [3, 7], in the order the view state holds
    // them.
    for (const auto& [a, b] : v.outline.collapsed)
        collapsed.push(json::Value::array({a, b}));

    json::Value out = json::Value::object();
    out.set("zoom", json::Value(v.zoom));
    out.set("mode", json::Value(kViewModeNames[static_cast<std::size_t>(v.mode)]));
    out.set("readMode", v.readMode);
    out.set("focusMode", v.focusMode);
    out.set("marks", v.marks);
    out.set("ruler", v.ruler);
    out.set("gridlines", v.gridlines);
    out.set("tableGridlines", v.tableGridlines);
    out.set("navPane", v.navPane);
    out.set("stylesPane", v.stylesPane);
    out.set("styleInspector", v.styleInspector);
    out.set("commentsPane", v.commentsPane);
    out.set("clipboardPane", v.clipboardPane);
    out.set("smartArtPane", v.smartArtPane);
    out.set("accessibilityPane", v.accessibilityPane);
    out.set("altTextPane", v.altTextPane);
    out.set("multiPage", v.multiPage);
    out.set("singleColumn", v.singleColumn);
    out.set("fit", json::Value(v.fit));
    out.set("webWidth", json::Value(v.webWidth));
    out.set("darkMode", v.darkMode);
    out.set("showMarkup", v.showMarkup);
    out.set("trackChangesPane", v.trackChangesPane);
    out.set("proofing", v.proofing);
    out.set("numeral", json::Value(v.numeral));
    out.set("hideInk", v.hideInk);
    // `pens` is moved from here and must not be used after this call.
    out.set("draw", json::Value::object({{"mode", draw_mode_value(v.draw.mode)},
                                         {"pen", pen_value(v.draw.pen)},
                                         {"pencil", pen_value(v.draw.pencil)},
                                         {"highlighter", pen_value(v.draw.highlighter)},
                                         {"pens", std::move(pens)},
                                         {"inkToShape", v.draw.inkToShape}}));
    out.set("fieldCodes", v.fieldCodes);
    out.set("hideWhiteSpace", v.hideWhiteSpace);
    // Read from the view state's own outline member, not from the session's separate `outline`
    // field.
    out.set("outline", json::Value::object({{"collapsed", std::move(collapsed)},
                                            {"showLevel", v.outline.showLevel},
                                            {"firstLineOnly", v.outline.firstLineOnly},
                                            {"hideFormatting", v.outline.hideFormatting}}));
    // The session's `design_mode` is a field of its own and is not consulted here.
    out.set("designMode", v.designMode);
    out.set("fullScreen", v.fullScreen);
    return out;
}

}
