#pragma once
// The service's HTTP front. The HTTP library would give every open connection a thread of its own
// and read whatever a client sends; here the request threads wait on every connection at once and
// one of them reads whatever a connection has received, as it arrives, within hard limits and a
// deadline for the whole request (server/request_reader.h), answers the request once it is whole
// and goes back to waiting. A slow or hostile client holds a few kilobytes, never a thread. Under
// TLS the handshake is read the same way, within the deadline of the connection's first request.

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/front_channel.h"
#include "server/request_reader.h"

namespace rankd {

class FrontServer : public httplib::Server {
  public:
    /// `threads` request threads; the library's settings keep their meaning: the read timeout is
    /// the deadline of a whole request, the keep-alive timeout how long an idle connection stays.
    /// With `tls` every connection speaks HTTPS only.
    FrontServer(int threads, RequestLimits limits, std::shared_ptr<TlsContext> tls = nullptr);
    ~FrontServer() override;

    /// The body of a kept answer to a GET of a path, given the query (what follows the "?") and
    /// the client's address; null when there is none.
    using KeptAnswer =
        std::function<std::shared_ptr<const std::string>(std::string_view query, const std::string& client)>;
    /// GET requests of `path` that ask nothing of the HTTP library (no body, no headers beyond
    /// Host, Accept, User-Agent and Connection) are answered from `kept` when it has an answer:
    /// 200 with that JSON body, the same bytes the library would write. Every other request, and
    /// any `kept` gives nothing for, goes to the routes. Set before listening; the library's post
    /// routing handler does not see these answers.
    void answerFromMemory(std::string path, KeptAnswer kept);

  private:
    struct Connection;
    using Shared = std::shared_ptr<Connection>;
    bool process_and_close_socket(socket_t sock) override;
    void serve(int epoll);
    void onReady(int fd, std::uint32_t events);
    bool handshake(Connection& connection);
    void receive(Connection& connection, bool hung_up);
    void drain(Connection& connection);
    bool deliver(Connection& connection, std::string_view answer, bool close);
    void sendRest(Connection& connection, bool hung_up);
    void advance(Connection& connection, bool ended);
    bool answer(Connection& connection, const std::string& request, bool ended);
    std::optional<bool> answerKept(Connection& connection, std::string_view request, bool last);
    void refuse(Connection& connection, int status, const std::string& code, const std::string& message);
    void sweep();
    void arm(Connection& connection, bool first = false);
    void closeConnection(Connection& connection);

    RequestLimits limits_;
    std::shared_ptr<TlsContext> tls_;
    std::string kept_path_;
    KeptAnswer kept_;
    // Each wait set has a few request threads and its share of the connections: the kernel's lock
    // of one set taken by every thread for every event was most of the time at many cores.
    std::vector<int> epolls_;
    std::size_t next_set_ = 0;  // the set of the next accepted connection (the accepting thread's)
    std::atomic<bool> stopping_{false};
    std::mutex connections_mutex_;
    std::unordered_map<int, Shared> connections_;
    std::vector<std::thread> threads_;
    std::thread sweeper_;
};

/// Lets pages of `origins` (exact "scheme://host[:port]" texts) call the service from a browser:
/// answers their preflight requests and marks answers to them as readable by them. Others get no
/// such header. Nothing is installed when `origins` is empty.
void allowOrigins(httplib::Server& server, const std::vector<std::string>& origins);

}  // namespace rankd
