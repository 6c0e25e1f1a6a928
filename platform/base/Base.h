// The base folder's header for the other folders of the layer: the checks
// of the layer's invariants and the memory it gives back to the system.
#pragma once

#include "platform/base/Assert.h"
#include "platform/base/MemoryGiveBack.h"
