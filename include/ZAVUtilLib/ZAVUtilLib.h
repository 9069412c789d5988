// SPDX-License-Identifier: Apache-2.0
// Everything the library exports: start-up, strings, logging, volumes, media conversions and image sequences.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVListing.h"
#include "ZAVLogger.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "ZAVSequence.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"
