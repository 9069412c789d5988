// URL and Timecode: the path and timecode conversions beside a plain loop.
#include "BenchSupport.h"

#include "ZAVUtilLib.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A 100-character Windows path with spaces and other characters that the URL form escapes.
std::u16string samplePath100() {
    std::u16string path =
        u"C:\\Media Projects\\2026\\Reel #04\\Scene 17 (take 3)\\clip_0017_camA [final].mxf";
    while (path.size() < 100) {
        path.insert(path.size() - 4, u"x");
    }
    return path;
}

void BM_URL_library(benchmark::State& state) {
    zavbench::startLibrary();
    const std::u16string path = samplePath100();
    UTIL::ZAVString input(reinterpret_cast<const unsigned short*>(path.c_str()));
    for (auto _ : state) {
        IQRXString* url = nullptr;
        UTIL::MakeURLPathFromFilePath(input.InArg(), &url);
        benchmark::DoNotOptimize(url);
        url->Release();
    }
}
BENCHMARK(BM_URL_library)->Name("BM_URL/library");

void BM_URL_loop(benchmark::State& state) {
    const std::u16string path = samplePath100();
    // The 20 characters written as %XX; the backslash, the 21st, becomes a slash.
    static const char16_t kEscaped[] = u" <>#%{}|^~[]`;/?:@=&";
    static const char16_t kHex[] = u"0123456789ABCDEF";
    for (auto _ : state) {
        std::u16string url;
        url.reserve(8 + 3 * path.size());
        url += u"file:///";
        for (char16_t c : path) {
            if (c == u'\\') {
                url += u'/';
            } else if (c < 0x80 && std::char_traits<char16_t>::find(kEscaped, 20, c) != nullptr) {
                url += u'%';
                url += kHex[c >> 4];
                url += kHex[c & 0xF];
            } else {
                url += c;
            }
        }
        benchmark::DoNotOptimize(url.data());
    }
}
BENCHMARK(BM_URL_loop)->Name("BM_URL/loop");

void BM_Timecode_library(benchmark::State& state) {
    std::uint32_t hours = 0;
    for (auto _ : state) {
        std::uint32_t frames = 0;
        UTIL::ConvertTCToFrames(hours++ % 24, 59, 59, 29, 30, true, &frames);
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_Timecode_library)->Name("BM_Timecode/library");

} // namespace
