// SPDX-License-Identifier: Apache-2.0
// ListDirectory and ModificationDates: the volume beside readdir, std::filesystem and stat. The listing in
// FAT's order is forced through the backend's internal seam, so the benchmarks link the library's static form.
#include "BenchDirectory.h"
#include "BenchSupport.h"

#include "ZAVUtilLib.h"
#include "platform/ZAVLinuxVolumes.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

constexpr std::size_t kListCount = 100000;
constexpr std::size_t kDateCount = 10000;

/// Roots `volume` at a POSIX directory, through the default drive mapping.
void setRoot(UTIL::ZAVVolume& volume, const std::string& path) {
    const std::u16string root = zavbench::windowsForm(path);
    UTIL::ZAVString rootString(reinterpret_cast<const unsigned short*>(root.c_str()));
    volume.SetRoot(rootString.InArg());
}

void BM_ListDirectory_library(benchmark::State& state) {
    zavbench::startLibrary();
    const std::string& path = zavbench::mediaDirectory(kListCount);
    UTIL::ZAVVolume volume;
    setRoot(volume, path);
    const unsigned short star[] = {'*', 0};
    UTIL::ZAVString pattern(star);
    std::size_t entries = 0;
    for (auto _ : state) {
        std::uint32_t cookie = 0;
        for (IQRXString* name = volume.GetFirstFile(pattern.InArg(), cookie); name != nullptr;
             name = volume.GetNextFile(cookie)) {
            name->Release();
            ++entries;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_ListDirectory_library)->Name("BM_ListDirectory/library")->Unit(benchmark::kMillisecond);

// The same listing as a FAT-family volume gives it, in the directory's own order, streamed: the order is
// forced for this benchmark, since no such volume can be mounted everywhere.
void BM_ListDirectory_libraryFatOrder(benchmark::State& state) {
    const auto previous =
        UTIL::fs::setListingOrderOverride([] { return UTIL::fs::ListingOrder::Directory; });
    BM_ListDirectory_library(state);
    UTIL::fs::setListingOrderOverride(previous);
}
BENCHMARK(BM_ListDirectory_libraryFatOrder)
    ->Name("BM_ListDirectory/library-fat-order")
    ->Unit(benchmark::kMillisecond);

void BM_ListDirectory_readdir(benchmark::State& state) {
    const std::string& path = zavbench::mediaDirectory(kListCount);
    std::size_t entries = 0;
    for (auto _ : state) {
        DIR* directory = opendir(path.c_str());
        while (dirent* entry = readdir(directory)) {
            std::u16string name = zavbench::scalarToUtf16(entry->d_name);
            benchmark::DoNotOptimize(name.data());
            ++entries;
        }
        closedir(directory);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_ListDirectory_readdir)->Name("BM_ListDirectory/readdir+utf16")->Unit(benchmark::kMillisecond);

/// NTFS collation of two names: their units through the simple upper-case mapping, ordinal, the units
/// themselves on a tie (the order the library lists in).
bool collationLess(const std::u16string& left, const std::u16string& right) {
    const std::size_t common = std::min(left.size(), right.size());
    int tie = 0;
    for (std::size_t i = 0; i < common; ++i) {
        if (left[i] == right[i]) {
            continue;
        }
        const auto l = static_cast<char16_t>(u_toupper(left[i]));
        const auto r = static_cast<char16_t>(u_toupper(right[i]));
        if (l != r) {
            return l < r;
        }
        if (tie == 0) {
            tie = left[i] < right[i] ? -1 : 1;
        }
    }
    return left.size() != right.size() ? left.size() < right.size() : tie < 0;
}

// The baseline of a listing in collation order: read, convert, sort.
void BM_ListDirectory_readdirSorted(benchmark::State& state) {
    const std::string& path = zavbench::mediaDirectory(kListCount);
    std::size_t entries = 0;
    for (auto _ : state) {
        DIR* directory = opendir(path.c_str());
        std::vector<std::u16string> names;
        while (dirent* entry = readdir(directory)) {
            names.push_back(zavbench::scalarToUtf16(entry->d_name));
        }
        closedir(directory);
        std::sort(names.begin(), names.end(), collationLess);
        for (const std::u16string& name : names) {
            benchmark::DoNotOptimize(name.data());
            ++entries;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_ListDirectory_readdirSorted)
    ->Name("BM_ListDirectory/readdir+utf16+sort")
    ->Unit(benchmark::kMillisecond);

void BM_ListDirectory_filesystem(benchmark::State& state) {
    const std::string& path = zavbench::mediaDirectory(kListCount);
    std::size_t entries = 0;
    for (auto _ : state) {
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            std::u16string name = entry.path().filename().u16string();
            benchmark::DoNotOptimize(name.data());
            ++entries;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_ListDirectory_filesystem)
    ->Name("BM_ListDirectory/std::filesystem")
    ->Unit(benchmark::kMillisecond);

/// Sets or clears TZ for a date benchmark (argument 0: unset, 1: set) and restores it afterwards.
class TimeZone {
public:
    explicit TimeZone(std::int64_t set) {
        const char* old = std::getenv("TZ");
        _had = old != nullptr;
        if (_had) {
            _old = old;
        }
        if (set != 0) {
            setenv("TZ", "Europe/Berlin", 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ~TimeZone() {
        if (_had) {
            setenv("TZ", _old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool _had = false;
    std::string _old;
};

void BM_ModificationDates_library(benchmark::State& state) {
    zavbench::startLibrary();
    TimeZone zone(state.range(0));
    const std::string& path = zavbench::mediaDirectory(kDateCount);
    UTIL::ZAVVolume volume;
    setRoot(volume, path);
    std::vector<UTIL::ZAVString> names;
    for (const auto& name : zavbench::mediaNames(kDateCount)) {
        names.emplace_back(reinterpret_cast<const unsigned char*>(name.c_str()));
        names.back().ConvertTo(kUnicodeTypeUTF16);
    }
    for (auto _ : state) {
        for (const auto& name : names) {
            benchmark::DoNotOptimize(volume.GetModificationDate(name.InArg()));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
    state.SetLabel(state.range(0) != 0 ? "TZ set" : "TZ unset");
}
BENCHMARK(BM_ModificationDates_library)
    ->Name("BM_ModificationDates/library")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_ModificationDates_stat(benchmark::State& state) {
    TimeZone zone(state.range(0));
    const std::string& path = zavbench::mediaDirectory(kDateCount);
    const auto& names = zavbench::mediaNames(kDateCount);
    std::vector<std::string> paths;
    for (const auto& name : names) {
        paths.push_back(path + "/" + name);
    }
    for (auto _ : state) {
        for (const auto& file : paths) {
            struct stat info;
            benchmark::DoNotOptimize(stat(file.c_str(), &info));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
    state.SetLabel(state.range(0) != 0 ? "TZ set" : "TZ unset");
}
BENCHMARK(BM_ModificationDates_stat)
    ->Name("BM_ModificationDates/stat")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
