#pragma once

#include "core/Messages.h"
#include "logfiles/Beside.h"
