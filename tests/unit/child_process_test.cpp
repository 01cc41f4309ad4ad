// The child processes of the publish: started from several threads at
// once, each gets no pipe end of another (a leaked input end would keep
// its program waiting for an end that never comes); a killed program
// ends. The helper program copies its input to its
// output (tests/support/echo_child.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/platform.h"

namespace {

const Text kEchoChild = PAGLOOM_ECHO_CHILD;

// Reads the child's output to its end; a child that has not ended by the
// deadline is killed, which ends its output. False when it was.
bool ReadToEnd(ChildProcess& child, Text& output, std::chrono::steady_clock::time_point deadline) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool killed = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (!ended.wait_until(hold, deadline, [&done] { return done; })) {
            killed = true;
            KillChild(child);
        }
    });
    while (ReadFromChild(child, output)) {
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    ended.notify_one();
    watch.join();
    return !killed;
}

// Half a minute for a child to end once its input closes.
std::chrono::steady_clock::time_point ChildDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(30);
}

// One child's whole life: started, fed a line, its input closed, its
// output read to the end, reaped. The text says what went wrong; the
// descriptors it holds must be those of a child started alone.
Text RunEchoChild(int thread, int round, const Text& alone) {
    ChildProcess child;
    if (!StartChildProcess({kEchoChild}, child)) return "not started";
    const Text line = "thread " + NumberText(thread) + " round " + NumberText(round);
    const bool wrote = WriteToChild(child, line);
    CloseChildInput(child);
    Text output;
    const bool ended = ReadToEnd(child, output, ChildDeadline());
    Text errors;
    while (ReadChildErrors(child, errors)) {
    }
    const int status = WaitForChild(child);
    if (!ended) return line + ": no end once its input closed";
    if (!wrote || output != line + alone) return line + ": echoed \"" + output + "\"";
    if (status != 0) return line + ": status " + NumberText(status);
    return Text();
}

TEST(ChildProcesses, FourAtOnceEachEndsWhenItsInputCloses) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    ChildProcess first;
    ASSERT_TRUE(StartChildProcess({kEchoChild}, first));
    CloseChildInput(first);
    Text alone;
    EXPECT_TRUE(ReadToEnd(first, alone, ChildDeadline()));
    EXPECT_EQ(WaitForChild(first), 0);
    std::vector<Text> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &alone, &failures] {
            for (int round = 0; round < kRounds && failures[t].empty(); ++round)
                failures[t] = RunEchoChild(t, round, alone);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], "") << "thread " << t;
}

// A program killed while it waits for more input ends, and its output
// with it.
TEST(ChildProcesses, KilledProgramEnds) {
    ChildProcess child;
    ASSERT_TRUE(StartChildProcess({kEchoChild}, child));
    ASSERT_TRUE(WriteToChild(child, Text(5000, 'x')));
    KillChild(child);
    Text output;
    EXPECT_TRUE(ReadToEnd(child, output, ChildDeadline()));
    EXPECT_NE(WaitForChild(child), 0);
}

}  // namespace
