// The string types and text functions of the base library in one include.
#pragma once

#include "base/text/bytestring.h"
#include "base/text/cstr.h"
#include "base/text/wchar.h"
#include "base/text/wstring.h"
