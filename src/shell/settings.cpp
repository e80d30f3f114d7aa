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

// A [Settings] key that shapes the run: its range, the value it has when absent or out of range,
// and the RunState field it fills.
struct RunSetting {
    const char *key;
    uint32_t minimum;
    uint32_t maximum;
    uint32_t fallback;
    uint32_t RunState::*field;
};

constexpr RunSetting kRunSettings[] = {
    {"Status Pause", 0, STATUS_PAUSE_MAX_MS, STATUS_PAUSE_DEFAULT_MS, &RunState::statusPause},
    {"Remove In Use At Restart", 0, 1, 0, &RunState::removeInUseAtRestart},
};

// Wider than any value in range; a text that fills it was cut and is refused.
enum : size_t { RUN_SETTING_TEXT_SIZE = 16 };

uint32_t ReadRunSetting(const RunSetting &setting) {
    char text[RUN_SETTING_TEXT_SIZE];
    DWORD length = GetPrivateProfileStringA(SETTINGS_SECTION, setting.key, "", text, sizeof text,
                                            runState.settingsPath);
    if (length >= sizeof text - 1) return setting.fallback;
    return RunSettingValue(text, setting.minimum, setting.maximum, setting.fallback);
}

}  // namespace

uint32_t RunSettingValue(const char *text, uint32_t minimum, uint32_t maximum, uint32_t fallback) {
    // Read as text rather than as the system reads integers, which would turn a misspelt value
    // ("ten", "5ms") into 0 or 5: a value that is not plainly a number leaves the design alone.
    if (!text[0]) return fallback;
    uint64_t value = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9') return fallback;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > maximum) return fallback;  // also bounds the sum: no overflow on long texts
    }
    return value < minimum ? fallback : static_cast<uint32_t>(value);
}

void ReadRunSettings() {
    for (const RunSetting &setting : kRunSettings) runState.*setting.field = ReadRunSetting(setting);
}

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
