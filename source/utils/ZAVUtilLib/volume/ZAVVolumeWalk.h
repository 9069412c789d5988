// SPDX-License-Identifier: Apache-2.0
// ZAVVolumeWalk: the internal seam of the volume's walks, for tests that change a tree while it is walked.
#pragma once

#include "volume/ZAVVolumePaths.h"

namespace UTIL::volume {

/// Called on the walking thread just before each directory of a walk is listed, with its path relative to
/// the walked directory ("" for that one itself, else name\name\). Safe to call from several threads.
using WalkHook = void (*)(const Text16& relative);

/// Sets the hook (null for none) and gives the one it replaces.
WalkHook setWalkHook(WalkHook hook) noexcept;

} // namespace UTIL::volume
