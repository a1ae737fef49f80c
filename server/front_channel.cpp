/*
 * Puts plain sockets and TLS sessions behind one set of non-blocking calls, so the front can treat
 * both alike. openChannel picks the kind per connection, and each kind turns its own library's
 * results into the same Io values. writeNow repeats a channel's write until the text is out or the
 * channel stops, and writeAll adds polling up to a deadline on top of it. A TlsContext has to be
 * loaded before TLS channels can be made from it.
 */
#include "server/front_channel.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <csignal>
#include <cstring>

namespace rankd {
namespace {

class PlainChannel : public Channel {
  public:
    explicit PlainChannel(int fd) : Channel(fd) {}
    Io open() override { return Io::done; }
    Io read(char* data, std::size_t size, std::size_t& got) override {
        ssize_t n;
        do n = recv(fd(), data, size, 0);
        while (n < 0 && errno == EINTR);
        return outcome(n, got, Io::wait_read);
    }
    Io write(const char* data, std::size_t size, std::size_t& put) override {
        ssize_t n;
        do n = send(fd(), data, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return outcome(n, put, Io::wait_write);
    }
    bool pending() const override { return false; }
    bool shortReadTakesAll() const override { return true; }
    void finish() override { shutdown(fd(), SHUT_WR); }

  private:
    // Sets `moved` only when bytes moved, so callers start it at 0. Nothing may come between the
    // socket call and this one, since errno still has to be that call's.
    static Io outcome(ssize_t n, std::size_t& moved, Io waiting) {
        if (n > 0) {
            moved = static_cast<std::size_t>(n);
            return Io::done;
        }
        if (n == 0) return Io::ended;
        return errno == EAGAIN || errno == EWOULDBLOCK ? waiting : Io::failed;
    }
};

// OpenSSL reads and writes the socket itself; its errors are kept per thread, so each call starts
// with none left from another connection.
class TlsChannel : public Channel {
  public:
    TlsChannel(int fd, SSL_CTX* context) : Channel(fd), ssl_(SSL_new(context)) {
        // SSL_set_fd leaves the descriptor's ownership with the caller: SSL_free does not close
        // it, so the connection's own close stays the only one.
        if (ssl_ && SSL_set_fd(ssl_, fd) == 1)
            SSL_set_accept_state(ssl_);
        else
            broken_ = true;
    }
    ~TlsChannel() override { SSL_free(ssl_); }
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    Io open() override {
        if (broken_) return Io::failed;
        ERR_clear_error();
        // Called again after a wait, this resumes the handshake where it stopped.
        int result = SSL_do_handshake(ssl_);
        return result == 1 ? Io::done : outcome(result);
    }
    Io read(char* data, std::size_t size, std::size_t& got) override {
        if (broken_) return Io::failed;
        ERR_clear_error();
        int result = SSL_read_ex(ssl_, data, size, &got);
        return result == 1 ? Io::done : outcome(result);
    }
    Io write(const char* data, std::size_t size, std::size_t& put) override {
        if (broken_) return Io::failed;
        ERR_clear_error();
        int result = SSL_write_ex(ssl_, data, size, &put);
        return result == 1 ? Io::done : outcome(result);
    }
    bool pending() const override { return !broken_ && SSL_pending(ssl_) > 0; }
    bool shortReadTakesAll() const override { return false; }
    // A session that failed must not be shut down cleanly; the socket's end is all it gets.
    void finish() override {
        if (!broken_ && SSL_is_init_finished(ssl_)) {
            ERR_clear_error();
            // One call sends the close notice without waiting for the client's. It has to come
            // before the socket's write side is shut, or the notice could not go out.
            SSL_shutdown(ssl_);
        }
        shutdown(fd(), SHUT_WR);
    }

  private:
    // Either wait can come from any call: a TLS read may need room to write, and a write may need
    // bytes first. Any other error is final for the session, so `broken_` keeps later calls away
    // from it.
    Io outcome(int result) {
        switch (SSL_get_error(ssl_, result)) {
            case SSL_ERROR_WANT_READ:
                return Io::wait_read;
            case SSL_ERROR_WANT_WRITE:
                return Io::wait_write;
            case SSL_ERROR_ZERO_RETURN:
                return Io::ended;
            default:
                broken_ = true;
                return Io::failed;
        }
    }

    SSL* ssl_;
    bool broken_ = false;
};

}  // namespace

std::shared_ptr<TlsContext> TlsContext::load(const std::string& cert_path, const std::string& key_path,
                                             std::string& problem) {
    // OpenSSL writes to the socket without MSG_NOSIGNAL: a client gone mid-answer must not end
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) {
        problem = "OpenSSL cannot make a TLS server";
        return nullptr;
    }
    // Owned from here on, so the early return below frees the context too.
    std::shared_ptr<TlsContext> tls(new TlsContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Partial writes let an answer go out as the socket takes it; idle connections give their
    // buffers back, so thousands of waiting clients stay cheap.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                                  SSL_MODE_RELEASE_BUFFERS);
    // Leaves the queue empty, so the reason reported below comes from these three calls.
    ERR_clear_error();
    if (SSL_CTX_use_certificate_chain_file(context, cert_path.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key_path.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        char reason[256];
        ERR_error_string_n(ERR_peek_last_error(), reason, sizeof reason);
        problem = reason;
        return nullptr;
    }
    return tls;
}

TlsContext::~TlsContext() {
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::unique_ptr<Channel> openChannel(int fd, TlsContext* tls) {
    if (!tls) return std::make_unique<PlainChannel>(fd);
    return std::make_unique<TlsChannel>(fd, static_cast<SSL_CTX*>(tls->context_));
}

// With 10 bytes of text, a write that takes 6 and then one that must wait, this returns 6 with
// `stopped` at wait_write; the caller goes on from byte 6. Empty text returns 0 and done without
// touching the channel.
std::size_t writeNow(Channel& channel, std::string_view text, Channel::Io& stopped) {
    std::size_t sent = 0;
    stopped = Channel::Io::done;
    while (sent < text.size()) {
        std::size_t put = 0;
        stopped = channel.write(text.data() + sent, text.size() - sent, put);
        if (stopped != Channel::Io::done) break;
        sent += put;
    }
    return sent;
}

bool writeAll(Channel& channel, const std::string& text, std::chrono::steady_clock::time_point deadline) {
    for (std::size_t sent = 0;;) {
        Channel::Io io = Channel::Io::done;
        // Writing comes before the look at the clock, which is why a deadline already past still
        // gets one attempt.
        sent += writeNow(channel, std::string_view(text).substr(sent), io);
        if (io == Channel::Io::done) return true;
        if (io != Channel::Io::wait_read && io != Channel::Io::wait_write) return false;
        // Whole milliseconds, rounded down: with 0.9 ms left this is 0 and the wait is given up.
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        pollfd wait{channel.fd(), static_cast<short>(io == Channel::Io::wait_read ? POLLIN : POLLOUT), 0};
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) return false;
    }
}

}  // namespace rankd
