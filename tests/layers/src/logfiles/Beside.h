#pragma once

#include "core/Messages.h"
#include "search/Poll.h"  // beside
