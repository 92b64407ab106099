/*
 * Runs the user-interface thread from program start to exit code. A CWinApp puts itself in g_app
 * when constructed, which must happen before AfxWinMain looks for it. AfxWinMain builds the
 * command line, picks a back end and records the thread id, then calls InitInstance and, if that
 * succeeds, Run. Run does idle work while the queue is empty and otherwise pumps: each message is
 * offered to PreTranslateMessage before it is dispatched. Once GetMessage answers zero,
 * ExitInstance takes the exit code from m_msgCur, which the whole loop shares.
 */
#include "platform/win/WinApp.h"

#include "platform/win/DocView.h"
#include "platform/win/Frame.h"
#include "platform/win/GdiClasses.h"
#include "platform/win/MessageBoxWindow.h"
#include "platform/win/impl/Backend.h"
#include "platform/win/impl/Core.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Read by other threads (a driver thread asks for the main window), so
// its coming and going must reach them whole.
std::atomic<CWinApp*> g_app { nullptr };
std::string g_commandLine;

// An empty argument is quoted too, or it would vanish from the joined command line.
bool NeedsQuotes(const std::string& s)
{
    return s.empty() || s.find_first_of(" \t\"") != std::string::npos;
}

} // namespace

// ---- CWinThread --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() = default;
CWinThread::~CWinThread() = default;

BOOL CWinThread::InitInstance()
{
    return FALSE;
}
int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}
CWnd* CWinThread::GetMainWnd()
{
    return m_pMainWnd;
}
BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    return AfxIsIdleMessage(msg);
}
BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    return AfxInternalPreTranslateMessage(msg);
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessage(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    // A kick-idle message has done its work by leaving the queue, so it is neither pre-translated
    // nor dispatched.
    if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        // Peeking without removal leaves the message for PumpMessage. In an empty queue OnIdle
        // gets 0, then 1, and its FALSE for 1 ends the round; PumpMessage then blocks in
        // GetMessage.
        while (idle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Only messages that IsIdleMessage accepts start a new idle round from count 0; the
            // others leave the idle state as it was.
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// Count 0: the visible frames update their bars' buttons (and run a
// delayed layout); count 1: temporary handle objects are released.
BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0) {
        CWnd* main = GetMainWnd();
        if (main != nullptr && main->m_hWnd != nullptr && main->IsWindowVisible()) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    }
    // Temporary objects do not survive an idle round, so pointers to them must not be kept from
    // one message to a later one.
    if (count >= 1)
        AfxDeleteTempObjects();
    return count < 1;
}

// ---- thread messages and pre-translation -----------------------------------------------------------

namespace {

// Messages posted to the thread (no window) go to the thread object's
// table (ON_THREAD_MESSAGE, ON_REGISTERED_THREAD_MESSAGE).
bool DispatchThreadMessage(CWinThread* thread, MSG* msg)
{
    if (thread == nullptr || msg->hwnd != nullptr || msg->message == WM_NULL)
        return false;
    const AFX_MSGMAP_ENTRY* e
        = CCmdTarget::FindMessageEntry(static_cast<CCmdTarget*>(thread)->GetMessageMap(), msg->message, 0, 0);
    if (e == nullptr)
        return false;
    // The cast below calls the handler as void(WPARAM, LPARAM), so an ordinary entry with another
    // signature must not get through. Registered-message entries are checked by nCode instead.
    if (e->nMessage != AFX_REGISTERED_MESSAGE && e->nSig != AfxSig_v_wl)
        return false;
    if (e->nMessage == AFX_REGISTERED_MESSAGE && e->nCode != 1)
        return false;
    auto handler = reinterpret_cast<void (CWinThread::*)(WPARAM, LPARAM)>(e->pfn);
    (thread->*handler)(msg->wParam, msg->lParam);
    return true;
}

} // namespace

// TRUE means the message is used up, and PumpMessage then skips translating and dispatching it.
// Thread messages are tried first, then the window tree, then the main window.
BOOL AfxInternalPreTranslateMessage(MSG* msg)
{
    if (msg == nullptr)
        return FALSE;
    CWinThread* thread = AfxGetThread();
    if (msg->hwnd == nullptr && DispatchThreadMessage(thread, msg))
        return TRUE;
    CWnd* main = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg))
        return TRUE;
    // Keys of modeless dialogs also reach the main window (its shortcuts).
    if (main != nullptr && main->m_hWnd != nullptr && msg->hwnd != nullptr) {
        HWND top = ::GetAncestor(msg->hwnd, GA_ROOT);
        if (top != main->m_hWnd)
            return main->PreTranslateMessage(msg);
    }
    return FALSE;
}

// ---- CWinApp ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName)
{
    // The name is copied, so the caller's buffer may go away. m_pszAppName points into that copy;
    // without a name it stays null and AfxWinMain falls back to the executable's name.
    if (appName != nullptr) {
        m_appNameStorage = appName;
        m_pszAppName = m_appNameStorage.c_str();
    }
    m_hInstance = GetModuleHandle(nullptr);
    g_app = this;
}

CWinApp::~CWinApp()
{
    // Templates handed to AddDocTemplate are owned here, so they must come from new and not be
    // deleted elsewhere.
    for (CDocTemplate* t : m_templates)
        delete t;
    m_templates.clear();
    CWinApp* self = this;
    // Clears the registration only if it still names this object, so a later application object
    // stays registered.
    g_app.compare_exchange_strong(self, nullptr);
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}
int CWinApp::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

int CWinApp::Run()
{
    // Without a main window nothing would end the loop, so a quit message is queued before it
    // starts.
    if (m_pMainWnd == nullptr)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG count)
{
    if (count <= 0) {
        CWinThread::OnIdle(count);
        return TRUE;
    }
    CWinThread::OnIdle(count);
    return FALSE;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate != nullptr)
        m_templates.push_back(docTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    // A position is the template's index plus one, which keeps null free to mean the end.
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    // A null position wraps round to a huge index here, but the test below returns before it is
    // used. With two templates, position 1 yields index 0 and moves on to 2; that yields index 1
    // and sets null.
    size_t i = static_cast<size_t>(reinterpret_cast<uintptr_t>(pos)) - 1;
    if (pos == nullptr || i >= m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_templates.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 2)) : nullptr;
    return m_templates[i];
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR fileName)
{
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(fileName);
}

BOOL CWinApp::SaveAllModified()
{
    // The first refusal stops the round: later templates are not asked, and earlier ones have
    // already done their saving.
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(endSession);
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}
HICON CWinApp::LoadIcon(LPCSTR name) const
{
    return ::LoadIcon(AfxGetResourceHandle(), name);
}
HICON CWinApp::LoadStandardIcon(LPCSTR name) const
{
    return ::LoadIcon(nullptr, name);
}
HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}
HCURSOR CWinApp::LoadCursor(LPCSTR name) const
{
    return ::LoadCursor(AfxGetResourceHandle(), name);
}
HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const
{
    return ::LoadCursor(nullptr, name);
}
void CWinApp::DoWaitCursor(int code)
{
    AfxDoWaitCursor(code);
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

// There is no system file dialog: the program chooses files with its own
// browser and calls OpenDocumentFile itself.
void CWinApp::OnFileOpen() { }

void CWinApp::OnAppExit()
{
    // Sends a close request rather than quitting, so the main window's own WM_CLOSE handling
    // decides.
    if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWinThread* AfxGetThread()
{
    // The application object is the thread object of the user-interface
    // thread (the one that runs it, or any before it runs).
    CWinApp* app = g_app.load();
    if (app == nullptr)
        return nullptr;
    // The id is 0 until AfxWinMain sets it, and till then any thread gets the application object;
    // afterwards other threads get null.
    if (app->m_nThreadID == 0 || app->m_nThreadID == GetUiThreadId())
        return app;
    return nullptr;
}

// ---- command line and entry -----------------------------------------------------------------------

LPSTR GetCommandLine()
{
    // Points into g_commandLine, so a later AfxSetCommandLine makes the pointer stale.
    return g_commandLine.data();
}

void AfxSetCommandLine(int argc, char** argv)
{
    g_commandLine.clear();
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (i > 0)
            g_commandLine += ' ';
        g_commandLine += NeedsQuotes(arg) ? "\"" + arg + "\"" : arg;
    }
}

int AfxWinMain(int argc, char** argv)
{
    AfxSetCommandLine(argc, argv);
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    // The screen when SDL2 and a display are there (and headless running
    // is not asked for with KW_HEADLESS); otherwise windows stay off-screen.
    const char* headless = std::getenv("KW_HEADLESS");
    // KW_HEADLESS unset, empty or "0" leaves the screen allowed; another value such as "1" rules
    // it out.
    bool wantScreen = (headless == nullptr || headless[0] == '\0' || std::strcmp(headless, "0") == 0)
        && (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr);
    // A program that chose its back end before keeps it.
    if (wantScreen && std::strcmp(winimpl::CurrentBackend().Name(), "sdl2") != 0) {
        // If no screen back end can be made, the current one stays in place.
        if (auto screen = winimpl::MakeScreenBackend(0, 0)) {
            winimpl::InstallBackend(std::move(screen));
            InstallMessageBoxWindowHandler();
        }
    }
    // Set before InitInstance, so that AfxGetThread can already tell this thread from others
    // there.
    app->m_nThreadID = GetUiThreadId();
    app->m_hInstance = GetModuleHandle(nullptr);
    // The arguments after the program's name.
    std::string args;
    const char* line = GetCommandLine();
    if (argc > 0 && argv[0] != nullptr) {
        // Quoted just as AfxSetCommandLine did it, so its length matches the start of the line.
        // For "kw a b" it is 2 long, and skipping one more for the space leaves "a b".
        std::string first = NeedsQuotes(argv[0]) ? "\"" + std::string(argv[0]) + "\"" : std::string(argv[0]);
        args = std::strlen(line) > first.size() ? std::string(line + first.size() + 1) : std::string();
    }
    // Static because m_lpCmdLine keeps pointing into it after this block ends.
    static std::string argStorage;
    argStorage = args;
    app->m_lpCmdLine = argStorage.data();
    if (app->m_pszExeName == nullptr && argc > 0 && argv[0] != nullptr) {
        static std::string exe;
        exe = argv[0];
        size_t slash = exe.find_last_of("/\\");
        if (slash != std::string::npos)
            exe = exe.substr(slash + 1);
        app->m_pszExeName = exe.c_str();
        if (app->m_pszAppName == nullptr)
            app->m_pszAppName = app->m_pszExeName;
    }
    int result = 0;
    // A failed start skips the loop: a main window already made is destroyed, and ExitInstance
    // still runs to supply the exit code.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
        result = app->ExitInstance();
    } else {
        result = app->Run();
    }
    return result;
}
