// The calculator that any edit box can open through the application: a
// reverse Polish stack of 20 values, each tagged with a unit (distances,
// angles or a plain number), a keypad drawn on the dialog and hit-tested by
// position, and a stack that survives between openings in "CalcStack.bin".
#pragma once

#include "platform/base/CString.h"
#include "platform/win/Controls.h"
#include "platform/win/ListCtrl.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CCalculatorDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2664,
        IdStackList = 2665,
        IdEntry = 2666,
        IdShift = 2667,
        IdOk = 2668,
    };
    // Unit codes of a stack level.
    enum : int {
        UnitEmpty = 0,
        UnitPlain = 1,
        UnitMetre = 2,
        UnitFoot = 3,
        UnitFootUs = 4,
        UnitRadian = 5,
        UnitDegree = 6,
        UnitGon = 7,
    };
    // The keys of the keypad.
    enum Key : int {
        Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
        KeyDot, KeyBack, KeyDivide, KeyMultiply, KeySubtract, KeyAdd,
        KeyEdit, KeySwap, KeyClear, KeyDrop, KeyEnter, KeyEex, KeyChangeSign,
        KeyInverse, KeyRoot, KeySquare, KeyLog, KeyLn, KeySin, KeyCos, KeyTan,
        KeyPolarToRect, KeyFromDms, KeyDmsAdd,
        KeyMeter, KeyFeet, KeyFeetUs, KeyDeg, KeyRad, KeyGrad,
        KeyCount
    };
    static constexpr int kLevels = 20;
    static constexpr int kStackFileSize = 240;

    explicit CCalculatorDlg(CWnd* parent = nullptr);
    ~CCalculatorDlg() override;
    CCalculatorDlg(const CCalculatorDlg&) = delete;
    CCalculatorDlg& operator=(const CCalculatorDlg&) = delete;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void SetStartValue(const CString& text) { m_startValue = text; }
    void SetReturnResult(int flag) { m_returnResult = flag; }
    // Switches the stack file on or off and names its folder. The fallback
    // folder takes the file when the first one cannot be written.
    void SetStackFile(int on, const CString& folder, const CString& fallbackFolder = CString());
    // X as text with its unit suffix when the caller wants a result and X
    // holds a value; otherwise empty.
    CString GetResultText() const;

    // Runs one key as the keypad does (the shift state picks the shifted
    // function).
    void PressKey(Key key);
    // The key under a point of the client area; -1 when none.
    int HitTest(CPoint point) const;
    // The client rectangle of a key's hit area.
    CRect KeyRect(Key key) const;

    void LoadStack();
    void SaveStack();
    void ShowStack(int rebuild);
    void EnableEntry(int on);
    void Enter(int refresh = 1);
    void Drop();
    int CheckArguments(int count);
    int CheckResult(double value);
    // From unit a to unit c; 0 (after the message) when the kinds differ.
    int ConvertUnits(int fromUnit, double value, int toUnit, double& result);
    void SetShift(int on);
    void ShowError(const char* text);

    static CString FormatValue(double value);
    static CString GetUnitSuffix(int unit);
    static double DegreesToDms(double degrees);
    static double DmsToDegrees(double dms);

    double Value(int level) const { return m_values[level - 1]; }
    int Unit(int level) const { return m_units[level - 1]; }
    // Level n's text as the list shows it (the number, its suffix).
    CString LevelText(int level) const;
    int IsEntryActive() const { return m_entryActive; }
    int IsShifted() const { return m_shift; }
    CString GetEntryText() const;
    CListCtrl& GetStackList() { return m_stackList; }
    CToolButton& GetShiftButton() { return m_shiftButton; }
    CToolButton& GetOkButton() { return m_okButton; }
    CString StackFilePath() const;

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnShift();
    afx_msg void OnOkButton();

protected:
    DECLARE_MESSAGE_MAP()

private:
    void TypeCharacter(char c);
    void Backspace();
    void ChangeSign();
    void Lift();
    void DropLevels(int from);
    void SetX(double value, int unit);
    // Runs a one-operand function of X with the optional result check.
    void Unary(double (*function)(double), int check, int unit, int releaseShift);
    void Binary(int op);
    void TrigKey(int which, int inverse);
    void UnitKey(int unit);
    void DmsKey(int shifted);
    void DmsArithmetic(int subtract);
    void PolarKey(int shifted);
    void Swap();
    void EditX();
    void PushStartValue();
    void ArrangeControls();
    int Layout() const; // 0 landscape, 1 portrait, 2 portrait full screen
    CRect CellRect(int row, int column, int rows = 1, int columns = 1) const;

    double m_values[kLevels];
    int m_units[kLevels];
    int m_entryActive = 0;
    int m_shift = 0;
    int m_returnResult = 1;
    int m_stackFileOn = 0;
    CString m_stackFolder;
    CString m_fallbackFolder;
    CString m_startValue;
    // The typed number while the window does not exist.
    CString m_entryText;
    CListCtrl m_stackList;
    CEdit m_entry;
    CToolButton m_shiftButton;
    CToolButton m_okButton;
    CFont m_entryFont;
    int m_layout = 0;
    int m_arranged = 0;
};
