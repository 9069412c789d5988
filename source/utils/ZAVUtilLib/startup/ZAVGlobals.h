// Process-wide state of the library shared between its source files.
#pragma once

#include "QRXInterfaces.h"

/// The string class object and the log sink: set by the first start-up, released by the last shutdown.
extern IQRXClassFactory* gpStringFactory;
extern IQRXLogger* gpLogger;
