#pragma once

#include "logfiles/Beside.h"
#include "search/Poll.h"
