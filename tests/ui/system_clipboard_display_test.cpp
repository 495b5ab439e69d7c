// The system clipboard between our window and other programs, on a virtual display: a copy in one
// program is read by xclip in every format and pasted into a second program; what xclip puts there
// pastes into ours.

#include "system_fixtures.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

class SystemClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "no virtual display: " << xvfb.problem();
        if (::access("/usr/bin/xclip", X_OK) != 0)
            GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
        scratch = fs::temp_directory_path() / ("calvera-clipboard-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override
    {
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    std::vector<std::string> env() { return testing::with_env(testing::current_environment(), "DISPLAY", xvfb.display()); }

    // What xclip reads from the clipboard under this type (its exit status apart).
    testing::ProcessResult xclip_out(const std::string& type)
    {
        return testing::run_process({"/usr/bin/xclip", "-o", "-selection", "clipboard", "-t", type}, env(),
                                    scratch.string());
    }

    // xclip serving a file under a type, in the foreground until the handle goes.
    testing::Child xclip_in(const std::string& type, const fs::path& file)
    {
        return testing::Child({"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", file.string()},
                              env(), scratch.string());
    }

    // Waits until xclip sees the type offered.
    bool offered(const std::string& type)
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < give_up) {
            const auto targets = xclip_out("TARGETS");
            if (targets.out.find(type) != std::string::npos)
                return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    }

    testing::VirtualDisplay xvfb;
    fs::path scratch;
};

TEST_F(SystemClipboard, ACopyIsReadInEveryFormatAndPastesIntoASecondProgramAsEqualBlocks)
{
    Instance source(xvfb.display(), scratch / "one");
    const std::string started = source.start();
    ASSERT_EQ(started, "");

    // An Arabic paragraph, right to left, with a bold word; then a Latin one in italics and red.
    ASSERT_TRUE(ok(source.command("para.rtl")));
    ASSERT_TRUE(ok(source.command("text.insert", json::Value::object({{"text", "النص "}}))));
    ASSERT_TRUE(ok(source.command("format.bold")));
    ASSERT_TRUE(ok(source.command("text.insert", json::Value::object({{"text", "العربي"}}))));
    ASSERT_TRUE(ok(source.command("format.bold")));
    ASSERT_TRUE(ok(source.command("text.newParagraph")));
    ASSERT_TRUE(ok(source.command("para.ltr")));
    ASSERT_TRUE(ok(source.command("format.italic")));
    ASSERT_TRUE(ok(source.command("format.color", json::Value::object({{"color", "C00000"}}))));
    ASSERT_TRUE(ok(source.command("text.insert", json::Value::object({{"text", "Latin text"}}))));
    ASSERT_TRUE(ok(source.command("select.all")));
    // The copy comes from the keyboard, as a user's would.
    ASSERT_TRUE(ok(source.call("ui.key", json::Value::object({{"key", "KeyC"}, {"ctrl", true}}))));
    ASSERT_TRUE(offered("text/html")) << xclip_out("TARGETS").err;

    const auto targets = xclip_out("TARGETS");
    for (const char* type :
         {"UTF8_STRING", "text/plain", "text/html", "text/rtf", "application/rtf", "application/x-calvera-fragment+json"})
        EXPECT_NE(targets.out.find(type), std::string::npos) << type << " in " << targets.out;
    const auto text = xclip_out("UTF8_STRING");
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "النص العربي\nLatin text");
    const auto html = xclip_out("text/html");
    EXPECT_EQ(html.status, 0);
    EXPECT_NE(html.out.find("العربي"), std::string::npos) << html.out;
    EXPECT_NE(html.out.find("Latin text"), std::string::npos) << html.out;
    EXPECT_NE(html.out.find("rtl"), std::string::npos) << html.out;
    const auto rtf = xclip_out("text/rtf");
    EXPECT_EQ(rtf.status, 0);
    EXPECT_TRUE(rtf.out.starts_with("{\\rtf")) << rtf.out.substr(0, 80);
    EXPECT_NE(rtf.out.find("\\rtlpar"), std::string::npos);
    EXPECT_NE(rtf.out.find("\\b"), std::string::npos);
    // A type that is not offered is refused, not answered with something else.
    EXPECT_NE(xclip_out("image/png").status, 0);

    const std::string source_first = source.paragraph(0);
    const std::string source_second = source.paragraph(1);

    Instance target(xvfb.display(), scratch / "two");
    ASSERT_EQ(target.start(), "");
    const json::Value pasted = target.call("ui.key", json::Value::object({{"key", "KeyV"}, {"ctrl", true}}));
    ASSERT_TRUE(ok(pasted)) << pasted.to_compact();
    const json::Value text_after = poll_until([&] { return target.call("document.text"); },
                                              [](const json::Value& r) {
                                                  const json::Value* result = r.get("result");
                                                  return result && result->get("text")->as_string()->find("Latin") !=
                                                                       std::string::npos;
                                              });
    EXPECT_EQ(target.text(), "النص العربي\nLatin text") << text_after.to_compact();
    EXPECT_EQ(target.paragraph(0), source_first);
    EXPECT_EQ(target.paragraph(1), source_second);
}

TEST_F(SystemClipboard, WhatXclipPutsThereIsPastedAsHtmlAndAsAPicture)
{
    Instance program(xvfb.display(), scratch / "one");
    ASSERT_EQ(program.start(), "");

    const fs::path html = scratch / "in.html";
    std::ofstream(html) << "<p>From <b>another</b> program: نص</p>";
    {
        testing::Child server = xclip_in("text/html", html);
        ASSERT_TRUE(offered("text/html"));
        const json::Value pasted = program.command("edit.paste");
        ASSERT_TRUE(ok(pasted)) << pasted.to_compact();
        EXPECT_EQ(program.text(), "From another program: نص");
        EXPECT_NE(program.paragraph(0).find("\"bold\":true"), std::string::npos) << program.paragraph(0);
    }

    // A one-pixel PNG, as another program copies a picture.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                                 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                                 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const fs::path picture = scratch / "in.png";
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    {
        testing::Child server = xclip_in("image/png", picture);
        ASSERT_TRUE(offered("image/png"));
        const json::Value pasted = program.command("edit.paste");
        ASSERT_TRUE(ok(pasted)) << pasted.to_compact();
        EXPECT_NE(pasted.get("result")->to_compact().find("media"), std::string::npos) << pasted.to_compact();
        EXPECT_NE(program.paragraph(0).find(R"("media":"image1.png","type":"image")"), std::string::npos)
            << program.paragraph(0);
    }

    // Nothing that pastes: the error names what the clipboard holds.
    const fs::path odd = scratch / "odd.bin";
    std::ofstream(odd) << "x";
    {
        testing::Child server = xclip_in("application/x-odd", odd);
        ASSERT_TRUE(offered("application/x-odd"));
        const json::Value pasted = program.command("edit.paste");
        ASSERT_TRUE(pasted.get("error")) << pasted.to_compact();
        EXPECT_EQ(pasted.get("error")->to_compact(),
                  "\"nothing on the clipboard can be pasted here (it holds application/x-odd)\"");
    }
}

}
}
