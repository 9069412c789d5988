// SPDX-License-Identifier: Apache-2.0
// ZAVFileSystemLogic: every portable rule of the file-system layer, one header per concern, as pure
// functions of explicit inputs, so that both builds test the Windows forms.
#pragma once

#include "platform/ZAVFileNames.h"
#include "platform/ZAVFileTimes.h"
#include "platform/ZAVLinuxVolumes.h"
#include "platform/ZAVNamePatterns.h"
#include "platform/ZAVWindowsPaths.h"
