#pragma once

#include <optional>
#include <string>

namespace pelmar::testing {

// How a child process ended.
struct ChildEnd {
    bool killed = false;  // by ChildProcess::kill or killThisProcess
    int exitCode = -1;    // when it was not killed
};

// The test program started again in a child process, running only the test that starts
// it, for tests that need a second process: one killed in the middle of its work, or one
// that holds a file open while this one works. The child runs the same test from its
// beginning; there childPart() gives the part it was started for, and the test does that
// part and ends with exitChild or killThisProcess. The child's standard output is dropped.
//
//     if (auto part = childPart()) { ...; exitChild(0); }
//     ChildProcess child("append " + folder);
//     ... ; EXPECT_EQ(child.wait().exitCode, 0);
class ChildProcess {
public:
    explicit ChildProcess(const std::string& part);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();  // a child still running is killed

    ChildEnd wait();  // waits for the child's end; again after the end gives the same
    void kill();      // ends the child at once, as a crash would

private:
    struct Native;
    Native* native_;
    std::optional<ChildEnd> end_;
};

// In a child, the part its parent started it for; nothing in the test program itself.
std::optional<std::string> childPart();

// Ends the child at once with the exit code, or with 3 when an expectation of the test
// failed in it; the rest of the test does not run.
[[noreturn]] void exitChild(int code);

// Ends this process at once, as a kill would: nothing is flushed, closed or cleaned up
// beyond what the system does for any ended process.
[[noreturn]] void killThisProcess();

}  // namespace pelmar::testing
