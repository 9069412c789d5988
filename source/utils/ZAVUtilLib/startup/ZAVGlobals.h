// SPDX-License-Identifier: Apache-2.0
// Process-wide state of the library shared between its source files.
#pragma once

#include "QRXInterfaces.h"

/// The string class object and the log sink in use, read by every string creation and log call. The first
/// start-up points them at the services whose references it holds (in HostRef handles of its own); the last
/// shutdown clears them, then releases those references. They own nothing: a test may point them at an
/// object of its own for a while, and the library never releases what they point at.
extern IQRXClassFactory* gpStringFactory;
extern IQRXLogger* gpLogger;
