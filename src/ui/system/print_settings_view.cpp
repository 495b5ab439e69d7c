/*
 * Draws the print settings as two rows of widgets that wrap to the column's width, and words the
 * record's status for the user. show_print_settings first brings the record up to date, then
 * describes each row as cells with a width and a draw callback; draw_row breaks the row into lines
 * and draw_line places them. The callbacks run while the row is drawn, write changes straight into
 * the print record, and call record after their widget, because it reads the toolkit's last item.
 */
#include "ui/system/print_settings_view.h"

#include "ui/access/widget_access.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/system/print_panel.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>

namespace calvera::ui {
namespace {

// The combo boxes fill the width they are given, within these bounds (points).
constexpr float kComboMinWidth = 32;
constexpr float kComboMaxWidth = 230;
constexpr float kCopiesWidth = 120;
// lp_arguments in the spooler code clamps the copies to the same 1 to 999, so the two ranges have
// to change together.
constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 999;

// The view returned points at the caller's label text. A value outside the four cases reads as the
// printer's default.
std::string_view duplex_label(const PrintLabels& labels, Duplex duplex)
{
    switch (duplex) {
    case Duplex::PrinterDefault: return labels.printer_default_label;
    case Duplex::Off: return labels.one_sided_label;
    case Duplex::LongEdge: return labels.long_edge_label;
    case Duplex::ShortEdge: return labels.short_edge_label;
    }
    return labels.printer_default_label;
}

// Keeps the last widget among the window's records and tells screen readers what it is; true when
// one pressed it since the last frame.
bool record(AppState& app, std::string_view salt, WidgetRole role, std::string_view name, bool enabled,
            std::optional<bool> selected = std::nullopt, bool pressable = false)
{
    // The same id, such as "print.refresh", names the widget in the accessibility records, in the
    // window's records and when a press is taken, so the three must agree.
    const std::string id = "print." + std::string(salt);
    const Rect rect = last_item_rect();
    (void)widget_access_info(app.widget_access, id, rect, [&](WidgetAccessEntry& entry) {
        entry.record.role = role;
        entry.record.enabled = enabled;
        entry.record.selected = selected;
        entry.record.name = std::string(name);
        entry.focused = ImGui::IsItemActive() || ImGui::IsItemFocused();
        entry.pressable = pressable;
    });
    // A widget without a selected state is kept here as not selected, while the accessibility
    // entry above keeps the difference.
    app.widgets.push_back({id, rect, enabled, selected.value_or(false)});
    // The order of the tests matters: a disabled or unpressable widget returns before
    // take_access_press is asked.
    return pressable && enabled && take_access_press(app.widget_access, id);
}

// A label's text as drawn: the text layer's form for the toolkit, without the id it carries.
std::string drawn_label(std::string_view text, bool rtl)
{
    // The text is drawn with TextUnformatted, which would show a "###" id literally, so everything
    // from the marker on is cut off.
    std::string label = widget_label(text, rtl);
    if (const std::size_t ids = label.find("###"); ids != std::string::npos)
        label.resize(ids);
    return label;
}

// One widget of a row and the width it takes; a label joins the widget it names, so the two never
// stand on different lines.
struct Cell {
    // Must match what draw really takes up, since wrapping and right alignment are worked out from
    // it before anything is drawn.
    float width;
    std::function<void()> draw;
    bool joins_next = false;
};

// The cells side by side; in the Arabic interface from the right edge, the first at the right.
void draw_line(std::span<const Cell> cells, bool rtl)
{
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    float total = 0;
    for (const Cell& cell : cells)
        total += cell.width;
    // Gaps lie only between cells, so three cells have two. The span must hold at least one cell,
    // as the subtraction is unsigned.
    total += spacing * static_cast<float>(cells.size() - 1);
    // A line wider than the room left gives a negative shift, which the maximum turns into zero,
    // so the line starts at the left edge.
    if (rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - total));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            ImGui::SameLine();
        // SameLine only places items further to the right, so the right-to-left line is drawn
        // backwards: of three cells, the third comes first and the first ends up at the right
        // edge.
        cells[rtl ? cells.size() - 1 - i : i].draw();
    }
}

// The cells in as many lines as the width left needs: a group (a label and its widget) that does
// not fit after the others starts the next line, so nothing runs past the edge of a narrow column.
void draw_row(std::span<const Cell> cells, bool rtl)
{
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float room = ImGui::GetContentRegionAvail().x;
    // The cells from line up to start are waiting to be drawn together, and used is their width
    // with the gaps between them.
    std::size_t line = 0;
    float used = 0;
    for (std::size_t start = 0; start < cells.size();) {
        std::size_t end = start;
        float group = 0;
        // Gathers a cell and those it is joined to. The test looks at the cell just added and then
        // steps past it, so a group always has at least one cell and the loop ends at the row's
        // end.
        do {
            group += cells[end].width + (end > start ? spacing : 0);
        } while (cells[end++].joins_next && end < cells.size());
        // With a spacing of 8 and a room of 200, a label of 40 joined to a box of 100 uses 148; a
        // following button of 60 would need 148 + 8 + 60 = 216 and starts a new line. The first
        // test keeps a group that is too wide by itself from leaving an empty line before it.
        if (start > line && used + spacing + group > room) {
            draw_line(cells.subspan(line, start - line), rtl);
            line = start;
            used = 0;
        }
        used += (start > line ? spacing : 0) + group;
        start = end;
    }
    // Lines are drawn above only when a later group does not fit, so the last one is still waiting
    // here.
    draw_line(cells.subspan(line), rtl);
}

// A combo box's closed face and label, mirrored in the Arabic interface by the text layer.
std::string face(std::string_view text, std::string_view salt)
{
    // The toolkit takes the widget's identity from what follows "###", so it stays the same when
    // the language changes the visible text.
    return widget_label(text, ui_language().code == "ar") + "###" + std::string(salt);
}

}

PrintLabels interface_print_labels()
{
    // Filled by position, so the order must follow the fields of PrintLabels.
    return PrintLabels{tr("Printer"),         tr("Select a printer"),   tr("Refresh printers"),
                       tr("Copies"),          tr("Printer default"),    tr("Two-sided printing"),
                       tr("One-sided"),       tr("Two-sided: long edge"), tr("Two-sided: short edge"),
                       tr("Grayscale")};
}

void show_print_settings(AppState& app, PrintPanelState& print, std::string_view scope, const PrintLabels& labels)
{
    // Comes before the flags below are read, so that an answer delivered since the last frame
    // already enables the widgets in this one.
    ensure_printers_found(print);
    (void)poll_print_state(print);
    // PushID needs a terminated string, which a string_view does not promise. The scope keeps the
    // ids of two panels in one window apart.
    const std::string scope_id(scope);
    ImGui::PushID(scope_id.c_str());
    const bool rtl = ui_language().code == "ar";
    const bool submitting = print.submission.has_value();
    const bool finding = print.discovery.has_value();
    // Called even when nothing is being submitted, because the EndDisabled at the end runs in
    // either case and the calls must pair up.
    ImGui::BeginDisabled(submitting);
    const ImGuiStyle& style = ImGui::GetStyle();
    // The last argument leaves out what follows "##", so a hidden id adds nothing to the measured
    // width.
    const auto text_width = [](const std::string& text) { return ImGui::CalcTextSize(text.c_str(), nullptr, true).x; };

    // Two rows, each a label before the widget it names: the destination, then what is printed. A
    // row wider than the column goes on in a line below; a combo box narrows so that it and its
    // label keep within the column.
    const std::string printer_text = drawn_label(labels.printer_label, rtl);
    const std::string sides_text = drawn_label(labels.two_sided_label, rtl);
    const float widest_label = std::max(text_width(printer_text), text_width(sides_text));
    // With a widest label of 80 and a spacing of 8, a column of 300 gives 212, one of 400 gives
    // 312 and is held to 230, and one of 100 gives 12 and is raised to 32. Both combo boxes share
    // this width.
    const float width = std::clamp(ImGui::GetContentRegionAvail().x - widest_label - style.ItemSpacing.x, kComboMinWidth,
                                   kComboMaxWidth);
    const std::string_view shown = print.printer.empty() ? labels.select_printer_text : std::string_view(print.printer);
    const std::string refresh_face = face(labels.refresh_label, "refresh");
    const Cell printer_row[] = {
        {text_width(printer_text),
         [&] {
             ImGui::AlignTextToFramePadding();
             ImGui::TextUnformatted(printer_text.c_str());
         },
         true},
        {width, [&] {
             ImGui::SetNextItemWidth(width);
             if (ImGui::BeginCombo("##printer", widget_label(shown, rtl).c_str())) {
                 for (std::size_t i = 0; i < print.printers.size(); ++i) {
                     const std::string& name = print.printers[i].name;
                     // The position serves as the id, so two destinations of the same name remain
                     // separate entries.
                     ImGui::PushID(static_cast<int>(i));
                     if (ImGui::Selectable(name.c_str(), name == print.printer))
                         print.printer = name;
                     ImGui::PopID();
                 }
                 ImGui::EndCombo();
             }
             (void)record(app, "printer", WidgetRole::Button, composed_access_name(labels.printer_label, shown),
                          !submitting);
         }},
        {text_width(refresh_face) + style.FramePadding.x * 2, [&] {
             ImGui::BeginDisabled(finding);
             bool refresh = ImGui::Button(refresh_face.c_str());
             ImGui::EndDisabled();
             // record stands on the left of the "or" so that it runs in every frame; the other way
             // round, a mouse click would skip it and the button would be missing from that
             // frame's records.
             refresh = record(app, "refresh", WidgetRole::Button, labels.refresh_label, !submitting && !finding,
                              std::nullopt, true) ||
                       refresh;
             if (refresh)
                 (void)refresh_printers(print);
         }},
    };
    draw_row(printer_row, rtl);

    const std::string copies_text = drawn_label(labels.copies_label, rtl);
    const std::string grayscale_face = face(labels.grayscale_label, "grayscale");
    const Cell job_row[] = {
        {text_width(copies_text),
         [&] {
             ImGui::AlignTextToFramePadding();
             ImGui::TextUnformatted(copies_text.c_str());
         },
         true},
        {kCopiesWidth, [&] {
             // Clamped before the conversion so that it fits an int. A stored 0 is shown as 1 and
             // a stored 5000 as 999, but the record changes only when the user edits the field.
             int copies = static_cast<int>(std::clamp<std::uint32_t>(print.copies, kMinCopies, kMaxCopies));
             ImGui::SetNextItemWidth(kCopiesWidth);
             // At a speed of 0.2 per pixel, about five pixels of dragging change the count by one.
             // AlwaysClamp holds typed numbers to the range as well.
             if (ImGui::DragInt("##copies", &copies, 0.2f, kMinCopies, kMaxCopies, "%d", ImGuiSliderFlags_AlwaysClamp))
                 print.copies = static_cast<std::uint32_t>(std::clamp(copies, kMinCopies, kMaxCopies));
             (void)record(app, "copies", WidgetRole::TextInput, labels.copies_label, !submitting);
         }},
        {text_width(sides_text),
         [&] {
             ImGui::AlignTextToFramePadding();
             ImGui::TextUnformatted(sides_text.c_str());
         },
         true},
        {width, [&] {
             ImGui::SetNextItemWidth(width);
             if (ImGui::BeginCombo("##duplex", widget_label(duplex_label(labels, print.duplex), rtl).c_str())) {
                 static constexpr std::array<Duplex, 4> kOrder{Duplex::PrinterDefault, Duplex::Off, Duplex::LongEdge,
                                                               Duplex::ShortEdge};
                 for (const Duplex duplex : kOrder) {
                     // The numeric value serves as the id, so entries remain distinct even if a
                     // translation gives two of them the same text.
                     const std::string entry =
                         face(duplex_label(labels, duplex), std::to_string(static_cast<int>(duplex)));
                     if (ImGui::Selectable(entry.c_str(), print.duplex == duplex))
                         print.duplex = duplex;
                 }
                 ImGui::EndCombo();
             }
             (void)record(app, "duplex", WidgetRole::Button,
                          composed_access_name(labels.two_sided_label, duplex_label(labels, print.duplex)),
                          !submitting);
         }},
        {ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + text_width(grayscale_face), [&] {
             bool grayscale = print.grayscale;
             if (check_box("grayscale", labels.grayscale_label, grayscale, rtl))
                 print.grayscale = grayscale;
             // The state passed on already includes a mouse click made in this frame. A press from
             // a screen reader flips the value afterwards, so the records show it from the next
             // frame on.
             if (record(app, "grayscale", WidgetRole::CheckBox, labels.grayscale_label, !submitting, print.grayscale,
                        true))
                 print.grayscale = !print.grayscale;
         }},
    };
    draw_row(job_row, rtl);

    ImGui::EndDisabled();
    ImGui::PopID();
}

std::string print_status_text(const PrintPanelState& print)
{
    if (!print.status)
        return {};
    // Only the receipt and the error carry a text; for the other kinds this argument goes unused.
    const std::array<FillArgument, 1> detail{FillArgument{"detail", print.status->text}};
    switch (print.status->kind) {
    case PrintStatusKind::FindingPrinters: return std::string(tr("Looking for printers\xE2\x80\xA6"));
    case PrintStatusKind::NoPrinters: return std::string(tr("No printers were found."));
    case PrintStatusKind::DiscoveryFailed: return std::string(tr("The printers could not be listed."));
    case PrintStatusKind::Submitting: return std::string(tr("Sending the document to the printer\xE2\x80\xA6"));
    case PrintStatusKind::Submitted: return tr_fill(tr("Sent to the printer: {detail}"), detail);
    case PrintStatusKind::Failed: return tr_fill(tr("The document was not printed: {detail}"), detail);
    case PrintStatusKind::WorkerStopped: return std::string(tr("The print worker stopped before it answered."));
    }
    return {};
}

}
