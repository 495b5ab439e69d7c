/*
 * Draws the navigation pane with Dear ImGui and turns clicks and drags in it into engine commands.
 * navigation_pane runs once for each drawn frame: it answers a request for focus, draws the search
 * field, the matching option and the tab strip, then hands the remaining room to one of three list
 * functions. The chosen tab, the query, a heading drag, the heading list and the thumbnails last
 * between frames in PaneMemory, while the matches live in session.find, which search fills and
 * results_tab reads. The lists only note a clicked row while they walk their entries and dispatch
 * its command after the loop, so no command runs in the middle of a walk.
 */
#include "ui/panes/navigation_pane.h"

#include "base/utf8.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "doc/story.h"
#include "engine/selection.h"
#include "layout/doc_layout.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/navigation_thumbnails.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/widgets/field_hint.h"
#include "ui/widgets/picture_texture.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/tooltip.h"

#include <GL/gl.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace calvera::ui {
namespace {

using panes_detail::im;

constexpr float kHeadingSize = 12.5f;
// Also sets how far a press must travel before it counts as a drag: headings_tab takes a quarter
// of it, 6 points.
constexpr float kRowHeight = 24;
constexpr float kEmptyTextSize = 12;
// Held untranslated; headings_tab passes it through tr each time it shows it.
constexpr std::string_view kEmptyOutline = tr_noop("Create an interactive outline of your document.\n\nIt's a great way to keep track of where you are or quickly move your content around.\n\nTo get started, go to the Home tab and apply Heading styles to the headings in your document.");

// Puts the caret at offset 0 of the heading's paragraph. The two requests on the state are made
// only once the command has succeeded, so a refused one leaves the view and the keyboard focus as
// they were.
void go_to_heading(AppState& state, const HeadingEntry& heading)
{
    const doc::Pos pos{doc::StoryRef::body(), heading.path, 0};
    if (!dispatch_command(state, "caret.set", json::Value::object({{"pos", engine::pos_value(pos)}})))
        return;
    // The heading's line comes to the top of the view, not merely into it, and typing goes on there.
    state.canvas->jump_to_caret = true;
    state.canvas_focus_request = true;
}

// Moves the section by single-block steps of the paragraph move, joined into one undo step. A step
// that fails (a table or a section break in the way) takes back those already made, so the
// document is never left with the section half way.
void move_section(AppState& state, const SectionMove& move)
{
    engine::Session& session = state.session;
    const auto& body = session.document.body;
    const doc::Pos anchor{doc::StoryRef::body(), {move.first}, 0};
    // The selection ends at the start of the block after the section: blocks 3 to 5 of ten give a
    // focus at block 6, offset 0. When the section closes the body there is no such block, so the
    // focus goes to the end of the last block's text, or to offset 0 if that block is not a
    // paragraph.
    doc::Pos focus{doc::StoryRef::body(), {move.last + 1}, 0};
    if (move.last + 1 >= body.size()) {
        const doc::Paragraph* last = body[move.last]->paragraph();
        focus = doc::Pos{doc::StoryRef::body(), {move.last}, last ? last->text().size() : 0};
    }
    // The move commands below get no arguments and work on this selection, so nothing may be moved
    // if it is refused.
    if (!dispatch_command(state, "select.range",
                          json::Value::object({{"anchor", engine::pos_value(anchor)}, {"focus", engine::pos_value(focus)}})))
        return;
    const std::string_view step = move.down ? "para.moveDown" : "para.moveUp";
    for (std::size_t i = 0; i < move.steps; ++i) {
        // Set anew for each step: a move of three steps gives false, true, true. The first step
        // must not join, or the move would merge with whatever edit the user made before it.
        session.join_next = i > 0;
        auto moved = dispatch_command(state, step, json::Value::object());
        if (!moved) {
            // Cleared at once, so that neither the undo below nor a later edit is joined to this
            // move.
            session.join_next = false;
            // The steps already made are one undo step, so a single undo takes them all back. If
            // the first step failed there is nothing of ours to undo, and the command would take
            // back an earlier edit of the user's.
            if (i > 0)
                (void)dispatch_command(state, "edit.undo", json::Value::object());
            const std::array<FillArgument, 1> args{FillArgument{"reason", moved.error()}};
            show_notice(state, tr_fill(tr("The section could not be moved: {reason}"), args));
            return;
        }
    }
    // The section has landed, so its heading is now at heading_after and no longer at move.first.
    // Setting the caret there also replaces the selection made for the move.
    const doc::Pos heading{doc::StoryRef::body(), {move.heading_after}, 0};
    (void)dispatch_command(state, "caret.set", json::Value::object({{"pos", engine::pos_value(heading)}}));
}

constexpr float kTabSize = 12;
constexpr float kSnippetSize = 12;
constexpr float kCountSize = 11;
constexpr float kPageRowHeight = 24;
constexpr float kPageLabelSize = 12;
constexpr float kThumbnailMargin = 8;
constexpr std::string_view kLooseHover = tr_noop("Treats alef and hamza forms, waw, ya, ta marbuta, digits and vowel marks as the same, and a leading waw or fa as optional. Turn off to match exact letters.");

// Clamps `at` to the text's length, then steps back until it no longer splits a UTF-8 character.
// In a text of one single-byte letter followed by a two-byte one, 2 falls inside the second letter
// and becomes 1, while 3, the end, is returned as it is.
std::size_t boundary_at_or_before(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && !base::utf8::is_char_boundary(text, at))
        --at;
    return at;
}

// Runs the search for the field's text; an empty field empties the results without a command.
void search(AppState& state, const std::string& query, std::optional<bool> loose)
{
    // The current index is reset together with the list, since no index is valid in an empty one.
    if (query.empty()) {
        state.session.find.matches.clear();
        state.session.find.current = 0;
        return;
    }
    // The looseArabic parameter is sent only when the caller gives a value. Typing in the field
    // passes none; the check box passes its new state.
    json::Value params = json::Value::object({{"text", query}});
    if (loose)
        params.set("looseArabic", *loose);
    // The pane shows the matches, not the command's answer; a refused search leaves the last ones.
    (void)engine::execute(state.session, "edit.find", params);
}

// Takes the interface's requests to focus the search field.
bool take_focus_request(AppState& state)
{
    bool asked = false;
    // Matching requests are removed as they are found, so each is answered once, and several in
    // one frame count as one. Requests for anything else stay in the list for their own readers.
    std::erase_if(state.session.interface_requests, [&](const json::Value& request) {
        const json::Value* focus = request.get("focus");
        const bool mine = focus && focus->is_string() && focus->str() == "navSearch";
        asked = asked || mine;
        return mine;
    });
    return asked;
}

// The text field of the search: the toolkit's own, with the text layer drawing the text over it
// when the toolkit cannot shape it.
void search_field(AppState& state, PaneMemory& memory, bool focus, const ThemePalette& palette, bool mirrored)
{
    const float width = ImGui::GetContentRegionAvail().x;
    const std::string hint(tr("Search document"));
    // The hint is on screen only while the field is empty, so only then is it noted as drawn.
    if (memory.nav_query.empty())
        note_drawn_text(hint);
    // ImGui gives the focus to the next widget submitted, so this has to come before the input
    // field. The field then also selects its whole text, and typing replaces the query.
    if (focus)
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(width);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool changed = ImGui::InputTextWithHint("##nav_query", hint_label(hint, mirrored).c_str(), &memory.nav_query,
                                                  focus ? ImGuiInputTextFlags_AutoSelectAll : 0);
    // Refers to the last item submitted, so it must be read before anything else is added.
    const ImVec2 end = ImGui::GetItemRectMax();
    if (needs_text_layer(memory.nav_query)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 pad = ImGui::GetStyle().FramePadding;
        // Covers the toolkit's own rendering of the text, one point inside the frame so that the
        // border stays visible. The shaped text goes on top, so the order of the two matters.
        dl->AddRectFilled(ImVec2(at.x + 1, at.y + 1), ImVec2(end.x - 1, end.y - 1), ImGui::GetColorU32(ImGuiCol_FrameBg),
                          ImGui::GetStyle().FrameRounding);
        const bool rtl = heading_is_rtl(memory.nav_query);
        const float size = ImGui::GetFontSize();
        const ChromeTextSize extent = chrome_text_size(size, memory.nav_query, rtl);
        // Right-to-left text is set back from the right edge by its own width: with the field
        // ending at 300, a padding of 4 and a text 100 wide, it starts at 196.
        const float x = rtl ? end.x - pad.x - extent.width : at.x + pad.x;
        chrome_text(dl, size, ImVec2(x, (at.y + end.y - extent.height) / 2), palette.text, memory.nav_query, rtl);
    }
    state.widgets.push_back({"nav.search", Rect{{at.x, at.y}, {end.x, end.y}}, true, ImGui::IsItemActive()});
    // A focus request searches too, because navigation_pane may have put the selection into the
    // query beforehand, which the input field does not report as a change.
    if (changed || focus)
        search(state, memory.nav_query, std::nullopt);
}

// Lays the tabs out from the reading edge. A click writes the tab's key to nav_tab, which
// navigation_pane reads after this call, so the new tab's list is drawn in the same frame.
void navigation_tabs(AppState& state, PaneMemory& memory, const ThemePalette& palette, bool rtl)
{
    const std::pair<std::string_view, std::string_view> tabs[] = {
        {"headings", tr_noop("Headings")}, {"pages", tr_noop("Pages")}, {"results", tr_noop("Results")}};
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float x = rtl ? origin.x + width : origin.x;
    float bottom = origin.y;
    for (const auto& [key, label] : tabs) {
        const std::string_view shown = tr(label);
        note_drawn_text(shown);
        const ChromeTextSize extent = chrome_text_size(kTabSize, shown, rtl);
        // Leaves 8 points at each side of the label and 4 above and below, the same offsets at
        // which the label is drawn further down.
        const float w = extent.width + 16, h = extent.height + 8;
        const float left = rtl ? x - w : x;
        const Rect rect{{left, origin.y}, {left + w, origin.y + h}};
        const bool selected = memory.nav_tab == key;
        const std::string id = "nav.tab." + std::string(key);
        // The cursor is placed by hand for each tab, since ImGui would otherwise put the next
        // button on a new line and knows nothing of the mirrored order.
        ImGui::SetCursorScreenPos(im(rect.min));
        if (ImGui::InvisibleButton(id.c_str(), ImVec2(w, h)))
            memory.nav_tab = std::string(key);
        if (selected)
            dl->AddRectFilled(im(rect.min), im(rect.max), palette.accent_tint, 4);
        else if (ImGui::IsItemHovered())
            dl->AddRectFilled(im(rect.min), im(rect.max), palette.hover_fill, 4);
        if (selected)
            dl->AddLine(ImVec2(rect.min.x + 3, rect.max.y - 1), ImVec2(rect.max.x - 3, rect.max.y - 1), palette.accent, 2);
        chrome_text(dl, kTabSize, ImVec2(rect.min.x + 8, rect.min.y + 4), palette.text, shown, rtl);
        state.widgets.push_back({id, rect, true, selected});
        // `x` is the next tab's left edge, or its right edge when mirrored. With a right edge at
        // 200, a tab 60 wide takes 140 to 200, and the next one ends at 136.
        x = rtl ? rect.min.x - 4 : rect.max.x + 4;
        bottom = std::max(bottom, rect.max.y);
    }
    // Goes back to the left edge below the tallest tab. The Dummy then claims the room, as moving
    // the cursor alone does not add to the layout.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(width, 2));
}

// Defined in the second unnamed namespace at the end, which is the same namespace within one
// source file.
void headings_tab(AppState& state, const ThemePalette& palette, bool mirrored);

void release_texture(std::uint32_t texture)
{
    // The pane's memory may outlive the window's context, and the context's textures go with it.
    if (texture == 0 || !SDL_GL_GetCurrentContext())
        return;
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

// 0 without a context (the toolkit drawing for no window): the page then shows a blank sheet.
std::uint32_t upload_texture(const render::Pixmap& pixmap)
{
    // The upload is given a bare pointer and two dimensions, so the length has to be checked here:
    // 180 by 254 pixels at four bytes each need exactly 182880 bytes. Widening the first factor
    // keeps the product from overflowing 32 bits.
    if (pixmap.data.size() != std::size_t{pixmap.width} * pixmap.height * 4)
        return 0;
    return upload_rgba_texture(pixmap.width, pixmap.height, pixmap.data.data());
}

// Made on first use and then kept in the pane's memory, so the pictures last from frame to frame.
// The cache gets the two functions above and so does not call OpenGL itself.
PageThumbnails& page_thumbnails(AppState& state)
{
    PaneMemory& memory = pane_memory(state);
    if (!memory.nav_thumbnails)
        memory.nav_thumbnails = std::make_unique<PageThumbnails>(upload_texture, release_texture);
    return *memory.nav_thumbnails;
}

float pixels_per_point()
{
    // Gives 2 on a display with two framebuffer pixels to the point. Zero, negative, infinite and
    // NaN scales fall back to 1, so the picture sizes worked out from it stay usable.
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

// One entry a page: its picture with the page's label under it, the page the view is on shown
// selected. Only the rows inside the list's view ask for pictures.
void pages_tab(AppState& state, const ThemePalette& palette, bool mirrored)
{
    const layout::SharedDocLayout laid_out = state.canvas->layout;
    if (!laid_out)
        return;
    PageThumbnails& thumbnails = page_thumbnails(state);
    const auto frame = static_cast<std::uint64_t>(ImGui::GetFrameCount());
    const float density = pixels_per_point();
    // Keeps a margin of 8 at each side, so a list 150 wide leaves 134, or less if the thumbnail
    // width is the smaller.
    const float width = std::min(kNavThumbnailWidth, ImGui::GetContentRegionAvail().x - 2 * kThumbnailMargin);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Measured once for all rows, so that a row out of view has a known height without its label
    // being built or measured.
    const float label_height = chrome_text_size(kPageLabelSize, "Ag", mirrored).height;
    // Holds the page's place counted from 1, which is what edit.goto is sent. It is not
    // page.number, which is only used for the label.
    std::optional<std::uint64_t> go;
    for (std::size_t i = 0; i < laid_out->pages.size(); ++i) {
        const layout::LayoutPage& page = laid_out->pages[i];
        const std::string id = "nav.page:" + std::to_string(i);
        // No size comes back for a list that is too narrow or a page whose measures are unusable;
        // the row then shows its label alone.
        const auto shown = width >= kNavThumbnailMinWidth ? nav_thumbnail_size(page.width, page.height, width)
                                                          : std::nullopt;
        const float picture_height = shown ? static_cast<float>(shown->height) : 0;
        // The three half margins are 4 points above the sheet, 4 between sheet and label and 4
        // below the label. A picture 200 high with a label 15 high makes a row of 227.
        const float height = shown ? picture_height + label_height + 3 * kThumbnailMargin / 2 : kPageRowHeight;
        const bool selected = state.canvas->current_page == i;
        // A row out of the list's view takes its room and nothing more: hundreds of pages cost no
        // more a frame than the few in view.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float row_width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
        if (!ImGui::IsRectVisible(at, ImVec2(at.x + row_width, at.y + height))) {
            ImGui::Dummy(ImVec2(row_width, height));
            state.widgets.push_back({id, Rect{{at.x, at.y}, {at.x + row_width, at.y + height}}, true, selected});
            continue;
        }
        const std::string number = std::to_string(page.number);
        const std::array<FillArgument, 1> args{FillArgument{"page", number}};
        const std::string label = tr_fill(tr("Page {page}"), args);
        Rect row;
        if (panes_detail::pane_row(id.c_str(), height, selected, palette, row))
            go = i + 1;
        state.widgets.push_back({id, row, true, selected});
        note_drawn_text(label);
        const ChromeTextSize extent = chrome_text_size(kPageLabelSize, label, mirrored);
        if (!shown) {
            const float x = mirrored ? row.max.x - 6 - extent.width : row.min.x + 6;
            chrome_text(dl, kPageLabelSize, ImVec2(x, row.min.y + (row.height() - extent.height) / 2), palette.text,
                        label, mirrored);
            continue;
        }
        const float left = std::round((row.min.x + row.max.x - width) / 2);
        const Rect sheet{{left, row.min.y + kThumbnailMargin / 2}, {left + width, row.min.y + kThumbnailMargin / 2 + picture_height}};
        std::optional<PageThumbnails::Picture> picture;
        // A row may be in view with just its label. Its picture is then not asked for, which
        // leaves the frame's few renderings to sheets that can be seen.
        if (ImGui::IsRectVisible(im(sheet.min), im(sheet.max))) {
            // The picture is made in framebuffer pixels, not points: a sheet of 150 by 200 at a
            // density of 2 asks for 300 by 400.
            const ThumbnailSize pixels{static_cast<std::uint32_t>(std::round(width * density)),
                                       static_cast<std::uint32_t>(std::round(picture_height * density))};
            picture = thumbnails.picture(state.session.document, laid_out->pages, i, pixels, frame);
        }
        // A blank sheet stands in until the picture is made.
        dl->AddRectFilled(im(sheet.min), im(sheet.max), IM_COL32(255, 255, 255, 255));
        // An outdated picture is still drawn until its replacement is made. A texture of 0 means
        // the upload gave none, and the white sheet stays.
        const bool drawn = picture && picture->texture != 0;
        if (drawn)
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture->texture)), im(sheet.min),
                         im(sheet.max));
        dl->AddRect(ImVec2(sheet.min.x - 1, sheet.min.y - 1), ImVec2(sheet.max.x + 1, sheet.max.y + 1),
                    selected ? palette.accent : palette.border, 0, 0, selected ? 2.0f : 1.0f);
        state.widgets.push_back({"nav.thumb:" + std::to_string(i), sheet, true, drawn});
        const float x = std::round((row.min.x + row.max.x - extent.width) / 2);
        chrome_text(dl, kPageLabelSize, ImVec2(x, sheet.max.y + kThumbnailMargin / 2), palette.text, label, mirrored);
    }
    // Must come after the rows and with the same frame number. Entries asked for in this frame are
    // marked with it and survive the trimming; ImGui's draw list still holds their texture names
    // and uses them only when the frame is rendered.
    thumbnails.end_frame(laid_out->pages.size(), frame);
    if (go)
        (void)dispatch_command(state, "edit.goto", json::Value::object({{"page", *go}}));
}

// One snippet, word by word from its reading edge, wrapping at the width; the match in the heavier
// look on the highlight colour. True when clicked.
bool snippet_row(AppState& state, const std::string& id, const NavSnippet& snippet, const ThemePalette& palette)
{
    // The direction is judged from the joined text, so the three pieces share one reading order
    // even if the match alone is in another script.
    const std::string whole = snippet.before + snippet.match + snippet.after;
    const bool rtl = heading_is_rtl(whole);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
    const float line_height = chrome_text_size(kSnippetSize, "Ag", false).height + 2;
    struct Word {
        std::string text;
        bool match;
        float width;
    };
    std::vector<Word> words;
    // Each word keeps the space that follows it, so "to be" becomes "to " and "be", and the widths
    // already contain the gaps. A match inside a word leaves a piece without a trailing space, and
    // the next piece follows it directly. Match words get one point more, as they are measured in
    // the plain look but drawn in the heavier one.
    auto split = [&](const std::string& piece, bool match) {
        std::size_t at = 0;
        while (at < piece.size()) {
            std::size_t space = piece.find(' ', at);
            space = space == std::string::npos ? piece.size() : space + 1;
            std::string word = piece.substr(at, space - at);
            const float w = chrome_text_size(kSnippetSize, word, rtl).width + (match ? 1 : 0);
            words.push_back({std::move(word), match, w});
            at = space;
        }
    };
    split(snippet.before, false);
    split(snippet.match, true);
    split(snippet.after, false);
    // Lay the words out first, so that the row's height is known before its button.
    struct Placed {
        const Word* word;
        float x;
        float y;
    };
    // Points into `words`, which therefore must not grow from here on.
    std::vector<Placed> placed;
    float used = 0, y = 0;
    for (const Word& word : words) {
        // The limit leaves 4 points at each side: at a width of 200, a word of 50 after 150
        // already used would reach 200, past 192, and wraps. A word too wide for any line is still
        // placed when the line is empty, so it causes no blank line before it.
        if (used > 0 && used + word.width > width - 8) {
            used = 0;
            y += line_height;
        }
        // With the row starting at 0 and 200 wide, right-to-left words of 40 and 30 start at 156
        // and 126.
        const float x = rtl ? origin.x + width - 4 - used - word.width : origin.x + 4 + used;
        placed.push_back({&word, x, origin.y + 3 + y});
        used += word.width;
    }
    // `y` is the top of the last line, so that line's height is added, with 3 points above and
    // below the text. An empty snippet still gets a row one line high.
    const float height = y + line_height + 6;
    Rect rect;
    // Comes before the words are drawn, so that they lie over whatever the row paints.
    const bool clicked = panes_detail::pane_row(id.c_str(), height, false, palette, rect);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (const Placed& p : placed) {
        if (p.word->match) {
            dl->AddRectFilled(ImVec2(p.x - 1, p.y), ImVec2(p.x + p.word->width, p.y + line_height - 1), palette.highlight_fill, 2);
            panes_detail::semibold_text(dl, kSnippetSize, ImVec2(p.x, p.y), palette.text, p.word->text, rtl);
        } else {
            chrome_text(dl, kSnippetSize, ImVec2(p.x, p.y), palette.text, p.word->text, rtl);
        }
    }
    note_drawn_text(whole);
    state.widgets.push_back({id, rect, true, false});
    return clicked;
}

void results_tab(AppState& state, const ThemePalette& palette)
{
    const std::vector<engine::FindRange> matches = state.session.find.matches;
    const std::string count = std::to_string(matches.size());
    const std::array<FillArgument, 1> args{FillArgument{"count", count}};
    const std::string label = tr_fill(tr("{count} results"), args);
    note_drawn_text(label);
    panes_detail::wrapped_text(label, kCountSize, ImGui::GetContentRegionAvail().x, palette.text_muted,
                               heading_is_rtl(label));
    std::optional<engine::FindRange> chosen;
    for (std::size_t i = 0; i < matches.size() && i < kNavMaxResults; ++i) {
        const engine::FindRange& range = matches[i];
        // The matches may be older than the latest edit, so a paragraph that is no longer found is
        // passed over. So is a match that ends in another paragraph, since a snippet is cut from a
        // single one. The rows after a skipped match keep their own index in their ids.
        const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, range.start.story, range.start.path);
        if (!paragraph || range.end.path != range.start.path)
            continue;
        const NavSnippet snippet = nav_snippet(paragraph->text(), range.start.off, range.end.off);
        if (snippet_row(state, "nav.result:" + std::to_string(i), snippet, palette))
            chosen = range;
        ImGui::Separator();
    }
    if (chosen) {
        (void)dispatch_command(state, "select.range", json::Value::object({{"anchor", engine::pos_value(chosen->start)},
                                                                          {"focus", engine::pos_value(chosen->end)}}));
    }
}

}

NavSnippet nav_snippet(std::string_view text, std::size_t start, std::size_t end)
{
    // The comparison keeps the unsigned subtraction from wrapping: a match at byte 50 starts its
    // context at 20, one at byte 12 at 0.
    const std::size_t from = boundary_at_or_before(text, start >= kNavSnippetBefore ? start - kNavSnippetBefore : 0);
    const std::size_t to = boundary_at_or_before(text, std::min(end + kNavSnippetAfter, text.size()));
    // Only the outer bounds were moved to a character's start; `start` and `end` are used as
    // given. If `start` falls inside a character, the text before and the match come out empty; if
    // `end` does, the match and the text after. The length is compared first, so the boundary
    // tests are not reached with an offset past the text.
    auto piece = [&](std::size_t a, std::size_t b) {
        const bool sound = a <= b && b <= text.size() && base::utf8::is_char_boundary(text, a) &&
                           base::utf8::is_char_boundary(text, b);
        return sound ? std::string(text.substr(a, b - a)) : std::string();
    };
    return NavSnippet{piece(from, start), piece(start, end), piece(end, to)};
}

std::optional<std::string> nav_query_from_selection(std::string_view selected)
{
    if (selected.empty() || selected.find_first_of("\n\r") != std::string_view::npos)
        return std::nullopt;
    // Counts characters, not bytes: 200 two-byte letters take 400 bytes and still pass, while 256
    // single-byte ones do not. The loop relies on decode giving a length of at least one.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < selected.size(); at += base::utf8::decode(selected, at).length)
        ++characters;
    if (characters >= kNavQueryFromSelection)
        return std::nullopt;
    return std::string(selected);
}

void show_navigation_tab(AppState& state, std::string_view key)
{
    pane_memory(state).nav_tab = std::string(key);
}

void navigation_before_command(AppState& state, std::string_view id)
{
    if (id == "view.outline")
        show_navigation_tab(state, "headings");
}

bool navigation_pane_wants_frame(AppState& state)
{
    PaneMemory& memory = pane_memory(state);
    // The cache does not exist until the Pages tab has first drawn a layout, and until then no
    // frame is wanted.
    return memory.nav_thumbnails && memory.nav_thumbnails->take_wants_frame();
}

void navigation_pane(AppState& state)
{
    // A true answer closes the pane, and nothing more of it is drawn in this frame.
    if (side_pane_header(state, "nav_pane", "Navigation")) {
        (void)dispatch_command(state, "view.navigationPane", json::Value::object({{"value", false}}));
        return;
    }
    const bool mirrored = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    PaneMemory& memory = pane_memory(state);
    const bool focus = take_focus_request(state);
    // Has to happen before search_field, which shows, selects and searches the query in this same
    // frame. Without a usable selection the earlier query is kept.
    if (focus) {
        if (auto query = nav_query_from_selection(engine::selected_text(state.session)))
            memory.nav_query = std::move(*query);
    }
    search_field(state, memory, focus, palette, mirrored);
    bool loose = state.session.find.options.looseArabic;
    if (panes_detail::pane_check_box(state, "nav.loose", tr("Loose Arabic matching"), tr(kLooseHover), loose, mirrored)) {
        // Stored even when the query is empty and no search runs, so the box keeps its new state
        // in the next frame.
        state.session.find.options.looseArabic = loose;
        if (!memory.nav_query.empty())
            search(state, memory.nav_query, loose);
    }
    ImGui::Dummy(ImVec2(1, 4));
    navigation_tabs(state, memory, palette, mirrored);
    ImGui::Separator();
    // A size of zero takes all the room left, so the list scrolls by itself under the field and
    // the tabs. EndChild has to be reached whichever tab is drawn.
    ImGui::BeginChild("nav_list", ImVec2(0, 0), false);
    // Headings is the fallback: a key that is neither "pages" nor "results", an empty one
    // included, shows the outline.
    if (memory.nav_tab == "pages")
        pages_tab(state, palette, mirrored);
    else if (memory.nav_tab == "results")
        results_tab(state, palette);
    else
        headings_tab(state, palette, mirrored);
    ImGui::EndChild();
}

namespace {

void headings_tab(AppState& state, const ThemePalette& palette, bool mirrored)
{
    const std::vector<HeadingEntry>& headings = pane_memory(state).headings.headings(state.session.document);
    const float width = ImGui::GetContentRegionAvail().x;
    if (headings.empty()) {
        const std::string_view text = tr(kEmptyOutline);
        note_drawn_text(text);
        panes_detail::wrapped_text(text, kEmptyTextSize, width, palette.text_muted, mirrored);
        return;
    }
    const doc::Pos& caret = state.session.selection.focus;
    // With the caret outside the body, in another story, no heading is marked as current.
    const auto current = caret.story == doc::StoryRef::body() ? current_heading(headings, caret.path) : std::nullopt;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    PaneMemory& memory = pane_memory(state);
    // Only a heading of the body's own level drags (one inside a table moves with its table), and
    // not in the Outline view, whose paragraph moves carry the collapsed text along.
    const bool can_drag = state.session.view.mode != engine::ViewMode::Outline;
    // The list may have become shorter since the drag began, and an index past its end would be
    // used below.
    if (memory.nav_drag && *memory.nav_drag >= headings.size())
        memory.nav_drag.reset();
    // One rectangle for each heading, in the same order, so the drop place found from the rows is
    // also an index into the headings.
    std::vector<Rect> rows;
    std::optional<std::size_t> go;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const HeadingEntry& heading = headings[i];
        const std::string id = "nav.heading:" + std::to_string(i);
        Rect row;
        const bool clicked = panes_detail::pane_row(id.c_str(), kRowHeight, current == i, palette, row);
        rows.push_back(row);
        // A press that moves less than 6 points remains a click. IsItemActive speaks of the row
        // just submitted, so this test must directly follow pane_row.
        if (can_drag && heading.path.size() == 1 && ImGui::IsItemActive() &&
            ImGui::IsMouseDragging(ImGuiMouseButton_Left, kRowHeight / 4))
            memory.nav_drag = i;
        if (ImGui::IsItemHovered())
            show_tooltip(heading.text, heading_is_rtl(heading.text));
        // A heading in a right-to-left script stands at the right edge, whatever the interface.
        const bool rtl = heading_is_rtl(heading.text);
        const float indent = std::round(heading.level * kNavHeadingIndent * 32) / 32;
        const float room = row.width() - indent - 8;
        const ChromeTextSize extent = chrome_text_size(kHeadingSize, heading.text, rtl);
        const float x = rtl ? row.max.x - 4 - indent - std::min(extent.width, room) : row.min.x + 4 + indent;
        // A heading longer than its row is cut at the row's edges. The rectangle is intersected
        // with the list's own, so a row half scrolled out does not paint outside the list.
        dl->PushClipRect(ImVec2(row.min.x + 2, row.min.y), ImVec2(row.max.x - 2, row.max.y), true);
        const ImVec2 at(x, row.min.y + (row.height() - extent.height) / 2);
        if (heading.level == 0)
            panes_detail::semibold_text(dl, kHeadingSize, at, palette.text, heading.text, rtl);
        else
            chrome_text(dl, kHeadingSize, at, palette.text, heading.text, rtl);
        dl->PopClipRect();
        note_drawn_text(heading.text);
        state.widgets.push_back({id, row, true, current == i});
        // Letting go at the end of a drag can count as a click on the row as well. nav_drag is
        // still set at this point, since it is cleared further down, and so the drop does not also
        // jump to the heading.
        if (clicked && !memory.nav_drag)
            go = i;
    }
    if (go) {
        go_to_heading(state, headings[*go]);
        return;
    }
    if (!memory.nav_drag)
        return;
    // While the heading is dragged, a line shows where its section would land: before the row
    // whose upper half the pointer is over, after the last row below them all.
    const float pointer = ImGui::GetIO().MousePos.y;
    // A slot means "before that row", and rows.size() means after the last. For rows spanning 0 to
    // 24, 24 to 48 and 48 to 72, a pointer at 30 gives slot 1 and one at 70 gives slot 3.
    std::size_t slot = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (pointer < (rows[i].min.y + rows[i].max.y) / 2) {
            slot = i;
            break;
        }
    }
    // There is at least one row here, because an empty outline returned early.
    const float line_y = slot < rows.size() ? rows[slot].min.y : rows.back().max.y;
    dl->AddLine(ImVec2(rows.front().min.x, line_y), ImVec2(rows.front().max.x, line_y), palette.accent, 2);
    state.widgets.push_back({"nav.drop:" + std::to_string(slot),
                             Rect{{rows.front().min.x, line_y - 1}, {rows.front().max.x, line_y + 1}}, true, false});
    // Tests the button's state and not a release over some row, so letting go outside the pane
    // ends the drag too.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        const std::size_t from = *memory.nav_drag;
        // Cleared before the move, since the index belongs to the order the headings had until
        // now. When no plan comes back, the drop changes nothing.
        memory.nav_drag.reset();
        if (const auto move = plan_section_move(headings, from, slot, state.session.document.body.size()))
            move_section(state, *move);
    }
}

}

}
