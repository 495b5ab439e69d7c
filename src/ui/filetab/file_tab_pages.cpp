#include "ui/filetab/file_tab_pages.h"

#include "base/utf8.h"
#include "engine/command_table.h"
#include "engine/samples.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/about_page.h"
#include "ui/filetab/file_tab.h"
#include "ui/filetab/gallery_page.h"
#include "ui/filetab/recent_work_page.h"
#include "ui/filetab/save_template.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/version_history_pane.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/shell.h"
#include "ui/state/interface_settings.h"
#include "ui/system/print_panel.h"
#include "ui/system/print_settings_view.h"
#include "ui/theme/icon_painter.h"
#include "ui/theme/icon_raster.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/picture_texture.h"
#include "ui/widgets/tooltip.h"

#include <GL/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace calvera::ui::filetab {

namespace {

// The export formats the Export and Save As pages offer, in their order.
struct ExportChoice {
    std::string_view format;
    std::string_view caption;
};
constexpr ExportChoice kExportChoices[] = {
    {"pdf", tr_noop("PDF")},
    {"pdf-compact", tr_noop("PDF (smaller file)")},
    {"pdf-bilevel", tr_noop("PDF (black and white)")},
    {"docx", tr_noop("Word Document")},
    {"odt", tr_noop("OpenDocument Text")},
    {"rtf", tr_noop("Rich Text Format")},
    {"html", tr_noop("Web Page")},
    {"md", tr_noop("Markdown")},
    {"txt", tr_noop("Plain Text")},
    {"png", tr_noop("PNG Picture")},
};

// Which of the choices Save As offers: the formats a document is saved in, not only copied to.
bool saves_as(std::string_view format)
{
    return format == "docx" || format == "odt" || format == "rtf" || format == "html" || format == "md" ||
           format == "txt";
}

constexpr std::string_view kBrowseOwnHint = tr_noop("Open a file with Norvel Calvera's own browser when the system file dialog doesn't appear.");

struct Template {
    std::string_view name;  // the "file.new" template
    std::string_view caption;
};
constexpr Template kTemplates[] = {
    {"blank", tr_noop("Blank document")},
    {"sample", tr_noop("Handbook")},
    {"letter", tr_noop("Letter")},
    {"resume", tr_noop("Resume")},
    {"report", tr_noop("Report")},
};

void report_error(AppState& state, const TabResult& result)
{
    if (!result)
        show_notice(state, result.error());
}

// A size as the Export page shows it beside a format: "≈ 12 KB", "≈ 1.4 MB".
std::string size_text(std::uint64_t bytes)
{
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "\xE2\x89\x88 %llu B", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "\xE2\x89\x88 %llu KB", static_cast<unsigned long long>((bytes + 512) / 1024));
    else
        std::snprintf(text, sizeof text, "\xE2\x89\x88 %.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

constexpr std::size_t kMaxFileResults = 12;
constexpr std::size_t kMaxCommandResults = 14;

// The search box over the entries and the command table, and its results while it holds a query.
void home_search(PageArea& area, const std::vector<HomeEntry>& entries)
{
    AppState& state = area.state;
    FileTabState& tab = file_tab_state(state);
    std::array<char, 256> buffer{};
    std::memcpy(buffer.data(), tab.search.data(), std::min(tab.search.size(), buffer.size() - 1));
    ImGui::SetNextItemWidth(area.width);
    if (ImGui::InputText("##nv_file_query", buffer.data(), buffer.size()))
        tab.search = buffer.data();
    {
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"filetab.home.search", Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
        // The hint through the text layer, which shapes what the toolkit's own hint cannot.
        if (tab.search.empty() && !ImGui::IsItemActive()) {
            const std::string_view hint = tr("Search files and commands");
            note_drawn_text(hint);
            const float px = pt(11.5f) * 0.8f;
            const TextSize size = shaped_text_size(px, hint, area.rtl);
            const float x = area.rtl ? b.x - 6 - size.width : a.x + 6;
            shaped_text(px, Point2{x, (a.y + b.y - size.height) / 2}, area.palette.text_muted, hint, area.rtl);
        }
    }
    page_space(12);
    const std::string query = base::to_ascii_lower(base::trim_whitespace(tab.search));
    if (query.empty())
        return;
    std::optional<HomeEntry> open_entry;
    std::size_t files = 0;
    for (const HomeEntry& e : entries) {
        const std::string haystack = base::to_ascii_lower(e.name + " " + (e.kind == HomeKind::Recent ? e.key : std::string()));
        if (haystack.find(query) == std::string::npos)
            continue;
        if (files == 0)
            section_heading(area, "Files", 12.5f);
        if (files >= kMaxFileResults)
            break;
        if (recent_row(area, "filetab.home.found." + std::to_string(files), e.name,
                       e.kind == HomeKind::Recent ? base::utf8::decode_lossy(e.key) : std::string(tr(e.status))))
            open_entry = e;
        ++files;
    }
    std::optional<std::string> run;
    std::size_t commands = 0;
    if (state.session.commands) {
        for (const engine::CommandSpec& spec : state.session.commands->specs) {
            if (commands >= kMaxCommandResults)
                break;
            const std::string label = base::to_ascii_lower(spec.label), id = base::to_ascii_lower(spec.id);
            if (label.find(query) == std::string::npos && id.find(query) == std::string::npos)
                continue;
            if (commands == 0)
                section_heading(area, "Commands", 12.5f);
            const std::string caption = std::string(tr(spec.label)) + " \xC2\xB7 " + std::string(spec.group);
            if (page_button(area, "filetab.home.command." + std::string(spec.id), caption, 11))
                run = std::string(spec.id);
            ++commands;
        }
    }
    if (files == 0 && commands == 0)
        page_label(area, tr("No matching files or commands."), 11, area.palette.text_muted);
    ImGui::Separator();
    page_space(8);
    if (open_entry)
        open_home_entry(state, *open_entry);
    if (run) {
        state.backstage = false;
        if (auto done = dispatch_command(state, *run, json::Value::object()); !done)
            show_notice(state, done.error());
    }
}

void recent_section(PageArea& area)
{
    AppState& state = area.state;
    section_heading(area, "Recent", 16);
    const std::vector<const RecentFile*> files = visible_recent_files(recent_work(state));
    if (files.empty()) {
        page_label(area, tr("Documents you open will show up here."), 11, area.palette.text_muted);
        return;
    }
    std::optional<std::string> chosen;
    for (std::size_t i = 0; i < files.size() && i < std::min<std::size_t>(kMaxRecentRows, recent_count(state.ui)); ++i) {
        const std::string shown = base::utf8::decode_lossy(files[i]->path);
        if (recent_row(area, "filetab.recent." + std::to_string(i), recent_display_name(files[i]->path), shown))
            chosen = files[i]->path;
    }
    if (chosen)
        open_path_and_leave_file_tab(state, *chosen);
}

void open_page(PageArea& area)
{
    page_heading(area, "Open");
    if (page_button(area, "filetab.open.browse", tr("Browse\xE2\x80\xA6"), 14))
        (void)dispatch_command(area.state, "ui.openFileDialog", json::Value::object());
    same_line(area);
    if (page_button(area, "filetab.open.browseOwn", tr("Browse in Norvel Calvera\xE2\x80\xA6"), 14))
        (void)dispatch_command(area.state, "ui.fileBrowser", json::Value::object());
    if (ImGui::IsItemHovered())
        show_tooltip(tr(kBrowseOwnHint), area.rtl);
    page_space(18);
    recent_section(area);
}

void home_page(PageArea& area)
{
    AppState& state = area.state;
    FileTabState& tab = file_tab_state(state);
    const std::vector<HomeEntry> entries = home_entries(state);
    home_search(area, entries);
    section_heading(area, "Your last works", 12.5f);
    if (entries.empty())
        page_label(area, tr("Documents you open will show up here."), 11, area.palette.text_muted);
    page_space(16);
    section_heading(area, "New", 12.5f);
    std::optional<std::string_view> new_template;
    bool arabic_blank = false;
    if (page_button(area, "filetab.home.blank", tr("Blank document")))
        new_template = "blank";
    same_line(area);
    if (page_button(area, "filetab.home.blankArabic", tr("New blank Arabic document"), 11, false, true,
                    FixedAccessName::NewBlankArabicDocument))
        arabic_blank = true;
    same_line(area);
    if (page_button(area, "filetab.home.setup", tr("Document setup\xE2\x80\xA6")))
        set_file_tab_page(state, "new");
    same_line(area);
    if (page_button(area, "filetab.home.templates", tr("Templates")))
        set_file_tab_page(state, "new");
    page_space(16);
    section_heading(area, "Recent", 12.5f);
    std::size_t counts[3] = {0, 0, 0};
    for (const HomeEntry& e : entries) {
        counts[0] += e.kind == HomeKind::Recent;
        counts[1] += e.status == "Unsaved";
        counts[2] += e.kind == HomeKind::Recovery;
    }
    static constexpr std::array<std::string_view, 3> kTabs = {tr_noop("Recent files"), tr_noop("Unsaved work"),
                                                               tr_noop("Recovery copies")};
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        if (i)
            same_line(area);
        const std::string caption = std::to_string(counts[i]) + "  " + std::string(tr(kTabs[i]));
        if (page_button(area, "filetab.home.tab" + std::to_string(i), caption, 11, tab.recent_tab == i))
            tab.recent_tab = static_cast<std::uint8_t>(i);
    }
    page_space(6);
    std::optional<HomeEntry> chosen;
    std::size_t shown = 0;
    for (const HomeEntry& e : entries) {
        const bool in_tab = tab.recent_tab == 0   ? e.kind == HomeKind::Recent
                            : tab.recent_tab == 1 ? e.status == "Unsaved"
                                                  : e.kind == HomeKind::Recovery;
        if (!in_tab || shown >= kHomeRecentRows)
            continue;
        const std::string detail = e.kind == HomeKind::Recent ? base::utf8::decode_lossy(e.key) : std::string(tr(e.status));
        if (recent_row(area, "filetab.home.entry." + std::to_string(shown), e.name, detail))
            chosen = e;
        ++shown;
    }
    page_space(6);
    if (page_button(area, "filetab.home.browseAll", tr("Browse all recent work")))
        set_file_tab_page(state, "recover");
    // With no document open the History page has no entry of its own; Home leads to it, to bring
    // back an earlier revision or the last saved revisions of a file that is gone.
    if (!document_open(state)) {
        page_space(16);
        previous_versions_section(area);
    }
    if (chosen)
        open_home_entry(state, *chosen);
    if (new_template) {
        if (auto made = dispatch_command(state, "file.new", json::Value::object({{"template", *new_template}})); !made)
            show_notice(state, made.error());
        else
            state.backstage = false;
    }
    // A blank page in Arabic with the template catalogue's page defaults.
    if (arabic_blank) {
        if (auto made = dispatch_command(state, "file.newFromTemplate", json::Value::object({{"blank", "ar"}})); !made)
            show_notice(state, made.error());
        else
            state.backstage = false;
    }
}

bool new_page(PageArea& area)
{
    page_heading(area, "New");
    std::optional<std::string_view> chosen;
    constexpr float kGap = 16;
    const std::size_t count = std::size(kTemplates);
    // Right to left the first card stands at the right.
    const float row_width = static_cast<float>(count) * kTemplateCardWidth + kGap * static_cast<float>(count - 1);
    if (area.rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, area.width - row_width));
    for (std::size_t i = 0; i < count; ++i) {
        const Template& t = kTemplates[area.rtl ? count - 1 - i : i];
        if (i)
            ImGui::SameLine(0, kGap);
        const std::string_view caption = tr_context(interface_catalogue(), "template", t.caption).value_or(t.caption);
        if (template_card(area, "filetab.new." + std::string(t.name), t.name, caption))
            chosen = t.name;
    }
    const bool busy = template_gallery(area);
    if (chosen) {
        auto made = dispatch_command(area.state, "file.new", json::Value::object({{"template", *chosen}}));
        report_error(area.state, made);
        if (made)
            area.state.backstage = false;
    }
    return busy;
}

void info_page(PageArea& area)
{
    AppState& state = area.state;
    page_heading(area, "Info");
    // The record is asked for again only after the document changed: counting pages lays it out.
    FileTabState& cached = file_tab_state(state);
    const auto version = std::make_tuple(state.session.generation, state.session.revision, state.session.file_path,
                                         state.session.password.has_value());
    if (cached.info_version != version) {
        auto info = dispatch_command(state, "file.info", json::Value::object());
        cached.info = info ? *info : json::Value();
        cached.info_version = version;
    }
    const json::Value record = cached.info;
    const float column = (area.width - ImGui::GetStyle().ItemSpacing.x) / 2;
    std::array<std::string, 5> values = document_properties(state.session);
    FileTabState& tab = file_tab_state(state);
    if (tab.shown_properties && *tab.shown_properties != values && ImGui::GetActiveID() != 0)
        ImGui::ClearActiveID();
    static constexpr std::array<std::string_view, 5> kLabels = {tr_noop("Title"), tr_noop("Subject"), tr_noop("Author"),
                                                                tr_noop("Keywords"), tr_noop("Category")};
    // The first column stands at the leading edge: the right one in the Arabic interface.
    auto properties_column = [&] {
    ImGui::BeginGroup();
    PageArea left{state, area.palette, area.rtl, column};
    section_heading(left, "Properties", 15);
    std::optional<std::string_view> changed, focused;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string_view label = tr(kLabels[i]);
        note_drawn_text(label);
        // The label at the leading edge, the field beside it toward the other edge.
        const ImVec2 row = ImGui::GetCursorScreenPos();
        const float field = std::max(80.0f, column - 120);
        const float row_height = ImGui::GetFrameHeight();
        const float px = ImGui::GetFontSize();
        const TextSize label_size = shaped_text_size(px, label, area.rtl);
        const float label_x = area.rtl ? row.x + column - label_size.width : row.x;
        shaped_text(px, Point2{label_x, row.y + (row_height - label_size.height) / 2}, area.palette.text, label, area.rtl);
        ImGui::SetCursorScreenPos(ImVec2(area.rtl ? row.x : row.x + 120, row.y));
        std::array<char, 1024> buffer{};
        std::memcpy(buffer.data(), values[i].data(), std::min(values[i].size(), buffer.size() - 1));
        ImGui::SetNextItemWidth(field);
        const std::string id = "##prop." + std::string(kPropertyKeys[i]);
        if (ImGui::InputText(id.c_str(), buffer.data(), buffer.size()) && values[i] != buffer.data()) {
            values[i] = buffer.data();
            changed = kPropertyKeys[i];
        }
        if (ImGui::IsItemActive())
            focused = kPropertyKeys[i];
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"filetab.info." + std::string(kPropertyKeys[i]), Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
    }
    commit_property_edit(state, changed, focused, values);
    tab.shown_properties = document_properties(state.session);
    page_space(18);
    section_heading(left, "Protect Document", 15);
    const json::Value* encrypted = record.get("encrypted");
    const bool is_encrypted = encrypted && encrypted->is_bool() && encrypted->boolean();
    page_label(left,
               is_encrypted ? tr("A password is required to open this document.")
                            : tr("Anyone can open this document. Encrypt it with a password to keep it private."),
               11, area.palette.text_muted);
    if (!is_encrypted) {
        if (page_button(left, "filetab.info.encrypt", tr("Encrypt with Password\xE2\x80\xA6"), 13.5f))
            (void)dispatch_command(state, "file.encrypt", json::Value::object());
    } else {
        if (page_button(left, "filetab.info.changePassword", tr("Change Password\xE2\x80\xA6"), 13.5f))
            (void)dispatch_command(state, "file.encrypt", json::Value::object());
        same_line(left);
        if (page_button(left, "filetab.info.removePassword", tr("Remove Password"), 13.5f))
            (void)dispatch_command(state, "file.encrypt", json::Value::object({{"password", nullptr}}));
    }
    ImGui::EndGroup();
    };
    auto statistics_column = [&] {
    ImGui::BeginGroup();
    PageArea right{state, area.palette, area.rtl, column};
    section_heading(right, "Statistics", 15);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kStats = {{
        {tr_noop("Pages"), "pages"},
        {tr_noop("Words"), "words"},
        {tr_noop("Paragraphs"), "paragraphs"},
        {tr_noop("Sections"), "sections"},
        {tr_noop("Comments"), "comments"},
    }};
    for (const auto& [label, key] : kStats) {
        const json::Value* v = record.get(key);
        page_label(right, std::string(tr(label)) + ": " + (v ? v->to_compact() : std::string()), 11, area.palette.text);
    }
    const json::Value* path = record.get("path");
    const std::string where = path && path->is_string() ? std::string(path->str()) : std::string(tr("Not saved yet"));
    const std::array<FillArgument, 1> args{FillArgument{"path", where}};
    page_label(right, tr_fill(tr("Location: {path}"), args), 11, area.palette.text);
    ImGui::EndGroup();
    };
    if (area.rtl) {
        statistics_column();
        ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x);
        properties_column();
    } else {
        properties_column();
        ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x);
        statistics_column();
    }
}

void export_list(PageArea& area, bool save_as)
{
    AppState& state = area.state;
    std::optional<std::string_view> chosen;
    for (const ExportChoice& choice : kExportChoices) {
        if (save_as && !saves_as(choice.format))
            continue;
        const std::string id = std::string(save_as ? "filetab.saveAs." : "filetab.export.") + std::string(choice.format);
        if (page_button(area, id, tr(choice.caption), 12))
            chosen = choice.format;
        if (!save_as) {
            if (const auto size = export_estimate(file_tab_state(state).estimates, choice.format); size && size->known) {
                same_line(area, 12);
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 6);
                page_label(area, size_text(size->bytes), 10, area.palette.text_muted);
            }
        }
        page_space(2);
    }
    if (!chosen)
        return;
    if (!save_as) {
        export_format_by_name(state, *chosen);
        return;
    }
    const std::string name = untitled_document_name(state.session, state.display_name) + "." + std::string(*chosen);
    (void)open_file_dialog(state, SaveFileRequest{name}, SaveAsPurpose{SaveAsPlain{}});
}

void save_as_page(PageArea& area)
{
    page_heading(area, "Save As");
    if (page_button(area, "filetab.saveAs.browse", tr("Browse\xE2\x80\xA6"), 14))
        (void)dispatch_command(area.state, "file.saveAs", json::Value::object());
    page_space(12);
    export_list(area, true);
    page_space(18);
    save_template_panel(area);
}

bool export_page(PageArea& area)
{
    FileTabState& tab = file_tab_state(area.state);
    (void)start_export_estimates(tab.estimates, area.state.session, std::nullopt, [] {});
    page_heading(area, "Export");
    page_label(area, tr("Save a copy in another format. Printing goes through a PDF you can print from any viewer."), 11,
               area.palette.text_muted);
    page_space(12);
    export_list(area, false);
    return tab.estimates.running->load();
}

void share_page(PageArea& area)
{
    section_heading(area, "Share", 12.5f);
    page_label(area, tr("Online sharing is not available. Export a copy to share it yourself."), 11, area.palette.text);
    if (page_button(area, "filetab.share.export", tr("Export a copy")))
        open_file_tab_page(area.state, "export");
}

void options_page(PageArea& area)
{
    page_heading(area, "Preferences");
    page_label(area, tr("The program's settings open in their own window."), 11, area.palette.text_muted);
    if (page_button(area, "filetab.prefs.open", tr("Open Options\xE2\x80\xA6")))
        report_error(area.state, dispatch_command(area.state, "file.options", json::Value::object()));
}

void history_page(PageArea& area) { version_history_pane(area); }

// The typed page range of "Custom range", with its hint while empty.
void print_pages_field(PageArea& area, FileTabState& tab)
{
    std::array<char, engine::kMaxPageRangeChars + 1> buffer{};
    std::memcpy(buffer.data(), tab.print_pages.data(), std::min(tab.print_pages.size(), buffer.size() - 1));
    const float width = std::min(pt(260), area.width);
    if (area.rtl) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(at.x + area.width - width, at.y));
    }
    ImGui::SetNextItemWidth(width);
    const std::string_view hint = tr("Pages like 1-3, 5");
    note_drawn_text(hint);
    if (ImGui::InputTextWithHint("##nv_print_pages", std::string(hint).c_str(), buffer.data(), buffer.size()))
        tab.print_pages = buffer.data();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    area.state.widgets.push_back({"filetab.print.pages", Rect{{a.x, a.y}, {b.x, b.y}}, true, ImGui::IsItemActive()});
    page_space(4);
}

// Uploads the preview's pages as textures once per new result.
void upload_preview(PrintPreview& preview)
{
    if (preview.texture_serial == preview.pages_serial || !preview.pages())
        return;
    if (!preview.textures.empty())
        glDeleteTextures(static_cast<GLsizei>(preview.textures.size()), preview.textures.data());
    preview.textures.clear();
    // Drawn pixel for pixel, so the preview shows the rendered page exactly.
    for (const render::Pixmap& page : preview.pages()->pages)
        preview.textures.push_back(upload_rgba_texture(page.width, page.height, page.data.data(), TextureSampling::Exact));
    preview.texture_serial = preview.pages_serial;
}

// The bar under the previewed page: Previous Page, the page text and Next Page, then One Page,
// the zoom, Zoom In, the slider where the row has room and Zoom Out, all from the row's reading
// start (the right edge in a mirrored interface, where Previous points right). Each item is placed
// where it belongs rather than after the one before, since the page's right-to-left row helpers
// know only labels and buttons.
void preview_nav_bar(PageArea& area, float width, float scale, FileTabState& tab, std::size_t page_count,
                     const std::string& page_text)
{
    AppState& state = area.state;
    const std::size_t shown_page = tab.preview_page;
    const float shown = scale / kPreviewPixelsPerZoom;
    constexpr float kButton = 26;
    constexpr float kGap = 6;
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float row_width = std::max(width, 1.0f);
    const float top = row.y + (kPreviewNavHeight - kButton) / 2;
    const float label_px = pt(13);
    const TextSize page_size = shaped_text_size(label_px, page_text, area.rtl);
    const std::string percent = std::to_string(static_cast<int>(std::lround(shown * 100))) + "%";
    const TextSize label = shaped_text_size(label_px, percent, false);
    const float room = row_width - (5 * kButton + page_size.width + label.width + 8 * kGap + 16) - 12;
    const float slider = room >= 40 ? std::min(room, 110.0f) : 0;
    float pen = 0;
    const auto place = [&](float item) {
        const float x = area.rtl ? row.x + row_width - pen - item : row.x + pen;
        pen += item + kGap;
        ImGui::SetCursorScreenPos(ImVec2(x, top));
        return x;
    };
    const auto icon_button = [&](const char* id, std::string_view icon, std::string_view hover, bool enabled) {
        const ImVec2 at(place(kButton), top);
        ImGui::BeginDisabled(!enabled);
        const bool clicked = ImGui::InvisibleButton(id, ImVec2(kButton, kButton));
        ImGui::EndDisabled();
        const Rect r{{at.x, at.y}, {at.x + kButton, at.y + kButton}};
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (enabled && ImGui::IsItemHovered())
            dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), area.palette.hover_fill, 4);
        const Rect glyph{{r.min.x + 5, r.min.y + 5}, {r.max.x - 5, r.max.y - 5}};
        const std::uint32_t tint = enabled ? area.palette.text : area.palette.text_faint;
        // The arrows are chosen for the reading direction here, so they are never turned again.
        if (!paint_icon_texture(dl, glyph, icon, tint, false))
            paint_icon(dl, glyph, icon, tint, tint);
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            note_drawn_text(tr(hover));
            show_tooltip(tr(hover), area.rtl);
        }
        (void)widget_access_info(state.widget_access, id, r, [&](WidgetAccessEntry& entry) {
            entry.record.role = WidgetRole::Button;
            entry.record.enabled = enabled;
            entry.record.name = std::string(tr(hover));
        });
        state.widgets.push_back({id, r, enabled, false});
        return enabled && (clicked || take_access_press(state.widget_access, id));
    };
    const auto text = [&](const std::string& id, std::string_view words, TextSize size, bool rtl) {
        const float x = place(size.width);
        const float y = top + std::max(0.0f, (kButton - size.height) / 2);
        note_drawn_text(words);
        shaped_text(label_px, Point2{x, y}, area.palette.text, words, rtl);
        state.widgets.push_back({id, Rect{{x, y}, {x + size.width, y + size.height}}, true, false});
    };
    const auto arrow = [](bool forward) {
        const std::string_view name = forward ? "chevronRight" : "chevronLeft";
        return icon_is_drawn(name) ? name : (forward ? std::string_view("next") : std::string_view("previous"));
    };
    if (icon_button("filetab.print.previous", arrow(area.rtl), tr_noop("Previous Page"), shown_page > 0))
        tab.preview_page = shown_page - 1;
    text("filetab.print.pageText", page_text, page_size, area.rtl);
    if (icon_button("filetab.print.next", arrow(!area.rtl), tr_noop("Next Page"), shown_page + 1 < page_count))
        tab.preview_page = shown_page + 1;
    pen += 16;
    if (icon_button("filetab.print.onePage", "onePage", tr_noop("One Page"), true))
        tab.preview_zoom.reset();
    text("filetab.print.zoom:" + percent, percent, label, false);
    if (icon_button("filetab.print.zoomIn", "plus", tr_noop("Zoom In"), shown < kPreviewMaxZoom))
        tab.preview_zoom = preview_zoom_step(shown, +1);
    if (slider > 0) {
        const float x = place(slider);
        ImGui::SetCursorScreenPos(ImVec2(x, top + 2));
        float value = shown;
        ImGui::SetNextItemWidth(slider);
        if (ImGui::SliderFloat("##filetab.print.zoomSlider", &value, kPreviewMinZoom, kPreviewMaxZoom, ""))
            tab.preview_zoom = std::clamp(value, kPreviewMinZoom, kPreviewMaxZoom);
        if (ImGui::IsItemHovered()) {
            note_drawn_text(tr("Zoom"));
            show_tooltip(tr("Zoom"), area.rtl);
        }
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"filetab.print.zoomSlider", Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
    }
    if (icon_button("filetab.print.zoomOut", "minus", tr_noop("Zoom Out"), shown > kPreviewMinZoom))
        tab.preview_zoom = preview_zoom_step(shown, -1);
    ImGui::SetCursorScreenPos(row);
    ImGui::Dummy(ImVec2(row_width, kPreviewNavHeight));
}

// The column of print settings: how this machine prints, the two actions, the pages, the sheet's
// orientation, the count of the pages that will print, the printer and copies and, at its foot,
// the other formats a copy can be saved in. The printer's part grows and shrinks as printers are
// found, so it stands below the page choices, which would otherwise move under the pointer.
void print_settings_column(PageArea& area, FileTabState& tab)
{
    AppState& state = area.state;
    const PrintIntroduction intro = print_introduction(tab.print_route);
    for (const PrintIntroductionLine& line : intro.lines)
        page_label(area, tr(line.english), 11, line.secondary ? area.palette.text_muted : area.palette.text);
    if (!intro.lines.empty())
        page_space(4);
    // A range that prints nothing is told in the count line and again by a press, so Print does not
    // wait on it; only the printer list can hold it back.
    const bool can_print = !intro.printer_list || print_ready(*state.print);
    if (intro.print_button && page_button(area, "filetab.print.print", tr("Print"), 13, false, can_print))
        report_error(state, dispatch_command(state, "ui.print", print_choices_json(tab)));
    page_space(2);
    if (page_button(area, "filetab.print.pdf", tr("Save these pages as PDF\xE2\x80\xA6"), 13)) {
        if (std::optional<std::string> refused = pdf_refusal(print_page_plan(state))) {
            show_notice(state, std::move(*refused));
        } else {
            const std::string name = untitled_document_name(state.session, state.display_name) + ".pdf";
            (void)open_file_dialog(state, SaveFileRequest{name}, PrintPdfPurpose{print_choices_json(tab)});
        }
    }
    if (!intro.printer_list) {
        // Without the printer list the copies are chosen here; they go with the PDF or the dialog.
        page_space(6);
        section_heading(area, "Copies", 13);
        ImGui::SetNextItemWidth(80);
        int copies = tab.print_copies;
        (void)ImGui::DragInt("##filetab.print.copies", &copies, 0.2f, 1, 999, "%d");
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"filetab.print.copies:" + std::to_string(copies), Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
        tab.print_copies = std::clamp(copies, 1, 999);
        if (copies > 1) {
            ImGui::SameLine(0, 12);
            (void)check_box("collate", tr("Collate copies"), tab.print_collate, area.rtl);
            const ImVec2 c = ImGui::GetItemRectMin(), d = ImGui::GetItemRectMax();
            state.widgets.push_back({"filetab.print.collate", Rect{{c.x, c.y}, {d.x, d.y}}, true, tab.print_collate});
            note_drawn_text(tr("Collate copies"));
        }
    }
    page_space(8);
    // The ranges two to a line, so they keep to the column.
    static constexpr std::array<std::string_view, 4> kRanges = {tr_noop("All pages"), tr_noop("Current page"),
                                                                 tr_noop("Selected pages"), tr_noop("Custom range")};
    static constexpr std::array<std::string_view, 3> kParities = {tr_noop("All"), tr_noop("Odd pages"),
                                                                   tr_noop("Even pages")};
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
        if (i % 2)
            same_line(area);
        else if (i)
            page_space(2);
        if (page_button(area, "filetab.print.range." + std::to_string(i), tr(kRanges[i]), 11, tab.print_range == i))
            tab.print_range = static_cast<std::uint8_t>(i);
    }
    page_space(4);
    if (tab.print_range == 3)
        print_pages_field(area, tab);
    for (std::size_t i = 0; i < kParities.size(); ++i) {
        if (i)
            same_line(area);
        if (page_button(area, "filetab.print.parity." + std::to_string(i), tr(kParities[i]), 11, tab.print_parity == i))
            tab.print_parity = static_cast<std::uint8_t>(i);
    }
    page_space(8);
    // The sheet the pages print on: each section as the document sets it, or every page turned one way.
    static constexpr std::array<std::string_view, 3> kOrientations = {tr_noop("Auto orientation"), tr_noop("Portrait"),
                                                                       tr_noop("Landscape")};
    for (std::size_t i = 0; i < kOrientations.size(); ++i) {
        if (i)
            same_line(area);
        const auto value = static_cast<engine::PrintOrientation>(i);
        if (page_button(area, "filetab.print.orientation." + std::string(engine::kPrintOrientationNames[i]),
                        tr(kOrientations[i]), 11, tab.print_orientation == value))
            tab.print_orientation = value;
    }
    page_space(8);
    // The choices just made, so the count never lags a click behind.
    const auto& counted = print_page_plan(state);
    if (counted) {
        const std::string count = std::to_string(counted->pages), of = std::to_string(tab.plan_total);
        const std::array<FillArgument, 2> args{FillArgument{"count", count}, FillArgument{"total", of}};
        page_label(area, tr_fill(tr("{count} of {total} pages will print"), args), 11, area.palette.text_muted);
    } else if (!counted.error().empty()) {
        page_label(area, tr(counted.error()), 11, area.palette.status_red);
    }
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    state.widgets.push_back({"filetab.print.count", Rect{{a.x, a.y}, {b.x, b.y}}, counted.has_value(), false});
    page_space(8);
    // The printer, copies, sides and colour go with the job to the spooler; the copies also with a
    // PDF printed from here.
    if (intro.printer_list) {
        show_print_settings(state, *state.print, "scribova_print_settings", interface_print_labels());
        tab.print_copies = static_cast<int>(std::clamp<std::uint32_t>(state.print->copies, 1, 999));
    }
    // One copy has nothing to collate. While printers are being looked for or a job is being
    // handed over, the box is greyed with the panel's other widgets.
    if (intro.printer_list && tab.print_copies > 1) {
        page_space(4);
        const bool busy = state.print->discovery.has_value() || state.print->submission.has_value();
        ImGui::BeginDisabled(busy);
        (void)check_box("collate", tr("Collate copies"), tab.print_collate, area.rtl);
        ImGui::EndDisabled();
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"filetab.print.collate", Rect{{a.x, a.y}, {b.x, b.y}}, !busy, tab.print_collate});
        note_drawn_text(tr("Collate copies"));
    }
    if (const std::string status = print_status_text(*state.print); !status.empty()) {
        const bool trouble = state.print->status->kind == PrintStatusKind::Failed ||
                             state.print->status->kind == PrintStatusKind::DiscoveryFailed ||
                             state.print->status->kind == PrintStatusKind::WorkerStopped;
        page_label(area, status, 11, trouble ? area.palette.status_red : area.palette.text_muted);
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"filetab.print.status", Rect{{a.x, a.y}, {b.x, b.y}}, !trouble, false});
    }
    page_space(8);
    bool markup = state.session.options.printMarkup;
    if (check_box("markup", tr("Print Markup"), markup, area.rtl))
        (void)dispatch_command(state, "file.printMarkup", json::Value::object({{"value", markup}}));
    {
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        state.widgets.push_back({"filetab.print.markup", Rect{{a.x, a.y}, {b.x, b.y}}, true, state.session.options.printMarkup});
    }
    note_drawn_text(tr("Print Markup"));
    page_space(8);
    ImGui::Separator();
    page_space(4);
    if (intro.print_button) {
        page_label(area, tr("Or save a copy in another format:"), 11, area.palette.text_muted);
        page_space(4);
    }
    export_list(area, false);
}

// The previewed page at `scale` in a scroll area of `width` x `height`, centred while it is
// smaller, drawn from the block of pictures at hand (older ones stretched until new ones arrive);
// a page not drawn yet, or beyond the pages, stays blank white.
void preview_page_view(PageArea& area, FileTabState& tab, float width, float height, float scale,
                       std::pair<float, float> size, const std::string& page_text)
{
    AppState& state = area.state;
    PrintPreview& preview = tab.preview;
    const std::size_t p = tab.preview_page;
    const float dw = std::round(size.first * scale), dh = std::round(size.second * scale);
    ImGui::BeginChild("print_preview", ImVec2(width, height), false, ImGuiWindowFlags_HorizontalScrollbar);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 region(std::max(dw + 20, avail.x), std::max(dh + 20, avail.y));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::Dummy(region);
    const ImVec2 at(std::floor(origin.x + (region.x - dw) / 2), std::floor(origin.y + (region.y - dh) / 2));
    const Rect page{{at.x, at.y}, {at.x + dw, at.y + dh}};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(at.x + 2, at.y + 3), ImVec2(at.x + dw + 2, at.y + dh + 3), area.palette.shadow_soft);
    dl->AddRectFilled(ImVec2(at.x, at.y), ImVec2(at.x + dw, at.y + dh), IM_COL32(255, 255, 255, 255));
    bool drawn = false;
    if (const auto& pages = preview.pages(); pages && p >= pages->key.first && p - pages->key.first < preview.textures.size()) {
        const float painted = pages->key.scale > 0 ? pages->key.scale : scale;
        const render::Pixmap& picture = pages->pages[p - pages->key.first];
        const ImVec2 shown(std::round(static_cast<float>(picture.width) * scale / painted),
                           std::round(static_cast<float>(picture.height) * scale / painted));
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(preview.textures[p - pages->key.first])), at,
                     ImVec2(at.x + shown.x, at.y + shown.y));
        drawn = pages->key.generation == state.session.generation && pages->key.revision == state.session.revision &&
                pages->key.markup == state.session.options.printMarkup && pages->key.orientation == tab.print_orientation;
    }
    dl->AddRect(ImVec2(at.x - 1, at.y - 1), ImVec2(at.x + dw + 1, at.y + dh + 1), area.palette.border_strong);
    const std::string id = "filetab.print.page" + std::to_string(p + 1);
    (void)widget_access_info(state.widget_access, id, page, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::Image;
        entry.record.name = page_text;
    });
    // Enabled once it shows the document as it is now.
    state.widgets.push_back({id, page, drawn, false});
    ImGui::EndChild();
}

}

float preview_zoom_step(float zoom, int direction)
{
    // A half rounds up even when the float falls a hair short of it (0.45f is 0.4499…).
    const float rounded = std::round(zoom * 10 + 1e-3f) / 10;
    return std::clamp(rounded + 0.1f * static_cast<float>(direction), kPreviewMinZoom, kPreviewMaxZoom);
}

float preview_fit_scale(float width, float height, float pane_width, float pane_height)
{
    const float w = std::max(width, 1.0f), h = std::max(height, 1.0f);
    const float room_w = std::max(pane_width, 120.0f), room_h = std::max(pane_height - kPreviewNavHeight, 120.0f);
    const float fit = std::floor(std::min((room_w - 20) / w, (room_h - 20) / h) * 100 + 1e-3f) / 100;
    return std::isfinite(fit) ? std::max(fit, 0.01f) : 0.01f;
}

std::size_t preview_page_for_choices(std::size_t current, bool all_pages,
                                     const tl::expected<engine::PrintPlan, std::string>& plan)
{
    if (!plan || plan->sequence.empty())
        return current;
    if (all_pages || std::find(plan->sequence.begin(), plan->sequence.end(), current) == plan->sequence.end())
        return plan->sequence.front();
    return current;
}

PrintIntroduction print_introduction(PrintRoute route)
{
    switch (route) {
    case PrintRoute::PdfOnly:
        return {{{tr_noop("Save a copy in another format. Printing goes through a PDF you can print from any viewer."), false}},
                false, false};
    case PrintRoute::SystemDialog:
        return {{{tr_noop("Send the document straight to the system print dialog, or save a copy in another format below."), false},
                 {tr_noop("The printer, two-sided printing and pages per sheet are chosen in that dialog."), true}},
                true, false};
    case PrintRoute::PrinterList: break;
    }
    return {{}, true, true};
}

std::optional<std::string> pdf_refusal(const tl::expected<engine::PrintPlan, std::string>& plan)
{
    // A plan that holds no page is an error of its own, so every refusal has its reason.
    if (plan)
        return std::nullopt;
    const std::string reason(tr(plan.error()));
    const std::array<FillArgument, 1> args{FillArgument{"reason", reason}};
    return tr_fill(tr("No PDF was saved: {reason}"), args);
}

bool print_page(PageArea& area)
{
    AppState& state = area.state;
    FileTabState& tab = file_tab_state(state);
    PrintPreview& preview = tab.preview;
    page_heading(area, "Print");
    page_space(4);
    // The settings column at the reading start, the previewed page beside it.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    constexpr float kGap = 24;
    const float column = std::min(std::clamp(avail.x * 0.4f, 260.0f, 440.0f), std::max(avail.x - 120 - kGap, 120.0f));
    const float pane = std::max(avail.x - column - kGap, 120.0f);
    const float height = std::max(avail.y, 120.0f);
    const float column_x = area.rtl ? origin.x + avail.x - column : origin.x;
    ImGui::SetCursorScreenPos(ImVec2(column_x, origin.y));
    ImGui::BeginChild("print_settings", ImVec2(column, height), false);
    PageArea settings{state, area.palette, area.rtl, ImGui::GetContentRegionAvail().x};
    print_settings_column(settings, tab);
    ImGui::EndChild();
    // The column's bounds, which its rows keep within.
    state.widgets.push_back({"filetab.print.settings", Rect{{column_x, origin.y}, {column_x + column, origin.y + height}},
                             true, false});

    // New page choices bring the preview to a page that prints; a shorter document to its last page.
    const auto& plan = print_page_plan(state);
    const std::size_t page_count = tab.plan_total;
    std::string choices = std::to_string(tab.print_range) + "\t" + tab.print_pages + "\t" + std::to_string(tab.print_parity);
    if (choices != tab.preview_choices) {
        tab.preview_page = preview_page_for_choices(tab.preview_page, tab.print_range == 0, plan);
        tab.preview_choices = std::move(choices);
    }
    if (page_count > 0 && tab.preview_page >= page_count)
        tab.preview_page = page_count - 1;
    const std::size_t p = tab.preview_page;
    std::pair<float, float> size{kPreviewBlankWidth, kPreviewBlankHeight};
    if (p < tab.plan_sizes.size())
        size = {std::max(tab.plan_sizes[p].first, 1.0f), std::max(tab.plan_sizes[p].second, 1.0f)};
    const float fit = preview_fit_scale(size.first, size.second, pane, height);
    const float scale = tab.preview_zoom ? *tab.preview_zoom * kPreviewPixelsPerZoom : fit;
    preview.request(state.session, state.session.options.printMarkup, std::min(scale, kPreviewMaxPaintScale),
                    tab.print_orientation, printed_page_background(state.ui), preview_block_start(p));
    (void)preview.poll();
    upload_preview(preview);

    const std::string page = std::to_string(p + 1), pages = std::to_string(page_count);
    const std::array<FillArgument, 2> args{FillArgument{"page", page}, FillArgument{"pages", pages}};
    const std::string page_text = tr_fill(tr("Page {page} of {pages}"), args);
    ImGui::SetCursorScreenPos(ImVec2(area.rtl ? origin.x : origin.x + column + kGap, origin.y));
    ImGui::BeginGroup();
    const float view = std::max(height - kPreviewNavHeight - ImGui::GetStyle().ItemSpacing.y, 120.0f);
    preview_page_view(area, tab, pane, view, scale, size, page_text);
    preview_nav_bar(area, pane, scale, tab, page_count, page_text);
    ImGui::EndGroup();
    return preview.busy();
}

void previous_versions_section(PageArea& area)
{
    AppState& state = area.state;
    section_heading(area, "Previous versions", 12.5f);
    std::optional<bool> orphans;
    if (page_button(area, "filetab.home.previousVersion", tr("Restore a previous version")))
        orphans = false;
    same_line(area);
    if (page_button(area, "filetab.home.lostFile", tr("Recover a lost file")))
        orphans = true;
    if (orphans) {
        state.history_only_orphans = *orphans;
        state.history_inventory.reset();
        set_file_tab_page(state, "history");
    }
}

bool template_card(PageArea& area, const std::string& id, std::string_view template_name, std::string_view caption)
{
    ImGui::BeginGroup();
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(kTemplateCardWidth, kTemplateCardHeight));
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, ImVec2(b.x, b.y - 30), IM_COL32(255, 255, 255, 255), 3);
    dl->AddRect(a, ImVec2(b.x, b.y - 30), hovered ? area.palette.accent : area.palette.border, 3, 0, hovered ? 2 : 1);
    // A sketch of the page: lines of text, none for the blank page.
    const int lines = template_name == "blank" ? 0 : 9;
    for (int l = 0; l < lines; ++l) {
        const float y = a.y + 22 + static_cast<float>(l) * 13;
        const float right = b.x - 18 - (l % 3 == 2 ? 40 : 0);
        dl->AddRectFilled(ImVec2(a.x + 18, y), ImVec2(right, y + 4), l == 0 ? area.palette.accent : IM_COL32(200, 200, 200, 255), 1);
    }
    note_drawn_text(caption);
    dl->PushClipRect(ImVec2(a.x, b.y - 30), b, true);
    shaped_text(pt(11), Point2{area.rtl ? b.x - 4 - shaped_text_size(pt(11), caption, true).width : a.x + 4, b.y - 24},
                area.palette.text, caption, area.rtl);
    dl->PopClipRect();
    ImGui::EndGroup();
    area.state.widgets.push_back({id, Rect{{a.x, a.y}, {b.x, b.y}}, true, false});
    return clicked;
}

void recent_documents_section(PageArea& area) { recent_section(area); }

std::optional<bool> shared_page(PageArea& area, std::string_view page)
{
    if (page == "new")
        return new_page(area);
    else if (page == "open")
        open_page(area);
    else if (page == "info")
        info_page(area);
    else if (page == "saveAs")
        save_as_page(area);
    else if (page == "export")
        return export_page(area);
    else if (page == "options")
        options_page(area);
    else if (page == "saveTemplate")
        save_template_panel(area);
    else if (page == "recover")
        return recent_work_page(area);
    else if (page == "history")
        history_page(area);
    else
        return std::nullopt;
    return false;
}

bool file_page_body(PageArea& area, const std::string& page)
{
    if (page == "new")
        return new_page(area);
    else if (page == "open")
        open_page(area);
    else if (page == "import") {
        page_label(area, tr("Import uses the same file picker and supported formats as Open."), 11, area.palette.text_muted);
        open_page(area);
    } else if (page == "info")
        info_page(area);
    else if (page == "prefs" || page == "options")
        options_page(area);
    else if (page == "about")
        about_page(area);
    else if (page == "share")
        share_page(area);
    else if (page == "saveAs")
        save_as_page(area);
    else if (page == "export")
        return export_page(area);
    else if (page == "history")
        history_page(area);
    else if (page == "recover")
        return recent_work_page(area);
    else
        home_page(area);
    return false;
}

}
