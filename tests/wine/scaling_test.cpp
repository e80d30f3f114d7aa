// The program at the display's scalings of 100, 125, 150 and 200 % (96, 120, 144 and 192 pixels per
// inch): the wizard's pages, the progress display and the shared-file prompt, each measured against
// its frame and saved as a screenshot (scaling_<dpi>_<what>.bmp). The side picture fills the room
// left of the list in its own proportions, smoothly grown; every text fits its control in the font
// the program gives it; no control leaves its dialog.
//
// Wine takes the scaling from HKEY_CURRENT_USER\Control Panel\Desktop "LogPixels" when a program
// starts: each test sets it for the programs it starts and puts it back at its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "product.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

const char kWizardCaption[] = "Uninstall Korvel App";
const char kFixtureCaption[] = "Korvel Demo App Uninstall";
const char kDesktopKey[] = "Control Panel\\Desktop";

// The display's scaling for programs started while it lives; the value before is put back after.
class DisplayScaling {
public:
    explicit DisplayScaling(DWORD dpi) {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                            &key_, nullptr) != ERROR_SUCCESS)
            return;
        DWORD type = 0, size = sizeof before_;
        had_ = RegQueryValueExA(key_, "LogPixels", nullptr, &type, reinterpret_cast<BYTE *>(&before_), &size) ==
                   ERROR_SUCCESS && type == REG_DWORD;
        set_ = Write(dpi);
    }
    ~DisplayScaling() {
        if (!key_) return;
        if (had_) Write(before_);
        else RegDeleteValueA(key_, "LogPixels");
        RegCloseKey(key_);
    }
    DisplayScaling(const DisplayScaling &) = delete;
    DisplayScaling &operator=(const DisplayScaling &) = delete;
    bool Set() const { return set_; }

private:
    bool Write(DWORD dpi) const {
        return RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&dpi), sizeof dpi) ==
               ERROR_SUCCESS;
    }
    HKEY key_ = nullptr;
    DWORD before_ = 0;
    bool had_ = false;
    bool set_ = false;
};

int Scaled(int length, int dpi) { return MulDiv(length, dpi, 96); }

// A control's rectangle in its dialog's client pixels.
RECT ControlRect(HWND dialog, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

std::string Describe(const RECT &r) {
    std::ostringstream out;
    out << r.left << "," << r.top << " " << r.right - r.left << " x " << r.bottom - r.top;
    return out.str();
}

// The font the program gives its controls, made as it makes it at dpi: the dialog's font (8 points,
// light). The title's font (16 points, bold italic) is made by ExpectTitleFits.
struct ProgramFonts {
    HFONT dialog = nullptr;
    explicit ProgramFonts(int dpi) {
        dialog = CreateFontA(-MulDiv(8, dpi, 72), 0, 0, 0, 300, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "MS Sans Serif");
    }
    ~ProgramFonts() { DeleteObject(dialog); }
    ProgramFonts(const ProgramFonts &) = delete;
    ProgramFonts &operator=(const ProgramFonts &) = delete;
};

// How a control shows its text: a wrapped static, a one-line push button, or a radio button whose
// text stands beside its circle.
enum class TextKind { wrapped, button, choice };

struct TextControl {
    int id;
    TextKind kind;
    bool titleFont;
};

// The extent of text in font, wrapped at width for a wrapped static, on one line otherwise.
SIZE TextExtent(HFONT font, const std::string &text, TextKind kind, int width) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT rect = {0, 0, width, 0};
    UINT format = DT_CALCRECT | (kind == TextKind::wrapped ? DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX : DT_SINGLELINE);
    DrawTextA(dc, text.c_str(), -1, &rect, format);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The rows from the first to the last with dark ink among width x height pixels (0x00RRGGBB),
// each pixel read through at(x, y).
template <typename At> int InkHeight(int width, int height, At at) {
    int first = -1, last = -1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint32_t c = at(x, y);
            if ((c >> 16 & 0xFF) < 96 && (c >> 8 & 0xFF) < 96 && (c & 0xFF) < 96) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

// The height of the ink of text drawn black on white in font, wrapped at width.
int RenderedInkHeight(HFONT font, const std::string &text, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        DeleteDC(dc);
        return -1;
    }
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    HGDIOBJ previousFont = SelectObject(dc, font);
    RECT rect = {0, 0, width, height};
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &rect, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    const uint32_t *pixels = static_cast<const uint32_t *>(bits);
    int ink = InkHeight(width, height, [&](int x, int y) { return pixels[y * width + x]; });
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

// The page title: the program shows it in the title font, or, where it would not fit, in the
// largest smaller size that fits; the title must not shrink below three quarters of its size, and
// the title on the screen must be that text in that size (its ink as high), not a cut larger one.
void ExpectTitleFits(HWND dialog, int dpi, const std::string &where) {
    std::string text = ItemText(dialog, IDC_PAGE_TITLE);
    RECT box = ControlRect(dialog, IDC_PAGE_TITLE);
    int width = box.right - box.left, height = box.bottom - box.top;
    int full = MulDiv(16, dpi, 72), fitted = full;
    for (; fitted > MulDiv(8, dpi, 72); fitted--) {
        HFONT font = CreateFontA(-fitted, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                 FF_ROMAN | DEFAULT_PITCH, "Times New Roman");
        SIZE need = TextExtent(font, text, TextKind::wrapped, width);
        DeleteObject(font);
        if (need.cx <= width && need.cy <= height) break;
    }
    std::cout << where << ": title \"" << text << "\" in " << fitted << " of " << full << " pixels\n";
    EXPECT_GE(fitted * 4, full * 3) << where << ": the title shrinks to " << fitted << " of " << full << " pixels";
    HFONT font = CreateFontA(-fitted, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                             FF_ROMAN | DEFAULT_PITCH, "Times New Roman");
    int expected = RenderedInkHeight(font, text, width, height);
    DeleteObject(font);
    POINT origin = {box.left, box.top};
    ClientToScreen(dialog, &origin);
    Picture shot = CaptureScreen();
    int seen = InkHeight(width, height, [&](int x, int y) {
        Rgb c = shot.At(origin.x + x, origin.y + y);
        return uint32_t(c.r) << 16 | c.g << 8 | c.b;
    });
    EXPECT_NEAR(seen, expected, 2) << where << ": the title's ink is " << seen << " pixels high, in " << fitted
                                   << " pixels it would be " << expected;
}

// Every shown control with a text: the whole text fits the control in the program's font.
void ExpectTextsFit(HWND dialog, const std::vector<TextControl> &controls, int dpi, const std::string &where) {
    ProgramFonts fonts(dpi);
    int circle = Scaled(16, dpi);  // a radio button's circle and the gap after it
    int edge = Scaled(3, dpi);     // a push button's border on each side
    for (const TextControl &c : controls) {
        if (!ItemShown(dialog, c.id)) continue;
        if (c.titleFont) {
            ExpectTitleFits(dialog, dpi, where);
            continue;
        }
        std::string text = ItemText(dialog, c.id);
        if (text.empty()) continue;
        RECT box = ControlRect(dialog, c.id);
        int width = box.right - box.left, height = box.bottom - box.top;
        int room = c.kind == TextKind::wrapped ? width : width - (c.kind == TextKind::choice ? circle : 2 * edge);
        SIZE need = TextExtent(fonts.dialog, text, c.kind, room);
        int heightRoom = c.kind == TextKind::button ? height - 2 * edge : height;
        EXPECT_LE(need.cx, room) << where << ": control " << c.id << " \"" << text << "\" is cut at its side ("
                                 << Describe(box) << ")";
        EXPECT_LE(need.cy, heightRoom) << where << ": control " << c.id << " \"" << text
                                       << "\" is cut at its bottom: needs " << need.cy << " of " << heightRoom;
    }
}

// No control reaches out of the dialog's client area.
void ExpectControlsInside(HWND dialog, const std::string &where) {
    RECT client = {};
    GetClientRect(dialog, &client);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT rect = ControlRect(dialog, GetDlgCtrlID(child));
        EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right && rect.bottom <= client.bottom)
            << where << ": control " << GetDlgCtrlID(child) << " at " << Describe(rect) << " leaves the client area "
            << Describe(client);
    }
}

// The side picture as it shows in a screenshot of the dialog: the box of every pixel that is not
// the dialog's face colour, left of the list and above the separator (its frame).
struct SidePictureSeen {
    RECT box = {0, 0, 0, 0};
    RECT frame = {0, 0, 0, 0};
    size_t colours = 0;
};

SidePictureSeen MeasureSidePicture(HWND dialog, const Picture &shot) {
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    int dx = origin.x - shot.left, dy = origin.y - shot.top;
    SidePictureSeen seen;
    seen.frame = {0, 0, ControlRect(dialog, IDC_ITEM_LIST).left, ControlRect(dialog, IDC_SEPARATOR).top};
    Rgb face = shot.At(dx + 1, dy + 1);
    RECT box = {seen.frame.right, seen.frame.bottom, 0, 0};
    std::set<uint32_t> colours;
    for (int y = 0; y < seen.frame.bottom; y++)
        for (int x = 0; x < seen.frame.right; x++) {
            Rgb c = shot.At(dx + x, dy + y);
            if (c == face) continue;
            colours.insert(uint32_t(c.r) << 16 | c.g << 8 | c.b);
            box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                   std::max<LONG>(box.bottom, y + 1)};
        }
    seen.box = box;
    seen.colours = colours.size();
    return seen;
}

// The picture inside its frame, filling most of it, in its drawn proportions (122 x 262), and
// grown smoothly wherever it is grown (more colours than the 16 it is drawn with).
void ExpectSidePictureFills(HWND dialog, int dpi, const std::string &where) {
    Picture shot = CaptureWindow(dialog);
    SidePictureSeen seen = MeasureSidePicture(dialog, shot);
    const RECT &b = seen.box, &f = seen.frame;
    int width = b.right - b.left, height = b.bottom - b.top;
    ::testing::Test::RecordProperty(where + " picture", Describe(b) + " in " + Describe(f));
    std::cout << where << ": side picture " << Describe(b) << " in its frame " << Describe(f) << ", "
              << seen.colours << " colours\n";
    ASSERT_GT(width, 0) << where << ": no side picture";
    EXPECT_LT(b.right, f.right) << where << ": the picture reaches the list";
    EXPECT_LT(b.bottom, f.bottom) << where << ": the picture reaches the separator";
    double filled = double(width) * height / (double(f.right - f.left) * (f.bottom - f.top));
    EXPECT_GE(filled, 0.6) << where << ": the picture " << Describe(b) << " fills too little of its frame "
                           << Describe(f);
    EXPECT_NEAR(double(height) / width, 262.0 / 122, 0.05) << where << ": proportions " << width << " x " << height;
    if (dpi == 96) EXPECT_EQ(width, 122) << where << ": at 96 dpi the picture is shown as drawn";
    else EXPECT_GT(seen.colours, 16u) << where << ": grown by repeating pixels, not smoothly";
}

const std::vector<TextControl> kWizardTexts = {
    {IDC_PAGE_TITLE, TextKind::wrapped, true},  {IDC_DESCRIPTION, TextKind::wrapped, false},
    {IDC_SECOND_TEXT, TextKind::wrapped, false}, {IDC_FIRST_CHOICE, TextKind::choice, false},
    {IDC_SECOND_CHOICE, TextKind::choice, false}, {IDC_NEXT, TextKind::button, false},
    {IDC_BACK, TextKind::button, false},          {IDC_CANCEL_BUTTON, TextKind::button, false},
    {IDC_SELECT_ALL, TextKind::button, false},    {IDC_SELECT_NONE, TextKind::button, false},
};

const std::vector<TextControl> kPromptTexts = {
    {IDC_DESCRIPTION, TextKind::wrapped, false},
    {IDC_NEXT, TextKind::button, false},
    {IDC_SHARED_YES, TextKind::button, false},
    {IDC_SHARED_NO, TextKind::button, false},
};

// One page of a dialog at a scaling: measured and saved.
void CheckPage(Process &process, HWND dialog, int dpi, const std::string &page, const std::vector<TextControl> &texts,
               bool sidePicture) {
    ASSERT_TRUE(process.WaitIdle());
    std::string where = std::to_string(dpi) + " dpi, " + page;
    EXPECT_FALSE(CaptureWindow(dialog).Save("scaling_" + std::to_string(dpi) + "_" + page).empty());
    ExpectControlsInside(dialog, where);
    ExpectTextsFit(dialog, texts, dpi, where);
    if (sidePicture) ExpectSidePictureFills(dialog, dpi, where);
}

// The background window behind the wizard: maximised over the whole screen, its gradient running
// from the first band's blue at the top to the last band's black at the bottom.
void ExpectGradientBehind(Process &process, int dpi) {
    HWND background = nullptr;
    for (HWND window : TopLevelWindows(process.Id()))
        if (ClassOf(window) == "QXRVUninstall") background = window;
    ASSERT_NE(background, nullptr) << dpi << " dpi: no background window";
    ASSERT_TRUE(process.WaitIdle());
    RECT client = {};
    GetClientRect(background, &client);
    POINT top = {2, 1}, bottom = {2, client.bottom - 2};
    ClientToScreen(background, &top);
    ClientToScreen(background, &bottom);
    Picture shot = CaptureScreen();
    EXPECT_FALSE(shot.Save("scaling_" + std::to_string(dpi) + "_background").empty());
    EXPECT_GE(client.bottom, GetSystemMetrics(SM_CYSCREEN) * 3 / 4) << dpi << " dpi: the gradient covers "
                                                                       << client.bottom << " rows";
    EXPECT_EQ(shot.At(top.x, top.y), (Rgb{0, 0, 255})) << dpi << " dpi: the first band";
    EXPECT_EQ(shot.At(bottom.x, bottom.y), (Rgb{0, 0, 0})) << dpi << " dpi: the last band";
}

class Scaling : public ::testing::TestWithParam<int> {};

// The wizard's four kinds of page at the scaling.
TEST_P(Scaling, WizardPagesFitAndThePictureFillsItsFrame) {
    const int dpi = GetParam();
    DisplayScaling scaling(dpi);
    ASSERT_TRUE(scaling.Set());
    Sandbox box;
    ProductInstall install(box.Path("INSTALL.LOG"), "Korvel App Installation");
    box.Write("APP.EXE", "old program");
    ASSERT_TRUE(install.CopyFile(box.Path("APP.EXE"), "program", box.Path("APP.BAK")));
    ASSERT_TRUE(install.CopyFile(box.Path("README.TXT"), "read me"));
    ASSERT_TRUE(install.Save());
    Process process;
    std::string exe = box.AddProgram();
    ASSERT_TRUE(process.Start(exe, install.LogPath(), box.Dir()));
    HWND wizard = WaitForWindow(process.Id(), "#32770", kWizardCaption);
    ASSERT_NE(wizard, nullptr);

    ExpectGradientBehind(process, dpi);
    CheckPage(process, wizard, dpi, "method", kWizardTexts, true);
    ASSERT_TRUE(Click(wizard, IDC_SECOND_CHOICE));
    ASSERT_TRUE(Click(wizard, IDC_NEXT));
    ASSERT_TRUE(ItemShown(wizard, IDC_ITEM_LIST));
    CheckPage(process, wizard, dpi, "list", kWizardTexts, true);
    ASSERT_TRUE(Click(wizard, IDC_BACK));
    ASSERT_TRUE(Click(wizard, IDC_FIRST_CHOICE));
    ASSERT_TRUE(Click(wizard, IDC_NEXT));
    ASSERT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(64)) << "the rollback page";
    CheckPage(process, wizard, dpi, "rollback", kWizardTexts, true);
    ASSERT_TRUE(Click(wizard, IDC_NEXT));
    ASSERT_EQ(ItemText(wizard, IDC_PAGE_TITLE), Msg(19)) << "the finish page";
    CheckPage(process, wizard, dpi, "finish", kWizardTexts, true);
    EXPECT_TRUE(CancelAndConfirm(wizard, process.Id()));
    DWORD code = 0;
    EXPECT_TRUE(process.WaitExit(kWaitMs, &code));
}

// The progress display mid-run and the shared-file prompt over it, at the scaling (the fixture runs
// the program's own display and prompt).
TEST_P(Scaling, ProgressDisplayAndPromptFit) {
    const int dpi = GetParam();
    DisplayScaling scaling(dpi);
    ASSERT_TRUE(scaling.Set());
    Sandbox box;
    SharedCounters counters;
    std::vector<std::string> paths = {box.Path("A.DLL"), box.Path("B.DLL"), box.Path("C.DLL")};
    counters.SetNumber(paths[1], REG_DWORD, 1);
    Process process;
    std::string tail = box.Path("results.txt") + " /PAUSE 2 " + box.Path("go");
    for (const std::string &path : paths) tail += " " + path;
    ASSERT_TRUE(process.Start(WindowsPath(KU_PROGRESS_RUN_FILE), tail, box.Dir()));
    HWND wizard = WaitForWindow(process.Id(), "#32770", kFixtureCaption);
    ASSERT_NE(wizard, nullptr);

    HWND prompt = WaitForSharedPrompt(process.Id());
    ASSERT_NE(prompt, nullptr);
    CheckPage(process, prompt, dpi, "shared_prompt", kPromptTexts, false);
    EXPECT_TRUE(AnswerSharedPrompt(prompt, paths[1], IDC_SHARED_NO));

    // Two of three done, the run paused.
    ASSERT_TRUE(WaitUntil([&] { return Lines(ReadTextFile(box.Path("results.txt"))).size() >= 3; }));
    CheckPage(process, wizard, dpi, "progress", {{IDC_DESCRIPTION, TextKind::wrapped, false}}, true);
    // The bar: inside its frame, which stands inside the dialog, with a block drawn.
    RECT frame = ControlRect(wizard, IDC_PROGRESS_FRAME);
    Picture shot = CaptureWindow(wizard);
    POINT origin = {0, 0};
    ClientToScreen(wizard, &origin);
    int blockPixels = 0;
    for (int x = frame.left; x < frame.right; x++)
        if (shot.At(origin.x - shot.left + x, origin.y - shot.top + (frame.top + frame.bottom) / 2) == Rgb{0, 0, 127})
            blockPixels++;
    EXPECT_GT(blockPixels, (frame.right - frame.left) / 2) << dpi << " dpi: two of three done show too few blocks";
    ASSERT_TRUE(box.Write("go", "go"));
    DWORD code = 1;
    EXPECT_TRUE(process.WaitExit(kWaitMs, &code));
}

INSTANTIATE_TEST_SUITE_P(Dpi, Scaling, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int> &info) { return std::to_string(info.param); });

}  // namespace
