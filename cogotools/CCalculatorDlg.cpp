/*
 * Runs a stack calculator dialog: levels of value and unit, with X at index 0, and an entry line
 * for the number being typed. Taps on the painted keys and the keyboard shortcuts end in PressKey,
 * which edits the entry, or commits it with Enter and then runs an operation on the stack;
 * ShowStack redraws the levels afterwards. m_layout, fixed in OnInitDialog, drives painting and
 * hit testing alike. The stack can outlive the dialog through LoadStack and SaveStack, and
 * GetResultText hands X to the caller. Entry and stack methods test for window handles, so they
 * also work on members alone.
 */
#include "cogotools/CCalculatorDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "platform/base/FileIo.h"
#include "platform/base/MessageBox.h"
#include "platform/base/NumberText.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double kCalcRadToDeg = 57.29577951308232;
constexpr double kCalcPi = 3.14159265358979323846;

DialogTemplate MakeCalculatorDlgTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CCalculatorDlg::IDD);
    t.cx = 214;
    t.cy = 170;
    // Placed on the keypad's grid when the dialog is first painted.
    t.AddItem("SysListView32", "", CCalculatorDlg::IdStackList, 2, 14, 120, 40, WS_TABSTOP |
        LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_VSCROLL);
    t.AddItem("Edit", "", CCalculatorDlg::IdEntry, 2, 56, 120, 12, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_RIGHT);
    // The auto check box flips its own mark when clicked; SetShift writes the mark again from
    // m_shift, which is the state the keys obey.
    t.AddItem("Button", "SHIFT", CCalculatorDlg::IdShift, 130, 120, 40, 14, WS_TABSTOP | BS_AUTOCHECKBOX);
    t.AddItem("Button", "OK", CCalculatorDlg::IdOk, 130, 140, 40, 14, WS_TABSTOP | BS_PUSHBUTTON);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeCalculatorDlgTemplate);

// Where each key sits: landscape row and column, portrait row and column,
// the number of columns it spans, its caption and its shifted caption.
struct CalcKeyPlace {
    // Rows and columns count from 1, as CellRect expects. The portrait pair serves both the normal
    // and the full-screen portrait layout, which differ only in row height and offset.
    int landRow, landColumn, portRow, portColumn, span;
    const char* caption;
    // Must differ from the caption only where the key has a shifted function: OnPaint compares the
    // two strings to decide which keys to highlight while shift is on.
    const char* shifted;
};
// Indexed directly by the Key enumerators, so the rows must stay in the enum's order. Cells used
// by the real controls must stay free: in landscape the list takes rows 1 to 3 of columns 1 to 5,
// the entry row 4 of columns 1 to 4, SHIFT and OK columns 7 and 8 of rows 7 and 8. ArrangeControls
// holds the matching portrait cells.
constexpr CalcKeyPlace kCalcKeys[CCalculatorDlg::KeyCount] = {
    { 8, 1, 12, 1, 1, "0", "0" },
    { 7, 1, 11, 1, 1, "1", "1" },
    { 7, 2, 11, 2, 1, "2", "2" },
    { 7, 3, 11, 3, 1, "3", "3" },
    { 6, 1, 10, 1, 1, "4", "4" },
    { 6, 2, 10, 2, 1, "5", "5" },
    { 6, 3, 10, 3, 1, "6", "6" },
    { 5, 1, 9, 1, 1, "7", "7" },
    { 5, 2, 9, 2, 1, "8", "8" },
    { 5, 3, 9, 3, 1, "9", "9" },
    { 8, 2, 12, 2, 1, ".", "." },
    { 8, 3, 12, 3, 1, "<-", "<-" },
    { 5, 4, 9, 4, 1, "/", "/" },
    { 6, 4, 10, 4, 1, "x", "x" },
    { 7, 4, 11, 4, 1, "-", "-" },
    { 8, 4, 12, 4, 1, "+", "+" },
    { 4, 5, 9, 5, 1, "EDIT", "EDIT" },
    { 5, 5, 10, 5, 1, "SWAP", "SWAP" },
    { 6, 5, 11, 5, 1, "CLEAR", "CLEAR" },
    { 7, 5, 12, 5, 1, "DROP", "DROP" },
    { 8, 5, 8, 4, 2, "ENTER", "ENTER" },
    { 7, 6, 7, 1, 1, "EEX", "EEX" },
    { 6, 6, 8, 1, 1, "+/-", "+/-" },
    { 5, 6, 7, 2, 1, "1/X", "PI" },
    { 5, 7, 7, 3, 1, "SQRT", "XRTY" },
    { 6, 7, 7, 4, 1, "X^2", "Y^X" },
    { 5, 8, 5, 4, 1, "LOG", "10^X" },
    { 6, 8, 6, 4, 1, "LN", "e^X" },
    { 4, 6, 6, 1, 1, "SIN", "ASIN" },
    { 4, 7, 6, 2, 1, "COS", "ACOS" },
    { 4, 8, 6, 3, 1, "TAN", "ATAN" },
    { 3, 6, 5, 1, 1, "P>R", "R>P" },
    { 3, 7, 5, 2, 1, "DMS>", ">DMS" },
    { 3, 8, 5, 3, 1, "DMS+", "DMS-" },
    { 1, 6, 2, 5, 1, "METER", "METER" },
    { 1, 7, 3, 5, 1, "FEET", "FEET" },
    { 1, 8, 4, 5, 1, "FTUS", "FTUS" },
    { 2, 6, 5, 5, 1, "DEG", "DEG" },
    { 2, 7, 6, 5, 1, "RAD", "RAD" },
    { 2, 8, 7, 5, 1, "GRAD", "GRAD" },
};

// The range tests here and in CalcIsAngle rely on the enum keeping the distance units together and
// the angle units together. A new unit must go inside its own group.
bool CalcIsDistance(int unit) { return unit >= CCalculatorDlg::UnitMetre && unit <= CCalculatorDlg::UnitFootUs; }
bool CalcIsAngle(int unit) { return unit >= CCalculatorDlg::UnitRadian && unit <= CCalculatorDlg::UnitGon; }

// Brings distances to metres and angles to degrees; metres, degrees and plain numbers pass through
// unchanged. For example 100 gon gives 100 * 0.9 = 90 degrees, and 3937 US survey feet give 1200
// metres.
double CalcToBase(int unit, double value)
{
    switch (unit) {
    case CCalculatorDlg::UnitFoot: return value * 0.3048;
    case CCalculatorDlg::UnitFootUs: return value * (1200.0 / 3937.0);
    case CCalculatorDlg::UnitRadian: return value * kCalcRadToDeg;
    case CCalculatorDlg::UnitGon: return value * (360.0 / 400.0);
    default: return value;
    }
}

// The exact reverse of CalcToBase, so a conversion between two units is one call of each. A unit
// added to one switch needs its case in the other.
double CalcFromBase(int unit, double value)
{
    switch (unit) {
    case CCalculatorDlg::UnitFoot: return value / 0.3048;
    // The divisor is 1200 / 3937 written out, the same factor CalcToBase multiplies by.
    case CCalculatorDlg::UnitFootUs: return value / 0.3048006096012192;
    case CCalculatorDlg::UnitRadian: return value / kCalcRadToDeg;
    case CCalculatorDlg::UnitGon: return value / 0.9;
    default: return value;
    }
}

// The whole part, taking a fraction within rounding of 1 as a whole one.
double CalcWhole(double x)
{
    // Guards against binary fractions: 0.15 * 100 can come out just under 15, and a bare floor
    // would then lose a whole minute. Only a fraction above 0.9999999999 is rounded up.
    const double f = std::floor(x);
    return x - f > 0.9999999999 ? std::ceil(x) : f;
}

// X in radians for the trigonometric keys: a plain number counts as degrees.
double CalcRadians(int unit, double value)
{
    // Radians are returned untouched, which spares them the rounding of a trip through degrees and
    // back.
    if (unit == CCalculatorDlg::UnitRadian)
        return value;
    return CalcToBase(unit, value) / kCalcRadToDeg;
}

double CalcInverse(double x) { return 1.0 / x; }
double CalcSquare(double x) { return x * x; }
double CalcSqrt(double x) { return std::sqrt(x); }
// Zero is answered here with minus infinity, so CheckResult reports an infinite result. A negative
// number gives NaN from the library and is reported as a complex result.
double CalcLog10(double x) { return x == 0.0 ? -HUGE_VAL : std::log10(x); }
double CalcPow10(double x) { return std::pow(10.0, x); }
double CalcLn(double x) { return x == 0.0 ? -HUGE_VAL : std::log(x); }
double CalcExp(double x) { return std::exp(x); }

} // namespace

// The keypad keys are painted, not child windows, so their taps arrive as plain mouse messages.
// Only SHIFT and OK are real buttons with click handlers.
BEGIN_MESSAGE_MAP(CCalculatorDlg, CXGDialog)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
ON_BN_CLICKED(CCalculatorDlg::IdShift, OnShift)
ON_BN_CLICKED(CCalculatorDlg::IdOk, OnOkButton)
END_MESSAGE_MAP()

CCalculatorDlg::CCalculatorDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    // UnitEmpty is what marks a level as unused; the value beside it carries no meaning, and 0.0
    // merely keeps it defined for SaveStack.
    for (int i = 0; i < kLevels; ++i) {
        m_values[i] = 0.0;
        m_units[i] = UnitEmpty;
    }
}

CCalculatorDlg::~CCalculatorDlg() = default;

// Returns 0 for landscape, 2 for full-screen portrait and 1 for normal portrait. Landscape is
// tested first, so full screen makes no difference there, and without an application object the
// answer is 1.
int CCalculatorDlg::Layout() const
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->IsLandscape())
        return 0;
    return app != nullptr && app->IsFullScreen() ? 2 : 1;
}

BOOL CCalculatorDlg::OnInitDialog()
{
    // Taken once per opening: CellRect reads m_layout for painting, hit testing and control
    // placement, so all three agree even if the application's state changes later.
    m_layout = Layout();
    SetCaption(LoadStr(21842, "Calculator"));
    SetButtonLayout(0);
    SetHelpTopic("Calculator_Overview.htm");
    // The base class call comes before the subclassing below, which needs the child controls to
    // exist already.
    CXGDialog::OnInitDialog();
    m_stackList.SubclassDlgItem(IdStackList, this);
    m_entry.SubclassDlgItem(IdEntry, this);
    m_shiftButton.SubclassDlgItem(IdShift, this);
    m_shiftButton.Configure(this, IdShift, 0, "Shift Button Functions", TRUE, TRUE, 13, TRUE);
    m_shiftButton.SetColor(CImageButton::ColorBackNormal, RGB(255, 199, 99), FALSE);
    m_shiftButton.SetColor(CImageButton::ColorBackFocus, RGB(255, 199, 99), FALSE);
    m_okButton.SubclassDlgItem(IdOk, this);
    m_okButton.Configure(this, IdOk, 0, "Close Calculator", FALSE, TRUE, 13, TRUE);
    m_okButton.SetColor(CImageButton::ColorBackNormal, ::GetSysColor(COLOR_BTNFACE), FALSE);
    m_okButton.SetColor(CImageButton::ColorBackFocus, ::GetSysColor(COLOR_BTNFACE), FALSE);
    // The font is a member and is created once; a font object that already holds a handle must not
    // be created again. It has to outlive this method because the controls keep using its handle.
    if (m_entryFont.GetSafeHandle() == nullptr) {
        LOGFONT lf {};
        if (CFont* listFont = m_stackList.GetFont())
            listFont->GetLogFont(&lf);
        // Small enough for 22 characters across the list of the narrow layouts.
        lf.lfHeight = -11;
        // Zero lets Windows pick the width that suits the height. The face is fixed-pitch, which
        // the padding in ShowStack needs to line the values up on the right.
        lf.lfWidth = 0;
        std::strncpy(lf.lfFaceName, "Courier New", sizeof(lf.lfFaceName) - 1);
        m_entryFont.CreateFontIndirect(&lf);
    }
    m_entry.SetFont(&m_entryFont);
    m_stackList.SetFont(&m_entryFont);
    m_stackList.InsertColumn(0, "", LVCFMT_LEFT, 200);
    // Loading comes before ShowStack, so the list opens with the saved levels, and before
    // PushStartValue, which lifts the start value on top of them.
    LoadStack();
    EnableEntry(0);
    ShowStack(1);
    SetShift(0);
    if (!m_startValue.IsEmpty())
        PushStartValue();
    // The controls are placed at the first paint, where OnPaint sees this flag at zero and calls
    // ArrangeControls.
    m_arranged = 0;
    RequestArrange();
    // FALSE tells Windows that the focus is already set: EnableEntry(0) gave it to the list. TRUE
    // would move it to the dialog's default control.
    return FALSE;
}

// Must be called before the dialog opens, because OnInitDialog reads the file through LoadStack.
// With on at zero neither loading nor saving touches the disk. The fallback folder may be empty,
// which means there is no second place to try.
void CCalculatorDlg::SetStackFile(int on, const CString& folder, const CString& fallbackFolder)
{
    m_stackFileOn = on;
    m_stackFolder = folder;
    m_fallbackFolder = fallbackFolder;
}

CString CCalculatorDlg::StackFilePath() const { return PathJoin(m_stackFolder, "CalcStack.bin"); }

CString CCalculatorDlg::GetResultText() const
{
    // Empty text tells the caller there is nothing to take: the dialog was left through Cancel or
    // Escape, or X is empty. Otherwise the text carries its unit, such as "12.5_ft".
    if (m_returnResult != 1 || m_units[0] == UnitEmpty)
        return CString();
    return FormatValue(m_values[0]) + GetUnitSuffix(m_units[0]);
}

// ---- Text ----------------------------------------------------------------

CString CCalculatorDlg::FormatValue(double value)
{
    char buffer[64];
    // Ten significant digits hide binary noise: 0.1 + 0.2 shows as 0.3. Large and tiny values
    // switch to an exponent, so 12345678901 shows as 1.23456789E+10.
    std::snprintf(buffer, sizeof(buffer), "%.*G", 10, value);
    // A result of zero shows no sign, whatever the sum that gave it.
    DropSignOfZero(buffer);
    std::string text = buffer;
    // Zeros may be cut only after a decimal point and without an exponent; otherwise 100 would
    // become 1, and E+10 would become E+1.
    if (text.find('.') != std::string::npos && text.find('E') == std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
    }
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return CString(text.c_str());
}

CString CCalculatorDlg::GetUnitSuffix(int unit)
{
    switch (unit) {
    case UnitMetre: return "_m";
    case UnitFoot: return "_ft";
    case UnitFootUs: return "_ftUS";
    case UnitRadian: return "_r";
    // The degree sign is the single byte B0, the same byte PushStartValue searches for, so both
    // must keep to one encoding.
    case UnitDegree: return "_\xB0";
    case UnitGon: return "_grad";
    default: return CString();
    }
}

// Levels are numbered from 1 as on the screen, while the arrays start at 0; level 1 is X.
CString CCalculatorDlg::LevelText(int level) const
{
    if (m_units[level - 1] == UnitEmpty)
        return CString();
    return FormatValue(m_values[level - 1]) + GetUnitSuffix(m_units[level - 1]);
}

// Brings the list into line with the arrays. Pass 1 once to create the rows; later calls with 0
// only rewrite the text that changed, which avoids flicker. Does nothing while the list has no
// window.
void CCalculatorDlg::ShowStack(int rebuild)
{
    if (m_stackList.GetSafeHwnd() == nullptr)
        return;
    if (rebuild) {
        m_stackList.DeleteAllItems();
        for (int i = 0; i < kLevels; ++i)
            m_stackList.InsertItem(i, "");
    }
    for (int n = 1; n <= kLevels; ++n) {
        char head[8];
        std::snprintf(head, sizeof(head), "%d:", n);
        CString value = LevelText(n);
        std::string text = head;
        std::string fill;
        // Pads between the head and the value to 22 characters: "1:" and "2.5" take 5, so 17
        // non-breaking spaces go between them. A value too long for the row gets no padding and is
        // not cut here.
        while (text.size() + fill.size() + static_cast<size_t>(value.GetLength()) < 22)
            fill += '\xA0';
        text += fill;
        text += static_cast<const char*>(value);
        // Level 1 sits on the bottom row, next to the entry line. Swap turns a row back into a
        // level with the same subtraction.
        const int row = kLevels - n;
        if (m_stackList.GetItemText(row, 0) != CString(text.c_str()))
            m_stackList.SetItemText(row, 0, text.c_str());
        // Clears the selection after each redraw, so a level picked for SWAP is used once and the
        // next SWAP exchanges X and Y again.
        m_stackList.SetItemState(row, 0, LVIS_SELECTED);
    }
    m_stackList.EnsureVisible(kLevels - 1, FALSE);
}

// ---- Entry ---------------------------------------------------------------

CString CCalculatorDlg::GetEntryText() const
{
    if (m_entry.GetSafeHwnd() == nullptr)
        return m_entryText;
    CString text;
    m_entry.GetWindowText(text);
    return text;
}

// Opens or closes the entry line. Closing discards whatever was typed, so a caller that wants the
// number must read it first, as Enter does.
void CCalculatorDlg::EnableEntry(int on)
{
    m_entryActive = on ? 1 : 0;
    // Only closing clears the member text; opening leaves it, and it is already empty from the
    // last closing.
    if (!on)
        m_entryText.Empty();
    if (m_entry.GetSafeHwnd() == nullptr)
        return;
    if (on) {
        m_entry.SetLimitText(20);
        m_entry.EnableWindow(TRUE);
        m_entry.SetFocus();
    } else {
        m_entry.EnableWindow(FALSE);
        m_entry.SetWindowText("");
        // A disabled window cannot keep the keyboard focus, so it moves to the list; keystrokes
        // then still reach the dialog and PreTranslateMessage.
        m_stackList.SetFocus();
    }
}

void CCalculatorDlg::TypeCharacter(char c)
{
    if (!m_entryActive)
        EnableEntry(1);
    const char text[2] = { c, 0 };
    if (m_entry.GetSafeHwnd() == nullptr) {
        // Same limit of 20 characters that EnableEntry sets on the edit control.
        if (m_entryText.GetLength() < 20)
            m_entryText += text;
        return;
    }
    // Goes in at the caret and replaces selected text, just as typing in the control would.
    m_entry.ReplaceSel(text);
}

void CCalculatorDlg::Backspace()
{
    if (!m_entryActive)
        return;
    if (m_entry.GetSafeHwnd() == nullptr) {
        if (!m_entryText.IsEmpty())
            m_entryText = m_entryText.Left(m_entryText.GetLength() - 1);
        return;
    }
    int start = 0;
    int end = 0;
    m_entry.GetSel(start, end);
    // With nothing selected, the character before the caret is selected first, so the one
    // ReplaceSel below serves both cases. At the start of the text there is nothing to delete.
    if (start == end) {
        if (start == 0)
            return;
        m_entry.SetSel(start - 1, start);
    }
    m_entry.ReplaceSel("");
}

void CCalculatorDlg::ChangeSign()
{
    // Without an open entry the key negates X on the stack and keeps its unit; with one it edits
    // only the typed text.
    if (!m_entryActive) {
        if (CheckArguments(1))
            SetX(-m_values[0], m_units[0]);
        return;
    }
    std::string text = static_cast<const char*>(GetEntryText());
    int caret = static_cast<int>(text.size());
    if (m_entry.GetSafeHwnd() != nullptr) {
        int start = 0;
        int end = 0;
        m_entry.GetSel(start, end);
        caret = end;
    }
    // The exponent's sign when an "E" stands before the caret, else the
    // mantissa's.
    size_t place = 0;
    // Only the part before the caret is searched, so in "1E5" with the caret at the end the sign
    // lands at index 2 and gives "1E-5". With the caret before the E, the same text becomes
    // "-1E5".
    const size_t e = text.substr(0, static_cast<size_t>(caret)).find_last_of("Ee");
    if (e != std::string::npos)
        place = e + 1;
    if (place < text.size() && text[place] == '-') {
        text[place] = '+';
    } else if (place < text.size() && text[place] == '+') {
        text[place] = '-';
    } else {
        text.insert(place, 1, '-');
        // An inserted sign shifts the text by one, so the caret moves along with it; replacing one
        // sign by the other leaves the length as it was.
        ++caret;
    }
    if (m_entry.GetSafeHwnd() == nullptr) {
        m_entryText = text.c_str();
        return;
    }
    m_entry.SetWindowText(text.c_str());
    m_entry.SetSel(caret, caret);
}

// ---- Stack ---------------------------------------------------------------

void CCalculatorDlg::Lift()
{
    for (int k = kLevels - 1; k >= 1; --k) {
        m_values[k] = m_values[k - 1];
        m_units[k] = m_units[k - 1];
    }
}

// Removes the level at index from and closes the gap from above. The top level becomes empty, so
// the stack never gains a copy of its last value.
void CCalculatorDlg::DropLevels(int from)
{
    for (int k = from; k < kLevels - 1; ++k) {
        m_values[k] = m_values[k + 1];
        m_units[k] = m_units[k + 1];
    }
    m_values[kLevels - 1] = 0.0;
    m_units[kLevels - 1] = UnitEmpty;
}

void CCalculatorDlg::SetX(double value, int unit)
{
    m_values[0] = value;
    m_units[0] = unit;
}

namespace {

// The whole text read as a number (blanks around it allowed): "5B61626364"
// is no number, not 5.
bool ReadWholeNumber(const char* text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // The first test catches text without any number; the second refuses "inf", "nan" and overflow
    // such as 1E999. Text such as "5E" stops at the E and fails the last check below.
    if (end == text || !std::isfinite(*value))
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0';
}

void ShowNotANumber(CCalculatorDlg* dialog, const std::string& text)
{
    CString message;
    message.Format("'%s' is not a number.", text.c_str());
    dialog->ShowError(message);
}

} // namespace

// Commits the typed number as a new plain X. With no text typed it duplicates X instead, and with
// an empty stack as well it does nothing. Pass 0 when the caller redraws the stack itself, as
// PressKey does before an operation.
void CCalculatorDlg::Enter(int refresh)
{
    const CString typed = GetEntryText();
    if (m_entryActive && !typed.IsEmpty()) {
        double value = 0.0;
        // A typed text that is no number stays in the entry to be mended.
        if (!ReadWholeNumber(typed, &value)) {
            ShowNotANumber(this, static_cast<const char*>(typed));
            return;
        }
        Lift();
        SetX(value, UnitPlain);
    } else if (m_units[0] != UnitEmpty) {
        Lift();
    } else {
        return;
    }
    EnableEntry(0);
    if (refresh)
        ShowStack(0);
}

void CCalculatorDlg::Drop()
{
    // While a number is being typed, DROP cancels the entry and leaves the stack alone; a second
    // press then drops X.
    if (m_entryActive) {
        EnableEntry(0);
        return;
    }
    if (m_units[0] != UnitEmpty)
        DropLevels(0);
}

// Reports missing operands itself, so callers only have to return on 0. Call it before reading a
// level, since an empty level still holds some value.
int CCalculatorDlg::CheckArguments(int count)
{
    for (int i = 0; i < count; ++i) {
        if (m_units[i] == UnitEmpty) {
            ShowError("Too few arguments.");
            return 0;
        }
    }
    return 1;
}

int CCalculatorDlg::CheckResult(double value)
{
    // Covers both infinities. Callers test the result before storing it, so a refused operation
    // leaves its operands on the stack.
    if (std::isinf(value)) {
        ShowError("Infinite Result.");
        return 0;
    }
    if (std::isnan(value)) {
        ShowError("Complex Result.");
        return 0;
    }
    return 1;
}

// Refuses only a mix of distance and angle. The result is written on success alone, so the caller
// must not use it when 0 comes back.
int CCalculatorDlg::ConvertUnits(int fromUnit, double value, int toUnit, double& result)
{
    if ((CalcIsDistance(fromUnit) && CalcIsAngle(toUnit)) || (CalcIsAngle(fromUnit) && CalcIsDistance(toUnit))) {
        ShowError("Inconsistent Units.");
        return 0;
    }
    result = CalcFromBase(toUnit, CalcToBase(fromUnit, value));
    return 1;
}

void CCalculatorDlg::ShowError(const char* text)
{
    PlatformMessageBox(GetSafeHwnd(), LoadStr(0, text), "Calculator Error", MB_ICONERROR | MB_OK);
}

void CCalculatorDlg::SetShift(int on)
{
    m_shift = on ? 1 : 0;
    if (m_shiftButton.GetSafeHwnd() != nullptr)
        m_shiftButton.SetCheck(m_shift ? TRUE : FALSE);
    // With shift on, the OK button shows Cancel, matching what OnOkButton does in that state. The
    // text changes only while a result is to be returned.
    if (m_okButton.GetSafeHwnd() != nullptr && m_returnResult == 1)
        m_okButton.SetWindowText(m_shift ? "Cancel" : "OK");
    // The key captions and colours are drawn in OnPaint from m_shift, so the whole window needs
    // repainting.
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

// ---- DDD.MMSS ------------------------------------------------------------

double CCalculatorDlg::DegreesToDms(double degrees)
{
    const double sign = degrees >= 0.0 ? 1.0 : -1.0;
    const double a = std::fabs(degrees);
    double d = CalcWhole(a);
    double m = CalcWhole((a - d) * 60.0);
    double s = (a - d - m / 60.0) * 3600.0;
    // Seconds that would show as 60 are carried upwards. For 1.99999999 the parts are 1, 59 and
    // about 59.99996; the seconds become 60, the minutes then reach 60, and the answer is 2 rather
    // than 1.596.
    if (s > 59.999)
        s = 60.0;
    if (s >= 60.0) {
        m += 1.0;
        s -= 60.0;
    }
    if (m >= 60.0) {
        d += 1.0;
        m -= 60.0;
    }
    return sign * (d + m / 100.0 + s / 10000.0);
}

// Reverses DegreesToDms: 12.3045 splits into 12, 30 and 45, giving 12 + 30/60 + 45/3600 = 12.5125.
// CalcWhole matters here, since the digits after the point are rarely exact in binary.
double CCalculatorDlg::DmsToDegrees(double dms)
{
    const double sign = dms >= 0.0 ? 1.0 : -1.0;
    const double a = std::fabs(dms);
    const double d = CalcWhole(a);
    const double m = CalcWhole((a - d) * 100.0);
    return sign * (d + m / 60.0 + ((a - d - m / 100.0) * 10000.0) / 3600.0);
}

// ---- Operations ----------------------------------------------------------

void CCalculatorDlg::Unary(double (*function)(double), int check, int unit, int releaseShift)
{
    if (!CheckArguments(1))
        return;
    if (releaseShift)
        SetShift(0);
    const double result = function(m_values[0]);
    if (check && !CheckResult(result))
        return;
    SetX(result, unit);
}

// Takes Y and X and leaves one plain number, whatever units the operands had. The operation is
// named by its key, with KeySquare and KeyRoot standing for their shifted functions.
void CCalculatorDlg::Binary(int op)
{
    if (!CheckArguments(2))
        return;
    const double y = m_values[1];
    const double x = m_values[0];
    double result = 0.0;
    int check = 0;
    switch (op) {
    case KeyAdd: result = y + x; break;
    case KeySubtract: result = y - x; break;
    case KeyMultiply: result = y * x; break;
    case KeyDivide:
        result = y / x;
        check = 1;
        break;
    case KeySquare: // y to the power x
        result = std::pow(y, x);
        check = 1;
        break;
    case KeyRoot: // the x-th root of y
        result = std::pow(y, 1.0 / x);
        check = 1;
        break;
    default: return;
    }
    if (check && !CheckResult(result))
        return;
    // The order matters: dropping first moves Y down into X's place, and SetX then overwrites it,
    // so two operands become one result and the levels above move down by one.
    DropLevels(0);
    SetX(result, UnitPlain);
}

void CCalculatorDlg::TrigKey(int which, int inverse)
{
    if (!CheckArguments(1))
        return;
    SetShift(0);
    const double x = m_values[0];
    double result = 0.0;
    if (inverse) {
        // The inverse functions read X as a bare ratio and answer in degrees. Outside -1 to 1,
        // asin and acos give NaN, reported as a complex result; atan has an answer for any X, so
        // it needs no check.
        result = (which == 0 ? std::asin(x) : which == 1 ? std::acos(x) : std::atan(x)) * kCalcRadToDeg;
        if (which != 2 && !CheckResult(result))
            return;
        SetX(result, UnitDegree);
        return;
    }
    const double r = CalcRadians(m_units[0], x);
    if (which == 0)
        result = std::sin(r);
    else if (which == 1)
        result = std::cos(r);
    else
        result = std::tan(r);
    // Rounding of pi leaves traces where the true answer is zero: the cosine of 90 degrees comes
    // out near 6E-17 and is shown as 0.
    if (which != 2 && std::fabs(result) < 1e-15)
        result = 0.0;
    // For the same reason the tangent of 90 degrees comes out near 1.6E16, not infinite. Raising
    // it to infinity makes CheckResult report it.
    if (which == 2 && std::fabs(result) > 1e15)
        result = HUGE_VAL;
    if (!CheckResult(result))
        return;
    SetX(result, UnitPlain);
}

void CCalculatorDlg::UnitKey(int unit)
{
    if (!CheckArguments(1))
        return;
    // A plain number is only labelled with the unit and keeps its value; a number that already has
    // another unit is converted. So 1 becomes 1_m on the first press of METER, and FEET then turns
    // it into 3.280839895_ft.
    if (m_units[0] == UnitPlain || m_units[0] == unit) {
        m_units[0] = unit;
        return;
    }
    double result = 0.0;
    if (ConvertUnits(m_units[0], m_values[0], unit, result))
        SetX(result, unit);
}

void CCalculatorDlg::DmsKey(int shifted)
{
    if (!CheckArguments(1))
        return;
    SetShift(0);
    if (shifted) {
        // X is brought to degrees first, so radians and gon can be packed too. The result is plain
        // because DDD.MMSS is a notation, not a quantity in degrees.
        SetX(DegreesToDms(CalcToBase(m_units[0], m_values[0])), UnitPlain);
        return;
    }
    if (m_units[0] != UnitPlain) {
        ShowError("Inconsistent Units.");
        return;
    }
    SetX(DmsToDegrees(m_values[0]), UnitDegree);
}

// Adds or subtracts two DDD.MMSS numbers by way of decimal degrees, because minutes and seconds
// carry at 60: 10.3050 + 0.4520 gives 11.1610, where plain addition would give 10.7570.
void CCalculatorDlg::DmsArithmetic(int subtract)
{
    if (!CheckArguments(2))
        return;
    SetShift(0);
    if (m_units[0] != UnitPlain) {
        ShowError("Inconsistent Units.");
        return;
    }
    const double y = DmsToDegrees(m_values[1]);
    const double x = DmsToDegrees(m_values[0]);
    const double result = DegreesToDms(subtract ? y - x : y + x);
    DropLevels(0);
    SetX(result, UnitPlain);
}

void CCalculatorDlg::PolarKey(int shifted)
{
    if (!CheckArguments(2))
        return;
    SetShift(0);
    if (shifted) {
        // Rectangular to polar, with north in Y and east in X. The angle counts from north towards
        // east, hence atan2(east, north): north 3 and east 4 give 5 in Y and 53.13010235 degrees
        // in X. West of north the angle is negative.
        const double north = m_values[1];
        const double east = m_values[0];
        m_values[1] = std::sqrt(east * east + north * north);
        m_units[1] = UnitPlain;
        SetX(std::atan2(east, north) * kCalcRadToDeg, UnitDegree);
        return;
    }
    // Polar to rectangular, with the distance in Y and the angle in X. Both operands are read
    // before either level is overwritten; the north part goes to Y and the east part to X, the
    // places the reverse function reads them from.
    const double angle = CalcRadians(m_units[0], m_values[0]);
    const double r = m_values[1];
    m_values[1] = r * std::cos(angle);
    m_units[1] = UnitPlain;
    SetX(r * std::sin(angle), UnitPlain);
}

void CCalculatorDlg::Swap()
{
    if (m_entryActive)
        return;
    // With one row selected, that level is brought down to X and the levels below it move up.
    // Selecting level 3 of a, b, c, counted from X, gives c, a, b.
    if (m_stackList.GetSafeHwnd() != nullptr && m_stackList.GetSelectedCount() == 1) {
        const int row = m_stackList.GetNextItem(-1, LVNI_SELECTED);
        const int level = kLevels - row;
        // An unsuccessful search returns row -1, which becomes a level above kLevels and is caught
        // here along with empty levels.
        if (level < 1 || level > kLevels || m_units[level - 1] == UnitEmpty)
            return;
        const double value = m_values[level - 1];
        const int unit = m_units[level - 1];
        for (int k = level - 1; k >= 1; --k) {
            m_values[k] = m_values[k - 1];
            m_units[k] = m_units[k - 1];
        }
        SetX(value, unit);
        return;
    }
    if (!CheckArguments(2))
        return;
    std::swap(m_values[0], m_values[1]);
    std::swap(m_units[0], m_units[1]);
}

void CCalculatorDlg::EditX()
{
    if (m_entryActive || m_units[0] == UnitEmpty)
        return;
    // Must be read before DropLevels removes X. Editing works on the shown text, so the number
    // comes back with at most ten significant digits and without its unit.
    const CString text = FormatValue(m_values[0]);
    DropLevels(0);
    EnableEntry(1);
    if (m_entry.GetSafeHwnd() == nullptr) {
        m_entryText = text;
        return;
    }
    m_entry.SetWindowText(text);
    m_entry.SetSel(text.GetLength(), text.GetLength());
}

// The single entry point for taps and keyboard shortcuts. The first switch handles keys that work
// on the entry or arrange the stack and returns; what remains are operations, which want their
// operands on the stack.
void CCalculatorDlg::PressKey(Key key)
{
    if (key >= Key0 && key <= Key9) {
        TypeCharacter(static_cast<char>('0' + (key - Key0)));
        return;
    }
    switch (key) {
    case KeyDot: TypeCharacter('.'); return;
    case KeyEex: TypeCharacter('E'); return;
    case KeyBack: Backspace(); return;
    case KeyChangeSign:
        ChangeSign();
        ShowStack(0);
        return;
    case KeyEnter:
        Enter(1);
        return;
    case KeyDrop:
        Drop();
        ShowStack(0);
        return;
    case KeyEdit:
        EditX();
        ShowStack(0);
        return;
    case KeyClear:
        if (!m_entryActive) {
            for (int i = 0; i < kLevels; ++i) {
                m_values[i] = 0.0;
                m_units[i] = UnitEmpty;
            }
        }
        ShowStack(0);
        return;
    case KeySwap:
        Swap();
        ShowStack(0);
        return;
    default: break;
    }
    // The operations take a number still being typed as their operand.
    if (m_entryActive)
        Enter(0);
    // Kept in a local because the operations turn shift off while they run, and the test after the
    // switch still needs the state at the time of the press.
    const int shifted = m_shift;
    switch (key) {
    case KeyAdd:
    case KeySubtract:
    case KeyMultiply:
    case KeyDivide: Binary(key); break;
    case KeyInverse:
        if (shifted) {
            SetShift(0);
            // PI is pushed as a new X and needs no operand, so it also works on an empty stack.
            Lift();
            SetX(4.0 * std::atan(1.0), UnitPlain);
        } else {
            Unary(&CalcInverse, 1, UnitPlain, 0);
        }
        break;
    case KeySquare:
        if (shifted) {
            SetShift(0);
            Binary(KeySquare);
        } else {
            Unary(&CalcSquare, 1, UnitPlain, 0);
        }
        break;
    case KeyRoot:
        if (shifted) {
            SetShift(0);
            Binary(KeyRoot);
        } else {
            Unary(&CalcSqrt, 1, UnitPlain, 0);
        }
        break;
    case KeyLog: Unary(shifted ? &CalcPow10 : &CalcLog10, 1, UnitPlain, 1); break;
    case KeyLn: Unary(shifted ? &CalcExp : &CalcLn, 1, UnitPlain, 1); break;
    case KeySin: TrigKey(0, shifted); break;
    case KeyCos: TrigKey(1, shifted); break;
    case KeyTan: TrigKey(2, shifted); break;
    case KeyPolarToRect: PolarKey(shifted); break;
    case KeyFromDms: DmsKey(shifted); break;
    case KeyDmsAdd: DmsArithmetic(shifted); break;
    case KeyMeter: UnitKey(UnitMetre); break;
    case KeyFeet: UnitKey(UnitFoot); break;
    case KeyFeetUs: UnitKey(UnitFootUs); break;
    case KeyDeg: UnitKey(UnitDegree); break;
    case KeyRad: UnitKey(UnitRadian); break;
    case KeyGrad: UnitKey(UnitGon); break;
    default: break;
    }
    // These operations may return before releasing shift, for lack of operands for instance.
    // Releasing it again here does no harm when it is already off.
    if (shifted && (key == KeyPolarToRect || key == KeyFromDms || key == KeyDmsAdd || key == KeyInverse
                       || key == KeySquare || key == KeyRoot))
        SetShift(0);
    ShowStack(0);
}

// ---- Start value ---------------------------------------------------------

void CCalculatorDlg::PushStartValue()
{
    const std::string text = static_cast<const char*>(m_startValue);
    // Emptied at once, so the start value is pushed a single time even if the same dialog object
    // is opened again.
    m_startValue.Empty();
    double value = 0.0;
    bool read = false;
    if (text.find('\xB0') == std::string::npos) {
        // Both marks together mean feet and inches, which the application's unit settings know how
        // to parse. Without those settings nothing is read and the stack stays unchanged.
        if (text.find('\'') != std::string::npos && text.find('"') != std::string::npos) {
            CKestrelwickApp* app = GetApp();
            CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
            if (units != nullptr) {
                value = units->ParseDistance(text.c_str(), 0, 0);
                read = value != cogo_no_value && std::isfinite(value);
            }
        } else {
            std::string plain;
            for (char c : text)
                if (c != '+')
                    plain += c;
            char* end = nullptr;
            value = std::strtod(plain.c_str(), &end);
            read = end != plain.c_str() && std::isfinite(value);
            // A number followed by more than blanks is refused, not cut.
            if (read && !ReadWholeNumber(plain.c_str(), &value)) {
                ShowNotANumber(this, text);
                return;
            }
        }
    } else {
        // Rewrites an angle as DDD.MMSS: the degree sign becomes the point, while quote marks,
        // points and compass letters go. N45°30'15"E gives 45.3015, and seconds of 15.5 simply add
        // a digit, 45.30155.
        std::string angle;
        for (char c : text) {
            if (c == '.' || c == '\'' || c == '"')
                continue;
            if (c == '\xB0') {
                angle += '.';
                continue;
            }
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower == 'n' || lower == 's' || lower == 'e' || lower == 'w')
                continue;
            angle += lower;
        }
        char* end = nullptr;
        value = std::strtod(angle.c_str(), &end);
        read = end != angle.c_str() && std::isfinite(value);
    }
    // Text that is no number leaves the stack as it was.
    if (!read)
        return;
    const CString shown = FormatValue(value);
    // The number goes through the entry line, so it takes the same path as a typed one: Enter
    // lifts the stack, stores it as plain and closes the entry. It therefore keeps the ten digits
    // of FormatValue.
    EnableEntry(1);
    if (m_entry.GetSafeHwnd() != nullptr) {
        m_entry.SetWindowText(shown);
        m_entry.SetSel(0, -1);
    } else {
        m_entryText = shown;
    }
    Enter(1);
}

// ---- Stack file ----------------------------------------------------------

void CCalculatorDlg::LoadStack()
{
    if (!m_stackFileOn)
        return;
    std::string content;
    CString path = StackFilePath();
    if (!ReadWholeFile(path, content)) {
        if (m_fallbackFolder.IsEmpty())
            return;
        path = PathJoin(m_fallbackFolder, "CalcStack.bin");
        // A missing file leaves the stack as it is, without a word.
        if (!ReadWholeFile(path, content))
            return;
    }
    // The records are decoded into locals first, so a damaged file cannot leave the stack half
    // replaced.
    double values[kLevels];
    int units[kLevels];
    // The size is checked before any record is read; the loop does not start on a wrong size,
    // which keeps the reads inside the content.
    bool sound = content.size() == static_cast<size_t>(kStackFileSize);
    for (int n = 0; sound && n < kLevels; ++n) {
        const unsigned char* record = reinterpret_cast<const unsigned char*>(content.data()) + 12 * n;
        uint64_t bits = 0;
        // Each record is 12 bytes, low byte first: eight for the double and four for the unit.
        // Building the numbers by shifts makes the file independent of the machine's byte order.
        for (int b = 7; b >= 0; --b)
            bits = (bits << 8) | record[b];
        uint32_t unitBits = 0;
        for (int b = 11; b >= 8; --b)
            unitBits = (unitBits << 8) | record[b];
        std::memcpy(&values[n], &bits, sizeof(double));
        units[n] = static_cast<int32_t>(unitBits);
        // A unit outside the enum or a value that is not finite spoils the whole file. The enum's
        // numbers are part of the file format, so renumbering the units would change the meaning
        // of saved stacks.
        if (units[n] < UnitEmpty || units[n] > UnitGon || !std::isfinite(values[n]))
            sound = false;
    }
    if (!sound) {
        ShowError("The calculator's stack file is damaged; the stack was not loaded.");
        return;
    }
    for (int n = 0; n < kLevels; ++n) {
        m_values[n] = values[n];
        m_units[n] = units[n];
    }
}

// Writes every level, empty ones included, so the file has one fixed size that LoadStack can
// check. The record layout must match the one decoded there.
void CCalculatorDlg::SaveStack()
{
    if (!m_stackFileOn)
        return;
    std::string content(kStackFileSize, '\0');
    for (int n = 0; n < kLevels; ++n) {
        unsigned char* record = reinterpret_cast<unsigned char*>(&content[12 * n]);
        uint64_t bits = 0;
        std::memcpy(&bits, &m_values[n], sizeof(double));
        for (int b = 0; b < 8; ++b)
            record[b] = static_cast<unsigned char>(bits >> (8 * b));
        const uint32_t unitBits = static_cast<uint32_t>(m_units[n]);
        for (int b = 0; b < 4; ++b)
            record[8 + b] = static_cast<unsigned char>(unitBits >> (8 * b));
    }
    const CString path = StackFilePath();
    if (WriteFileAtomic(path, content))
        return;
    // Names the path tried last, so the message at the end speaks of the fallback file when there
    // was one to try.
    CString failed = path;
    // The application folder may be read-only: the data folder takes it.
    if (!m_fallbackFolder.IsEmpty()) {
        failed = PathJoin(m_fallbackFolder, "CalcStack.bin");
        if (WriteFileAtomic(failed, content)) {
            // An older stack left in the application folder would be read
            // first at the next opening, in place of the one just kept.
            DeleteFileAt(path);
            return;
        }
    }
    // Unsaved, the stack would come back at the next opening as the file
    // held it before, with nothing to say it is not the one left: said now.
    ShowError(("The calculator's stack file " + UnsavedFileText(failed)).c_str());
}

// ---- Window --------------------------------------------------------------

CRect CCalculatorDlg::CellRect(int row, int column, int rows, int columns) const
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int stepX = 0;
    int stepY = 0;
    if (m_layout == 0) {
        x = 5 + 39 * (column - 1);
        y = 23 + 27 * (row - 1);
        w = 35;
        h = 23;
        stepX = 39;
        stepY = 27;
    } else {
        const int full = m_layout == 2;
        x = 1 + 48 * (column - 1);
        stepY = full ? 24 : 20;
        // Portrait rows are measured from row 2, so row 1 lies one step higher, at y = 25 in both
        // portrait layouts.
        y = (full ? 49 : 45) + stepY * (row - 2);
        w = 46;
        h = full ? 22 : 18;
        stepX = 48;
    }
    return CRect(x, y, x + w + stepX * (columns - 1), y + h + stepY * (rows - 1));
}

CRect CCalculatorDlg::KeyRect(Key key) const
{
    const CalcKeyPlace& place = kCalcKeys[key];
    if (m_layout == 0)
        return CellRect(place.landRow, place.landColumn, 1, place.span);
    return CellRect(place.portRow, place.portColumn, 1, place.span);
}

// Uses the same rectangles that OnPaint draws, so a tap always means the key seen there. The gaps
// between keys belong to none and give -1.
int CCalculatorDlg::HitTest(CPoint point) const
{
    for (int k = 0; k < KeyCount; ++k)
        if (KeyRect(static_cast<Key>(k)).PtInRect(point))
            return k;
    return -1;
}

void CCalculatorDlg::ArrangeControls()
{
    CRect client;
    GetClientRect(&client);
    ArrangeFrame(client);
    const int portrait = m_layout != 0;
    m_stackList.MoveWindow(CellRect(portrait ? 1 : 1, 1, 3, portrait ? 4 : 5));
    m_entry.MoveWindow(CellRect(4, 1, 1, 4));
    if (portrait) {
        m_shiftButton.MoveWindow(CellRect(8, 2, 1, 2));
        m_okButton.MoveWindow(CellRect(1, 5));
    } else {
        m_shiftButton.MoveWindow(CellRect(7, 7, 1, 2));
        m_okButton.MoveWindow(CellRect(8, 7, 1, 2));
    }
    CRect listArea;
    m_stackList.GetClientRect(&listArea);
    // Set after the list has been moved, because the width comes from its new client area; the
    // single column then fills the list exactly.
    m_stackList.SetColumnWidth(0, listArea.Width());
}

void CCalculatorDlg::OnPaint()
{
    // The flags are cleared before the controls move, so a paint set off by moving them does not
    // arrange everything again.
    if (!m_arranged || m_rearrange) {
        m_arranged = 1;
        m_rearrange = 0;
        ArrangeControls();
    }
    // The base class paints first; the keys are then drawn over its background through a DC for
    // the whole client area.
    CXGDialog::OnPaint();
    CClientDC dc(this);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    dc.SetBkMode(TRANSPARENT);
    for (int k = 0; k < KeyCount; ++k) {
        const CRect r = KeyRect(static_cast<Key>(k));
        // Relies on the digits, the point and backspace standing before KeyDivide in the enum;
        // keys from there on get the bluish operation colour.
        const bool operation = k >= KeyDivide;
        dc.FillSolidRect(&r, m_shift && std::strcmp(kCalcKeys[k].shifted, kCalcKeys[k].caption) != 0
                ? RGB(255, 199, 99)
                : (operation ? RGB(214, 222, 236) : face));
        dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(96, 96, 96));
        CRect text = r;
        dc.SetTextColor(RGB(0, 0, 0));
        const char* caption = m_shift ? kCalcKeys[k].shifted : kCalcKeys[k].caption;
        dc.DrawText(caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void CCalculatorDlg::OnLButtonDown(UINT flags, CPoint point)
{
    const int key = HitTest(point);
    if (key < 0) {
        CXGDialog::OnLButtonDown(flags, point);
        return;
    }
    PressKey(static_cast<Key>(key));
}

// A quick second tap on the same key is a second press, not a double click.
void CCalculatorDlg::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

// Flips m_shift rather than reading the button's mark; SetShift then sets the mark to match.
void CCalculatorDlg::OnShift() { SetShift(m_shift ? 0 : 1); }

void CCalculatorDlg::OnOkButton()
{
    // In the shifted state the button means Cancel: the caller gets no result, yet the stack is
    // still saved. That sets it apart from Escape, which saves nothing.
    if (m_shift) {
        SaveStack();
        m_returnResult = 0;
    } else {
        // A number still being typed is the result: it goes onto the stack
        // before the stack is saved, so the file holds what the caller got.
        if (m_entryActive)
            Enter(1);
        SaveStack();
    }
    CXGDialog::OnOK();
}

// Sees keystrokes before the focused control does. TRUE marks a key as used up, so Return does not
// also press the default button and a digit is not typed twice.
BOOL CCalculatorDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        const UINT vk = static_cast<UINT>(msg->wParam);
        if (vk == VK_RETURN) {
            PressKey(KeyEnter);
            return TRUE;
        }
        // Escape leaves without a result and without saving the stack.
        if (vk == VK_ESCAPE) {
            m_returnResult = 0;
            EndDialog(IDCANCEL);
            return TRUE;
        }
        // These keys are caught only while the entry is closed: the first one opens it through
        // TypeCharacter, and after that the edit control takes digits and the point by itself.
        if (!m_entryActive) {
            if (vk >= '0' && vk <= '9') {
                PressKey(static_cast<Key>(Key0 + (vk - '0')));
                return TRUE;
            }
            if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
                PressKey(static_cast<Key>(Key0 + (vk - VK_NUMPAD0)));
                return TRUE;
            }
            if (vk == VK_DECIMAL || vk == VK_OEM_PERIOD) {
                PressKey(KeyDot);
                return TRUE;
            }
        }
        // The operator keys of the number pad are caught even while a number is being typed, so
        // they compute instead of putting their sign into the entry.
        switch (vk) {
        case VK_MULTIPLY: PressKey(KeyMultiply); return TRUE;
        case VK_ADD: PressKey(KeyAdd); return TRUE;
        case VK_SUBTRACT: PressKey(KeySubtract); return TRUE;
        case VK_DIVIDE: PressKey(KeyDivide); return TRUE;
        default: break;
        }
    }
    return CXGDialog::PreTranslateMessage(msg);
}
