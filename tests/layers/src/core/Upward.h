#pragma once

#include "search/Poll.h"  // up
