// SPDX-License-Identifier: Apache-2.0
// Lookup: a name looked up in a directory of 100,000 entries, missing or in another case than on disk,
// beside one stat of a missing name (the baseline) and one of the directory.
#include "BenchDirectory.h"
#include "BenchSupport.h"

#include "ZAVUtilLib.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cctype>
#include <string>

namespace {

constexpr std::size_t kLookupCount = 100000;

// The volume's directory test answers through one lookup of the name, in any case.
void lookUp(benchmark::State& state, const std::string& name) {
    zavbench::startLibrary();
    const std::string& path = zavbench::mediaDirectory(kLookupCount);
    const std::u16string root = zavbench::windowsForm(path);
    UTIL::ZAVString rootString(reinterpret_cast<const unsigned short*>(root.c_str()));
    UTIL::ZAVVolume volume(rootString.InArg());
    UTIL::ZAVString nameString(reinterpret_cast<const unsigned char*>(name.c_str()));
    nameString.ConvertTo(kUnicodeTypeUTF16);
    for (auto _ : state) {
        benchmark::DoNotOptimize(volume.DirExists(nameString.InArg()));
    }
}

void BM_Lookup_missing(benchmark::State& state) {
    lookUp(state, "no such clip.wav");
}
BENCHMARK(BM_Lookup_missing)->Name("BM_Lookup/missing");

void BM_Lookup_othercase(benchmark::State& state) {
    std::string name = zavbench::mediaNames(kLookupCount)[kLookupCount / 2];
    for (char& c : name) {
        c = static_cast<char>(std::isupper(static_cast<unsigned char>(c))
                                  ? std::tolower(static_cast<unsigned char>(c))
                                  : std::toupper(static_cast<unsigned char>(c)));
    }
    lookUp(state, name);
}
BENCHMARK(BM_Lookup_othercase)->Name("BM_Lookup/othercase");

void BM_Lookup_exact(benchmark::State& state) {
    lookUp(state, zavbench::mediaNames(kLookupCount)[kLookupCount / 2]);
}
BENCHMARK(BM_Lookup_exact)->Name("BM_Lookup/exact");

void BM_Lookup_stat(benchmark::State& state) {
    const std::string path = zavbench::mediaDirectory(kLookupCount) + "/no such clip.wav";
    for (auto _ : state) {
        struct stat status {};
        benchmark::DoNotOptimize(stat(path.c_str(), &status));
    }
}
BENCHMARK(BM_Lookup_stat)->Name("BM_Lookup/stat-missing");

// The one system call that a lookup of a name not spelled as on disk makes once the directory's index is
// kept: the directory's status, which tells whether the index still holds.
void BM_Lookup_statDirectory(benchmark::State& state) {
    const std::string& path = zavbench::mediaDirectory(kLookupCount);
    for (auto _ : state) {
        struct stat status {};
        benchmark::DoNotOptimize(stat(path.c_str(), &status));
    }
}
BENCHMARK(BM_Lookup_statDirectory)->Name("BM_Lookup/stat-directory");

} // namespace
