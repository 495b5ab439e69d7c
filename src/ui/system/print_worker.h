#pragma once

// The print workers: each request runs the spooler client on a thread of its own and hands back
// at once the receiving end of a channel that carries exactly one answer, which the interface
// polls each frame. Submission workers are remembered so that the program waits for them at exit
// rather than cutting off a job half handed to the spooler.

#include "base/chan.h"
#include "ui/system/print_spooler.h"

#include <string>
#include <utility>
#include <vector>

namespace calvera::ui {

// What the interface chose for one job.
struct PrintSettings {
    std::optional<std::string> printer;
    std::uint32_t copies = 1;
    bool grayscale = false;
    Duplex duplex = Duplex::PrinterDefault;
};

// The job title every submission carries.
inline constexpr std::string_view kPrintJobTitle = "Norvel Calvera document";

// A closed channel (no message) when the thread could not start.
[[nodiscard]] base::chan::Receiver<std::vector<Printer>> spawn_printer_discovery();
[[nodiscard]] base::chan::Receiver<PrintResult<std::string>> spawn_print_submission(
    std::string document, PrintSettings settings, bool collate, std::vector<std::pair<std::string, std::string>> options);
// Waits for every submission still handing its job to the spooler.
void join_print_workers();

// The job a submission hands to the spooler.
[[nodiscard]] PrintJob print_job_for(const PrintSettings& settings, bool collate,
                                     std::vector<std::pair<std::string, std::string>> options);

}
