/*
 * Holds the table of the window's own commands, finds records in it and runs them. A caller looks
 * up an id with interface_command, which searches the list that interface_commands joins from the
 * control channel, the close flow, the file dialogs and kWindowCommands. run_interface_command
 * then asks the record's availability function and, when that gives no reason against it, calls
 * the record's handler. Many handlers are adapters stamped from two templates around entry points
 * in other parts of the window, whose text refusals window_answer turns into a CommandError. The
 * joined list is the only thing kept here between calls.
 */
#include "ui/shell/interface_command.h"

#include "engine/command_table.h"
#include "engine/executor.h"
#include "ui/canvas/object_handles.h"
#include "ui/canvas/picture_crop.h"
#include "ui/canvas/text_box_link.h"
#include "ui/chrome/chrome_commands.h"
#include "ui/chrome/command_search.h"
#include "ui/chrome/keytips.h"
#include "ui/dialogs/customize/customization_store.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/app_state.h"
#include "ui/frame/close_flow.h"
#include "ui/frame/document_tabs.h"
#include "ui/frame/language_command.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/agents_pane.h"
#include "ui/panes/properties_pane.h"
#include "ui/ribbon/ribbon.h"
#include "ui/system/print_commands.h"
#include "ui/theme/appearance.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace calvera::ui {

namespace {

using engine::CommandError;

// A part's entry point that answers several ids. The table names only ids the part answers, so
// "none" from it means the two disagree; it is reported as the unknown command it then is.
template <auto Part>
InterfaceResult answered_by(AppState& state, std::string_view id, const json::Value& params)
{
    // Two layers: an empty optional means the part does not know the id, while an error inside it
    // means the part knew the command and refused it. They end as different error kinds, unknown
    // command and failed.
    std::optional<tl::expected<json::Value, std::string>> answer;
    // Settled at compile time for each Part, so entry points with and without parameters fit the
    // one handler signature. For the second kind the parameters sent by the caller go unread.
    if constexpr (std::is_invocable_v<decltype(Part), AppState&, std::string_view, const json::Value&>)
        answer = Part(state, id, params);
    else
        answer = Part(state, id);  // the parts that take no parameters
    if (!answer)
        return tl::make_unexpected(CommandError::unknown_command(std::string(id)));
    return window_answer(std::move(*answer));
}

// A handler of one command, which needs no id to tell it from others.
template <auto Handler>
InterfaceResult answered_with(AppState& state, std::string_view, const json::Value& params)
{
    // Handler returns its answer directly rather than in an optional, so the unknown command case
    // of answered_by cannot arise here.
    return window_answer(Handler(state, params));
}

// Reads an unsigned integer parameter. A missing key and a value of another type both give none,
// so callers report the two alike as bad parameters.
std::optional<std::uint64_t> param_count(const json::Value& params, std::string_view key)
{
    const json::Value* v = params.get(key);
    if (!v || !v->is_u64())
        return std::nullopt;
    return v->u64();
}

InterfaceResult list_documents(AppState& state, std::string_view, const json::Value&)
{
    return document_tabs_reply(state);
}

InterfaceResult select_document(AppState& state, std::string_view, const json::Value& params)
{
    const auto tab = param_count(params, "id");
    // Tests whether the id is present, not its value: an id of 0 passes on to the activation.
    if (!tab)
        return tl::make_unexpected(CommandError::bad_params("missing id"));
    // The switch comes before the reply, so the reply is built from the state the switch left
    // behind. A refused switch returns its own text as a failure and no tab list.
    if (auto activated = activate_document_tab(state, *tab); !activated)
        return tl::make_unexpected(CommandError::failed(std::move(activated).error()));
    return document_tabs_reply(state);
}

InterfaceResult reorder_documents(AppState& state, std::string_view, const json::Value& params)
{
    const auto tab = param_count(params, "id");
    const auto to = param_count(params, "to");
    // Both parameters must be there before anything moves; one alone changes nothing.
    if (!tab || !to)
        return tl::make_unexpected(CommandError::bad_params("missing id/to"));
    return window_answer(move_document_tab(state, *tab, *to));
}

// Offers the request to one opener after another and stops at the first that answers, whether with
// success or a refusal. A later opener is thus reached only when the earlier ones returned none,
// and the parameter errors at the end only when nobody took the request.
InterfaceResult open_dialog(AppState& state, std::string_view id, const json::Value& params)
{
    // "commands" is the command search, which the chrome draws rather than the dialog host.
    if (auto search = command_search_command(state, id, params))
        return window_answer(std::move(*search));
    if (auto opened = dialog_command(state, id, params))
        return window_answer(std::move(*opened));
    // Names no opener here knows go on to the command table, where a dialog built on its own may
    // answer for them.
    if (state.session.commands && engine::command_spec_by_id(*state.session.commands, id))
        return engine::execute(state.session, id, params);
    // Nobody took the request, so what remains is to word the error: one text for a name that is
    // missing or not a string, another that quotes the unknown name.
    const json::Value* name = params.get("name");
    if (!name || !name->is_string())
        return tl::make_unexpected(CommandError::bad_params("`name` must name a dialog"));
    return tl::make_unexpected(CommandError::bad_params("no dialog is named `" + std::string(name->str()) + "`"));
}

// The citation manager's commands come with its extension, when the program has one.
InterfaceResult citation_command(AppState& state, std::string_view id, const json::Value& params)
{
    // The first extension that returns an answer wins, even if that answer is an error. When all
    // return none, the id is reported as unknown, which can happen although the availability check
    // passed, since that check only asks whether some extension exists.
    for (const auto& extension : state.extensions) {
        if (auto answer = extension->command(state.session, id, params))
            return window_answer(std::move(*answer));
    }
    return tl::make_unexpected(CommandError::unknown_command(std::string(id)));
}

// The "takes" test of "ui.dialog". It has to accept "commands" by hand, because open_dialog serves
// that name through the command search. run_interface_command does not consult this test, so
// open_dialog still has to refuse bad names itself.
bool names_a_dialog(const json::Value& params)
{
    const json::Value* name = params.get("name");
    return name && name->is_string() && (dialog_name_known(name->str()) || name->str() == "commands");
}

// None means the command can run; a text is the reason it cannot. The other availability functions
// follow the same convention.
engine::AvailabilityReason crop_available(const AppState& state)
{
    if (crop_command_enabled(state))
        return std::nullopt;
    return tr_noop("select a picture first");
}

// As linking itself; a link already waiting can always be called off.
engine::AvailabilityReason link_available(const AppState& state)
{
    if (text_box_link_pending(state))
        return std::nullopt;
    // Borrows the answer for "shape.link", where an empty text means available. It has to become
    // none here, because an AvailabilityReason holding an empty text would still count as a
    // refusal.
    const std::string_view reason = unavailable_reason(state, "shape.link");
    return reason.empty() ? std::nullopt : engine::AvailabilityReason(reason);
}

engine::AvailabilityReason citation_manager_available(const AppState& state)
{
    if (!state.extensions.empty())
        return std::nullopt;
    return tr_noop("Not available in this version");
}

// One instantiation for each part that answers several ids, so that its rows in the table share a
// single handler and the part tells them apart by the id.
constexpr InterfaceHandlerFn kChrome = answered_by<chrome_command>;
constexpr InterfaceHandlerFn kRibbon = answered_by<ribbon_command>;
constexpr InterfaceHandlerFn kFileTab = answered_by<filetab::file_tab_command>;
constexpr InterfaceHandlerFn kAppearance = answered_by<appearance_command>;
constexpr InterfaceHandlerFn kFeedback = answered_by<feedback_command>;
constexpr InterfaceHandlerFn kCustomizations = answered_by<customization_command>;

// Each row gives id, parameter sketch, availability, handler and, for "ui.dialog" alone, the
// "takes" test. A null availability means the command can always be started. An id added to a row
// with an answered_by handler must also be known to that part, or running it yields an unknown
// command error.
constexpr InterfaceCommandSpec kWindowCommands[] = {
    // Document tabs.
    {"ui.documents", "{}", nullptr, list_documents},
    {"ui.documents.select", "{id}", nullptr, select_document},
    {"ui.documents.reorder", "{id, to}", nullptr, reorder_documents},
    // Ribbon, File tab and window layout.
    {"ui.tab", "{tab}", nullptr, kRibbon},
    {"ui.collapseRibbon", "{}", nullptr, kRibbon},
    {"ui.layout", "{value?: workspace | classic | menu}", nullptr, kRibbon},
    {"ui.backstage", "{value?, page?}", nullptr, kFileTab},
    {"ui.recent",
     "{action?: status | select {key, ctrl?, shift?} | selectAll | clear | view {value} | sort {value} | "
     "descending {value} | cancel | open | openAll | openLast | save | saveAs | delete | undo | restoreRemoved | "
     "refresh}",
     nullptr, kFileTab},
    // Settings of the interface.
    {"ui.language", "{value?}", nullptr, answered_by<language_command>},
    {"ui.theme", "{value?: light | dark | system}", nullptr, kChrome},
    {"ui.accent", "{value?}", nullptr, kAppearance},
    {"ui.colorTheme", "{value?}", nullptr, kAppearance},
    {"ui.animations", "{value?}", nullptr, kChrome},
    {"ui.startScreen", "{value?: bool}", nullptr, kChrome},
    {"ui.keytips", "{value?: bool}", nullptr, kChrome},
    {"ui.keytips.back", "{}", nullptr, answered_with<keytips_back_command>},
    {"ui.caretAnimation", "{value?: bool}", nullptr, kChrome},
    {"ui.alignmentGuides", "{value?: bool}", nullptr, kChrome},
    {"ui.options", "{value?, page?}", nullptr, kChrome},
    {"ui.interfaceSize", "{value?: auto, percent?}", nullptr, kChrome},
    {"ui.commandSearch", "{text?}", nullptr, kChrome},
    {"ui.discord", "{}", nullptr, kChrome},
    {"ui.customizations.export", "{path?}", nullptr, kCustomizations},
    {"ui.customizations.import", "{path?}", nullptr, kCustomizations},
    // Dialogs, panes and tools.
    {"ui.dialog", "{name, part?}", nullptr, open_dialog, names_a_dialog},
    {"ui.propertiesPane", "{value?}", nullptr, answered_by<properties_pane_command>},
    {"ui.agents", "{}", nullptr, answered_by<agents_command>},
    {"ui.textFromImage", "{}", nullptr, answered_by<text_from_image_command>},
    {"ui.crop", "{}", crop_available, answered_by<canvas_objects_command>},
    {"ui.linkTextBox", "{}", link_available, answered_by<text_box_link_command>},
    {"ui.feedback.report", "{...}", nullptr, kFeedback},
    {"ui.feedback.preview", "{...}", nullptr, kFeedback},
    {"ui.feedback.enable", "{value?: bool}", nullptr, kFeedback},
    // Printing and the desktop.
    {"ui.print", "{printer?, copies?, ...}", nullptr, answered_with<print_document>},
    {"ui.printers", "{}", nullptr, answered_with<find_printers>},
    {"ui.printStatus", "{}", nullptr, answered_with<print_status>},
    {"ui.makeDefaultApp", "{}", nullptr, answered_with<make_default_app>},
    // The citation manager's bridge.
    {"ui.zotero.addEditCitation", "{}", citation_manager_available, citation_command},
    {"ui.zotero.addNote", "{}", citation_manager_available, citation_command},
    {"ui.zotero.addEditBibliography", "{}", citation_manager_available, citation_command},
    {"ui.zotero.refresh", "{}", citation_manager_available, citation_command},
    {"ui.zotero.setDocPrefs", "{}", citation_manager_available, citation_command},
    {"ui.zotero.removeCodes", "{}", citation_manager_available, citation_command},
};

}

std::span<const InterfaceCommandSpec> interface_commands()
{
    // Built once, on the first call, and not changed afterwards, so the spans and record pointers
    // handed out stay valid. Adding to the vector later could move its records and leave those
    // pointers dangling.
    static const std::vector<InterfaceCommandSpec> all = [] {
        std::vector<InterfaceCommandSpec> out;
        for (const std::span<const InterfaceCommandSpec> part : {control_channel_commands(), close_flow_commands(), file_dialog_commands()})
            out.insert(out.end(), part.begin(), part.end());
        out.insert(out.end(), std::begin(kWindowCommands), std::end(kWindowCommands));
        return out;
    }();
    return all;
}

// Searches from the front, so if two records had the same id, the one from the earlier part of the
// list would be found.
const InterfaceCommandSpec* interface_command(std::string_view id)
{
    const std::span<const InterfaceCommandSpec> all = interface_commands();
    const auto found = std::ranges::find(all, id, &InterfaceCommandSpec::id);
    return found == all.end() ? nullptr : &*found;
}

// A record without an availability function gives none, the same as one whose check passes.
engine::AvailabilityReason interface_command_unavailable(const AppState& state, const InterfaceCommandSpec& spec)
{
    return spec.availability ? spec.availability(state) : std::nullopt;
}

// Moves the value or the text out of its by-value argument, so nothing is copied when the caller
// moves its answer in.
InterfaceResult window_answer(tl::expected<json::Value, std::string> answer)
{
    if (!answer)
        return tl::make_unexpected(CommandError::failed(std::move(answer).error()));
    return std::move(*answer);
}

InterfaceResult run_interface_command(AppState& state, const InterfaceCommandSpec& spec, const json::Value& params)
{
    // Checked before the handler, so a refused command has no effect. With no picture selected,
    // "ui.crop" fails with "ui.crop: select a picture first".
    if (const engine::AvailabilityReason reason = interface_command_unavailable(state, spec)) {
        std::string text(spec.id);
        text += ": ";
        text += *reason;
        return tl::make_unexpected(CommandError::not_available(std::move(text)));
    }
    // The handler gets the record's own id, the one that shared entry points use to choose what to
    // do.
    return spec.handler(state, spec.id, params);
}

}
