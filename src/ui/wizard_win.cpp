#include "ui/wizard.h"

#include <cstdlib>
#include <cstring>

#include "log/model.h"
#include "base/pump.h"
#include "base/runstate.h"
#include "base/messages.h"
#include "base/text.h"
#include "ui/dialog_ids.h"
#include "ui/pages.h"
#include "ui/progress.h"
#include "ui/progress_paint.h"
#include "ui/side_picture.h"
#include "ui/widen.h"

HBITMAP sidePicture;
RECT progressBar;

namespace {

// The side picture as the wizard shows it: its place at the display's scaling, and the picture
// grown to that size when it differs from the drawn one (null at 96 dpi, where the drawn one serves).
PictureRect sidePictureRect = {SIDE_PICTURE_X, SIDE_PICTURE_Y, SIDE_PICTURE_WIDTH, SIDE_PICTURE_HEIGHT};
HBITMAP scaledSidePicture;
// The title font made smaller for a page title that does not fit its control in the full size;
// null while every title fits.
HFONT fittedTitleFont;

}  // namespace

void LoadWizardPictures() { sidePicture = LoadBitmapA(runState.instance, MAKEINTRESOURCEA(BMP_SIDE_PICTURE)); }

void FreeWizardPictures() {
    if (sidePicture) DeleteObject(sidePicture);
    sidePicture = nullptr;
    if (scaledSidePicture) DeleteObject(scaledSidePicture);
    scaledSidePicture = nullptr;
    if (fittedTitleFont) DeleteObject(fittedTitleFont);
    fittedTitleFont = nullptr;
    if (dialogFont) DeleteObject(dialogFont);
    dialogFont = nullptr;
}

namespace {

// FetchText - a message text through the message lookup, so the settings file can replace it.
void FetchText(int id, char *text, size_t size) { LoadMessageText(runState.instance, id, text, size); }

void SetItemText(int id, int messageId, size_t size) {
    char text[LONG_TEXT_SIZE];
    FetchText(messageId, text, size < sizeof text ? size : sizeof text);
    SetDlgItemTextA(runState.wizardWindow, id, text);
}

// A text with the product title in place of its "%s".
void SetItemTitledText(int id, int messageId) {
    char pattern[LONG_TEXT_SIZE];
    char text[LONG_TEXT_SIZE];
    FetchText(messageId, pattern, sizeof pattern);
    ExpandTitle(text, sizeof text, pattern, logHeader.productTitle ? logHeader.productTitle : "");
    SetDlgItemTextA(runState.wizardWindow, id, text);
}

void SetChoices(int firstLabelId, int secondLabelId, bool firstChecked) {
    HWND dialog = runState.wizardWindow;
    SetItemText(IDC_FIRST_CHOICE, firstLabelId, TEXT_SIZE);
    SetItemText(IDC_SECOND_CHOICE, secondLabelId, TEXT_SIZE);
    SendDlgItemMessageA(dialog, IDC_FIRST_CHOICE, BM_SETCHECK, firstChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    SendDlgItemMessageA(dialog, IDC_SECOND_CHOICE, BM_SETCHECK, firstChecked ? BST_UNCHECKED : BST_CHECKED, 0);
}

// Whether text, wrapped in font at the control's width, stands whole in the control.
bool TitleFits(HDC dc, HFONT font, const char *text, const RECT &client) {
    HGDIOBJ previous = SelectObject(dc, font);
    RECT needed = {0, 0, client.right, 0};
    DrawTextA(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, previous);
    return needed.right <= client.right && needed.bottom <= client.bottom;
}

// The page title in the title font when it fits its control, otherwise in the largest smaller size
// of that font that does, down to the dialog font's size. The title font grows with the display's
// scaling, the dialog only with its own font's measure, which grows by whole units: at 125 % and
// more a title that fits on one line at 100 % would wrap and lose its second line. A settings
// file's longer title gets the same care.
void FitPageTitle(HWND dialog) {
    HWND title = GetDlgItem(dialog, IDC_PAGE_TITLE);
    LOGFONTA logFont;
    if (!runState.titleFont || !GetObjectA(runState.titleFont, sizeof logFont, &logFont)) return;
    char text[LONG_TEXT_SIZE];
    GetWindowTextA(title, text, sizeof text);
    RECT client;
    GetClientRect(title, &client);
    LOGFONTA smallest;
    LONG least = dialogFont && GetObjectA(dialogFont, sizeof smallest, &smallest) ? labs(smallest.lfHeight) : 1;
    HDC dc = GetDC(title);
    HFONT chosen = runState.titleFont;
    bool cellHeight = logFont.lfHeight > 0;
    // Each size down costs one font and one measure; the full size is the usual answer. The
    // smallest size is taken whether it fits or not.
    for (LONG size = labs(logFont.lfHeight) - 1; size >= least && !TitleFits(dc, chosen, text, client); size--) {
        logFont.lfHeight = cellHeight ? size : -size;
        HFONT smaller = CreateFontIndirectA(&logFont);
        if (!smaller) break;  // the last size made stays
        if (chosen != runState.titleFont) DeleteObject(chosen);
        chosen = smaller;
    }
    ReleaseDC(title, dc);
    SendMessageA(title, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
    if (fittedTitleFont && fittedTitleFont != chosen) DeleteObject(fittedTitleFont);
    fittedTitleFont = chosen == runState.titleFont ? nullptr : chosen;
}

// The texts and choices of a page.
void ShowPageTexts(const PageRow &row) {
    const PageTexts &texts = row.texts;
    if (row.choice != PageChoice::none)
        SetChoices(texts.firstChoiceId, texts.secondChoiceId,
                   FirstChoiceChecked(row.page, wizardState.method, runState.rollback));
    if (row.descriptionTitled) SetItemTitledText(IDC_DESCRIPTION, texts.descriptionId);
    else SetItemText(IDC_DESCRIPTION, texts.descriptionId, row.textSize);
    if (texts.secondTextId) SetItemText(IDC_SECOND_TEXT, texts.secondTextId, LONG_TEXT_SIZE);
    SetItemText(IDC_PAGE_TITLE, texts.titleId, row.textSize);
    FitPageTitle(runState.wizardWindow);
}

// Fills the list box with the entries of a list page, widest entry deciding the scroll range.
void FillItemList(const PageRow &row) {
    HWND dialog = runState.wizardWindow;
    HWND list = GetDlgItem(dialog, IDC_ITEM_LIST);
    wizardState.pageEntryCount = PageEntryCountOf(row.page);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    LONG widest = 0;
    // Measured with the dialog's default font, not the list box's.
    HDC dc = GetDC(dialog);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int32_t i = 0; i < wizardState.pageEntryCount; i++) {
        char text[LONG_TEXT_SIZE];
        BuildEntryText(row.page, i, text, sizeof text);
        SIZE extent;
        if (GetTextExtentPointA(dc, text, static_cast<int>(strlen(text)), &extent) && extent.cx > widest)
            widest = extent.cx;
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        const int32_t *selected = EntrySelection(row.page, i);
        if (selected && *selected) SendMessageA(list, LB_SETSEL, TRUE, i);
    }
    ReleaseDC(dialog, dc);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, widest, 0);
    SendMessageA(list, LB_SETTOPINDEX, 0, 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, FALSE);
}

bool IsChecked(int id) {
    return SendDlgItemMessageA(runState.wizardWindow, id, BM_GETCHECK, 0, 0) != 0;
}

// The bar of the progress display lies inside the progress frame, hidden until the display
// begins (and shown then only when the 3-D control library draws it).
void TakeProgressBar(HWND dialog) {
    HWND frame = GetDlgItem(dialog, IDC_PROGRESS_FRAME);
    ShowWindow(frame, SW_HIDE);
    GetWindowRect(frame, &progressBar);
    InflateRect(&progressBar, -1, -1);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&progressBar), 2);
}

// A 32-bit top-down picture of width x height pixels, its rows without gaps.
BITMAPINFO TrueColourInfo(int32_t width, int32_t height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The side picture grown smoothly to width x height, or null when memory or the system refuses:
// the wizard then shows the drawn picture at its own size.
HBITMAP ScaleSidePicture(HDC dc, int32_t width, int32_t height) {
    const size_t drawn = size_t{SIDE_PICTURE_WIDTH} * SIDE_PICTURE_HEIGHT;
    uint32_t *source = static_cast<uint32_t *>(calloc(drawn, sizeof(uint32_t)));
    if (!source) return nullptr;
    BITMAPINFO sourceInfo = TrueColourInfo(SIDE_PICTURE_WIDTH, SIDE_PICTURE_HEIGHT);
    void *bits = nullptr;
    HBITMAP scaled = nullptr;
    // GetDIBits wants the picture selected into no context; the paint selects it only while painting.
    if (GetDIBits(dc, sidePicture, 0, SIDE_PICTURE_HEIGHT, source, &sourceInfo, DIB_RGB_COLORS) == SIDE_PICTURE_HEIGHT) {
        BITMAPINFO targetInfo = TrueColourInfo(width, height);
        scaled = CreateDIBSection(dc, &targetInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (scaled && bits)
            ScalePixelsSmooth(source, SIDE_PICTURE_WIDTH, SIDE_PICTURE_HEIGHT, static_cast<uint32_t *>(bits), width, height);
        else if (scaled)
            DeleteObject(scaled);  // no pixels to fill
        if (!bits) scaled = nullptr;
    }
    free(source);
    return scaled;
}

// The side picture's place at the display's scaling, with the room the dialog leaves it: left of
// the list and the texts, above the separator, a small gap from both.
void PlaceSidePicture(HWND dialog) {
    RECT list = {};
    RECT separator = {};
    GetWindowRect(GetDlgItem(dialog, IDC_ITEM_LIST), &list);
    GetWindowRect(GetDlgItem(dialog, IDC_SEPARATOR), &separator);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&list), 2);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&separator), 2);
    HDC dc = GetDC(dialog);
    int32_t dpi = GetDeviceCaps(dc, LOGPIXELSX);
    int32_t gap = ScaledLength(SIDE_PICTURE_GAP, dpi);
    sidePictureRect = SidePictureRectOf(dpi, list.left - gap, separator.top - gap);
    bool drawnSize = sidePictureRect.width == SIDE_PICTURE_WIDTH && sidePictureRect.height == SIDE_PICTURE_HEIGHT;
    if (!drawnSize && sidePicture && !scaledSidePicture)
        scaledSidePicture = ScaleSidePicture(dc, sidePictureRect.width, sidePictureRect.height);
    ReleaseDC(dialog, dc);
    // Without a grown picture the drawn one stands at its own size in the scaled place.
    if (!drawnSize && !scaledSidePicture) {
        sidePictureRect.width = SIDE_PICTURE_WIDTH;
        sidePictureRect.height = SIDE_PICTURE_HEIGHT;
    }
}

BOOL InitWizard(HWND dialog) {
    WidenDialog(dialog);
    SendDlgItemMessageA(dialog, IDC_PAGE_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(runState.titleFont), FALSE);
    runState.wizardWindow = dialog;  // the text setters below address the wizard through it
    SetItemText(IDC_BACK, MSG_BACK, TEXT_SIZE);
    SetItemText(IDC_CANCEL_BUTTON, MSG_CANCEL, TEXT_SIZE);
    SetItemText(IDC_SELECT_ALL, MSG_SELECT_ALL, TEXT_SIZE);
    SetItemText(IDC_SELECT_NONE, MSG_SELECT_NONE, TEXT_SIZE);
    char caption[TEXT_SIZE] = "";
    if (runState.mainWindow) GetWindowTextA(runState.mainWindow, caption, sizeof caption);
    SetWindowTextA(dialog, caption);
    CentreOnScreen(dialog);
    if (wizardState.page == PAGE_FINISH) {
        ShowWindow(GetDlgItem(dialog, IDC_NEXT), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, IDC_BACK), SW_HIDE);
    }
    ShowPage();
    TakeProgressBar(dialog);
    PlaceSidePicture(dialog);
    return TRUE;
}

// Asks the cancel question; Yes cancels the run and hides the wizard.
void AskCancel(HWND dialog) {
    char question[TEXT_SIZE];
    char caption[TEXT_SIZE];
    FetchText(MSG_CANCEL_QUESTION, question, sizeof question);
    FetchText(MSG_UNINSTALL, caption, sizeof caption);
    if (MessageBoxA(dialog, question, caption, MB_YESNO) != IDYES) return;
    runState.cancelled = 1;
    EndDialog(dialog, IDC_CANCEL_BUTTON);
}

void StepAndShow(bool forward) {
    CollectSelections();
    StepPage(forward);
    ShowPage();
}

// Only button clicks act: the whole wParam is compared, so notifications carry another value.
BOOL WizardCommand(HWND dialog, WPARAM command) {
    switch (command) {
    case IDC_NEXT:
        if (wizardState.page == PAGE_FINISH) runState.finished = 1;
        else StepAndShow(true);
        return FALSE;
    case IDC_BACK:
        StepAndShow(false);
        return FALSE;
    case IDC_CANCEL_BUTTON:
        AskCancel(dialog);
        return TRUE;
    case IDC_SELECT_ALL:
        SendDlgItemMessageA(dialog, IDC_ITEM_LIST, LB_SETSEL, TRUE, -1);
        return FALSE;
    case IDC_SELECT_NONE:
        SendDlgItemMessageA(dialog, IDC_ITEM_LIST, LB_SETSEL, FALSE, -1);
        return FALSE;
    default:
        return FALSE;
    }
}

void PaintSidePicture(HDC dc) {
    HBITMAP picture = scaledSidePicture ? scaledSidePicture : sidePicture;
    if (!picture) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, picture);
    const PictureRect &at = sidePictureRect;
    BitBlt(dc, at.x, at.y, at.width, at.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void PaintWizard(HWND dialog) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    PaintSidePicture(dc);
    if (progressState.progressMode)
        PaintProgress(dc, progressBar, progressState.done, progressState.total, runState.ctl3dRegistered != 0);
    EndPaint(dialog, &paint);
}

}  // namespace

INT_PTR CALLBACK ItemDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return InitWizard(dialog);
    case WM_COMMAND:
        return WizardCommand(dialog, wParam);
    case WM_PAINT:
        PaintWizard(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

void SetControlShown(int id, bool on) {
    HWND control = GetDlgItem(runState.wizardWindow, id);
    EnableWindow(control, on);
    ShowWindow(control, on ? SW_SHOWNORMAL : SW_HIDE);
}

void CollectSelections() {
    const PageRow &row = PageRowOf(wizardState.page);
    switch (row.choice) {
    case PageChoice::method:
        wizardState.method = IsChecked(IDC_FIRST_CHOICE) ? METHOD_AUTOMATIC : METHOD_CUSTOM;
        break;
    case PageChoice::rollback:
        runState.rollback = IsChecked(IDC_FIRST_CHOICE) ? 1 : 0;
        break;
    case PageChoice::none:
        break;
    }
    if (!row.layout.listShown) return;
    for (int32_t i = 0; i < wizardState.pageEntryCount; i++) {
        int32_t *selected = EntrySelection(row.page, i);
        if (!selected) continue;
        *selected = static_cast<int32_t>(SendDlgItemMessageA(runState.wizardWindow, IDC_ITEM_LIST, LB_GETSEL, i, 0));
    }
}

void ShowPage() {
    const PageRow &row = PageRowOf(wizardState.page);
    SetItemText(IDC_NEXT, row.nextButtonId, LONG_TEXT_SIZE);
    const PageLayout &layout = row.layout;
    SetControlShown(IDC_ITEM_LIST, layout.listShown);
    SetControlShown(IDC_SELECT_ALL, layout.listShown);
    SetControlShown(IDC_SELECT_NONE, layout.listShown);
    SetControlShown(IDC_FIRST_CHOICE, layout.choicesShown);
    SetControlShown(IDC_SECOND_CHOICE, layout.choicesShown);
    SetControlShown(IDC_SECOND_TEXT, layout.secondTextShown);
    ShowPageTexts(row);
    EnableWindow(GetDlgItem(runState.wizardWindow, IDC_BACK), layout.backEnabled);
    if (layout.listShown) FillItemList(row);
    SetFocus(GetDlgItem(runState.wizardWindow, IDC_NEXT));
}

// The wizard runs until the user finishes or cancels.
static bool WizardRunning() { return !runState.cancelled && !runState.finished; }

// The wizard's keyboard messages (tab, default button, mnemonics) go to the dialog.
static bool WizardDialogMessage(MSG *message) { return IsDialogMessageA(runState.wizardWindow, message) != 0; }

void RunWizardLoop() { PumpMessagesWhile(WizardRunning, WizardDialogMessage); }

void RunWizard(bool automaticStart) {
    if (automaticStart) {
        wizardState.method = METHOD_AUTOMATIC;
        wizardState.page = PAGE_FINISH;
    }
    if (runState.silent) return;
    EnableWindow(runState.mainWindow, FALSE);  // stays disabled for the rest of the run
    runState.wizardWindow =
        CreateDialogParamA(runState.instance, MAKEINTRESOURCEA(DLG_WIZARD), runState.mainWindow, ItemDlg, 0);
    if (automaticStart) return;
    // Without a wizard the user cannot choose: never go on to uninstall on their behalf.
    if (!runState.wizardWindow) {
        runState.cancelled = 1;
        return;
    }
    RunWizardLoop();
}
