// Small services of the application that many parts share: the wait
// dialog driven by a worker thread, the free-memory check made before large
// loads, the colour scheme, and the display texts of point codes.
#include "shell/KestrelwickApp.h"

#include "foundation/LoadStr.h"
#include "shell/MessageDlg.h"
#include "platform/sync/SyncThread.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinApi.h"
#include "ui/WaitDlg.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The physical memory available to programs in KB: the kernel's own
// estimate (MemAvailable) where it gives one, else free memory and buffers.
double FreeMemoryKb()
{
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo) != nullptr)
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        std::fclose(meminfo);
        if (found)
            return static_cast<double>(kb);
    }
    struct sysinfo info { };
    if (::sysinfo(&info) != 0)
        return 0.0;
    return static_cast<double>(info.freeram + info.bufferram) * info.mem_unit / 1024.0;
}

// The application's wait dialog: once its window exists it delivers a
// finish that the worker handed over before.
class CAppWaitDlg : public CWaitDlg {
public:
    explicit CAppWaitDlg(CKestrelwickApp* app)
        : m_app(app)
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL result = CWaitDlg::OnInitDialog();
        m_app->DeliverPendingWaitFinish();
        return result;
    }
    // The window once it is made, as the dialog's own thread recorded it
    // under the application's wait lock: workers post to it without
    // reading the window object while it is being made.
    HWND opened = nullptr;

private:
    CKestrelwickApp* m_app;
};

// The running wait dialog's window (null until it is made); under the
// application's wait lock. Every wait dialog is a CAppWaitDlg.
HWND OpenedWindow(CWaitDlg* dialog)
{
    return dialog != nullptr ? static_cast<CAppWaitDlg*>(dialog)->opened : nullptr;
}

} // namespace

double CKestrelwickApp::GetFreeMemoryKb() const
{
    return FreeMemoryKb();
}

int CKestrelwickApp::CheckFreeMemory(double limitKb, int ask)
{
    if (!m_memoryTesting)
        return 1;
    if (GetFreeMemoryKb() >= limitKb)
        return 1;
    if (ask == 1) {
        CString text;
        text.Format(LoadFormatStr(22026,
                        "The amount of available free memory has been reduced to a critical level (%.0fKB). "
                        "Continuing may cause inconsistent program behaviour."),
            limitKb);
        CMessageDlg box(LoadStr(22027, "Memory Warning"));
        box.SetCheckState(m_memoryTesting);
        box.ShowContinue(text, LoadStr(22029, "Continue testing memory?"));
        m_memoryTesting = box.GetCheckState();
    }
    return 0;
}

// ---- wait dialog ----

int CKestrelwickApp::RunWithWaitDialog(const CString& title, const CString& text, bool cancellable)
{
    CAppWaitDlg dialog(this);
    dialog.SetHeading(title);
    dialog.SetCancellable(cancellable);
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_waitDlg = &dialog;
        m_waitFinishDelivered = false;
        m_waitThread = GetCurrentThreadId();
        // A finish handed over before this run keeps its own text.
        if (!m_waitFinishPending)
            dialog.SetMessage(text);
    }
    const INT_PTR answer = dialog.DoModal();
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_waitDlg = nullptr;
        if (!m_waitFinishDelivered && !m_waitFinishPending)
            ++m_waitFinishesOwed;
        m_waitThread = 0;
        m_waitFinishPending = false;
    }
    return answer == IDOK ? 1 : 0;
}

bool CKestrelwickApp::IsWaitCancelRequested()
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    return m_waitDlg != nullptr && m_waitDlg->IsCancelRequested();
}

// The wait dialog is a window of the thread that runs it: a worker hands
// its changes over to that thread rather than touching the window.
bool CKestrelwickApp::HandToWaitThread(std::function<void()> work)
{
    DWORD owner = 0;
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        owner = m_waitThread;
    }
    return owner != 0 && owner != GetCurrentThreadId() && PostThreadWork(owner, std::move(work));
}

void CKestrelwickApp::UpdateWaitDialog(CString text)
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    if (m_waitDlg == nullptr)
        return;
    m_waitDlg->SetMessage(text);
    if (HWND window = OpenedWindow(m_waitDlg))
        ::PostMessage(window, CWaitDlg::UpdateMessage(), CWaitDlg::UpdateShowTexts, 0);
}

void CKestrelwickApp::FinishWaitDialog(int success, const CString& text)
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    // The finish of a wait that already ended must not end the next one.
    if (m_waitFinishesOwed > 0) {
        --m_waitFinishesOwed;
        return;
    }
    m_waitFinishPending = true;
    m_waitFinishSuccess = success;
    m_waitFinishText = text;
    // Kept pending until delivered: the dialog takes it when it opens.
    if (OpenedWindow(m_waitDlg) != nullptr)
        DeliverWaitFinishLocked();
}

void CKestrelwickApp::DeliverPendingWaitFinish()
{
    // Called on the dialog's own thread once its window exists.
    std::lock_guard<std::mutex> lock(m_waitLock);
    if (m_waitDlg == nullptr)
        return;
    static_cast<CAppWaitDlg*>(m_waitDlg)->opened = m_waitDlg->GetSafeHwnd();
    if (m_waitFinishPending && OpenedWindow(m_waitDlg) != nullptr)
        DeliverWaitFinishLocked();
}

void CKestrelwickApp::DeliverWaitFinishLocked()
{
    m_waitDlg->SetMessage(m_waitFinishText);
    ::PostMessage(OpenedWindow(m_waitDlg), CWaitDlg::UpdateMessage(),
        m_waitFinishSuccess == 1 ? CWaitDlg::UpdateDone : CWaitDlg::UpdateFailed, 0);
    m_waitFinishPending = false;
    m_waitFinishDelivered = true;
}

// ---- colours ----

void CKestrelwickApp::InitColorScheme()
{
    m_displayTheme = 0;
    ColorScheme scheme {};
    const DWORD face = ::GetSysColor(COLOR_BTNFACE);
    const DWORD text = ::GetSysColor(COLOR_BTNTEXT);
    scheme.colors[0] = face;
    scheme.colors[1] = m_whiteBackground == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    scheme.colors[2] = scheme.colors[3] = scheme.colors[4] = text;
    scheme.colors[5] = m_monoDisplay == 1 ? ::GetSysColor(COLOR_HIGHLIGHT) : RGB(192, 255, 40);
    scheme.colors[6] = scheme.colors[7] = face;
    scheme.colors[8] = ::GetSysColor(COLOR_BTNSHADOW);
    scheme.colors[9] = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    SetColorScheme(scheme);
}

// ---- code lists ----

CString CKestrelwickApp::GetPointTypeName(int code) const
{
    switch (code) {
    case 0:
        return LoadStr(22043, "Null");
    case 1:
        return LoadStr(22045, "Monument");
    case 2:
        return LoadStr(22044, "Control");
    case 3:
        return LoadStr(22046, "Sideshot");
    default:
        return CString();
    }
}

CString CKestrelwickApp::GetGeometryName(int code) const
{
    switch (code) {
    case 0:
        return LoadStr(22047, "Null");
    case 1:
        return LoadStr(22048, "Point");
    case 2:
        return LoadStr(22049, "Curve");
    default:
        return CString();
    }
}
