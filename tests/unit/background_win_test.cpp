// The background window: its class, creation and showing rules, its window procedure, the timed
// wait, and the title font and gradient palette it paints with.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/background.h"
#include "base/runstate.h"
#include "shell/settings.h"
#include "test_folder.h"

namespace {

// The fixture gives each test a freshly reset global run state and a registered window class, and
// undoes both afterwards.
class Background : public ::testing::Test {
protected:
    // The run state is one global shared by every test in the process. Each test starts from
    // RunState{}, and TearDown puts back the copy taken here.
    void SetUp() override {
        saved = runState;
        runState = RunState{};
        // This is the test executable's own module. The class is registered, looked up and
        // unregistered against this one handle.
        instance = GetModuleHandleA(nullptr);
        // Every test below creates or inspects a window of this class, so a zero result ends the
        // test here.
        ASSERT_NE(RegisterMainClass(instance), 0) << "RegisterClassA failed, error " << GetLastError();
    }
    // The order matters. The window goes first, then the queue is drained so its destruction
    // messages are handled. Then the font and palette made by the code under test are deleted. The
    // class is unregistered last, once no window of it is left.
    void TearDown() override {
        if (runState.mainWindow) DestroyWindow(runState.mainWindow);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        // Both handles stay null unless the test called CreateTitleFontAndPalette, so only what
        // was made is deleted.
        if (runState.titleFont) DeleteObject(runState.titleFont);
        if (runState.gradientPalette) DeleteObject(runState.gradientPalette);
        UnregisterClassA("QXRVUninstall", instance);
        runState = saved;
    }
    // Creates the window with the given run modes and returns it, null on failure.
    HWND Create(int silent, int relaunched, int noBackground, char *title) {
        // CreateMainWindow reads these three modes and the title from the global run state, so
        // they must be set before it is called.
        runState.silent = silent;
        runState.relaunched = relaunched;
        runState.noBackground = noBackground;
        runState.windowTitle = title;
        // EXPECT rather than ASSERT, so that a failure still returns the null handle; each caller
        // then asserts on it.
        EXPECT_EQ(CreateMainWindow(instance), 1) << "CreateWindowExA failed, error " << GetLastError();
        // CreateMainWindow also records the instance it was given in the run state.
        EXPECT_EQ(runState.instance, instance);
        return runState.mainWindow;
    }
    // The run state as it was before SetUp reset it.
    RunState saved;
    HINSTANCE instance = nullptr;
};

// RegisterMainClass must leave no class styles or extra bytes, the procedure under test, an icon,
// a white background and no menu.
TEST_F(Background, WindowClass) {
    WNDCLASSA windowClass{};
    ASSERT_TRUE(GetClassInfoA(instance, "QXRVUninstall", &windowClass)) << "error " << GetLastError();
    EXPECT_EQ(windowClass.style, 0u);
    EXPECT_EQ(windowClass.lpfnWndProc, MainWndProc);
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    EXPECT_EQ(windowClass.cbWndExtra, 0);
    EXPECT_NE(windowClass.hIcon, nullptr) << "icon 101";
    // Stock objects are shared handles, so the class brush compares equal to a fresh
    // GetStockObject result.
    EXPECT_EQ(windowClass.hbrBackground, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(windowClass.lpszMenuName, nullptr);
}

TEST_F(Background, StyleSizeAndTitle) {
    struct Case {
        const char *title;  // null: none given on the command line
        const char *text;
    } cases[] = {{nullptr, " "}, {"", ""}, {"My Product", "My Product"}};
    // Without a title the caption is a single blank; an empty title stays empty, and any other
    // title is used as given.
    for (const Case &c : cases) {
        // Create takes a writable char pointer, so the title is copied into a string whose buffer
        // outlives the window.
        std::string title = c.title ? c.title : "";
        // Silent, so the window stays hidden and unmaximised, and its rectangle is the one it was
        // created with.
        HWND window = Create(1, 0, 0, c.title ? title.data() : nullptr);
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(std::string("title ") + (c.title ? c.title : "(none)"));
        char text[64];
        GetWindowTextA(window, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        LONG style = GetWindowLongA(window, GWL_STYLE);
        // Caption, system menu, sizing frame and maximise box must all be present; the minimise
        // box and the child and popup styles must not.
        const LONG wanted = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
        EXPECT_EQ(style & wanted, wanted) << std::hex << "style " << style;
        EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_CHILD | WS_POPUP), 0) << std::hex << "style " << style;
        // The system may add WS_EX_WINDOWEDGE to a window with a caption, so only that bit is
        // masked off; no other extended style may be set.
        EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
        RECT rect;
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        // The window is created at the screen's top left corner, 640 by 480 pixels.
        EXPECT_EQ(rect.right - rect.left, 640);
        EXPECT_EQ(rect.bottom - rect.top, 480);
        DestroyWindow(window);
        // Cleared so that TearDown does not destroy the same handle again.
        runState.mainWindow = nullptr;
    }
}

// Only a run with silent, relaunched and no-background all zero shows the window, and then it is
// maximised. The -1 row shows that any non-zero no-background value hides it.
TEST_F(Background, ShownMaximisedOnlyInAnOrdinaryRun) {
    struct Case {
        int silent, relaunched, noBackground;
        bool shown;
    } cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, false}, {0, 0, -1, false}};
    for (const Case &c : cases) {
        HWND window = Create(c.silent, c.relaunched, c.noBackground, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(IsWindowVisible(window) != 0, c.shown)
            << "silent " << c.silent << " relaunched " << c.relaunched << " no background " << c.noBackground;
        EXPECT_EQ(IsZoomed(window) != 0, c.shown) << "maximised";
        DestroyWindow(window);
        runState.mainWindow = nullptr;
    }
}

TEST_F(Background, WindowProcedure) {
    HWND window = Create(1, 0, 0, nullptr);
    ASSERT_NE(window, nullptr);
    // The wait ends on any WM_TIMER, whatever its id: the wait's own timer 8298 and two others.
    for (WPARAM timer : {WPARAM{8298}, WPARAM{1}, WPARAM{4711}}) {
        runState.waitPending = 1;
        EXPECT_EQ(SendMessageA(window, WM_TIMER, timer, 0), 0);
        EXPECT_EQ(runState.waitPending, 0) << "WM_TIMER " << timer << " must end the wait";
    }
    // A non-zero result tells the system the background is erased, so it is not cleared to white
    // before painting.
    EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, 0, 0), 1) << "the painting covers the background";
    // RunState{} holds no palette, so there is nothing to realize and the result is 0.
    EXPECT_EQ(SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0), 0) << "no palette: nothing realized";
    EXPECT_EQ(SendMessageA(window, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0), 0);

    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    // The queue was drained just before, so the WM_QUIT found next can only have been posted while
    // the window was destroyed.
    DestroyWindow(window);
    runState.mainWindow = nullptr;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_DESTROY posts WM_QUIT";
    EXPECT_EQ(message.wParam, 0u);
}

// The wait must last about its 200 ms, end through its timer message and leave timer 8298 stopped.
TEST_F(Background, TimedWaitEndsOnTheTimerAndStopsIt) {
    HWND window = Create(1, 0, 0, nullptr);
    ASSERT_NE(window, nullptr);
    DWORD before = GetTickCount();
    WaitWithMessages(200);
    DWORD waited = GetTickCount() - before;
    EXPECT_EQ(runState.waitPending, 0);
    // 150 rather than 200 leaves slack for GetTickCount, whose count advances in steps of roughly
    // 10 to 16 ms.
    EXPECT_GE(waited, 150u) << "the wait ended before its timer";
    // KillTimer fails when no such timer exists, so FALSE shows the wait already stopped it.
    EXPECT_FALSE(KillTimer(window, 8298)) << "the wait timer must be stopped";
}

TEST_F(Background, PaintsNinetySixBands) {
    // Under RunState{} the other channels start at 0 with no delta. Red runs down from 200, green
    // stays 0 and blue rises from 0 by 255 across the bands.
    runState.startColour[0] = 200;
    runState.colourDelta[0] = -200;
    runState.colourDelta[2] = 255;
    HWND window = Create(0, 0, 0, nullptr);  // shown maximised, painted without a palette
    ASSERT_NE(window, nullptr);
    // UpdateWindow sends WM_PAINT at once, so the bands are drawn before any pixel is read.
    UpdateWindow(window);
    HDC dc = GetDC(window);
    int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    RECT client;
    GetClientRect(window, &client);
    // Below 24 bits the display maps or dithers colours, so exact pixel values cannot be compared.
    // Each band also needs at least two rows, so that its first and last rows differ.
    if (depth < 24 || client.bottom < 2 * GRADIENT_BANDS) {
        ReleaseDC(window, dc);
        GTEST_SKIP() << "display of " << depth << " bits, client height " << client.bottom;
    }
    int32_t top = 0;
    for (int32_t band = 0; band < GRADIENT_BANDS; band++) {
        // A band covers the rows from top up to, but not including, BandBottom; the next band
        // starts where this one ends.
        int32_t bottom = BandBottom(band, client.bottom);
        BandRgb wanted = BandColour(runState.startColour, runState.colourDelta, band);
        for (int32_t y : {top, bottom - 1}) {
            // The right-most column is sampled at the band's first and last row, where a wrong
            // band boundary would show.
            COLORREF got = GetPixel(dc, client.right - 1, y);
            EXPECT_EQ(got, RGB(wanted.r, wanted.g, wanted.b))
                << "band " << band << " row " << y << ": got " << std::hex << got;
        }
        top = bottom;
    }
    ReleaseDC(window, dc);
}

TEST_F(Background, TimedWaitWithoutTheWindowReturns) {
    // With no window handle the wait has no window to set its timer on.
    runState.mainWindow = nullptr;
    WaitWithMessages(50);  // would wait for ever for a timer message that nobody receives
    EXPECT_EQ(runState.waitPending, 0);
}

TEST_F(Background, TitleFontAndPalette) {
    TestFolder folder("background");
    ASSERT_TRUE(folder.Write("KUNINST.INI", "[Settings]\r\nTitle Font=Arial\r\nFont Character Set=511\r\n"
                                            "Start Red=200\r\nEnd Red=0\r\nStart Blue=0\r\nEnd Blue=255\r\n"));
    std::string settingsPath = folder.Path("KUNINST.INI");
    // This points into the local string, so it is cleared again below, before that string is gone.
    runState.settingsPath = settingsPath.data();
    // The palette is built from startColour and colourDelta, so the settings must be read first.
    ReadGradientSettings();
    CreateTitleFontAndPalette();
    runState.settingsPath = nullptr;

    ASSERT_NE(runState.titleFont, nullptr);
    LOGFONTA font{};
    ASSERT_EQ(GetObjectA(runState.titleFont, sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_STREQ(font.lfFaceName, "Arial");
    // The file gives neither weight 700, italic nor the roman family, so these come from the code.
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfPitchAndFamily, FF_ROMAN);
    // 511 is 0x1FF, and keeping only its low byte gives 0xFF, which is 255.
    EXPECT_EQ(font.lfCharSet, 255) << "the low 8 bits of 511";
    EXPECT_EQ(runState.fontCharSet, 255);
    HDC screen = GetDC(nullptr);
    int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    // A negative height asks for the character height. At 96 pixels an inch, 16 * 96 / 72 is
    // 21.33, so the height is -21.
    EXPECT_EQ(font.lfHeight, -MulDiv(16, pixelsPerInch, 72)) << "16 points at " << pixelsPerInch << " pixels an inch";
    int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    // CreateTitleFontAndPalette also records the screen size in pixels.
    EXPECT_EQ(runState.screenWidth, GetDeviceCaps(screen, HORZRES));
    EXPECT_EQ(runState.screenHeight, GetDeviceCaps(screen, VERTRES));
    ReleaseDC(nullptr, screen);
    // Below 8 bits no palette is made, so the rest cannot be checked.
    if (depth < 8) GTEST_SKIP() << "display of " << depth << " bits: no palette";
    ASSERT_NE(runState.gradientPalette, nullptr);
    PALETTEENTRY entries[100];
    // The buffer has room for 100 entries, but only 96 come back, one per gradient band.
    ASSERT_EQ(GetPaletteEntries(runState.gradientPalette, 0, 100, entries), 96u);
    for (int i = 0; i < 96; i++) {
        BandRgb band = BandColour(runState.startColour, runState.colourDelta, i);
        EXPECT_EQ(entries[i].peRed, band.r) << "entry " << i;
        EXPECT_EQ(entries[i].peGreen, band.g) << "entry " << i;
        EXPECT_EQ(entries[i].peBlue, band.b) << "entry " << i;
        EXPECT_EQ(entries[i].peFlags, 0) << "entry " << i;
    }
    EXPECT_EQ(entries[1].peRed, 198) << "200 - 200 / 95, truncated toward zero";
    // Blue starts at 0, and 255 / 95 truncates to 2.
    EXPECT_EQ(entries[1].peBlue, 2);
}

}  // namespace
