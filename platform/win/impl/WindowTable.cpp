// The table of live windows, the per-thread state, the class registry and
// the one place where a message is handed to a window.
#include "platform/win/impl/Core.h"

#include "platform/win/impl/Backend.h"

#include <chrono>
#include <map>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace winimpl {

ClassProc::~ClassProc() = default;

namespace {

// Guards the window table and is not recursive: code that holds it must use LiveNodeLocked,
// because Node would lock it again and deadlock.
std::mutex& TableMutex()
{
    static std::mutex m;
    return m;
}

// Holds a shared reference to each node under its handle value, which keeps the node alive until
// RemoveNode.
std::unordered_map<uintptr_t, std::shared_ptr<WindowNode>>& Table()
{
    static std::unordered_map<uintptr_t, std::shared_ptr<WindowNode>> table;
    return table;
}

std::mutex& ThreadsMutex()
{
    static std::mutex m;
    return m;
}

// Weak references, so that being listed here does not keep a finished thread's state alive.
std::map<DWORD, std::weak_ptr<ThreadState>>& Threads()
{
    static std::map<DWORD, std::weak_ptr<ThreadState>> threads;
    return threads;
}

// Its destructor runs at thread exit and retires the thread's state. Others may still hold that
// state, so it is marked dead and emptied here rather than assumed to vanish.
struct ThreadHolder {
    std::shared_ptr<ThreadState> state;
    ~ThreadHolder()
    {
        if (!state)
            return;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->alive = false;
            // Senders waiting on this thread get their answer (0) now.
            for (auto& s : state->sent)
                s->done = true;
            state->sent.clear();
        }
        // Waiters are woken after the state's mutex is released, so they can take it at once. The
        // registry lock is likewise taken only then, and the two are not held together here.
        state->cv.notify_all();
        std::lock_guard<std::mutex> lock(ThreadsMutex());
        Threads().erase(state->threadId);
    }
};

thread_local ThreadHolder t_thread;

std::map<std::string, WindowClass>& Classes()
{
    static std::map<std::string, WindowClass> classes;
    return classes;
}

// Folds ASCII capitals only and leaves other bytes as they are, independent of the locale.
std::string Lower(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

} // namespace

// ---- threads ---------------------------------------------------------------

std::shared_ptr<ThreadState> CurrentThreadShared()
{
    // State is created on a thread's first use of it, so threads need no explicit setup. It is
    // then listed by its kernel thread id for FindThread.
    if (!t_thread.state) {
        auto ts = std::make_shared<ThreadState>();
        ts->threadId = static_cast<DWORD>(syscall(SYS_gettid));
        t_thread.state = ts;
        std::lock_guard<std::mutex> lock(ThreadsMutex());
        Threads()[ts->threadId] = ts;
    }
    return t_thread.state;
}

ThreadState& CurrentThread()
{
    return *CurrentThreadShared();
}

// Gives null both for an unknown id and for a thread whose state has already been released;
// callers must handle that.
std::shared_ptr<ThreadState> FindThread(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(ThreadsMutex());
    auto it = Threads().find(threadId);
    if (it == Threads().end())
        return nullptr;
    return it->second.lock();
}

// A thread may be waiting on its condition variable or inside the backend, so both are signalled.
void WakeThread(ThreadState& ts)
{
    ts.cv.notify_all();
    CurrentBackend().Wake(ts);
}

// ---- window table ------------------------------------------------------------

namespace {

// The node of a live window; the caller holds the table's lock.
WindowNode* LiveNodeLocked(HWND hwnd)
{
    if (hwnd == nullptr)
        return nullptr;
    auto it = Table().find(reinterpret_cast<uintptr_t>(hwnd));
    // A destroyed window stays in the table until RemoveNode, but counts as absent here.
    if (it == Table().end() || it->second->destroyed)
        return nullptr;
    return it->second.get();
}

} // namespace

// The lock covers only the lookup and the raw pointer holds no reference. Code that needs the node
// to outlast a destruction should take NodeRef.
WindowNode* Node(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    return LiveNodeLocked(hwnd);
}

// Unlike Node, this also finds a window already marked destroyed, until it is removed from the
// table.
std::shared_ptr<WindowNode> NodeRef(HWND hwnd)
{
    if (hwnd == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == Table().end())
        return nullptr;
    return it->second;
}

// The thread reference is copied while the lock is held, so the state stays valid for the caller
// even if the window goes away.
std::shared_ptr<ThreadState> LiveWindowThread(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowNode* n = LiveNodeLocked(hwnd);
    return n != nullptr ? n->thread : nullptr;
}

// First of two stages: from here on Node returns null for the handle, while NodeRef still works
// until RemoveNode takes the entry out.
void MarkNodeDestroyed(WindowNode* n)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    n->destroyed = true;
}

std::shared_ptr<WindowNode> NewNode()
{
    static uintptr_t next = 0x20000;
    auto node = std::make_shared<WindowNode>();
    std::lock_guard<std::mutex> lock(TableMutex());
    // Handles start at 0x20004 and rise by 4. Removed ones are not handed out again, so an old
    // handle does not find a newer window.
    next += 4;
    node->hwnd = reinterpret_cast<HWND>(next);
    Table()[next] = node;
    return node;
}

// Dropping the last reference runs destructors, and one that looks up a window would take the
// table's mutex again. An unknown handle is ignored.
void RemoveNode(HWND hwnd)
{
    std::shared_ptr<WindowNode> keep;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        auto it = Table().find(reinterpret_cast<uintptr_t>(hwnd));
        if (it != Table().end()) {
            keep = it->second;
            Table().erase(it);
        }
    }
    // `keep` releases the node outside the lock.
}

// Ordered front to back. Hold TreeMutex while reading or changing it, and copy the list if the
// work goes on after unlocking.
std::vector<WindowNode*>& TopLevels()
{
    static std::vector<WindowNode*> tops;
    return tops;
}

std::recursive_mutex& TreeMutex()
{
    static std::recursive_mutex m;
    return m;
}

// Calls fn on a snapshot with no lock held, so fn may create or destroy windows. The references
// keep the nodes valid, the second check skips windows destroyed by an earlier call, and windows
// created meanwhile are not visited.
void ForEachWindow(const std::function<void(WindowNode*)>& fn)
{
    std::vector<std::shared_ptr<WindowNode>> all;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        for (auto& kv : Table())
            if (!kv.second->destroyed)
                all.push_back(kv.second);
    }
    for (auto& n : all)
        if (!n->destroyed)
            fn(n.get());
}

// ---- classes -------------------------------------------------------------------

const WindowClass* FindClass(const std::string& name)
{
    // Built-in classes are registered before any lookup, so they are found without separate setup.
    EnsureBuiltinClasses();
    auto it = Classes().find(Lower(name));
    return it == Classes().end() ? nullptr : &it->second;
}

void RegisterBuiltinClass(WindowClass cls)
{
    // The key is built before cls is moved from. Names that differ only in case share an entry,
    // and registering one again replaces its contents.
    std::string key = Lower(cls.name);
    Classes()[key] = std::move(cls);
}

namespace {

// Wraps a plain window procedure as a ClassProc, so CallClassProc treats application and built-in
// classes alike.
class WndProcClass : public ClassProc {
public:
    explicit WndProcClass(WNDPROC proc)
        : m_proc(proc)
    {
    }
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        return m_proc(hwnd, msg, wParam, lParam);
    }

private:
    WNDPROC m_proc;
};

} // namespace

std::unique_ptr<ClassProc> MakeWndProcClass(WNDPROC proc)
{
    return std::make_unique<WndProcClass>(proc ? proc : &::DefWindowProc);
}

// ---- dispatch ------------------------------------------------------------------

LRESULT Send(WindowNode* node, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null and destroyed nodes answer 0, so callers need not test first.
    if (node == nullptr || node->destroyed)
        return 0;
    // A handler may destroy its own window; this reference keeps the node alive until the call
    // returns.
    std::shared_ptr<WindowNode> keep = node->shared_from_this();
    HWND hwnd = node->hwnd;
    // An attached window object receives the message in place of the class procedure.
    if (node->attached != nullptr)
        return CallAttachedWindowProc(node->attached, hwnd, msg, wParam, lParam);
    return CallClassProc(hwnd, msg, wParam, lParam);
}

LRESULT CallClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr) {
        // A window in the middle of destruction still answers its last
        // messages through the generic procedure.
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (n->proc)
        return n->proc->Proc(hwnd, msg, wParam, lParam);
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

// Sends WM_COMMAND with the control's id in the low word and the code in the high word: id 5 and
// code 3 give 0x00030005. A control without a parent is silently skipped.
void NotifyParent(HWND control, UINT code)
{
    WindowNode* n = Node(control);
    if (n == nullptr || n->parent == nullptr)
        return;
    Send(n->parent, WM_COMMAND, MAKEWPARAM(n->id, code), reinterpret_cast<LPARAM>(control));
}

// Fills in the sender fields, so callers set only the code and their own data. The parent's answer
// is returned, and 0 stands for no parent; UpDownControl::Step reads nonzero as a veto, so an
// orphan control may still move.
LRESULT NotifyParentNm(HWND control, NMHDR* hdr)
{
    WindowNode* n = Node(control);
    if (n == nullptr || n->parent == nullptr)
        return 0;
    hdr->hwndFrom = control;
    hdr->idFrom = n->id;
    return Send(n->parent, WM_NOTIFY, n->id, reinterpret_cast<LPARAM>(hdr));
}

std::string WindowTextOf(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    return n ? n->text : std::string();
}

// ---- clock ---------------------------------------------------------------------

namespace {
bool g_manualClock = false;
uint64_t g_manualNow = 1000;
} // namespace

uint64_t NowMs()
{
    if (g_manualClock)
        return g_manualNow;
    // The starting point is fixed at the first reading of the real clock, which therefore returns
    // about 1000 rather than 0.
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                   .count())
        + 1000;
}

bool ManualClock()
{
    return g_manualClock;
}

void SetManualClockMode(bool on)
{
    // The current time must be read before the flag changes, since NowMs would otherwise return
    // the old manual value. Manual time thus continues from real time, and switching on twice does
    // not move it.
    if (on && !g_manualClock)
        g_manualNow = NowMs();
    g_manualClock = on;
    NoteProgress();
}

void AdvanceManualClock(uint64_t ms)
{
    g_manualNow += ms;
}
void SetManualClockTo(uint64_t ms)
{
    // Time set this way does not run backwards: at 1500, a request for 1200 is ignored.
    if (ms > g_manualNow)
        g_manualNow = ms;
}

} // namespace winimpl

// ---- plain functions -----------------------------------------------------------

using namespace winimpl;

DWORD GetUiThreadId()
{
    return CurrentThread().threadId;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    // NodeRef is used so that a window being destroyed still reports its thread. An unknown window
    // gives 0, though the process id has been written by then.
    auto n = NodeRef(hwnd);
    return n && n->thread ? n->thread->threadId : 0;
}

HINSTANCE GetModuleHandle(LPCSTR)
{
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}

ATOM RegisterClass(const WNDCLASS* wc)
{
    // Only classes named by a string are accepted; a null or integer name gives 0.
    if (wc == nullptr || wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName))
        return 0;
    WindowClass cls;
    cls.name = wc->lpszClassName;
    cls.style = wc->style;
    cls.wndProc = wc->lpfnWndProc;
    // Copied into a local so that the factory, which runs later, does not depend on the caller's
    // structure.
    WNDPROC proc = wc->lpfnWndProc;
    cls.factory = [proc] { return MakeWndProcClass(proc); };
    cls.cursor = wc->hCursor;
    cls.background = wc->hbrBackground;
    cls.icon = wc->hIcon;
    RegisterBuiltinClass(std::move(cls));
    static ATOM next = 0xC100;
    return next++;
}

BOOL UnregisterClass(LPCSTR, HINSTANCE)
{
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out)
{
    if (className == nullptr || IS_INTRESOURCE(className))
        return FALSE;
    const WindowClass* cls = FindClass(className);
    if (cls == nullptr)
        return FALSE;
    if (out) {
        *out = WNDCLASS {};
        out->style = cls->style;
        // Classes registered without a window procedure, such as the up-down control, report
        // DefWindowProc.
        out->lpfnWndProc = cls->wndProc ? cls->wndProc : &::DefWindowProc;
        out->hCursor = cls->cursor;
        out->hbrBackground = cls->background;
        out->hIcon = cls->icon;
        // This points into the registry's own entry, not at a copy for the caller.
        out->lpszClassName = cls->name.c_str();
    }
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int max)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr || buffer == nullptr || max <= 0)
        return 0;
    std::string name = n->cls ? n->cls->name : std::string();
    // One byte is kept for the terminator: "Button" with max 4 gives "But" and returns 3.
    int len = std::min<int>(static_cast<int>(name.size()), max - 1);
    name.copy(buffer, static_cast<size_t>(len));
    buffer[len] = '\0';
    return len;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, msg, wParam, lParam) : ::DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives one id per name for the life of the process: if "Foo" comes first it gets 0xC000, and a
// later "FOO" gets the same. A null name gives 0.
UINT RegisterWindowMessage(LPCSTR name)
{
    static std::mutex m;
    static std::map<std::string, UINT> ids;
    static UINT next = 0xC000;
    if (name == nullptr)
        return 0;
    std::string key(name);
    // Registered names compare without regard to case.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    // One lock covers lookup and insertion, so two threads asking for the same new name cannot get
    // different ids.
    std::lock_guard<std::mutex> lock(m);
    auto it = ids.find(key);
    if (it != ids.end())
        return it->second;
    UINT id = next++;
    ids[key] = id;
    return id;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product is formed in 64 bits, since two ints can overflow 32 before the division brings
    // the result back into range.
    long long prod = static_cast<long long>(number) * numerator;
    // Rounds half away from zero, as the Windows function does.
    bool negative = (prod < 0) != (denominator < 0);
    long long p = prod < 0 ? -prod : prod;
    long long d = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    // Adding half the divisor to the magnitude does the rounding: 7 * 1 / 2 gives (7 + 1) / 2 = 4,
    // and -7 gives -4 once the sign is restored.
    long long r = (p + d / 2) / d;
    if (negative)
        r = -r;
    // A result that does not fit an int gives -1, as does a zero denominator. -1 is also an
    // ordinary result, as for -1 * 1 / 1, so it does not prove an error.
    if (r > 2147483647LL || r < -2147483647LL - 1)
        return -1;
    return static_cast<int>(r);
}
