// Library start-up and shutdown: the process-wide services and their reference count.
#include "ZAVGlobals.h"

IQRXClassFactory* gpStringFactory = nullptr;
IQRXLogger* gpLogger = nullptr;
