// zavutil's output: JSON text, failure lines.
#include "Output.h"

#include "Library.h"

#include "QRXHost.h"
#include "ZAVResult.h"

#include <cstdio>

namespace zavutil {

namespace {

/// The meaning of each of the library's codes, as a user reads it.
const char* codeMeaning(std::int32_t code) {
    switch (code) {
    case E_OUTOFMEMORY:
        return "out of memory";
    case E_INVALIDARG:
        return "an argument is missing, empty or malformed";
    case E_POINTER:
        return "no object given, or no full path can be formed";
    case E_UNEXPECTED:
        return "an unexpected failure";
    case ZAV_E_NOSTRING:
        return "no string object, or the library is not started";
    case ZAV_E_INVALIDPATH:
        return "the path cannot be resolved or is not rooted";
    case ZAV_E_DIRNOTFOUND:
        return "a directory does not exist";
    default:
        return "a failure of the host";
    }
}

/// The names of the reference host's own failure codes.
const char* hostCodeName(std::int32_t code) {
    switch (code) {
    case QRX_E_NOTIMPL:
        return "QRX_E_NOTIMPL";
    case QRX_E_NOINTERFACE:
        return "QRX_E_NOINTERFACE";
    case QRX_E_POINTER:
        return "QRX_E_POINTER";
    case QRX_E_INVALIDARG:
        return "QRX_E_INVALIDARG";
    case QRX_E_OUTOFMEMORY:
        return "QRX_E_OUTOFMEMORY";
    case QRX_E_FAIL:
        return "QRX_E_FAIL";
    case QRX_E_CLASSNOTREG:
        return "QRX_E_CLASSNOTREG";
    case QRX_E_BUFFERTOOSMALL:
        return "QRX_E_BUFFERTOOSMALL";
    default:
        return nullptr;
    }
}

} // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto unit = static_cast<unsigned char>(c);
        if (unit >= 0x80) {
            // A name's byte that is not UTF-8 is written as the lone surrogate that stands for it
            // (U+DC80..U+DCFF), which a reader decoding with surrogateescape turns back into the byte.
            const std::size_t length = utf8SequenceLength(text, at);
            if (length == 0) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", 0xDC00u + unit);
                out += escaped;
            } else {
                out.append(text.substr(at, length));
                at += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (unit < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", unit);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

void JsonObject::key(std::string_view name) {
    if (!_members.empty()) {
        _members += ',';
    }
    _members += jsonString(name);
    _members += ':';
}

JsonObject& JsonObject::add(std::string_view name, std::string_view value) {
    key(name);
    _members += jsonString(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view name, std::int64_t value) {
    key(name);
    _members += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view name, bool value) {
    key(name);
    _members += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::addRaw(std::string_view name, std::string_view json) {
    key(name);
    _members += json;
    return *this;
}

void printLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

std::string codeName(std::int32_t code) {
    if (const char* name = ZAVResultName(code)) {
        return name;
    }
    if (const char* name = hostCodeName(code)) {
        return name;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    return hex;
}

std::string failureLine(std::string_view command, const Failure& failure) {
    std::string line = "zavutil ";
    line += command;
    line += ": ";
    line += codeName(failure.code);
    line += " (";
    line += failure.detail.empty() ? codeMeaning(failure.code) : failure.detail;
    line += ")";
    if (!failure.subject.empty()) {
        line += ": ";
        line += failure.subject;
    }
    return line;
}

} // namespace zavutil
