/*
 * Moves values between a dialog's controls and variables, in the direction set by
 * m_bSaveAndValidate, and checks what the user entered. The DDX_ functions find their control
 * through PrepareCtrl or PrepareEditCtrl, which also record it as the last control; if there is no
 * such control, the variable is left alone. The DDV_ functions take no control id and rely on that
 * record, so a DDV_ call has to come straight after the DDX_ call for the same control. Bad input
 * leads to Complain and then Fail, whose exception skips the rest of the exchange; variables
 * stored before it keep their new values.
 */
#include "platform/win/DataExchange.h"

#include "platform/base/NumberText.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate)
    , m_pDlgWnd(dialog)
{
}

HWND CDataExchange::PrepareCtrl(int id)
{
    // A missing control, or no dialog at all, gives null. The null is recorded too, so a later
    // Fail can't put the focus on a control from an earlier call.
    HWND hwnd = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    m_hWndLastControl = hwnd;
    m_bEditLastControl = FALSE;
    return hwnd;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND hwnd = PrepareCtrl(id);
    // Has to come after PrepareCtrl, which resets the flag to FALSE.
    m_bEditLastControl = TRUE;
    return hwnd;
}

void CDataExchange::Fail()
{
    // Focus moves only when saving, since only then is there user input to correct.
    if (m_bSaveAndValidate && m_hWndLastControl != nullptr) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so typing replaces the bad entry.
        if (m_bEditLastControl)
            ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw CUserException();
}

namespace {

CString TextOf(HWND hwnd)
{
    CString text;
    // The length excludes the terminating null, hence n + 1 for both the buffer and the copy.
    int n = ::GetWindowTextLength(hwnd);
    ::GetWindowText(hwnd, text.GetBuffer(n + 1), n + 1);
    // Sets the string's length again from the terminator after the direct write into its buffer.
    text.ReleaseBuffer();
    return text;
}

// Sets the text only when it differs (no needless EN_CHANGE or flicker).
void SetTextIfChanged(HWND hwnd, const char* text)
{
    if (TextOf(hwnd) != CString(text))
        ::SetWindowText(hwnd, text);
}

void Complain(const char* text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An integer with optional blanks around it and an optional sign (no sign
// when unsigned); false on anything else or on overflow.
bool ParseInteger(const CString& text, bool isSigned, long long minValue, long long maxValue, long long* out)
{
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    if (!isSigned && *p == '-')
        return false;
    // strtoll would skip further kinds of white space by itself; requiring a sign or digit here
    // keeps the accepted blanks to those of IsSpace. Empty or blank text stops here too.
    if (*p != '-' && *p != '+' && (*p < '0' || *p > '9'))
        return false;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    // end == p catches a sign with no digits after it, such as "-".
    if (end == p || errno == ERANGE)
        return false;
    while (IsSpace(*end))
        ++end;
    // Trailing text such as "12x" fails, and so does a number too big for the target type: 40000
    // parses, but is above the 32767 passed for a short.
    if (*end != '\0' || v < minValue || v > maxValue)
        return false;
    *out = v;
    return true;
}

bool ParseReal(const CString& text, double* out)
{
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    // Blank text is an error, not zero.
    if (*p == '\0')
        return false;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p)
        return false;
    while (IsSpace(*end))
        ++end;
    if (*end != '\0')
        return false;
    *out = v;
    return true;
}

// Shared by the integer overloads of DDX_Text. The limits must fit T, because they are what makes
// the narrowing cast after parsing lossless. The format must match isSigned: %lld for signed, %llu
// for unsigned.
template <typename T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, bool isSigned, long long minValue,
    long long maxValue, const char* format, const char* complaint)
{
    HWND hwnd = dx->PrepareEditCtrl(id);
    if (hwnd == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseInteger(TextOf(hwnd), isSigned, minValue, maxValue, &v)) {
            Complain(complaint);
            // Fail throws, so the variable keeps its old value when the text is rejected.
            dx->Fail();
        }
        value = static_cast<T>(v);
    } else {
        // The longest 64-bit value takes 20 characters with its sign, so 32 is enough.
        char buf[32];
        if (isSigned)
            std::snprintf(buf, sizeof buf, format, static_cast<long long>(value));
        else
            std::snprintf(buf, sizeof buf, format, static_cast<unsigned long long>(value));
        SetTextIfChanged(hwnd, buf);
    }
}

void ExchangeReal(CDataExchange* dx, int id, double& value, int digits)
{
    HWND hwnd = dx->PrepareEditCtrl(id);
    if (hwnd == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseReal(TextOf(hwnd), &v)) {
            Complain("Please enter a number.");
            dx->Fail();
        }
        value = v;
    } else {
        char buf[64];
        // %g limits the significant digits and drops trailing zeros: with 15 digits, 0.1 + 0.2 is
        // shown as 0.3.
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        DropSignOfZero(buf);
        SetTextIfChanged(hwnd, buf);
    }
}

bool IsComboWithEdit(HWND hwnd)
{
    // The low two bits of the style hold the combo box kind. The drop-down list is the one kind
    // with no edit field, so its text has to come from the selected item.
    return (::GetWindowLong(hwnd, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST;
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND hwnd = dx->PrepareEditCtrl(id);
    if (hwnd == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = TextOf(hwnd);
    else
        SetTextIfChanged(hwnd, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    ExchangeInteger(dx, id, value, true, INT_MIN, INT_MAX, "%lld", "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    ExchangeInteger(dx, id, value, false, 0, UINT_MAX, "%llu", "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    ExchangeInteger(dx, id, value, true, LONG_MIN, LONG_MAX, "%lld", "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, short& value)
{
    ExchangeInteger(dx, id, value, true, SHRT_MIN, SHRT_MAX, "%lld", "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, BYTE& value)
{
    ExchangeInteger(dx, id, value, false, 0, 255, "%llu", "Please enter an integer between 0 and 255.");
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    ExchangeReal(dx, id, value, DBL_DIG);
}

void DDX_Text(CDataExchange* dx, int id, float& value)
{
    // Goes through a double to share ExchangeReal. On loading, or with no control, v comes back
    // unchanged and the cast restores the same float; on bad input the exception leaves before the
    // assignment. FLT_DIG hides the conversion's extra digits: 0.1f shows as 0.1, not
    // 0.100000001490116.
    double v = value;
    ExchangeReal(dx, id, v, FLT_DIG);
    value = static_cast<float>(v);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(hwnd, BM_GETCHECK, 0, 0));
    } else {
        // Button states are 0 unchecked, 1 checked and 2 indeterminate. Anything else, say 5,
        // becomes 0 in the caller's variable as well as in the control.
        if (value < 0 || value > 2)
            value = 0;
        ::SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// `id` is the first radio button of its group; value is the index of the
// checked one (-1: none).
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    // Stays -1 if the loop finds no checked button.
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // The test is at the end because the first button normally carries WS_GROUP itself; the next
    // control with that style starts another group and ends the loop.
    do {
        // Other controls inside the group are passed over without being counted: for radio, label,
        // checked radio, the value is 1.
        if (::SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (dx->m_bSaveAndValidate) {
                if (::SendMessage(hwnd, BM_GETCHECK, 0, 0) != 0)
                    value = index;
            } else {
                ::SendMessage(hwnd, BM_SETCHECK, index == value, 0);
            }
            ++index;
        }
        hwnd = ::GetWindow(hwnd, GW_HWNDNEXT);
    } while (hwnd != nullptr && !(::GetWindowLong(hwnd, GWL_STYLE) & WS_GROUP));
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    // With no selection the control answers CB_ERR, which is -1; loading -1 clears the selection.
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(hwnd, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        if (IsComboWithEdit(hwnd)) {
            value = TextOf(hwnd);
            return;
        }
        int i = static_cast<int>(::SendMessage(hwnd, CB_GETCURSEL, 0, 0));
        // Emptied first, so that no selection gives an empty string.
        value.Empty();
        if (i >= 0) {
            int n = static_cast<int>(::SendMessage(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
            ::SendMessage(
                hwnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value.GetBuffer(n + 1)));
            value.ReleaseBuffer();
        }
        return;
    }
    // CB_SELECTSTRING takes the first item that begins with the value, ignoring case: "Red" can
    // select "Redwood" if that comes first. With no match, the value is put in as the window text.
    if (::SendMessage(hwnd, CB_SELECTSTRING, static_cast<WPARAM>(-1),
            reinterpret_cast<LPARAM>(static_cast<const char*>(value)))
        == CB_ERR)
        SetTextIfChanged(hwnd, value);
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value)
{
    // Exact matching matters only for loading; saving reads the text the same way as DDX_CBString.
    if (dx->m_bSaveAndValidate) {
        DDX_CBString(dx, id, value);
        return;
    }
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    // Compares the whole item, still ignoring case; -1 starts the search at the first item.
    LRESULT i = ::SendMessage(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
        reinterpret_cast<LPARAM>(static_cast<const char*>(value)));
    if (i == CB_ERR)
        SetTextIfChanged(hwnd, value);
    else
        ::SendMessage(hwnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(hwnd, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        int i = static_cast<int>(::SendMessage(hwnd, LB_GETCURSEL, 0, 0));
        value.Empty();
        if (i >= 0) {
            int n = static_cast<int>(::SendMessage(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
            ::SendMessage(
                hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value.GetBuffer(n + 1)));
            value.ReleaseBuffer();
        }
        return;
    }
    // Matches by prefix, as in DDX_CBString, but a list box has no edit field to hold an unmatched
    // value, so the selection is cleared instead.
    if (::SendMessage(hwnd, LB_SELECTSTRING, static_cast<WPARAM>(-1),
            reinterpret_cast<LPARAM>(static_cast<const char*>(value)))
        == LB_ERR)
        ::SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void DDX_LBStringExact(CDataExchange* dx, int id, CString& value)
{
    if (dx->m_bSaveAndValidate) {
        DDX_LBString(dx, id, value);
        return;
    }
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    LRESULT i = ::SendMessage(hwnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
        reinterpret_cast<LPARAM>(static_cast<const char*>(value)));
    ::SendMessage(hwnd, LB_SETCURSEL, i == LB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(i), 0);
}

void DDX_Scroll(CDataExchange* dx, int id, int& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd == nullptr)
        return;
    // SB_CTL means that hwnd is itself a scroll bar control, not a window with a standard scroll
    // bar.
    if (dx->m_bSaveAndValidate)
        value = ::GetScrollPos(hwnd, SB_CTL);
    else
        ::SetScrollPos(hwnd, SB_CTL, value, TRUE);
}

// Makes `control` the C++ object of the dialog's control (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // An object that already has a window returns before PrepareCtrl, so repeated exchanges don't
    // subclass again and the last control stays as it was.
    if (control.m_hWnd != nullptr)
        return;
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd != nullptr)
        control.SubclassWindow(hwnd);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (dx->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) {
            CString text;
            text.Format("Please enter no more than %d characters.", maxChars);
            Complain(text);
            // The message comes before Fail because Fail doesn't return.
            dx->Fail();
        }
    } else if (dx->m_hWndLastControl != nullptr && dx->m_bEditLastControl) {
        // Loading also limits what the edit box accepts.
        ::SendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    }
}

namespace {

void IntegerRangeFail(CDataExchange* dx, long long minValue, long long maxValue)
{
    if (!dx->m_bSaveAndValidate)
        return; // a value out of range on loading is shown as it is
    CString text;
    text.Format("Please enter an integer between %lld and %lld.", minValue, maxValue);
    Complain(text);
    dx->Fail();
}

// digits should suit the type of the limits, so that a float limit of 0.1 reads as 0.1 in the
// message.
void RealRangeFail(CDataExchange* dx, double minValue, double maxValue, int digits)
{
    if (!dx->m_bSaveAndValidate)
        return;
    CString text;
    text.Format("Please enter a number between %.*g and %.*g.", digits, minValue, digits, maxValue);
    Complain(text);
    dx->Fail();
}

} // namespace

// Both ends of the range are allowed: with 1 to 10, 10 passes and 11 fails. The same holds for the
// other DDV_MinMax functions.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue)
{
    if (value < minValue || value > maxValue)
        IntegerRangeFail(dx, minValue, maxValue);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue)
{
    // The limits widen to long long without loss, so even 4294967295 is printed correctly by the
    // shared signed format.
    if (value < minValue || value > maxValue)
        IntegerRangeFail(dx, minValue, maxValue);
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue)
{
    if (value < minValue || value > maxValue)
        IntegerRangeFail(dx, minValue, maxValue);
}

void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minValue, double maxValue)
{
    if (value < minValue || value > maxValue)
        RealRangeFail(dx, minValue, maxValue, DBL_DIG);
}

void DDV_MinMaxFloat(CDataExchange* dx, const float& value, float minValue, float maxValue)
{
    if (value < minValue || value > maxValue)
        RealRangeFail(dx, minValue, maxValue, FLT_DIG);
}
