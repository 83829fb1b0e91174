#pragma once

#include "core/Context.h"  // the context
#include "core/LogLine.h"
#include "search/Poll.h"  // a procedure
#include "search/engine/Kernel.h"
