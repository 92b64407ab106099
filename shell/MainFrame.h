// The program's main frame. This is the share that the raw file reaches
// today (the raw file editor it keeps); the window, its tool-bar modes and
// menus complete it with the application shell.
#pragma once

#include <memory>

class CRawFileEditorDlg;
class CXGDialog;

class CMainFrame {
public:
    CMainFrame();
    virtual ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The one raw file editor, made on first use and kept until the end.
    CRawFileEditorDlg* GetRawFileEditor();

    // The close-view bar over the full map for a dialog that gave the map
    // its place (open 1); closing the bar shows that dialog again.
    void ShowCloseViewBar(int open, CXGDialog* dialog);
    void CloseCloseViewBar();
    CXGDialog* GetCloseViewDialog() const { return m_closeViewDialog; }

private:
    CXGDialog* m_closeViewDialog = nullptr;
    std::unique_ptr<CRawFileEditorDlg> m_rawFileEditor;
};
