// The ranking service under hostile clients: the real program on loopback, spoken to byte by byte
// over raw sockets, as an attacker would.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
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

// A connection that sends whatever it is told and reads whatever comes back.
class RawClient {
  public:
    explicit RawClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& data) {
        return ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }
    /// Everything that arrives within `seconds`, or until the service closes the connection.
    std::string receive(double seconds) {
        std::string text;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return text;
            char buffer[4096];
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return text;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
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

class RankdFrontTest : public ::testing::Test {
  protected:
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--rate-limit", "0", "--db",
                                         (folder_.path() / "rank.sqlite3").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        service_ = std::make_unique<RankdProcess>(args);
        ASSERT_GT(service_->port(), 0) << "the service did not start";
    }
    int port() const { return service_->port(); }

    TempFolder folder_{"rankd-front"};
    std::unique_ptr<RankdProcess> service_;
};

constexpr const char* kLogin = "POST /v1/login HTTP/1.1\r\nHost: rankd\r\nContent-Type: application/json\r\n";
constexpr const char* kTopRead =
    "GET /v1/leaderboard?stat=Classic_month&start=0&max=30 HTTP/1.1\r\nHost: rankd\r\n";

// Each request stops where an attacker would go on sending for ever: the answer comes before the
// rest, so the service did not wait for it, nor read it.
TEST_F(RankdFrontTest, HostileRequestsAreRefusedBeforeTheirRestArrives) {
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
        RawClient client(port());
        ASSERT_TRUE(client.connected());
        client.send(item.sent);
        auto [status, code] = firstAnswer(client.receive(2.0));
        EXPECT_EQ(status, item.status) << item.name;
        EXPECT_EQ(code, item.code) << item.name;
    }
    EXPECT_TRUE(service_->alive());
}

TEST_F(RankdFrontTest, ChunkedContinuedAndPipelinedRequestsAreAnswered) {
    start();
    std::string body = R"({"custom_id":"device-front","create":true})";
    RawClient chunked(port());
    chunked.send(std::string(kLogin) + "Transfer-Encoding: chunked\r\n\r\n8\r\n" + body.substr(0, 8) +
                 "\r\n" +
                 [&] {
                     char size[8];
                     std::snprintf(size, sizeof size, "%zx", body.size() - 8);
                     return std::string(size);
                 }() +
                 "\r\n" + body.substr(8) + "\r\n0\r\n\r\n");
    std::string answer = chunked.receive(1.0);
    EXPECT_EQ(firstAnswer(answer).first, 200) << answer;
    EXPECT_NE(answer.find("player_id"), std::string::npos);

    // A client that waits for "100 Continue" before its body gets it, then its answer.
    RawClient continued(port());
    continued.send(std::string(kLogin) +
                   "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(firstAnswer(continued.receive(0.5)).first, 100);
    continued.send(body);
    EXPECT_EQ(firstAnswer(continued.receive(1.0)).first, 200);

    RawClient pipelined(port());
    pipelined.send(std::string(kTopRead) + "\r\n" + kTopRead + "Connection: close\r\n\r\n");
    std::string both = pipelined.receive(2.0);
    std::size_t second = both.find("HTTP/1.1", 1);
    ASSERT_NE(second, std::string::npos) << both;
    EXPECT_EQ(firstAnswer(both).first, 200);
    EXPECT_EQ(firstAnswer(both.substr(second)).first, 200);
}

// More dripping connections than request threads; each sends a header line now and then, which
// once kept a thread reading for ever.
TEST_F(RankdFrontTest, DrippingClientsNeitherHoldThreadsNorOutliveTheRequestDeadline) {
    start({"--threads", "2"});
    std::vector<std::unique_ptr<RawClient>> drippers;
    for (int i = 0; i < 12; ++i) {
        drippers.push_back(std::make_unique<RawClient>(port()));
        drippers.back()->send(kTopRead);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    httplib::Client honest("127.0.0.1", port());
    honest.set_read_timeout(2, 0);
    Answer read = answerOf(honest.Get("/v1/leaderboard?stat=Classic_month&start=0&max=30"));
    EXPECT_EQ(read.status, 200) << "the honest read waited behind the dripping clients";

    // A line a second never lets a per-read timeout pass; the deadline of the whole request does.
    std::vector<std::pair<int, std::string>> ends(drippers.size());
    for (int second = 0; second < 8; ++second) {
        for (std::size_t i = 0; i < drippers.size(); ++i) {
            if (ends[i].first != 0) continue;
            drippers[i]->send("X-Drip: " + std::to_string(second) + "\r\n");
            ends[i] = firstAnswer(drippers[i]->receive(i == 0 ? 1.0 : 0.0));
        }
    }
    for (const auto& [status, code] : ends) {
        EXPECT_EQ(status, 408);
        EXPECT_EQ(code, "request_timeout");
    }
}

TEST_F(RankdFrontTest, BrowsersGetAccessOnlyForTheOriginsAllowed) {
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
    httplib::Client client("127.0.0.1", port());
    for (const Case& item : cases) {
        httplib::Request request;
        request.method = item.method;
        request.path = "/v1/leaderboard?stat=Classic_month";
        request.headers = {{"Origin", item.origin}, {"Access-Control-Request-Method", "GET"}};
        httplib::Result result = client.send(request);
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
    httplib::Client plain("127.0.0.1", port());
    httplib::Result result =
        plain.Get("/v1/leaderboard?stat=Classic_month", {{"Origin", "https://play.example"}});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_header("Access-Control-Allow-Origin"));
}

}  // namespace
}  // namespace golazor::test
