// SPDX-License-Identifier: Apache-2.0
// The sample directories of the listing and date benchmarks, made once per run.
#pragma once

#include <string>
#include <vector>

namespace zavbench {

/// A directory of `count` media-like names (5% non-ASCII), made on first use; its POSIX path.
const std::string& mediaDirectory(std::size_t count);

/// The names made in that directory.
const std::vector<std::string>& mediaNames(std::size_t count);

} // namespace zavbench
