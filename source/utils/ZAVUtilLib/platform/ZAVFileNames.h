// SPDX-License-Identifier: Apache-2.0
// ZAVFileNames: the file-name codec of the platform layer, the one that the host and the tool share
// (source/common/ZAVFileNameCodec.h), named in this layer's namespace.
#pragma once

#include "platform/ZAVFileSystem.h"

#include "ZAVFileNameCodec.h"

namespace UTIL::fs {

using zav::appendFileNameBytes;
using zav::decodeDiskName;
using zav::decodeDiskPath;
using zav::decodeFileName;
using zav::encodeFileName;
using zav::isRefusedInName;
using zav::kEscapeBase;
using zav::kMappedBase;
using zav::mappedByteOf;
using zav::sameNameInAnyCase;
using zav::upcaseUnit;
using zav::writeUtf8;

} // namespace UTIL::fs
