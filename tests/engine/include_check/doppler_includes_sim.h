#pragma once

// Read, never compiled: a doppler/ header that includes a sim/ header, which
// the engine's include check must refuse.

#include <vector>

#include "doppler/doppler_settings.h"
#include "sim/sim_context.h"
