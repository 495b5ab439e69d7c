/*
 * Carries out the printing commands: finding printers, reporting status, printing the document,
 * and registering the default application. A print applies its parameters to the shared print
 * panel state, optionally updates fields, exports the document to a PDF in a temporary folder,
 * reads it into memory and starts the submission. Submission goes on after the command returns, so
 * callers follow it through the status object, which has the same shape for a search, a status
 * query and a print.
 */
#include "ui/system/print_commands.h"

#include "base/files.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"
#include "ui/system/default_app.h"
#include "ui/system/page_background.h"
#include "ui/system/print_panel.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include <stdlib.h>

namespace calvera::ui {

namespace {

using Outcome = tl::expected<json::Value, std::string>;

constexpr std::uint32_t kMaxCopies = 999;

struct DuplexName {
    std::string_view name;
    Duplex duplex;
};
// The names accepted in the "duplex" parameter; the error text in print lists them too, so change
// both together.
constexpr DuplexName kDuplexNames[] = {
    {"printerDefault", Duplex::PrinterDefault},
    {"off", Duplex::Off},
    {"longEdge", Duplex::LongEdge},
    {"shortEdge", Duplex::ShortEdge},
};

const json::Value* member(const json::Value& params, std::string_view key)
{
    return params.get(key);
}

// "pending" covers both a printer search and a running submission. "status" is null when there is
// nothing to report, and "text" is then absent.
json::Value status_json(const PrintPanelState& print)
{
    json::Array printers;
    for (const Printer& p : print.printers)
        printers.push_back(json::Value::object({{"default", p.is_default}, {"name", p.name}}));
    json::Value out = json::Value::object({{"pending", print.discovery.has_value() || print.submission.has_value()},
                                           {"printer", print.printer},
                                           {"printers", json::Value(std::move(printers))},
                                           {"ready", print_ready(print)}});
    if (print.status) {
        out.set("status", json::Value(std::string(print_status_name(print.status->kind))));
        out.set("text", json::Value(print.status->text));
    } else {
        out.set("status", json::Value());
    }
    return out;
}

// A folder only we can read, removed with what is in it when the handle goes.
struct ScratchFolder {
    std::filesystem::path path;
    ~ScratchFolder()
    {
        // remove_all with an error code reports failure there instead of throwing, which a
        // destructor must not do. A folder that cannot be removed is left behind.
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// The pages to print as a PDF, made by the export the print panel's PDF copy uses.
[[nodiscard]] tl::expected<std::string, std::string> print_pdf(AppState& state, const json::Value& params)
{
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string,
    // and afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "calvera-print-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return tl::make_unexpected(std::string("the print copy could not be made: no temporary folder"));
    // Created only once the folder exists, so every later return, failed or not, removes it.
    ScratchFolder scratch{pattern};
    const std::string pdf = (scratch.path / "print.pdf").string();
    // The PDF holds a single copy; the number the user asked for stays in the print state.
    json::Value options = json::Value::object({{"path", pdf}, {"copies", 1}});
    // Only the keys that choose and lay out pages are passed on. Printer, copies, duplex,
    // grayscale and collate belong to the job and not to the export.
    for (std::string_view key : {"range", "pages", "parity", "orientation"}) {
        if (const json::Value* v = member(params, key))
            options.set(std::string(key), *v);
    }
    // Paper gets the page colour only when the user asked for it; the session's own document
    // keeps it for the screen.
    const PageBackground background = printed_page_background(state.ui);
    if (background == PageBackground::Printed) {
        auto written = dispatch_command(state, "file.printPdf", options);
        if (!written)
            return tl::make_unexpected(written.error());
    } else {
        // The export runs on a copy of the session whose document has lost its background, so it
        // goes straight to the engine rather than through the dispatch, which works on the live
        // state.
        engine::Session paper = state.session;
        paper.document = document_for_paper(state.session.document, background);
        auto written = engine::execute(paper, "file.printPdf", options);
        if (!written)
            return tl::make_unexpected(written.error().message());
    }
    auto bytes = base::read_file(pdf);
    if (!bytes)
        return tl::make_unexpected("the print copy could not be read: " + bytes.error().message());
    // The bytes are copied into the result before the scratch folder is destroyed.
    return std::string(bytes->begin(), bytes->end());
}

[[nodiscard]] Outcome print(AppState& state, const json::Value& params)
{
    PrintPanelState& print = *state.print;
    (void)poll_print_state(print);
    // Checked before any parameter is applied, so a refused call leaves the panel's choices alone.
    if (print.submission)
        return tl::make_unexpected(std::string("a print job is still being handed to the spooler"));
    // Printer, copies, grayscale and duplex are stored in the panel state: a parameter that is
    // absent or of the wrong type keeps the panel's present value.
    if (const json::Value* v = member(params, "printer"); v && v->is_string())
        print.printer = std::string(v->str());
    if (const json::Value* v = member(params, "copies"); v && v->is_number()) {
        const double n = v->as_f64().value_or(1);
        // Rounded down, then held within 1 to 999: 2.7 gives 2, 0 gives 1 and 5000 gives 999.
        // Infinity and NaN give 1, as they have no valid integer conversion.
        print.copies = std::isfinite(n) ? static_cast<std::uint32_t>(std::clamp(std::floor(n), 1.0, double(kMaxCopies)))
                                        : 1;
    }
    if (const json::Value* v = member(params, "grayscale"); v && v->is_bool())
        print.grayscale = v->as_bool().value_or(false);
    if (const json::Value* v = member(params, "duplex"); v && v->is_string()) {
        bool known = false;
        for (const DuplexName& d : kDuplexNames) {
            if (v->str() == d.name) {
                print.duplex = d.duplex;
                known = true;
            }
        }
        if (!known)
            return tl::make_unexpected(std::string("unknown duplex (printerDefault, off, longEdge or shortEdge)"));
    }
    // Comes after the parameters, so a call can name its printer and print at once.
    if (!print_ready(print))
        return tl::make_unexpected(std::string(print.discovery ? "the printers are still being looked for"
                                                               : "choose one of the printers found first"));
    const json::Value* collate_value = member(params, "collate");
    // Collated unless the call says false; unlike the other choices this one is not kept in the
    // panel state.
    const bool collate = collate_value && collate_value->is_bool() ? collate_value->as_bool().value_or(true) : true;
    // Fields print as they stand now when the user asked for it in Options, as a print that shows
    // a stale page number or date would be wasted paper.
    if (setting(state.ui, kUpdateFieldsBeforePrint)) {
        // Must run before the PDF is made. It changes the session's own document, and a failure
        // stops the print.
        if (auto updated = dispatch_command(state, "references.updateFields", json::Value::object()); !updated)
            return tl::make_unexpected(updated.error());
    }
    auto pdf = print_pdf(state, params);
    if (!pdf)
        return tl::make_unexpected(pdf.error());
    (void)start_print_submission(print, std::move(*pdf), collate, {});
    return status_json(print);
}

}

Outcome make_default_app(AppState&, const json::Value&)
{
    auto registered = register_default_app();
    if (!registered)
        return tl::make_unexpected(registered.error());
    return json::Value::object({{"registered", true}});
}

Outcome find_printers(AppState& state, const json::Value&)
{
    // A refusal means the panel is busy; otherwise the status returned here is followed up with
    // print_status.
    if (!refresh_printers(*state.print))
        return tl::make_unexpected(std::string("printing is busy: wait for the current operation to finish"));
    return status_json(*state.print);
}

Outcome print_status(AppState& state, const json::Value&)
{
    (void)poll_print_state(*state.print);
    // Polled just before, so repeated calls are enough to see a search or submission progress.
    return status_json(*state.print);
}

Outcome print_document(AppState& state, const json::Value& params) { return print(state, params); }

}
