// "Total Station Joystick": turns a motorised instrument by hand with
// twelve arrow buttons (three speeds each way) and Stop; the arrow keys do
// the same, each further press the same way going one speed faster. The
// dialog never ends with the instrument still moving by its own doing.
#pragma once

#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CT2JoystickDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2854, IdStop = 1499 };
    enum : int { KeyLeft = 0x25, KeyUp = 0x26, KeyRight = 0x27, KeyDown = 0x28 };

    explicit CT2JoystickDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // One move: the key (0 stop) at a speed 0-3.
    void Move(int key, int speed);
    int IsStopped() const { return m_stopped; }
    int GetLastKey() const { return m_lastKey; }
    int GetLastSpeed() const { return m_lastSpeed; }
    // The button of a key and speed (Stop for key 0).
    static UINT ButtonFor(int key, int speed);

protected:
    void OnCancel() override;

private:
    CToolButton m_buttons[13];
    int m_stopped = 1;
    int m_lastKey = 0;
    int m_lastSpeed = 0;
};
