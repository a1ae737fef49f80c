#pragma once
// How the front's bytes cross one connection: straight over its socket, or through TLS. Every call
// returns at once, never waiting on the network: the front waits on all its connections together
// and calls again when the socket is ready for what the last call asked.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace rankd {

class Channel {
  public:
    enum class Io { done, wait_read, wait_write, ended, failed };
    virtual ~Channel() = default;

    /// Moves the channel towards carrying requests (the TLS handshake); done once it does.
    virtual Io open() = 0;
    /// Up to `size` bytes into `data`; `got` is how many when done.
    virtual Io read(char* data, std::size_t size, std::size_t& got) = 0;
    /// Up to `size` bytes of `data`; `put` is how many when done.
    virtual Io write(const char* data, std::size_t size, std::size_t& put) = 0;
    /// True while bytes already taken off the socket wait to be read: the socket will not say so.
    virtual bool pending() const = 0;
    /// True when a read that brought less than asked took all the socket held: a plain socket's
    /// does, a TLS read brings one record of maybe several.
    virtual bool shortReadTakesAll() const = 0;
    /// Tells the client no more will be sent (the answer is complete), as far as the socket takes it now.
    virtual void finish() = 0;
    int fd() const { return fd_; }

  protected:
    explicit Channel(int fd) : fd_(fd) {}

  private:
    int fd_;
};

/// The certificate and key of a TLS deployment, shared by every connection.
class TlsContext {
  public:
    /// Null, with the reason in `problem`, when the PEM files cannot be loaded or do not match.
    static std::shared_ptr<TlsContext> load(const std::string& cert_path, const std::string& key_path,
                                            std::string& problem);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

  private:
    friend std::unique_ptr<Channel> openChannel(int fd, TlsContext* tls);
    explicit TlsContext(void* context) : context_(context) {}
    void* context_;  // SSL_CTX, kept out of this header
};

/// The channel of a connection's socket `fd` (non-blocking), through TLS when `tls` is given.
std::unique_ptr<Channel> openChannel(int fd, TlsContext* tls);

/// Writes as much of `text` as the socket takes now: the bytes written. `stopped` says why it
/// stopped: done (all of it), wait_read or wait_write (no room for now), ended or failed.
std::size_t writeNow(Channel& channel, std::string_view text, Channel::Io& stopped);

/// Writes all of `text`, waiting for the socket until `deadline`; false when it did not take it
/// all in time. A deadline already past sends what the socket takes now.
bool writeAll(Channel& channel, const std::string& text, std::chrono::steady_clock::time_point deadline);

}  // namespace rankd
