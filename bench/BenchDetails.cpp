// SPDX-License-Identifier: Apache-2.0
// ListDetails: the volume's listing with every entry's details beside a readdir and fstatat loop over the
// same directory of 100,000 files.
#include "BenchDirectory.h"
#include "BenchSupport.h"

#include "ZAVUtilLib.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Times one ListEntries call of the library against a plain readdir loop that converts each name
// and stats it. Both benchmarks take their directory from mediaDirectory before the timed loop, so
// making the files is not measured. Each adds up its entries over all passes and reports the total
// as items processed, which gives rates that can be compared.
constexpr std::size_t kCount = 100000;

void BM_ListDetails_library(benchmark::State& state) {
    zavbench::startLibrary();
    const std::string& path = zavbench::mediaDirectory(kCount);
    const std::u16string root = zavbench::windowsForm(path);
    UTIL::ZAVString rootString(reinterpret_cast<const unsigned short*>(root.c_str()));
    UTIL::ZAVVolume volume(rootString.InArg());
    const unsigned short star[] = {'*', 0};
    UTIL::ZAVString pattern(star);
    UTIL::ZAVListOptions options;
    // The benchmark argument picks the mode: 1 asks for details, 0 for names and kinds alone.
    options.details = state.range(0) != 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        // A fresh listing per pass puts its construction and destruction inside the measured time.
        UTIL::ZAVListing listing;
        volume.ListEntries(pattern.InArg(), options, listing);
        entries += listing.GetCount();
        benchmark::DoNotOptimize(listing.GetEntries());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
    state.SetLabel(options.details ? "details" : "names and kinds");
}
BENCHMARK(BM_ListDetails_library)->Name("BM_ListDetails/library")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The baseline: each name converted to UTF-16 and one fstatat of it, unsorted.
void BM_ListDetails_fstatat(benchmark::State& state) {
    const std::string& path = zavbench::mediaDirectory(kCount);
    std::size_t entries = 0;
    for (auto _ : state) {
        DIR* directory = opendir(path.c_str());
        // The descriptor belongs to the directory stream: closedir ends it, so it must not be
        // closed separately or used afterwards.
        const int fd = dirfd(directory);
        while (dirent* entry = readdir(directory)) {
            std::u16string name = zavbench::scalarToUtf16(entry->d_name);
            struct stat status;
            // The name is resolved relative to fd, so no path is joined, and a symbolic link would
            // be reported itself, not its target.
            benchmark::DoNotOptimize(fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW));
            benchmark::DoNotOptimize(name.data());
            ++entries;
        }
        closedir(directory);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_ListDetails_fstatat)->Name("BM_ListDetails/readdir+fstatat")->Unit(benchmark::kMillisecond);

} // namespace
