// The ranking service under hostile clients: the real program on loopback, spoken to byte by byte
// over raw sockets, as an attacker would, in plain HTTP and through TLS.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/rankd_harness.h"

namespace golazor::test {
namespace {

using nlohmann::json;

// A connection that sends whatever it is told and reads whatever comes back; with `tls` it first
// makes a TLS session (trusting any certificate: an attacker does not check) and speaks through it.
// A `receive_buffer` (bytes) keeps the system from growing the socket's buffer to megabytes.
class RawClient {
  public:
    explicit RawClient(int port, bool tls = false, int receive_buffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected_ && tls) {
            context_ = SSL_CTX_new(TLS_client_method());
            ssl_ = SSL_new(context_);
            SSL_set_fd(ssl_, fd_);
            connected_ = SSL_connect(ssl_) == 1;
        }
        // Reads and writes wait in poll alone, so a record that is not an answer never blocks one.
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~RawClient() {
        SSL_free(ssl_);
        SSL_CTX_free(context_);
        close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& data) {
        for (std::size_t sent = 0; sent < data.size();) {
            ssize_t n = ssl_ ? SSL_write(ssl_, data.data() + sent, static_cast<int>(data.size() - sent))
                             : ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (!waitAfter(static_cast<int>(n), true, 2000)) return false;
        }
        return true;
    }
    /// Everything that arrives within `seconds`, or until the service closes the connection.
    std::string receive(double seconds) {
        std::string text;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            char buffer[4096];
            ssize_t n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (!waitAfter(static_cast<int>(n), false, std::max<long long>(0, left.count()))) return text;
        }
    }

  private:
    // After a call that did not go through: waits for what it needs, false when it failed or the
    // time ran out.
    bool waitAfter(int result, bool writing, long long milliseconds) {
        short events = writing ? POLLOUT : POLLIN;
        if (ssl_) {
            int error = SSL_get_error(ssl_, result);
            ERR_clear_error();
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
            events = error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
        } else if (result == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            return false;
        }
        pollfd ready{fd_, events, 0};
        return poll(&ready, 1, static_cast<int>(milliseconds)) > 0;
    }

    int fd_ = -1;
    bool connected_ = false;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

// The status and error code of the first answer in `text`; 0 and "" when there is none.
std::pair<int, std::string> firstAnswer(const std::string& text) {
    int status = 0;
    if (std::sscanf(text.c_str(), "HTTP/1.1 %d", &status) != 1) return {0, ""};
    std::size_t body = text.find("\r\n\r\n");
    json parsed =
        json::parse(text.substr(body == std::string::npos ? text.size() : body + 4), nullptr, false);
    std::string code =
        parsed.is_object() && parsed.contains("error") ? parsed["error"].value("code", "") : "";
    return {status, code};
}

// Every case runs in plain HTTP and through TLS (the parameter): the limits hold the same in both.
class RankdFrontTest : public ::testing::TestWithParam<bool> {
  protected:
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--rate-limit", "0", "--db",
                                         (folder_.path() / "rank.sqlite3").string()};
        if (tls()) {
            writeSelfSignedCertificate(folder_.path());
            args.insert(args.end(),
                        {"--tls-cert", certificate(), "--tls-key", (folder_.path() / "key.pem").string()});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        service_ = std::make_unique<RankdProcess>(args);
        ASSERT_GT(service_->port(), 0) << "the service did not start";
    }
    bool tls() const { return GetParam(); }
    int port() const { return service_->port(); }
    std::string certificate() const { return (folder_.path() / "cert.pem").string(); }
    std::unique_ptr<RawClient> raw(int receive_buffer = 0) const {
        return std::make_unique<RawClient>(port(), tls(), receive_buffer);
    }
    /// A client as the game has: cpp-httplib's, checking the service's certificate under TLS.
    std::unique_ptr<httplib::Client> client() const {
        auto made = std::make_unique<httplib::Client>((tls() ? "https://127.0.0.1:" : "http://127.0.0.1:") +
                                                      std::to_string(port()));
        if (tls()) made->set_ca_cert_path(certificate().c_str());
        return made;
    }

    TempFolder folder_{"rankd-front"};
    std::unique_ptr<RankdProcess> service_;
};

INSTANTIATE_TEST_SUITE_P(Transport, RankdFrontTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Https" : "Http";
                         });

constexpr const char* kLogin = "POST /v1/login HTTP/1.1\r\nHost: rankd\r\nContent-Type: application/json\r\n";
constexpr const char* kTopRead =
    "GET /v1/leaderboard?stat=Classic_month&start=0&max=30 HTTP/1.1\r\nHost: rankd\r\n";

// Each request stops where an attacker would go on sending for ever: the answer comes before the
// rest, so the service did not wait for it, nor read it.
TEST_P(RankdFrontTest, HostileRequestsAreRefusedBeforeTheirRestArrives) {
    start();
    struct Case {
        const char* name;
        std::string sent;
        int status;
        const char* code;
    };
    std::string chunk = "1000\r\n" + std::string(4096, 'a') + "\r\n";
    std::string header_lines;
    for (int i = 0; i < 65; ++i) header_lines += "X-Line-" + std::to_string(i) + ": 1\r\n";
    std::string long_header = "X-Long: " + std::string(7000, 'a') + "\r\n";
    std::vector<Case> cases = {
        {"chunks past 8 KiB",
         std::string(kLogin) + "Transfer-Encoding: chunked\r\n\r\n" + chunk + chunk + chunk, 413,
         "payload_too_large"},
        {"one chunk declared past 8 KiB",
         std::string(kLogin) + "Transfer-Encoding: chunked\r\n\r\n100000\r\n", 413, "payload_too_large"},
        {"length past 8 KiB", std::string(kLogin) + "Content-Length: 8193\r\n\r\n", 413, "payload_too_large"},
        {"length of 2^64 + 5", std::string(kLogin) + "Content-Length: 18446744073709551621\r\n\r\n", 400,
         "bad_request"},
        {"length with letters", std::string(kLogin) + "Content-Length: 12abc\r\n\r\n", 400, "bad_request"},
        {"negative length", std::string(kLogin) + "Content-Length: -1\r\n\r\n", 400, "bad_request"},
        {"two lengths", std::string(kLogin) + "Content-Length: 2\r\nContent-Length: 20\r\n\r\n", 400,
         "bad_request"},
        {"length and chunks", std::string(kLogin) + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
         400, "bad_request"},
        {"gzip body", std::string(kLogin) + "Content-Encoding: gzip\r\nContent-Length: 100\r\n\r\n", 415,
         "unsupported_encoding"},
        {"gzip transfer", std::string(kLogin) + "Transfer-Encoding: gzip, chunked\r\n\r\n", 415,
         "unsupported_encoding"},
        {"65 header lines", std::string(kTopRead) + header_lines, 431, "headers_too_large"},
        {"headers past 16 KiB", std::string(kTopRead) + long_header + long_header + long_header, 431,
         "headers_too_large"},
        {"one endless header line", std::string(kTopRead) + "X-Long: " + std::string(20000, 'a'), 431,
         "headers_too_large"},
        {"endless request line", "GET /" + std::string(5000, 'a'), 414, "uri_too_long"},
        {"folded header line", std::string(kTopRead) + "X-A: 1\r\n  2\r\n", 400, "bad_request"},
        {"space before the colon", std::string(kTopRead) + "Content-Length : 5\r\n", 400, "bad_request"},
    };
    for (const Case& item : cases) {
        std::unique_ptr<RawClient> client = raw();
        ASSERT_TRUE(client->connected());
        client->send(item.sent);
        auto [status, code] = firstAnswer(client->receive(2.0));
        EXPECT_EQ(status, item.status) << item.name;
        EXPECT_EQ(code, item.code) << item.name;
    }
    EXPECT_TRUE(service_->alive());
}

TEST_P(RankdFrontTest, ChunkedContinuedAndPipelinedRequestsAreAnswered) {
    start();
    std::string body = R"({"custom_id":"device-front","create":true})";
    std::unique_ptr<RawClient> chunked = raw();
    chunked->send(std::string(kLogin) + "Transfer-Encoding: chunked\r\n\r\n8\r\n" + body.substr(0, 8) +
                  "\r\n" +
                  [&] {
                      char size[8];
                      std::snprintf(size, sizeof size, "%zx", body.size() - 8);
                      return std::string(size);
                  }() +
                  "\r\n" + body.substr(8) + "\r\n0\r\n\r\n");
    std::string answer = chunked->receive(1.0);
    EXPECT_EQ(firstAnswer(answer).first, 200) << answer;
    EXPECT_NE(answer.find("player_id"), std::string::npos);

    // A client that waits for "100 Continue" before its body gets it, then its answer.
    std::unique_ptr<RawClient> continued = raw();
    continued->send(std::string(kLogin) +
                    "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(firstAnswer(continued->receive(0.5)).first, 100);
    continued->send(body);
    EXPECT_EQ(firstAnswer(continued->receive(1.0)).first, 200);

    std::unique_ptr<RawClient> pipelined = raw();
    pipelined->send(std::string(kTopRead) + "\r\n" + kTopRead + "Connection: close\r\n\r\n");
    std::string both = pipelined->receive(2.0);
    std::size_t second = both.find("HTTP/1.1", 1);
    ASSERT_NE(second, std::string::npos) << both;
    EXPECT_EQ(firstAnswer(both).first, 200);
    EXPECT_EQ(firstAnswer(both.substr(second)).first, 200);
}

// More dripping connections than request threads; each sends a header line now and then, which
// once kept a thread reading for ever.
TEST_P(RankdFrontTest, DrippingClientsNeitherHoldThreadsNorOutliveTheRequestDeadline) {
    start({"--threads", "2"});
    std::vector<std::unique_ptr<RawClient>> drippers;
    for (int i = 0; i < 12; ++i) {
        drippers.push_back(raw());
        drippers.back()->send(kTopRead);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::unique_ptr<httplib::Client> honest = client();
    honest->set_read_timeout(2, 0);
    Answer read = answerOf(honest->Get("/v1/leaderboard?stat=Classic_month&start=0&max=30"));
    EXPECT_EQ(read.status, 200) << "the honest read waited behind the dripping clients";

    // A line a second never lets a per-read timeout pass; the deadline of the whole request does.
    // Each reads what came before it sends more: a TLS session that failed to write reads no more.
    std::vector<std::pair<int, std::string>> ends(drippers.size());
    for (int second = 0; second < 8; ++second) {
        std::size_t waiting = 0;
        for (std::size_t i = 0; i < drippers.size(); ++i) {
            if (ends[i].first != 0) continue;
            ends[i] = firstAnswer(drippers[i]->receive(0.0));
            if (ends[i].first != 0) continue;
            drippers[i]->send("X-Drip: " + std::to_string(second) + "\r\n");
            ++waiting;
        }
        if (waiting == 0) break;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (const auto& [status, code] : ends) {
        EXPECT_EQ(status, 408);
        EXPECT_EQ(code, "request_timeout");
    }
}

// Connections that never send a byte: under TLS no ClientHello, so the handshake never starts. They
// hold no thread meanwhile, and the service closes each by the deadline of a request.
TEST_P(RankdFrontTest, SilentConnectionsHoldNoThreadAndAreClosedByTheDeadline) {
    start({"--threads", "2"});
    auto opened = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 12; ++i) silent.push_back(std::make_unique<RawClient>(port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::unique_ptr<httplib::Client> honest = client();
    honest->set_read_timeout(2, 0);
    EXPECT_EQ(answerOf(honest->Get("/v1/leaderboard?stat=Classic_month&start=0&max=30")).status, 200)
        << "the honest read waited behind the silent connections";
    for (auto& connection : silent) {
        EXPECT_EQ(connection->receive(8.0), "");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
        EXPECT_LT(seconds, 6.5) << "a silent connection outlived the deadline";
    }
}

// A client that sends many reads at once and takes none of their answers: the one request thread
// goes on answering others meanwhile, and the answers all come, in order, once the client reads.
TEST_P(RankdFrontTest, AClientThatDoesNotReadItsAnswersHoldsNoThread) {
    start({"--threads", "1"});
    std::unique_ptr<httplib::Client> game = client();
    for (int i = 0; i < 100; ++i) {
        Answer login = answerOf(game->Post(
            "/v1/login", json{{"custom_id", "device-full-" + std::to_string(i)}, {"create", true}}.dump(),
            "application/json"));
        game->Post("/v1/stats", {{"Authorization", "Bearer " + login.body.value("ticket", "")}},
                   json{{"statistics", {{{"name", "Classic_month"}, {"value", i % 50}}}}}.dump(),
                   "application/json");
    }
    // Thousands of answers of a hundred entries: far more than the sockets hold.
    constexpr int kReads = 3000;
    std::string reads;
    for (int i = 0; i < kReads; ++i)
        reads += "GET /v1/leaderboard?stat=Classic_month&max=100 HTTP/1.1\r\n\r\n";
    std::unique_ptr<RawClient> full = raw(65536);
    ASSERT_TRUE(full->send(reads));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::unique_ptr<httplib::Client> honest = client();
    honest->set_read_timeout(2, 0);
    EXPECT_EQ(answerOf(honest->Get("/v1/leaderboard?stat=Classic_month&max=30")).status, 200)
        << "the honest read waited behind a client that does not read";

    std::string answers = full->receive(4.0);
    int count = 0;
    for (std::size_t at = answers.find("HTTP/1.1 200 OK"); at != std::string::npos;
         at = answers.find("HTTP/1.1 200 OK", at + 1))
        ++count;
    EXPECT_EQ(count, kReads);
}

// What the game does at the ranking screen, on one kept-alive connection.
TEST_P(RankdFrontTest, AGameSessionIsAnswered) {
    start();
    std::unique_ptr<httplib::Client> game = client();
    game->set_keep_alive(true);
    Answer login =
        answerOf(game->Post("/v1/login", R"({"custom_id":"device-tls","create":true})", "application/json"));
    ASSERT_EQ(login.status, 200) << login.body.dump();
    httplib::Headers ticket = {{"Authorization", "Bearer " + login.body.value("ticket", "")}};
    EXPECT_EQ(answerOf(game->Post("/v1/name", ticket, R"({"display_name":"Tls Keeper"})", "application/json"))
                  .status,
              200);
    Answer stats = answerOf(game->Post(
        "/v1/stats", ticket, R"({"statistics":[{"name":"Classic_month","value":4}]})", "application/json"));
    EXPECT_EQ(stats.status, 200) << stats.body.dump();
    Answer board = answerOf(game->Get("/v1/leaderboard?stat=Classic_month&start=0&max=30"));
    ASSERT_EQ(board.status, 200);
    EXPECT_NE(board.body.dump().find("Tls Keeper"), std::string::npos) << board.body.dump();
}

// The top read is answered from memory once its page is kept, with the very bytes the routes
// write: the first read of a page takes the routes, as does any read with a header they may heed.
TEST_P(RankdFrontTest, ReadsAnsweredFromMemoryAreTheBytesTheRoutesWrite) {
    start();
    std::unique_ptr<httplib::Client> game = client();
    for (int i = 0; i < 3; ++i) {
        std::string device = "device-kept-" + std::to_string(i);
        Answer login = answerOf(game->Post("/v1/login", json{{"custom_id", device}, {"create", true}}.dump(),
                                           "application/json"));
        httplib::Headers ticket = {{"Authorization", "Bearer " + login.body.value("ticket", "")}};
        if (i > 0)
            game->Post("/v1/name", ticket, json{{"display_name", "Keeper " + std::to_string(i)}}.dump(),
                       "application/json");
        game->Post("/v1/stats", ticket,
                   json{{"statistics", {{{"name", "Classic_month"}, {"value", 3 + i}}}}}.dump(),
                   "application/json");
    }
    std::string period = answerOf(game->Get("/v1/leaderboard?stat=Classic_month")).body.value("period", "");
    const std::string reads[] = {
        "GET /v1/leaderboard?stat=Classic_month&start=0&max=30 HTTP/1.1\r\nHost: rankd\r\n",
        "GET /v1/leaderboard?stat=Classic_month&max=2 HTTP/1.1\r\nHost: rankd\r\nConnection: close\r\n",
        "GET /v1/leaderboard?game=golazor&period=" + period +
            "&stat=Classic_month&start=1&max=5 HTTP/1.1\r\nUser-Agent: game\r\nAccept: */*\r\n",
    };
    auto exchange = [&](const std::string& sent) {
        std::unique_ptr<RawClient> raw_client = raw();
        raw_client->send(sent);
        return raw_client->receive(0.5);
    };
    for (const std::string& read : reads) {
        std::string first = exchange(read + "\r\n");
        EXPECT_EQ(first.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << first;
        EXPECT_EQ(exchange(read + "\r\n"), first) << read;
        EXPECT_EQ(exchange(read + "X-Routes: 1\r\n\r\n"), first) << read;
        std::string twice = exchange(read + "\r\n" + read + "\r\n");
        if (read.find("close") == std::string::npos) {
            EXPECT_EQ(twice.substr(0, first.size()), first) << read;
        }
    }
    // A new score on the page is in the next answer.
    Answer login = answerOf(
        game->Post("/v1/login", R"({"custom_id":"device-kept-9","create":true})", "application/json"));
    game->Post("/v1/stats", {{"Authorization", "Bearer " + login.body.value("ticket", "")}},
               R"({"statistics":[{"name":"Classic_month","value":50}]})", "application/json");
    std::string after = exchange(reads[0] + "\r\n");
    EXPECT_NE(after.find(login.body.value("player_id", "?")), std::string::npos) << after;
}

TEST_P(RankdFrontTest, BrowsersGetAccessOnlyForTheOriginsAllowed) {
    struct Case {
        const char* name;
        const char* method;
        const char* origin;
        int status;
        const char* allow_origin;  // "" when the header must be missing
    };
    std::vector<Case> cases = {
        {"preflight of an allowed page", "OPTIONS", "https://play.example", 204, "https://play.example"},
        {"read of the other allowed page", "GET", "http://localhost:8000", 200, "http://localhost:8000"},
        {"preflight of another page", "OPTIONS", "https://evil.example", 204, ""},
        {"read of a longer name", "GET", "https://play.example.evil", 200, ""},
        {"read of another scheme", "GET", "http://play.example", 200, ""},
    };
    start({"--allow-origin", "https://play.example", "--allow-origin", "http://localhost:8000"});
    std::unique_ptr<httplib::Client> browser = client();
    for (const Case& item : cases) {
        httplib::Request request;
        request.method = item.method;
        request.path = "/v1/leaderboard?stat=Classic_month";
        request.headers = {{"Origin", item.origin}, {"Access-Control-Request-Method", "GET"}};
        httplib::Result result = browser->send(request);
        ASSERT_TRUE(result) << item.name;
        EXPECT_EQ(result->status, item.status) << item.name;
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), item.allow_origin) << item.name;
        EXPECT_EQ(result->get_header_value("Vary"), "Origin") << item.name;
        bool allowed = *item.allow_origin != '\0';
        bool preflight = std::string(item.method) == "OPTIONS";
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Headers"),
                  allowed && preflight ? "Authorization, Content-Type" : "")
            << item.name;
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Methods"),
                  allowed && preflight ? "GET, POST" : "")
            << item.name;
    }

    // Without the option no page is allowed.
    start();
    httplib::Result result =
        client()->Get("/v1/leaderboard?stat=Classic_month", {{"Origin", "https://play.example"}});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_header("Access-Control-Allow-Origin"));
}

}  // namespace
}  // namespace golazor::test
