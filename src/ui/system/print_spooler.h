#pragma once

// The system print spooler through its own commands: "lpstat" lists the destinations, "lp" takes
// one document as one job on its standard input. Both block until the commands have ended, so only
// the print workers call them. Stateless: each call starts its own processes and ends them.

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

struct Printer {
    std::string name;  // as the spooler printed it
    bool is_default = false;
    friend bool operator==(const Printer&, const Printer&) = default;
};

enum class Duplex : std::uint8_t { PrinterDefault, Off, LongEdge, ShortEdge };

struct PrintJob {
    std::string title;
    std::optional<std::string> printer;  // none: the spooler's default destination
    std::uint32_t copies = 1;            // clamped to 1..999 on the command line
    bool collate = true;
    Duplex duplex = Duplex::PrinterDefault;
    bool fit_to_page = true;
    bool monochrome = false;
    std::vector<std::pair<std::string, std::string>> options;  // filtered before use
};

// Every failure is a text for the user.
template <typename T>
using PrintResult = tl::expected<T, std::string>;

// The destinations, the default marked; empty when the spooler's commands cannot run.
[[nodiscard]] std::vector<Printer> discover_printers();
// The spooler's receipt (may be empty), or why the job was not taken.
[[nodiscard]] PrintResult<std::string> submit_job(const PrintJob& job, std::string_view document);

// The rules, apart from the processes.
// The destinations in the output of "lpstat -p -d", then those only "lpstat -e" names.
[[nodiscard]] std::vector<Printer> parse_printers(std::string_view status, std::optional<std::string_view> destinations);
// The arguments of "lp" after its name.
[[nodiscard]] std::vector<std::string> lp_arguments(const PrintJob& job);
// The receipt as "lp" writes it, trimmed, without the "(0 file(s))" that standard input gives.
[[nodiscard]] std::string lp_receipt(std::string_view out);

}
