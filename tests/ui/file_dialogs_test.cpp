#include "ui/file_dialogs.h"

#include "doc/construct.h"
#include "base/env.h"
#include "engine/executor.h"
#include "ui/app_state.h"
#include "ui/control_dispatch.h"
#include "ui/file_dialog_runner.h"
#include "ui/revision_names.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> filter_names(const std::vector<FileFilter>& filters)
{
    std::vector<std::string> names;
    for (const FileFilter& f : filters)
        names.push_back(f.name);
    return names;
}

TEST(FileDialogRunner, SaveFiltersPutTheSuggestedFormatFirst)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"Report.DOCX", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"notes.md", "Markdown (*.md)", "Word Document (*.docx)"},
        {".md", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"archive.zip", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"Untitled", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"..", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"folder.md/name", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
        {"bad.\xff", "Word Document (*.docx)", "Word Macro-Enabled Document (*.docm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto filters = save_filters(c.name);
        ASSERT_EQ(filters.size(), 14u);
        EXPECT_EQ(filters[0].name, c.first);
        EXPECT_EQ(filters[1].name, c.second);
        const std::vector<std::string> names = filter_names(filters);
        const std::set<std::string> once(names.begin(), names.end());
        EXPECT_EQ(once.size(), 14u) << "each format once";
    }
    const auto md = save_filters("notes.md");
    EXPECT_EQ(md[0].extensions, std::vector<std::string>{"md"});
    EXPECT_EQ(md.back().name, "XML (*.xml)");
}

TEST(FileDialogRunner, OpenFiltersFollowThePurpose)
{
    EXPECT_EQ(filter_names(open_filters("recipients")), (std::vector<std::string>{"Recipient lists", "All files"}));
    EXPECT_EQ(filter_names(open_filters("font")), std::vector<std::string>{"Fonts"});
    EXPECT_EQ(open_filters("picture")[0].extensions.back(), "emf");
    for (const char* other : {"document", "template", "anything"})
        EXPECT_EQ(filter_names(open_filters(other)),
                  (std::vector<std::string>{"Documents", "Word document", "All files"}));
}

TEST(FileDialogRunner, PreparesDialogsFromRequests)
{
    const ParentWindow parent{0x2a00007, ":99"};
    const PreparedDialog in = prepare_dialog(SaveFileInRequest{"a.odt", std::string()}, parent);
    EXPECT_TRUE(in.save);
    EXPECT_EQ(in.folder, std::nullopt) << "an empty folder is no starting folder";
    EXPECT_EQ(in.filters[0].name, "OpenDocument Text (*.odt)");
    EXPECT_EQ(in.parent, parent);
    EXPECT_EQ(prepare_dialog(SaveFileInRequest{"a.odt", "/tmp"}, std::nullopt).folder, std::optional<std::string>("/tmp"));
    const PreparedDialog open = prepare_dialog(OpenFileRequest{"font"}, std::nullopt);
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.name, std::nullopt);
    EXPECT_EQ(request_debug_text(OpenFileRequest{"document"}), R"(Open { purpose: "document" })");
}

TEST(FileDialogRunner, ZenityNeedsOnlyToBeARegularFileOnThePath)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-zenity-" + std::to_string(::getpid()));
    fs::create_directories(dir / "plain");
    fs::create_directories(dir / "folder" / "zenity");
    std::ofstream(dir / "plain" / "zenity") << "not even a program";
    ::chmod((dir / "plain" / "zenity").c_str(), 0644);
    EXPECT_TRUE(zenity_on_path("::" + (dir / "folder").string() + ":" + (dir / "plain").string()));
    EXPECT_FALSE(zenity_on_path((dir / "folder").string()));
    EXPECT_FALSE(zenity_on_path(std::string()));
    EXPECT_FALSE(zenity_on_path(std::nullopt));
    fs::remove_all(dir);
}

TEST(FileDialogRunner, TheBusIsAskedOnlyWhenZenityIsMissing)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-probe-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    // A dbus-send that leaves a mark and finds no portal.
    const fs::path mark = dir / "asked";
    std::ofstream(dir / "bin" / "dbus-send") << "#!/bin/sh\n: > '" << mark.string() << "'\nexit 1\n";
    ::chmod((dir / "bin" / "dbus-send").c_str(), 0755);
    const std::optional<std::string> saved = base::env::get("PATH");
    ASSERT_TRUE(base::env::set("PATH", (dir / "bin").string()));
    EXPECT_EQ(desktop_file_chooser_probe(), std::optional<std::string>(std::string(kNoFileChooser)));
    EXPECT_TRUE(fs::exists(mark));
    fs::remove(mark);
    std::ofstream(dir / "bin" / "zenity") << "not a program";
    EXPECT_EQ(desktop_file_chooser_probe(), std::nullopt);
    EXPECT_FALSE(fs::exists(mark)) << "zenity on the path: the bus is not asked";
    ASSERT_TRUE(base::env::set("PATH", (dir / "nothing").string()));
    EXPECT_EQ(desktop_file_chooser_probe(), std::nullopt) << "a probe that cannot run does not stop the dialog";
    if (saved)
        (void)base::env::set("PATH", *saved);
    fs::remove_all(dir);
}

// Waits for the one answer of a reply channel.
base::chan::Received<FileDialogReply> wait_for(base::chan::Receiver<FileDialogReply>& receiver)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
        auto got = receiver.try_recv();
        if (got.status != base::chan::RecvStatus::Empty)
            return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

TEST(FileDialogRunner, RequestsTravelThroughThePumpToTheComponentAndBack)
{
    auto scripted = std::make_shared<ScriptedFileDialogs>(
        std::vector<std::string>{"path:/tmp/r\xc3\xa9sum\xff.docx", "cancel", "fail:no desktop"});
    std::atomic<int> wakes{0};
    FileDialogChannel channel = file_dialog_channel(
        [scripted](const PreparedDialog& d) { return scripted->answer(d); }, nullptr, [&] { ++wakes; });
    auto first = channel.requester(SaveFileRequest{"Report.md"});
    EXPECT_EQ(first.try_recv().status, base::chan::RecvStatus::Empty) << "nothing runs before the pump";
    pump_file_dialogs(*channel.pump);
    auto one = wait_for(first);
    ASSERT_EQ(one.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(std::get<FileDialogPicked>(*one.value).path, std::optional<std::string>("/tmp/résum\xef\xbf\xbd.docx"))
        << "a path that is not UTF-8 is converted, not refused";
    auto second = channel.requester(OpenFileRequest{"picture"});
    pump_file_dialogs(*channel.pump);
    auto two = wait_for(second);
    ASSERT_EQ(two.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(std::get<FileDialogPicked>(*two.value).path, std::nullopt);
    const auto shown = scripted->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].name, std::optional<std::string>("Report.md"));
    EXPECT_EQ(shown[0].filters[0].name, "Markdown (*.md)");
    EXPECT_FALSE(shown[1].save);

    // With no desktop dialog the probe's text is the answer and the component is not asked.
    auto unavailable = file_dialog_channel([scripted](const PreparedDialog& d) { return scripted->answer(d); },
                                           [] { return std::optional<std::string>(std::string(kNoFileChooser)); },
                                           nullptr);
    auto third = unavailable.requester(OpenFileRequest{"document"});
    pump_file_dialogs(*unavailable.pump);
    auto three = wait_for(third);
    ASSERT_EQ(three.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(std::get<FileDialogUnavailable>(*three.value).text, kNoFileChooser);
    EXPECT_EQ(scripted->shown().size(), 2u);

    // A requester whose pump is gone gives a closed channel.
    channel.pump.reset();
    auto orphan = channel.requester(OpenFileRequest{"document"});
    EXPECT_EQ(orphan.try_recv().status, base::chan::RecvStatus::Disconnected);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (wakes < 2 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(wakes, 2) << "every answer wakes the interface";
}

struct Held {
    std::vector<FileDialogRequest> requests;
    std::vector<base::chan::Sender<FileDialogReply>> senders;
};

AppState blank_state()
{
    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, 0);
    return state;
}

TEST(FileDialogs, OneDialogAtATimeAndEveryEndingIsHandled)
{
    AppState state = blank_state();
    auto held = std::make_shared<Held>();
    state.file_dialog_hooks.launcher = [held](const FileDialogRequest& request) {
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        held->requests.push_back(request);
        held->senders.push_back(std::move(sender));
        return std::move(receiver);
    };
    EXPECT_TRUE(std::holds_alternative<DialogStarted>(
        open_file_dialog(state, OpenFileRequest{"document"}, OpenDocumentPurpose{})));
    EXPECT_TRUE(std::holds_alternative<DialogIgnored>(
        open_file_dialog(state, OpenFileRequest{"document"}, OpenDocumentPurpose{})));
    EXPECT_EQ(state.status_notice, std::optional<std::string>("A file dialog is already open."));
    EXPECT_EQ(held->requests.size(), 1u);
    EXPECT_TRUE(operation_gate(state)) << "nothing switches documents under an open dialog";
    EXPECT_TRUE(std::holds_alternative<DialogNothing>(poll_file_dialog(state)));

    // The dialog thread ends without answering: the purpose sees a cancel.
    held->senders.clear();
    const FileDialogOutcome ended = poll_file_dialog(state);
    ASSERT_TRUE(std::holds_alternative<DialogReply>(ended));
    EXPECT_EQ(std::get<DialogReply>(ended)->to_compact(), R"({"cancelled":true})");
    EXPECT_FALSE(state.pending_file_dialog);

    // A launcher whose answer is already there: the outcome is the answer, not Started.
    state.file_dialog_hooks.launcher = [](const FileDialogRequest&) {
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        (void)sender.send(FileDialogPicked{});
        return std::move(receiver);
    };
    const FileDialogOutcome at_once = open_file_dialog(state, SaveFileRequest{"a.docx"}, SaveAsPurpose{SaveAsPlain{}});
    ASSERT_TRUE(std::holds_alternative<DialogReply>(at_once));
    EXPECT_EQ(std::get<DialogReply>(at_once)->to_compact(), R"({"saved":false})") << "a cancelled Save As";

    // No launcher and no answer hooks: every request is an immediate cancel.
    state.file_dialog_hooks = {};
    const FileDialogOutcome none = open_file_dialog(state, OpenFileRequest{"font"}, AddFontPurpose{});
    EXPECT_EQ(std::get<DialogReply>(none)->to_compact(), R"({"cancelled":true})");
    bool picked = false;
    state.file_dialog_hooks.host_file_picker = [&](std::string_view kind) { picked = kind == "document"; };
    open_document_dialog(state);
    EXPECT_TRUE(picked);
    EXPECT_FALSE(state.pending_file_dialog);
}

TEST(FileDialogs, SaveAsAnswersSaveOrSayWhyNot)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-saveas-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppState state = blank_state();
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), 0));
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "words"}})));
    const std::uint64_t generation = state.session.generation;
    const json::Value follow = json::Value::object({{"id", state.workspace.active_tab}, {"quit", false}});
    const SaveAsPurpose then{SaveAsThenRun{"ui.documents.closeOne", follow, generation}};

    // A format that does not keep everything: the follow-up does not run.
    const DialogReply lossy = handle_file_dialog_answer(state, then, (dir / "notes.txt").string());
    EXPECT_EQ(lossy->to_compact(), R"({"done":false})");
    EXPECT_EQ(state.status_notice, std::optional<std::string>("That format doesn't keep everything, so the document is "
                                                              "still open. Save it as a Word document (.docx) to go on."));
    EXPECT_EQ(state.workspace.tab_order.size(), 1u);

    const DialogReply failed = handle_file_dialog_answer(state, then, (dir / "missing" / "a.docx").string());
    ASSERT_FALSE(failed);
    EXPECT_TRUE(state.status_notice->starts_with("Couldn't save Document1, so it is still open and nothing was lost: "))
        << *state.status_notice;

    const DialogReply saved = handle_file_dialog_answer(state, then, (dir / "kept.docx").string());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->get("done")->to_compact(), "true");
    EXPECT_TRUE(state.workspace.tab_order.empty()) << "saved, so the follow-up closed it";
    EXPECT_TRUE(fs::exists(dir / "kept.docx"));
    fs::remove_all(dir);
}

TEST(FileDialogs, CloseReviewLocationsAreChecked)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-location-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppState state = blank_state();
    ASSERT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), 0));
    const std::uint64_t tab = state.workspace.active_tab;
    CloseReview review;
    review.ids = {tab};
    review.rows.push_back(CloseRow{"Draft", "Draft.docx", std::nullopt, std::nullopt, tab});
    review.review_id = 4;
    state.close.review = review;
    const CloseSaveLocationPurpose purpose{4, tab, state.session.generation};
    struct Case {
        std::string path;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {(dir / "report.pdf").string(), R"("Choose an editable document format for Save As.")"},
        {(dir / ".docx").string(), R"("Choose an editable document format for Save As.")"},
        {(dir / "CON.docx").string(), R"("invalid filename")"},
        {(dir / "gone" / "a.docx").string(), R"("choose an existing folder")"},
        {(dir / "REPORT.DOCX").string(), R"({"saved":false,"updated":)" + std::to_string(tab) + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const DialogReply reply = handle_file_dialog_answer(state, purpose, c.path);
        EXPECT_EQ(reply ? reply->to_compact() : json::Value(reply.error()).to_compact(), c.reply);
    }
    EXPECT_EQ(state.close.review->rows[0].name, "REPORT.DOCX");
    EXPECT_EQ(state.close.review->rows[0].location, fs::canonical(dir).string());
    EXPECT_EQ(state.close.review->rows[0].row_choice, RowChoice::SaveAs);
    const DialogReply stale = handle_file_dialog_answer(state, CloseSaveLocationPurpose{5, tab, 0}, std::nullopt);
    EXPECT_EQ(stale.error(), "the close review changed; the selected path was ignored");
    EXPECT_TRUE(is_editable_document_path("a/b.Json"));
    EXPECT_FALSE(is_editable_document_path("a.docx/b"));
    fs::remove_all(dir);
}

// The purposes whose answer the interface keeps for a dialog of its own: the picked template, the
// dictionary's shared slot, the Compare file; and the open purposes that run a command.
TEST(FileDialogs, PickedPathsGoWhereTheirDialogWaits)
{
    AppState state = blank_state();
    auto slot = std::make_shared<DictionarySlot>();
    struct Case {
        FileDialogPurpose purpose;
        std::optional<std::string> path;
        std::string reply;
        std::optional<std::string> template_slot;
        std::optional<std::string> dictionary_slot;
    };
    const std::vector<Case> cases = {
        {TemplateFilePurpose{}, "/t/letter.dotx", R"({"picked":"/t/letter.dotx"})", "/t/letter.dotx", std::nullopt},
        {TemplateFilePurpose{}, "", R"({"picked":null})", std::nullopt, std::nullopt},
        {TemplateFilePurpose{}, std::nullopt, R"({"picked":null})", std::nullopt, std::nullopt},
        {DictionaryFilePurpose{slot}, "/d/words.dic", R"({"picked":true})", std::nullopt, "/d/words.dic"},
        {DictionaryFilePurpose{slot}, std::nullopt, R"({"picked":true})", std::nullopt, std::nullopt},
        {DictionaryFilePurpose{slot}, "/d/again.dic", R"({"picked":true})", std::nullopt, "/d/again.dic"},
        {DictionaryFilePurpose{slot}, "", R"({"picked":true})", std::nullopt, std::nullopt},
        {CompareFilePurpose{true}, "/c/other.docx", R"({"picked":true})", std::nullopt, std::nullopt},
        {CompareFilePurpose{false}, std::nullopt, R"({"cancelled":true})", std::nullopt, std::nullopt},
        {RecipientListPurpose{}, std::nullopt, R"({"cancelled":true})", std::nullopt, std::nullopt},
        {AddFontPurpose{}, std::nullopt, R"({"cancelled":true})", std::nullopt, std::nullopt},
        {OpenDocumentPurpose{}, std::nullopt, R"({"cancelled":true})", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.purpose.index()) + " " + c.path.value_or("(cancelled)"));
        state.picked_template = "/stale.dotx";
        const DialogReply reply = handle_file_dialog_answer(state, c.purpose, c.path);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->to_compact(), c.reply);
        if (std::holds_alternative<TemplateFilePurpose>(c.purpose)) {
            EXPECT_EQ(state.picked_template, c.template_slot) << "the slot is replaced, never kept";
        }
        if (std::holds_alternative<DictionaryFilePurpose>(c.purpose)) {
            std::lock_guard lock(slot->mutex);
            EXPECT_EQ(slot->path, c.dictionary_slot);
        }
    }

    // The open actions ask for the filter set of their kind, or hand the kind to the host's picker.
    struct Action {
        void (*start)(AppState&);
        std::string kind;
    };
    for (const Action& a : {Action{add_font_dialog, "font"}, Action{recipient_list_dialog, "recipients"},
                            Action{insert_picture_dialog, "picture"}, Action{open_document_dialog, "document"}}) {
        SCOPED_TRACE(a.kind);
        std::vector<FileDialogRequest> asked;
        state.file_dialog_hooks = {};
        state.file_dialog_hooks.launcher = [&asked](const FileDialogRequest& request) {
            asked.push_back(request);
            auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
            (void)sender.send(FileDialogPicked{});
            return std::move(receiver);
        };
        a.start(state);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], FileDialogRequest(OpenFileRequest{a.kind}));
        EXPECT_FALSE(state.pending_file_dialog) << "the cancel was taken at once";
        std::string handed;
        state.file_dialog_hooks.host_file_picker = [&handed](std::string_view kind) { handed = kind; };
        a.start(state);
        EXPECT_EQ(handed, a.kind);
        EXPECT_EQ(asked.size(), 1u) << "the host's picker starts no dialog of ours";
    }
}

// "ui.openFileDialog" goes through the one pending slot, and the picked file opens in its own tab.
TEST(FileDialogs, TheOpenDialogCommandOpensThePickedDocument)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-opendialog-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "letter.docx").string();
    {
        engine::Session writer = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(writer, "text.insert", json::Value::object({{"text", "Dear reader"}})));
        ASSERT_TRUE(engine::execute(writer, "file.save", json::Value::object({{"path", file}})));
    }
    AppState state = blank_state();
    std::optional<base::chan::Sender<FileDialogReply>> held;
    state.file_dialog_hooks.launcher = [&held](const FileDialogRequest&) {
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        held = std::move(sender);
        return std::move(receiver);
    };
    EXPECT_EQ(dispatch_command(state, "ui.openFileDialog", json::Value::object())->to_compact(),
              R"({"pending":"openFileDialog"})");
    EXPECT_EQ(dispatch_command(state, "ui.openFileDialog", json::Value::object()).error(),
              "A file dialog is already open.");
    ASSERT_TRUE(held);
    (void)held->send(FileDialogPicked{file});
    const FileDialogOutcome opened = poll_file_dialog(state);
    ASSERT_TRUE(std::holds_alternative<DialogReply>(opened));
    ASSERT_TRUE(std::get<DialogReply>(opened)) << std::get<DialogReply>(opened).error();
    EXPECT_EQ(state.session.file_path, std::optional<std::string>(file));
    EXPECT_EQ(state.workspace.tab_order.size(), 1u);
    auto text = engine::execute(state.session, "document.text", json::Value::object());
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(*text->get("text")->as_string()), "Dear reader");
    fs::remove_all(dir);
}

// Revisions are kept for the files a save binds the session to: those that read back as the
// document written. Exports such as Markdown or PDF and the Word 97-2003 files we only read are not.
TEST(FileDialogs, EditableDocumentsAreThoseThatReadBackAsWritten)
{
    struct Case {
        std::string_view path;
        bool editable;
    };
    const Case cases[] = {
        {"a.docx", true}, {"a.DOCM", true}, {"a.dotx", true}, {"a.dotm", true}, {"a.json", true},
        {"a.odt", true},  {"a.rtf", true},  {"a.xml", true},  {"a.doc", false}, {"a.md", false},
        {"a.txt", false}, {"a.html", false}, {"a.pdf", false}, {"a.png", false}, {"a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_editable_document_path(c.path), c.editable);
    }
}

// An export or print command that comes without a destination asks for one, suggesting the tab's
// name with the format's extension; the answer runs the export for the document as it was asked.
TEST(FileDialogs, ExportsAskWhereThenWriteTheChosenFormat)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-export-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppState state = blank_state();
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "Exported words"}})));
    state.display_name = "Report";
    std::vector<std::string> suggested;
    std::string answer;
    state.file_dialog_hooks.save_answer = [&](std::string_view name) {
        suggested.emplace_back(name);
        return std::optional<std::string>(answer);
    };
    struct Case {
        std::string id;
        json::Value params;
        std::string suggested;
        std::string reply;
        std::string head;  // the written file's first bytes
    };
    const Case cases[] = {
        {"file.exportCopy", json::Value::object(), "Report.docx", R"({"pending":"exportCopy"})", "PK"},
        {"file.exportPdf", json::Value(), "Report.pdf", R"({"pending":"exportPdf"})", "%PDF"},
        {"file.exportPdf", json::Value::object({{"path", "  "}}), "Report.pdf", R"({"pending":"exportPdf"})", "%PDF"},
        {"file.exportPng", json::Value::object(), "Report.png", R"({"pending":"exportPng"})", "\x89PNG"},
        {"file.printPdf", json::Value::object(), "Report.pdf", R"({"pending":"printPdf"})", "%PDF"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.params.to_compact());
        answer = (dir / ("out" + std::to_string(n++) + "." + c.suggested.substr(c.suggested.rfind('.') + 1))).string();
        suggested.clear();
        const TabResult reply = dispatch_command(state, c.id, c.params);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->to_compact(), c.reply);
        EXPECT_EQ(suggested, std::vector<std::string>{c.suggested});
        std::ifstream in(answer, std::ios::binary);
        std::string head(c.head.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(state.status_notice, std::optional<std::string>("Exported " + answer));
    }
    EXPECT_EQ(state.session.file_path, std::nullopt) << "an export leaves the document where it was";

    // With a destination the command runs as given.
    const std::string direct = (dir / "direct.pdf").string();
    const TabResult ran = dispatch_command(state, "file.exportPdf", json::Value::object({{"path", direct}}));
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_FALSE(ran->get("pending"));
    EXPECT_TRUE(fs::exists(direct));

    struct Named {
        std::string format;
        std::string suggested;
    };
    for (const Named& c : {Named{"pdf-compact", "Report.pdf"}, Named{"wordml2003", "Report.xml"},
                           Named{"odt", "Report.odt"}, Named{"xml", "Report.xml"}}) {
        SCOPED_TRACE(c.format);
        suggested.clear();
        answer = (dir / ("named-" + c.format + "." + std::string(export_extension(c.format)))).string();
        export_format_by_name(state, c.format);
        EXPECT_EQ(suggested, std::vector<std::string>{c.suggested});
        EXPECT_TRUE(fs::exists(answer));
    }
    std::ifstream word2003(dir / "named-wordml2003.xml");
    const std::string text((std::istreambuf_iterator<char>(word2003)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<w:wordDocument "), std::string::npos);

    // A cancel, or another document in the tab or another tab in front, writes nothing.
    const ExportPurpose asked{"pdf", state.workspace.active_tab, state.session.generation};
    EXPECT_EQ(handle_file_dialog_answer(state, asked, std::nullopt)->to_compact(), R"({"cancelled":true})");
    const std::string stale = (dir / "stale.pdf").string();
    for (const ExportPurpose& changed : {ExportPurpose{"pdf", asked.tab, asked.generation + 1},
                                         ExportPurpose{"pdf", asked.tab + 1, asked.generation}}) {
        state.status_notice.reset();
        EXPECT_EQ(handle_file_dialog_answer(state, changed, stale)->to_compact(), R"({"cancelled":true})");
        EXPECT_EQ(state.status_notice,
                  std::optional<std::string>("The export was cancelled because the active document changed."));
        EXPECT_FALSE(fs::exists(stale));
    }

    // Print to PDF keeps the panel's choices and adds the path.
    const std::string printed = (dir / "printed.pdf").string();
    const PrintPdfPurpose print{json::Value::object({{"pages", "1"}})};
    const DialogReply done = handle_file_dialog_answer(state, print, printed);
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(fs::exists(printed));
    EXPECT_EQ(handle_file_dialog_answer(state, print, std::nullopt)->to_compact(), R"({"cancelled":true})");
    fs::remove_all(dir);
}

}
}
