#pragma once

#include "core/Context.h"  // the context
#include "core/LogLine.h"
#include "platform/SortedListBox.h"  // a control
#include "search/Poll.h"             // a procedure
#include "search/engine/Kernel.h"
