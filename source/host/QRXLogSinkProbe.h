// SPDX-License-Identifier: Apache-2.0
// A look into what a log sink of this host is doing, and a hold on its writes: for tests that wait for a
// state of the sink rather than for a time. Not installed.
#pragma once

#include "QRXHost.h"

#include <cstdint>

/// What a sink is doing at one moment, read under its lock.
struct QRXLogSinkState {
    std::uint32_t writesStarted; ///< writes started so far (lines written at once and batches), wrapping
    std::uint32_t writing;       ///< the write in progress: 0 none, 1 a line written at once, 2 a batch
    std::uint32_t waiting;       ///< calls whose lines wait in the batch for the next write
    std::uint32_t asleep;        ///< calls asleep in the kernel until a write completes
    std::uint32_t held;          ///< the number of the write that QRXLogSinkHoldWrites holds; 0 for none
};

/// Fills `*pState` for `sink`, a log sink made by this host. Returns 0, or QRX_E_INVALIDARG for another
/// object or a null pointer.
extern "C++" QRX_HOST_API std::int32_t QRXLogSinkGetState(IQRXLogger* sink, QRXLogSinkState* pState);
/// From now on each write of `sink` numbered `fromWrite` or later (as writesStarted counts them) waits
/// before it reaches the file, until a later call holds from a later number, or from 0 (none). A held
/// write shows in QRXLogSinkState::held. Returns 0, or QRX_E_INVALIDARG for an object not made here.
extern "C++" QRX_HOST_API std::int32_t QRXLogSinkHoldWrites(IQRXLogger* sink, std::uint32_t fromWrite);
