// The preview server's search for a port: a port that another listener
// holds is passed over, and when no port is left nothing is served; a
// child process gets none of its sockets.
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

#if defined(__linux__)
// A child started while the server listens (by any thread: a publish's)
// holds none of the server's sockets: they are close-on-exec from the
// moment they exist, so no client stays connected to the child and the port
// is free once the program ends.
TEST(HttpServer, ChildrenHoldNoneOfItsSockets) {
    int port = 0;
    bool allTaken = true;
    ASSERT_TRUE(StartHttpServer("./", "/", 47300, port, allTaken));
    PreviewSocket held = kNoSocket;
    const int own = HoldPort(port + 1, held);
    ASSERT_NE(own, 0);
    ChildProcess child;
    ASSERT_TRUE(StartChildProcess({"/bin/sh", "-c", "ls -l /proc/self/fd"}, child));
    CloseChildInput(child);
    Text listing;
    while (ReadFromChild(child, listing)) {
    }
    Text errors;
    while (ReadChildErrors(child, errors)) {
    }
    EXPECT_EQ(WaitForChild(child), 0) << errors;
    EXPECT_NE(listing.find("pipe:"), Text::npos) << listing;
    EXPECT_EQ(listing.find("socket:"), Text::npos) << listing;
    CloseSocket(held);
    StopHttpServer();
}
#endif

}  // namespace
