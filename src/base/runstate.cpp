/*
 * Defines the process-wide run state and classifies the system's reported version.
 */
#include "base/runstate.h"

RunState runState;

namespace {
constexpr uint32_t PLATFORM_ID_NT = 2;  // VER_PLATFORM_WIN32_NT
}

PlatformFacts PlatformOf(uint32_t platformId, uint32_t majorVersion) {
    // Platform id 2 with major 10 gives {PLATFORM_NT, 1}; id 1 with major 3 gives {PLATFORM_OTHER,
    // 0}.
    return {platformId == PLATFORM_ID_NT ? PLATFORM_NT : PLATFORM_OTHER, majorVersion >= 4 ? 1 : 0};
}
