// SPDX-License-Identifier: Apache-2.0
// ZAVHostModule: the reference host loaded at run time, for callers of the C interface that bring no host.
#pragma once

#include "QRXInterfaces.h"

#include <cstdint>

namespace UTIL {

/// A new component factory of the reference host (QRXHost) in `*factory`, one reference for the caller. The
/// host's shared library is loaded from this library's own directory (on Linux, else by its name through
/// the system's search), once, and stays loaded: its objects may outlive any one start-up. Returns 0, the
/// host's failure, or E_POINTER when the host cannot be loaded or gives no factory.
std::int32_t createReferenceHostFactory(IQRXComponentFactory** factory);

} // namespace UTIL
