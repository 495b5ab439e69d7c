/*
 * Moves the print record through its two background operations without waiting for either. An
 * operation is pending exactly while its optional receiver is held: the starters fill it through
 * the record's hooks, and poll_print_state drops it once the worker answered or its channel
 * disconnected. Both operations write to the same status, so the last outcome taken in is the one
 * shown. Until someone polls, an answer stays in its channel and the record counts as busy.
 */
#include "ui/system/print_panel.h"

#include <algorithm>

namespace calvera::ui {

namespace {

void start_discovery(PrintPanelState& state)
{
    state.discovery = state.hooks.discover();
    // Stays set after the answer is taken in, so ensure_printers_found does not search again when
    // the list was empty or the discovery failed.
    state.discovery_started = true;
    state.status = PrintStatus{PrintStatusKind::FindingPrinters, {}};
}

// A list arrived: the chosen destination stays when it is still there, else the default, else
// the first.
void take_printers(PrintPanelState& state, std::vector<Printer> printers)
{
    state.printers = std::move(printers);
    const auto listed = [&](const Printer& p) { return p.name == state.printer; };
    if (std::none_of(state.printers.begin(), state.printers.end(), listed)) {
        // With "B" chosen and a new list of "A" and "C", the choice becomes "C" if that is the
        // default, otherwise "A"; an empty list clears it.
        const auto found = std::find_if(state.printers.begin(), state.printers.end(),
                                        [](const Printer& p) { return p.is_default; });
        state.printer = found != state.printers.end() ? found->name
                        : state.printers.empty()      ? std::string()
                                                      : state.printers.front().name;
    }
    if (state.printers.empty())
        state.status = PrintStatus{PrintStatusKind::NoPrinters, {}};
    else
        state.status.reset();
}

}

bool poll_print_state(PrintPanelState& state)
{
    if (state.discovery) {
        auto got = state.discovery->try_recv();
        if (got.status == base::chan::RecvStatus::Ok) {
            state.discovery.reset();
            take_printers(state, std::move(*got.value));
        } else if (got.status == base::chan::RecvStatus::Disconnected) {
            state.discovery.reset();
            // The chosen name is kept although the list is emptied: print_ready then refuses, and
            // a later list that has the name restores the choice.
            state.printers.clear();
            state.status = PrintStatus{PrintStatusKind::DiscoveryFailed, {}};
        }
    }
    // Looked at after the discovery, so when both answers arrive in one poll the submission's
    // status is the one that stays.
    if (state.submission) {
        auto got = state.submission->try_recv();
        if (got.status == base::chan::RecvStatus::Ok) {
            state.submission.reset();
            // The first star opens the channel's value, the second the spooler's result inside it,
            // which holds either a receipt or an error.
            if (*got.value)
                state.status = PrintStatus{PrintStatusKind::Submitted, std::move(**got.value)};
            else
                state.status = PrintStatus{PrintStatusKind::Failed, std::move(got.value->error())};
        } else if (got.status == base::chan::RecvStatus::Disconnected) {
            state.submission.reset();
            state.status = PrintStatus{PrintStatusKind::WorkerStopped, {}};
        }
    }
    return state.discovery.has_value() || state.submission.has_value();
}

bool print_ready(const PrintPanelState& state)
{
    return !state.discovery && !state.submission &&
           std::any_of(state.printers.begin(), state.printers.end(),
                       [&](const Printer& p) { return p.name == state.printer; });
}

bool refresh_printers(PrintPanelState& state)
{
    if (state.discovery || state.submission)
        return false;
    start_discovery(state);
    return true;
}

void ensure_printers_found(PrintPanelState& state)
{
    if (!state.discovery_started && !state.discovery && !state.submission)
        start_discovery(state);
}

bool start_print_submission(PrintPanelState& state, std::string document, bool collate,
                            std::vector<std::pair<std::string, std::string>> options)
{
    if (state.submission)
        return false;
    // Filled by position, so the order here must match the fields of PrintSettings.
    PrintSettings settings{state.printer, state.copies, state.grayscale, state.duplex};
    state.submission = state.hooks.submit(std::move(document), std::move(settings), collate, std::move(options));
    state.status = PrintStatus{PrintStatusKind::Submitting, {}};
    return true;
}

std::string_view print_status_name(PrintStatusKind kind)
{
    switch (kind) {
    case PrintStatusKind::FindingPrinters:
        return "findingPrinters";
    case PrintStatusKind::NoPrinters:
        return "noPrinters";
    case PrintStatusKind::DiscoveryFailed:
        return "discoveryFailed";
    case PrintStatusKind::Submitting:
        return "submitting";
    case PrintStatusKind::Submitted:
        return "submitted";
    case PrintStatusKind::Failed:
        return "failed";
    case PrintStatusKind::WorkerStopped:
        return "workerStopped";
    }
    return "";
}

}
