// SPDX-License-Identifier: Apache-2.0
// Fuzzes MakeFilePathFromURLPath on any text: it accepts exactly the "file:///" URLs with a path and sound
// escapes, gives the path an independent decoder gives, and that path's URL leads back to it.
#include "FuzzHost.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "startup/ZAVGlobals.h"

#include <vector>

namespace {

using namespace fuzzsupport;
using Units = std::vector<unsigned short>;

Units textOf(IQRXString* string) {
    const unsigned short* text = nullptr;
    check(string->GetWCHARString(&text) == 0 && text != nullptr);
    Units units;
    while (text[units.size()] != 0) {
        units.push_back(text[units.size()]);
    }
    return units;
}

int hexDigit(unsigned short c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

/// The path of `url` by the stated rules, or false: the escapes' bytes are collected and decoded as UTF-8 by
/// the fuzz support's decoder, one sequence at a time; a byte that begins no well-formed sequence stands for
/// itself as U+DC00 + byte.
bool oracle(const Units& url, Units* pPath) {
    const char kPrefix[] = "file:///";
    if (url.size() <= 8) {
        return false;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        const unsigned short c = i < 4 && url[i] >= 'A' && url[i] <= 'Z' ? url[i] + 0x20 : url[i];
        if (c != static_cast<unsigned char>(kPrefix[i])) {
            return false;
        }
    }
    for (std::size_t i = 8; i < url.size();) {
        if (url[i] != '%') {
            pPath->push_back(url[i] == '/' ? static_cast<unsigned short>('\\') : url[i]);
            ++i;
            continue;
        }
        std::vector<unsigned char> bytes;
        while (i < url.size() && url[i] == '%') {
            if (i + 2 >= url.size() || hexDigit(url[i + 1]) < 0 || hexDigit(url[i + 2]) < 0) {
                return false;
            }
            bytes.push_back(static_cast<unsigned char>(hexDigit(url[i + 1]) * 16 + hexDigit(url[i + 2])));
            if (bytes.back() == 0) {
                return false;
            }
            i += 3;
        }
        for (std::size_t at = 0; at < bytes.size();) {
            const unsigned char lead = bytes[at];
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            bool wellFormed = false;
            Units decoded;
            if (at + length <= bytes.size()) {
                decoded = encode16(decode8(bytes.data() + at, length, &wellFormed));
            }
            if (wellFormed) {
                pPath->insert(pPath->end(), decoded.begin(), decoded.end());
                at += length;
            } else {
                pPath->push_back(static_cast<unsigned short>(0xDC00 + lead));
                ++at;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    gpStringFactory = stringClassObject();
    // The URL's encoding from the first byte; its units from the rest, after a "file:///" now and then.
    const auto type = static_cast<_qrxUnicodeType>(1 + (data[0] & 3));
    Units input;
    if ((data[0] & 4) != 0) {
        for (const char c : {'f', 'i', 'l', 'e', ':', '/', '/', '/'}) {
            input.push_back(static_cast<unsigned char>(c));
        }
    }
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        input.push_back(static_cast<unsigned short>(data[i] | (data[i + 1] << 8)));
    }
    IQRXString* url = newString();
    check(url->AssignUTF16(type, input.data(), static_cast<std::uint32_t>(input.size())) == 0);
    const Units text = textOf(url);

    Units expected;
    const bool accepted = oracle(text, &expected);
    IQRXString* path = nullptr;
    const std::int32_t result = UTIL::MakeFilePathFromURLPath(url, &path);
    if (!accepted) {
        check(result == E_INVALIDARG && path == nullptr);
    } else {
        check(result == S_OK && path != nullptr);
        check(path->GetUnicodeType() == kUnicodeTypeWCHAR);
        check(textOf(path) == expected);
        // The path's own URL leads back to it, unless two of its units U+DC80..U+DCFF stand side by side: their
        // escapes may then spell a well-formed UTF-8 sequence, which the way back decodes (a name read from
        // disk never holds such a pair, since its bytes would have been read as that character).
        bool adjacentBytes = false;
        for (std::size_t i = 1; i < expected.size(); ++i) {
            adjacentBytes = adjacentBytes || (expected[i - 1] >= 0xDC80 && expected[i - 1] <= 0xDCFF &&
                                              expected[i] >= 0xDC80 && expected[i] <= 0xDCFF);
        }
        IQRXString* again = nullptr;
        check(UTIL::MakeURLPathFromFilePath(path, &again) == S_OK);
        IQRXString* back = nullptr;
        check(UTIL::MakeFilePathFromURLPath(again, &back) == S_OK && (adjacentBytes || textOf(back) == expected));
        back->Release();
        again->Release();
        path->Release();
    }
    check(url->GetUnicodeType() == type && textOf(url) == text);
    url->Release();
    return 0;
}
