// ZAVVolume: a disk volume's root, directory stack, file enumeration and modification dates.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"
