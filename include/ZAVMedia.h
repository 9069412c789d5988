// Media and path conversions: timecode, durations, AAF time stamps and MobIDs, file URLs and file names.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"
