// SPDX-License-Identifier: Apache-2.0
// Shared set-up of the benchmarks: a started library, sample texts and a scratch directory.
#include "BenchSupport.h"

#include "QRXHost.h"
#include "ZAVUtilLib.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>

namespace zavbench {

namespace {

struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make the scratch directory");
        }
        path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

struct Library {
    IQRXComponentFactory* factory = nullptr;
    Library() {
        if (QRXCreateComponentFactory(&factory) != 0) {
            throw std::runtime_error("no host factory");
        }
        std::string logDir = scratchDirectory();
        // The log directory in the Windows form the library names its file with.
        std::string windowsDir = "Z:" + logDir;
        for (char& c : windowsDir) {
            if (c == '/') {
                c = '\\';
            }
        }
        std::int32_t result = ZAVInitialize(factory, reinterpret_cast<unsigned char*>(windowsDir.data()));
        if (result != 0) {
            throw std::runtime_error("ZAVInitialize failed");
        }
    }
    ~Library() {
        ZAVTerminate();
        factory->Release();
    }
};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

const std::string& scratchDirectory() {
    static Scratch scratch;
    return scratch.path;
}

void startLibrary() {
    static Library library;
}

std::string sampleText(TextKind kind, std::size_t bytes) {
    std::mt19937 random(42);
    std::string text;
    text.reserve(bytes);
    static const char32_t accented[] = {U'\u00E9', U'\u00E8', U'\u00E0', U'\u00FC',
                                        U'\u00F6', U'\u00F1', U'\u00E7', U'\u00F8'};
    std::string piece;
    for (;;) {
        piece.clear();
        switch (kind) {
        case TextKind::Ascii:
            piece += static_cast<char>('a' + random() % 26);
            break;
        case TextKind::Accented:
            // Three characters in ten are accented letters.
            if (random() % 10 < 3) {
                appendUtf8(piece, accented[random() % 8]);
            } else {
                piece += static_cast<char>('a' + random() % 26);
            }
            break;
        case TextKind::Cjk:
            appendUtf8(piece, 0x4E00 + random() % 0x5000);
            break;
        }
        // Whole characters only, as many as fit.
        if (text.size() + piece.size() > bytes) {
            break;
        }
        text += piece;
    }
    return text;
}

std::string samplePath64() {
    std::string path = "/media/projects/2026/reel_04/clip_0017_take3_camA_cut.mxf";
    while (path.size() < 64) {
        path.insert(path.size() - 4, "x");
    }
    return path;
}

std::u16string scalarToUtf16(const std::string& utf8) {
    // Written through a pointer into room for the longest result, then cut to size: the loop a programmer
    // writes by hand when speed matters (no validation; the input is known to be well formed).
    std::u16string out(utf8.size(), u'\0');
    char16_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        char32_t c = *p++;
        if (c >= 0xF0 && end - p >= 3) {
            c = ((c & 0x07) << 18) | ((p[0] & 0x3F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            p += 3;
        } else if (c >= 0xE0 && end - p >= 2) {
            c = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
            p += 2;
        } else if (c >= 0xC0 && end - p >= 1) {
            c = ((c & 0x1F) << 6) | (p[0] & 0x3F);
            p += 1;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(c);
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string scalarToUtf8(const std::u16string& utf16) {
    std::string out(utf16.size() * 3, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = utf16[i];
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        }
        if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(o - reinterpret_cast<unsigned char*>(out.data())));
    return out;
}

std::u16string windowsForm(const std::string& posixPath) {
    std::u16string out = u"Z:";
    for (char16_t c : scalarToUtf16(posixPath)) {
        out += c == u'/' ? u'\\' : c;
    }
    return out;
}

} // namespace zavbench
