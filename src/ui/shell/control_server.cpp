/*
 * Accepts loopback TCP connections and turns lines of JSON into requests that another thread
 * answers. A listener thread gives an accepted connection a thread of its own, which reads a line,
 * lets `handle_control_line` decide its fate and, for a forwarded request, queues it, calls the
 * waker and blocks until the answer or a timeout comes. Threads share the request channel, the key
 * text and a mutex-guarded list of connections that have not yet authenticated. Startup runs in a
 * fixed order: bind, learn the port, make the key, write its file, then start accepting. Framing,
 * parsing and key checks take no socket, so they can be exercised apart from the network.
 */
#include "ui/shell/control_server.h"

#include "base/log.h"
#include "base/thread.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "base/settings_paths.h"
#include "ui/state/ordered_json.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <deque>
#include <memory>
#include <mutex>

namespace calvera::ui {

namespace {

constexpr std::string_view kTarget = "NorvelCalvera::control_server";

using SteadyClock = std::chrono::steady_clock;

std::string errno_text(int error)
{
    return std::strerror(error);
}

// Used where no request id is known yet, such as an overlong line or one that does not parse.
json::Value error_reply(std::string_view text)
{
    return json::Value::object({{"ok", false}, {"error", text}});
}

json::Value error_reply(std::string_view text, const json::Value& id)
{
    return json::Value::object({{"ok", false}, {"error", text}, {"id", id}});
}

// Returns false once the peer is gone, which callers take as the end of the connection.
bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE
        // would by default end the whole process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // `send` may take only part of the bytes: of a 10000-byte reply it might accept 4096,
        // leaving 5904 for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool write_reply(int fd, const json::Value& reply)
{
    // The state report's records keep their fields' order, which scripts read.
    std::string text = control_reply_text(reply);
    // Replies are framed like requests, one per line, so the client can split them at the line
    // feed.
    text += '\n';
    return write_all(fd, text);
}

// Reads lines from a socket under an optional absolute deadline, keeping what follows a line.
class LineReader {
public:
    enum class Status : std::uint8_t { Line, End, Error, TooLong };

    explicit LineReader(int fd) : m_fd(fd) {}

    void set_deadline(std::optional<SteadyClock::time_point> deadline)
    {
        m_deadline = deadline;
        // A zero timeout makes `recv` block without limit. It has to be set explicitly because an
        // earlier `fill` has left its own timeout on the socket.
        if (!deadline) {
            timeval none{};
            (void)::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
        }
    }

    // The next line without its line feed. A line of more than kMaxControlLine bytes (with its
    // line feed) is TooLong, and its first part is consumed.
    Status read_line(std::string& line)
    {
        // The framer is asked before the socket, since one read can bring several lines; reading
        // first could block while a complete line is already held. Bytes without a line feed at
        // the end of the stream are not returned as a line.
        while (true) {
            switch (m_framer.next(line)) {
            case ControlLineFramer::Status::Line:
                return Status::Line;
            case ControlLineFramer::Status::TooLong:
                return Status::TooLong;
            case ControlLineFramer::Status::NeedMore:
                break;
            }
            const Status got = fill();
            if (got != Status::Line)
                return got;
        }
    }

    // Drops input up to and including a line feed, at most kMaxDiscard bytes, until a read fails.
    void discard_line()
    {
        std::size_t discarded = 0;
        // The limit is tested between reads, so the total may pass it by up to one chunk. Time is
        // bounded separately, by the deadline the caller sets beforehand.
        while (discarded < kMaxDiscard) {
            if (m_framer.discard(discarded))
                return;
            if (fill() != Status::Line)
                return;
        }
    }

private:
    // Appends one read; Line means bytes arrived.
    Status fill()
    {
        char chunk[8192];
        while (true) {
            if (m_deadline) {
                // The time left is worked out anew for every read, so a client sending one byte at
                // a time cannot stretch the deadline.
                const auto remaining = *m_deadline - SteadyClock::now();
                if (remaining <= SteadyClock::duration::zero())
                    return Status::Error;
                // Rounded up and kept at 1 or more, because a timeout of zero would mean waiting
                // forever. For example, 1500250 µs left becomes 1 s and 500250 µs.
                auto us = std::chrono::ceil<std::chrono::microseconds>(remaining).count();
                if (us < 1)
                    us = 1;
                timeval tv{};
                tv.tv_sec = static_cast<time_t>(us / 1'000'000);
                tv.tv_usec = static_cast<suseconds_t>(us % 1'000'000);
                (void)::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            }
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            // An expired receive timeout also arrives here, as EAGAIN, so a passed deadline and a
            // broken socket look the same to the caller.
            if (n < 0)
                return Status::Error;
            if (n == 0)
                return Status::End;
            m_framer.append(std::string_view(chunk, static_cast<std::size_t>(n)));
            return Status::Line;
        }
    }

    // Borrowed: the connection's UniqueFd owns and closes it, so it must outlive the reader.
    int m_fd;
    std::optional<SteadyClock::time_point> m_deadline;
    ControlLineFramer m_framer;
};

// The connections that have not presented the key yet, oldest first. An entry is removed before
// its descriptor is closed, so a shutdown here never reaches a descriptor reused since.
class WaitingConnections {
public:
    // A limit of 0 is raised to 1; otherwise `add` would shut down each connection as soon as it
    // was entered.
    explicit WaitingConnections(std::size_t limit) : m_limit(std::max<std::size_t>(limit, 1)) {}

    // Returns the number to pass to `remove`. With a limit of 16, the 17th waiting connection
    // causes the first one to be shut down.
    std::uint64_t add(int fd)
    {
        std::lock_guard lock(m_mutex);
        const std::uint64_t id = ++m_next;
        m_list.emplace_back(id, fd);
        // Only `shutdown` is called, not `close`, because the connection's thread still owns the
        // descriptor. Its blocked `recv` then returns 0, and the thread ends and closes the socket
        // itself. Holding the mutex across this makes a concurrent `remove` wait, so the
        // descriptor stays open until the shutdown is done.
        while (m_list.size() > m_limit) {
            (void)::shutdown(m_list.front().second, SHUT_RDWR);
            m_list.pop_front();
        }
        return id;
    }

    // Does nothing for an entry that `add` has already pushed out.
    void remove(std::uint64_t id)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_list, [id](const auto& entry) { return entry.first == id; });
    }

private:
    std::mutex m_mutex;
    std::size_t m_limit;
    // Entries are found by this counter rather than by descriptor, since the system hands out
    // closed descriptor numbers again.
    std::uint64_t m_next = 0;
    std::deque<std::pair<std::uint64_t, int>> m_list;
};

// Takes a connection off the waiting list once, at the latest when the connection ends.
class WaitingEntry {
public:
    WaitingEntry(std::shared_ptr<WaitingConnections> waiting, std::uint64_t id) : m_waiting(std::move(waiting)), m_id(id) {}
    WaitingEntry(const WaitingEntry&) = delete;
    WaitingEntry& operator=(const WaitingEntry&) = delete;
    ~WaitingEntry() { done(); }

    // Dropping the pointer makes a second call do nothing, so the destructor can follow an
    // explicit call.
    void done()
    {
        if (m_waiting)
            m_waiting->remove(m_id);
        m_waiting.reset();
    }

private:
    std::shared_ptr<WaitingConnections> m_waiting;
    std::uint64_t m_id;
};

// Held by the listener thread through a shared pointer. Connection threads get copies of all but
// the listening socket, so they do not depend on this object.
struct ListenerContext {
    base::UniqueFd listener;
    base::chan::Sender<ControlRequest> requests;
    std::function<void()> waker;
    std::string key;
    ControlServerOptions options;
    std::shared_ptr<WaitingConnections> waiting;
};

// Serves one connection until it fails, ends or is refused. Requests are handled strictly one
// after another: lines sent ahead stay in the reader or the socket until the current answer has
// been written.
void control_connection(base::UniqueFd socket, base::chan::Sender<ControlRequest> requests, std::function<void()> waker,
                        std::string key, ControlServerOptions options, std::shared_ptr<WaitingConnections> waiting,
                        std::uint64_t waiting_id)
{
    const int fd = socket.get();
    // Declared after the socket: off the list before the descriptor closes.
    WaitingEntry entry(std::move(waiting), waiting_id);
    LineReader reader(fd);
    reader.set_deadline(SteadyClock::now() + options.auth_window);
    ConnectionState state;
    std::string line;
    while (true) {
        const LineReader::Status status = reader.read_line(line);
        if (status == LineReader::Status::TooLong) {
            (void)write_reply(fd, error_reply("line too long"));
            // The rest of the line is read before closing because closing a TCP socket with unread
            // input can reset the connection and lose the error reply. The new deadline replaces
            // the one for authentication, or the lack of one.
            reader.set_deadline(SteadyClock::now() + options.discard_window);
            reader.discard_line();
            return;
        }
        if (status != LineReader::Status::Line)
            return;
        const bool was_authenticated = state.authenticated;
        LineOutcome outcome = handle_control_line(state, line, key);
        // Happens once per connection. From here it may idle without limit and no longer counts
        // against the waiting connections.
        if (outcome.became_authenticated && !was_authenticated) {
            reader.set_deadline(std::nullopt);
            entry.done();
        }
        switch (outcome.action) {
        case LineOutcome::Action::Skip:
            continue;
        case LineOutcome::Action::Reply:
            if (!write_reply(fd, outcome.reply))
                return;
            continue;
        case LineOutcome::Action::ReplyAndClose:
            (void)write_reply(fd, outcome.reply);
            return;
        case LineOutcome::Action::Forward:
            break;
        }
        // A fresh channel per request keeps a late answer to a timed-out request from being taken
        // for the answer to the next one.
        auto reply = base::chan::unbounded<json::Value>();
        if (!requests.send(ControlRequest{std::move(outcome.method), std::move(outcome.params), std::move(reply.sender)}))
            return;
        // Called after the send, so that the frame it causes finds the request already in the
        // queue.
        if (waker)
            waker();
        // A timeout ends only this request; the connection stays open and goes on to the next
        // line.
        auto answer = reply.receiver.recv_for(options.reply_timeout);
        json::Value out = answer.status == base::chan::RecvStatus::Ok ? with_id(std::move(*answer.value), outcome.id)
                                                                      : error_reply("timeout", outcome.id);
        if (!write_reply(fd, out))
            return;
    }
}

// Runs without end on its own thread and never waits for a connection's work.
void control_listener_loop(std::shared_ptr<ListenerContext> context)
{
    while (true) {
        const int accepted = ::accept4(context->listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::usleep(50'000);  // out of descriptors: give connections time to end
            // Other failures, such as a client that left before being accepted, concern one
            // attempt only and are retried at once.
            continue;
        }
        base::UniqueFd socket(accepted);
        // The descriptor is move-only, so a shared pointer lets the closure that carries it be
        // copied.
        auto shared_socket = std::make_shared<base::UniqueFd>(std::move(socket));
        // Entered before the thread starts, so the entry exists by the time the thread may remove
        // it. A connection pushed out in between finds its stream ended at the first read.
        const std::uint64_t id = context->waiting->add(accepted);
        const bool started = base::spawn_thread(
            "", [shared_socket, requests = context->requests, waker = context->waker, key = context->key,
                 options = context->options, waiting = context->waiting, id]() mutable {
                control_connection(std::move(*shared_socket), std::move(requests), std::move(waker),
                                   std::move(key), options, std::move(waiting), id);
            });
        // Without a thread the socket closes here, when the last copy of it goes.
        if (!started)
            context->waiting->remove(id);
    }
}

// The reason it failed, or none when the file holds the key.
std::optional<std::string> write_key_file(const std::string& path, std::string_view key)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (ec)
        return "cannot create " + folder + ": " + ec.message();
    (void)::unlink(path.c_str());
    // The mode applies only when `open` creates the file, so an existing one would keep its old
    // permissions. O_EXCL makes the call fail if anything, even a symbolic link, has appeared at
    // the path since the `unlink`.
    base::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0)
        return "cannot create " + path + ": " + errno_text(errno);
    std::string_view rest = key;
    while (!rest.empty()) {
        const ssize_t n = ::write(file.get(), rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes does not set `errno`, so EIO stands in for the reason.
        if (n <= 0)
            return "cannot write " + path + ": " + errno_text(n == 0 ? EIO : errno);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

}

// None when the system gives no random bytes; the caller then does not start the server.
std::optional<std::string> make_control_key()
{
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    key.reserve(64);
    for (unsigned char b : bytes) {
        // High half first: the byte 0xA7 becomes "a7".
        key += kHex[b >> 4];
        key += kHex[b & 0xF];
    }
    return key;
}

// An empty `key` matches nothing, not even an empty `given`, so a request without a key is refused
// whatever the key is.
bool keys_match(std::string_view given, std::string_view key)
{
    if (key.empty() || given.size() != key.size())
        return false;
    // Gathers the differing bits of all positions; a single mismatch leaves it non-zero, and the
    // loop runs to the end wherever that mismatch lies.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < key.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ key[i]);
    return diff == 0;
}

json::Value with_id(json::Value answer, const json::Value& id)
{
    if (answer.is_object())
        answer.set("id", id);
    return answer;
}

ControlLineFramer::Status ControlLineFramer::next(std::string& line)
{
    // The search resumes after the bytes already examined, so a long line arriving in many reads
    // is not rescanned from its start each time. `m_scanned` must go back to 0 whenever the front
    // of the buffer is removed.
    const std::size_t lf = m_buffer.find('\n', m_scanned);
    if (lf != std::string::npos) {
        if (lf + 1 > m_max) {
            m_buffer.clear();
            m_scanned = 0;
            return Status::TooLong;
        }
        line.assign(m_buffer, 0, lf);
        m_buffer.erase(0, lf + 1);
        m_scanned = 0;
        return Status::Line;
    }
    m_scanned = m_buffer.size();
    // With this many bytes and no line feed, the line must exceed the limit once its line feed is
    // counted. For a limit of 8, seven characters and a line feed pass, while eight characters
    // without one are already too long.
    if (m_buffer.size() >= m_max) {
        m_buffer.clear();
        m_scanned = 0;
        return Status::TooLong;
    }
    return Status::NeedMore;
}

bool ControlLineFramer::discard(std::size_t& discarded)
{
    if (m_buffer.find('\n') != std::string::npos)
        return true;
    discarded += m_buffer.size();
    m_buffer.clear();
    m_scanned = 0;
    return false;
}

// The order of checks matters: encoding, blank line, JSON, then key. A blank line is skipped
// without a reply or a key, and nothing is forwarded before the key has matched.
LineOutcome handle_control_line(ConnectionState& state, std::string_view line, std::string_view key)
{
    LineOutcome out;
    if (!base::utf8::is_valid(line)) {
        out.action = LineOutcome::Action::ReplyAndClose;
        out.reply = error_reply("not UTF-8");
        return out;
    }
    const std::string_view text = base::trim_whitespace(line);
    if (text.empty())
        return out;
    auto parsed = json::parse(text);
    if (!parsed) {
        out.action = LineOutcome::Action::ReplyAndClose;
        out.reply = error_reply("bad JSON: " + parsed.error().message() + "; closing the connection");
        return out;
    }
    // A request that is not an object, or lacks these fields, keeps the defaults here; a wrongly
    // typed "method" leaves the name empty. Judging the method name is left to whoever receives
    // the request.
    json::Value id;
    std::string method;
    json::Value params = json::Value::object();
    std::optional<std::string> top_key;
    if (const json::Object* request = parsed->as_object()) {
        if (const json::Value* v = request->get("id"))
            id = *v;
        if (const json::Value* v = request->get("method"); v && v->is_string())
            method = v->str();
        if (const json::Value* v = request->get("params"))
            params = *v;
        if (const json::Value* v = request->get("key"); v && v->is_string())
            top_key = std::string(v->str());
    }
    // The first key found wins: the top-level "key", then the "key" in the parameters of "auth",
    // then the one remembered from an earlier "auth". A wrong top-level key is therefore refused
    // even on a connection that has authenticated before.
    std::string chosen;
    if (top_key) {
        chosen = *top_key;
    } else if (const json::Value* k = method == "auth" ? params.get("key") : nullptr; k && k->is_string()) {
        chosen = k->str();
    } else if (state.remembered_key) {
        chosen = *state.remembered_key;
    }
    if (!keys_match(chosen, key)) {
        out.action = LineOutcome::Action::ReplyAndClose;
        out.reply = error_reply("unauthorized", id);
        return out;
    }
    // This flag serves the deadline and the waiting list; it does not admit later lines, which are
    // checked against the key again.
    if (!state.authenticated) {
        state.authenticated = true;
        out.became_authenticated = true;
    }
    if (method == "auth") {
        // Only "auth" stores the key. A client that puts the key in an ordinary request must send
        // it again with the next one.
        state.remembered_key = chosen;
        out.action = LineOutcome::Action::Reply;
        out.reply = json::Value::object({{"id", id}, {"ok", true}, {"result", json::Value::object()}});
        return out;
    }
    out.action = LineOutcome::Action::Forward;
    out.id = std::move(id);
    out.method = std::move(method);
    out.params = std::move(params);
    return out;
}

// Returns while the listener runs on its own thread. A key file that cannot be written is logged
// but does not stop the server, whereas a failed bind, key or thread does.
std::optional<ControlServer> start_control_server(std::uint16_t port, std::function<void()> waker,
                                                  const std::optional<std::string>& settings_folder,
                                                  const ControlServerOptions& options)
{
    base::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Lets a restarted program bind the same port while connections of its previous run are still
    // in TIME_WAIT.
    const int reuse = 1;
    // The chain stops at the first failing call, so `errno` belongs to that step.
    if (listener.get() < 0 ||
        ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), 128) != 0) {
        base::log::error(kTarget, "control server failed to bind 127.0.0.1:" + std::to_string(port) + ": " +
                                      errno_text(errno));
        return std::nullopt;
    }
    // With port 0 the system has picked the number, and the key file's path and the returned value
    // both need the real one.
    socklen_t length = sizeof address;
    if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);

    auto key = make_control_key();
    if (!key) {
        base::log::error(kTarget, "control server off: no random key (" + errno_text(errno) + ")");
        return std::nullopt;
    }

    std::optional<std::string> key_file;
    if (settings_folder) {
        // The path depends on the port, so this has to follow the bind. Clients that connect
        // meanwhile wait in the listen backlog, because accepting starts only after the file has
        // been dealt with.
        const std::string path = base::control_key_path(*settings_folder, port);
        if (auto failure = write_key_file(path, *key))
            base::log::error(kTarget, "control key file not written (" + *failure + "): requests will be refused");
        else
            key_file = path;
    } else {
        base::log::error(kTarget, "no settings folder for the control key file: requests will be refused");
    }
    if (key_file)
        base::log::info(kTarget, "control server listening on 127.0.0.1:" + std::to_string(port) + ", key in " +
                                     *key_file);
    else
        base::log::info(kTarget, "control server listening on 127.0.0.1:" + std::to_string(port));

    auto channel = base::chan::unbounded<ControlRequest>();
    auto context = std::make_shared<ListenerContext>(
        ListenerContext{std::move(listener), std::move(channel.sender), std::move(waker), std::move(*key), options,
                        std::make_shared<WaitingConnections>(options.max_waiting)});
    // The closure copies the shared pointer, which keeps the listening socket and the sender alive
    // for as long as the loop runs.
    if (!base::spawn_thread("", [context] { control_listener_loop(context); })) {
        base::log::error(kTarget, "control server failed to start its listener");
        // Removes the key file again, so that it does not point clients to a server that never
        // started.
        if (key_file)
            (void)::unlink(key_file->c_str());
        return std::nullopt;
    }
    return ControlServer{port, std::move(channel.receiver), std::move(key_file)};
}

}
