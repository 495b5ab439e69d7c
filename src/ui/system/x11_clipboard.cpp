#include "ui/system/x11_clipboard.h"

#include "ui/system/clipboard_owner.h"

#include "base/env.h"
#include "base/log.h"
#include "base/thread.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace calvera::ui {

namespace {

constexpr std::string_view kTarget = "NorvelCalvera::clipboard";
// How long an offer waits for the worker to take the selection before it counts as refused.
constexpr auto kClaimWait = std::chrono::seconds(1);
// The largest piece of an incremental transfer: small enough for any server's request limit,
// large enough that a picture of a few megabytes goes in a few dozen round trips.
constexpr std::size_t kIncrementalChunk = 256 * 1024;

// One worker: its display connection and what it holds. A new worker replaces it when the
// display changes or the connection is lost.
struct Shared : ClipboardOwnerState {
};

struct Current {
    std::mutex mutex;
    std::shared_ptr<Shared> worker;
};

// Kept for the life of the process: a worker thread may outlive every static destructor.
Current& current()
{
    static Current* c = new Current;
    return *c;
}

std::shared_ptr<Shared> current_worker()
{
    Current& c = current();
    std::lock_guard lock(c.mutex);
    return c.worker;
}

// Xlib's error handlers are process-wide; ours act only on the worker's own thread and leave
// every other connection (the window's) to the handler that was there before.
thread_local bool t_clipboard_worker = false;
XErrorHandler g_previous_error = nullptr;
XIOErrorHandler g_previous_io_error = nullptr;

// Another program's window may go away mid-transfer; the default handler would end our process
// for the error that follows.
int on_x_error(Display* display, XErrorEvent* event)
{
    if (t_clipboard_worker)
        return 0;
    return g_previous_error ? g_previous_error(display, event) : 0;
}

// The worker's connection lost: said nothing here (the exit handler below ends the worker).
int on_x_io_error(Display* display)
{
    if (t_clipboard_worker)
        return 0;
    return g_previous_io_error ? g_previous_io_error(display) : 0;
}

void install_error_handlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_previous_error = XSetErrorHandler(on_x_error);
        g_previous_io_error = XSetIOErrorHandler(on_x_io_error);
    });
}

// A lost connection (the display server went away) ends this worker instead of the process, as
// Xlib's default would; the next offer starts a new one.
void connection_lost(Display*, void* data)
{
    auto* shared = static_cast<Shared*>(data);
    std::lock_guard lock(shared->mutex);
    shared->alive = false;
    shared->owns = false;
    shared->owned.clear();
}

struct Transfer {
    Window requestor = None;
    Atom property = None;
    Atom type = None;
    std::shared_ptr<const std::string> bytes;
    std::size_t offset = 0;
    bool finished = false;  // the empty piece that ends the transfer has been written
};

class Owner {
public:
    Owner(Display* display, Shared& shared) : m_display(display), m_shared(shared)
    {
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, m_window, PropertyChangeMask);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_timestamp = atom("TIMESTAMP");
        m_incr = atom("INCR");
        m_multiple = atom("MULTIPLE");
        m_utf8 = atom("UTF8_STRING");
        m_text = atom("TEXT");
        const long extended = XExtendedMaxRequestSize(display);
        const long plain = XMaxRequestSize(display);
        const std::size_t limit = static_cast<std::size_t>(extended > 0 ? extended : plain) * 4;
        m_chunk = std::min(kIncrementalChunk, limit > 1024 ? limit - 1024 : limit);
    }

    void run(int wake)
    {
        const int x_fd = ConnectionNumber(m_display);
        while (serving()) {
            while (serving() && XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                handle(event);
            }
            if (!serving())
                break;
            pollfd fds[2] = {{x_fd, POLLIN, 0}, {wake, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            // A hung-up connection reads as an error in the next XPending, which ends the loop.
            if (fds[1].revents & POLLIN) {
                std::uint64_t count = 0;
                (void)!::read(wake, &count, sizeof count);
                take_offer();
            }
        }
    }

private:
    bool serving()
    {
        std::lock_guard lock(m_shared.mutex);
        return m_shared.alive && !m_shared.stop;
    }

    Atom atom(const char* name) { return XInternAtom(m_display, name, False); }

    void take_offer()
    {
        Shared& s = m_shared;
        std::vector<ClipboardFlavour> flavours;
        std::uint64_t offer = 0;
        {
            std::lock_guard lock(s.mutex);
            if (s.offers == s.answered)
                return;  // a wake-up to look at the stop flag, not an offer
            flavours = std::move(s.pending);
            s.pending.clear();
            offer = s.offers;
        }
        m_types.clear();
        for (const ClipboardFlavour& f : flavours)
            m_types.push_back(atom(f.type.c_str()));
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        const bool taken = XGetSelectionOwner(m_display, m_clipboard) == m_window;
        XFlush(m_display);
        {
            std::lock_guard lock(s.mutex);
            s.answered = offer;
            s.last_taken = taken;
            s.owns = taken;
            s.owned = taken ? std::move(flavours) : std::vector<ClipboardFlavour>{};
        }
        s.changed.notify_all();
    }

    const ClipboardFlavour* flavour_for(Atom target, std::vector<ClipboardFlavour>& owned)
    {
        for (std::size_t i = 0; i < m_types.size() && i < owned.size(); ++i) {
            if (m_types[i] == target)
                return &owned[i];
        }
        // TEXT is the old name of any text target: answer it with the UTF-8 text.
        if (target == m_text) {
            for (std::size_t i = 0; i < m_types.size() && i < owned.size(); ++i) {
                if (m_types[i] == m_utf8)
                    return &owned[i];
            }
        }
        return nullptr;
    }

    void handle(XEvent& event)
    {
        switch (event.type) {
        case SelectionRequest:
            answer(event.xselectionrequest);
            break;
        case SelectionClear:
            if (event.xselectionclear.selection == m_clipboard) {
                Shared& s = m_shared;
                std::lock_guard lock(s.mutex);
                s.owns = false;
                s.owned.clear();
            }
            break;
        case PropertyNotify:
            if (event.xproperty.state == PropertyDelete)
                continue_transfer(event.xproperty.window, event.xproperty.atom);
            break;
        default:
            break;
        }
    }

    // One reply per request, as ICCCM 2.2 asks; a target we do not offer is refused with None.
    void answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // Clients older than ICCCM name no property: the target's name stands for it.
        const Atom property = request.property == None ? request.target : request.property;

        std::vector<ClipboardFlavour> owned;
        bool owns = false;
        {
            Shared& s = m_shared;
            std::lock_guard lock(s.mutex);
            owns = s.owns;
            if (owns)
                owned = s.owned;
        }
        if (owns && request.selection == m_clipboard && request.target != m_multiple) {
            if (request.target == m_targets) {
                std::vector<Atom> list = {m_targets, m_timestamp};
                for (Atom type : m_types)
                    list.push_back(type);
                if (std::find(m_types.begin(), m_types.end(), m_utf8) != m_types.end())
                    list.push_back(m_text);
                XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.property = property;
            } else if (request.target == m_timestamp) {
                const long stamp = static_cast<long>(CurrentTime);
                XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&stamp), 1);
                reply.property = property;
            } else if (const ClipboardFlavour* f = flavour_for(request.target, owned); f && f->bytes) {
                const Atom type = request.target == m_text ? m_utf8 : request.target;
                send(request.requestor, property, type, f->bytes);
                reply.property = property;
            }
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    void send(Window requestor, Atom property, Atom type, const std::shared_ptr<const std::string>& bytes)
    {
        if (bytes->size() <= m_chunk) {
            XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()));
            return;
        }
        // ICCCM 2.7.2: announce the size under INCR, then write a piece each time the requestor
        // deletes the property, and end with an empty piece.
        XSelectInput(m_display, requestor, PropertyChangeMask);
        const long size = static_cast<long>(bytes->size());
        XChangeProperty(m_display, requestor, property, m_incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        m_transfers[{requestor, property}] = Transfer{requestor, property, type, bytes, 0, false};
    }

    void continue_transfer(Window window, Atom property)
    {
        auto found = m_transfers.find({window, property});
        if (found == m_transfers.end())
            return;
        Transfer& t = found->second;
        if (t.finished) {
            m_transfers.erase(found);
            XSelectInput(m_display, window, NoEventMask);
            return;
        }
        const std::size_t n = std::min(m_chunk, t.bytes->size() - t.offset);
        XChangeProperty(m_display, window, property, t.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(t.bytes->data() + t.offset), static_cast<int>(n));
        t.offset += n;
        t.finished = n == 0;
        XFlush(m_display);
    }

    Display* m_display;
    Shared& m_shared;
    Window m_window = None;
    Atom m_clipboard = None, m_targets = None, m_timestamp = None, m_incr = None, m_multiple = None,
         m_utf8 = None, m_text = None;
    std::size_t m_chunk = kIncrementalChunk;
    std::vector<Atom> m_types;  // the atoms of the owned flavours, in their order
    std::map<std::pair<Window, Atom>, Transfer> m_transfers;
};

// The worker for the current display, started when there is none, it lost its connection or the
// display changed; none when it cannot run here.
std::shared_ptr<Shared> ensure_worker()
{
    const std::optional<std::string> display_name = base::env::get("DISPLAY");
    if (!display_name || display_name->empty())
        return nullptr;
    Current& c = current();
    std::lock_guard current_lock(c.mutex);
    if (c.worker) {
        std::lock_guard lock(c.worker->mutex);
        if (c.worker->alive && c.worker->display_name == *display_name)
            return c.worker;
        c.worker->stop = true;
        const std::uint64_t one = 1;
        (void)!::write(c.worker->wake, &one, sizeof one);
    }
    c.worker.reset();
    auto s = std::make_shared<Shared>();
    s->display_name = *display_name;
    s->wake = ::eventfd(0, EFD_CLOEXEC);
    if (s->wake < 0)
        return nullptr;
    install_error_handlers();
    const bool spawned = base::spawn_thread("clipboard", [s] {
        t_clipboard_worker = true;
        Display* display = XOpenDisplay(s->display_name.c_str());
        {
            std::lock_guard inner(s->mutex);
            s->alive = display != nullptr;
            s->reported = true;
        }
        s->changed.notify_all();
        if (!display)
            return;
        XSetIOErrorExitHandler(display, connection_lost, s.get());
        {
            Owner owner(display, *s);
            owner.run(s->wake);
        }
        bool lost = false;
        {
            std::lock_guard inner(s->mutex);
            lost = !s->alive;
            s->alive = false;
            s->owns = false;
            s->owned.clear();
        }
        // A connection that broke must not be touched again; one we leave is closed.
        if (!lost)
            XCloseDisplay(display);
    });
    if (!spawned)
        return nullptr;
    std::unique_lock lock(s->mutex);
    s->changed.wait(lock, [&] { return s->reported; });
    if (!s->alive) {
        base::log::warn(kTarget, "clipboard: the X display could not be opened");
        return nullptr;
    }
    c.worker = s;
    return s;
}

}

namespace {

// One colour channel of a pixel under its visual's mask, spread to eight bits.
std::uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

// The calling thread counts as ours for the error handlers while it reads another program's pixmap.
struct OwnErrors {
    OwnErrors() : was(std::exchange(t_clipboard_worker, true)) {}
    ~OwnErrors() { t_clipboard_worker = was; }
    bool was;
};

}

std::optional<X11Pixels> x11_clipboard_pixmap(std::size_t max_pixels)
{
    const std::optional<std::string> name = base::env::get("DISPLAY");
    if (!name || name->empty())
        return std::nullopt;
    install_error_handlers();
    OwnErrors own;
    Display* display = XOpenDisplay(name->c_str());
    if (!display)
        return std::nullopt;
    struct Closer {
        Display* display;
        ~Closer() { XCloseDisplay(display); }
    } closer{display};
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom property = XInternAtom(display, "CALVERA_CLIPBOARD_PIXMAP", False);
    XConvertSelection(display, clipboard, XA_PIXMAP, property, window, CurrentTime);
    XFlush(display);
    XEvent event{};
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!answered) {
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            answered = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        (void)::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
    if (!answered || event.xselection.property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = None;
    if (XGetWindowProperty(display, window, property, 0, 1, True, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 32 && items >= 1 && (type == XA_PIXMAP || type == XA_DRAWABLE))
        pixmap = static_cast<Pixmap>(reinterpret_cast<unsigned long*>(data)[0]);
    if (data)
        XFree(data);
    if (pixmap == None)
        return std::nullopt;
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth) || width == 0 || height == 0)
        return std::nullopt;
    X11Pixels out;
    out.width = width;
    out.height = height;
    if (static_cast<std::size_t>(width) * height > max_pixels)
        return out;
    XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    // A pixmap of the screen's depth holds pixels of the screen's visual; a one-bit one is a
    // bitmap, whose set bits are drawn in black.
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    const bool bitmap = depth == 1;
    const bool true_colour = static_cast<int>(depth) == DefaultDepth(display, DefaultScreen(display)) && visual->red_mask;
    if (!bitmap && !true_colour) {
        XDestroyImage(image);
        return std::nullopt;
    }
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint8_t* to = out.rgba.data();
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned column = 0; column < width; ++column, to += 4) {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(column), static_cast<int>(row));
            if (bitmap) {
                const std::uint8_t v = pixel ? 0 : 255;
                to[0] = to[1] = to[2] = v;
            } else {
                to[0] = channel(pixel, visual->red_mask);
                to[1] = channel(pixel, visual->green_mask);
                to[2] = channel(pixel, visual->blue_mask);
            }
            to[3] = 255;
        }
    }
    XDestroyImage(image);
    XDestroyWindow(display, window);
    return out;
}

bool x11_offer_clipboard(std::vector<ClipboardFlavour> flavours)
{
    const std::shared_ptr<Shared> worker = ensure_worker();
    return worker && offer_to_clipboard_owner(*worker, std::move(flavours), kClaimWait);
}

std::optional<std::vector<ClipboardFlavour>> x11_owned_clipboard() { return clipboard_owner_flavours(current_worker()); }

}
