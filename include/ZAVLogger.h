// ZAVLogger: per-module logging into the process's one log file.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"
