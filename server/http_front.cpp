#include "server/http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <nlohmann/json.hpp>

namespace rankd {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes read from a connection at a time and at most in one turn, and the most kept of a request
// not yet complete: the reader refuses a request well before that, this only bounds what one
// turn may bring.
constexpr std::size_t kReadChunk = 16384;
constexpr std::size_t kTurnMax = 65536;
constexpr std::size_t kReceivedMax = 131072;
// After a refusal the connection is read and dropped for a moment before it is closed, so a
// client that sent a little too much reads the answer instead of a reset. One that keeps sending
// gets the reset: draining it would cost the others their turns.
constexpr auto kLinger = std::chrono::seconds(1);
constexpr std::size_t kLingerMax = 65536;
constexpr auto kSweepInterval = std::chrono::milliseconds(50);
// Request threads per wait set: enough that a few slow answers in one set leave threads for the
// rest of its connections, few enough that they seldom wait for each other in the kernel.
constexpr int kThreadsPerSet = 4;

// The accepting thread hands each new socket to the front at once: that takes no time, and the
// front's own threads answer its requests.
class HandOver : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

Clock::duration durationOf(time_t sec, time_t usec) {
    return std::chrono::seconds(sec) + std::chrono::microseconds(usec);
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    int got = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                   : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    if (got != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// Sends what the socket takes now; the front's own short answers fit any socket's buffer.
void sendNow(Channel& channel, const std::string& text) {
    (void)writeAll(channel, text, Clock::now());
}

const char* statusText(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Error";
    }
}

}  // namespace

struct FrontServer::Connection {
    enum class Phase { waiting, lingering };
    // Held by the thread that reads or answers the connection, or by the sweep; a connection is
    // never in two threads' hands at once.
    std::mutex mutex;
    bool closed = false;
    int fd = -1;
    int epoll = -1;  // the wait set the connection belongs to
    std::unique_ptr<Channel> channel;
    bool open = false;         // the channel carries requests (its TLS handshake is done)
    bool wants_write = false;  // the channel waits for room in the socket, not for bytes
    Phase phase = Phase::waiting;
    std::string peer_ip, local_ip;
    int peer_port = 0, local_port = 0;
    std::string received;  // bytes not yet taken by a request
    Clock::time_point waiting_since;
    Clock::time_point linger_until;
    std::size_t drained = 0;  // bytes dropped since a refusal
    bool sent_continue = false;
    std::size_t answered = 0;
    std::string unsent;  // the part of an answer the socket had no room for yet
    Clock::time_point unsent_since;
    bool close_when_sent = false;
};

namespace {

// The request comes from memory, already read in full; the answer goes out in one write, within
// the write timeout.
class AnswerStream : public httplib::Stream {
  public:
    AnswerStream(const std::string& request, Channel& channel, const std::string& peer_ip, int peer_port,
                 const std::string& local_ip, int local_port)
        : request_(request),
          channel_(channel),
          peer_ip_(peer_ip),
          local_ip_(local_ip),
          peer_port_(peer_port),
          local_port_(local_port) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        size_t count = std::min(size, request_.size() - read_);
        std::copy_n(request_.data() + read_, count, ptr);
        read_ += count;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* ptr, size_t size) override {
        answer_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_ip_;
        port = peer_port_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = local_ip_;
        port = local_port_;
    }
    socket_t socket() const override { return channel_.fd(); }

    const std::string& answer() const { return answer_; }

  private:
    const std::string& request_;
    std::size_t read_ = 0;
    std::string answer_;
    Channel& channel_;
    const std::string &peer_ip_, &local_ip_;
    int peer_port_, local_port_;
};

}  // namespace

FrontServer::FrontServer(int threads, RequestLimits limits, std::shared_ptr<TlsContext> tls)
    : limits_(limits), tls_(std::move(tls)) {
    new_task_queue = [] { return new HandOver(); };
    int sets = std::max(1, (threads + kThreadsPerSet - 1) / kThreadsPerSet);
    for (int i = 0; i < sets; ++i) epolls_.push_back(epoll_create1(EPOLL_CLOEXEC));
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this, i, sets] { serve(epolls_[static_cast<std::size_t>(i % sets)]); });
    sweeper_ = std::thread([this] {
        while (!stopping_) {
            std::this_thread::sleep_for(kSweepInterval);
            sweep();
        }
    });
}

FrontServer::~FrontServer() {
    stop();
    stopping_ = true;
    for (std::thread& thread : threads_) thread.join();
    sweeper_.join();
    for (auto& [fd, connection] : connections_) ::close(fd);
    for (int epoll : epolls_) ::close(epoll);
}

// On the accepting thread: the new connection joins the others, to be read when bytes arrive.
bool FrontServer::process_and_close_socket(socket_t sock) {
    auto connection = std::make_shared<Connection>();
    connection->fd = sock;
    connection->epoll = epolls_[next_set_++ % epolls_.size()];
    connection->channel = openChannel(sock, tls_.get());
    connection->open = !tls_;
    connection->waiting_since = Clock::now();
    addressOf(sock, true, connection->peer_ip, connection->peer_port);
    addressOf(sock, false, connection->local_ip, connection->local_port);
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard lock(connections_mutex_);
        connections_[sock] = connection;
    }
    arm(*connection, true);
    return true;
}

// Each request thread takes one ready connection of its set at a time.
void FrontServer::serve(int epoll) {
    while (!stopping_) {
        epoll_event event{};
        if (epoll_wait(epoll, &event, 1, 100) == 1) onReady(event.data.fd, event.events);
    }
}

// The socket has bytes for the connection, or room for what its channel waited to write.
void FrontServer::onReady(int fd, std::uint32_t events) {
    Shared connection;
    {
        std::lock_guard lock(connections_mutex_);
        auto found = connections_.find(fd);
        if (found == connections_.end()) return;
        connection = found->second;
    }
    std::lock_guard lock(connection->mutex);
    if (connection->closed) return;
    connection->wants_write = false;
    bool hung_up = (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
    if (connection->phase == Connection::Phase::lingering)
        drain(*connection);
    else if (!connection->unsent.empty())
        sendRest(*connection, hung_up);
    else if (connection->open || handshake(*connection))
        receive(*connection, hung_up);
}

// Sends what the socket takes now and keeps the rest until it has room, so a client slow to read
// its answers holds no thread; false when the connection is to be closed now.
bool FrontServer::deliver(Connection& connection, std::string_view answer, bool close) {
    Channel::Io io = Channel::Io::done;
    std::size_t sent = writeNow(*connection.channel, answer, io);
    if (io == Channel::Io::done) return !close;
    if (io != Channel::Io::wait_read && io != Channel::Io::wait_write) return false;
    connection.unsent.assign(answer.substr(sent));
    connection.unsent_since = Clock::now();
    connection.close_when_sent = close;
    connection.wants_write = io == Channel::Io::wait_write;
    return true;
}

// The rest of an answer, as the socket has room; once it is out the connection's next requests
// are read.
void FrontServer::sendRest(Connection& connection, bool hung_up) {
    Channel::Io io = Channel::Io::done;
    connection.unsent.erase(0, writeNow(*connection.channel, connection.unsent, io));
    if (io == Channel::Io::wait_read || io == Channel::Io::wait_write) {
        connection.wants_write = io == Channel::Io::wait_write;
        arm(connection);
        return;
    }
    std::string().swap(connection.unsent);
    if (io != Channel::Io::done || connection.close_when_sent) {
        closeConnection(connection);
        return;
    }
    connection.waiting_since = Clock::now();
    receive(connection, hung_up);
}

// True once the channel carries requests; otherwise the connection waits, or is closed.
bool FrontServer::handshake(Connection& connection) {
    Channel::Io io = connection.channel->open();
    if (io == Channel::Io::done) {
        connection.open = true;
        return true;
    }
    if (io == Channel::Io::wait_read || io == Channel::Io::wait_write) {
        connection.wants_write = io == Channel::Io::wait_write;
        arm(connection);
    } else {
        closeConnection(connection);
    }
    return false;
}

// A read that empties the socket ends the turn at once, unless the client has hung up: then the
// next read tells so, and the answer says the connection closes. That spares every request a read
// that would only say there is nothing more.
void FrontServer::receive(Connection& connection, bool hung_up) {
    Channel& channel = *connection.channel;
    std::array<char, kReadChunk> buffer;
    bool ended = false;
    // A bounded number of reads per turn: a client that sends without pause waits its turn
    // behind the others. Bytes the channel has already taken off the socket are read on, since
    // the socket would not wake the connection for them.
    for (std::size_t taken = 0;
         (taken < kTurnMax || channel.pending()) && connection.received.size() < kReceivedMax;) {
        std::size_t n = 0;
        Channel::Io io = channel.read(buffer.data(), buffer.size(), n);
        if (io != Channel::Io::done) {
            ended = io == Channel::Io::ended || io == Channel::Io::failed;
            connection.wants_write = io == Channel::Io::wait_write;
            break;
        }
        taken += n;
        connection.received.append(buffer.data(), n);
        if (n < buffer.size() && channel.shortReadTakesAll() && !hung_up) break;
    }
    advance(connection, ended);
}

// After a refusal the bytes are dropped as they come, straight off the socket: they mean nothing
// any more, and a TLS session that has said its last word would refuse to read them.
void FrontServer::drain(Connection& connection) {
    std::array<char, kReadChunk> buffer;
    bool ended = false;
    for (std::size_t taken = 0; taken < kTurnMax;) {
        ssize_t n = recv(connection.fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        taken += static_cast<std::size_t>(n);
        connection.drained += static_cast<std::size_t>(n);
    }
    if (ended || connection.drained > kLingerMax)
        closeConnection(connection);
    else
        arm(connection);
}

// Reads the requests the connection has received so far: answers each one that is whole,
// refuses one as soon as it breaks a limit, and waits for more.
void FrontServer::advance(Connection& connection, bool ended) {
    for (;;) {
        ReadRequest read = readRequest(connection.received, limits_);
        if (read.state == ReadRequest::State::refused) {
            refuse(connection, read.status, read.code, read.message);
            return;
        }
        if (read.state == ReadRequest::State::incomplete) {
            if (ended) {
                closeConnection(connection);
                return;
            }
            if (read.expects_continue && !connection.sent_continue) {
                sendNow(*connection.channel, "HTTP/1.1 100 Continue\r\n\r\n");
                connection.sent_continue = true;
            }
            arm(connection);
            return;
        }
        connection.received.erase(0, read.consumed);
        if (!answer(connection, read.plain, ended)) {
            closeConnection(connection);
            return;
        }
        connection.waiting_since = Clock::now();
        connection.sent_continue = false;
        // Later requests wait until this answer is out, so answers keep their order.
        if (!connection.unsent.empty()) {
            arm(connection);
            return;
        }
    }
}

// The library answers the request from memory; false when the connection is to be closed. A
// client that has closed its side still gets the answer to what it sent.
bool FrontServer::answer(Connection& connection, const std::string& request, bool ended) {
    bool last = ended || connection.answered + 1 >= keep_alive_max_count_;
    if (std::optional<bool> open = answerKept(connection, request, last)) return *open;
    AnswerStream stream(request, *connection.channel, connection.peer_ip, connection.peer_port,
                        connection.local_ip, connection.local_port);
    bool closed = false;
    process_request(stream, last, closed, {});
    ++connection.answered;
    return deliver(connection, stream.answer(), last || closed);
}

void FrontServer::answerFromMemory(std::string path, KeptAnswer kept) {
    kept_path_ = std::move(path);
    kept_ = std::move(kept);
}

// The most frequent read, answered with no parsing but a look at its lines, no routing and one
// write: the library's headers for such an answer are these, in this order. Null when the
// request is not such a read or has no kept answer; else whether the connection stays open.
std::optional<bool> FrontServer::answerKept(Connection& connection, std::string_view request, bool last) {
    if (!kept_) return std::nullopt;
    static constexpr std::string_view kGet = "GET ", kVersion = " HTTP/1.1";
    std::size_t line_end = request.find("\r\n");
    std::string_view line = request.substr(0, line_end);
    if (line.size() < kGet.size() + kVersion.size() || line.substr(0, kGet.size()) != kGet ||
        line.substr(line.size() - kVersion.size()) != kVersion)
        return std::nullopt;
    std::string_view target = line.substr(kGet.size(), line.size() - kGet.size() - kVersion.size());
    std::size_t mark = target.find('?');
    if (target.substr(0, mark) != kept_path_ || mark == std::string_view::npos) return std::nullopt;
    bool close = last;
    int connection_headers = 0;
    // The plain form ends its head with its own "Content-Length: 0" for a request with no body.
    for (std::size_t at = line_end + 2; at < request.size();) {
        std::size_t end = request.find("\r\n", at);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view field = request.substr(at, end - at);
        at = end + 2;
        if (field.empty()) break;
        std::size_t colon = field.find(':');
        std::string_view name = field.substr(0, colon);
        std::string_view value = field.substr(std::min(field.size(), colon + 2));
        if (sameLetters(name, "connection") && (value == "close" || value == "keep-alive")) {
            close = close || value == "close";
            ++connection_headers;
        } else if (!(sameLetters(name, "host") || sameLetters(name, "accept") ||
                     sameLetters(name, "user-agent") ||
                     (sameLetters(name, "content-length") && value == "0"))) {
            return std::nullopt;
        }
    }
    if (connection_headers > 1) return std::nullopt;
    std::shared_ptr<const std::string> body = kept_(target.substr(mark + 1), connection.peer_ip);
    if (!body) return std::nullopt;
    ++connection.answered;
    thread_local std::string written;
    written.assign("HTTP/1.1 200 OK\r\n");
    if (close) written.append("Connection: close\r\n");
    written.append("Content-Length: ").append(std::to_string(body->size()));
    written.append("\r\nContent-Type: application/json\r\n");
    if (!close) {
        written.append("Keep-Alive: timeout=").append(std::to_string(keep_alive_timeout_sec_));
        written.append(", max=").append(std::to_string(keep_alive_max_count_)).append("\r\n");
    }
    written.append("\r\n").append(*body);
    return deliver(connection, written, close);
}

void FrontServer::refuse(Connection& connection, int status, const std::string& code,
                         const std::string& message) {
    std::string body = nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump();
    sendNow(*connection.channel, "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
                                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    connection.channel->finish();
    connection.phase = Connection::Phase::lingering;
    connection.received.clear();
    connection.received.shrink_to_fit();
    connection.linger_until = Clock::now() + kLinger;
    connection.drained = 0;
    arm(connection);
}

// Closes idle connections, refuses requests past their deadline and ends lingering connections.
// A connection in a request thread's hands is left to it.
void FrontServer::sweep() {
    std::vector<Shared> all;
    {
        std::lock_guard lock(connections_mutex_);
        all.reserve(connections_.size());
        for (auto& [fd, connection] : connections_) all.push_back(connection);
    }
    Clock::time_point now = Clock::now();
    Clock::duration idle_after = std::chrono::seconds(keep_alive_timeout_sec_);
    Clock::duration deadline = durationOf(read_timeout_sec_, read_timeout_usec_);
    Clock::duration write_deadline = durationOf(write_timeout_sec_, write_timeout_usec_);
    for (const Shared& connection : all) {
        std::unique_lock lock(connection->mutex, std::try_to_lock);
        if (!lock.owns_lock() || connection->closed) continue;
        Clock::duration waited = now - connection->waiting_since;
        if (connection->phase == Connection::Phase::lingering) {
            if (now >= connection->linger_until) closeConnection(*connection);
            continue;
        }
        // A client that does not take its answer gets the write timeout, then no more.
        if (!connection->unsent.empty()) {
            if (now - connection->unsent_since >= write_deadline) closeConnection(*connection);
            continue;
        }
        // A handshake not yet done counts as part of the first request: its deadline holds it.
        bool idle = connection->open && connection->received.empty();
        if (idle ? waited >= idle_after : waited >= deadline) {
            if (idle || !connection->open)
                closeConnection(*connection);
            else
                refuse(*connection, 408, "request_timeout", "The request took too long to arrive.");
        }
    }
}

// Each connection is woken once per arming, so no two threads ever read it at once.
void FrontServer::arm(Connection& connection, bool first) {
    epoll_event event{};
    event.events = (connection.wants_write ? EPOLLOUT : EPOLLIN) | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = connection.fd;
    epoll_ctl(connection.epoll, first ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, connection.fd, &event);
}

// Out of the table first: once closed, its descriptor's number may come back with the next
// accepted connection.
void FrontServer::closeConnection(Connection& connection) {
    {
        std::lock_guard lock(connections_mutex_);
        auto found = connections_.find(connection.fd);
        if (found != connections_.end() && found->second.get() == &connection) connections_.erase(found);
    }
    connection.closed = true;
    if (connection.open) connection.channel->finish();
    epoll_ctl(connection.epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
    ::close(connection.fd);
}

void allowOrigins(httplib::Server& server, const std::vector<std::string>& origins) {
    if (origins.empty()) return;
    auto allowed = [origins](const httplib::Request& req) {
        return req.has_header("Origin") &&
               std::find(origins.begin(), origins.end(), req.get_header_value("Origin")) != origins.end();
    };
    server.set_pre_routing_handler([allowed](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
        res.status = 204;
        if (allowed(req)) {
            res.set_header("Access-Control-Allow-Methods", "GET, POST");
            res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
            res.set_header("Access-Control-Max-Age", "600");
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    // Answers differ by the asking page, so caches keep them apart.
    server.set_post_routing_handler([allowed](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Vary", "Origin");
        if (allowed(req)) res.set_header("Access-Control-Allow-Origin", req.get_header_value("Origin"));
    });
}

}  // namespace rankd
