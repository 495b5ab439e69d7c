/*
 * Checks how reports are turned into JSON text, written to a local folder and confirmed in a
 * dialog. A plain report goes from a JSON value to pretty text, is shown with its target folder,
 * and is saved under a name built from a nanosecond count and an attempt number. An answer report
 * has its own writer with a fixed key order, its own size limit and its own file names. The file
 * tests pass the nanosecond themselves, which makes name collisions repeatable, and the queue test
 * drives both dialogs through one AppState.
 */
#include "ui/dialogs/feedback/local_reports.h"

#include "doc/construct.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"

#include "support/env_value.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Reads in binary mode so that the comparison is byte for byte; a file that cannot be opened reads
// as an empty string.
std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Directory iteration has no fixed order, hence the sort. The error code keeps a missing or
// unreadable folder from throwing: it gives an empty list instead.
std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LocalReportText, OnlyAJsonObjectOfAtMost64KiBIsSaved)
{
    // The fixed part around the x's is 8 bytes, six for {"a":" and two for "}. Subtracting 8
    // therefore lands exactly on the limit and subtracting 7 lands one byte over.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", false},
        {"[]", false},
        {"null", false},
        {"1", false},
        {"\"text\"", false},
        {"{", false},
        {"{} {}", false},
        {"{}", true},
        {" {\"a\": [1, 2]}\n", true},
        // The limit counts the whole text: 65,536 bytes pass, one more does not.
        {"{\"a\":\"" + std::string(kMaxReportTextBytes - 8, 'x') + "\"}", true},
        {"{\"a\":\"" + std::string(kMaxReportTextBytes - 7, 'x') + "\"}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_valid_report_text(c.text), c.valid) << c.text.substr(0, 20) << " (" << c.text.size() << " bytes)";
}

TEST(LocalReportText, IsPrettyWithTheKeysInByteOrder)
{
    // The keys are given as word, reason, readings, empty and must come out sorted; "readings"
    // precedes "reason" because 'd' sorts before 's'. An empty object stays on one line and Arabic
    // letters are not escaped.
    const json::Value report = json::Value::object(
        {{"word", "كتاب"}, {"reason", "a \"b\"\n"}, {"readings", json::Value::array({json::Value(1), json::Value(true)})},
         {"empty", json::Value::object()}});
    EXPECT_EQ(report_json_text(report), "{\n"
                                         "  \"empty\": {},\n"
                                         "  \"readings\": [\n"
                                         "    1,\n"
                                         "    true\n"
                                         "  ],\n"
                                         "  \"reason\": \"a \\\"b\\\"\\n\",\n"
                                         "  \"word\": \"كتاب\"\n"
                                         "}");
}

TEST(AnswerReportJson, KeepsTheFileOrderAndEscapesOnlyWhatJsonMust)
{
    AnswerReport report{"ذهب الولد\t\"إلى\"", "Engines grammar rules (engine-orq)", "0.1.0", "line\\", "فاعل مرفوع"};
    report.confirmed = true;  // the flags are the window's, never the file's
    const auto text = answer_report_to_json(report);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n"
                     "  \"text\": \"ذهب الولد\\t\\\"إلى\\\"\",\n"
                     "  \"engine_name\": \"Engines grammar rules (engine-orq)\",\n"
                     "  \"engine_version\": \"0.1.0\",\n"
                     "  \"provenance\": \"line\\\\\",\n"
                     "  \"answer\": \"فاعل مرفوع\"\n"
                     "}");
    // The provenance is the engine's name, its version and a fixed tag, joined by single spaces.
    EXPECT_EQ(irab_answer_provenance("Engines grammar rules (engine-orq)", "0.1.0"),
              "Engines grammar rules (engine-orq) 0.1.0 engines-cv-tester-20261118c");
}

TEST(LocalReportFiles, AConfirmedTextIsWrittenByteForByteUnderTheFirstFreeName)
{
    TempFolder temp;
    // Neither "reports" nor "irab" exists yet, so the first save has to create both.
    const fs::path folder = fs::path(temp.path()) / "reports" / "irab";  // made with its parents
    const auto first = save_report_text("{}", folder.string(), 1234);
    ASSERT_TRUE(first);
    EXPECT_EQ(fs::path(*first).filename(), "report-1234-0.json");
    EXPECT_EQ(read(*first), "{}");
    // The same nanosecond again: number 0 is taken, so the save moves on to number 1 rather than
    // overwrite the first file.
    const auto second = save_report_text("{\"a\": 1}", folder.string(), 1234);
    ASSERT_TRUE(second);
    EXPECT_EQ(fs::path(*second).filename(), "report-1234-1.json");

    // With all eight names of a nanosecond taken the save fails and leaves nothing new.
    for (int attempt = 2; attempt < kReportNameAttempts; ++attempt)
        std::ofstream(folder / ("report-1234-" + std::to_string(attempt) + ".json")) << "x";
    // Numbers 0 and 1 came from the saves and 2 to 7 from the loop, so no attempt finds a free
    // name.
    EXPECT_FALSE(save_report_text("{}", folder.string(), 1234));
    EXPECT_EQ(names_in(folder).size(), 8u);
    EXPECT_TRUE(save_report_text("{}", folder.string(), 1235)) << "another nanosecond has free names";

    // Nanosecond 99 has no files yet, so these two fail for their text and for the empty folder
    // name, not for want of a name.
    EXPECT_FALSE(save_report_text("[]", folder.string(), 99)) << "checked again at the save";
    EXPECT_FALSE(save_report_text("{}", "", 99));
}

TEST(LocalReportFiles, AnUnwritableFolderFailsAndLeavesNoFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder temp;
    const fs::path folder = fs::path(temp.path()) / "locked";
    fs::create_directories(folder);
    // Read and execute still allow listing and entering the folder; only creating a file in it is
    // refused.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(save_report_text("{}", folder.string(), 1));
    EXPECT_FALSE(save_answer_report(AnswerReport{}, folder.string(), 1));
    // names_in returns an empty list for a folder it cannot read, so full access is restored
    // first: an empty result then really means no file.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(names_in(folder).empty());
}

TEST(LocalReportFiles, AnswerReportsTakeAFreshCounterEveryAttemptAndKeepToTheSizeLimit)
{
    TempFolder temp;
    const std::string folder = temp.path();
    const AnswerReport report{"text", "engine", "1", "provenance", "answer"};
    const auto first = save_answer_report(report, folder, 77);
    const auto second = save_answer_report(report, folder, 77);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second) << "two saves in one nanosecond get two names";
    // The process id is part of the name and a counter follows it, so only the part before the
    // counter can be predicted.
    const std::string prefix = "tester-77-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(fs::path(*first).filename().string().rfind(prefix, 0), 0u) << *first;
    EXPECT_EQ(read(*first), *answer_report_to_json(report));

    AnswerReport large = report;
    // The text alone fills the limit, so the keys and quotes around it push the JSON over. The
    // count of two files below shows that the refused save left nothing behind.
    large.text = std::string(kMaxAnswerReportBytes, 'x');
    EXPECT_FALSE(save_answer_report(large, folder, 78));
    EXPECT_EQ(names_in(folder).size(), 2u);
}

TEST(LocalReportQueue, TheLatestReportIsOnShowAndAnAnswerReportCanBeDismissed)
{
    AppState state{engine::session_new(doc::document_from_plain_text(""))};
    local_report_write(state, json::Value::object({{"word", "a"}}), "/reports");
    // The second report replaces the first in the dialog, and its folder comes with it: "/other",
    // not "/reports".
    local_report_write(state, json::Value::object({{"word", "b"}, {"reason", "wrong"}}), "/other");
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->kind, kLocalReportDialog);
    const LocalReportConfirmation shown = confirmation_of_form(state.dialog->form);
    EXPECT_EQ(shown, (LocalReportConfirmation{"{\n  \"reason\": \"wrong\",\n  \"word\": \"b\"\n}", "/other",
                                              ReportStatus::NotTried}));
    EXPECT_FALSE(dismiss_answer_report(state)) << "only an answer report is dismissed";
    EXPECT_TRUE(state.dialog);

    // The last three values set the flags, which showing the report must clear; the expected value
    // below leaves them at their defaults.
    AnswerReport answer{"t", "e", "1", "p", "a", true, true, true};
    show_answer_report(state, answer);
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(answer_report_of_form(state.dialog->form), (AnswerReport{"t", "e", "1", "p", "a"})) << "flags start clear";
    EXPECT_TRUE(dismiss_answer_report(state));
    EXPECT_FALSE(state.dialog);
    // With no dialog open there is nothing to dismiss, and the call says so instead of failing.
    EXPECT_FALSE(dismiss_answer_report(state));
}

}
}
