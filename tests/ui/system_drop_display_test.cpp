// A file dropped on the window, as a file manager drops it: this test is the drag source of the
// X drag-and-drop protocol (XDND 5), offering "text/uri-list" to the program's window.

#include "system_fixtures.h"
#include "xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <poll.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

// A top-level window that takes drops, found by its XdndAware property.
Window find_drop_target(Display* display, Atom aware)
{
    // Looks only at direct children of the root window and returns the first that carries the
    // property, or None. The window stays owned by its program; the caller gets just its id.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        // Success alone isn't enough: Xlib also returns it when the property is missing, and then
        // sets the type to None. The property's value doesn't matter here, only that it exists.
        if (XGetWindowProperty(display, children[i], aware, 0, 1, False, AnyPropertyType, &type, &format, &items,
                               &left, &data) == Success &&
            type != None)
            found = children[i];
        // Xlib allocates this buffer anew for every window asked, so it is freed inside the loop.
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

// Drags the URI list onto the window's middle and drops it. Empty when the target said it
// finished; else what went wrong.
std::string drop_uri_list(const std::string& display_name, const std::string& uri_list)
{
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display)
        return "no display";
    auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
    const Atom aware = atom("XdndAware"), enter = atom("XdndEnter"), position = atom("XdndPosition"),
               status = atom("XdndStatus"), drop = atom("XdndDrop"), finished = atom("XdndFinished"),
               selection = atom("XdndSelection"), copy = atom("XdndActionCopy"), uri_type = atom("text/uri-list");
    // This stands as the result if the loop below runs out of time; a refusal replaces it and the
    // finished message clears it.
    std::string problem = "the window never finished the drop";
    Window target = None;
    // One limit of 20 seconds covers both the wait for the window and the whole exchange after it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((target = find_drop_target(display, aware)) == None && std::chrono::steady_clock::now() < give_up)
        ::usleep(50'000);
    if (target == None) {
        XCloseDisplay(display);
        return "no window takes drops";
    }
    // Never mapped, so nothing shows on the screen. It gives the drag an identity: the selection's
    // owner, and the window the target addresses its answers to.
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // Taken before the first message, since the target may ask for the data as soon as it knows of
    // the drag.
    XSetSelectionOwner(display, selection, source, CurrentTime);

    XWindowAttributes attributes{};
    XGetWindowAttributes(display, target, &attributes);
    int x = 0, y = 0;
    Window child = None;
    // XDND positions are in root coordinates, so the middle of the window is translated from the
    // window's own.
    XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                          &x, &y, &child);

    auto send = [&](Atom type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = display;
        e.xclient.window = target;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        // Every message from a drag source names its window first; the meaning of the other four
        // values depends on the message type.
        e.xclient.data.l[0] = static_cast<long>(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display, target, False, NoEventMask, &e);
        XFlush(display);
    };
    // The protocol version sits in the top byte, 5 here. The lowest bit stays clear because the
    // offered types, at most three, fit in the message itself.
    send(enter, 5L << 24, static_cast<long>(uri_type), 0, 0);
    // The point is packed with x in the upper 16 bits and y in the lower: 640, 400 becomes 640 *
    // 65536 + 400 = 41943440.
    send(position, 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(copy));

    bool dropped = false;
    while (std::chrono::steady_clock::now() < give_up) {
        // Xlib may already hold events it has read, so its queue is asked before sleeping on the
        // socket. The 100 ms limit lets the loop check the deadline even when the target is
        // silent.
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            (void)::poll(&fd, 1, 100);
            continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        // A target may send more than one status; the flag keeps the drop from being sent twice.
        // Bit 0 of the second value says whether it accepts.
        if (e.type == ClientMessage && e.xclient.message_type == status && !dropped) {
            if ((e.xclient.data.l[1] & 1) == 0) {
                problem = "the window refused the drop";
                break;
            }
            send(drop, 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& request = e.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.display = display;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            // None tells the requestor that the conversion was refused, which is the answer for
            // any type but the URI list.
            reply.property = None;
            if (request.target == uri_type) {
                // The data must be in the requestor's property before the notification below says
                // it is there. Format 8 makes the length a count of bytes.
                XChangeProperty(display, request.requestor, request.property, uri_type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri_list.data()),
                                static_cast<int>(uri_list.size()));
                reply.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(display);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            problem.clear();
            break;
        }
    }
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    return problem;
}

TEST(SystemDrop, AFileDroppedOnTheWindowOpensInATabOfItsOwn)
{
    testing::VirtualDisplay xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    const fs::path scratch = fs::temp_directory_path() / ("calvera-drop-" + std::to_string(::getpid()));
    // The process id keeps simultaneous runs apart, and a folder left under the same id is cleared
    // first.
    fs::remove_all(scratch);
    fs::create_directories(scratch / "with space");
    const fs::path dropped = scratch / "with space" / "Dropped notes.md";
    std::ofstream(dropped) << "# Dropped\n\nA paragraph from the file manager.\n";

    {
        // The inner block ends the program's lifetime before its settings folder is removed.
        Instance program(xvfb.display(), scratch / "home");
        ASSERT_EQ(program.start(), "");
        // Work in the first document keeps it: the dropped file gets a tab beside it.
        ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "kept"}}))));
        // The file manager writes the path as a URI, its space escaped.
        const std::string uri = "file://" + (scratch / "with%20space" / "Dropped%20notes.md").string() + "\r\n";
        ASSERT_EQ(drop_uri_list(xvfb.display(), uri), "");

        // The tab may appear after the drop is finished, so the list is polled until it holds two
        // documents: the one with "kept" and the dropped one. A reply without a result counts as
        // not ready.
        const json::Value tabs = poll_until([&] { return program.call("ui.documents"); },
                                            [](const json::Value& r) {
                                                const json::Value* result = r.get("result");
                                                const json::Value* list = result ? result->get("documents") : nullptr;
                                                return list && list->is_array() && list->as_array()->size() == 2;
                                            });
        ASSERT_TRUE(tabs.get("result")) << tabs.to_compact();
        const std::string listed = tabs.get("result")->to_compact();
        EXPECT_NE(listed.find("Dropped notes"), std::string::npos) << listed;
        // The dropped document is now the active one, read as Markdown: the heading mark is gone
        // and the blank line is just a paragraph break.
        EXPECT_EQ(program.text(), "Dropped\nA paragraph from the file manager.");
        // The path is compared in its JSON form, quoted and escaped as in the listing. It has a
        // plain space, so a match shows that %20 was decoded.
        EXPECT_NE(listed.find(json::Value(dropped.string()).to_compact()), std::string::npos) << listed;
    }
    fs::remove_all(scratch);
}

}
}
