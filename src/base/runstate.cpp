#include "base/runstate.h"

RunState runState;
