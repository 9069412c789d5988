// Everything the library exports: start-up, strings, logging, volumes and media conversions.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVListing.h"
#include "ZAVLogger.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"
