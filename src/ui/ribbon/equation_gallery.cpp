/*
 * Draws the bodies of the equation dropdowns, the symbol palette and the symbol strip with ImGui,
 * and turns clicks into ribbon commands. The dropdowns parse an entry's linear text and hand it to
 * a shared tile routine, which takes its picture from the preview atlas, renders it if the frame's
 * budget allows, or falls back to the linear text. Palette and strip split a category's text into
 * characters and share the chosen category and the strip's first row through the preview memory.
 * Scroll heights are worked out before drawing, so their row arithmetic has to agree with the
 * drawing loops.
 */
#include "ui/ribbon/equation_gallery.h"

#include "base/utf8.h"
#include "doc/math_parse.h"
#include "doc/text/char_class.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/equation_preview.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr std::string_view kPlaceholder = "\xe2\xac\x9a";  // U+2B1A, an empty argument
constexpr float kFallbackSize = 11;
constexpr float kBuiltinLabelSize = 11.5f;
constexpr float kTileRadius = 2;
constexpr float kOutlineWidth = 1.5f;
constexpr float kPopupHeight = 520;
constexpr float kPaletteWidth = 420;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// Falls back to 1 when the reported scale is zero, negative or not finite, because the result goes
// into both the atlas key and the size of the rendered picture.
float pixels_per_point()
{
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

void centred_text(ImDrawList* dl, float size, Point2 centre, std::uint32_t colour, std::string_view text)
{
    // Noted before the branch, so the text is recorded whichever of the two paths draws it.
    note_drawn_text(text);
    TextLayer* layer = current_text_layer();
    if (layer && needs_text_layer(text)) {
        // The base direction comes from the text's own first strong character, not from the
        // interface's direction, since a symbol or formula need not follow the language around it.
        const ShapedLine line = layer->shape(text, size, doc::first_strong_char_class(text));
        layer->draw(Point2{centre.x - static_cast<float>(line.width) / 2, centre.y - static_cast<float>(line.height) / 2},
                    line, size, colour);
        return;
    }
    ImFont* font = ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    dl->AddText(font, size, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text.data(),
                text.data() + text.size());
}

// Takes `by` off every side, so a 158 by 60 tile shrunk by 2 leaves 154 by 56. Nothing here stops
// a small rectangle from turning inside out; equation_preview_tile raises its width and height to
// at least 1.
Rect shrunk(const Rect& r, float by) { return Rect{{r.min.x + by, r.min.y + by}, {r.max.x - by, r.max.y - by}}; }

// A label in the interface's semibold face, from the trailing edge in right-to-left: the toolkit's
// font where it draws the text, else the text layer's line struck twice a pixel apart (the layer
// has the regular faces alone).
void semibold_label(std::string_view text, bool rtl, float size)
{
    ImFont* font = icon_faces().semibold;
    TextLayer* layer = current_text_layer();
    // Past this check the layer is non-null whenever the text needs it, which the else branch
    // below relies on when it calls the layer without testing it again.
    if (!font || (needs_text_layer(text) && !layer)) {
        bidi_label(text, rtl, size);
        return;
    }
    note_drawn_text(text);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    float width = 0, height = 0;
    if (!needs_text_layer(text)) {
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
        width = extent.x;
        height = extent.y;
        // The clamp keeps a text wider than the free space starting at the cursor instead of
        // moving it left of the region.
        const float x = rtl ? at.x + std::max(0.0f, avail - width) : at.x;
        ImGui::GetWindowDrawList()->AddText(font, size, ImVec2(x, at.y), colour, text.data(), text.data() + text.size());
    } else {
        const ShapedLine line = layer->shape(text, size, rtl);
        // One pixel more than the shaped line, to make room for the second strike drawn at x + 1.
        width = static_cast<float>(line.width) + 1;
        height = static_cast<float>(line.height);
        const float x = rtl ? at.x + std::max(0.0f, avail - width) : at.x;
        layer->draw(Point2{x, at.y}, line, size, colour);
        layer->draw(Point2{x + 1, at.y}, line, size, colour);
    }
    // Draw-list calls do not move ImGui's cursor, so this item claims the space. In right-to-left
    // it claims the whole available width, as the text sits at the far end of it.
    ImGui::Dummy(ImVec2(rtl ? std::max(avail, width) : width, height));
}

// One clickable tile: its fill, its outline while hovered, the picture inside, its hover text.
bool gallery_tile(AppState& state, const std::string& widget, TileSize size, const EquationGalleryColours& colours,
                  std::string_view cache_id, const doc::MList& nodes, std::string_view linear, float preview_size,
                  std::string_view title)
{
    // The button inside has the same "##tile" name for each tile, so the widget's name on the ID
    // stack is what tells the tiles apart.
    ImGui::PushID(widget.c_str());
    const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(size.width, size.height));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    // Read before the tooltip below submits its own text, while the button is still the last item.
    const Rect r = last_item_rect();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(im(r.min), im(r.max), colours.tile, kTileRadius);
    if (hovered)
        dl->AddRect(im(r.min), im(r.max), colours.outline, kTileRadius, 0, kOutlineWidth);
    // The 2 pixel inset leaves the outline uncovered: it is 1.5 wide, runs along the tile's edge
    // and is drawn before the picture.
    equation_preview_tile(state, dl, shrunk(r, 2), cache_id, nodes, linear, preview_size, colours.text);
    if (hovered && !title.empty()) {
        ImGui::BeginTooltip();
        interface_text(title);
        ImGui::EndTooltip();
    }
    state.widgets.push_back({widget, r, true, false});
    return clicked;
}

void heading(std::string_view text, const EquationGalleryColours& colours, bool rtl)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(colours.weak));
    bidi_label(text, rtl);
    ImGui::PopStyleColor();
    ImGui::Separator();
}

// A scroll area as tall as its content up to the popup's height.
bool begin_scroll_area(const char* id, float width, float content_height)
{
    // ImGui wants EndChild after BeginChild even when this returns false, so the callers end the
    // child outside their if.
    const float height = std::min(kPopupHeight, content_height);
    return ImGui::BeginChild(id, ImVec2(width, height), false, ImGuiWindowFlags_NoSavedSettings);
}

// Predicts the height equation_structure_sections will fill, allowing 30 for each heading. Seven
// 60 by 56 tiles: floor(334 / 64) = 5 to a row, so 2 rows, and 30 + 2 * 60 + 4 = 154. A change to
// the row rule or the spacing there has to be made here too.
float sections_height(const engine::GalleryGroup& group)
{
    float total = 0;
    for (const engine::GallerySection& section : group.sections) {
        const TileSize tile = structure_tile_size(section);
        const auto per_row = static_cast<std::size_t>(
            std::max(1.0f, std::floor((kStructureListWidth + kGalleryTileSpacing) / (tile.width + kGalleryTileSpacing))));
        // Rounds up, so a part-filled last row counts in full; a section without templates has no
        // rows and adds just its heading and gap.
        const std::size_t rows = (section.templates.size() + per_row - 1) / per_row;
        total += 30 + static_cast<float>(rows) * (tile.height + kGalleryTileSpacing) + kGalleryTileSpacing;
    }
    return total;
}

}

TileSize structure_tile_size(const engine::GallerySection& section)
{
    // Tests the gallery's own untranslated name, so the tile size does not change with the
    // interface language.
    if (section.name.starts_with("Common"))
        return kWideStructureTile;
    const bool placeholders = std::ranges::any_of(
        section.templates, [](const engine::GalleryTemplate& t) { return t.linear.find(kPlaceholder) != std::string_view::npos; });
    // The condition covers both tests before the choice is made: four structures without a
    // placeholder get small tiles, three get wide ones, and a single placeholder makes the whole
    // section small.
    return placeholders || section.templates.size() > 3 ? kSmallStructureTile : kWideStructureTile;
}

float structure_preview_size(float tile_width) { return tile_width <= 120 ? 14.0f : 13.0f; }

doc::MList structure_nodes(const engine::GalleryTemplate& structure)
{
    doc::MList nodes = doc::parse_linear_math(structure.linear);
    // A limits value of 0 sets UndOvr and 1 sets SubSup; from 2 up the placement chosen by the
    // parser stays.
    if (structure.limits < 2) {
        const doc::LimLoc placement = structure.limits == 0 ? doc::LimLoc::UndOvr : doc::LimLoc::SubSup;
        // Walks the top level alone, so an n-ary operator nested in another node's argument keeps
        // its parsed placement.
        for (doc::MNode& node : nodes) {
            if (auto* nary = std::get_if<doc::MNode::Nary>(&node.value))
                nary->lim_loc = placement;
        }
    }
    return nodes;
}

std::span<const engine::SymbolGroup> symbol_categories() { return engine::symbol_groups(); }

std::vector<std::string> category_symbols(std::size_t category)
{
    const auto categories = symbol_categories();
    std::vector<std::string> out;
    if (category >= categories.size())
        return out;
    std::string_view rest = categories[category].chars;
    while (!rest.empty()) {
        // The lead byte gives the UTF-8 length: U+2B1A is E2 AC 9A, and E2 falls in the 0xE0
        // branch, so three bytes are taken together. A byte below 0xC0 counts as one, so each pass
        // consumes at least one byte and the loop ends.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(rest[0]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // Keeps a sequence cut short at the end of the text from removing more bytes than remain.
        length = std::min(length, rest.size());
        out.emplace_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return out;
}

std::vector<std::string_view> equation_gallery_texts()
{
    // These are the untranslated lookup keys, as views into literals and the gallery tables.
    // Repeated labels are not merged, and the "math" context used for sections and structures when
    // drawing is not part of the entry.
    std::vector<std::string_view> out = {tr_noop("Built-In"), tr_noop("Insert New Equation")};
    for (const engine::GalleryGroup& group : engine::structure_gallery()) {
        for (const engine::GallerySection& section : group.sections) {
            out.push_back(section.name);
            for (const engine::GalleryTemplate& t : section.templates)
                out.push_back(t.label);
        }
    }
    for (const engine::BuiltinEquation& b : engine::equation_builtins())
        out.push_back(b.label);
    for (const engine::SymbolGroup& g : symbol_categories())
        out.push_back(g.name);
    return out;
}

void equation_preview_tile(AppState& state, ImDrawList* dl, const Rect& area, std::string_view cache_id,
                           const doc::MList& nodes, std::string_view linear, float size, std::uint32_t tint)
{
    StyleGalleryMemory& memory = preview_memory(state);
    const float density = pixels_per_point();
    // Clamped before the key is built, so the key and the rendered picture describe the same size
    // even for an empty area.
    const float width = std::max(area.width(), 1.0f), height = std::max(area.height(), 1.0f);
    const std::string key = equation_preview_key(cache_id, size, width, height, density);
    const auto frame = static_cast<std::uint64_t>(ImGui::GetFrameCount());
    // A hit also marks the atlas page as used in this frame, which keeps a later insert in the
    // same frame from emptying it under a tile already drawn.
    std::optional<AtlasSlot> slot = memory.equations.find(key, frame);
    if (!slot) {
        if (memory.budget.take(frame)) {
            // Counts attempts, including those that yield no picture. Nothing is stored for these,
            // so the next draw of the tile tries again.
            ++memory.equation_renders;
            // Set as a display equation: fractions and limits at full size read at a tile's scale.
            if (auto picture = render_equation_coverage(nodes, size, width, height, true, density))
                slot = memory.equations.insert(key, *picture, frame);
        } else {
            // The tile shows its linear text for now; the flag records that a picture is still
            // owed.
            memory.wants_frame = true;
        }
    }
    // A slot can exist with texture 0 when the atlas could not create one, and such a slot falls
    // through to the text as well.
    if (slot && slot->texture != 0) {
        // The picture holds ink coverage rather than colours, so the tint supplies the colour and
        // one cached picture serves any theme.
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(slot->texture)), im(area.min),
                     im(area.max), ImVec2(slot->u0, slot->v0), ImVec2(slot->u1, slot->v1), tint);
        return;
    }
    // Linear text can be far wider than its tile. The last argument intersects this clip with the
    // current one, so text in a half-scrolled tile does not spill out of the list either.
    dl->PushClipRect(im(area.min), im(area.max), true);
    centred_text(dl, kFallbackSize, {(area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2}, tint, linear);
    dl->PopClipRect();
}

bool equation_builtin_list(AppState& state, const EquationGalleryColours& colours, bool rtl)
{
    bool ran = false;
    const auto builtins = engine::equation_builtins();
    // An estimate of 30 for the heading and 64 + 28 = 92 for each entry: three entries ask for
    // 306, while six ask for 582 and are held to 520 with scrolling.
    const float content = 30 + static_cast<float>(builtins.size()) * (kBuiltinTile.height + 28);
    if (begin_scroll_area("eq_builtins", kBuiltinListWidth + 16, content)) {
        ImGui::Dummy(ImVec2(kBuiltinListWidth, 0));
        heading(tr("Built-In"), colours, rtl);
        for (const engine::BuiltinEquation& b : builtins) {
            semibold_label(tr(b.label), rtl, kBuiltinLabelSize);
            const doc::MList nodes = doc::parse_linear_math(b.linear);
            // The "builtin:" prefix keeps these pictures apart from the "tpl:" ones of the
            // structures, since both live in the same atlas and an id might occur in both tables.
            if (gallery_tile(state, "eq_builtin:" + std::string(b.id), kBuiltinTile, colours,
                             "builtin:" + std::string(b.id), nodes, b.linear, kBuiltinPreviewSize, {})) {
                run_ribbon_command(state, "insert.equation", json::Value::object({{"builtin", std::string(b.id)}}));
                ran = true;
            }
            ImGui::Dummy(ImVec2(0, kGalleryTileSpacing));
        }
    }
    ImGui::EndChild();
    // From here on the items lie outside the scroll area, so the entry for a new equation stays in
    // view however far the list is scrolled.
    ImGui::Separator();
    const std::string label = widget_label(tr("Insert New Equation"), rtl);
    if (ImGui::Selectable(label.c_str(), false, 0, ImVec2(kBuiltinListWidth, 0))) {
        run_ribbon_command(state, "insert.equation", json::Value::object());
        ran = true;
    }
    state.widgets.push_back({"eq_new", last_item_rect(), true, false});
    return ran;
}

bool equation_structure_sections(AppState& state, std::string_view kind, const EquationGalleryColours& colours,
                                 bool rtl)
{
    const auto groups = engine::structure_gallery();
    const auto group = std::ranges::find_if(groups, [&](const engine::GalleryGroup& g) { return g.id == kind; });
    // An unknown kind leaves before any child or style is begun, so there is nothing to close and
    // nothing is drawn.
    if (group == groups.end())
        return false;
    bool ran = false;
    if (begin_scroll_area("eq_structures", kStructureListWidth + 16, sections_height(*group))) {
        ImGui::Dummy(ImVec2(kStructureListWidth, 0));
        // Makes the vertical step between rows the tile's height plus 4, the figure
        // sections_height counts with. It is pushed and popped inside the same branch, so the pair
        // stays balanced when the child is not visible.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kGalleryTileSpacing, kGalleryTileSpacing));
        for (const engine::GallerySection& section : group->sections) {
            heading(tr_in_context("math", section.name), colours, rtl);
            const TileSize tile = structure_tile_size(section);
            const float preview = structure_preview_size(tile.width);
            const float left = ImGui::GetCursorPosX();
            // The row wraps where the next tile would pass the list's width; in Arabic a row
            // fills from the right.
            const auto per_row = static_cast<std::size_t>(std::max(
                1.0f, std::floor((kStructureListWidth + kGalleryTileSpacing) / (tile.width + kGalleryTileSpacing))));
            for (std::size_t k = 0; k < section.templates.size(); ++k) {
                const engine::GalleryTemplate& t = section.templates[k];
                const auto column = static_cast<float>(k % per_row);
                if (k % per_row != 0)
                    ImGui::SameLine();
                const float offset = column * (tile.width + kGalleryTileSpacing);
                // The x position is set outright instead of being left to SameLine. With 158 wide
                // tiles, column 1 has an offset of 162: left + 162 in left-to-right, and left +
                // 330 - 162 - 158 = left + 10 in right-to-left.
                ImGui::SetCursorPosX(rtl ? left + kStructureListWidth - offset - tile.width : left + offset);
                const doc::MList nodes = structure_nodes(t);
                if (gallery_tile(state, "eq_structure:" + std::string(t.id), tile, colours, "tpl:" + std::string(t.id),
                                 nodes, t.linear, preview, tr_in_context("math", t.label))) {
                    run_ribbon_command(state, "equation.insertStructure",
                                       json::Value::object({{"id", std::string(t.id)}}));
                    // The click is only noted; the remaining tiles are still drawn, so the style
                    // and the child are closed in the usual way.
                    ran = true;
                }
            }
            ImGui::Dummy(ImVec2(0, kGalleryTileSpacing));
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    return ran;
}

bool equation_symbol_palette(AppState& state, const EquationGalleryColours& colours, bool rtl)
{
    StyleGalleryMemory& memory = preview_memory(state);
    const auto categories = symbol_categories();
    ImGui::Dummy(ImVec2(kPaletteWidth, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
    // The category bar: the categories' names, the current one selected.
    float x = 0;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const std::string label = widget_label(tr(categories[i].name), rtl);
        const float w = ImGui::CalcTextSize(label.c_str()).x + 10;
        if (i > 0) {
            // Wraps by hand: without SameLine the next item starts a new line. For names 200, 150
            // and 100 wide, x goes to 211, then 372; the third needs 372 + 110 = 482, more than
            // 420, so it wraps and x restarts at 0.
            if (x + w > kPaletteWidth)
                x = 0;
            else
                ImGui::SameLine();
        }
        x += w + 1;
        ImGui::PushID(static_cast<int>(i));
        // Choosing a category keeps the palette open on its symbols.
        if (ImGui::Selectable(label.c_str(), memory.symbol_category == i, ImGuiSelectableFlags_DontClosePopups,
                              ImVec2(w - 10, 0))) {
            memory.symbol_category = i;
            // The strip in the ribbon scrolls through the same category, so a new choice starts it
            // at the top again.
            memory.symbol_first_row = 0;
        }
        ImGui::PopID();
        state.widgets.push_back({"eq_category:" + std::to_string(i), last_item_rect(), true, memory.symbol_category == i});
    }
    ImGui::PopStyleVar();
    ImGui::Separator();
    bool ran = false;
    // Taken after the category bar, so a category clicked in this frame already fills the grid
    // below.
    const std::vector<std::string> symbols = category_symbols(memory.symbol_category);
    // 420 / 22 truncates to 19 cells a row. Forty symbols then need 3 rows, and the area asks for
    // 3 * 22 + 4 = 70 pixels.
    const auto per_row = static_cast<std::size_t>(kPaletteWidth / (kSymbolCell + 1));
    const float rows = std::ceil(static_cast<float>(symbols.size()) / static_cast<float>(per_row));
    if (begin_scroll_area("eq_symbol_grid", kPaletteWidth + 16, rows * (kSymbolCell + 1) + 4)) {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
        const float left = ImGui::GetCursorPosX();
        for (std::size_t k = 0; k < symbols.size(); ++k) {
            if (k % per_row != 0)
                ImGui::SameLine();
            const float offset = static_cast<float>(k % per_row) * (kSymbolCell + 1);
            ImGui::SetCursorPosX(rtl ? left + kPaletteWidth - offset - kSymbolCell : left + offset);
            ImGui::PushID(static_cast<int>(k));
            const bool clicked = ImGui::InvisibleButton("##sym", ImVec2(kSymbolCell, kSymbolCell));
            const bool hovered = ImGui::IsItemHovered();
            ImGui::PopID();
            const Rect r = last_item_rect();
            ImDrawList* dl = ImGui::GetWindowDrawList();
            if (hovered)
                dl->AddRectFilled(im(r.min), im(r.max), colours.tile, kTileRadius);
            centred_text(dl, 14, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, colours.text, symbols[k]);
            if (clicked) {
                run_ribbon_command(state, "equation.insertSymbol", json::Value::object({{"char", symbols[k]}}));
                ran = true;
            }
            state.widgets.push_back({"eq_palette:" + symbols[k], r, true, false});
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    return ran;
}

void draw_symbol_strip(AppState& state, ImDrawList* dl, const Rect& strip, bool rtl,
                       const EquationGalleryColours& colours, const char* popup_id)
{
    StyleGalleryMemory& memory = preview_memory(state);
    const std::vector<std::string> symbols = category_symbols(memory.symbol_category);
    // Forty symbols in 9 columns make 5 rows; three are visible, so the first row may go from 0 to
    // 2. With three rows or fewer it stays at 0.
    const std::size_t rows = (symbols.size() + kSymbolStripColumns - 1) / kSymbolStripColumns;
    const std::size_t last_first = rows > 3 ? rows - 3 : 0;
    // The stored row may exceed what the current category allows, so it is brought into range
    // before it is used as an index.
    memory.symbol_first_row = std::min(memory.symbol_first_row, last_first);
    const auto hit = [&](const std::string& id, const Rect& r, bool& hovered) {
        ImGui::SetCursorScreenPos(im(r.min));
        ImGui::PushID(id.c_str());
        // ImGui asserts on an invisible button with a zero side, hence the minimum of 1 for a
        // strip squeezed flat.
        const bool clicked = ImGui::InvisibleButton("##hit", ImVec2(std::max(r.width(), 1.0f), std::max(r.height(), 1.0f)));
        hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        return clicked;
    };
    constexpr float pitch = kSymbolCell + 1;
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t col = 0; col < kSymbolStripColumns; ++col) {
            const std::size_t k = (memory.symbol_first_row + row) * kSymbolStripColumns + col;
            // Leaves this row only; the rows after it start at a still higher index and stop at
            // once.
            if (k >= symbols.size())
                break;
            const float offset = static_cast<float>(col) * pitch;
            const float x0 = rtl ? strip.max.x - offset - kSymbolCell : strip.min.x + offset;
            const float y0 = strip.min.y + static_cast<float>(row) * pitch;
            const Rect r{{x0, y0}, {x0 + kSymbolCell, y0 + kSymbolCell}};
            const std::string id = "eq_symbol:" + symbols[k];
            bool hovered = false;
            const bool clicked = hit(id, r, hovered);
            if (hovered)
                dl->AddRectFilled(im(r.min), im(r.max), colours.tile, kTileRadius);
            centred_text(dl, 14, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, colours.text, symbols[k]);
            if (clicked)
                run_ribbon_command(state, "equation.insertSymbol", json::Value::object({{"char", symbols[k]}}));
            state.widgets.push_back({id, r, true, false});
        }
    }
    // The scroll column at the trailing edge: up a row, down a row, and the whole palette.
    const float x0 = rtl ? strip.min.x : strip.max.x - 16, x1 = x0 + 16;
    // Two pixels are held back at the bottom: a strip 68 high gives three buttons of 22.
    const float third = (strip.height() - 2) / 3;
    constexpr std::string_view kIcons[] = {"chevronUp", "chevronDown", "more"};
    constexpr std::string_view kIds[] = {"eq_symbols_up", "eq_symbols_down", "eq_symbols_more"};
    for (int b = 0; b < 3; ++b) {
        const Rect button{{x0, strip.min.y + third * static_cast<float>(b)},
                          {x1, strip.min.y + third * static_cast<float>(b + 1)}};
        bool hovered = false;
        const bool clicked = hit(std::string(kIds[b]), button, hovered);
        if (hovered)
            dl->AddRectFilled(im(button.min), im(button.max), colours.tile, 2);
        const float side = std::min(button.width(), button.height()) - 2;
        const Point2 c{(button.min.x + button.max.x) / 2, (button.min.y + button.max.y) / 2};
        paint_icon(dl, Rect{{c.x - side / 2, c.y - side / 2}, {c.x + side / 2, c.y + side / 2}}, kIcons[b], colours.text,
                   colours.outline);
        // The symbols above are already drawn, so a step up or down shows from the next frame. The
        // hit helper has popped its own ID by now, so the popup opens under the caller's ID stack,
        // where the matching BeginPopup has to be.
        if (clicked) {
            if (b == 0 && memory.symbol_first_row > 0)
                --memory.symbol_first_row;
            else if (b == 1 && memory.symbol_first_row < last_first)
                ++memory.symbol_first_row;
            else if (b == 2)
                ImGui::OpenPopup(popup_id);
        }
        state.widgets.push_back({std::string(kIds[b]), button, true, false});
    }
}

}
