// SPDX-License-Identifier: Apache-2.0
// SequenceGroup: a directory of frames in ten sequences grouped by ZAVSequenceGrouper as the volume lists
// it, beside the plain listing of the same directory: through ListEntries (names and kinds alone, as zavutil
// ls --sequences reads it) and through the GetFirstFile/GetNextFile enumeration.
#include "BenchSupport.h"

#include "ZAVUtilLib.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

/// The frames of the directory: ZAV_BENCH_SEQUENCE_FRAMES, else one million.
std::size_t frameCount() {
    const char* text = std::getenv("ZAV_BENCH_SEQUENCE_FRAMES");
    // An unset variable, text without a leading number, zero and negative values all lead to the
    // default. Parsing stops at the first other character, so "5k" means 5 frames.
    const long long value = text != nullptr ? std::atoll(text) : 0;
    return value > 0 ? static_cast<std::size_t>(value) : 1000000;
}

/// A directory of frameCount() empty files in ten sequences (five DPX, five EXR, padding 7), made on first
/// use; its POSIX path.
const std::string& framesDirectory() {
    // The initializer of a static local runs once, so later calls return the same path without
    // touching the disk.
    static const std::string path = [] {
        const std::size_t count = frameCount();
        std::string directory = zavbench::scratchDirectory() + "/frames_" + std::to_string(count);
        if (mkdir(directory.c_str(), 0755) != 0) {
            throw std::runtime_error("cannot make " + directory);
        }
        for (std::size_t i = 0; i < count; ++i) {
            // The remainder picks the sequence and the quotient the frame, so files made one after
            // another belong to different sequences. Index 27 is sequence 7 and frame 1003:
            // sh080_comp_v002.0001003.exr. A count that is not a multiple of ten makes the first
            // sequences one frame longer.
            const std::size_t sequence = i % 10;
            char name[64];
            std::snprintf(name, sizeof name, "sh%03zu_comp_v%03zu.%07zu.%s", (sequence + 1) * 10, sequence % 3 + 1,
                          1001 + i / 10, sequence < 5 ? "dpx" : "exr");
            const std::string file = directory + "/" + name;
            const int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0) {
                throw std::runtime_error("cannot make " + file);
            }
            // Closed right away: keeping the descriptors open would exhaust the process's limit
            // long before a million files.
            close(fd);
        }
        return directory;
    }();
    return path;
}

/// A volume rooted at the frames' directory, through the default drive mapping.
void setRoot(UTIL::ZAVVolume& volume) {
    // The first call made here creates the frames. Benchmarks therefore set the root before their
    // timed loop, or file creation would be measured.
    const std::u16string root = zavbench::windowsForm(framesDirectory());
    UTIL::ZAVString rootString(reinterpret_cast<const unsigned short*>(root.c_str()));
    volume.SetRoot(rootString.InArg());
}

// The enumeration alone, without grouping. Subtracting its time from that of the grouping
// benchmark below shows roughly what converting the names and grouping them adds.
void BM_SequenceGroup_listing(benchmark::State& state) {
    zavbench::startLibrary();
    UTIL::ZAVVolume volume;
    setRoot(volume);
    const unsigned short star[] = {'*', 0};
    UTIL::ZAVString pattern(star);
    std::size_t entries = 0;
    for (auto _ : state) {
        std::uint32_t cookie = 0;
        for (IQRXString* name = volume.GetFirstFile(pattern.InArg(), cookie); name != nullptr;
             name = volume.GetNextFile(cookie)) {
            // The name is not looked at, only counted, but the string must still be released
            // before the next one replaces it.
            name->Release();
            ++entries;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_SequenceGroup_listing)->Name("BM_SequenceGroup/listing")->Unit(benchmark::kMillisecond);

void BM_SequenceGroup_library(benchmark::State& state) {
    zavbench::startLibrary();
    UTIL::ZAVVolume volume;
    setRoot(volume);
    const unsigned short star[] = {'*', 0};
    UTIL::ZAVString pattern(star);
    std::size_t entries = 0;
    std::size_t groups = 0;
    for (auto _ : state) {
        // A new grouper per pass, so no names carry over and each pass groups the same input.
        UTIL::ZAVSequenceGrouper grouper;
        std::uint32_t cookie = 0;
        for (IQRXString* next = volume.GetFirstFile(pattern.InArg(), cookie); next != nullptr;
             next = volume.GetNextFile(cookie)) {
            // The pointer is handed to this string with 1 as the second argument; unlike the
            // listing loop, this one makes no Release call on it.
            UTIL::ZAVString name(next, 1);
            // The grouper is fed UTF-16 units, so the string is brought into that form before its
            // units are read.
            name.ConvertTo(kUnicodeTypeUTF16);
            const unsigned short* units = name.GetUTF16String();
            std::size_t length = 0;
            // The enumeration gives no length, so it is found by scanning to the terminating zero.
            // That scan is part of this benchmark's cost.
            while (units[length] != 0) {
                ++length;
            }
            // "." and ".." are left out, as zavutil leaves them out.
            if (!((length == 1 || length == 2) && units[0] == '.' && units[length - 1] == '.')) {
                // The length is tested first, so an empty name never reads the unit before its
                // start. ".a" passes because its last unit is not a dot, and "..." because it has
                // three units.
                grouper.Add(units, length);
            }
            // Counted outside the test, so skipped names still count and the rate matches that of
            // the plain listing.
            ++entries;
        }
        // Assigned and not added up, so the reported counter is the number of groups of the last
        // pass and does not depend on the iteration count.
        groups = grouper.Finish().size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_SequenceGroup_library)->Name("BM_SequenceGroup/library")->Unit(benchmark::kMillisecond);

void BM_SequenceGroup_entries(benchmark::State& state) {
    zavbench::startLibrary();
    UTIL::ZAVVolume volume;
    setRoot(volume);
    const unsigned short star[] = {'*', 0};
    UTIL::ZAVString pattern(star);
    UTIL::ZAVListOptions options;
    // Leaves the details out, so this measures the names and kinds that grouping needs and nothing
    // more.
    options.details = false;
    std::size_t entries = 0;
    for (auto _ : state) {
        UTIL::ZAVListing listing;
        volume.ListEntries(pattern.InArg(), options, listing);
        entries += listing.GetCount();
        // Using the listing's text keeps the compiler from treating the result as unused.
        benchmark::DoNotOptimize(listing.GetText());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_SequenceGroup_entries)->Name("BM_SequenceGroup/entries")->Unit(benchmark::kMillisecond);

void BM_SequenceGroup_libraryEntries(benchmark::State& state) {
    zavbench::startLibrary();
    UTIL::ZAVVolume volume;
    setRoot(volume);
    const unsigned short star[] = {'*', 0};
    UTIL::ZAVString pattern(star);
    UTIL::ZAVListOptions options;
    options.details = false;
    std::size_t entries = 0;
    std::size_t groups = 0;
    for (auto _ : state) {
        UTIL::ZAVListing listing;
        volume.ListEntries(pattern.InArg(), options, listing);
        // Declared after the listing and so destroyed before it: the names passed to the grouper
        // stay alive for as long as it exists.
        UTIL::ZAVSequenceGrouper grouper;
        for (std::size_t i = 0; i < listing.GetCount(); ++i) {
            const UTIL::ZAVEntry& entry = *listing.GetEntry(i);
            // The entry already carries the name's length, so the conversion and the scan for a
            // terminator in the enumeration variant fall away. Names go in unfiltered here,
            // without a test for "." and "..".
            grouper.Add(listing.GetName(i), entry.nameLength);
        }
        entries += listing.GetCount();
        // Finish runs inside the pass, so closing the groups is timed together with adding the
        // names.
        groups = grouper.Finish().size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
}
BENCHMARK(BM_SequenceGroup_libraryEntries)
    ->Name("BM_SequenceGroup/library-entries")
    ->Unit(benchmark::kMillisecond);

} // namespace
