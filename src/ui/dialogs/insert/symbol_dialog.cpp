/*
 * Lets the user pick a character from a font's grid, from recent ones or from a fixed list, and
 * inserts it into the document. On each frame symbol_dialog_body rebuilds a SymbolForm from the
 * dialog's JSON, lets the page functions draw and change it, stores it back, and only then acts on
 * a button or a double-click. Code point lists and glyph textures stay out of that JSON: they live
 * in static caches, and the dialog keeps just the font's name to find its list again. An insertion
 * must pass the guard, then runs as a command, and on success it enters the recent list in
 * state.ui.kept and the guard is renewed.
 */
#include "ui/dialogs/insert/symbol_dialog.h"

#include "base/utf8.h"
#include "engine/executor.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"
#include "ui/chrome/command_search.h"
#include "engine/command_table.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/insert/insert_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/font_family_cache.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/picture_texture.h"

#include <GL/gl.h>
#include <cairo.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace calvera::ui {

namespace {

// Ranges are inclusive, ascending and do not overlap, so a character matches at most one block.
// There are gaps, for example 0x0700 between Arabic and Devanagari. The subset list compares
// addresses of these entries, so a block pointer has to point into this table and not at a copy.
constexpr std::array<UnicodeBlock, 47> kBlocks = {{
    {"Basic Latin", 0x0020, 0x007F},
    {"Latin-1 Supplement", 0x0080, 0x00FF},
    {"Latin Extended-A", 0x0100, 0x017F},
    {"Latin Extended-B", 0x0180, 0x024F},
    {"IPA Extensions", 0x0250, 0x02AF},
    {"Spacing Modifier Letters", 0x02B0, 0x02FF},
    {"Combining Diacritical Marks", 0x0300, 0x036F},
    {"Greek and Coptic", 0x0370, 0x03FF},
    {"Cyrillic", 0x0400, 0x052F},
    {"Armenian", 0x0530, 0x058F},
    {"Hebrew", 0x0590, 0x05FF},
    {"Arabic", 0x0600, 0x06FF},
    {"Devanagari", 0x0900, 0x097F},
    {"Thai", 0x0E00, 0x0E7F},
    {"Georgian", 0x10A0, 0x10FF},
    {"Hangul Jamo", 0x1100, 0x11FF},
    {"Phonetic Extensions", 0x1D00, 0x1DBF},
    {"Latin Extended Additional", 0x1E00, 0x1EFF},
    {"Greek Extended", 0x1F00, 0x1FFF},
    {"General Punctuation", 0x2000, 0x206F},
    {"Superscripts and Subscripts", 0x2070, 0x209F},
    {"Currency Symbols", 0x20A0, 0x20CF},
    {"Letterlike Symbols", 0x2100, 0x214F},
    {"Number Forms", 0x2150, 0x218F},
    {"Arrows", 0x2190, 0x21FF},
    {"Mathematical Operators", 0x2200, 0x22FF},
    {"Miscellaneous Technical", 0x2300, 0x23FF},
    {"Enclosed Alphanumerics", 0x2460, 0x24FF},
    {"Box Drawing", 0x2500, 0x257F},
    {"Block Elements", 0x2580, 0x259F},
    {"Geometric Shapes", 0x25A0, 0x25FF},
    {"Miscellaneous Symbols", 0x2600, 0x26FF},
    {"Dingbats", 0x2700, 0x27BF},
    {"Supplemental Arrows", 0x27F0, 0x27FF},
    {"Braille Patterns", 0x2800, 0x28FF},
    {"Supplemental Mathematical Operators", 0x2A00, 0x2AFF},
    {"CJK Symbols and Punctuation", 0x3000, 0x303F},
    {"Hiragana", 0x3040, 0x309F},
    {"Katakana", 0x30A0, 0x30FF},
    {"CJK Unified Ideographs", 0x4E00, 0x9FFF},
    {"Hangul Syllables", 0xAC00, 0xD7AF},
    {"Private Use Area", 0xE000, 0xF8FF},
    {"Alphabetic Presentation Forms", 0xFB00, 0xFB4F},
    {"Halfwidth and Fullwidth Forms", 0xFF00, 0xFFEF},
    {"Specials", 0xFFF0, 0xFFFF},
    {"Mathematical Alphanumeric Symbols", 0x1D400, 0x1D7FF},
    {"Emoji and Pictographs", 0x1F300, 0x1FAFF},
}};

// A row's position is its identity: form.special holds the index, and the recorded control names
// end in it. Where the third field is set, that command runs in place of insert.symbol and
// supplies the shortcut text; where it is empty, the character is inserted directly.
constexpr std::array<SpecialCharacter, 20> kSpecials = {{
    {tr_noop("Em Dash"), 0x2014, ""},
    {tr_noop("En Dash"), 0x2013, ""},
    {tr_noop("Nonbreaking Hyphen"), 0x2011, "text.nbHyphen"},
    {tr_noop("Optional Hyphen"), 0x00AD, "text.optionalHyphen"},
    {tr_noop("Em Space"), 0x2003, ""},
    {tr_noop("En Space"), 0x2002, ""},
    {tr_noop("1/4 Em Space"), 0x2005, ""},
    {tr_noop("Nonbreaking Space"), 0x00A0, "text.nbsp"},
    {tr_noop("Copyright"), 0x00A9, ""},
    {tr_noop("Registered"), 0x00AE, ""},
    {tr_noop("Trademark"), 0x2122, ""},
    {tr_noop("Section Mark"), 0x00A7, ""},
    {tr_noop("Paragraph Mark"), 0x00B6, ""},
    {tr_noop("Ellipsis"), 0x2026, ""},
    {tr_noop("Single Opening Quote"), 0x2018, ""},
    {tr_noop("Single Closing Quote"), 0x2019, ""},
    {tr_noop("Double Opening Quote"), 0x201C, ""},
    {tr_noop("Double Closing Quote"), 0x201D, ""},
    {tr_noop("No-Width Optional Break"), 0x200B, ""},
    {tr_noop("No-Width Non Break"), 0x2060, ""},
}};

// The side of a cell in ImGui units. Glyphs are drawn into a square of 28, which leaves one unit
// on each side for the border.
constexpr float kCell = 30;
constexpr float kGridMaxHeight = 240;
// Limits only what the recent row draws; the stored list has its own limit, kMaxRecentSymbols.
constexpr std::size_t kRecentCells = 16;
constexpr std::size_t kMaxFontBytes = 255;

// Takes 64 bits so that a number from JSON or typed text is tested before it is narrowed to
// char32_t. Surrogates are refused because they are not characters and have no valid UTF-8 form.
bool is_scalar(std::uint64_t v) { return v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF); }

// The position of a character in the font's list, or none when no list is loaded or the font lacks
// it. Dividing the position by kSymbolGridColumns gives the grid row.
std::optional<std::size_t> index_of(const SymbolForm& form, char32_t c)
{
    if (!form.codePoints)
        return std::nullopt;
    // A binary search, so the list must be in ascending order. It stops at the first value not
    // below c, which still has to be compared with c.
    const auto found = std::lower_bound(form.codePoints->begin(), form.codePoints->end(), c);
    if (found == form.codePoints->end() || *found != c)
        return std::nullopt;
    return static_cast<std::size_t>(found - form.codePoints->begin());
}

// The code points of the fonts seen lately; a font's list is read once.
std::shared_ptr<const std::vector<char32_t>> cached_code_points(const std::string& family, const SymbolCharMap& char_map)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const std::vector<char32_t>>> cache;
    // Held while char_map reads the font too, so two callers cannot load the same family at once.
    const std::lock_guard lock(mutex);
    // The family alone is the key. Whichever char_map first loaded a family decides its list until
    // the cache is cleared.
    if (const auto found = cache.find(family); found != cache.end())
        return found->second;
    // Clearing drops only the cache's own references; a form that still holds one of the lists
    // keeps it alive through its shared pointer.
    if (cache.size() >= 16)
        cache.clear();
    auto list = std::make_shared<const std::vector<char32_t>>(char_map(family));
    cache.emplace(family, list);
    return list;
}

// The bytes of the first character, or an empty string when the text is empty or does not start
// with valid UTF-8.
std::string first_char_text(std::string_view text)
{
    if (text.empty())
        return {};
    const base::utf8::Decoded d = base::utf8::decode(text, 0);
    return d.valid ? std::string(text.substr(0, d.length)) : std::string();
}

// ---- Glyph images ------------------------------------------------------------------------------

struct GlyphImage {
    // Zero marks a glyph that was tried and has no image, so that it is not tried again.
    GLuint texture = 0;
    // The side of the square texture in texture pixels, not in ImGui units.
    int pixels = 0;
};

struct GlyphCache {
    std::unordered_map<std::string, GlyphImage> images;
    // The frame that made_this_frame counts for. It starts at -1, which no frame number equals, so
    // the first use resets the count.
    int frame = -1;
    int made_this_frame = 0;
};

// One cache serves the grid, the recent row, the special list and draw_symbol_glyph, so they also
// share the limit on new images per frame.
GlyphCache& glyph_cache()
{
    static GlyphCache cache;
    return cache;
}

}

// Draws one glyph into a square and returns it as RGBA, white throughout with the coverage in
// alpha, so that one texture can be tinted for normal and selected cells. None means there is
// nothing to draw: no glyph, no outline, or a size outside 1 to 256.
std::optional<std::vector<std::uint8_t>> symbol_glyph_mask(std::string_view family, char32_t c, int pixels)
{
    const fonts::ResolvedFace resolved = fonts::resolve_family(family, false, false);
    const std::uint32_t glyph = fonts::glyph_for_char(*resolved.face, c);
    // Glyph 0 is the font's missing-glyph entry. Without this test, characters the font lacks
    // would show its placeholder box.
    if (glyph == 0 || pixels <= 0 || pixels > 256)
        return std::nullopt;
    const fonts::GlyphPathRef path = fonts::glyph_outline(*resolved.face, glyph);
    if (path->empty())
        return std::nullopt;
    // The box starts inside out, so the first point sets all four sides. Control points count as
    // well, so the box may be larger than the ink but never smaller.
    double min_x = 1e18, min_y = 1e18, max_x = -1e18, max_y = -1e18;
    for (const fonts::PathElement& e : path->elements)
        for (std::uint8_t i = 0; i < e.count; ++i) {
            min_x = std::min(min_x, e.points[i].x);
            max_x = std::max(max_x, e.points[i].x);
            min_y = std::min(min_y, e.points[i].y);
            max_y = std::max(max_y, e.points[i].y);
        }
    // Elements that carry no points leave the box inside out, and it is turned away here before it
    // can spoil the scale.
    if (!(max_x >= min_x && max_y >= min_y))
        return std::nullopt;
    // Upright on the face's own line, so that a period sits low and a dash in the middle; centred
    // across; shrunk only where a glyph would leave the square.
    const fonts::FontFace& face = *resolved.face;
    // The middle between ascent and descent, with y growing downwards as in cairo. An ascent of
    // 800 and a descent of 200 give (200 - 800) / 2 = -300, which is 300 units above the baseline.
    // A face without a usable ascent falls back to the middle of the glyph itself.
    const double anchor_y = face.ascent > 0 ? (face.descent - face.ascent) / 2 : (min_y + max_y) / 2;
    // An em takes 16 of every 28 pixels. With pixels = 28 and 1000 units per em the scale is
    // 0.016.
    double scale = 16.0 / 28.0 * pixels / face.units_per_em;
    // The glyph is not centred vertically, so its farther edge from the anchor is counted twice.
    // With the anchor at -300 and y from -1500 to 0 the distances are 1200 and 300, so the extent
    // is 2400 * 0.016 = 38.4. That exceeds 26, the scale shrinks by 26 / 38.4, and the top edge
    // ends one pixel inside the square.
    const double extent = std::max(max_x - min_x, 2 * std::max(std::fabs(min_y - anchor_y), std::fabs(max_y - anchor_y))) * scale;
    if (extent > pixels - 2)
        scale *= (pixels - 2) / extent;
    // The offsets must follow the shrinking above, because they depend on the final scale.
    const double dx = pixels / 2.0 - (min_x + max_x) / 2 * scale;
    const double dy = pixels / 2.0 - anchor_y * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, pixels, pixels);
    // Cairo reports failure through the status and never returns null, and even a failed surface
    // may be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    // With the winding rule, overlapping contours that run the same way stay filled. The even-odd
    // rule would cut holes where they cross.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The current point in pixels, kept here because the quadratic case needs the start of its
    // curve.
    double cx = 0, cy = 0;
    const auto X = [&](const fonts::PathPoint& p) { return p.x * scale + dx; };
    const auto Y = [&](const fonts::PathPoint& p) { return p.y * scale + dy; };
    for (const fonts::PathElement& e : path->elements) {
        switch (e.verb) {
        case fonts::PathVerb::MoveTo:
            cairo_move_to(cr, cx = X(e.points[0]), cy = Y(e.points[0]));
            break;
        case fonts::PathVerb::LineTo:
            cairo_line_to(cr, cx = X(e.points[0]), cy = Y(e.points[0]));
            break;
        case fonts::PathVerb::QuadTo: {
            const double qx = X(e.points[0]), qy = Y(e.points[0]), ex = X(e.points[1]), ey = Y(e.points[1]);
            // Cairo has only cubic curves. The same curve results when each control point lies two
            // thirds of the way from an end towards the quadratic's control point: with start 0,
            // control 3 and end 6 they are 2 and 4.
            cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), ex + 2.0 / 3 * (qx - ex),
                           ey + 2.0 / 3 * (qy - ey), ex, ey);
            cx = ex;
            cy = ey;
            break;
        }
        case fonts::PathVerb::CubicTo:
            // The end point is assigned to cx and cy inside the call. That is sound whatever the
            // order of evaluation, because X and Y do not read them.
            cairo_curve_to(cr, X(e.points[0]), Y(e.points[0]), X(e.points[1]), Y(e.points[1]), cx = X(e.points[2]),
                           cy = Y(e.points[2]));
            break;
        case fonts::PathVerb::Close:
            cairo_close_path(cr);
            break;
        }
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface is flushed before its bytes are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo pads rows to a multiple of four bytes, so 30 pixels take 32 bytes. The copy has to
    // step by the stride and not by the width.
    const int stride = cairo_image_surface_get_stride(surface);
    // Everything starts at 255 and only the alpha bytes are replaced. At 28 pixels, the alpha of x
    // = 1, y = 2 is at (2 * 28 + 1) * 4 + 3 = 231.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels) * 4, 255);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
            rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels) + static_cast<std::size_t>(x)) * 4 + 3] =
                data[y * stride + x];
    // The bytes belong to the surface, so it is destroyed only after the copy.
    cairo_surface_destroy(surface);
    return rgba;
}

namespace {

// The glyph's texture, made on a miss: at most nine new ones a frame, and the whole cache let go
// when it holds more than 400.
std::optional<GlyphImage> symbol_glyph(std::string_view family, char32_t c, float ppp)
{
    GlyphCache& cache = glyph_cache();
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(c));
    char scale[32];
    std::snprintf(scale, sizeof scale, "%g", static_cast<double>(ppp));
    // The scale is part of the key, so a display with another density gets images of its own. The
    // letter A in a family called Serif at 1.5 gives "symbol:Serif:41:1.5".
    const std::string key = "symbol:" + std::string(family) + ":" + hex + ":" + scale;
    // Found entries return before the frame limit is looked at, so cached glyphs do not use it up.
    // An entry with texture 0 answers none at once.
    if (const auto found = cache.images.find(key); found != cache.images.end())
        return found->second.texture ? std::optional(found->second) : std::nullopt;
    if (ImGui::GetFrameCount() != cache.frame) {
        cache.frame = ImGui::GetFrameCount();
        cache.made_this_frame = 0;
    }
    // glGetString returns null when no GL context is current. Neither refusal is stored, so the
    // glyph is asked for again on a later frame: 40 new glyphs need five frames, four with nine
    // and one with four.
    if (cache.made_this_frame >= 9 || !glGetString(GL_VERSION))
        return std::nullopt;
    ++cache.made_this_frame;
    if (cache.images.size() > 400) {
        // The textures have to be deleted by hand, since the entries hold only their numbers and
        // clearing the map would leak them.
        for (const auto& [_, image] : cache.images)
            if (image.texture)
                glDeleteTextures(1, &image.texture);
        cache.images.clear();
    }
    // 28 ImGui units in framebuffer pixels: a scale of 1.5 gives 42.
    const int pixels = static_cast<int>(std::lround(28 * ppp));
    GlyphImage image;
    if (const auto mask = symbol_glyph_mask(family, c, pixels)) {
        image.texture = upload_rgba_texture(static_cast<std::uint32_t>(pixels), static_cast<std::uint32_t>(pixels),
                                            mask->data());
        image.pixels = pixels;
    }
    // A glyph that cannot be drawn is remembered as such and leaves its cell empty.
    cache.images.emplace(key, image);
    return image.texture ? std::optional(image) : std::nullopt;
}

void draw_glyph(ImDrawList* dl, ImVec2 centre, std::string_view family, char32_t c, std::uint32_t tint)
{
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    // A scale that is not set yet would make the image size zero and the division below
    // meaningless, so 1 stands in.
    const float ppp = scale > 0 ? scale : 1.0f;
    const std::optional<GlyphImage> image = symbol_glyph(family, c, ppp);
    if (!image)
        return;
    // Turns texture pixels back into ImGui units, 42 / 1.5 = 28, so that one texture pixel covers
    // about one screen pixel.
    const float side = static_cast<float>(image->pixels) / ppp;
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(image->texture)),
                 ImVec2(centre.x - side / 2, centre.y - side / 2), ImVec2(centre.x + side / 2, centre.y + side / 2),
                 ImVec2(0, 0), ImVec2(1, 1), tint);
}

// What a cell reports for one frame. The two do not come together: a click is reported when the
// button is released, a double-click when it is pressed the second time. Callers therefore test
// both.
struct CellClick {
    bool clicked = false;
    bool doubled = false;
};

CellClick paint_symbol_cell(std::string_view family, char32_t c, bool selected, const ThemePalette& palette)
{
    const ImVec2 at = ImGui::GetCursorScreenPos();
    char id[24];
    // The id comes from the character alone. A row that may hold the same character twice, as the
    // recent row can with two fonts, has to push an id of its own around the call.
    std::snprintf(id, sizeof id, "##cell%x", static_cast<unsigned>(c));
    CellClick out;
    out.clicked = ImGui::InvisibleButton(id, ImVec2(kCell, kCell));
    out.doubled = ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + kCell, at.y + kCell);
    dl->AddRectFilled(at, end, selected ? palette.accent : hovered ? palette.hover_fill : palette.input_fill);
    dl->AddRect(at, end, palette.border);
    draw_glyph(dl, ImVec2(at.x + kCell / 2, at.y + kCell / 2), family, c, selected ? palette.on_accent : palette.text);
    return out;
}

// ---- Page pieces -------------------------------------------------------------------------------

void tab_buttons(AppState& state, SymbolForm& form, const ThemePalette& palette)
{
    constexpr std::array<std::string_view, 2> kTabs = {tr_noop("Symbols"), tr_noop("Special Characters")};
    const bool rtl = dialog_rtl();
    std::vector<std::string> labels;
    // Starts with the single gap between the two buttons; the loop adds each label with its
    // padding. The whole width is needed before drawing, to place a mirrored row.
    float width = ImGui::GetStyle().ItemSpacing.x;
    for (std::string_view t : kTabs) {
        labels.push_back(widget_label(tr(t), rtl));
        width += shown_label_width(labels.back()) + ImGui::GetStyle().FramePadding.x * 2;
    }
    start_mirrored_row(width);
    for (std::size_t k = 0; k < 2; ++k) {
        // The buttons are drawn from left to right, so a right-to-left layout takes the tabs in
        // reverse. The index still names the same tab.
        const std::size_t i = rtl ? 1 - k : k;
        if (k > 0)
            ImGui::SameLine();
        // Kept from before the button, because a click changes form.tab and the push and pop of
        // the colour must still match.
        const bool on = form.tab == i;
        if (on)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::ColorConvertU32ToFloat4(palette.accent_tint));
        // ImGui takes the id from the part after ###, so it stays the same when the label is
        // translated.
        if (ImGui::Button((labels[i] + "###symbol.tab" + std::to_string(i)).c_str()))
            form.tab = static_cast<std::uint32_t>(i);
        if (on)
            ImGui::PopStyleColor();
        record_dialog_control(state, i == 0 ? "symbol.tab.symbols" : "symbol.tab.special");
    }
    ImGui::Separator();
}

// A label beside the control that follows it on the same line.
void inline_label(std::string_view english)
{
    const std::string label = widget_label(tr(english), dialog_rtl());
    ImGui::AlignTextToFramePadding();
    shown_label(label);
}

// The two halves are lambdas so that a right-to-left layout can draw them in the opposite order.
// Choosing a font may replace the selected character, and choosing a subset moves it to that
// block's first character in the font.
void font_subset_row(AppState& state, SymbolForm& form)
{
    const bool rtl = dialog_rtl();
    const auto font_part = [&] {
        inline_label(tr_noop("Font:"));
        ImGui::SameLine();
        const std::string normal(tr("(normal text)"));
        const std::string shown =
            form.font.empty() ? normal : font_display_name(state.font_families, fonts::font_db(), state.interface_language, form.font);
        ImGui::SetNextItemWidth(190);
        ImGui::SetNextWindowSizeConstraints(ImVec2(190, 0), ImVec2(FLT_MAX, 300));
        if (ImGui::BeginCombo("##symbol_font", widget_label(shown, rtl).c_str())) {
            // An empty form.font means the text's own font. It is kept empty and not replaced by
            // form.textFont, so that no font is sent with the insertion.
            if (ImGui::Selectable((widget_label(normal, rtl) + "###normal").c_str(), form.font.empty(), 0, ImVec2(260, 24))) {
                form.font.clear();
                refresh_symbol_code_points(form);
            }
            record_dialog_control(state, "symbol.font.normal");
            for (const std::string& family : font_family_list(state.font_families, fonts::font_db(), state.interface_language,
                             fonts::document_fonts_in(*state.session.document.passthrough))) {
                const std::string own = font_family_of_localised(state.font_families, family);
                if (ImGui::Selectable(family.c_str(), own == form.font)) {
                    // The list may show a family by its name in the interface language; the
                    // document keeps the family's own name.
                    form.font = std::string(base::trim_whitespace(own));
                    refresh_symbol_code_points(form);
                }
                record_dialog_control(state, "symbol.font." + family);
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "symbol.font");
    };
    const auto subset_part = [&] {
        inline_label(tr_noop("Subset:"));
        ImGui::SameLine();
        const UnicodeBlock* current = form.selected ? unicode_block_of(*form.selected) : nullptr;
        ImGui::SetNextItemWidth(170);
        ImGui::SetNextWindowSizeConstraints(ImVec2(170, 0), ImVec2(FLT_MAX, 300));
        // The preview is blank when nothing is selected or the character falls between the listed
        // blocks.
        if (ImGui::BeginCombo("##symbol_subset", current ? std::string(current->name).c_str() : "")) {
            for (const UnicodeBlock& block : kBlocks) {
                if (!form.codePoints)
                    break;
                // Finds the font's first character at or after the start of the block; when that
                // lies past the end, the font has nothing there and the block is left out. A font
                // with 0xA0 but nothing from 0x80 to 0x9F still lists Latin-1 Supplement.
                const auto first = std::lower_bound(form.codePoints->begin(), form.codePoints->end(), block.first);
                if (first == form.codePoints->end() || *first > block.last)
                    continue;
                if (ImGui::Selectable(std::string(block.name).c_str(), current == &block))
                    (void)choose_symbol_block(form, block);
                record_dialog_control(state, "symbol.subset." + std::string(block.name));
            }
            ImGui::EndCombo();
        }
        record_dialog_control(state, "symbol.subset");
    };
    if (rtl) {
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        // Adds up both combo boxes, the gap of 8 between the halves, both labels and the spacing
        // after each. It has to follow any change to the widths used above.
        start_mirrored_row(190 + 170 + 8 + spacing * 2 + shown_label_width(widget_label(tr("Font:"), true)) +
                           shown_label_width(widget_label(tr("Subset:"), true)));
        subset_part();
        ImGui::SameLine(0, 8);
        font_part();
    } else {
        font_part();
        ImGui::SameLine(0, 8);
        subset_part();
    }
}

struct Activation {
    // Stays empty unless a cell was double-clicked or the Insert button is taken up in
    // symbol_dialog_body.
    std::optional<std::string> ch;  // asked to insert this character (with `font`)
    std::optional<std::string> font;
};

void symbol_grid(AppState& state, SymbolForm& form, const ThemePalette& palette, Activation& insert)
{
    const std::size_t count = form.codePoints ? form.codePoints->size() : 0;
    // Rounds up so that a partly filled last row counts: with 16 columns, 40 characters make 3
    // rows. No characters make none.
    const std::size_t rows = (count + kSymbolGridColumns - 1) / kSymbolGridColumns;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = kCell * kSymbolGridColumns + style.ScrollbarSize + 4;
    const float height = std::min(kGridMaxHeight, static_cast<float>(rows) * kCell + 4);
    const std::string family = symbol_effective_font(form);
    std::optional<char32_t> pick;
    if (dialog_rtl())
        start_mirrored_row(width);
    // Without spacing a row is exactly kCell high, which both the clipper and the scroll position
    // below rely on.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::BeginChild("symbol_grid", ImVec2(width, std::max(height, kCell)), true);
    // Scrolls to one row above the target so that its surroundings show: row 5 gives 4 * 30 = 120.
    // The request is cleared at once, or it would undo the user's own scrolling on every frame.
    if (form.scrollToRow) {
        ImGui::SetScrollY(static_cast<float>(*form.scrollToRow > 0 ? *form.scrollToRow - 1 : 0) * kCell);
        form.scrollToRow.reset();
    }
    // Only the rows in view are drawn. A large font can have thousands of characters, and each
    // drawn cell may ask for a texture.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows), kCell);
    while (clipper.Step()) {
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            for (std::size_t k = 0; k < kSymbolGridColumns; ++k) {
                const std::size_t i = static_cast<std::size_t>(r) * kSymbolGridColumns + k;
                // The last row may be shorter than the others.
                if (i >= count)
                    break;
                if (k > 0)
                    ImGui::SameLine();
                const char32_t c = (*form.codePoints)[i];
                const CellClick click = paint_symbol_cell(family, c, form.selected == c, palette);
                char id[24];
                std::snprintf(id, sizeof id, "symbol.cell.%04X", static_cast<unsigned>(c));
                record_dialog_control(state, id);
                if (click.clicked || click.doubled)
                    pick = c;
                if (click.doubled) {
                    // Only noted here; symbol_dialog_body runs the insertion after the form is
                    // stored. The font may be empty, which stands for the text's own.
                    insert.ch = base::utf8::encode(c);
                    insert.font = form.font;
                }
            }
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    record_dialog_control(state, "symbol.grid");
    if (count == 0)
        form_label(tr_noop("This font has no characters to show."));
    // Applied after the loop, so all cells of this frame are painted against the same selection.
    if (pick) {
        form.selected = *pick;
        form.code = symbol_hex(*pick);
    }
}

void recent_row(AppState& state, SymbolForm& form, const ThemePalette& palette, Activation& insert)
{
    ImGui::Dummy(ImVec2(0, 6));
    form_label(tr_noop("Recently used symbols:"));
    const std::vector<RecentSymbol> recent = recent_symbols(state);
    const std::size_t shown = std::min(recent.size(), kRecentCells);
    const bool rtl = dialog_rtl();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    // recent_symbols keeps damaged entries as empty strings. They are not drawn, so they must not
    // widen the mirrored row either. The minimum of one cell matches the placeholder used for an
    // empty row.
    const auto drawn = std::count_if(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(shown),
                                     [](const RecentSymbol& r) { return !r.ch.empty(); });
    start_mirrored_row(kCell * static_cast<float>(std::max<std::ptrdiff_t>(drawn, 1)));
    bool first = true;
    for (std::size_t k = 0; k < shown; ++k) {
        const std::size_t i = rtl ? shown - 1 - k : k;
        const RecentSymbol& entry = recent[i];
        if (entry.ch.empty())
            continue;
        if (!first)
            ImGui::SameLine();
        first = false;
        const base::utf8::Decoded d = base::utf8::decode(entry.ch, 0);
        // The id is the position in the list and not on the screen, so it names the same entry in
        // both reading directions.
        ImGui::PushID(static_cast<int>(i));
        const CellClick click = paint_symbol_cell(entry.font.empty() ? form.textFont : entry.font, d.scalar, false, palette);
        ImGui::PopID();
        record_dialog_control(state, "symbol.recent." + std::to_string(i));
        if (click.clicked || click.doubled) {
            // The order matters. The character is selected first so that the refresh keeps it if
            // the font has it. The refresh picks another one if the font lacks it, so the
            // character is set again afterwards. Code and scroll row are set here too, because the
            // refresh returns early when the font has not changed.
            form.font = entry.font;
            form.selected = d.scalar;
            refresh_symbol_code_points(form);
            form.selected = d.scalar;
            form.code = symbol_hex(d.scalar);
            // A character that is not in the font's list gives no row, and the grid stays where it
            // is.
            form.scrollToRow = index_of(form, d.scalar).transform([](std::size_t at) { return at / kSymbolGridColumns; });
        }
        if (click.doubled) {
            insert.ch = entry.ch;
            insert.font = entry.font;
        }
    }
    // Still true when no entry was drawn; the placeholder keeps the row's height so the controls
    // below do not move.
    if (first)
        ImGui::Dummy(ImVec2(kCell, kCell));
    ImGui::PopStyleVar();
}

void code_section(AppState& state, SymbolForm& form)
{
    ImGui::Dummy(ImVec2(0, 6));
    form_text(form.selected ? "U+" + symbol_hex(*form.selected) : std::string());
    const bool rtl = dialog_rtl();
    const std::string label = widget_label(tr("Character code:"), rtl);
    const std::string after = widget_label(tr("from Unicode (hex)"), rtl);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float width = shown_label_width(label) + 70 + shown_label_width(after) + spacing * 2;
    // Aligned to the trailing edge: the right one, or the left one in Arabic.
    if (!rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
    const auto field = [&] {
        // The text is kept as typed even when it is not a usable code, so that the user can go on
        // typing. Only the selection waits for a valid one: on the way to 2014 the values 2, 20
        // and 201 are tried as well.
        std::string typed = form.code;
        if (form_text_field(state, "symbol.code", typed, 70)) {
            form.code = typed;
            (void)apply_typed_symbol_code(form, typed);
        }
    };
    if (rtl) {
        shown_label(after);
        ImGui::SameLine();
        field();
        ImGui::SameLine();
        shown_label(label);
    } else {
        shown_label(label);
        ImGui::SameLine();
        field();
        ImGui::SameLine();
        shown_label(after);
    }
}

// These characters leave no ink, so the special list leaves their cell empty and does not ask for
// an image.
bool invisible_in_list(char32_t c)
{
    return base::is_unicode_whitespace(c) || c == 0x00AD || c == 0x200B || c == 0x2060;
}

void special_list(AppState& state, SymbolForm& form, const ThemePalette& palette, bool& activated)
{
    const bool rtl = dialog_rtl();
    ImGui::BeginChild("special_chars", ImVec2(0, 300), false);
    if (ImGui::BeginTable("special_grid", 3, ImGuiTableFlags_RowBg, ImVec2(0, 0))) {
        // A right-to-left layout swaps the outer columns by index; the name stays in the middle.
        const int character_col = rtl ? 2 : 0, name_col = 1, shortcut_col = rtl ? 0 : 2;
        ImGui::TableSetupColumn("c", ImGuiTableColumnFlags_WidthFixed, 80);
        ImGui::TableSetupColumn("n", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("s", ImGuiTableColumnFlags_WidthFixed, 140);
        if (rtl) {
            // The columns were set up left to right; in Arabic the character column is the right one.
        }
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(character_col);
        form_label(tr_noop("Character"));
        ImGui::TableSetColumnIndex(shortcut_col);
        form_label(tr_noop("Shortcut key:"));
        for (std::size_t i = 0; i < kSpecials.size(); ++i) {
            const SpecialCharacter& row = kSpecials[i];
            ImGui::TableNextRow(0, 22);
            ImGui::PushID(static_cast<int>(i));
            ImGui::TableSetColumnIndex(character_col);
            if (!invisible_in_list(row.ch)) {
                const ImVec2 at = ImGui::GetCursorScreenPos();
                draw_glyph(ImGui::GetWindowDrawList(), ImVec2(at.x + 14, at.y + 11), form.textFont, row.ch, palette.text);
            }
            ImGui::TableSetColumnIndex(name_col);
            // All rows share the same id suffix; the PushID above is what tells them apart.
            const std::string name = widget_label(tr(row.name), rtl) + "###special";
            // The flag makes the row answer to the second press too, so a double-click first
            // selects the row and then activates it.
            if (ImGui::Selectable(name.c_str(), form.special == i, ImGuiSelectableFlags_AllowDoubleClick)) {
                form.special = static_cast<std::uint32_t>(i);
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    activated = true;
            }
            record_dialog_control(state, "symbol.special." + std::to_string(i));
            ImGui::TableSetColumnIndex(shortcut_col);
            if (!row.command.empty() && state.session.commands) {
                // A command missing from the table leaves the shortcut cell empty.
                if (const engine::CommandSpec* spec = engine::command_spec_by_id(*state.session.commands, row.command))
                    form_text(command_shortcut_text(spec->shortcut));
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::EndChild();
}

// Runs a command and tells whether it succeeded. An error goes to the application's notices, not
// to the dialog's message, and the caller then skips the recent list and the guard.
bool run_ok(AppState& state, std::string_view id, const json::Value& params)
{
    auto result = dispatch_command(state, id, params);
    if (!result)
        state.notices.push_back(result.error());
    return result.has_value();
}

}

void draw_symbol_glyph(ImDrawList* list, float cx, float cy, std::string_view family, char32_t c, std::uint32_t tint)
{
    draw_glyph(list, ImVec2(cx, cy), family, c, tint);
}

std::span<const UnicodeBlock> unicode_blocks() { return kBlocks; }

// The block that holds the character, or null in the gaps between blocks. The pointer goes into
// kBlocks and stays valid for the whole run.
const UnicodeBlock* unicode_block_of(char32_t c)
{
    for (const UnicodeBlock& block : kBlocks)
        if (c >= block.first && c <= block.last)
            return &block;
    return nullptr;
}

std::span<const SpecialCharacter> special_characters() { return kSpecials; }

// Upper-case hex with at least four digits: 0x41 gives "0041" and 0x1F600 gives "1F600".
std::string symbol_hex(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
    return text;
}

std::vector<char32_t> installed_font_code_points(std::string_view family)
{
    const fonts::ResolvedFace resolved = fonts::resolve_family(family, false, false);
    std::vector<char32_t> out;
    // The order of the character map is kept as it comes, and the binary searches over this list
    // need it ascending.
    for (const auto& [c, glyph] : fonts::face_char_map(*resolved.face)) {
        (void)glyph;
        // Leaves out control characters, which have nothing to show, and surrogates, which cannot
        // be encoded.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        out.push_back(c);
    }
    return out;
}

std::string symbol_effective_font(const SymbolForm& form) { return form.font.empty() ? form.textFont : form.font; }

// The starting state: the font reported by format.state as the text's own, and the latest recent
// symbol as the selection. The code points are not loaded here; the first frame of the symbols tab
// does that through refresh_symbol_code_points.
SymbolForm new_symbol_form(AppState& state, std::uint32_t tab)
{
    SymbolForm form;
    auto reported = engine::execute(state.session, "format.state", json::Value::object());
    // A failed command or a missing font is no error; textFont then keeps its default.
    const json::Value* font = reported ? reported->get("font") : nullptr;
    if (font && font->is_string() && !font->str().empty())
        form.textFont = std::string(font->str());
    const std::vector<RecentSymbol> recent = recent_symbols(state);
    if (!recent.empty()) {
        form.font = recent.front().font;
        const std::string first = first_char_text(recent.front().ch);
        if (!first.empty())
            form.selected = base::utf8::decode(first, 0).scalar;
    }
    form.code = form.selected ? symbol_hex(*form.selected) : std::string();
    form.tab = tab;
    return form;
}

// Loads the list for the effective font and makes the selection fit it. Afterwards the selected
// character is in the list, or nothing is selected because the list is empty.
void refresh_symbol_code_points(SymbolForm& form, const SymbolCharMap& char_map)
{
    const std::string family = symbol_effective_font(form);
    // Called on every frame, so an unchanged font must cost little. Returning here also keeps
    // form.code from being overwritten while the user types.
    if (form.codePointsFont == family && form.codePoints)
        return;
    form.codePoints = cached_code_points(family, char_map);
    form.codePointsFont = family;
    const std::vector<char32_t>& list = *form.codePoints;
    if (!form.selected || !index_of(form, *form.selected)) {
        // Starts at 0x21 to pass over the space: a font with 0x20 and 0x41 selects 0x41. A font
        // with nothing from there on gets its first character.
        const auto printable = std::lower_bound(list.begin(), list.end(), char32_t{0x21});
        if (printable != list.end())
            form.selected = *printable;
        else if (!list.empty())
            form.selected = list.front();
        else
            form.selected.reset();
    }
    form.code = form.selected ? symbol_hex(*form.selected) : std::string();
    form.scrollToRow.reset();
    if (form.selected)
        form.scrollToRow = index_of(form, *form.selected).transform([](std::size_t at) { return at / kSymbolGridColumns; });
}

// Moves the selection to a typed hex code. It returns false and changes nothing when the text is
// empty, is not hex, is not a character or is not in the font. form.code is left alone, since the
// caller has already stored the text as typed.
bool apply_typed_symbol_code(SymbolForm& form, std::string_view text)
{
    std::string_view rest = base::trim_whitespace(text);
    // Accepts forms such as "U+2014", "u+2014" and "+2014" beside the bare digits.
    while (rest.starts_with("U+"))
        rest.remove_prefix(2);
    while (rest.starts_with("u+"))
        rest.remove_prefix(2);
    if (rest.starts_with("+"))
        rest.remove_prefix(1);
    if (rest.empty())
        return false;
    std::uint64_t value = 0;
    for (char ch : rest) {
        const int digit = base::ascii_hex_value(ch);
        if (digit < 0)
            return false;
        // Each digit shifts the earlier ones up by four bits: "2014" passes through 0x2, 0x20 and
        // 0x201 to 0x2014. The limit is tested inside the loop, so a long run of digits stops
        // before 64 bits could overflow.
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull)
            return false;
    }
    if (!is_scalar(value))
        return false;
    const auto at = index_of(form, static_cast<char32_t>(value));
    if (!at)
        return false;
    form.selected = static_cast<char32_t>(value);
    form.scrollToRow = *at / kSymbolGridColumns;
    return true;
}

// Selects the first character the font has in the block and scrolls to it. When it has none, or no
// list is loaded, the form stays as it was.
bool choose_symbol_block(SymbolForm& form, const UnicodeBlock& block)
{
    if (!form.codePoints)
        return false;
    const auto first = std::lower_bound(form.codePoints->begin(), form.codePoints->end(), block.first);
    if (first == form.codePoints->end() || *first > block.last)
        return false;
    form.selected = *first;
    form.code = symbol_hex(*first);
    form.scrollToRow = static_cast<std::size_t>(first - form.codePoints->begin()) / kSymbolGridColumns;
    return true;
}

std::optional<json::Value> symbol_insert_params(const SymbolForm& form)
{
    if (!form.selected)
        return std::nullopt;
    json::Value params = json::Value::object({{"char", base::utf8::encode(*form.selected)}});
    // An empty font is left out, so the command is not given a font for normal text.
    if (!form.font.empty())
        params.set("font", form.font);
    return params;
}

// Reads the stored list with the newest entry first. Items that are not objects are skipped, while
// an object with missing or wrong fields stays as empty strings, so callers must expect an empty
// character.
std::vector<RecentSymbol> recent_symbols(const AppState& state)
{
    std::vector<RecentSymbol> out;
    const json::Value* list = state.ui.kept.get("recentSymbols");
    if (!list || !list->is_array())
        return out;
    for (const json::Value& item : *list->as_array()) {
        if (!item.is_object())
            continue;
        const json::Value* ch = item.get("ch");
        const json::Value* font = item.get("font");
        out.push_back({ch && ch->is_string() ? std::string(ch->str()) : std::string(),
                       font && font->is_string() ? std::string(font->str()) : std::string()});
        if (out.size() == kMaxRecentSymbols)
            break;
    }
    return out;
}

void record_recent_symbol(AppState& state, std::string_view ch, std::string_view font)
{
    // A settings file edited by hand may hold anything; the list keeps what a symbol can be.
    const RecentSymbol entry{std::string(base::utf8::take_chars(ch, 64)),
                             std::string(font.substr(0, std::min(font.size(), kMaxFontBytes)))};
    std::vector<RecentSymbol> list = recent_symbols(state);
    // Removing an equal entry before adding it at the front moves a repeated symbol up instead of
    // listing it twice.
    std::erase(list, entry);
    list.insert(list.begin(), entry);
    if (list.size() > kMaxRecentSymbols)
        list.resize(kMaxRecentSymbols);
    json::Value out = json::Value::array();
    for (const RecentSymbol& r : list)
        out.push(json::Value::object({{"ch", r.ch}, {"font", r.font}}));
    state.ui.kept.set("recentSymbols", std::move(out));
}

json::Value symbol_form_to_json(const SymbolForm& form)
{
    return json::Value::object({{"form", "symbol"},
                                {"tab", form.tab},
                                {"font", form.font},
                                {"selected", form.selected ? json::Value(static_cast<std::uint64_t>(*form.selected)) : json::Value()},
                                {"code", form.code},
                                {"special", form.special},
                                {"textFont", form.textFont}});
}

// The reverse of store_symbol_form. Missing or unsuitable values fall back to the form's defaults,
// so a damaged dialog still opens.
SymbolForm symbol_form_from_dialog(const Dialog& dialog)
{
    SymbolForm form;
    const json::Value& v = dialog.form;
    if (!v.is_object())
        return form;
    const auto text = [&](std::string_view key) { return json_string_or_empty(v, key); };
    if (const json::Value* t = v.get("tab"); t && t->as_u64())
        form.tab = *t->as_u64() == 1 ? 1 : 0;
    form.font = text("font");
    if (const json::Value* s = v.get("selected"); s && s->as_u64() && is_scalar(*s->as_u64()))
        form.selected = static_cast<char32_t>(*s->as_u64());
    form.code = text("code");
    // The limit only makes the number fit; whether it is a row of kSpecials is tested before it is
    // used.
    if (const json::Value* s = v.get("special"); s && s->as_u64())
        form.special = static_cast<std::uint32_t>(std::min<std::uint64_t>(*s->as_u64(), 1u << 30));
    form.textFont = text("textFont");
    const json::Value& m = dialog.memory;
    if (m.is_object()) {
        if (const json::Value* f = m.get("codePointsFont"); f && f->is_string()) {
            form.codePointsFont = std::string(f->str());
            // Only the name was stored, so the list comes from the cache, or from the font again
            // if the cache has been cleared.
            form.codePoints = cached_code_points(*form.codePointsFont, installed_font_code_points);
        }
        if (const json::Value* r = m.get("scrollToRow"); r && r->as_u64())
            form.scrollToRow = static_cast<std::size_t>(*r->as_u64());
    }
    return form;
}

void store_symbol_form(Dialog& dialog, const SymbolForm& form)
{
    dialog.form = symbol_form_to_json(form);
    // The memory is extended and not replaced, because it also holds the guard and the message.
    if (!dialog.memory.is_object())
        dialog.memory = json::Value::object();
    dialog.memory.set("codePointsFont", form.codePointsFont ? json::Value(*form.codePointsFont) : json::Value());
    dialog.memory.set("scrollToRow", form.scrollToRow ? json::Value(static_cast<std::uint64_t>(*form.scrollToRow)) : json::Value());
}

// The form has to be stored before the guard is set, since storing makes sure that memory is an
// object. The guard records the state that the first insertion is checked against.
Dialog symbol_dialog_open(AppState& state, std::uint32_t tab)
{
    Dialog dialog{"insert", json::Value::object(), json::Value::object()};
    store_symbol_form(dialog, new_symbol_form(state, tab));
    dialog.memory.set("guard", form_guard(state));
    return dialog;
}

// Draws one frame and returns true when the dialog should close. Insertions return false, so
// several symbols can be inserted in a row.
bool symbol_dialog_body(AppState& state, Dialog& dialog)
{
    SymbolForm form = symbol_form_from_dialog(dialog);
    const ThemePalette palette = current_palette(state);
    tab_buttons(state, form, palette);
    Activation insert;
    bool special_activated = false;
    if (form.tab == 1) {
        special_list(state, form, palette, special_activated);
    } else {
        // Has to come before the rows below, which read the list. On the first frame this is where
        // it is loaded.
        refresh_symbol_code_points(form);
        font_subset_row(state, form);
        ImGui::Dummy(ImVec2(0, 4));
        symbol_grid(state, form, palette, insert);
        recent_row(state, form, palette, insert);
        code_section(state, form);
    }
    form_message_label(state, json_string_or_empty(dialog.memory, "message"));
    const bool enabled = form.tab == 1 || form.selected.has_value();
    const InsertDialogButtons buttons = insert_dialog_buttons(state, palette, tr_noop("Insert"), tr_noop("Close"), enabled);
    // Stored before any return, so changes made in this frame survive whichever way it ends.
    store_symbol_form(dialog, form);
    if (buttons.cancel)
        return true;  // an insertion asked for in the same frame is dropped
    // Each insertion is checked against what the dialog last saw, and its own change is taken in.
    const auto allowed = [&] {
        const json::Value* guard = dialog.memory.get("guard");
        // A missing guard counts as one that does not hold, so nothing is inserted without it.
        if (guard && form_guard_holds(state, *guard))
            return true;
        dialog.memory.set("message", form_guard_message());
        return false;
    };
    const auto inserted = [&] {
        // The insertion changed the document itself. Without a new guard the dialog would take its
        // own change for someone else's and refuse the next one.
        dialog.memory.set("guard", form_guard(state));
        dialog.memory.set("message", "");
    };
    if (form.tab == 1) {
        // allowed() comes last because it writes the refusal message, which should appear only
        // when an insertion was really asked for.
        if ((buttons.confirm || special_activated) && form.special < kSpecials.size() && allowed()) {
            const SpecialCharacter& row = kSpecials[form.special];
            const std::string ch = base::utf8::encode(row.ch);
            const bool done = row.command.empty()
                                  ? run_ok(state, "insert.symbol", json::Value::object({{"char", ch}}))
                                  : run_ok(state, row.command, json::Value::object());
            if (done) {
                // Special characters are recorded without a font, which the recent row shows in
                // the text's own font.
                record_recent_symbol(state, ch, "");
                inserted();
            }
        }
        return false;
    }
    // A double-click in the same frame takes precedence over the button, so only one insertion
    // runs.
    if (buttons.confirm && !insert.ch) {
        if (const std::optional<json::Value> params = symbol_insert_params(form)) {
            insert.ch = json_string_or_empty(*params, "char");
            insert.font = form.font;
        }
    }
    if (insert.ch && allowed()) {
        json::Value params = json::Value::object({{"char", *insert.ch}});
        if (insert.font && !insert.font->empty())
            params.set("font", *insert.font);
        if (run_ok(state, "insert.symbol", params)) {
            record_recent_symbol(state, *insert.ch, insert.font.value_or(""));
            inserted();
        }
    }
    return false;
}

}
