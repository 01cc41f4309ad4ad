// The preview server's search for a port: a port that another listener
// holds is passed over, and when no port is left nothing is served.
#include <gtest/gtest.h>

#include "common/platform.h"
#include "serve/http_server.h"

namespace {

// A port of 127.0.0.1 held by a listener of the test, from the port given on.
int HoldPort(int from, PreviewSocket& held) {
    bool taken = false;
    for (int port = from; port <= 65535; ++port) {
        if (ListenOnLoopback(port, held, taken)) return port;
        EXPECT_TRUE(taken) << "port " << port;
    }
    return 0;
}

TEST(HttpServer, PassesOverTakenPortsAndServesNoneWhenAllAre) {
    PreviewSocket held = kNoSocket;
    const int first = HoldPort(47100, held);
    ASSERT_NE(first, 0);
    bool taken = false;
    PreviewSocket again = kNoSocket;
    EXPECT_FALSE(ListenOnLoopback(first, again, taken));
    EXPECT_TRUE(taken);
    int port = 0;
    bool allTaken = true;
    ASSERT_TRUE(StartHttpServer("./", "/", first, port, allTaken));
    EXPECT_GT(port, first);
    EXPECT_FALSE(allTaken);
    StopHttpServer();
    CloseSocket(held);

    // The last port held, by the test or by another program.
    PreviewSocket last = kNoSocket;
    if (!ListenOnLoopback(65535, last, taken)) {
        ASSERT_TRUE(taken);
    }
    EXPECT_FALSE(StartHttpServer("./", "/", 65535, port, allTaken));
    EXPECT_TRUE(allTaken);
    CloseSocket(last);
}

}  // namespace
