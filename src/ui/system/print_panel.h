#pragma once

// The print settings behind the print panel: the chosen destination, copies, two-sided printing
// and grayscale, and the two background operations of printing (finding the destinations and
// handing a job to the spooler) with the status their answers leave. Everything here runs on the
// interface thread and never waits: the workers' channels are only looked at.

#include "base/chan.h"
#include "ui/system/print_spooler.h"
#include "ui/system/print_worker.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace calvera::ui {

enum class PrintStatusKind : std::uint8_t {
    FindingPrinters,
    NoPrinters,
    DiscoveryFailed,
    Submitting,
    Submitted,  // carries the receipt
    Failed,     // carries the error
    WorkerStopped,
};

struct PrintStatus {
    PrintStatusKind kind = PrintStatusKind::FindingPrinters;
    std::string text;
    friend bool operator==(const PrintStatus&, const PrintStatus&) = default;
};

// The workers the panel starts; the tests stand in for the spooler's.
struct PrintHooks {
    base::chan::Receiver<std::vector<Printer>> (*discover)() = spawn_printer_discovery;
    base::chan::Receiver<PrintResult<std::string>> (*submit)(std::string document, PrintSettings settings,
                                                             bool collate,
                                                             std::vector<std::pair<std::string, std::string>> options) =
        spawn_print_submission;
};

struct PrintPanelState {
    std::optional<base::chan::Receiver<std::vector<Printer>>> discovery;
    std::optional<base::chan::Receiver<PrintResult<std::string>>> submission;
    std::optional<PrintStatus> status;
    std::string printer;  // empty: none chosen
    std::uint32_t copies = 1;
    bool grayscale = false;
    Duplex duplex = Duplex::PrinterDefault;
    std::vector<Printer> printers;
    bool discovery_started = false;
    PrintHooks hooks;
};

// Takes in what the channels delivered; true while something is still pending, so the caller
// looks again in 100 milliseconds.
bool poll_print_state(PrintPanelState& state);
// A job may be sent: nothing pending and the chosen destination among those found.
[[nodiscard]] bool print_ready(const PrintPanelState& state);
// Starts a discovery when nothing is pending; whether it did.
bool refresh_printers(PrintPanelState& state);
// Starts the first discovery of the record, once, when nothing is pending.
void ensure_printers_found(PrintPanelState& state);
// Hands the document to a submission worker with the record's settings; false (and nothing
// changes) while a submission is pending.
bool start_print_submission(PrintPanelState& state, std::string document, bool collate,
                            std::vector<std::pair<std::string, std::string>> options);

[[nodiscard]] std::string_view print_status_name(PrintStatusKind kind);

}
