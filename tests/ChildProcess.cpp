/*
 * Starts the running test program again for the current test and tells the child its part through
 * an environment variable that is set just around the start. On the parent's side wait() records
 * the child's end in end_ once, and kill() and the destructor look there before touching the
 * process. On the child's side childPart() reads the variable, and exitChild or killThisProcess
 * ends the run. The variable belongs to the whole process, so children must be started one at a
 * time.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace pelmar::testing {

namespace {

constexpr const char* kPartVariable = "PELMAR_TEST_CHILD";

// Gives Suite.Name, the form --gtest_filter matches; outside a running test gtest has no current
// test, and the start is refused.
std::string currentTest() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) throw std::logic_error("a child process is started from within a test");
    return std::string(test->test_suite_name()) + "." + test->name();
}

#ifdef _WIN32
// What a killed child exits with: TerminateProcess sets the code the parent sees.
constexpr UINT kKilledCode = 0xDEAD;

std::wstring wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}
#endif

}  // namespace

#ifdef _WIN32

struct ChildProcess::Native {
    HANDLE process = nullptr;
};

ChildProcess::ChildProcess(const std::string& part) : native_(new Native) {
    wchar_t self[32768];
    DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    // A path too long for the buffer comes back cut, with the buffer's size as its length, so
    // 32768 is a failure just as 0 is.
    if (length == 0 || length >= 32768) throw std::runtime_error("cannot find the test program");
    std::wstring command = L"\"" + std::wstring(self, length) + L"\" --gtest_filter=" + wide(currentTest());

    // TRUE makes the NUL handle inheritable; without it the child's standard output would name a
    // handle the child does not have.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nul;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // The child inherits the environment, with its part added for the time of the start.
    SetEnvironmentVariableW(wide(kPartVariable).c_str(), wide(part).c_str());
    std::fflush(nullptr);
    // Wine under load now and then fails a start with an internal error; a moment later the
    // same start works, and a crash test starts hundreds of children.
    BOOL started = FALSE;
    DWORD err = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
        // Read at once, since the calls below can overwrite the last error.
        err = GetLastError();
    }
    SetEnvironmentVariableW(wide(kPartVariable).c_str(), nullptr);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) {
        // A constructor that throws gets no destructor call, so native_ is freed here.
        delete native_;
        throw std::runtime_error("cannot start the child process, error " + std::to_string(err));
    }
    CloseHandle(info.hThread);
    native_->process = info.hProcess;
}

ChildProcess::~ChildProcess() {
    if (!end_) kill();
    CloseHandle(native_->process);
    delete native_;
}

ChildEnd ChildProcess::wait() {
    if (end_) return *end_;
    WaitForSingleObject(native_->process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(native_->process, &code);
    ChildEnd end;
    end.killed = code == kKilledCode;
    if (!end.killed) end.exitCode = static_cast<int>(code);
    end_ = end;
    return end;
}

void ChildProcess::kill() {
    if (end_) return;
    TerminateProcess(native_->process, kKilledCode);
    // TerminateProcess can return before the process is gone; the wait makes sure it is, and
    // records the end. A child that had finished already keeps its own exit code.
    wait();
}

void killThisProcess() {
    TerminateProcess(GetCurrentProcess(), kKilledCode);
    for (;;) Sleep(INFINITE);  // the termination does not return
}

#else

struct ChildProcess::Native {
    pid_t pid = -1;
};

ChildProcess::ChildProcess(const std::string& part) : native_(new Native) {
    char self[4096];
    // readlink writes no closing NUL, so one byte is kept free for it.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) throw std::runtime_error("cannot find the test program");
    self[length] = '\0';
    std::string filter = "--gtest_filter=" + currentTest();
    char* argv[] = {self, filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The child inherits the environment, with its part added for the time of the start.
    setenv(kPartVariable, part.c_str(), 1);
    std::fflush(nullptr);
    int err = posix_spawn(&native_->pid, self, &actions, nullptr, argv, environ);
    unsetenv(kPartVariable);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of going through errno.
    if (err != 0) {
        delete native_;
        throw std::runtime_error("cannot start the child process, error " + std::to_string(err));
    }
}

ChildProcess::~ChildProcess() {
    if (!end_) kill();
    delete native_;
}

ChildEnd ChildProcess::wait() {
    if (end_) return *end_;
    int status = 0;
    while (waitpid(native_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildEnd end;
    // Death by another signal, such as SIGSEGV, gives killed false and exitCode -1, so it passes
    // neither for a kill nor for an exit.
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    end_ = end;
    return end;
}

void ChildProcess::kill() {
    // Once waited for, the pid may belong to another process, so no signal may go to it any more.
    if (end_) return;
    ::kill(native_->pid, SIGKILL);
    wait();
}

void killThisProcess() {
    for (;;) raise(SIGKILL);
}

#endif

std::optional<std::string> childPart() {
#ifdef _WIN32
    const wchar_t* part = _wgetenv(wide(kPartVariable).c_str());
    if (!part) return std::nullopt;
    // A length of -1 counts the closing NUL too: "ab" gives 3, and pop_back leaves 2.
    int n = WideCharToMultiByte(CP_UTF8, 0, part, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, part, -1, utf8.data(), n, nullptr, nullptr);
    utf8.pop_back();  // the closing NUL
    return utf8;
#else
    const char* part = std::getenv(kPartVariable);
    if (!part) return std::nullopt;
    return std::string(part);
#endif
}

void exitChild(int code) {
    std::fflush(nullptr);
    // _exit runs no exit handlers or static destructors and need not flush, hence the fflush
    // before it. gtest prints failures to standard output, which the child has lost, so the code 3
    // is what tells the parent.
    _exit(::testing::Test::HasFailure() ? 3 : code);
}

}  // namespace pelmar::testing
