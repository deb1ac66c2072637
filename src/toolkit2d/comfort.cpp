// comfort.cpp - the comfort view record (see comfort.h).
#include "toolkit2d/comfort.h"

ComfortRecord Comfort = {false, false, 1, 0};
