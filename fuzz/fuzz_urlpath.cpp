// SPDX-License-Identifier: Apache-2.0
// Fuzzes MakeURLPathFromFilePath, MakeFilePathFromURLPath and ZAVSplitPath: decoding the URL's escapes gives
// the path back with slashes for backslashes, and so does the library's own way back; the file name follows
// the drive, directory and extension rules.
#include "FuzzHost.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "startup/ZAVGlobals.h"

#include <vector>

namespace {

using namespace fuzzsupport;
using Units = std::vector<unsigned short>;

/// The 21 special characters and the control characters, which a URL never holds raw.
bool isSpecial(unsigned short c) {
    if ((c >= 0x01 && c < 0x20) || c == 0x7F) {
        return true;
    }
    static const char kSpecial[] = " <>#%{}|\\^~[]`;/?:@=&";
    for (const char* p = kSpecial; *p != 0; ++p) {
        if (c == static_cast<unsigned char>(*p)) {
            return true;
        }
    }
    return false;
}

int hexDigit(unsigned short c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// The zero-terminated 16-bit text of `string` in `type`, without its zero.
Units textOf(IQRXString* string) {
    const unsigned short* text = nullptr;
    check(string->GetWCHARString(&text) == 0 && text != nullptr);
    Units units;
    while (text[units.size()] != 0) {
        units.push_back(text[units.size()]);
    }
    return units;
}

/// The file name of `path`: no drive ("X:"), nothing up to the last slash or backslash, no extension (from
/// the last period after the directory).
Units fileName(const Units& path) {
    std::size_t begin = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    for (std::size_t i = begin; i < path.size(); ++i) {
        if (path[i] == '\\' || path[i] == '/') {
            begin = i + 1;
        }
    }
    std::size_t end = path.size();
    for (std::size_t i = begin; i < path.size(); ++i) {
        if (path[i] == '.') {
            end = i;
        }
    }
    return Units(path.begin() + static_cast<std::ptrdiff_t>(begin),
                 path.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    gpStringFactory = stringClassObject();
    // The path's encoding comes from the first byte; its 16-bit units from the rest.
    const auto type = static_cast<_qrxUnicodeType>(1 + (data[0] & 3));
    Units input((size - 1) / 2);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<unsigned short>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
    }
    IQRXString* path = newString();
    check(path->AssignUTF16(type, input.data(), static_cast<std::uint32_t>(input.size())) == 0);
    const Units text = textOf(path); // the path as the host holds it: mended, up to its first zero

    IQRXString* url = nullptr;
    const std::int32_t made = UTIL::MakeURLPathFromFilePath(path, &url);
    if (text.empty()) {
        check(made == E_INVALIDARG && url == nullptr);
    } else {
        check(made == S_OK && url != nullptr);
        check(url->GetUnicodeType() == kUnicodeTypeWCHAR);
        const Units encoded = textOf(url);
        const char kPrefix[] = "file:///";
        check(encoded.size() >= 8);
        for (std::size_t i = 0; i < 8; ++i) {
            check(encoded[i] == static_cast<unsigned char>(kPrefix[i]));
        }
        Units decoded;
        for (std::size_t i = 8; i < encoded.size(); ++i) {
            if (encoded[i] == '%') {
                check(i + 2 < encoded.size() && hexDigit(encoded[i + 1]) >= 0 &&
                      hexDigit(encoded[i + 2]) >= 0);
                const auto c =
                    static_cast<unsigned short>(hexDigit(encoded[i + 1]) * 16 + hexDigit(encoded[i + 2]));
                // A byte above 0x7F is the escape of a name's byte that is not UTF-8 (U+DC80..U+DCFF).
                check(c >= 0x80 || (isSpecial(c) && c != '\\'));
                decoded.push_back(c >= 0x80 ? static_cast<unsigned short>(0xDC00 + c) : c);
                i += 2;
            } else {
                // Outside an escape only characters of the set's complement appear, and the slashes made of
                // backslashes.
                check(!isSpecial(encoded[i]) || encoded[i] == '/');
                decoded.push_back(encoded[i] == '/' ? static_cast<unsigned short>('\\') : encoded[i]);
            }
        }
        check(decoded == text);
        // The way back gives the path exactly, unless two of its units U+DC80..U+DCFF stand side by side:
        // their escapes may then spell a well-formed UTF-8 sequence, which the way back decodes.
        bool adjacentBytes = false;
        for (std::size_t i = 1; i < text.size(); ++i) {
            adjacentBytes = adjacentBytes || (text[i - 1] >= 0xDC80 && text[i - 1] <= 0xDCFF &&
                                              text[i] >= 0xDC80 && text[i] <= 0xDCFF);
        }
        IQRXString* back = nullptr;
        check(UTIL::MakeFilePathFromURLPath(url, &back) == S_OK && back != nullptr);
        check(back->GetUnicodeType() == kUnicodeTypeWCHAR);
        check(adjacentBytes || textOf(back) == text);
        back->Release();
        check(UTIL::MakeFilePathFromURLPath(url, nullptr) == E_INVALIDARG);
        url->Release();
    }

    IQRXString* name = nullptr;
    check(UTIL::ZAVSplitPath(path, &name) == S_OK && name != nullptr);
    check(name->GetUnicodeType() == kUnicodeTypeWCHAR);
    check(textOf(name) == fileName(text));
    name->Release();

    // The caller's path is unchanged.
    check(path->GetUnicodeType() == type && textOf(path) == text);
    check(UTIL::MakeURLPathFromFilePath(path, nullptr) == E_INVALIDARG);
    check(UTIL::ZAVSplitPath(nullptr, &name) == E_INVALIDARG);
    path->Release();
    return 0;
}
