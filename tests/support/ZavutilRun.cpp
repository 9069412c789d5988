// SPDX-License-Identifier: Apache-2.0
// The Windows build's start of the tool: a wide command line, so that every character of an argument
// arrives; standard output on a pipe (as a script reads it), standard error in a file. Compiled where the
// build gives the tool's path (ZAVUTIL_PATH), as it does when it builds the tool.
#if defined(ZAVUTIL_PATH) && defined(_WIN32)

#include "ZavutilRun.h"

#include "ZAVWindows.h"

namespace zavtest {

std::wstring wide(const std::string& utf8Text) {
    const UTIL::fs::Text16 units = utf16(utf8Text);
    return std::wstring(units.begin(), units.end());
}

namespace {

/// An inheritable handle that writes `file`, emptied first (a device such as Z:\dev\full is opened as it is).
HANDLE openForWriting(const std::filesystem::path& file) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

/// `argument` as one word of a wide command line, as CommandLineToArgvW and the C runtime read it back:
/// quoted; a run of backslashes is doubled before a quote (the argument's own, escaped as \", or the closing
/// one), elsewhere backslashes stand for themselves.
std::wstring quotedForCommandLine(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            out.append(2 * backslashes + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out += c;
        backslashes = 0;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

} // namespace

std::wstring commandLineOf(const std::vector<std::string>& words) {
    // The program's own word is read up to its closing quote, without escapes: a path holds no quote.
    std::wstring commandLine = L"\"" + wide(words.at(0)) + L"\"";
    for (std::size_t i = 1; i < words.size(); ++i) {
        commandLine += L" " + quotedForCommandLine(wide(words[i]));
    }
    return commandLine;
}

bool startWithHandles(const std::vector<std::string>& words, HANDLE input, HANDLE output, HANDLE error,
                      PROCESS_INFORMATION* pProcess) {
    const std::wstring program = wide(words.at(0));
    std::wstring commandLine = commandLineOf(words);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    // Wine under load now and then refuses to start a process with ERROR_INTERNAL_ERROR; nothing has run
    // then, and the start is tried again (up to three times). Any other refusal is the answer.
    for (int attempt = 1;; ++attempt) {
        *pProcess = PROCESS_INFORMATION{};
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, pProcess) != 0) {
            return true;
        }
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) {
            return false;
        }
    }
}

int waitForExit(PROCESS_INFORMATION& process) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const int status = GetExitCodeProcess(process.hProcess, &code) ? static_cast<int>(code) : -1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

int runWithWideCommandLine(const std::vector<std::string>& words, std::string& out,
                           const std::filesystem::path& outTarget, const std::filesystem::path& err) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE pipe = INVALID_HANDLE_VALUE; // the end the tests read
    HANDLE output = INVALID_HANDLE_VALUE;
    if (outTarget.empty()) {
        if (CreatePipe(&pipe, &output, &inherit, 0)) {
            SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
        } else {
            pipe = output = INVALID_HANDLE_VALUE;
        }
    } else {
        output = openForWriting(outTarget);
    }
    const HANDLE error = openForWriting(err);
    int status = -1;
    if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE && error != INVALID_HANDLE_VALUE) {
        PROCESS_INFORMATION process{};
        if (startWithHandles(words, input, output, error, &process)) {
            // The tool holds the writing end now: the pipe ends when the tool has exited.
            CloseHandle(output);
            output = INVALID_HANDLE_VALUE;
            char buffer[4096];
            DWORD got = 0;
            while (pipe != INVALID_HANDLE_VALUE && ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
                out.append(buffer, got);
            }
            status = waitForExit(process);
        } else {
            ADD_FAILURE() << "the tool cannot be started: error " << GetLastError();
        }
    } else {
        ADD_FAILURE() << "the tool's standard handles cannot be opened: error " << GetLastError();
    }
    for (const HANDLE handle : {input, pipe, output, error}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    return status;
}

} // namespace zavtest

#endif
