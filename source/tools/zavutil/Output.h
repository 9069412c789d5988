// zavutil's output: plain lines, JSON objects, and the failures that end a command.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zavutil {

/// `text` as a JSON string literal, quotes included. UTF-8 passes through; quotes, backslashes and control
/// characters are escaped; a byte that is not part of UTF-8 is written as the lone surrogate \udcXX.
std::string jsonString(std::string_view text);

/// Builds one JSON object on one line, members in the order they are added.
class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string_view value);
    JsonObject& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
    JsonObject& add(std::string_view key, std::int64_t value);
    JsonObject& add(std::string_view key, bool value);
    /// Adds a member whose value is JSON text already (an object, an array, null).
    JsonObject& addRaw(std::string_view key, std::string_view json);
    /// The object's text, "{...}".
    std::string str() const { return "{" + _members + "}"; }

private:
    void key(std::string_view name);
    std::string _members;
};

/// Writes one line to standard output.
void printLine(std::string_view line);

/// A failure of the library for one value: printed as one line on standard error, exit status 1.
struct Failure {
    std::int32_t code;   ///< the result code
    std::string subject; ///< the path or value concerned
    std::string detail;  ///< what the code means here, when more is known than the code's own meaning
};

/// An argument that the command cannot use: printed on standard error, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// "ZAV_E_DIRNOTFOUND" for the library's codes, "QRX_E_FAIL" for the reference host's, else the code in
/// hexadecimal ("0x80070057").
std::string codeName(std::int32_t code);

/// The line printed for a failure of `command`:
/// "zavutil ls: ZAV_E_DIRNOTFOUND (a directory does not exist): Z:\media\clips".
std::string failureLine(std::string_view command, const Failure& failure);

} // namespace zavutil
