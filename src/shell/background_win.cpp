/*
 * Paints a vertical gradient behind the wizard and ends the program's last message loop.
 * RegisterMainClass must run before CreateMainWindow, which stores the window in
 * runState.mainWindow. The painting reads runState's start colour, colour step and optional
 * gradient palette, band by band. Any WM_TIMER clears runState.waitPending, which ends a timed
 * wait. Destroying the window posts WM_QUIT, which is what makes DrainUntilQuit return.
 */
#include "shell/background.h"

#include "base/runstate.h"
#include "shell/settings.h"

const char kMainWindowClass[] = "QXRVUninstall";

namespace {

// With a gradient palette, the band number is used directly as the palette entry: band 5 is
// painted with entry 5. Without one, BandColour derives an RGB colour from the start colour and
// the colour step.
COLORREF BandBrushColour(int band) {
    if (runState.gradientPalette) return PALETTEINDEX(band);
    BandRgb colour = BandColour(runState.startColour, runState.colourDelta, band);
    return RGB(colour.r, colour.g, colour.b);
}

// Every paint redraws all 96 bands across the whole client area, whatever the update region.
void PaintGradient(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    int32_t width = client.right - client.left;
    int32_t height = client.bottom - client.top;
    if (runState.gradientPalette) {
        SelectPalette(dc, runState.gradientPalette, FALSE);
        RealizePalette(dc);
    }
    // Each band starts where the previous one ended, so neighbouring bands never leave a gap or
    // overlap, whatever the rounding inside BandBottom.
    int32_t top = client.top;
    for (int band = 0; band < GRADIENT_BANDS; band++) {
        int32_t bottom = client.top + BandBottom(band, height);
        HBRUSH brush = CreateSolidBrush(BandBrushColour(band));  // a failed brush just paints nothing new
        HGDIOBJ previous = SelectObject(dc, brush);
        PatBlt(dc, client.left, top, width, bottom - top, PATCOPY);
        // The old brush is put back before DeleteObject because a brush still selected into a DC
        // must not be deleted.
        SelectObject(dc, previous);
        DeleteObject(brush);
        top = bottom;
    }
    EndPaint(window, &paint);
}

// Realizes the palette in the foreground and repaints the whole window only when some entries
// changed. It then puts the previous palette back in the background. The returned count lets
// WM_QUERYNEWPALETTE report whether anything was realized; without a palette the result is 0.
LRESULT RealizeGradientPalette(HWND window) {
    if (!runState.gradientPalette) return 0;
    HDC dc = GetDC(window);
    HPALETTE previous = SelectPalette(dc, runState.gradientPalette, FALSE);
    UINT changed = RealizePalette(dc);
    if (changed) InvalidateRect(window, nullptr, TRUE);
    SelectPalette(dc, previous, TRUE);
    RealizePalette(dc);
    ReleaseDC(window, dc);
    return static_cast<LRESULT>(changed);
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        PaintGradient(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the painting covers the whole client area
    case WM_TIMER:
        runState.waitPending = 0;  // any timer of this window ends a timed wait
        return 0;
    case WM_PALETTECHANGED:
        // Answering our own broadcast would realize again, set off another WM_PALETTECHANGED, and
        // loop.
        if (reinterpret_cast<HWND>(wParam) == window) return 0;  // our own change
        return RealizeGradientPalette(window);
    case WM_QUERYNEWPALETTE:
        return RealizeGradientPalette(window);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

ATOM RegisterMainClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(ICON_PROGRAM));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassA(&windowClass);
}

int CreateMainWindow(HINSTANCE instance) {
    runState.instance = instance;
    // The window has no WS_VISIBLE, so it stays hidden for silent, relaunched and No Background
    // runs, yet it still exists to own dialogs and receive the timer.
    runState.mainWindow = CreateWindowExA(0, kMainWindowClass, " ", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX,
                                          0, 0, 640, 480, nullptr, nullptr, instance, nullptr);
    if (!runState.mainWindow) return 0;
    // Without a title of its own the window gets one from the log reader.
    if (runState.windowTitle) SetWindowTextA(runState.mainWindow, runState.windowTitle);
    if (!runState.silent && !runState.relaunched && !runState.noBackground)
        ShowWindow(runState.mainWindow, SW_SHOWMAXIMIZED);
    UpdateWindow(runState.mainWindow);
    return 1;
}

int DrainUntilQuit() {
    MSG message;
    // GetMessageA returns 0 for WM_QUIT and -1 on error; the test against > 0 ends the loop in
    // both cases.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
