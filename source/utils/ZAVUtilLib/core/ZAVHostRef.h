// SPDX-License-Identifier: Apache-2.0
// HostRef for the library's sources: the handle is declared with the public headers, since the public
// classes hold it as members.
#pragma once

#include <ZAVHostRef.h>
