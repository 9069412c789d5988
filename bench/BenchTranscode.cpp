// SPDX-License-Identifier: Apache-2.0
// Transcode and StringView: UTF-8 to UTF-16 and back through ZAVString, beside ICU and a scalar loop.
#include "BenchSupport.h"

#include "ZAVUtilLib.h"

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <vector>

namespace {

using zavbench::TextKind;

std::string textFor(const benchmark::State& state) {
    const auto kind = static_cast<TextKind>(state.range(0));
    const auto bytes = static_cast<std::size_t>(state.range(1));
    return bytes == 64 ? zavbench::samplePath64() : zavbench::sampleText(kind, bytes);
}

void setLabel(benchmark::State& state, std::size_t bytes) {
    static const char* const kinds[] = {"ascii", "accented", "cjk"};
    state.SetLabel(bytes == 64 ? "64-byte path" : std::string(kinds[state.range(0)]) + " 1 MiB");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Transcode_library(benchmark::State& state) {
    zavbench::startLibrary();
    const std::string text = textFor(state);
    UTIL::ZAVString string(reinterpret_cast<const unsigned char*>(text.c_str()));
    for (auto _ : state) {
        string.ConvertTo(kUnicodeTypeUTF16);
        benchmark::DoNotOptimize(string.GetUTF16String());
        string.ConvertTo(kUnicodeTypeUTF8);
        benchmark::DoNotOptimize(string.GetUTF8String());
    }
    setLabel(state, text.size());
}

void BM_Transcode_icu(benchmark::State& state) {
    const std::string text = textFor(state);
    std::vector<UChar> utf16(text.size() + 1);
    std::vector<char> utf8(text.size() * 2 + 1);
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        std::int32_t units = 0;
        u_strFromUTF8(utf16.data(), static_cast<std::int32_t>(utf16.size()), &units, text.data(),
                      static_cast<std::int32_t>(text.size()), &status);
        std::int32_t bytes = 0;
        u_strToUTF8(utf8.data(), static_cast<std::int32_t>(utf8.size()), &bytes, utf16.data(), units,
                    &status);
        benchmark::DoNotOptimize(utf8.data());
        if (U_FAILURE(status)) {
            state.SkipWithError("ICU conversion failed");
        }
    }
    setLabel(state, text.size());
}

void BM_Transcode_scalar(benchmark::State& state) {
    const std::string text = textFor(state);
    for (auto _ : state) {
        std::u16string utf16 = zavbench::scalarToUtf16(text);
        std::string back = zavbench::scalarToUtf8(utf16);
        benchmark::DoNotOptimize(back.data());
    }
    setLabel(state, text.size());
}

void transcodeCases(benchmark::internal::Benchmark* bench) {
    bench->Args({0, 64});
    for (int kind = 0; kind < 3; ++kind) {
        bench->Args({kind, 1 << 20});
    }
}

BENCHMARK(BM_Transcode_library)->Name("BM_Transcode/library")->Apply(transcodeCases);
BENCHMARK(BM_Transcode_icu)->Name("BM_Transcode/icu")->Apply(transcodeCases);
BENCHMARK(BM_Transcode_scalar)->Name("BM_Transcode/scalar")->Apply(transcodeCases);

// A wrapper viewing a UTF-8 object as UTF-16 and reading it. The host keeps the UTF-16 form of an object
// once it was asked for it, so viewing one object again copies that form; the "+made" pair makes the UTF-8
// object (and, on the baseline side, the std::string) from the bytes on every round, so that the conversion
// is in every round too.
const char kViewPath[] = "/media/projects/reel_04/clip_0017_A.mxf"; // 40 characters

void BM_StringView_library(benchmark::State& state) {
    zavbench::startLibrary();
    UTIL::ZAVString source(reinterpret_cast<const unsigned char*>(kViewPath));
    for (auto _ : state) {
        UTIL::ZAVString view(kUnicodeTypeUTF16, source.InArg());
        benchmark::DoNotOptimize(view.GetUTF16String());
    }
}

void BM_StringView_u16string(benchmark::State& state) {
    const std::string bytes = kViewPath;
    for (auto _ : state) {
        std::u16string view = zavbench::scalarToUtf16(bytes);
        benchmark::DoNotOptimize(view.data());
    }
}

void BM_StringView_libraryMade(benchmark::State& state) {
    zavbench::startLibrary();
    for (auto _ : state) {
        UTIL::ZAVString source(reinterpret_cast<const unsigned char*>(kViewPath));
        UTIL::ZAVString view(kUnicodeTypeUTF16, source.InArg());
        benchmark::DoNotOptimize(view.GetUTF16String());
    }
}

void BM_StringView_u16stringMade(benchmark::State& state) {
    for (auto _ : state) {
        const std::string bytes = kViewPath;
        std::u16string view = zavbench::scalarToUtf16(bytes);
        benchmark::DoNotOptimize(view.data());
    }
}

BENCHMARK(BM_StringView_library)->Name("BM_StringView/library");
BENCHMARK(BM_StringView_u16string)->Name("BM_StringView/u16string");
BENCHMARK(BM_StringView_libraryMade)->Name("BM_StringView/library+made");
BENCHMARK(BM_StringView_u16stringMade)->Name("BM_StringView/u16string+made");

} // namespace
