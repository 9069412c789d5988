// SPDX-License-Identifier: Apache-2.0
// ZAVLogFileName: the name of the day's log file, as the library's start-up makes it and the tool reports it.
#pragma once

#include <ctime>
#include <string>

namespace zav {

/// "ZAVLogger", the date of `local` as mm_dd_yy and ".log" (ZAVLogger12_22_26.log); without a date (null)
/// "ZAVLogger.log".
inline std::string logFileName(const std::tm* local) {
    char date[16] = "";
    if (local != nullptr) {
        std::strftime(date, sizeof date, "%m_%d_%y", local);
    }
    return std::string("ZAVLogger") + date + ".log";
}

} // namespace zav
