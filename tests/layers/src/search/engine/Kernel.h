#pragma once

#include "platform/Files.h"
#include "platform/SortedCalls.h"
