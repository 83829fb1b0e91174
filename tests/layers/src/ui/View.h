#pragma once

#include "commands/Down.h"
#include "core/Context.h"
#include "core/Display.h"  // a procedure
#include "platform/Label.h"
