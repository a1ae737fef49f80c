#pragma once
// The service's HTTP front. The HTTP library would give every open connection a thread of its own
// and read whatever a client sends; here one thread waits on every connection at once and reads
// each request as its bytes arrive, within hard limits and a deadline for the whole request
// (server/request_reader.h), and the request threads only answer requests that have fully
// arrived. A slow or hostile client holds a few kilobytes, never a thread.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/request_reader.h"

namespace rankd {

class FrontServer : public httplib::Server {
  public:
    /// `threads` request threads; the library's settings keep their meaning: the read timeout is
    /// the deadline of a whole request, the keep-alive timeout how long an idle connection stays.
    FrontServer(int threads, RequestLimits limits);
    ~FrontServer() override;

  private:
    struct Connection;
    bool process_and_close_socket(socket_t sock) override;
    void gather();
    void takeHandedOver();
    void onReadable(int fd);
    void advance(Connection& connection, bool ended);
    void answer(Connection& connection);
    void refuse(Connection& connection, int status, const std::string& code, const std::string& message);
    void sweep();
    void arm(Connection& connection, bool first = false);
    void closeConnection(int fd);
    void wake();

    RequestLimits limits_;
    std::unique_ptr<httplib::ThreadPool> workers_;
    int epoll_ = -1;
    int wake_ = -1;  // an eventfd: new sockets or answered requests are waiting
    std::atomic<bool> stopping_{false};
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;  // the gathering thread's alone
    std::mutex handed_mutex_;
    std::vector<int> accepted_;
    std::vector<Connection*> answered_;
    std::thread gatherer_;
};

/// Lets pages of `origins` (exact "scheme://host[:port]" texts) call the service from a browser:
/// answers their preflight requests and marks answers to them as readable by them. Others get no
/// such header. Nothing is installed when `origins` is empty.
void allowOrigins(httplib::Server& server, const std::vector<std::string>& origins);

}  // namespace rankd
