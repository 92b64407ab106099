// The program's main frame. This is the share that the raw file reaches
// today (the raw file editor it keeps); the window, its tool-bar modes and
// menus complete it with the application shell.
#pragma once

#include <memory>

class CRawFileEditorDlg;

class CMainFrame {
public:
    CMainFrame();
    virtual ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The one raw file editor, made on first use and kept until the end.
    CRawFileEditorDlg* GetRawFileEditor();

private:
    std::unique_ptr<CRawFileEditorDlg> m_rawFileEditor;
};
