// SPDX-License-Identifier: Apache-2.0
// Log: formatted lines from 1, 2, 8 and 16 threads into one file, each in the file before its call returns,
// beside spdlog flushing each line and the bare one-write-per-line floor.
#include "BenchSupport.h"

#include "ZAVUtilLib.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

const char kDirectory[] = "C:\\media\\projects\\reel_04";
const char kFormat[] = "The directory %s does not exist, err = %d";

void BM_Log_library(benchmark::State& state) {
    // Every thread may start the library: the first call does it, the others wait for it.
    zavbench::startLibrary();
    // One logger per thread, as each module has its own.
    UTIL::ZAVString name(reinterpret_cast<const unsigned char*>("ZAVUtilLib"));
    UTIL::ZAVLogger logger(name.InArg());
    for (auto _ : state) {
        logger.Write(kDebugLevelWarning, reinterpret_cast<const unsigned char*>(kFormat), kDirectory, 3);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Log_library)->Name("BM_Log/library")->Threads(1)->Threads(2)->Threads(8)->Threads(16)->UseRealTime();

void BM_Log_spdlog(benchmark::State& state) {
    static std::shared_ptr<spdlog::logger> logger;
    if (state.thread_index() == 0) {
        auto sink =
            std::make_shared<spdlog::sinks::basic_file_sink_mt>(zavbench::scratchDirectory() + "/spdlog.log");
        logger = std::make_shared<spdlog::logger>("ZAVUtilLib", sink);
        logger->flush_on(spdlog::level::trace);
    }
    // Every thread waits for the logger at the first iteration (the benchmark's start barrier).
    for (auto _ : state) {
        logger->warn("The directory {} does not exist, err = {}", kDirectory, 3);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Log_spdlog)->Name("BM_Log/spdlog")->Threads(1)->Threads(2)->Threads(8)->Threads(16)->UseRealTime();

void BM_Log_write(benchmark::State& state) {
    static int fd = -1;
    if (state.thread_index() == 0) {
        const std::string path = zavbench::scratchDirectory() + "/write.log";
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    char line[256];
    for (auto _ : state) {
        int length = std::snprintf(line, sizeof line,
                                   "ZAVUtilLib 2 The directory %s does not exist, err = %d\n", kDirectory, 3);
        benchmark::DoNotOptimize(write(fd, line, static_cast<std::size_t>(length)));
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // Every thread has left its loop: the loop's end is a barrier.
        close(fd);
    }
}
BENCHMARK(BM_Log_write)->Name("BM_Log/write")->Threads(1)->Threads(2)->Threads(8)->Threads(16)->UseRealTime();

} // namespace
