// Settings file: the gradient settings and the band colours of the background, the title font and
// the gradient palette.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/platform.h"

enum : int { GRADIENT_BANDS = 96 };

// The settings file's section of colours and the title font.
constexpr char SETTINGS_SECTION[] = "Settings";

// ReadGradientSettings - reads the start and end colours and No Background from [Settings].
void ReadGradientSettings();

// ReadRunSettings - reads the [Settings] keys that shape the run rather than its looks: Status
// Pause (milliseconds after each status line) and Remove In Use At Restart.
void ReadRunSettings();

// RunSettingValue - the value of a run setting's text: a decimal number of digits only within
// minimum..maximum; an empty, missing or any other text gives the fallback.
uint32_t RunSettingValue(const char *text, uint32_t minimum, uint32_t maximum, uint32_t fallback);

struct BandRgb {
    int r, g, b;
};

// BandColour - the colour of band 0 (top) to 95 (bottom): start + delta * band / 95 per channel,
// the division truncating toward zero, each channel clamped to 0..255.
BandRgb BandColour(const int32_t start[3], const int32_t delta[3], int band);

// BandBottom - the bottom edge of a band in a client area of the given height: (band + 1) *
// height / 96; each band's top is the previous band's bottom.
int32_t BandBottom(int band, int32_t height);

// CreateTitleFontAndPalette - creates the title font from the settings, notes the screen size and
// builds the 96-colour gradient palette on displays of 8 bits per pixel or more. Windows only.
void CreateTitleFontAndPalette();
