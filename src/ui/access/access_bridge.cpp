/*
 * Serves the program's objects to assistive technologies over the AT-SPI bus, from a thread of its
 * own. The interface's side publishes snapshots into a shared state under a mutex and collects the
 * actions clients asked for; an eventfd wakes the worker for each. The worker owns the bus
 * connection: on a wake it swaps in the newest snapshot, announces names, focus, caret and
 * selection that changed, then answers calls from that snapshot alone. A call goes from on_message
 * through answer and fill to the handler of one interface, and the return value decides whether a
 * reply is sent.
 */
#include "ui/access/access_bridge.h"

#include "base/env.h"
#include "base/log.h"
#include "base/thread.h"
#include "base/utf8.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <span>
#include <string_view>
#include <unordered_map>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace calvera::ui {
namespace {

constexpr std::string_view kTarget = "NorvelCalvera::access::bridge";

constexpr const char* kApplicationName = "Calvera";
constexpr const char* kCachePath = "/org/a11y/atspi/cache";
constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible";
// Both the path of our application object and the path of the registry's object that serve() calls
// Embed on; the bus name beside it tells the two apart.
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// AT-SPI's way to say "no object". Replies use it where an object is asked for and there is none,
// so their signature stays (so) and the client needs no error path.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kTable = "org.a11y.atspi.Table";
constexpr const char* kTableCell = "org.a11y.atspi.TableCell";
constexpr const char* kHyperlink = "org.a11y.atspi.Hyperlink";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";
constexpr const char* kEventObject = "org.a11y.atspi.Event.Object";

// The Text interface's boundary kinds (GetTextAtOffset) and granularities (GetStringAtOffset).
constexpr std::uint32_t kBoundaryChar = 0;
// The two word kinds get the same answer in text_call, and a kind that is neither character nor
// word gets the whole text.
constexpr std::uint32_t kBoundaryWordStart = 1;
constexpr std::uint32_t kBoundaryWordEnd = 2;
constexpr std::uint32_t kGranularityChar = 0;
constexpr std::uint32_t kGranularityWord = 1;
// The coordinate kinds a client asks in: the screen's, or the window's (a parent's counts as the
// window's, since every object of ours is placed in the window).
constexpr std::uint32_t kCoordsScreen = 0;
// Component's layers: what a window is, and what the widgets inside it are.
constexpr std::uint32_t kLayerWidget = 3;
constexpr std::uint32_t kLayerWindow = 7;

// Flushing comes before closing, so replies and signals still queued are written out when the
// connection's owner goes.
struct BusClose {
    void operator()(sd_bus* bus) const noexcept { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
// Drops one reference only. The bus takes its own while a message is queued, so a reply may be
// released right after sd_bus_send.
struct MessageUnref {
    void operator()(sd_bus_message* m) const noexcept { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// The switch has no default, so a compiler that checks enum switches can report a role added
// without a name. The last return is for a value outside the enumerators.
std::string_view role_name(AtspiRole role)
{
    switch (role) {
    case AtspiRole::CheckBox: return "check box";
    case AtspiRole::Dialog: return "dialog";
    case AtspiRole::Frame: return "frame";
    case AtspiRole::Image: return "image";
    case AtspiRole::Label: return "label";
    case AtspiRole::List: return "list";
    case AtspiRole::ListItem: return "list item";
    case AtspiRole::Menu: return "menu";
    case AtspiRole::MenuBar: return "menu bar";
    case AtspiRole::Panel: return "panel";
    case AtspiRole::PopupMenu: return "popup menu";
    case AtspiRole::PushButton: return "push button";
    case AtspiRole::RadioButton: return "radio button";
    case AtspiRole::Table: return "table";
    case AtspiRole::TableCell: return "table cell";
    case AtspiRole::ToggleButton: return "toggle button";
    case AtspiRole::Unknown: return "unknown";
    case AtspiRole::Paragraph: return "paragraph";
    case AtspiRole::Application: return "application";
    case AtspiRole::Entry: return "entry";
    case AtspiRole::DocumentFrame: return "document frame";
    case AtspiRole::Heading: return "heading";
    case AtspiRole::Link: return "link";
    case AtspiRole::TableRow: return "table row";
    case AtspiRole::Static: return "static";
    }
    return "unknown";
}

// The inverse of id_of_path. The id is written as exactly 16 hex digits, so 42 becomes
// .../accessible/000000000000002a; the fixed width gives each id one path, and the parser refuses
// other lengths.
std::string path_of(std::uint64_t id)
{
    // Id 0 is the application itself and has a word for a path, so no object in a snapshot may
    // carry id 0.
    if (id == 0)
        return kRootPath;
    // The prefix's 26 characters, a slash, 16 digits and the ending null take 44 bytes. A longer
    // prefix has to keep within the 64, or snprintf cuts the id short.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s/%016" PRIx64, kPathPrefix, id);
    return buffer;
}

// The id under a path of ours: 0 for the application, none for a path we do not serve.
std::optional<std::uint64_t> id_of_path(std::string_view path)
{
    const std::string_view prefix = kPathPrefix;
    // The length is tested before the character after the prefix is read, since a path equal to
    // the prefix has none there. The slash test turns away a longer name that merely begins with
    // the prefix.
    if (!path.starts_with(prefix) || path.size() <= prefix.size() + 1 || path[prefix.size()] != '/')
        return std::nullopt;
    const std::string_view rest = path.substr(prefix.size() + 1);
    if (rest == "root")
        return 0;
    if (rest.size() != 16)
        return std::nullopt;
    std::uint64_t id = 0;
    for (char c : rest) {
        const int digit = base::ascii_hex_value(c);
        if (digit < 0)
            return std::nullopt;
        // Each digit shifts in four bits: 2 then a gives 2 << 4 | 10 = 42. Sixteen digits fill the
        // 64 bits exactly, so nothing is shifted out.
        id = id << 4 | static_cast<std::uint64_t>(digit);
    }
    // Sixteen zeros are refused, because the application is reached as "root" only and must not
    // have a second path.
    return id == 0 ? std::nullopt : std::optional<std::uint64_t>(id);
}

// Byte offsets of the characters of `text`, and its length at the end.
std::vector<std::size_t> character_starts(std::string_view text)
{
    // For "aé", where é takes two bytes, the result is 0, 1, 3: character i is the bytes from
    // starts[i] up to starts[i + 1], and the count is the size less one. Empty text gives the
    // single entry 0. The step is decode's length, so the loop ends only if that is at least 1.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at += base::utf8::decode(text, at).length)
        starts.push_back(at);
    starts.push_back(text.size());
    return starts;
}

struct Extents {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

Extents extents_of(const std::optional<AccessBounds>& bounds)
{
    if (!bounds)
        return {};
    // The finite test comes first because lround of an infinity or a NaN has no defined result.
    const auto whole = [](double v) { return std::isfinite(v) ? static_cast<std::int32_t>(std::lround(v)) : 0; };
    return {whole(bounds->x0), whole(bounds->y0), std::max(whole(bounds->x1) - whole(bounds->x0), 0),
            std::max(whole(bounds->y1) - whole(bounds->y0), 0)};
}

// Lives on the bridge's thread, and the bus connection is used from there alone; m_shared is the
// only state it has in common with the interface. The bus callbacks hold a plain pointer to the
// worker, so it must stay where it is for as long as the bus can call them.
class Worker {
public:
    Worker(std::shared_ptr<AccessBridge::Shared> shared, Bus bus) : m_shared(std::move(shared)), m_bus(std::move(bus))
    {
        // The name pointer belongs to the connection, so it is copied. References to our objects
        // carry this name, which is how a client knows whom to ask about them.
        const char* unique = nullptr;
        if (sd_bus_get_unique_name(m_bus.get(), &unique) >= 0 && unique)
            m_unique = unique;
        // An empty picture stands in until the first publish. take_snapshot replaces it only with
        // another picture, so m_snapshot is never null and the methods below need not test it.
        AccessSnapshot first;
        first.application = kApplicationName;
        m_snapshot = std::make_shared<const AccessSnapshot>(std::move(first));
    }

    // Registers the paths, asks to be embedded, then alternates between the bus and the wake
    // descriptor until told to stop. False means only that the setup failed; a connection lost
    // later ends the loop with true.
    [[nodiscard]] bool serve()
    {
        // The fallback takes calls for any path below the prefix, so objects can come and go with
        // the snapshots without being registered one by one. The cache sits outside that prefix
        // and needs its own entry.
        if (sd_bus_add_fallback(m_bus.get(), nullptr, kPathPrefix, &Worker::on_message, this) < 0 ||
            sd_bus_add_object(m_bus.get(), nullptr, kCachePath, &Worker::on_cache, this) < 0)
            return false;
        // The registry puts the program under the desktop and answers with the desktop's own
        // object, which becomes the application's parent.
        if (sd_bus_call_method_async(m_bus.get(), nullptr, "org.a11y.atspi.Registry", kRootPath, "org.a11y.atspi.Socket",
                                     "Embed", &Worker::on_embedded, this, "(so)", m_unique.c_str(), kRootPath) < 0)
            return false;
        while (!m_shared->stop.load(std::memory_order_acquire)) {
            // The latest picture first, so no question is answered from an older one.
            take_snapshot();
            while (true) {
                // Runs until nothing is left to do. The library may already have read several
                // messages from the socket into its own queue, and poll would not report those, so
                // sleeping after one of them could leave a call unanswered.
                const int r = sd_bus_process(m_bus.get(), nullptr);
                if (r < 0)
                    return true;  // the bus went away
                if (r == 0)
                    break;
            }
            // Built anew each round: the events the bus waits for depend on whether it still has
            // output to write, and revents must start at 0 so that an interrupted poll does not
            // look like a wake.
            std::array<pollfd, 2> fds{pollfd{sd_bus_get_fd(m_bus.get()), static_cast<short>(sd_bus_get_events(m_bus.get())), 0},
                                      pollfd{m_shared->wake_fd, POLLIN, 0}};
            // A signal that interrupts the wait is no failure; the loop simply goes round again
            // and checks the stop flag.
            if (::poll(fds.data(), fds.size(), poll_timeout()) < 0 && errno != EINTR)
                return true;
            if (fds[1].revents & POLLIN) {
                // Reading sets the eventfd's counter back to zero. Several wakes before this point
                // collapse into one, which is enough since only the latest picture is kept; left
                // unread, the descriptor would stay ready and the loop would spin.
                std::uint64_t count = 0;
                (void)!::read(m_shared->wake_fd, &count, sizeof count);
            }
        }
        return true;
    }

private:
    // The time the bus may be left alone, as poll wants it: milliseconds from now, or -1 to wait
    // without end when the bus has no deadline. The library gives the deadline as an absolute time
    // in microseconds.
    int poll_timeout() const
    {
        std::uint64_t due = 0;
        if (sd_bus_get_timeout(m_bus.get(), &due) < 0 || due == UINT64_MAX)
            return -1;
        // The monotonic clock is the one the library's deadline is measured on; the wall clock
        // would give a meaningless difference.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const std::uint64_t now_us = static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
        // Rounds up, so 1500 microseconds wait 2 ms rather than waking early at 1 ms and finding
        // nothing due. A deadline already past gives 0, tested before the unsigned subtraction
        // that would otherwise wrap. The cap of 60000 keeps the value within an int, and a wait
        // cut short by it is just computed again.
        return due <= now_us ? 0 : static_cast<int>(std::min<std::uint64_t>((due - now_us + 999) / 1000, 60000));
    }

    // The interface's latest picture becomes the one answered from; a new focus or caret is
    // announced as the events screen readers follow.
    void take_snapshot()
    {
        std::shared_ptr<const AccessSnapshot> next;
        {
            // Only the pointer is moved under the lock; the index and the signals below are done
            // after it is released, so a publish on the interface's side is not held up by them.
            std::lock_guard lock(m_shared->mutex);
            next = std::move(m_shared->pending);
        }
        // The move leaves the pending slot null, so a wake for some other reason, or a pass of the
        // loop with no new picture, ends here and announces nothing.
        if (!next)
            return;
        // The old focus, caret and anchor are copied before the exchange, as m_snapshot means the
        // new picture from there on and the comparisons below need both.
        const std::uint64_t old_focus = m_snapshot->focused;
        const std::optional<AccessCaret> old_caret = m_snapshot->caret;
        const std::optional<AccessCaret> old_anchor = m_snapshot->anchor;
        const std::shared_ptr<const AccessSnapshot> old = std::exchange(m_snapshot, std::move(next));
        // The old index holds positions in the old picture's list, so the two are kept as a pair
        // to the end of the function. The new index is filled before any signal goes out; should
        // an id occur twice, emplace keeps the first.
        const std::unordered_map<std::uint64_t, std::size_t> old_index = std::exchange(m_index, {});
        for (std::size_t i = 0; i < m_snapshot->objects.size(); ++i)
            m_index.emplace(m_snapshot->objects[i].id, i);
        // Clients keep the names they were told: an object that keeps its id under a new name (the
        // document saved under another, a tab renamed) says so.
        for (const AccessObject& object : m_snapshot->objects) {
            // Only an id found in both pictures can have been renamed. A new object has no earlier
            // name a client could be holding, so it sends nothing here.
            const auto before = old_index.find(object.id);
            if (before != old_index.end() && old->objects[before->second].name != object.name)
                (void)sd_bus_emit_signal(m_bus.get(), path_of(object.id).c_str(), kEventObject, "PropertyChange",
                                         "siiva{sv}", "accessible-name", 0, 0, "s", object.name.c_str(), 0);
        }
        // The object losing focus is told first, then the one gaining it, so a client does not see
        // two focused objects at once. Id 0 stands for no focus and sends no event, and the old
        // object may be gone from the new picture already.
        if (old_focus != m_snapshot->focused) {
            if (old_focus != 0)
                emit_object_event(old_focus, "StateChanged", "focused", 0);
            if (m_snapshot->focused != 0)
                emit_object_event(m_snapshot->focused, "StateChanged", "focused", 1);
        }
        // A caret that disappears sends nothing, since there is no object or offset left to
        // report.
        if (m_snapshot->caret && m_snapshot->caret != old_caret)
            emit_object_event(m_snapshot->caret->object, "TextCaretMoved", "", m_snapshot->caret->offset);
        // A cleared anchor counts as a change too, which is how the end of a selection is
        // announced. The event needs an object to come from, and that is the caret's, so without a
        // caret it is not sent.
        if (m_snapshot->anchor != old_anchor && m_snapshot->caret)
            emit_object_event(m_snapshot->caret->object, "TextSelectionChanged", "", 0);
    }

    // The body follows AT-SPI's event layout: the detail text, two numbers, a variant and a
    // dictionary. Only the detail and the first number vary here, such as "focused" with 1 or 0,
    // or an empty detail with the caret's offset; the variant is a plain 0 and the dictionary has
    // no entries.
    void emit_object_event(std::uint64_t id, const char* member, const char* detail, std::int32_t detail1)
    {
        (void)sd_bus_emit_signal(m_bus.get(), path_of(id).c_str(), kEventObject, member, "siiva{sv}", detail, detail1,
                                 0, "i", 0, 0);
    }

    // Receives the registry's answer from within sd_bus_process, so the program can already be
    // asked questions before its parent is known.
    static int on_embedded(sd_bus_message* reply, void* data, sd_bus_error*)
    {
        auto& self = *static_cast<Worker*>(data);
        // After a refusal m_desktop stays empty, and append_parent then gives the null reference
        // as the application's parent. The service carries on all the same.
        if (sd_bus_message_is_method_error(reply, nullptr)) {
            base::log::debug(kTarget, "the accessibility registry did not take the program");
            return 0;
        }
        const char* name = nullptr;
        const char* path = nullptr;
        // The two strings point into the reply, which does not outlive this callback; the
        // assignment copies them.
        if (sd_bus_message_read(reply, "(so)", &name, &path) >= 0 && name && path)
            self.m_desktop = {name, path};
        return 0;
    }

    // Clients ask an application for its cached objects up front; ours are described on request
    // only, since the document's objects change with every scroll, so the cache is empty.
    static int on_cache(sd_bus_message* m, void*, sd_bus_error*)
    {
        // Returning 0 leaves the message to the library, which answers an unknown method with an
        // error by itself.
        if (!sd_bus_message_is_method_call(m, "org.a11y.atspi.Cache", "GetItems"))
            return 0;
        sd_bus_message* raw = nullptr;
        int r = sd_bus_message_new_method_return(m, &raw);
        if (r < 0)
            return r;
        Message reply(raw);
        // The array is opened with its full element type and closed at once. A client checks the
        // signature even of an empty list, so it has to be spelled out.
        if ((r = sd_bus_message_open_container(reply.get(), 'a', "((so)(so)(so)iiassusau)")) < 0 ||
            (r = sd_bus_message_close_container(reply.get())) < 0)
            return r;
        return sd_bus_send(nullptr, reply.get(), nullptr);
    }

    static int on_message(sd_bus_message* m, void* data, sd_bus_error* error)
    {
        return static_cast<Worker*>(data)->answer(m, error);
    }

    // The pointer leads into the current snapshot and is good until take_snapshot swaps it. Calls
    // are answered in full between two swaps on the same thread, so it may be used throughout one
    // call but not kept beyond it.
    const AccessObject* find(std::uint64_t id) const
    {
        const auto it = m_index.find(id);
        return it == m_index.end() ? nullptr : &m_snapshot->objects[it->second];
    }

    // A null object means the application, whose children are not listed anywhere: they are the
    // objects with parent 0, gathered in the snapshot's order.
    std::vector<std::uint64_t> children_of(std::uint64_t id, const AccessObject* object) const
    {
        if (object)
            return object->children;
        std::vector<std::uint64_t> top;
        for (const AccessObject& o : m_snapshot->objects) {
            if (o.parent == 0)
                top.push_back(o.id);
        }
        (void)id;
        return top;
    }

    // What a client's coordinates add to ours.
    std::pair<std::int32_t, std::int32_t> origin(std::uint32_t coords) const
    {
        // Bounds are held relative to the window, so a coordinate kind other than the screen's
        // needs no shift.
        if (coords != kCoordsScreen)
            return {0, 0};
        const auto whole = [](double v) { return std::isfinite(v) ? static_cast<std::int32_t>(std::lround(v)) : 0; };
        return {whole(m_snapshot->window_x), whole(m_snapshot->window_y)};
    }

    // From our coordinates to the client's: with the window at (100, 50), an object at (10, 20) is
    // reported at (110, 70) on the screen. Methods that receive a point subtract the same origin
    // instead.
    Extents placed_in(Extents e, std::uint32_t coords) const
    {
        const auto [dx, dy] = origin(coords);
        e.x += dx;
        e.y += dy;
        return e;
    }

    // The part of the object's text inside the selection, in characters; none when it has none.
    // The objects stand in reading order, so a run between the two ends is selected whole.
    std::optional<std::pair<std::int32_t, std::int32_t>> selected_range(std::uint64_t id, std::int32_t count) const
    {
        const std::optional<AccessCaret>& focus = m_snapshot->caret;
        const std::optional<AccessCaret>& anchor = m_snapshot->anchor;
        // A selection needs both ends; a caret alone selects nothing.
        if (!focus || !anchor)
            return std::nullopt;
        // An end becomes a pair of its object's position in the snapshot and the offset in it.
        // Pairs compare by position first and by offset second, which is reading order across
        // objects. SIZE_MAX marks an end whose object is not in this picture, and then no
        // selection is reported.
        const auto place = [&](const AccessCaret& c) {
            const auto it = m_index.find(c.object);
            return std::pair{it == m_index.end() ? SIZE_MAX : it->second, c.offset};
        };
        auto first = place(*anchor), last = place(*focus);
        if (first.first == SIZE_MAX || last.first == SIZE_MAX)
            return std::nullopt;
        // A selection made backwards has its caret before its anchor; after the swap first is the
        // earlier end in either case.
        if (last < first)
            std::swap(first, last);
        const auto it = m_index.find(id);
        if (it == m_index.end() || it->second < first.first || it->second > last.first)
            return std::nullopt;
        // With the ends at (3, 4) and (5, 2), object 3 is selected from character 4 to its end,
        // object 4 whole, and object 5 from 0 to 2. When both ends lie in one object both offsets
        // apply. Clamping keeps an offset past the text from reaching beyond its last character.
        const std::int32_t from = it->second == first.first ? std::clamp(first.second, 0, count) : 0;
        const std::int32_t to = it->second == last.first ? std::clamp(last.second, 0, count) : count;
        // An object at the very edge, such as one where the selection ends at offset 0, holds no
        // selected character and counts as having none.
        if (to <= from)
            return std::nullopt;
        return std::pair{from, to};
    }

    // The focus is held once in the snapshot, by id, and added to the object's own states here.
    // The application, as a null object, reports no states.
    std::uint64_t states_of(const AccessObject* object) const
    {
        if (!object)
            return 0;
        std::uint64_t states = object->states;
        if (m_snapshot->focused == object->id)
            states |= atspi_state_bit(AtspiState::Focused);
        return states;
    }

    int append_reference(sd_bus_message* reply, std::uint64_t id) const
    {
        return sd_bus_message_append(reply, "(so)", m_unique.c_str(), path_of(id).c_str());
    }

    // An object whose parent is 0 gets the application's path, as path_of(0) is the root. The
    // application itself gets the desktop the registry named, under the registry's bus name rather
    // than ours.
    int append_parent(sd_bus_message* reply, const AccessObject* object) const
    {
        if (object)
            return append_reference(reply, object->parent);
        if (m_desktop.first.empty())
            return sd_bus_message_append(reply, "(so)", "", kNullPath);
        return sd_bus_message_append(reply, "(so)", m_desktop.first.c_str(), m_desktop.second.c_str());
    }

    // Each optional part an object carries adds the interface that fill() answers from that part.
    // An interface added later needs an entry here, a branch in fill() and in append_property, and
    // its list of names in GetAll.
    std::vector<const char*> interfaces_of(const AccessObject* object) const
    {
        std::vector<const char*> list{kAccessible};
        if (!object) {
            list.push_back(kApplication);
            return list;
        }
        if (object->bounds)
            list.push_back(kComponent);
        if (object->text)
            list.push_back(kText);
        if (object->action)
            list.push_back(kAction);
        if (object->table)
            list.push_back(kTable);
        if (object->cell)
            list.push_back(kTableCell);
        if (object->uri)
            list.push_back(kHyperlink);
        return list;
    }

    // One property under its interface into a variant; 0 when there is no such property.
    int append_property(sd_bus_message* reply, std::string_view iface, std::string_view name, std::uint64_t id,
                        const AccessObject* object) const
    {
        // The bus library's calls give 0 or more on success; here 0 means no such property.
        const auto answered = [](int r) { return r < 0 ? r : 1; };
        const auto text = [&](const std::string& value) {
            return answered(sd_bus_message_append(reply, "v", "s", value.c_str()));
        };
        const auto number = [&](std::int32_t value) { return answered(sd_bus_message_append(reply, "v", "i", value)); };
        if (iface == kAccessible) {
            if (name == "Name")
                return text(object ? object->name : m_snapshot->application);
            if (name == "Description" || name == "Locale" || name == "HelpText")
                return text("");
            // The application has a fixed identifier, and an object that can be pressed uses its
            // action's text, the same string that DoAction queues. Other objects give an empty
            // one.
            if (name == "AccessibleId")
                return text(id == 0 ? std::string("application") : object && object->action ? *object->action : "");
            if (name == "ChildCount")
                return number(static_cast<std::int32_t>(children_of(id, object).size()));
            if (name == "Parent") {
                // The variant is opened by hand because append_parent writes the reference itself.
                // A failed step skips the close and its error is what comes back.
                int r = sd_bus_message_open_container(reply, 'v', "(so)");
                if (r >= 0)
                    r = append_parent(reply, object);
                return answered(r < 0 ? r : sd_bus_message_close_container(reply));
            }
        } else if (iface == kApplication && !object) {
            if (name == "ToolkitName")
                return text("Calvera");
            if (name == "Version")
                return text("1");
            if (name == "AtspiVersion")
                return text("2.1");
            if (name == "Id")
                return number(m_application_id);
        } else if (iface == kText && object && object->text) {
            if (name == "CharacterCount")
                return number(static_cast<std::int32_t>(base::utf8::scalar_count(*object->text)));
            // Offset -1 says the caret is not in this object. The snapshot has one caret at most,
            // so the ids have to match.
            if (name == "CaretOffset")
                return number(m_snapshot->caret && m_snapshot->caret->object == id ? m_snapshot->caret->offset : -1);
        } else if (iface == kAction && object && object->action) {
            if (name == "NActions")
                return number(1);
        } else if (iface == kTable && object && object->table) {
            if (name == "NRows")
                return number(static_cast<std::int32_t>(object->table->rows));
            if (name == "NColumns")
                return number(static_cast<std::int32_t>(object->table->columns));
            if (name == "NSelectedRows" || name == "NSelectedColumns")
                return number(0);
            if (name == "Caption" || name == "Summary")
                return answered(sd_bus_message_append(reply, "v", "(so)", m_unique.c_str(), kNullPath));
        } else if (iface == kTableCell && object && object->cell) {
            if (name == "RowSpan" || name == "ColumnSpan")
                return number(1);
            if (name == "Position") {
                int r = sd_bus_message_open_container(reply, 'v', "(ii)");
                if (r >= 0)
                    r = sd_bus_message_append(reply, "(ii)", static_cast<std::int32_t>(object->cell->row),
                                              static_cast<std::int32_t>(object->cell->column));
                return answered(r < 0 ? r : sd_bus_message_close_container(reply));
            }
            if (name == "Table") {
                int r = sd_bus_message_open_container(reply, 'v', "(so)");
                if (r >= 0)
                    r = append_reference(reply, object->cell->table);
                return answered(r < 0 ? r : sd_bus_message_close_container(reply));
            }
        } else if (iface == kHyperlink && object && object->uri) {
            // A link spans its whole run: its own text from the first character to the last.
            if (name == "NAnchors")
                return answered(sd_bus_message_append(reply, "v", "n", std::int16_t{1}));
            if (name == "StartIndex")
                return number(0);
            if (name == "EndIndex")
                return number(link_length(*object));
        }
        // Reached for an unknown name and equally for an interface this object does not have.
        // Nothing has been appended by then, which GetAll relies on to put a value of its own in
        // place.
        return 0;
    }

    // The characters a link covers: those of the runs under it.
    std::int32_t link_length(const AccessObject& link) const
    {
        // Only direct children that are present in the snapshot and carry text are counted, in
        // characters rather than bytes.
        std::size_t count = 0;
        for (std::uint64_t child : link.children) {
            if (const AccessObject* run = find(child); run && run->text)
                count += base::utf8::scalar_count(*run->text);
        }
        return static_cast<std::int32_t>(count);
    }

    // The cell of a table at a row and column; none outside the table or where no cell is described
    // (a row off the screen).
    const AccessObject* cell_at(std::uint64_t table, std::int32_t row, std::int32_t column) const
    {
        // Negative values are turned away before the casts below; a row of -1 would otherwise
        // become 4294967295 and be compared as a real row.
        if (row < 0 || column < 0)
            return nullptr;
        // Cells know their table but the table has no index of its cells, so the search walks the
        // whole snapshot for each question.
        for (const AccessObject& o : m_snapshot->objects) {
            if (o.cell && o.cell->table == table && o.cell->row == static_cast<std::uint32_t>(row) &&
                o.cell->column == static_cast<std::uint32_t>(column))
                return &o;
        }
        return nullptr;
    }

    // The names GetAll answers for the Accessible interface. Each should have a branch in
    // append_property; one without it would be reported as an empty string.
    static constexpr std::array<std::string_view, 7> kAccessibleProperties{"Name",  "Description", "Parent", "ChildCount",
                                                                           "Locale", "AccessibleId", "HelpText"};

    // Takes one call from its path to its reply. A path or method that is not ours returns 0, an
    // error returns a negative number, and only a filled reply is sent.
    int answer(sd_bus_message* m, sd_bus_error* error)
    {
        if (!sd_bus_message_is_method_call(m, nullptr, nullptr))
            return 0;
        const std::optional<std::uint64_t> id = id_of_path(sd_bus_message_get_path(m));
        if (!id)
            return 0;
        // From here on a null object means the application, because an unknown id other than 0 is
        // refused on the next step. A client can well ask about an object that the latest picture
        // no longer holds, and gets an error by name instead of a wrong answer.
        const AccessObject* object = *id == 0 ? nullptr : find(*id);
        if (*id != 0 && !object)
            return sd_bus_error_setf(error, "org.freedesktop.DBus.Error.UnknownObject", "no such object");
        // The interface is optional in a D-Bus call, and a string view must not be made from a
        // null pointer, so a missing one becomes the empty string and matches no interface.
        const std::string_view iface = sd_bus_message_get_interface(m) ? sd_bus_message_get_interface(m) : "";
        const std::string_view member = sd_bus_message_get_member(m) ? sd_bus_message_get_member(m) : "";
        // The registry sets the application's id; any other question comes from an assistive
        // technology, and from then on the frames describe the interface.
        if (!(iface == kProperties && member == "Set") && !(iface == kIntrospectable) &&
            !m_shared->active.exchange(true, std::memory_order_acq_rel) && m_shared->wake_interface)
            m_shared->wake_interface();

        // The reply is filled completely before it is sent. When a handler fails halfway, the
        // half-built message is dropped with its owner and the client sees only the error.
        sd_bus_message* raw = nullptr;
        int r = sd_bus_message_new_method_return(m, &raw);
        if (r < 0)
            return r;
        Message reply(raw);
        r = fill(m, reply.get(), iface, member, *id, object, error);
        if (r <= 0)
            return r;  // 0: not ours, the bus answers; below 0: the error set
        return sd_bus_send(nullptr, reply.get(), nullptr);
    }

    // The answer to one call into `reply`; 1 when answered, 0 for an unknown method, below 0 on error.
    int fill(sd_bus_message* m, sd_bus_message* reply, std::string_view iface, std::string_view member, std::uint64_t id,
             const AccessObject* object, sd_bus_error* error)
    {
        int r = 1;
        // The bus library may return 0 on success, but answer() reads 0 as "not ours" and would
        // send no reply. Every success is therefore turned into 1 before it leaves a handler; the
        // handlers below each have this same helper.
        const auto done = [&](int result) { return result < 0 ? result : 1; };
        if (iface == kIntrospectable && member == "Introspect") {
            // Built from interfaces_of, so what introspection shows and what GetInterfaces lists
            // cannot drift apart. Only the names are given, without methods or properties.
            std::string xml = "<node>";
            for (const char* i : interfaces_of(object))
                xml += std::string("<interface name=\"") + i + "\"/>";
            xml += "</node>";
            return done(sd_bus_message_append(reply, "s", xml.c_str()));
        }
        if (iface == kProperties) {
            const char* wanted_iface = nullptr;
            if (member == "Get") {
                const char* name = nullptr;
                if ((r = sd_bus_message_read(m, "ss", &wanted_iface, &name)) < 0)
                    return r;
                r = append_property(reply, wanted_iface, name, id, object);
                // For a single property a missing name is an error, unlike in GetAll, where one
                // gap must not spoil the whole dictionary.
                if (r == 0)
                    return sd_bus_error_setf(error, "org.freedesktop.DBus.Error.UnknownProperty", "no property %s", name);
                return done(r);
            }
            if (member == "GetAll") {
                if ((r = sd_bus_message_read(m, "s", &wanted_iface)) < 0)
                    return r;
                static constexpr std::array<std::string_view, 4> kApplicationProperties{"ToolkitName", "Version",
                                                                                         "AtspiVersion", "Id"};
                static constexpr std::array<std::string_view, 2> kTextProperties{"CharacterCount", "CaretOffset"};
                static constexpr std::array<std::string_view, 1> kActionProperties{"NActions"};
                static constexpr std::array<std::string_view, 6> kTableProperties{
                    "NRows", "NColumns", "Caption", "Summary", "NSelectedRows", "NSelectedColumns"};
                static constexpr std::array<std::string_view, 4> kTableCellProperties{"ColumnSpan", "Position",
                                                                                      "RowSpan", "Table"};
                static constexpr std::array<std::string_view, 3> kHyperlinkProperties{"NAnchors", "StartIndex",
                                                                                      "EndIndex"};
                // An interface that is not matched below leaves this empty, and the client gets an
                // empty dictionary rather than an error.
                std::span<const std::string_view> names;
                const std::string_view w = wanted_iface;
                if (w == kAccessible)
                    names = kAccessibleProperties;
                else if (w == kApplication)
                    names = kApplicationProperties;
                else if (w == kText)
                    names = kTextProperties;
                else if (w == kAction)
                    names = kActionProperties;
                else if (w == kTable)
                    names = kTableProperties;
                else if (w == kTableCell)
                    names = kTableCellProperties;
                else if (w == kHyperlink)
                    names = kHyperlinkProperties;
                if ((r = sd_bus_message_open_container(reply, 'a', "{sv}")) < 0)
                    return r;
                for (std::string_view name : names) {
                    // Each entry is a container of its own inside the array and must hold exactly
                    // one name and one variant before it is closed, or the library refuses the
                    // message.
                    if ((r = sd_bus_message_open_container(reply, 'e', "sv")) < 0)
                        return r;
                    if ((r = sd_bus_message_append(reply, "s", std::string(name).c_str())) < 0)
                        return r;
                    r = append_property(reply, w, name, id, object);
                    // With the name already written, the entry cannot be left without a value.
                    // This happens when a client asks for the properties of an interface the
                    // object lacks: each of them comes back as an empty string.
                    if (r == 0)
                        r = sd_bus_message_append(reply, "v", "s", "");
                    if (r < 0 || (r = sd_bus_message_close_container(reply)) < 0)
                        return r;
                }
                return done(sd_bus_message_close_container(reply));
            }
            if (member == "Set") {
                const char* name = nullptr;
                if ((r = sd_bus_message_read(m, "ss", &wanted_iface, &name)) < 0)
                    return r;
                // The number the registry assigns is kept and given back when the Id property is
                // read. If the value cannot be read as an integer, the former number stays.
                if (std::string_view(wanted_iface) == kApplication && std::string_view(name) == "Id") {
                    std::int32_t value = 0;
                    if (sd_bus_message_read(m, "v", "i", &value) >= 0)
                        m_application_id = value;
                }
                return 1;
            }
            return 0;
        }
        // The conditions from here on test the very part the handler then uses without a test of
        // its own, such as object->text for text_call. A handler called from elsewhere needs the
        // same check first.
        if (iface == kAccessible)
            return accessible_call(m, reply, member, id, object);
        // The Application interface exists at the root alone, which is where object is null.
        if (iface == kApplication && !object) {
            if (member == "GetLocale")
                return done(sd_bus_message_append(reply, "s", "en_US.UTF-8"));
            // Answered with an empty reply, which tells the client the call succeeded; no list of
            // listeners is kept, and events go out regardless.
            if (member == "RegisterEventListener" || member == "DeregisterEventListener")
                return 1;
            if (member == "GetApplicationBusAddress")
                return done(sd_bus_message_append(reply, "s", ""));
            return 0;
        }
        // Bounds are not required here: an object without them answers with a box of zeros,
        // although interfaces_of does not offer Component for it.
        if (iface == kComponent && object)
            return component_call(m, reply, member, id, object);
        if (iface == kText && object && object->text)
            return text_call(m, reply, member, id, object);
        if (iface == kAction && object && object->action)
            return action_call(m, reply, member, object);
        if (iface == kTable && object && object->table)
            return table_call(m, reply, member, id, *object);
        if (iface == kTableCell && object && object->cell)
            return cell_call(reply, member, *object);
        if (iface == kHyperlink && object && object->uri)
            return link_call(m, reply, member, id, *object);
        return 0;
    }

    // Answers from the table's size and from the cells found in the snapshot. The size covers the
    // whole grid while only some cells may be described, so a place can have a valid index and
    // still yield no object.
    int table_call(sd_bus_message* m, sd_bus_message* reply, std::string_view member, std::uint64_t id,
                   const AccessObject& table)
    {
        const auto done = [](int result) { return result < 0 ? result : 1; };
        const auto columns = static_cast<std::int32_t>(table.table->columns);
        const auto rows = static_cast<std::int32_t>(table.table->rows);
        // Cells are numbered row by row, as the table's grid lays them out.
        const auto read_place = [&](std::int32_t& row, std::int32_t& column) {
            return sd_bus_message_read(m, "ii", &row, &column);
        };
        // These five take the same two arguments, so they are read once and the method is told
        // apart afterwards.
        if (member == "GetAccessibleAt" || member == "GetIndexAt" || member == "GetRowExtentAt" ||
            member == "GetColumnExtentAt" || member == "IsSelected") {
            std::int32_t row = 0, column = 0;
            if (int r = read_place(row, column); r < 0)
                return r;
            const AccessObject* cell = cell_at(id, row, column);
            if (member == "GetAccessibleAt")
                return done(cell ? append_reference(reply, cell->id)
                                 : sd_bus_message_append(reply, "(so)", m_unique.c_str(), kNullPath));
            if (member == "GetIndexAt") {
                // With 3 columns, row 2 and column 1 have index 2 * 3 + 1 = 7. The test uses the
                // table's size and not the cell found, so a place whose cell is not described
                // still gets its number; outside the grid the answer is -1.
                const bool inside = row >= 0 && column >= 0 && row < rows && column < columns;
                return done(sd_bus_message_append(reply, "i", inside ? row * columns + column : -1));
            }
            if (member == "IsSelected")
                return done(sd_bus_message_append(reply, "b", false));
            // What is left are the two extent methods: a described cell covers one row and one
            // column, and a place without one covers 0.
            return done(sd_bus_message_append(reply, "i", cell ? 1 : 0));
        }
        if (member == "GetRowAtIndex" || member == "GetColumnAtIndex") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            // The inverse of the numbering above: with 3 columns, index 7 is row 7 / 3 = 2 and
            // column 7 % 3 = 1. A table without columns is never inside, which also keeps the
            // division from dividing by zero.
            const bool inside = columns > 0 && index >= 0 && index < rows * columns;
            const std::int32_t answer = !inside ? -1 : member == "GetRowAtIndex" ? index / columns : index % columns;
            return done(sd_bus_message_append(reply, "i", answer));
        }
        if (member == "GetRowColumnExtentsAtIndex") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            // The first value of the reply tells the client whether the others count; outside the
            // grid they are all 0. The last one is the selected flag, false throughout.
            const bool inside = columns > 0 && index >= 0 && index < rows * columns;
            const std::int32_t row = inside ? index / columns : 0, column = inside ? index % columns : 0;
            const std::int32_t span = inside ? 1 : 0;
            return done(sd_bus_message_append(reply, "biiiib", inside, row, column, span, span, false));
        }
        if (member == "GetRowDescription" || member == "GetColumnDescription") {
            // The index does not change the answer, but reading it makes a call with wrong
            // arguments fail instead of getting a plausible reply.
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            return done(sd_bus_message_append(reply, "s", ""));
        }
        if (member == "GetRowHeader" || member == "GetColumnHeader") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            return done(sd_bus_message_append(reply, "(so)", m_unique.c_str(), kNullPath));
        }
        if (member == "GetSelectedRows" || member == "GetSelectedColumns") {
            // No rows or columns are reported as selected, in line with the false of IsSelected
            // and the 0 of the NSelected properties.
            int r = sd_bus_message_open_container(reply, 'a', "i");
            return done(r < 0 ? r : sd_bus_message_close_container(reply));
        }
        // For the four methods that would change the selection, false says that nothing was
        // changed; for the two questions it says that the row or column is not selected.
        if (member == "IsRowSelected" || member == "IsColumnSelected" || member == "AddRowSelection" ||
            member == "AddColumnSelection" || member == "RemoveRowSelection" || member == "RemoveColumnSelection") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            return done(sd_bus_message_append(reply, "b", false));
        }
        return 0;
    }

    int cell_call(sd_bus_message* reply, std::string_view member, const AccessObject& cell)
    {
        const auto done = [](int result) { return result < 0 ? result : 1; };
        // The reply is the row, the column and then the two spans, which are 1 as for the RowSpan
        // and ColumnSpan properties.
        if (member == "GetRowColumnSpan")
            return done(sd_bus_message_append(reply, "iiii", static_cast<std::int32_t>(cell.cell->row),
                                              static_cast<std::int32_t>(cell.cell->column), 1, 1));
        if (member == "GetRowHeaderCells" || member == "GetColumnHeaderCells") {
            int r = sd_bus_message_open_container(reply, 'a', "(so)");
            return done(r < 0 ? r : sd_bus_message_close_container(reply));
        }
        return 0;
    }

    int link_call(sd_bus_message* m, sd_bus_message* reply, std::string_view member, std::uint64_t id,
                  const AccessObject& link)
    {
        const auto done = [](int result) { return result < 0 ? result : 1; };
        // A link counts as a single anchor, so only index 0 has an address and an object; another
        // index gets an empty string or the null reference.
        if (member == "GetURI" || member == "GetObject") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            // One anchor: the link itself.
            if (member == "GetURI")
                return done(sd_bus_message_append(reply, "s", index == 0 ? link.uri->c_str() : ""));
            return done(index == 0 ? append_reference(reply, id)
                                   : sd_bus_message_append(reply, "(so)", m_unique.c_str(), kNullPath));
        }
        if (member == "IsValid")
            return done(sd_bus_message_append(reply, "b", true));
        return 0;
    }

    int accessible_call(sd_bus_message* m, sd_bus_message* reply, std::string_view member, std::uint64_t id,
                        const AccessObject* object)
    {
        const auto done = [](int result) { return result < 0 ? result : 1; };
        // Taken before the method is known, as two of the methods use it. For the application this
        // walks the snapshot, since its children are not stored.
        const std::vector<std::uint64_t> children = children_of(id, object);
        if (member == "GetChildren") {
            int r = sd_bus_message_open_container(reply, 'a', "(so)");
            // The test of r in the loop condition stops at the first failed append, and the same
            // value is then returned in place of closing the array.
            for (std::size_t i = 0; r >= 0 && i < children.size(); ++i)
                r = append_reference(reply, children[i]);
            return done(r < 0 ? r : sd_bus_message_close_container(reply));
        }
        if (member == "GetChildAtIndex") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            // An index outside the list yields the null reference and no error. The sign is tested
            // first, because the cast would turn a negative index into a huge one.
            if (index < 0 || static_cast<std::size_t>(index) >= children.size())
                return done(sd_bus_message_append(reply, "(so)", m_unique.c_str(), kNullPath));
            return done(append_reference(reply, children[static_cast<std::size_t>(index)]));
        }
        if (member == "GetIndexInParent") {
            // Stays -1 for the application and for an object its parent does not list. A parent of
            // 0 is looked up as null, which makes children_of return the top-level objects as the
            // siblings.
            std::int32_t index = -1;
            if (object) {
                const AccessObject* parent = object->parent == 0 ? nullptr : find(object->parent);
                const std::vector<std::uint64_t> siblings = children_of(object->parent, parent);
                if (auto it = std::ranges::find(siblings, id); it != siblings.end())
                    index = static_cast<std::int32_t>(it - siblings.begin());
            }
            return done(sd_bus_message_append(reply, "i", index));
        }
        if (member == "GetRole") {
            const AtspiRole role = object ? object->role : AtspiRole::Application;
            return done(sd_bus_message_append(reply, "u", static_cast<std::uint32_t>(role)));
        }
        if (member == "GetRoleName" || member == "GetLocalizedRoleName")
            return done(sd_bus_message_append(reply, "s", std::string(role_name(object ? object->role : AtspiRole::Application)).c_str()));
        if (member == "GetState") {
            const std::uint64_t states = states_of(object);
            // AT-SPI sends the state set as two 32-bit words, the low half first: state bits 1 and
            // 32 together, 0x100000002, go out as 2 and then 1. The leading 2 is the array's
            // length and not part of the states.
            return done(sd_bus_message_append(reply, "au", 2, static_cast<std::uint32_t>(states & 0xFFFFFFFFu),
                                              static_cast<std::uint32_t>(states >> 32)));
        }
        if (member == "GetAttributes") {
            int r = sd_bus_message_open_container(reply, 'a', "{ss}");
            // Every object, the application included, names the toolkit first; the object's own
            // attributes follow in the order they were given.
            if (r >= 0)
                r = sd_bus_message_append(reply, "{ss}", "toolkit", "Calvera");
            if (object) {
                for (std::size_t i = 0; r >= 0 && i < object->attributes.size(); ++i)
                    r = sd_bus_message_append(reply, "{ss}", object->attributes[i].first.c_str(),
                                              object->attributes[i].second.c_str());
            }
            return done(r < 0 ? r : sd_bus_message_close_container(reply));
        }
        if (member == "GetRelationSet") {
            int r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
            return done(r < 0 ? r : sd_bus_message_close_container(reply));
        }
        if (member == "GetApplication")
            return done(append_reference(reply, 0));
        if (member == "GetInterfaces") {
            int r = sd_bus_message_open_container(reply, 'a', "s");
            for (const char* i : interfaces_of(object)) {
                if (r >= 0)
                    r = sd_bus_message_append(reply, "s", i);
            }
            return done(r < 0 ? r : sd_bus_message_close_container(reply));
        }
        return 0;
    }

    // Answers about place and size. Coordinates arrive and leave in the kind the client names,
    // while the object's box is held in the window's, so each method converts once at its edge.
    int component_call(sd_bus_message* m, sd_bus_message* reply, std::string_view member, std::uint64_t id,
                       const AccessObject* object)
    {
        const auto done = [](int result) { return result < 0 ? result : 1; };
        const Extents e = extents_of(object->bounds);
        if (member == "GetExtents") {
            std::uint32_t coords = 0;
            if (int r = sd_bus_message_read(m, "u", &coords); r < 0)
                return r;
            const Extents p = placed_in(e, coords);
            return done(sd_bus_message_append(reply, "(iiii)", p.x, p.y, p.width, p.height));
        }
        if (member == "GetPosition") {
            std::uint32_t coords = 0;
            if (int r = sd_bus_message_read(m, "u", &coords); r < 0)
                return r;
            const Extents p = placed_in(e, coords);
            return done(sd_bus_message_append(reply, "ii", p.x, p.y));
        }
        if (member == "GetSize")
            return done(sd_bus_message_append(reply, "ii", e.width, e.height));
        if (member == "Contains") {
            std::int32_t x = 0, y = 0;
            std::uint32_t coords = 0;
            if (int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0)
                return r;
            // Takes the client's point into the window's coordinates, the reverse of placed_in:
            // with the window at x 100, a screen x of 115 becomes 15.
            x -= origin(coords).first;
            y -= origin(coords).second;
            // The right and lower edges are outside: a box at 10 with width 5 holds 10 to 14.
            // Neighbouring boxes thus never both claim a point, and an empty box contains none.
            const bool inside = x >= e.x && y >= e.y && x < e.x + e.width && y < e.y + e.height;
            return done(sd_bus_message_append(reply, "b", inside));
        }
        if (member == "GetAccessibleAtPoint") {
            std::int32_t x = 0, y = 0;
            std::uint32_t coords = 0;
            if (int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0)
                return r;
            x -= origin(coords).first;
            y -= origin(coords).second;
            // Looks at direct children only, and the first in the list that holds the point wins
            // where boxes overlap. A client reaches deeper objects by asking the child it was
            // given.
            for (std::uint64_t child : object->children) {
                const AccessObject* c = find(child);
                const Extents ce = c ? extents_of(c->bounds) : Extents{};
                if (c && c->bounds && x >= ce.x && y >= ce.y && x < ce.x + ce.width && y < ce.y + ce.height)
                    return done(append_reference(reply, child));
            }
            return done(sd_bus_message_append(reply, "(so)", m_unique.c_str(), kNullPath));
        }
        // An object directly under the application is a window; whatever lies below one is a
        // widget.
        if (member == "GetLayer")
            return done(sd_bus_message_append(reply, "u", object->parent == 0 ? kLayerWindow : kLayerWidget));
        if (member == "GetMDIZOrder")
            return done(sd_bus_message_append(reply, "n", std::int16_t{0}));
        if (member == "GetAlpha")
            return done(sd_bus_message_append(reply, "d", 1.0));
        // These requests are declined, and false tells the client so; their arguments are left
        // unread because they do not matter to the answer.
        if (member == "GrabFocus" || member == "ScrollTo" || member == "ScrollToPoint" || member == "SetExtents" ||
            member == "SetPosition" || member == "SetSize")
            return done(sd_bus_message_append(reply, "b", false));
        (void)id;
        return 0;
    }

    // Offsets on the wire count characters, while the text is stored as UTF-8 bytes. The table of
    // starts made at the top converts between them, and the helpers below go through it after
    // bringing the offset into range.
    int text_call(sd_bus_message* m, sd_bus_message* reply, std::string_view member, std::uint64_t id,
                  const AccessObject* object)
    {
        const auto done = [](int result) { return result < 0 ? result : 1; };
        const std::string& text = *object->text;
        const std::vector<std::size_t> starts = character_starts(text);
        const std::int32_t count = static_cast<std::int32_t>(starts.size() - 1);
        const auto clamp = [&](std::int32_t offset) { return std::clamp(offset, 0, count); };
        // The text between two character offsets. A negative end means the end of the text, as in
        // GetText(0, -1); other values are clamped, and a reversed pair is put in order, so any
        // pair is a valid range. In "aé" the range 1 to 2 is the bytes 1 to 3.
        const auto slice = [&](std::int32_t from, std::int32_t to) {
            from = clamp(from);
            to = to < 0 ? count : clamp(to);
            if (to < from)
                std::swap(from, to);
            return text.substr(starts[static_cast<std::size_t>(from)],
                               starts[static_cast<std::size_t>(to)] - starts[static_cast<std::size_t>(from)]);
        };
        // A word: the run of characters around the offset that are not white space.
        const auto word_at = [&](std::int32_t offset) {
            const auto blank = [&](std::int32_t i) {
                return base::is_unicode_whitespace(base::utf8::decode(text, starts[static_cast<std::size_t>(i)]).scalar);
            };
            // White space after the word belongs to the range, so that reading on from its end
            // lands on the next word. In "ab cd", offset 1 gives 0 to 3, the same as offset 2 on
            // the space, and offset 3 gives 3 to 5. The comparisons with 0 and count come first,
            // since blank() must not be asked about a place outside the text.
            std::int32_t from = clamp(offset), to = from;
            while (from > 0 && !blank(from - 1))
                --from;
            while (to < count && !blank(to))
                ++to;
            while (to < count && blank(to))
                ++to;
            return std::pair{from, to};
        };
        // The text of a range with its two ends. With neither flag set the range is the whole
        // text.
        const auto range_answer = [&](std::int32_t offset, bool character, bool word) {
            std::pair<std::int32_t, std::int32_t> range{0, count};
            // At the end of the text start and end are both count, so the character there is the
            // empty string and not an error.
            if (character)
                range = {clamp(offset), std::min(clamp(offset) + 1, count)};
            else if (word)
                range = word_at(offset);
            return done(sd_bus_message_append(reply, "sii", slice(range.first, range.second).c_str(), range.first,
                                              range.second));
        };
        const Extents e = extents_of(object->bounds);
        if (member == "GetText") {
            std::int32_t from = 0, to = -1;
            if (int r = sd_bus_message_read(m, "ii", &from, &to); r < 0)
                return r;
            return done(sd_bus_message_append(reply, "s", slice(from, to).c_str()));
        }
        if (member == "GetCharacterAtOffset") {
            std::int32_t offset = 0;
            if (int r = sd_bus_message_read(m, "i", &offset); r < 0)
                return r;
            // The character's code point, or 0 outside the text. The check is needed because the
            // last entry of starts is the end of the text, where there is nothing to decode.
            const std::int32_t scalar =
                offset < 0 || offset >= count
                    ? 0
                    : static_cast<std::int32_t>(base::utf8::decode(text, starts[static_cast<std::size_t>(offset)]).scalar);
            return done(sd_bus_message_append(reply, "i", scalar));
        }
        if (member == "GetTextAtOffset" || member == "GetTextBeforeOffset" || member == "GetTextAfterOffset") {
            std::int32_t offset = 0;
            std::uint32_t boundary = 0;
            if (int r = sd_bus_message_read(m, "iu", &offset, &boundary); r < 0)
                return r;
            return range_answer(offset, boundary == kBoundaryChar, boundary == kBoundaryWordStart || boundary == kBoundaryWordEnd);
        }
        if (member == "GetStringAtOffset") {
            std::int32_t offset = 0;
            std::uint32_t granularity = 0;
            if (int r = sd_bus_message_read(m, "iu", &offset, &granularity); r < 0)
                return r;
            return range_answer(offset, granularity == kGranularityChar, granularity == kGranularityWord);
        }
        // Worked out only here, as the methods answered above have no use for the selection.
        const auto selected = selected_range(id, count);
        if (member == "GetNSelections")
            return done(sd_bus_message_append(reply, "i", selected ? 1 : 0));
        if (member == "GetSelection") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            // One selection is the most an object can have, so only index 0 is known; another
            // index answers 0 and 0.
            const bool known = selected && index == 0;
            return done(sd_bus_message_append(reply, "ii", known ? selected->first : 0, known ? selected->second : 0));
        }
        const auto& boxes = object->character_boxes;
        // The boxes are used only when there is exactly one for each character. Otherwise an
        // offset would pick another character's box or run past the list, so the methods below
        // fall back on the object as a whole.
        const bool placed = boxes.size() == static_cast<std::size_t>(count) && object->bounds;
        if (member == "GetCharacterExtents") {
            std::int32_t offset = 0;
            std::uint32_t coords = 0;
            if (int r = sd_bus_message_read(m, "iu", &offset, &coords); r < 0)
                return r;
            Extents p = placed_in(e, coords);
            if (placed && offset >= 0 && offset < count) {
                const auto& [left, width] = boxes[static_cast<std::size_t>(offset)];
                // A box gives its left edge relative to the object, so with the object at 10.4 and
                // a character at 5.3 the place is 15.7, rounded to 16 once rather than part by
                // part. The top and height stay those of the object.
                p.x = static_cast<std::int32_t>(std::lround(object->bounds->x0 + left)) + origin(coords).first;
                p.width = static_cast<std::int32_t>(std::lround(std::max(width, 0.0f)));
            }
            return done(sd_bus_message_append(reply, "iiii", p.x, p.y, p.width, p.height));
        }
        if (member == "GetRangeExtents") {
            std::int32_t from = 0, to = 0;
            std::uint32_t coords = 0;
            if (int r = sd_bus_message_read(m, "iiu", &from, &to, &coords); r < 0)
                return r;
            const Extents p = placed_in(e, coords);
            return done(sd_bus_message_append(reply, "iiii", p.x, p.y, p.width, p.height));
        }
        if (member == "GetOffsetAtPoint") {
            std::int32_t x = 0, y = 0;
            std::uint32_t coords = 0;
            if (int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0)
                return r;
            x -= origin(coords).first;
            y -= origin(coords).second;
            std::int32_t found = -1;
            if (placed && y >= e.y && y < e.y + e.height) {
                // The search is across only, the height having been settled by the object's own
                // box. Each character owns its left edge but not its right, so a point on a border
                // belongs to the later one; -1 remains when none matches.
                const double from_left = x - object->bounds->x0;
                for (std::size_t i = 0; i < boxes.size() && found < 0; ++i) {
                    if (from_left >= boxes[i].first && from_left < boxes[i].first + boxes[i].second)
                        found = static_cast<std::int32_t>(i);
                }
            }
            return done(sd_bus_message_append(reply, "i", found));
        }
        if (member == "GetAttributes" || member == "GetAttributeRun") {
            int r = sd_bus_message_open_container(reply, 'a', "{ss}");
            if (r >= 0)
                r = sd_bus_message_close_container(reply);
            // The empty set of attributes is followed by the run it applies to, 0 to count: the
            // whole text is one run.
            return done(r < 0 ? r : sd_bus_message_append(reply, "ii", 0, count));
        }
        if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet") {
            int r = sd_bus_message_open_container(reply, 'a', "{ss}");
            return done(r < 0 ? r : sd_bus_message_close_container(reply));
        }
        if (member == "GetAttributeValue")
            return done(sd_bus_message_append(reply, "s", ""));
        // The caret and the selection are reported but cannot be set through here; false tells the
        // client that nothing happened.
        if (member == "SetCaretOffset" || member == "AddSelection" || member == "RemoveSelection" ||
            member == "SetSelection" || member == "ScrollSubstringTo" || member == "ScrollSubstringToPoint")
            return done(sd_bus_message_append(reply, "b", false));
        return 0;
    }

    // An object that can be pressed offers exactly one action, called "click". Its own action text
    // is not shown as the action's name; it is what goes back to the interface when the action is
    // invoked.
    int action_call(sd_bus_message* m, sd_bus_message* reply, std::string_view member, const AccessObject* object)
    {
        const auto done = [](int result) { return result < 0 ? result : 1; };
        if (member == "GetActions") {
            int r = sd_bus_message_open_container(reply, 'a', "(sss)");
            if (r >= 0)
                r = sd_bus_message_append(reply, "(sss)", "click", "", "");
            return done(r < 0 ? r : sd_bus_message_close_container(reply));
        }
        if (member == "GetName" || member == "GetLocalizedName" || member == "GetDescription" ||
            member == "GetKeyBinding") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            // Only the two names have a text, and only for index 0; descriptions, key bindings and
            // other indexes give an empty string.
            const bool named = index == 0 && (member == "GetName" || member == "GetLocalizedName");
            return done(sd_bus_message_append(reply, "s", named ? "click" : ""));
        }
        if (member == "DoAction") {
            std::int32_t index = 0;
            if (int r = sd_bus_message_read(m, "i", &index); r < 0)
                return r;
            // A disabled object keeps its action in the list but declines it, going by the states
            // in the snapshot being answered from.
            const bool enabled = (object->states & atspi_state_bit(AtspiState::Enabled)) != 0;
            if (index == 0 && enabled) {
                {
                    // The action is only queued, as this is the bus thread; the interface fetches
                    // it with take_actions. The block releases the mutex before the wake below,
                    // because a callback that collected the actions at once would otherwise lock
                    // it again on the same thread.
                    std::lock_guard lock(m_shared->mutex);
                    m_shared->actions.push_back(*object->action);
                }
                if (m_shared->wake_interface)
                    m_shared->wake_interface();
            }
            // True means the action was accepted into the queue, not that it has been carried out.
            return done(sd_bus_message_append(reply, "b", index == 0 && enabled));
        }
        return 0;
    }

    // Held in common with the AccessBridge, so it outlasts whichever of the two goes first.
    std::shared_ptr<AccessBridge::Shared> m_shared;
    Bus m_bus;
    // Our own name on the bus, the first half of each reference to one of our objects.
    std::string m_unique;
    // Bus name and path of the desktop, the application's parent; both empty until the registry
    // has answered.
    std::pair<std::string, std::string> m_desktop;
    std::int32_t m_application_id = 0;
    // The picture all answers come from. It is never changed once published, only replaced as a
    // whole.
    std::shared_ptr<const AccessSnapshot> m_snapshot;
    // From an object's id to its position in m_snapshot->objects. It must be rebuilt whenever the
    // snapshot is replaced, since old positions would lead to other objects or past the end.
    std::unordered_map<std::uint64_t, std::size_t> m_index;
};

// The accessibility bus: the one AT_SPI_BUS_ADDRESS names, else the one the session's launcher
// (org.a11y.Bus) reports; none when the desktop has neither.
std::optional<std::string> accessibility_bus_address()
{
    // A variable that is set but empty counts as not set, so the session is asked instead.
    if (auto address = base::env::get("AT_SPI_BUS_ADDRESS"); address && !address->empty())
        return *address;
    // This connection to the session's bus serves the one question and is closed on return; the
    // accessibility bus is a separate one.
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0)
        return std::nullopt;
    Bus session(raw);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply_raw = nullptr;
    const int r = sd_bus_call_method(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                     &error, &reply_raw, "");
    // Freed before the result is looked at, so both outcomes pass through it. Only the fact of a
    // failure is used, not its text.
    sd_bus_error_free(&error);
    if (r < 0)
        return std::nullopt;
    Message reply(reply_raw);
    const char* address = nullptr;
    if (sd_bus_message_read(reply.get(), "s", &address) < 0 || !address || !*address)
        return std::nullopt;
    // Copied into a string because the pointer leads into the reply, which is released on return.
    return std::string(address);
}

// Makes a connection to a bus at a given address. The guard takes the raw pointer at once, so a
// failure in a later step still releases it.
std::optional<Bus> connect_to(const std::string& address)
{
    sd_bus* raw = nullptr;
    if (sd_bus_new(&raw) < 0)
        return std::nullopt;
    Bus bus(raw);
    // The address and the client role must be set before the start. The client role makes the
    // library introduce itself to the bus, which is what gives the connection its unique name.
    if (sd_bus_set_address(bus.get(), address.c_str()) < 0 || sd_bus_set_bus_client(bus.get(), 1) < 0 ||
        sd_bus_start(bus.get()) < 0)
        return std::nullopt;
    return bus;
}

}

// Runs when the last of the bridge and its thread lets go, so neither can write to or wait on a
// descriptor number that is already closed. It is negative when eventfd failed in start().
AccessBridge::Shared::~Shared()
{
    if (wake_fd >= 0)
        ::close(wake_fd);
}

// Returns once the thread is running, without waiting for the bus. Null means there is no
// descriptor or no thread; a bridge without a reachable bus is still returned, and what is
// published to it just stays unread.
std::shared_ptr<AccessBridge> AccessBridge::start(std::function<void()> wake)
{
    auto shared = std::make_shared<Shared>();
    // Non-blocking, so a read that finds no count returns at once and cannot stall the worker's
    // loop.
    shared->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (shared->wake_fd < 0)
        return nullptr;
    // Set before the thread starts, which then reads it without a lock. It is called on the
    // bridge's thread, so it has to be fit to run there.
    shared->wake_interface = std::move(wake);
    // The thread captures its own reference to the shared state and nothing of the bridge object,
    // so it can finish its round after the bridge is gone.
    const bool started = base::spawn_thread("access-bridge", [shared] {
        const std::optional<std::string> address = accessibility_bus_address();
        if (!address) {
            base::log::debug(kTarget, "no accessibility bus on this desktop");
            return;
        }
        std::optional<Bus> bus = connect_to(*address);
        if (!bus) {
            base::log::debug(kTarget, "the accessibility bus did not take a connection");
            return;
        }
        Worker worker(shared, std::move(*bus));
        if (!worker.serve())
            base::log::debug(kTarget, "the accessibility bus refused the program's objects");
        // With nobody left to answer, the interface is told that its descriptions are no longer
        // wanted. The early returns above need no such step, as the flag is raised only while
        // calls are being answered.
        shared->active.store(false, std::memory_order_release);
    });
    if (!started) {
        base::log::warn(kTarget, "the accessibility bridge could not start its thread");
        return nullptr;
    }
    return std::shared_ptr<AccessBridge>(new AccessBridge(std::move(shared)));
}

// Asks the thread to end and returns without waiting for it.
AccessBridge::~AccessBridge()
{
    // The flag is set before the wake, so the worker finds it when it comes round; without the
    // wake it could sleep on in poll with no deadline.
    m_shared->stop.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    (void)!::write(m_shared->wake_fd, &one, sizeof one);
}

// Hands a new picture to the worker and wakes it. One not yet taken is replaced, so a burst of
// frames costs the worker a single update, and events are judged between the pictures it actually
// took.
void AccessBridge::publish(AccessSnapshot snapshot)
{
    {
        std::lock_guard lock(m_shared->mutex);
        // The snapshot is moved into a constant object, so the worker may read it without the lock
        // once it holds the pointer.
        m_shared->pending = std::make_shared<const AccessSnapshot>(std::move(snapshot));
    }
    // Written after the picture is in place and the mutex released, so the woken worker finds it
    // there and does not have to wait for the lock.
    const std::uint64_t one = 1;
    (void)!::write(m_shared->wake_fd, &one, sizeof one);
}

// Gives the queued actions in the order they were asked for and leaves the queue empty, so each is
// delivered once. An empty list is a normal answer, since the wake callback is also used when the
// first question arrives.
std::vector<std::string> AccessBridge::take_actions()
{
    std::lock_guard lock(m_shared->mutex);
    return std::exchange(m_shared->actions, {});
}

}
