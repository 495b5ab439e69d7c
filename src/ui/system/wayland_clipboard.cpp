/*
 * Puts the program's clipboard contents on a Wayland desktop through the compositor's data-control
 * interface, using a worker thread with a connection of its own. An offer goes through
 * ensure_worker, which reuses or starts the worker, into the state shared with it; the worker's
 * Holder turns it into a selection source, records the outcome and then serves other programs'
 * pastes until it is stopped or the connection ends. One mutex guards which worker is current,
 * another that worker's state; where both are held, the first is taken first.
 */
#include "ui/system/wayland_clipboard.h"

#include "ui/system/clipboard_owner.h"

#include "base/env.h"
#include "base/log.h"
#include "base/thread.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace calvera::ui {

namespace wayland_data_control {

// The data-control interface, as compositors offer it under two names with the same messages: the
// newer common one and the older one it grew out of. Described here because the system's Wayland
// library ships only the core protocol; the message signatures are the protocol's own.
extern const wl_interface kOffer[2];
// Declared ahead because the type lists below and these tables point at each other. Index 0 is the
// "ext" name and 1 the "zwlr" name throughout, and objects of one index must only be used with
// tables of the same index.
extern const wl_interface kSource[2];
extern const wl_interface kDevice[2];
extern const wl_interface kManager[2];

namespace {

// The library takes these lists as non-const arrays; nothing writes them.
const wl_interface* kNoTypes[] = {nullptr, nullptr};
// The library reads one entry for each argument of a message, null where it is not a typed object.
// The two nulls of kNoTypes therefore cover "sh", the longest signature that uses it.
const wl_interface* kSourceType[2][1] = {{&kSource[0]}, {&kSource[1]}};
const wl_interface* kOfferType[2][1] = {{&kOffer[0]}, {&kOffer[1]}};
const wl_interface* kDeviceTypes[2][2] = {{&kDevice[0], &wl_seat_interface}, {&kDevice[1], &wl_seat_interface}};

// In a signature "s" is a string, "h" a file descriptor, "n" a new object, "o" an existing one,
// and "?" allows null for what follows. A leading number is the interface version that brought the
// message. A message's place in its table is its opcode, so the order must not change.
const wl_message kOfferRequests[] = {{"receive", "sh", kNoTypes}, {"destroy", "", kNoTypes}};
const wl_message kOfferEvents[] = {{"offer", "s", kNoTypes}};
const wl_message kSourceRequests[] = {{"offer", "s", kNoTypes}, {"destroy", "", kNoTypes}};
const wl_message kSourceEvents[] = {{"send", "sh", kNoTypes}, {"cancelled", "", kNoTypes}};
const wl_message kDeviceRequests[2][3] = {
    {{"set_selection", "?o", kSourceType[0]}, {"destroy", "", kNoTypes}, {"set_primary_selection", "?o", kSourceType[0]}},
    {{"set_selection", "?o", kSourceType[1]}, {"destroy", "", kNoTypes}, {"set_primary_selection", "2?o", kSourceType[1]}},
};
const wl_message kDeviceEvents[2][4] = {
    {{"data_offer", "n", kOfferType[0]}, {"selection", "?o", kOfferType[0]}, {"finished", "", kNoTypes},
     {"primary_selection", "?o", kOfferType[0]}},
    {{"data_offer", "n", kOfferType[1]}, {"selection", "?o", kOfferType[1]}, {"finished", "", kNoTypes},
     {"primary_selection", "2?o", kOfferType[1]}},
};
const wl_message kManagerRequests[2][3] = {
    {{"create_data_source", "n", kSourceType[0]}, {"get_data_device", "no", kDeviceTypes[0]}, {"destroy", "", kNoTypes}},
    {{"create_data_source", "n", kSourceType[1]}, {"get_data_device", "no", kDeviceTypes[1]}, {"destroy", "", kNoTypes}},
};

}

// After the name come the version, the number of requests and their table, then the number of
// events and theirs. The counts must match the arrays: an offer has 2 requests and 1 event.
const wl_interface kOffer[2] = {{"ext_data_control_offer_v1", 1, 2, kOfferRequests, 1, kOfferEvents},
                                {"zwlr_data_control_offer_v1", 1, 2, kOfferRequests, 1, kOfferEvents}};
const wl_interface kSource[2] = {{"ext_data_control_source_v1", 1, 2, kSourceRequests, 2, kSourceEvents},
                                 {"zwlr_data_control_source_v1", 1, 2, kSourceRequests, 2, kSourceEvents}};
const wl_interface kDevice[2] = {{"ext_data_control_device_v1", 1, 3, kDeviceRequests[0], 4, kDeviceEvents[0]},
                                 {"zwlr_data_control_device_v1", 1, 3, kDeviceRequests[1], 4, kDeviceEvents[1]}};
const wl_interface kManager[2] = {{"ext_data_control_manager_v1", 1, 3, kManagerRequests[0], 0, nullptr},
                                  {"zwlr_data_control_manager_v1", 1, 3, kManagerRequests[1], 0, nullptr}};

}

namespace {

namespace dc = wayland_data_control;

constexpr std::string_view kTarget = "NorvelCalvera::clipboard";
constexpr auto kClaimWait = std::chrono::seconds(1);
// A reader that stops reading must not hold the worker (and every later paste) for long.
constexpr int kWriteWaitMs = 3000;

// Request opcodes, the same under both names.
constexpr std::uint32_t kOfferDestroy = 1;
// Each value is the index of the request in its table above; get_data_device, for example, stands
// second in kManagerRequests and so is 1.
constexpr std::uint32_t kSourceOffer = 0, kSourceDestroy = 1;
constexpr std::uint32_t kDeviceSetSelection = 0, kDeviceDestroy = 1;
constexpr std::uint32_t kManagerCreateSource = 0, kManagerGetDevice = 1, kManagerDestroy = 2;

// Held by both the current-worker record and the thread itself, so a replaced worker can finish
// with its state still valid.
struct Shared : ClipboardOwnerState {
    bool connected = false;  // the compositor answered, whether or not it offered clipboard control
};

// The mutex stays locked while a worker starts, so two copies at the same time cannot start two
// workers.
struct Current {
    std::mutex mutex;
    std::shared_ptr<Shared> worker;
    // The display whose compositor offered no clipboard control: not asked again on every copy.
    std::optional<std::string> refused_display;
};

// Kept for the life of the process: a worker thread may outlive every static destructor.
Current& current()
{
    static Current* c = new Current;
    return *c;
}

// Copies the pointer under the lock, so the caller's state stays alive even if the worker is
// replaced right after.
std::shared_ptr<Shared> current_worker()
{
    Current& c = current();
    std::lock_guard lock(c.mutex);
    return c.worker;
}

// Writes all of `bytes` to a reader's pipe, giving up when it stops reading for a while.
void write_to_reader(int fd, const std::string& bytes)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // A pipe may take only part of the data: if 65536 of 100000 bytes go through, the next write
    // starts at 65536 with 34464 left.
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (wrote > 0) {
            at += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            // The limit applies to each wait, not to the whole transfer, so a slow reader that
            // keeps making room still gets everything.
            if (::poll(&p, 1, kWriteWaitMs) > 0 && (p.revents & POLLOUT))
                continue;
        }
        return;  // the reader went away or stopped reading
    }
}

// The worker's side: its connection, the compositor's objects and the source it offers.
class Holder {
public:
    Holder(wl_display* display, Shared& shared) : m_display(display), m_shared(shared) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // Has to run before the display is disconnected, since every request here goes through that
    // connection; the flush at the end sends them out.
    ~Holder()
    {
        drop_source();
        for (wl_proxy* described : m_new_offers)
            wl_proxy_marshal_flags(described, kOfferDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        if (m_offer)
            wl_proxy_marshal_flags(m_offer, kOfferDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        if (m_device)
            wl_proxy_marshal_flags(m_device, kDeviceDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        if (m_manager)
            wl_proxy_marshal_flags(m_manager, kManagerDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        // The seat is bound at version 1, which has no release request, so only the local object
        // is destroyed.
        if (m_seat)
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_seat));
        if (m_registry)
            wl_registry_destroy(m_registry);
        (void)wl_display_flush(m_display);
    }

    // Finds the seat and the data-control manager; false when the compositor offers either not.
    bool bind()
    {
        m_registry = wl_display_get_registry(m_display);
        if (!m_registry)
            return false;
        static const wl_registry_listener listener{on_global, on_global_remove};
        wl_registry_add_listener(m_registry, &listener, this);
        // The globals are announced during this roundtrip. on_global binds the seat at once but
        // only notes the manager, because the preferred name may be announced after the other; the
        // choice is final only here.
        if (wl_display_roundtrip(m_display) < 0 || !m_seat || m_family < 0)
            return false;
        m_manager = static_cast<wl_proxy*>(wl_registry_bind(m_registry, m_manager_name, &dc::kManager[m_family], 1));
        if (!m_manager)
            return false;
        // The nullptr holds the place of the new object in the signature "no"; the library fills
        // it in and returns that object.
        m_device = wl_proxy_marshal_flags(m_manager, kManagerGetDevice, &dc::kDevice[m_family], 1, 0, nullptr, m_seat);
        if (!m_device)
            return false;
        // Static because the library keeps the pointer and calls through it for as long as the
        // device exists.
        static const DeviceListener device_listener{on_data_offer, on_selection, on_finished, on_primary_selection};
        wl_proxy_add_listener(m_device, reinterpret_cast<void (**)(void)>(const_cast<DeviceListener*>(&device_listener)),
                              this);
        // Gives the compositor the chance to report a failure or a finished device before the
        // worker is declared usable.
        return wl_display_roundtrip(m_display) >= 0 && !m_finished;
    }

    // Blocks until a stop is asked for, the connection fails or the device is finished. Each pass
    // takes a waiting offer, sleeps until the compositor or the wake descriptor has something, and
    // dispatches what arrived.
    void run(int wake)
    {
        // A reader that closes its pipe early must give this thread an error, not end the process.
        sigset_t pipe_signal;
        // Blocked for this thread alone; write then fails with EPIPE and write_to_reader gives up
        // on that reader.
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        const int fd = wl_display_get_fd(m_display);
        while (!m_finished) {
            // Comes before the sleep, so an offer stored while the worker was still starting is
            // taken on the first pass.
            if (!take_offer())
                return;
            // Preparing fails while events are still queued, so those are dispatched first. Once
            // it succeeds, every path must either read the events or cancel the read, as the
            // branches below do.
            while (wl_display_prepare_read(m_display) != 0) {
                if (wl_display_dispatch_pending(m_display) < 0)
                    return;
            }
            // EAGAIN only says that the socket is full for now; other errors mean the connection
            // is lost.
            if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(m_display);
                return;
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno != EINTR) {
                wl_display_cancel_read(m_display);
                return;
            }
            if (ready > 0 && (fds[0].revents & POLLIN)) {
                if (wl_display_read_events(m_display) < 0)
                    return;
            } else {
                wl_display_cancel_read(m_display);
            }
            if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP)))
                return;
            if (wl_display_dispatch_pending(m_display) < 0)
                return;
            if (ready > 0 && (fds[1].revents & POLLIN)) {
                // Reading sets the eventfd back to zero; without it poll would return at once on
                // every pass. Several wakes merge into one: three writes of 1 are read as 3.
                std::uint64_t count = 0;
                (void)!::read(wake, &count, sizeof count);
            }
            // The lock ends with the pass, before take_offer locks the same mutex.
            std::lock_guard lock(m_shared.mutex);
            if (m_shared.stop)
                return;
        }
    }

private:
    // The library reads this as an array of functions indexed by event opcode, so the members must
    // keep the order of kSourceEvents.
    struct SourceListener {
        void (*send)(void*, wl_proxy*, const char*, int32_t);
        void (*cancelled)(void*, wl_proxy*);
    };
    // Bound by the order of kDeviceEvents in the same way, with a slot for each of its four
    // events.
    struct DeviceListener {
        void (*data_offer)(void*, wl_proxy*, wl_proxy*);
        void (*selection)(void*, wl_proxy*, wl_proxy*);
        void (*finished)(void*, wl_proxy*);
        void (*primary_selection)(void*, wl_proxy*, wl_proxy*);
    };

    static void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
    {
        auto* self = static_cast<Holder*>(data);
        const std::string_view iface = interface;
        if (iface == wl_seat_interface.name && !self->m_seat) {
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (iface == dc::kManager[0].name) {
            self->m_family = 0;
            self->m_manager_name = name;
        } else if (iface == dc::kManager[1].name && self->m_family != 0) {
            self->m_family = 1;
            self->m_manager_name = name;
        }
    }
    static void on_global_remove(void*, wl_registry*, std::uint32_t) {}

    // The compositor describes every new selection, ours too; only the last description is kept.
    static void on_data_offer(void* data, wl_proxy*, wl_proxy* offer)
    {
        // The offer waits in this list until a selection or primary selection event names it;
        // until then its purpose is unknown.
        auto* self = static_cast<Holder*>(data);
        self->m_new_offers.push_back(offer);
    }
    // The offer is null when the clipboard is empty; then the waiting descriptions and the one
    // kept before are all destroyed and none is kept.
    static void on_selection(void* data, wl_proxy*, wl_proxy* offer)
    {
        auto* self = static_cast<Holder*>(data);
        for (wl_proxy* described : self->m_new_offers) {
            if (described != offer)
                wl_proxy_marshal_flags(described, kOfferDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        }
        self->m_new_offers.clear();
        if (self->m_offer && self->m_offer != offer)
            wl_proxy_marshal_flags(self->m_offer, kOfferDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        self->m_offer = offer;
    }
    static void on_primary_selection(void* data, wl_proxy*, wl_proxy* offer)
    {
        auto* self = static_cast<Holder*>(data);
        // Taken off the list before it is destroyed, or on_selection or the destructor would
        // destroy it a second time.
        std::erase(self->m_new_offers, offer);
        if (offer)
            wl_proxy_marshal_flags(offer, kOfferDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    }
    // The seat went away: the device answers nothing more.
    static void on_finished(void* data, wl_proxy*) { static_cast<Holder*>(data)->m_finished = true; }

    // Answers one paste, on the worker thread, with the first flavour of exactly the requested
    // type. The descriptor is closed in every case, so a request for an unknown type, or to a
    // source already replaced, gives the reader an empty result instead of an endless wait.
    static void on_send(void* data, wl_proxy* source, const char* type, int32_t fd)
    {
        auto* self = static_cast<Holder*>(data);
        if (source == self->m_source) {
            for (const ClipboardFlavour& f : self->m_flavours) {
                if (f.type == type && f.bytes) {
                    write_to_reader(fd, *f.bytes);
                    break;
                }
            }
        }
        ::close(fd);
    }
    // Another program took the clipboard.
    static void on_cancelled(void* data, wl_proxy* source)
    {
        auto* self = static_cast<Holder*>(data);
        // A source replaced by our own newer one was destroyed then.
        if (source != self->m_source)
            return;
        // Leaves m_source null, which is how take_offer notices a cancellation that arrives during
        // its roundtrip.
        self->drop_source();
        std::lock_guard lock(self->m_shared.mutex);
        self->m_shared.owns = false;
        self->m_shared.owned.clear();
    }

    // Does nothing harmful without a source. The flavours go with it because on_send answers only
    // for m_source.
    void drop_source()
    {
        if (m_source)
            wl_proxy_marshal_flags(m_source, kSourceDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        m_source = nullptr;
        m_flavours.clear();
    }

    // Sets the selection to the newest offer handed over, if any; false when the connection broke.
    bool take_offer()
    {
        std::vector<ClipboardFlavour> flavours;
        std::uint64_t offer = 0;
        {
            std::lock_guard lock(m_shared.mutex);
            // The two counters differ while an offer is unanswered. With offers at 5 and answered
            // at 3, this one pass sets answered to 5, which settles number 4 as well.
            if (m_shared.answered == m_shared.offers)
                return true;
            // Noted under the lock: an offer that arrives during the roundtrip raises the counter
            // beyond this number and is taken on the next pass. The lock must be released before
            // the roundtrip, because on_cancelled may run inside it and locks the same mutex.
            offer = m_shared.offers;
            flavours = std::move(m_shared.pending);
            m_shared.pending.clear();
        }
        wl_proxy* source = wl_proxy_marshal_flags(m_manager, kManagerCreateSource, &dc::kSource[m_family], 1, 0, nullptr);
        bool taken = false;
        if (source) {
            static const SourceListener listener{on_send, on_cancelled};
            wl_proxy_add_listener(source, reinterpret_cast<void (**)(void)>(const_cast<SourceListener*>(&listener)), this);
            // The types must all be announced before the source becomes the selection; the
            // protocol treats a later one as an error.
            for (const ClipboardFlavour& f : flavours)
                wl_proxy_marshal_flags(source, kSourceOffer, nullptr, 1, 0, f.type.c_str());
            // The new source and its flavours are in place before the request, since a paste may
            // already be dispatched during the roundtrip and on_send compares against m_source.
            drop_source();
            m_source = source;
            m_flavours = flavours;
            wl_proxy_marshal_flags(m_device, kDeviceSetSelection, nullptr, 1, 0, m_source);
            // The compositor answers the request before the roundtrip ends: a refused or at once
            // replaced selection has cancelled the source by then.
            taken = wl_display_roundtrip(m_display) >= 0 && m_source == source;
        }
        {
            std::lock_guard lock(m_shared.mutex);
            // The number, the outcome and the owned contents change under one lock, so a waiting
            // caller never sees an answer without its result.
            m_shared.answered = offer;
            m_shared.last_taken = taken;
            m_shared.owns = taken;
            m_shared.owned = taken ? std::move(flavours) : std::vector<ClipboardFlavour>{};
        }
        m_shared.changed.notify_all();
        // A refused selection still returns true and keeps the worker running; only a connection
        // error ends it.
        return wl_display_get_error(m_display) == 0;
    }

    wl_display* m_display;
    Shared& m_shared;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    // The index into the interface tables, or -1 while no manager has been announced.
    int m_family = -1;
    std::uint32_t m_manager_name = 0;
    wl_proxy* m_manager = nullptr;
    wl_proxy* m_device = nullptr;
    // Null whenever this worker has no selection of its own.
    wl_proxy* m_source = nullptr;
    wl_proxy* m_offer = nullptr;
    std::vector<wl_proxy*> m_new_offers;
    std::vector<ClipboardFlavour> m_flavours;
    bool m_finished = false;
};

// Returns the running worker for the current display, or starts one and waits until it reports.
// Null when no display is named, when this display refused before, or when the start fails. The
// display is known by its folder and name together, such as "/run/user/1000/wayland-0".
std::shared_ptr<Shared> ensure_worker()
{
    const std::optional<std::string> wayland_display = base::env::get("WAYLAND_DISPLAY");
    if (!wayland_display)
        return nullptr;
    // The same name in another runtime folder is another compositor.
    const std::optional<std::string> display_name =
        base::env::get("XDG_RUNTIME_DIR").value_or(std::string()) + "/" + *wayland_display;
    Current& c = current();
    std::lock_guard current_lock(c.mutex);
    if (c.worker) {
        std::lock_guard lock(c.worker->mutex);
        if (c.worker->alive && c.worker->display_name == *display_name)
            return c.worker;
        // The old worker sleeps without a time limit, so the flag needs the write to be noticed.
        // Nobody waits for it to end: it holds its own reference to the state and closes its own
        // connection.
        c.worker->stop = true;
        const std::uint64_t one = 1;
        (void)!::write(c.worker->wake, &one, sizeof one);
    }
    c.worker.reset();
    if (c.refused_display == *display_name)
        return nullptr;
    auto s = std::make_shared<Shared>();
    s->display_name = *display_name;
    s->wake = ::eventfd(0, EFD_CLOEXEC);
    if (s->wake < 0)
        return nullptr;
    const bool spawned = base::spawn_thread("clipboard-wayland", [s] {
        // An empty name is the library's default display, as the toolkit reads it too.
        const std::optional<std::string> name = base::env::get("WAYLAND_DISPLAY");
        wl_display* display = wl_display_connect(name && !name->empty() ? name->c_str() : nullptr);
        bool bound = false;
        {
            // This scope destroys the Holder before the display is disconnected below. The
            // optional allows it to be built only once a connection exists, as it cannot be
            // copied.
            std::optional<Holder> holder;
            if (display) {
                holder.emplace(display, *s);
                bound = holder->bind();
            }
            {
                std::lock_guard inner(s->mutex);
                // Set together with reported under the lock, so the starting thread reads the
                // final result of the binding when it wakes.
                s->alive = bound;
                s->connected = display != nullptr;
                s->reported = true;
            }
            s->changed.notify_all();
            if (bound)
                holder->run(s->wake);
            std::lock_guard inner(s->mutex);
            // Cleared however the loop ended, so the next copy starts a new worker instead of
            // using this one.
            s->alive = false;
            s->owns = false;
            s->owned.clear();
        }
        s->changed.notify_all();
        if (display)
            wl_display_disconnect(display);
    });
    if (!spawned)
        return nullptr;
    std::unique_lock lock(s->mutex);
    // The worker reports after a failed connection too, so this wait does not depend on success.
    s->changed.wait(lock, [&] { return s->reported; });
    if (!s->alive) {
        if (s->connected) {
            base::log::warn(kTarget, "clipboard: the Wayland compositor offers no clipboard control to this program");
            // Only a compositor that answered is remembered. One that could not be reached is
            // tried again on the next copy.
            c.refused_display = *display_name;
        } else {
            base::log::warn(kTarget, "clipboard: the Wayland compositor could not be reached");
        }
        return nullptr;
    }
    c.worker = s;
    return s;
}

}

// False without a usable worker; otherwise the outcome of the handover, with one second as its
// limit.
bool wayland_offer_clipboard(std::vector<ClipboardFlavour> flavours)
{
    const std::shared_ptr<Shared> worker = ensure_worker();
    return worker && offer_to_clipboard_owner(*worker, std::move(flavours), kClaimWait);
}

// Looks only at the present worker and starts none, so asking what is owned opens no connection.
std::optional<std::vector<ClipboardFlavour>> wayland_owned_clipboard() { return clipboard_owner_flavours(current_worker()); }

}
