// The service's request reader on its own: requests arrive a byte at a time, and every framing
// comes out as the same plain request.

#include "server/request_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace golazor::test {
namespace {

using rankd::ReadRequest;
using State = ReadRequest::State;

// Each request, however framed, is the same login, with these headers kept.
constexpr const char* kPlain =
    "POST /v1/login HTTP/1.1\r\nHost: rankd\r\nContent-Type: application/json\r\nContent-Length: 17\r\n\r\n"
    "{\"custom_id\":\"d\"}";

// Puts three framings of one login through the reader, first cut short at every length and then
// whole with another request behind. The result must equal kPlain byte for byte, so chunk framing,
// the trailer and the Expect header have to disappear.
TEST(RankdRequestReader, EveryFramingWithinTheLimitsReadsAsThePlainRequest) {
    struct Case {
        const char* name;
        std::string request;
    };
    std::string head = "POST /v1/login HTTP/1.1\r\nHost: rankd\r\nContent-Type: application/json\r\n";
    // The body has 17 bytes. The chunked form splits it into 5 and hexadecimal c, which is 12, and
    // ends that second size line with a bare line feed.
    std::vector<Case> cases = {
        {"length", head + "Content-Length: 17\r\n\r\n{\"custom_id\":\"d\"}"},
        {"chunks with an extension, a trailer and bare line ends",
         head + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\n{\"cus\r\nc\ntom_id\":\"d\"}\r\n0\r\nX-Sum: "
                "1\r\n\r\n"},
        {"continue asked for, blank lines before", "\r\n\r\n" + head +
                                                       "Expect: 100-continue\r\nContent-Length: 17\r\n\r\n"
                                                       "{\"custom_id\":\"d\"}"},
    };
    for (const Case& item : cases) {
        // Every byte may be the last one that arrived so far: none of them makes a request.
        for (std::size_t size = 0; size < item.request.size(); ++size) {
            // Each call starts from the beginning with a longer prefix, as the reader keeps no
            // state between calls. Even with one byte missing the answer must be incomplete,
            // neither refused nor complete.
            ReadRequest part = rankd::readRequest(std::string_view(item.request).substr(0, size), {});
            ASSERT_EQ(part.state, State::incomplete) << item.name << ", first " << size << " bytes";
        }
        std::string pipelined = item.request + "GET /v1/health HTTP/1.1\r\n\r\n";
        ReadRequest read = rankd::readRequest(pipelined, {});
        ASSERT_EQ(read.state, State::complete) << item.name << ": " << read.code;
        EXPECT_EQ(read.plain, kPlain) << item.name;
        // The caller drops exactly this many bytes. One more or fewer would damage the start of
        // the request that follows.
        EXPECT_EQ(read.consumed, item.request.size()) << item.name << ": the next request is left";
    }
}

// With the default limits 8192 bytes pass and 8193 do not, whichever way the length is given.
TEST(RankdRequestReader, TheBodyLimitHoldsToTheByteInEitherFraming) {
    struct Case {
        std::size_t size;
        bool chunked;
        State state;
    };
    for (const Case& item : std::vector<Case>{{8192, false, State::complete},
                                              {8193, false, State::refused},
                                              {8192, true, State::complete},
                                              {8193, true, State::refused}}) {
        std::string body(item.size, 'x');
        std::string request = "POST /v1/stats HTTP/1.1\r\n";
        // The first chunk is hexadecimal 1000, or 4096 bytes. The rest is 4096 or 4097, written as
        // 1000 or 1001. Each chunk alone is within the limit, so only a running total finds the
        // excess.
        if (item.chunked) {
            // The last chunk carries the one byte too many.
            request += "Transfer-Encoding: chunked\r\n\r\n1000\r\n" + body.substr(0, 4096) + "\r\n" +
                       [&] {
                           char size[16];
                           std::snprintf(size, sizeof size, "%zx", item.size - 4096);
                           return std::string(size);
                       }() +
                       "\r\n" + body.substr(4096) + "\r\n0\r\n\r\n";
        } else {
            request += "Content-Length: " + std::to_string(item.size) + "\r\n\r\n" + body;
        }
        ReadRequest read = rankd::readRequest(request, {});
        EXPECT_EQ(read.state, item.state) << item.size << (item.chunked ? " chunked" : "");
        if (item.state == State::refused) {
            EXPECT_EQ(read.status, 413);
        }
    }
}

}  // namespace
}  // namespace golazor::test
