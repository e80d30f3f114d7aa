#include "shell/settings.h"

#include <cstring>

#include "base/runstate.h"

namespace {

int32_t ReadSetting(const char *key, int defaultValue) {
    return static_cast<int32_t>(GetPrivateProfileIntA(SETTINGS_SECTION, key, defaultValue, runState.settingsPath));
}

// end - start, held within 32 bits even for absurd settings (the band rule clamps anyway).
int32_t Difference(int32_t end, int32_t start) {
    int64_t delta = static_cast<int64_t>(end) - start;
    if (delta > INT32_MAX) return INT32_MAX;
    if (delta < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(delta);
}

int Channel(int32_t start, int32_t delta, int band) {
    // 64-bit so that extreme settings cannot overflow; the result equals the 32-bit rule otherwise.
    int64_t value = start + static_cast<int64_t>(delta) * band / (GRADIENT_BANDS - 1);
    if (value < 0) return 0;
    if (value > 255) return 255;
    return static_cast<int>(value);
}

}  // namespace

void ReadGradientSettings() {
    int32_t start[3] = {ReadSetting("Start Red", 0), ReadSetting("Start Green", 0), ReadSetting("Start Blue", 255)};
    int32_t end[3] = {ReadSetting("End Red", 0), ReadSetting("End Green", 0), ReadSetting("End Blue", 0)};
    for (int c = 0; c < 3; c++) {
        runState.startColour[c] = start[c];
        runState.colourDelta[c] = Difference(end[c], start[c]);
    }
    runState.noBackground = ReadSetting("No Background", 0);
}

BandRgb BandColour(const int32_t start[3], const int32_t delta[3], int band) {
    return {Channel(start[0], delta[0], band), Channel(start[1], delta[1], band), Channel(start[2], delta[2], band)};
}

int32_t BandBottom(int band, int32_t height) {
    return static_cast<int32_t>(static_cast<int64_t>(band + 1) * height / GRADIENT_BANDS);
}
