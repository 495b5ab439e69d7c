#include "ui/canvas/canvas.h"
#include "ui/shell/frame_host_internal.h"
#include "ui/access/access_publish.h"

#include "doc/text/char_class.h"
#include "ui/system/clipboard.h"
#include "ui/canvas/balloons.h"
#include "ui/canvas/content_controls.h"
#include "ui/canvas/context_menu.h"
#include "ui/canvas/ink_replay.h"
#include "ui/canvas/mini_toolbar.h"
#include "ui/canvas/read_mode.h"
#include "ui/canvas/ruler.h"
#include "ui/panes/side_panes.h"
#include "ui/chrome/chrome_commands.h"
#include "ui/chrome/command_search.h"
#include "ui/chrome/keytips.h"
#include "ui/chrome/regions.h"
#include "ui/chrome/tab_focus.h"
#include "ui/dialogs/close_dialog.h"
#include "ui/dialogs/colors/colors_dialog.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/file_browser.h"
#include "ui/panes/diacritics_review.h"
#include "ui/ribbon/read_mode_toolbar.h"
#include "ui/shell/control_dispatch.h"
#include "ui/chrome/documents_bar.h"
#include "ui/chrome/quick_access.h"
#include "ui/chrome/status_bar.h"
#include "ui/chrome/title_bar.h"
#include "ui/chrome/workspace_chrome.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/frame/document_tabs.h"
#include "ui/frame/open_prompt.h"
#include "ui/frame/popup_owners.h"
#include "ui/system/startup_open_errors.h"
#include "ui/filetab/file_tab.h"
#include "ui/ribbon/document_preview.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/shell.h"
#include "ui/state/interface_settings.h"
#include "ui/theme/appearance.h"
#include "ui/theme/icon_raster.h"
#include "ui/theme/theme_style.h"
#include "ui/widgets/ui_text.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

namespace calvera::ui {

namespace {

ImU32 imgui_colour(Rgba c)
{
    // The splash's colours are premultiplied; the toolkit blends straight alpha.
    if (c.a == 0)
        return IM_COL32(0, 0, 0, 0);
    auto straight = [&](std::uint8_t v) {
        return static_cast<int>(std::min(255u, (static_cast<unsigned>(v) * 255u + c.a / 2u) / c.a));
    };
    return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

// A key press that stands for a copy, cut or paste becomes that request; a paste takes the
// clipboard's text along, as the clipboard holds it at the press.
InputEvent with_clipboard(InputEvent event)
{
    const auto* key = std::get_if<KeyEvent>(&event);
    const auto action = key ? clipboard_action(*key) : std::nullopt;
    if (!action)
        return event;
    ClipboardEvent clip{*action, {}, *key};
    if (*action == ClipboardAction::Paste) {
        // Line ends of other systems come as CR LF; the document's paragraphs break at LF.
        const std::string text = clipboard_text().value_or("");
        clip.text.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                clip.text += text[i];
        }
    }
    return clip;
}

SDL_SystemCursor system_cursor(PointerShape shape)
{
    switch (shape) {
    case PointerShape::Text:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case PointerShape::Crosshair:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case PointerShape::Grab:
    case PointerShape::Copy:
        return SDL_SYSTEM_CURSOR_HAND;
    case PointerShape::Move:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case PointerShape::ResizeEW:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case PointerShape::ResizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case PointerShape::ResizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case PointerShape::ResizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case PointerShape::Hidden:
    case PointerShape::Arrow:
        break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

SDL_SystemCursor system_cursor(ImGuiMouseCursor cursor)
{
    switch (cursor) {
    case ImGuiMouseCursor_TextInput:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case ImGuiMouseCursor_Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case ImGuiMouseCursor_ResizeEW:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case ImGuiMouseCursor_ResizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case ImGuiMouseCursor_ResizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case ImGuiMouseCursor_NotAllowed:
        return SDL_SYSTEM_CURSOR_NO;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

double wall_ms()
{
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

ImFont* font_for(const SplashFonts& fonts, SplashFamily family, float size)
{
    if (family == SplashFamily::Title)
        return fonts.title;
    return size > 30 ? fonts.medium : fonts.small;
}

void paint_mesh(ImDrawList* list, const Mesh& mesh)
{
    if (mesh.vertices.empty() || mesh.indices.empty())
        return;
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    list->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
    const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    for (const MeshVertex& v : mesh.vertices)
        list->PrimWriteVtx(ImVec2(v.pos.x, v.pos.y), uv, imgui_colour(v.color));
    for (std::uint32_t i : mesh.indices)
        list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

void paint_shapes(ImDrawList* list, const std::vector<SplashShape>& shapes, const SplashFonts& fonts,
                  ImTextureID picture)
{
    // The layer covers the whole window, its edges included.
    list->PushClipRectFullScreen();
    for (const SplashShape& shape : shapes) {
        if (const auto* mesh = std::get_if<Mesh>(&shape)) {
            paint_mesh(list, *mesh);
        } else if (const auto* rect = std::get_if<ShapeRect>(&shape)) {
            const ImVec2 a(rect->rect.min.x, rect->rect.min.y), b(rect->rect.max.x, rect->rect.max.y);
            if (rect->blur <= 0) {
                list->AddRectFilled(a, b, imgui_colour(rect->fill), rect->radius);
                continue;
            }
            // A soft shadow as layers that widen and fade.
            constexpr int kLayers = 10;
            Rgba layer = rect->fill;
            layer.a = static_cast<std::uint8_t>(rect->fill.a / kLayers + 1);
            for (int i = kLayers; i >= 1; --i) {
                const float grow = rect->blur * 0.5f * static_cast<float>(i) / kLayers;
                list->AddRectFilled(ImVec2(a.x - grow, a.y - grow), ImVec2(b.x + grow, b.y + grow), imgui_colour(layer),
                                    rect->radius + grow);
            }
        } else if (const auto* pic = std::get_if<ShapePicture>(&shape)) {
            list->AddImage(picture, ImVec2(pic->rect.min.x, pic->rect.min.y), ImVec2(pic->rect.max.x, pic->rect.max.y),
                           ImVec2(0, 0), ImVec2(1, 1), imgui_colour(pic->tint));
        } else if (const auto* text = std::get_if<ShapeText>(&shape)) {
            if (text->size <= 0)
                continue;
            note_drawn_text(text->text);
            // Arabic and other scripts the toolkit cannot shape go through the text layer.
            if (TextLayer* layer = current_text_layer(); layer && needs_text_layer(text->text)) {
                const bool rtl = text->family == SplashFamily::Arabic;
                const ShapedLine line = layer->shape(text->text, text->size, rtl);
                Point2 pos{text->pos.x, text->pos.y - static_cast<float>(line.height) / 2};
                if (text->anchor == TextAnchor::Center)
                    pos.x -= static_cast<float>(line.width) / 2;
                else if (text->anchor == TextAnchor::RightCenter)
                    pos.x -= static_cast<float>(line.width);
                layer->draw(pos, line, text->size, imgui_colour(text->color));
                continue;
            }
            ImFont* font = font_for(fonts, text->family, text->size);
            if (!font)
                continue;
            const ImVec2 extent = font->CalcTextSizeA(text->size, 1e9f, 0, text->text.c_str());
            ImVec2 pos(text->pos.x, text->pos.y - extent.y / 2);
            if (text->anchor == TextAnchor::Center)
                pos.x -= extent.x / 2;
            else if (text->anchor == TextAnchor::RightCenter)
                pos.x -= extent.x;
            list->AddText(font, text->size, pos, imgui_colour(text->color), text->text.c_str());
        } else if (const auto* circle = std::get_if<ShapeCircle>(&shape)) {
            list->AddCircleFilled(ImVec2(circle->centre.x, circle->centre.y), circle->radius, imgui_colour(circle->fill), 16);
        } else if (const auto* line = std::get_if<ShapeLine>(&shape)) {
            list->AddLine(ImVec2(line->from.x, line->from.y), ImVec2(line->to.x, line->to.y), imgui_colour(line->color),
                          line->width);
        }
    }
    list->PopClipRect();
}

// The composition is drawn at the caret's size, within these sizes (points).
constexpr float kCompositionMinSize = 10;
constexpr float kCompositionMaxSize = 48;

}

FrameHost::Impl::FrameResult FrameHost::Impl::frame(DesktopApp& app, std::optional<CapturedFrame>* capture_all)
{
    const Clock::time_point now = Clock::now();
    ImGuiIO& io = ImGui::GetIO();
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // The interface size sets the pixels a point takes; the toolkit then lays the window out in
    // that many fewer or more points, and the pointer's window coordinates are mapped to them.
    const float system_ppp = w > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    const float ppp = interface_pixels_per_point(interface_size(app.state.ui), system_ppp);
    points_per_unit = system_ppp / ppp;
    const float pw = static_cast<float>(w) * points_per_unit, ph = static_cast<float>(h) * points_per_unit;
    io.DisplaySize = ImVec2(pw, ph);
    io.DisplayFramebufferScale = ImVec2(ppp, ppp);
    io.DeltaTime = std::max(std::chrono::duration<float>(now - last_frame).count(), 1e-4f);
    last_frame = now;

    // One list: the window system's events, then one batch of the control channel's input.
    std::vector<InputEvent> events(std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    pending.clear();
    for (InputEvent& e : take_input_batch(app.state.control_input_queue))
        events.push_back(std::move(e));
    for (InputEvent& e : events)
        e = with_clipboard(std::move(e));
    bool key_pressed = false;
    std::vector<InputEvent> fed;
    const bool more_input = feed_input(std::move(events), key_pressed, fed);
    const bool had_input = !fed.empty();

    FrameInput input;
    input.now = now;
    input.now_ms = wall_ms();
    input.viewport = viewport();
    const Uint32 window_flags = SDL_GetWindowFlags(window);
    app.state.chrome.window = WindowFrameState{(window_flags & SDL_WINDOW_BORDERLESS) == 0,
                                               (window_flags & SDL_WINDOW_MAXIMIZED) != 0};
    input.close_requested = std::exchange(close_requested, false);
    input.dropped_files = std::exchange(dropped_files, {});
    input.captured = std::move(captured);
    captured.clear();
    const auto started = Clock::now();
    FrameResult result;
    result.requests = app_logic_hook(app, input);
    result.more_input = more_input;

    // The toolkit's style is rebuilt only when the mode or the theme pair changed the palette.
    const ThemePalette palette = current_palette(app.state);
    if (palette_applied != palette) {
        install_palette_style(palette);
        palette_applied = palette;
    }
    // Window titles stand at the leading edge: the right one in the Arabic interface.
    ImGui::GetStyle().WindowTitleAlign.x = app.state.interface_language == "ar" ? 1.0f : 0.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    text->begin_frame();
    begin_drawn_texts();
    if (std::exchange(text_language, app.state.interface_language) != app.state.interface_language)
        (void)text->prepare_for_language(app.state.interface_language, {});
    // Looked for once: a system without an East Asian face is not searched again every frame.
    if (app.state.east_asian_fonts && !std::exchange(east_asian_tried, true))
        (void)text->prepare_east_asian(app.state.interface_language);
    // Before anything is drawn or any request handled, so every text of the frame is in it.
    set_ui_language(language_or_default(app.state.interface_language));
    // Icons that follow the paragraph turn with the one at the caret.
    set_caret_paragraph_rtl(caret_paragraph_state(app.state.session).rtl);
    std::optional<CurrentTextLayer> text_in_use(std::in_place, text.get());
    // Screen readers see what this frame draws: the widgets fill their records only while one listens.
    begin_access_frame(app.state);
    // The workspace shows from the splash's fade on; input reaches it once the splash is gone.
    // Keys and text typed while the splash is up wait for the canvas; pointer events do not.
    std::vector<InputEvent>& backlog = app.state.canvas_backlog;
    if (!app.splash.finished) {
        for (InputEvent& e : fed) {
            if (!std::holds_alternative<PointerMoved>(e) && !std::holds_alternative<PointerButtonEvent>(e) &&
                !std::holds_alternative<WheelEvent>(e))
                backlog.push_back(std::move(e));
        }
        fed.clear();
    } else if (!backlog.empty()) {
        fed.insert(fed.begin(), std::make_move_iterator(backlog.begin()), std::make_move_iterator(backlog.end()));
        backlog.clear();
    }
    // One transient panel at a time, decided before anything draws: the panels that lost the
    // screen are closed now, and a frame that still painted a lost owner is drawn again.
    if (app.splash.finished && settle_popup_surface(app.state, fed))
        result.requests.repaint_after = Clock::duration::zero();
    // The File tab takes the whole window while it is open; its strip, when it has one, moves the
    // window as the workspace's does.
    app.state.chrome.title_strip = {};
    const filetab::FileTabFrame file_tab =
        app.splash.finished || app.splash.fade_start
            ? filetab::draw_file_tab(app.state, pw, ph, fed, app.splash.finished,
                                     input.now_ms)
            : filetab::FileTabFrame{};
    if (file_tab.busy && !result.requests.repaint_after)
        result.requests.repaint_after = std::chrono::milliseconds(80);
    if (!file_tab.drawn && (app.splash.finished || app.splash.fade_start)) {
        // The menu bar and the key tips take their keys before the canvas sees them; in the menu
        // layout the bar has Alt.
        menu_bar_input(app.state, fed);
        ribbon_escape_input(app.state, fed);
        keytips_input(app.state, fed);
        // F6 moves the keyboard between the window's regions before the page sees it.
        chrome_region_keys(app.state, fed);
        command_search_shortcut(app.state, fed);
        // The title strip takes the top of the window, the ribbon (or the menu bar in the menu
        // layout) the band under it; the canvas has the rest. The workspace layout has no ribbon:
        // its options bar and tool rail take their regions of what is left.
        const float strip_height = kTitleStripHeight;
        const bool workspace = window_layout(app.state) == "workspace";
        // Focus mode leaves the workspace the strip and the page; while a long operation holds the
        // document the bars stay, so that nothing seems to have stopped.
        const bool focus = workspace && app.state.session.view.focusMode && !operation_gate(app.state);
        float chrome_bottom = strip_height;
        if (workspace) {
            // The ribbon would have started the frame's widget records afresh. The strip comes
            // first: whether the documents bar has a place depends on what it made room for.
            app.state.widgets.clear();
            draw_title_strip(app.state, pw);
        } else if (app.state.session.view.readMode) {
            // Reading has its own toolbar in the ribbon's place.
            chrome_bottom += draw_read_mode_toolbar(app.state, pw, strip_height);
        } else {
            const float menu_bar_height = draw_menu_bar(app.state, pw, strip_height);
            chrome_bottom += menu_bar_height > 0 ? menu_bar_height : draw_ribbon(app.state, pw, strip_height);
        }
        // A gallery entry the pointer left (or whose menu closed) no longer shows on the page.
        settle_document_preview(app.state);
        const float page_bottom = std::max(chrome_bottom, focus ? ph : ph - kStatusBarHeight);
        // The workspace strip carries the open document's chip itself, or the tabs when they fit
        // there; the bar then has no place.
        const Rect strip_tabs = workspace ? app.state.chrome.title_strip.tabs : Rect{};
        const bool tabs_in_strip = strip_tabs.width() > 0;
        const DocumentsPlace documents =
            workspace_strip_shows_documents(app.state) || tabs_in_strip
                ? DocumentsPlace{}
                : draw_documents_bar(app.state, chrome_bottom, pw, page_bottom, static_cast<std::int64_t>(input.now_ms));
        const float top = chrome_bottom + documents.strip_height;
        // The documents rail takes its side; the workspace's bands and the side panes their strips
        // of what is left; the canvas has the rest.
        const float left = documents.rail_at_right ? 0 : documents.rail_width;
        const float right = std::max(left, pw - (documents.rail_at_right ? documents.rail_width : 0));
        Rect pages{{left, top}, {right, std::max(top, page_bottom)}};
        Rect band{{0, strip_height}, {pw, chrome_bottom}};
        Rect rail{}, properties{};
        app.state.chrome.properties_region.reset();
        if (workspace && !focus) {
            const WorkspaceRegions regions = workspace_frame_regions(app.state, pages);
            draw_workspace_options_bar(app.state, regions);
            draw_workspace_rail(app.state, regions);
            draw_workspace_properties(app.state, regions);
            pages = regions.document;
            band = regions.options;
            rail = regions.rail;
            properties = regions.properties.value_or(Rect{});
        }
        // After the ribbon, which starts the frame's widget records afresh.
        if (!workspace)
            draw_title_strip(app.state, pw);
        paint_keytip_badges(app.state);
        if (!focus)
            draw_status_bar(app.state, pw, ph);
        draw_tab_focus(app.state);
        const Rect area = draw_side_panes(app.state, pages);
        {
            const float fw = pw, fh = ph;
            // By ChromeRegion's value: the document, the status bar, the title strip, the ribbon
            // (the options bar in the workspace layout), the document tabs' strip or rail, the
            // workspace's tool rail and its properties pane.
            const Rect status = focus ? Rect{{0, fh}, {fw, fh}} : Rect{{0, std::max(0.0f, fh - kStatusBarHeight)}, {fw, fh}};
            const float tabs_left = documents.rail_at_right ? fw - documents.rail_width : 0;
            const Rect tabs = tabs_in_strip                ? strip_tabs
                              : documents.strip_height > 0 ? Rect{{0, chrome_bottom}, {fw, chrome_bottom + documents.strip_height}}
                                                           : Rect{{tabs_left, chrome_bottom}, {tabs_left + documents.rail_width, page_bottom}};
            app.state.chrome.region_rects = {area, status, Rect{{0, 0}, {fw, strip_height}}, band, tabs, rail, properties};
        }
        app.state.canvas->widget_has_keyboard = ImGui::GetIO().WantTextInput;
        // A press or a wheel turn that a popup, a list or a dialog over the pages takes is not the
        // canvas's as well: a click on a font in the list must not move the caret under it.
        if (ImGui::GetIO().WantCaptureMouse) {
            std::erase_if(fed, [&](const InputEvent& e) {
                const auto* button = std::get_if<PointerButtonEvent>(&e);
                const bool on_canvas = button && button->pos.x >= area.min.x && button->pos.x < area.max.x &&
                                       button->pos.y >= area.min.y && button->pos.y < area.max.y;
                return (on_canvas && button->pressed) ||
                       std::holds_alternative<WheelEvent>(e);
            });
        }
        // A press on a comment balloon is the balloon's, not the page's under it.
        balloon_pointer_events(app.state, fed);
        if (ink_replay_tick(app.state, input.now_ms))
            result.requests.repaint_after = Clock::duration::zero();
        // The rulers take their bands off the canvas area; the pages have the rest.
        if (canvas_update(app.state, canvas_area_beside_rulers(app.state, area), fed, input.now_ms))
            result.requests.repaint_after = Clock::duration::zero();
        paint_canvas(app.state, ppp, input.now_ms);
        if (draw_markup_balloons(app.state))
            result.requests.repaint_after = Clock::duration::zero();
        draw_read_mode_bar(app.state);
        if (draw_ink_replay_bar(app.state))
            result.requests.repaint_after = Clock::duration::zero();
        draw_canvas_rulers(app.state, area, fed);
        draw_mini_toolbar(app.state, fed);
        draw_canvas_context_menu(app.state, fed);
        show_content_control_popup(app.state, fed);
        paint_composition(app.state);
        follow_caret_for_input_method(app.state);
        if (app.splash.finished) {
            draw_chrome_overlays(app.state, pw, ph);
            draw_close_dialogs(app.state, input.now_ms);
            show_file_browser(app.state);
            settle_password_prompt(app.state);
            if (draw_startup_open_errors(app.state))
                result.requests.repaint_after = Clock::duration::zero();
            app.state.dialog_input = fed;
            dialog_host_show(app.state);
            app.state.dialog_input.clear();
            diacritics_review_window(app.state);
            if (draw_colors_dialog(app.state))
                result.requests.repaint_after = Clock::duration::zero();
        }
        if (app.state.canvas->has_focus) {
            // The caret blinks: the next frame comes when it turns on or off.
            const double since = std::max(input.now_ms - app.state.canvas->caret_epoch_ms, 0.0);
            // A gliding or fading caret asks for its own frames.
            const double next = app.state.canvas->caret_repaint_ms.value_or(kCaretBlinkMs - std::fmod(since, kCaretBlinkMs));
            const auto due = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(next));
            if (!result.requests.repaint_after || *result.requests.repaint_after > due)
                result.requests.repaint_after = due;
        }
    }
    SplashFrameInput splash_input;
    splash_input.content = Rect{{0, 0}, {pw, ph}};
    splash_input.pixels_per_point = ppp;
    splash_input.key_pressed = key_pressed;
    splash_input.now = now;
    if (!app.splash.finished) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing;
        if (!app.splash.load_progress)
            flags |= ImGuiWindowFlags_NoInputs;
        StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        WindowGuard layer("norvel_splash", flags);
        if (layer.open()) {
            if (app.splash.load_progress)
                splash_input.clicked = ImGui::InvisibleButton("norvel_splash_area", io.DisplaySize);
            const SplashFrame splash = splash_show_frame(app.splash, splash_input);
            if (splash.shown) {
                paint_shapes(ImGui::GetWindowDrawList(), splash.shapes, fonts,
                             reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture_texture)));
            }
        }
    }
    // What this frame's input opened (a popup, a list, a dialog) the toolkit shows from its next
    // frame on: that frame comes at once, not at the next movement of the pointer.
    if (had_input)
        result.requests.repaint_after = Clock::duration::zero();
    show_cursor(app.state);
    publish_access_frame(app.state);
    ImGui::Render();
    text_in_use.reset();
    text->upload();
    glViewport(0, 0, dw, dh);
    const auto clear_channel = [&](int shift) { return static_cast<float>((palette.bg >> shift) & 0xFF) / 255.0f; };
    glClearColor(clear_channel(0), clear_channel(8), clear_channel(16), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    std::vector<std::uint64_t> serials = result.requests.capture_serials;
    if (!serials.empty() || capture_all) {
        CapturedFrame frame = read_back(dw, dh);
        for (std::uint64_t serial : serials) {
            CapturedFrame copy = frame;
            copy.serial = serial;
            captured.push_back(std::move(copy));
        }
        if (capture_all)
            *capture_all = std::move(frame);
    }
    SDL_GL_SwapWindow(window);
    title_hits = app.state.chrome.title_strip;
    if (std::exchange(toggle_maximise, false))
        app.state.window_commands.push_back(ToggleMaximizeWindow{});
    app.state.frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    apply_window_commands(app.state);
    return result;
}

void FrameHost::Impl::show_cursor(const AppState& state)
{
    const SDL_SystemCursor id = ImGui::GetIO().WantCaptureMouse ? system_cursor(ImGui::GetMouseCursor())
                                                                : system_cursor(state.canvas->cursor);
    // Over a table's selection areas the canvas draws its own arrow in place of the pointer.
    const bool hidden = !ImGui::GetIO().WantCaptureMouse && state.canvas->cursor == PointerShape::Hidden;
    if (hidden != cursor_hidden) {
        SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
        cursor_hidden = hidden;
    }
    SDL_Cursor*& cursor = cursors[static_cast<std::size_t>(id)];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(id);
    if (cursor && cursor != cursor_shown) {
        SDL_SetCursor(cursor);
        cursor_shown = cursor;
    }
}

void FrameHost::Impl::follow_caret_for_input_method(const AppState& state)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.caret || !canvas.has_focus)
        return;
    const Rect caret{canvas.caret->top, Point2{canvas.caret->top.x + 1, canvas.caret->top.y + canvas.caret->length}};
    if (text_input_rect == caret)
        return;
    text_input_rect = caret;
    // The window system places the input method's box in its own coordinates.
    const float k = points_per_unit > 0 ? points_per_unit : 1;
    SDL_Rect rect{static_cast<int>(std::lround(caret.min.x / k)), static_cast<int>(std::lround(caret.min.y / k)), 1,
                  std::max(1, static_cast<int>(std::lround(caret.height() / k)))};
    SDL_SetTextInputRect(&rect);
}

void FrameHost::Impl::paint_composition(const AppState& state)
{
    const CanvasState& canvas = *state.canvas;
    const std::string& text = canvas.keyboard.composition_text;
    TextLayer* layer = current_text_layer();
    if (text.empty() || !canvas.caret || !canvas.has_focus || !layer)
        return;
    const float size = std::clamp(canvas.caret->length * 0.8f, kCompositionMinSize, kCompositionMaxSize);
    const bool rtl = doc::first_strong_char_class(text);
    const ShapedLine line = layer->shape(text, size, rtl);
    const float width = static_cast<float>(line.width), height = static_cast<float>(line.height);
    const Point2 at{rtl ? canvas.caret->top.x - width : canvas.caret->top.x,
                    canvas.caret->top.y + (canvas.caret->length - height) / 2};
    ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
    ImGui::SetNextWindowSize(ImVec2(width + 2, height + 3));
    StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    WindowGuard window("canvas_composition", ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBackground);
    if (!window.open())
        return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(ImVec2(at.x, at.y), ImVec2(at.x + width + 2, at.y + height + 3), IM_COL32(255, 255, 255, 235));
    layer->draw(Point2{at.x + 1, at.y}, line, size, IM_COL32(0, 0, 0, 255));
    list->AddLine(ImVec2(at.x + 1, at.y + height + 1), ImVec2(at.x + width + 1, at.y + height + 1),
                  IM_COL32(0, 0, 0, 255), 1);
}

CapturedFrame FrameHost::Impl::read_back(int width, int height) const
{
    CapturedFrame frame;
    frame.width = static_cast<std::uint32_t>(std::max(width, 1));
    frame.height = static_cast<std::uint32_t>(std::max(height, 1));
    const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
    std::vector<std::uint8_t> flipped(row * frame.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height), GL_RGBA,
                 GL_UNSIGNED_BYTE, flipped.data());
    frame.rgba.resize(flipped.size());
    for (std::uint32_t y = 0; y < frame.height; ++y)
        std::memcpy(&frame.rgba[y * row], &flipped[(frame.height - 1 - y) * row], row);
    return frame;
}

void FrameHost::Impl::limit_window_to_context()
{
    GLint texture_side = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_side);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A context that answers nothing usable leaves the interface bounds alone in charge.
    const GLint fallback = static_cast<GLint>(kMaxRestoredSide);
    auto limit = [&](GLint a, GLint b) {
        const GLint known = a > 0 && b > 0 ? std::min(a, b) : (a > 0 ? a : b);
        return static_cast<int>(known > 0 ? std::min(known, fallback) : fallback);
    };
    max_drawable_width = limit(texture_side, viewport[0]);
    max_drawable_height = limit(texture_side, viewport[1]);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const auto [max_w, max_h] = window_size_within_limits(Point2{kMaxRestoredSide, kMaxRestoredSide});
    // The window system's own resizing stays within these too; a restored window larger than the
    // context allows is made smaller now.
    SDL_SetWindowMaximumSize(window, max_w, max_h);
    if (w > max_w || h > max_h)
        SDL_SetWindowSize(window, std::min(w, max_w), std::min(h, max_h));
}

std::pair<int, int> FrameHost::Impl::window_size_within_limits(Point2 inner) const
{
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Drawable pixels per point on each axis: more than 1 on a high-density display.
    const double sx = w > 0 && dw > 0 ? static_cast<double>(dw) / w : 1.0;
    const double sy = h > 0 && dh > 0 ? static_cast<double>(dh) / h : 1.0;
    auto side = [](float asked, float low, int max_pixels, double scale) {
        const double high = std::max(std::floor(max_pixels / scale), 1.0);
        const double value = std::isfinite(asked) ? static_cast<double>(std::lround(asked)) : static_cast<double>(low);
        return static_cast<int>(std::clamp(value, std::min(static_cast<double>(low), high), high));
    };
    return {side(inner.x, kMinWidth, max_drawable_width, sx), side(inner.y, kMinHeight, max_drawable_height, sy)};
}

void FrameHost::Impl::apply_window_commands(AppState& state)
{
    for (const WindowCommand& command : state.window_commands) {
        if (std::holds_alternative<FocusWindow>(command)) {
            SDL_RaiseWindow(window);
        } else if (std::holds_alternative<MinimizeWindow>(command)) {
            SDL_MinimizeWindow(window);
        } else if (std::holds_alternative<ToggleMaximizeWindow>(command)) {
            if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0)
                SDL_RestoreWindow(window);
            else
                SDL_MaximizeWindow(window);
        } else if (const auto* open = std::get_if<OpenWebAddress>(&command)) {
            // The desktop's opener starts the browser; only https addresses of our own go there,
            // and never through a shell.
            if (open->address.starts_with("https://"))
                (void)SDL_OpenURL(std::string(open->address).c_str());
        } else if (const auto* resize = std::get_if<ResizeWindow>(&command)) {
            const auto [w, h] = window_size_within_limits(resize->inner_size);
            SDL_SetWindowSize(window, w, h);
        } else if (const auto* move = std::get_if<MoveWindow>(&command)) {
            int top = 0, left = 0, bottom = 0, right = 0;
            (void)SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
            SDL_SetWindowPosition(window, static_cast<int>(std::lround(move->outer_position.x)) + left,
                                  static_cast<int>(std::lround(move->outer_position.y)) + top);
        }
    }
    state.window_commands.clear();
}

}
