// SPDX-License-Identifier: Apache-2.0
// Media conversions: the path and timecode conversions beside a plain loop, and each conversion back from
// text beside the conversion it undoes.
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
    // The 20 characters and the controls written as %XX; the backslash, the 21st, becomes a slash.
    static const char16_t kEscaped[] = u" <>#%{}|^~[]`;/?:@=&";
    static const char16_t kHex[] = u"0123456789ABCDEF";
    for (auto _ : state) {
        std::u16string url;
        url.reserve(8 + 3 * path.size());
        url += u"file:///";
        for (char16_t c : path) {
            if (c == u'\\') {
                url += u'/';
            } else if (c < 0x20 || c == 0x7F ||
                       (c < 0x80 && std::char_traits<char16_t>::find(kEscaped, 20, c) != nullptr)) {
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

// The way back: the URL of the same path made into the path again.
void BM_URL_inverse(benchmark::State& state) {
    zavbench::startLibrary();
    const std::u16string path = samplePath100();
    UTIL::ZAVString input(reinterpret_cast<const unsigned short*>(path.c_str()));
    UTIL::ZAVString url;
    UTIL::MakeURLPathFromFilePath(input.InArg(), url.OutArg());
    for (auto _ : state) {
        IQRXString* back = nullptr;
        UTIL::MakeFilePathFromURLPath(url.InArg(), &back);
        benchmark::DoNotOptimize(back);
        back->Release();
    }
}
BENCHMARK(BM_URL_inverse)->Name("BM_URL/inverse");

void BM_Timecode_library(benchmark::State& state) {
    std::uint32_t hours = 0;
    for (auto _ : state) {
        std::uint32_t frames = 0;
        UTIL::ConvertTCToFrames(hours++ % 24, 59, 59, 29, 30, true, &frames);
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_Timecode_library)->Name("BM_Timecode/library");

void BM_Timecode_library_60(benchmark::State& state) {
    std::uint32_t hours = 0;
    for (auto _ : state) {
        std::uint32_t frames = 0;
        UTIL::ConvertTCToFrames(hours++ % 24, 59, 59, 59, 60, true, &frames);
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_Timecode_library_60)->Name("BM_Timecode/library_60");

/// Frame counts spread over the 120 hours (`end` frames), one step per round: every step lands in another
/// minute, second and frame, and about one in six has hours from 100 on.
std::int64_t nextCount(std::int64_t count, std::int64_t end = 12947040) {
    count += 1234567;
    return count >= end ? count - end : count;
}

void BM_Timecode_inverse(benchmark::State& state) {
    std::int64_t count = 0;
    for (auto _ : state) {
        char label[UTIL::kTCStringSize];
        UTIL::ConvertFramesToTCString(count, 30, true, label, sizeof label);
        benchmark::DoNotOptimize(label);
        count = nextCount(count);
    }
}
BENCHMARK(BM_Timecode_inverse)->Name("BM_Timecode/inverse");

void BM_Timecode_inverse_60(benchmark::State& state) {
    std::int64_t count = 0;
    for (auto _ : state) {
        char label[UTIL::kTCStringSize];
        UTIL::ConvertFramesToTCString(count, 60, true, label, sizeof label);
        benchmark::DoNotOptimize(label);
        count = nextCount(count, 25894080);
    }
}
BENCHMARK(BM_Timecode_inverse_60)->Name("BM_Timecode/inverse_60");

void BM_Timecode_inverse_fields(benchmark::State& state) {
    std::int64_t count = 0;
    for (auto _ : state) {
        std::uint32_t h = 0;
        std::uint32_t m = 0;
        std::uint32_t s = 0;
        std::uint32_t f = 0;
        UTIL::ConvertFramesToTC(count, 30, true, &h, &m, &s, &f);
        benchmark::DoNotOptimize(f);
        count = nextCount(count);
    }
}
BENCHMARK(BM_Timecode_inverse_fields)->Name("BM_Timecode/inverse_fields");

// Non-drop at 25: the one division by a rate that is not a constant.
void BM_Timecode_inverse_25(benchmark::State& state) {
    std::int64_t count = 0;
    for (auto _ : state) {
        char label[UTIL::kTCStringSize];
        UTIL::ConvertFramesToTCString(count, 25, false, label, sizeof label);
        benchmark::DoNotOptimize(label);
        count = nextCount(count);
    }
}
BENCHMARK(BM_Timecode_inverse_25)->Name("BM_Timecode/inverse_25");

constexpr char kMobIDText[] = "060A2B340101010101010F00130000000B1C2E3A9F4D11D8A0E1C3E6E1C0FFEE";

void BM_MobID_library(benchmark::State& state) {
    for (auto _ : state) {
        UTIL::aafMobID_t mobID;
        UTIL::GetMobIDFromString(kMobIDText, &mobID);
        benchmark::DoNotOptimize(mobID);
    }
}
BENCHMARK(BM_MobID_library)->Name("BM_MobID/library");

void BM_MobID_inverse(benchmark::State& state) {
    UTIL::aafMobID_t mobID;
    UTIL::GetMobIDFromString(kMobIDText, &mobID);
    for (auto _ : state) {
        char text[UTIL::kMobIDStringSize];
        UTIL::GetStringFromMobID(&mobID, text, sizeof text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_MobID_inverse)->Name("BM_MobID/inverse");

void BM_TimeStamp_library(benchmark::State& state) {
    std::int32_t time = 1000000000;
    for (auto _ : state) {
        UTIL::aafTimeStamp_t stamp;
        UTIL::ConvertTime(time, &stamp);
        benchmark::DoNotOptimize(stamp);
        time += 86400 * 37 + 1;
    }
}
BENCHMARK(BM_TimeStamp_library)->Name("BM_TimeStamp/library");

void BM_TimeStamp_inverse(benchmark::State& state) {
    UTIL::aafTimeStamp_t stamp{{2004, 5, 6}, {7, 8, 9, 0}};
    for (auto _ : state) {
        std::int32_t time = 0;
        UTIL::ConvertTimeStampToTime(&stamp, &time);
        benchmark::DoNotOptimize(time);
        stamp.date.day = static_cast<std::uint8_t>(stamp.date.day % 28 + 1);
    }
}
BENCHMARK(BM_TimeStamp_inverse)->Name("BM_TimeStamp/inverse");

void BM_TimeString_library(benchmark::State& state) {
    zavbench::startLibrary();
    UTIL::ZAVString text(reinterpret_cast<const unsigned char*>("2004-05-06 07:08:09"));
    for (auto _ : state) {
        UTIL::aafTimeStamp_t stamp;
        UTIL::ConvertTimeString(text.InArg(), &stamp);
        benchmark::DoNotOptimize(stamp);
    }
}
BENCHMARK(BM_TimeString_library)->Name("BM_TimeString/library");

void BM_TimeString_inverse(benchmark::State& state) {
    UTIL::aafTimeStamp_t stamp{{2004, 5, 6}, {7, 8, 9, 0}};
    for (auto _ : state) {
        char text[UTIL::kTimeStampStringSize];
        UTIL::ConvertTimeStampToString(&stamp, text, sizeof text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_TimeString_inverse)->Name("BM_TimeString/inverse");

} // namespace
