#pragma once

// The print settings panel's widgets: the destination, a button that looks for destinations again,
// the copies, two-sided printing and grayscale, drawn from and into the print record. The panel
// draws no status line; the page that shows it says what the record's status is.

#include "ui/system/print_panel.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// The panel's texts for one frame, already translated.
struct PrintLabels {
    std::string_view printer_label;
    std::string_view select_printer_text;
    std::string_view refresh_label;
    std::string_view copies_label;
    std::string_view printer_default_label;
    std::string_view two_sided_label;
    std::string_view one_sided_label;
    std::string_view long_edge_label;
    std::string_view short_edge_label;
    std::string_view grayscale_label;
};

// The desktop's labels in the interface language.
[[nodiscard]] PrintLabels interface_print_labels();

// Starts the record's first discovery when needed, takes in what the workers delivered and draws
// the widgets inside a scope of `scope`'s name. Every widget is inert while a job is being handed
// to the spooler, the refresh button also while the destinations are being looked for. The widgets
// are kept among the window's records as "print." and their salt, and told to screen readers.
void show_print_settings(AppState& app, PrintPanelState& print, std::string_view scope, const PrintLabels& labels);

// What the record's status says to the user, translated; empty when there is nothing to report.
[[nodiscard]] std::string print_status_text(const PrintPanelState& print);

}
