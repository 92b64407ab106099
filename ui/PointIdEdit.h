// CPointIdEdit: the edit box through which the user enters a point ID or a
// value. Besides typing, a click (as the user's settings choose) runs one
// helper action the owner allowed, or offers a menu of them; the result is
// written into the box. The action bits and requester kinds below are the
// box's own: every caller maps its meaning onto them.
#pragma once

#include "platform/win/WinLayer.h"

class CCgPoint;
class CLandXmlElement;

class CPointIdEdit : public CEdit {
    DECLARE_DYNAMIC(CPointIdEdit)
public:
    // Allowed actions, in the order the menu shows them.
    enum : int {
        ActionCalculator = 1,
        ActionKeyPad = 256,
        ActionInverseDistance = 2,
        ActionInverseDirection = 4,
        ActionPointMap = 8,
        ActionPointList = 16,
        ActionPointNew = 32,
        ActionDefault = 64,
        ActionObservation = 128,
        // Key pad only: a set holding it becomes ActionKeyPad alone.
        ActionKeyPadOnly = 512
    };
    // Requester kinds the inverse tool is opened with.
    enum : int { RequestDistance = 2, RequestDirection = 4 };

    CPointIdEdit() = default;
    ~CPointIdEdit() override = default;

    // A null result window means the box's parent.
    void SetActions(int actions, CWnd* resultWindow);
    int GetActions() const { return m_actions; }
    int GetLastAction() const { return m_lastAction; }
    CWnd* GetResultWindow() const { return m_resultWindow; }

    // The window text with the hint (and anything after it) removed.
    void GetTextWithoutHint(CString& text) const;
    // Empties the box when its text is exactly the hint.
    void ClearHint();
    const CString& GetHint() const { return m_hint; }
    void SetReadOnly(BOOL readOnly);
    void SetPassword(BOOL password);
    CCgPoint* TakePickedPoint();
    // The object the point chooser picked on the map (a point, or none).
    void SetPickedObject(CLandXmlElement* object);

    // Runs the single allowed action or the one chosen from the menu; half
    // is 1 for a click on the left half of the box, 2 for the right half.
    void RunAction(int half);
    // The menu of allowed actions; the chosen bit, or 0.
    int ShowActionMenu();
    // How the inverse tool and the point chooser hand a result back.
    void ReceiveValue(const CString& text, double exactValue);
    double GetReceivedValue() const { return m_receivedValue; }
    // The exact value the inverse tool or the point chooser delivered, while
    // the box still holds its text (the text is rounded to the display
    // precision); false once the user has edited the box or when nothing
    // was delivered.
    bool TakeDeliveredValue(double* value) const;
    // Whether a box's text is to be read back: the user typed in it, or its
    // text is no longer `shown`, the text its owner last put there for the
    // value (a key pad or a tool put in another). The shown text is rounded
    // to the display precision: read back unedited, it would take digits
    // off a value the crew never touched.
    static bool IsEdited(const CWnd* box, const CString& shown);
    bool IsEditedFrom(const CString& shown) const { return IsEdited(this, shown); }
    int IsObservationPending() const { return m_observationPending; }

    void SetDefaultText(const CString& text) { m_defaultText = text; }
    void SetKillFocusHandling(int value) { m_killFocusHandling = value; }
    void SetChooserStartText(const CString& text) { m_chooserStartText = text; }
    void SetPassChanges(int value) { m_passChanges = value; }
    void SetAdvanceFocus(int value) { m_advanceFocus = value; }
    void SetChooserOption(int value) { m_chooserOption = value; }
    // The owner acts on Return in this box (adds the point, looks it up)
    // rather than leaving it to a dialog's default button. The box then
    // asks for Return, so the key pad's OK ends with one and the owner's
    // action follows, as it does for a typed Enter.
    void SetReturnIsOwnAction(bool value) { m_returnIsOwnAction = value; }
    bool IsReturnOwnAction() const { return m_returnIsOwnAction; }
    int GetUpdateCount() const { return m_updateCount; }

    // The registered message through which the instrument code reports a
    // requested observation ("T2_Message").
    static UINT ObservationMessage();

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnObservation(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdate();
    afx_msg BOOL OnChange();
    DECLARE_MESSAGE_MAP()

    void CancelObservation();
    // The focus to the result window and back to the box.
    void FocusBack();
    // With advance focus 1, on to the next control of the result window.
    void AdvanceFocus();
    // 1 when a connected total station delivers distances to this box.
    static int ObservationAvailable();
    // Hides the result window (a modeless dialog) while a map tool runs,
    // unless it is the tool bar that was active when the actions were set.
    void HideResultWindowForMap();

    int m_actions = 0;
    int m_lastAction = 0;
    CWnd* m_resultWindow = nullptr;
    CWnd* m_savedToolbar = nullptr;
    int m_savedToolbarMode = 3;
    CString m_defaultText;
    int m_killFocusHandling = 1;
    // 1 while an action runs (the grid cell editor reads it too).
    int m_nBusy = 0;
    CString m_chooserStartText;
    int m_observationPending = 0;
    int m_passChanges = 1;
    double m_receivedValue = -99999999.0;
    int m_updateCount = 2;
    CString m_hint;
    int m_advanceFocus = 1;
    int m_password = 0;
    int m_chooserOption = 1;
    CCgPoint* m_pickedPoint = nullptr;
    bool m_returnIsOwnAction = false;
};
