// The program's main frame. This is the share that the raw file reaches
// today (the raw file editor it keeps); the window, its tool-bar modes and
// menus complete it with the application shell.
#pragma once

#include "platform/base/CString.h"

#include <memory>

class CCgPoint;
class CPointIdEdit;
class CRawFileEditorDlg;
class CWnd;

class CMainFrame {
public:
    CMainFrame();
    virtual ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The one raw file editor, made on first use and kept until the end.
    CRawFileEditorDlg* GetRawFileEditor();

    // ---- tool-bar modes and the tools that edit boxes open ----
    // The number of the visible tool bar set; 3 (the coding bar) at start.
    int GetToolbarMode() const { return m_toolbarMode; }
    void SetToolbarMode(int mode) { m_toolbarMode = mode; }
    // The shown mode tool bar, or none.
    virtual CWnd* GetActiveToolbar() const { return m_activeToolbar; }
    // Shows the tool bars of the current mode and hides the others; the
    // tool bars complete it.
    virtual void ApplyToolbarMode();
    // A map tool's answer: 2382 with the chosen point, 2472 with none.
    using PointChosenCallback = void (*)(int code, CCgPoint* point);
    // The inverse tool (open 1, close 0), starting on a point or none; a
    // requester gets the distance (kind 2) or direction (kind 4) through
    // CPointIdEdit::ReceiveValue. The inverse tool bar completes it.
    virtual void ShowInverseToolbar(int open, CCgPoint* point, CPointIdEdit* requester, int kind);
    // The map point chooser; the chosen point reaches the callback or the
    // requester. The chooser tool bar completes it.
    virtual void ShowPointChooser(int open, const CString& prompt, const CString& startText,
        PointChosenCallback callback, int option, CPointIdEdit* requester);
    // The project's point list, modally; the chosen point, or none.
    virtual CCgPoint* PickPointFromDatabase();

private:
    std::unique_ptr<CRawFileEditorDlg> m_rawFileEditor;
    int m_toolbarMode = 3;
    CWnd* m_activeToolbar = nullptr;
};
