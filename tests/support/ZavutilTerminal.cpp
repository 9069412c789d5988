// SPDX-License-Identifier: Apache-2.0
// The start of the tool on a terminal in both builds, and the reading back of what the terminal shows: a
// pseudo console in the Windows build, a pseudo-terminal natively. Compiled where the build gives the tool's
// path (ZAVUTIL_PATH), as it does when it builds the tool.
#if defined(ZAVUTIL_PATH)

#include "ZavutilRun.h"

#include <algorithm>

#if defined(_WIN32)
#include "ZAVWindows.h"

#include <thread>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace zavtest {

namespace {

/// `line` without its trailing blanks, put after `lines`.
void addLine(std::vector<UTIL::fs::Text16>& lines, UTIL::fs::Text16 line) {
    while (!line.empty() && line.back() == u' ') {
        line.pop_back();
    }
    lines.push_back(std::move(line));
}

void dropTrailingBlankLines(std::vector<UTIL::fs::Text16>& lines) {
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
}

} // namespace

} // namespace zavtest

#if defined(_WIN32)

namespace zavtest {

namespace {

using CreatePseudoConsoleFunction = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
using ClosePseudoConsoleFunction = void(WINAPI*)(void*);
constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016; // PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE

/// A console of the test's own, without a window: a pseudo console, whose server keeps the screen. Only a
/// process on a console reads its screen, and a process joins a pseudo console only through a process
/// started on it: a command interpreter waits there on a pipe that is never written while the test
/// attaches to it. The test's own console, if any, is left while it lasts.
class TestConsole {
public:
    explicit TestConsole(COORD size) {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        const auto create = reinterpret_cast<CreatePseudoConsoleFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "CreatePseudoConsole")));
        _close = reinterpret_cast<ClosePseudoConsoleFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "ClosePseudoConsole")));
        if (create == nullptr || _close == nullptr || !CreatePipe(&_keysRead, &_keysWrite, nullptr, 0) ||
            !CreatePipe(&_screenRead, &_screenWrite, nullptr, 0) ||
            create(size, _keysRead, _screenWrite, 0, &_console) != S_OK) {
            ADD_FAILURE() << "no pseudo console: error " << GetLastError();
            return;
        }
        // The rendering of the screen, which the test does not read, is drained so that the server never
        // waits on a full pipe.
        _drain = std::thread([this] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(_screenRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            }
        });
        if (!startHolder()) {
            return;
        }
        _savedOut = GetStdHandle(STD_OUTPUT_HANDLE);
        _savedErr = GetStdHandle(STD_ERROR_HANDLE);
        _savedIn = GetStdHandle(STD_INPUT_HANDLE);
        FreeConsole();
        // The holder joins its console as it starts. No event marks that moment for another process (a line
        // the holder writes first is no proof under wine), so the joining is tried for up to five seconds.
        for (int tries = 0; tries < 500 && !_attached; ++tries) {
            _attached = AttachConsole(_holder.dwProcessId) != 0;
            if (!_attached) {
                Sleep(10);
            }
        }
        if (!_attached) {
            ADD_FAILURE() << "the pseudo console cannot be joined: error " << GetLastError();
        }
    }

    ~TestConsole() {
        if (_attached) {
            FreeConsole();
            SetStdHandle(STD_OUTPUT_HANDLE, _savedOut);
            SetStdHandle(STD_ERROR_HANDLE, _savedErr);
            SetStdHandle(STD_INPUT_HANDLE, _savedIn);
        }
        closeHandle(_keysForHolder);
        closeHandle(_holderKeys); // the holder's wait ends
        if (_holder.hProcess != nullptr) {
            if (WaitForSingleObject(_holder.hProcess, 10000) != WAIT_OBJECT_0) {
                TerminateProcess(_holder.hProcess, 1);
            }
            CloseHandle(_holder.hProcess);
            CloseHandle(_holder.hThread);
        }
        if (_console != nullptr) {
            _close(_console);
        }
        closeHandle(_screenWrite); // the drain ends
        if (_drain.joinable()) {
            _drain.join();
        }
        for (HANDLE handle : {_keysRead, _keysWrite, _screenRead}) {
            closeHandle(handle);
        }
    }

    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;

    bool attached() const { return _attached; }

    /// The lines of the screen.
    static std::vector<UTIL::fs::Text16> screenLines(HANDLE screen) {
        std::vector<UTIL::fs::Text16> lines;
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(screen, &info)) {
            ADD_FAILURE() << "the screen cannot be read: error " << GetLastError();
            return lines;
        }
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y < info.dwSize.Y; ++y) {
            DWORD got = 0;
            if (!ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                             &got)) {
                ADD_FAILURE() << "the screen cannot be read: error " << GetLastError();
                break;
            }
            addLine(lines, UTIL::fs::Text16(row.begin(), row.begin() + got));
        }
        dropTrailingBlankLines(lines);
        return lines;
    }

private:
    static void closeHandle(HANDLE& handle) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        handle = nullptr;
    }

    bool startHolder() {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&_holderKeys, &_keysForHolder, &inherit, 0)) {
            ADD_FAILURE() << "no pipe: error " << GetLastError();
            return false;
        }
        SetHandleInformation(_holderKeys, HANDLE_FLAG_INHERIT, 0); // the test's end
        const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> storage(size);
        const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        bool started = false;
        if (nul != INVALID_HANDLE_VALUE && InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
            if (UpdateProcThreadAttribute(attributes, 0, kPseudoConsoleAttribute, _console, sizeof _console,
                                          nullptr, nullptr)) {
                wchar_t system[MAX_PATH] = {};
                GetSystemDirectoryW(system, MAX_PATH);
                const std::wstring program = std::wstring(system) + L"\\cmd.exe";
                std::wstring commandLine = L"\"" + program + L"\" /d /c pause";
                STARTUPINFOEXW startup{};
                startup.StartupInfo.cb = sizeof startup;
                startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
                startup.StartupInfo.hStdInput = _keysForHolder;
                startup.StartupInfo.hStdOutput = nul;
                startup.StartupInfo.hStdError = nul;
                startup.lpAttributeList = attributes;
                started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                         EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                                         &_holder) != 0;
            }
            DeleteProcThreadAttributeList(attributes);
        }
        if (!started) {
            ADD_FAILURE() << "the console's holder cannot be started: error " << GetLastError();
            _holder = PROCESS_INFORMATION{};
        }
        if (nul != INVALID_HANDLE_VALUE) {
            CloseHandle(nul);
        }
        return started;
    }

    ClosePseudoConsoleFunction _close = nullptr;
    void* _console = nullptr;
    HANDLE _keysRead = nullptr, _keysWrite = nullptr, _screenRead = nullptr, _screenWrite = nullptr;
    HANDLE _holderKeys = nullptr, _keysForHolder = nullptr;
    PROCESS_INFORMATION _holder{};
    std::thread _drain;
    HANDLE _savedOut = nullptr, _savedErr = nullptr, _savedIn = nullptr;
    bool _attached = false;
};

HANDLE openScreen(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"CONOUT$", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                       nullptr);
}

} // namespace

TerminalRun runOnTerminal(const std::vector<std::string>& arguments, bool stdoutWritable) {
    TerminalRun run;
    TestConsole console(COORD{200, 40}); // wide enough that no line of a test wraps
    if (!console.attached()) {
        return run;
    }
    const HANDLE screen = openScreen(GENERIC_READ | GENERIC_WRITE);
    // A handle with read access only still answers as a console, and refuses every write.
    const HANDLE output = stdoutWritable ? screen : openScreen(GENERIC_READ);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (screen != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE && input != INVALID_HANDLE_VALUE) {
        std::vector<std::string> words = {toolPath()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        PROCESS_INFORMATION process{};
        if (startWithHandles(words, input, output, screen, &process)) {
            run.status = waitForExit(process);
            run.lines = TestConsole::screenLines(screen);
        } else {
            ADD_FAILURE() << "the tool cannot be started: error " << GetLastError();
        }
    } else {
        ADD_FAILURE() << "the console's handles cannot be opened: error " << GetLastError();
    }
    for (const HANDLE handle : {screen, output, input}) {
        if (handle != INVALID_HANDLE_VALUE && (handle != output || output != screen)) {
            CloseHandle(handle);
        }
    }
    return run;
}

} // namespace zavtest

#else

namespace zavtest {

int runOnPseudoTerminal(const std::vector<std::string>& arguments, const std::filesystem::path& err,
                        bool stdoutWritable, std::string& received) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        if (master >= 0) {
            close(master);
        }
        return -1;
    }
    const std::string slaveName = ptsname(master);
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A descriptor with read access only is still the terminal, and refuses every write.
    const int output = stdoutWritable ? slave : open(slaveName.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (slave < 0 || output < 0) {
        ADD_FAILURE() << "the pseudo-terminal cannot be opened";
        for (const int fd : {master, slave, output}) {
            if (fd >= 0 && (fd != output || output != slave)) {
                close(fd);
            }
        }
        return -1;
    }
    termios mode{};
    tcgetattr(slave, &mode);
    cfmakeraw(&mode); // line ends arrive as written
    tcsetattr(slave, TCSANOW, &mode);
    std::vector<std::string> words = {toolPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string errPath = err.u8string();
    const pid_t child = fork();
    if (child == 0) {
        dup2(output, STDOUT_FILENO);
        dup2(errPath.empty() ? slave : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    if (output != slave) {
        close(output);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break; // EIO once the child has closed the terminal
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TerminalRun runOnTerminal(const std::vector<std::string>& arguments, bool stdoutWritable) {
    TerminalRun run;
    std::string received;
    run.status = runOnPseudoTerminal(arguments, {}, stdoutWritable, received);
    for (const std::string& line : linesOf(received)) {
        addLine(run.lines, utf16(line));
    }
    dropTrailingBlankLines(run.lines);
    return run;
}

} // namespace zavtest

#endif

#endif
