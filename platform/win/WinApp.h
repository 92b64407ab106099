// CWinThread and CWinApp: the user-interface thread's message loop with
// idle processing, the application object, its document templates and the
// program's entry (AfxWinMain).
#pragma once

#include "platform/base/Collections.h"
#include "platform/win/Wnd.h"

#include <string>
#include <vector>

class CDocTemplate;
class CDocument;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = FALSE;
    MSG m_msgCur {};

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Idle work after the queue emptied: count 0 updates the user
    // interface (command enabling, delayed layouts); answers TRUE while
    // more idle work is wanted.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PumpMessage();
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual CWnd* GetMainWnd();

    DECLARE_MESSAGE_MAP()
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    HINSTANCE m_hInstance = nullptr;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG count) override;

    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCSTR fileName);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);

    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(LPCSTR name) const;
    HICON LoadStandardIcon(LPCSTR name) const;
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadCursor(LPCSTR name) const;
    HCURSOR LoadStandardCursor(LPCSTR name) const;
    // 1 shows the wait cursor (nested), -1 ends it, 0 shows it again.
    virtual void DoWaitCursor(int code);

    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();

protected:
    std::vector<CDocTemplate*> m_templates;
    std::string m_appNameStorage;
    std::string m_cmdLineStorage;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
BOOL AfxInternalPreTranslateMessage(MSG* msg);
void AfxDoWaitCursor(int code);

// The program's command line as one text ("program arg1 arg2"), as the
// Windows design reads it.
LPSTR GetCommandLine();
void AfxSetCommandLine(int argc, char** argv);

// The program's entry: picks the back end (the screen when SDL2 and a
// display are there, else headless), runs InitInstance, the message loop
// and ExitInstance of the application object.
int AfxWinMain(int argc, char** argv);
