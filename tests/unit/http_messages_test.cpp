// The preview server's request heads and ranges, as tables: what is taken,
// what is refused with which status, and where a head ends.
#include <gtest/gtest.h>

#include <string>

#include "serve/http_messages.h"

namespace {

TEST(HttpMessages, RequestHeadsTakenOrRefused) {
    const std::string longLine = "GET /" + std::string(kLongestRequestLine, 'a') + " HTTP/1.1\r\n";
    const std::string manyHeaders = "X: " + std::string(kLongestHeaders, 'b') + "\r\n";
    const struct {
        std::string head;
        int status;
        const char* path;
    } rows[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 0, "/"},
        {"GET /a%20b.html?x=%zz HTTP/1.1\n\n", 0, "/a b.html"},
        {"GET /%2e%2e/x#frag HTTP/1.0\r\n\r\n", 0, "/../x"},
        {"FOO / HTTP/1.1\r\n\r\n", 0, "/"},  // a method token: 405 later
        {"GET /%zz HTTP/1.1\r\n\r\n", 400, ""},
        {"GET /%4 HTTP/1.1\r\n\r\n", 400, ""},
        {"GET  / HTTP/1.1\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1 x\r\n\r\n", 400, ""},
        {"GET * HTTP/1.1\r\n\r\n", 400, ""},
        {"GET http://evil.example/ HTTP/1.1\r\n\r\n", 400, ""},
        {"G(T / HTTP/1.1\r\n\r\n", 400, ""},
        {"GET / HTTP/2.0\r\n\r\n", 505, ""},
        {"GET / HTTP/1\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nX a: b\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nX: a\r\n folded\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nX: a\x01\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nContent-Length: x\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nOrigin: http://evil.example\r\nOrigin: http://127.0.0.1\r\n\r\n", 400,
         ""},
        {"GET / HTTP/1.1\r\nSec-Fetch-Site: cross-site\r\nsec-fetch-site: none\r\n\r\n", 400, ""},
        {"GET / HTTP/1.1\r\nOrigin:\r\nOrigin: null\r\n\r\n", 400, ""},
        {longLine + "\r\n", 431, ""},
        {"GET / HTTP/1.1\r\n" + manyHeaders + "\r\n", 431, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.head.substr(0, 60));
        RequestHead request;
        EXPECT_EQ(ReadRequestHead(row.head, request), row.status);
        if (row.status == 0) {
            EXPECT_EQ(request.Path, row.path);
        }
    }
}

TEST(HttpMessages, HeadersThatCount) {
    RequestHead request;
    ASSERT_EQ(ReadRequestHead("HEAD /x HTTP/1.1\r\nhost: A\r\nHOST: b\r\nOrigin: o\r\n"
                              "Sec-Fetch-Site:  cross-site \r\nRange: bytes=0-1\r\n"
                              "Connection: Keep-Alive, Close\r\nContent-Length: 3\r\n\r\n",
                              request),
              0);
    EXPECT_TRUE(request.HeadOnly);
    EXPECT_EQ(request.Hosts, 2);
    EXPECT_EQ(request.Origin, "o");
    EXPECT_EQ(request.FetchSite, "cross-site");
    EXPECT_EQ(request.Range, "bytes=0-1");
    EXPECT_FALSE(request.KeepAlive);
    EXPECT_TRUE(request.HasBody);
    ASSERT_EQ(ReadRequestHead("GET / HTTP/1.0\r\nConnection: keep-alive\r\nRange: bytes=0-1\r\n"
                              "If-Range: \"x\"\r\n\r\n",
                              request),
              0);
    EXPECT_TRUE(request.KeepAlive);
    EXPECT_TRUE(request.Http10);
    EXPECT_EQ(request.Range, "");  // the whole file, whatever If-Range names
    EXPECT_EQ(HostRefusal(request, 8470), 0);
}

TEST(HttpMessages, WhereAHeadEnds) {
    EXPECT_EQ(HeadLength("GET / HTTP/1.1\r\nHost: a\r\n\r\nGET /next"), 27u);
    EXPECT_EQ(HeadLength("GET / HTTP/1.1\nHost: a\n\nrest"), 24u);
    EXPECT_EQ(HeadLength("GET / HTTP/1.1\r\nHost: a\r\n"), 0u);
    EXPECT_EQ(HeadLength("GET / HTTP/1.1"), 0u);
    EXPECT_FALSE(HeadTooLong(std::string(kLongestRequestLine, 'a')));
    EXPECT_TRUE(HeadTooLong(std::string(kLongestRequestLine + 2, 'a')));
    EXPECT_TRUE(HeadTooLong("GET / HTTP/1.1\r\n" + std::string(kLongestHeaders + 3, 'h')));
}

TEST(HttpMessages, OneRangeAtMost) {
    const struct {
        const char* range;
        RangeAsked asked;
        long long first;
        long long last;
    } rows[] = {
        {"", RangeAsked::None, 0, 0},
        {"bytes=0-4", RangeAsked::One, 0, 4},
        {"bytes=5-", RangeAsked::One, 5, 99},
        {"bytes=90-200", RangeAsked::One, 90, 99},
        {"bytes=-10", RangeAsked::One, 90, 99},
        {"bytes=-1000", RangeAsked::One, 0, 99},
        {"bytes=0-4,10-14", RangeAsked::None, 0, 0},
        {"bytes=0-,0-,0-", RangeAsked::None, 0, 0},
        {"bytes=5-1", RangeAsked::None, 0, 0},
        {"bytes=x-1", RangeAsked::None, 0, 0},
        {"items=0-4", RangeAsked::None, 0, 0},
        {"bytes=100-", RangeAsked::Unsatisfiable, 0, 0},
        {"bytes=-0", RangeAsked::Unsatisfiable, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.range);
        long long first = 0;
        long long last = 0;
        EXPECT_EQ(AskedRange(row.range, 100, first, last), row.asked);
        if (row.asked == RangeAsked::One) {
            EXPECT_EQ(first, row.first);
            EXPECT_EQ(last, row.last);
        }
    }
}

}  // namespace
