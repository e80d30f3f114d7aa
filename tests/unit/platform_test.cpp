// The platform from the version the system reports, Windows 10 and 11 (10.0) among them.
#include <gtest/gtest.h>

#include "base/runstate.h"

namespace {

// The id alone decides the platform: 2 is NT at any major version, and every other id is the other
// kind. newShell follows the major version alone, 1 from 4 up and 0 below, whatever the id.
TEST(Platform, NtByItsIdWhateverItsVersion) {
    const struct {
        const char *context;
        uint32_t platformId, major;
        int32_t platform, newShell;
    } cases[] = {
        {"Windows 10 and 11, named in the manifest", 2, 10, PLATFORM_NT, 1},
        {"Vista to 8.1 (or 10 without the manifest)", 2, 6, PLATFORM_NT, 1},
        {"2000 and XP", 2, 5, PLATFORM_NT, 1},
        {"NT 4.0", 2, 4, PLATFORM_NT, 1},
        {"NT 3.51", 2, 3, PLATFORM_NT, 0},
        {"Windows 95, 98 and Me", 1, 4, PLATFORM_OTHER, 1},
        {"Win32s on Windows 3.1", 0, 3, PLATFORM_OTHER, 0},
        {"a platform id of a later kind", 3, 10, PLATFORM_OTHER, 1},
    };
    for (const auto &c : cases) {
        PlatformFacts facts = PlatformOf(c.platformId, c.major);
        EXPECT_EQ(facts.platform, c.platform) << c.context;
        EXPECT_EQ(facts.newShell, c.newShell) << c.context;
    }
}

}  // namespace
