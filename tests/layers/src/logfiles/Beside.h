#pragma once

#include "search/Poll.h"  // beside
#include "core/Messages.h"
