// The system clipboard between our window and other programs, on a virtual display: a copy in one
// program is read by xclip in every format and pasted into a second program; what xclip puts there
// pastes into ours.

#include "system_fixtures.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>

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

// Drives running program instances on a private X display, with xclip or a small X client playing
// the other program. Outward, a keyboard copy in one instance is read back by xclip and pasted
// into a second instance; inward, something takes the clipboard and the instance pastes it by
// command. The fixture gives each test its own display and an emptied scratch folder. An X
// selection is served live by its owner, so in each test the owner must still be running while the
// paste happens, and the tests wait until the type is offered before they paste.
class SystemClipboard : public ::testing::Test {
protected:
    // Both requirements are checked before anything touches the disk. A skip leaves scratch empty,
    // and TearDown relies on that to know there is nothing to remove.
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "no virtual display: " << xvfb.problem();
        if (::access("/usr/bin/xclip", X_OK) != 0)
            GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the path, so the folder is removed and made anew each time; remove_all on
        // a missing path is no error.
        scratch = fs::temp_directory_path() / ("calvera-clipboard-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override
    {
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    // DISPLAY is replaced so that xclip talks to the same X server as the program instances, not
    // to the desktop the tests were started from.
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
        // Without -quiet xclip would fork into the background, and the Child handle would no
        // longer hold the process that owns the selection. Callers keep the handle in a block,
        // whose end also ends the offer.
        return testing::Child({"/usr/bin/xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", file.string()},
                              env(), scratch.string());
    }

    // Waits until xclip sees the type offered.
    bool offered(const std::string& type)
    {
        // The steady clock keeps the ten-second limit unaffected by changes to the system time.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < give_up) {
            // Only the output is searched. While the clipboard has no owner, or the previous one
            // still answers, the type isn't in the list and the loop asks again.
            const auto targets = xclip_out("TARGETS");
            if (targets.out.find(type) != std::string::npos)
                return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    }

    // Declared in the fixture, so it outlives the Instance and Child objects local to a test body,
    // which need the display until they end.
    testing::VirtualDisplay xvfb;
    fs::path scratch;
};

TEST_F(SystemClipboard, ACopyIsReadInEveryFormatAndPastesIntoASecondProgramAsEqualBlocks)
{
    // Each instance gets a folder of its own below scratch, "one" and "two", so the two programs
    // in this test share nothing but the display.
    Instance source(xvfb.display(), scratch / "one");
    const std::string started = source.start();
    ASSERT_EQ(started, "");

    // An Arabic paragraph, right to left, with a bold word; then a Latin one in italics and red.
    ASSERT_TRUE(ok(source.command("para.rtl")));
    // The trailing space is part of the plain run. Bold starts after it, and the two inserts join
    // to the text expected below.
    ASSERT_TRUE(ok(source.command("text.insert", json::Value::object({{"text", "النص "}}))));
    ASSERT_TRUE(ok(source.command("format.bold")));
    ASSERT_TRUE(ok(source.command("text.insert", json::Value::object({{"text", "العربي"}}))));
    // The same command stands on both sides of the word: the first starts bold, this one ends it
    // before the new paragraph, so the Latin text is italic and red but not bold.
    ASSERT_TRUE(ok(source.command("format.bold")));
    ASSERT_TRUE(ok(source.command("text.newParagraph")));
    ASSERT_TRUE(ok(source.command("para.ltr")));
    ASSERT_TRUE(ok(source.command("format.italic")));
    ASSERT_TRUE(ok(source.command("format.color", json::Value::object({{"color", "C00000"}}))));
    ASSERT_TRUE(ok(source.command("text.insert", json::Value::object({{"text", "Latin text"}}))));
    ASSERT_TRUE(ok(source.command("select.all")));
    // The copy comes from the keyboard, as a user's would.
    ASSERT_TRUE(ok(source.call("ui.key", json::Value::object({{"key", "KeyC"}, {"ctrl", true}}))));
    // Another program sees the copy only once the selection has changed hands on the X server, so
    // the reads below must not start before this wait succeeds.
    ASSERT_TRUE(offered("text/html")) << xclip_out("TARGETS").err;

    const auto targets = xclip_out("TARGETS");
    for (const char* type :
         {"UTF8_STRING", "text/plain", "text/html", "text/rtf", "application/rtf", "application/x-calvera-fragment+json"})
        EXPECT_NE(targets.out.find(type), std::string::npos) << type << " in " << targets.out;
    const auto text = xclip_out("UTF8_STRING");
    EXPECT_EQ(text.status, 0);
    // Plain text joins the two paragraphs with one newline and ends without one.
    EXPECT_EQ(text.out, "النص العربي\nLatin text");
    const auto html = xclip_out("text/html");
    EXPECT_EQ(html.status, 0);
    EXPECT_NE(html.out.find("العربي"), std::string::npos) << html.out;
    EXPECT_NE(html.out.find("Latin text"), std::string::npos) << html.out;
    // Direction has to survive in both rich formats: here as "rtl" in the HTML, below as the RTF
    // control word \rtlpar.
    EXPECT_NE(html.out.find("rtl"), std::string::npos) << html.out;
    const auto rtf = xclip_out("text/rtf");
    EXPECT_EQ(rtf.status, 0);
    EXPECT_TRUE(rtf.out.starts_with("{\\rtf")) << rtf.out.substr(0, 80);
    EXPECT_NE(rtf.out.find("\\rtlpar"), std::string::npos);
    EXPECT_NE(rtf.out.find("\\b"), std::string::npos);
    // A type that is not offered is refused, not answered with something else.
    EXPECT_NE(xclip_out("image/png").status, 0);

    // The paragraphs are taken in serialised form, so the comparison at the end covers formatting
    // and direction as well as the words.
    const std::string source_first = source.paragraph(0);
    const std::string source_second = source.paragraph(1);

    // The source instance stays alive in this scope because it still owns the selection; the
    // second program's paste is answered by it.
    Instance target(xvfb.display(), scratch / "two");
    ASSERT_EQ(target.start(), "");
    const json::Value pasted = target.call("ui.key", json::Value::object({{"key", "KeyV"}, {"ctrl", true}}));
    ASSERT_TRUE(ok(pasted)) << pasted.to_compact();
    // The reply to the key press isn't taken as proof that the text has arrived. Waiting for
    // "Latin", which stands in the last paragraph, means that the first one is in place too. A
    // reply without a "result" counts as not yet.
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

// Three rounds on one document, each with its own xclip in its own block. Each round waits for a
// type the round before didn't offer, so it can't mistake the old owner for the new one.
TEST_F(SystemClipboard, WhatXclipPutsThereIsPastedAsHtmlAndAsAPicture)
{
    Instance program(xvfb.display(), scratch / "one");
    ASSERT_EQ(program.start(), "");

    const fs::path html = scratch / "in.html";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before xclip opens it.
    std::ofstream(html) << "<p>From <b>another</b> program: نص</p>";
    {
        testing::Child server = xclip_in("text/html", html);
        ASSERT_TRUE(offered("text/html"));
        // Pasting by command gives the outcome in the reply itself, so the document is checked at
        // once, without the polling that the key press needs.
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
    // The length is passed explicitly because the picture holds zero bytes, at which text output
    // of a character pointer would stop. Binary mode keeps the bytes unchanged.
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    {
        testing::Child server = xclip_in("image/png", picture);
        ASSERT_TRUE(offered("image/png"));
        const json::Value pasted = program.command("edit.paste");
        ASSERT_TRUE(ok(pasted)) << pasted.to_compact();
        EXPECT_NE(pasted.get("result")->to_compact().find("media"), std::string::npos) << pasted.to_compact();
        // The picture joins the first paragraph, where the HTML text already stands, and gets the
        // name image1.png as the first one in this document.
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
        // get gives a null pointer when the reply has no such key, so the error must be asserted
        // before it is dereferenced below.
        ASSERT_TRUE(pasted.get("error")) << pasted.to_compact();
        // to_compact writes JSON, hence the quotes inside the expected string. TARGETS, which
        // xclip also offers, is not among the names listed.
        EXPECT_EQ(pasted.get("error")->to_compact(),
                  "\"nothing on the clipboard can be pasted here (it holds application/x-odd)\"");
    }
}

// Prints a PNG's size and its pixels as RGBA hex, read with nothing but the standard library.
constexpr const char* kPngPixels = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
at, idat = 8, b''
while at < len(data):
    size, kind = struct.unpack('>I4s', data[at:at + 8])
    body = data[at + 8:at + 8 + size]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    at += 12 + size
assert depth == 8 and colour == 6
raw, rows, stride, prev = zlib.decompress(idat), [], width * 4, bytearray(width * 4)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
print('%dx%d' % (width, height), ' '.join(bytes(r[i:i + 4]).hex() for r in rows for i in range(0, stride, 4)))
)";

// An older X program's copy of a picture: the clipboard offers only a pixmap on the display.
class PixmapOwner {
public:
    // Draws the picture, takes the clipboard and only then starts the thread. From that point the
    // connection is used by the serving thread alone, until the destructor has joined it. If the
    // display can't be opened, no thread starts and owns() is false.
    explicit PixmapOwner(const std::string& display_name) : m_display(XOpenDisplay(display_name.c_str()))
    {
        if (!m_display)
            return;
        const int screen = DefaultScreen(m_display);
        // The window is never mapped. It exists because a selection must be owned by a window, to
        // which the server sends the requests.
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        // Three by two: red, green, blue over white, black, grey.
        const unsigned long colours[6] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0x000000, 0x808080};
        // The colours are sent as raw pixel values, so they mean red, green and so on only where
        // the screen's visual is laid out as 0xRRGGBB.
        m_pixmap = XCreatePixmap(m_display, m_window, 3, 2, DefaultDepth(m_display, screen));
        const GC gc = XCreateGC(m_display, m_pixmap, 0, nullptr);
        for (int i = 0; i < 6; ++i) {
            XSetForeground(m_display, gc, colours[i]);
            // The index runs along the rows: i = 4 gives x = 1, y = 1, the black point in the
            // middle of the lower row.
            XDrawPoint(m_display, m_pixmap, gc, i % 3, i / 3);
        }
        XFreeGC(m_display, gc);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        // Waits until the server has carried out the drawing and the change of owner, so both are
        // done when the constructor returns.
        XSync(m_display, False);
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters: the thread uses the connection until it is joined, so the display is
    // closed last. Closing it also frees the window and pixmap and gives up the selection. After a
    // failed open there is neither a thread to join nor a display to close.
    ~PixmapOwner()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display)
            XCloseDisplay(m_display);
    }
    [[nodiscard]] bool owns() const { return m_display != nullptr; }

private:
    // Answers selection requests until told to stop. It polls with XPending because a blocking
    // XNextEvent would not notice m_stop while no event arrives.
    void serve()
    {
        while (!m_stop) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                // Echoing the property tells the requestor that the data is there. For a target
                // not served it is set to None below, which is how X reports a refusal.
                reply.xselection.property = request.property;
                if (request.target == m_targets) {
                    // Format 32 data is handed to Xlib as an array of long, even where long has 64
                    // bits. Atom is an unsigned long, so the array can be passed as it is.
                    const Atom offered[] = {m_targets, XA_PIXMAP};
                    XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offered), 2);
                } else if (request.target == XA_PIXMAP) {
                    // Only the pixmap's id goes over, not its pixels. The requestor reads those
                    // from the server, so the pixmap must exist until the paste is finished.
                    const unsigned long pixmap = m_pixmap;
                    XChangeProperty(m_display, request.requestor, request.property, XA_PIXMAP, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
                } else {
                    reply.xselection.property = None;
                }
                // Sent after the property is written, because the requestor reads the property as
                // soon as this event arrives.
                XSendEvent(m_display, request.requestor, False, 0, &reply);
                XFlush(m_display);
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
    }

    Display* m_display = nullptr;
    Window m_window = None;
    Pixmap m_pixmap = None;
    Atom m_clipboard = None, m_targets = None;
    // Atomic because the destructor sets it on the test's thread while serve() reads it on its
    // own.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(SystemClipboard, APictureHeldAsAPixmapIsPastedAndOneInAnUnreadFormatIsNamed)
{
    Instance program(xvfb.display(), scratch / "one");
    ASSERT_EQ(program.start(), "");
    {
        // Stays in scope until the picture has been pasted and checked; its end gives up the
        // clipboard before xclip takes it for the second round.
        PixmapOwner owner(xvfb.display());
        ASSERT_TRUE(owner.owns());
        ASSERT_TRUE(offered("PIXMAP"));
        const json::Value pasted = program.command("edit.paste");
        ASSERT_TRUE(ok(pasted)) << pasted.to_compact();
        EXPECT_NE(program.paragraph(0).find(R"("media":"image1.png","type":"image")"), std::string::npos)
            << program.paragraph(0);
        // The pasted picture is the pixmap's, pixel for pixel: saved and read back as the PNG it became.
        const json::Value saved = program.command("file.saveAs", json::Value::object({{"path", (scratch / "p.docx").string()}}));
        ASSERT_TRUE(ok(saved)) << saved.to_compact();
        // A .docx is a zip archive, and -p writes the named entry to standard output, so png.out
        // holds the PNG's bytes.
        const testing::ProcessResult png =
            testing::run_process({"/usr/bin/unzip", "-p", (scratch / "p.docx").string(), "word/media/image1.png"}, env(),
                                 scratch.string());
        ASSERT_EQ(png.status, 0) << png.err;
        const fs::path picture = scratch / "pasted.png";
        std::ofstream(picture, std::ios::binary) << png.out;
        const testing::ProcessResult pixels =
            testing::run_process({"/usr/bin/python3", "-c", kPngPixels, picture.string()}, env(), scratch.string());
        ASSERT_EQ(pixels.status, 0) << pixels.err;
        // Pixels come row by row in the order the owner drew them. A pixmap of this kind has no
        // transparency, so the alpha is ff throughout: 0x808080 at x = 2, y = 1 comes out last as
        // 808080ff.
        EXPECT_EQ(pixels.out, "3x2 ff0000ff 00ff00ff 0000ffff ffffffff 000000ff 808080ff\n");
    }

    const fs::path tiff = scratch / "in.tiff";
    // Just the first characters of a TIFF header, with no picture behind them. The type is known
    // as a picture's, so the error is about decoding, unlike the one for application/x-odd.
    std::ofstream(tiff) << "II*";
    {
        testing::Child server = xclip_in("image/tiff", tiff);
        ASSERT_TRUE(offered("image/tiff"));
        const json::Value pasted = program.command("edit.paste");
        ASSERT_TRUE(pasted.get("error")) << pasted.to_compact();
        EXPECT_EQ(pasted.get("error")->to_compact(),
                  "\"the picture on the clipboard couldn't be read: Norvel Calvera can't decode its format\"");
    }
}

}
}
