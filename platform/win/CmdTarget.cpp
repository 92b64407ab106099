/*
 * Run-time class information, message-map lookup and command routing, with the wait cursor and the
 * updating of menu items and controls. A command enters at OnCmdMsg, which splits the code into
 * message and notification, searches the maps from the most derived class to the root, and either
 * reports the entry found or calls its handler through AfxDispatchCmdMsg. CCmdUI::DoUpdate takes
 * the same path twice: once to run an update handler, and once, if that left the enabled state
 * alone, to ask whether the command has a handler at all.
 */
#include "platform/win/CmdTarget.h"

#include "platform/win/Menu.h"
#include "platform/win/Wnd.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

// ---- run-time classes ------------------------------------------------------------

CRuntimeClass CObject::classCObject = { "CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr };

CObject::~CObject() = default;

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}
CRuntimeClass* CObject::_GetBaseClass()
{
    return nullptr;
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

namespace {

// Built on first use, so a registrar running during the static initialization of another source
// file finds the map ready.
std::map<std::string, CRuntimeClass*>& ClassRegistry()
{
    static std::map<std::string, CRuntimeClass*> registry;
    return registry;
}

std::mutex& ClassRegistryMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

AfxClassRegistrar::AfxClassRegistrar(CRuntimeClass* cls)
{
    std::lock_guard<std::mutex> lock(ClassRegistryMutex());
    // A later class of the same name replaces the earlier one.
    ClassRegistry()[cls->m_lpszClassName] = cls;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at the class itself, so a class counts as derived from itself; a null `base`
    // matches nothing.
    for (const CRuntimeClass* c = this; c != nullptr;
         c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base)
            return true;
    return false;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (className == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(ClassRegistryMutex());
    auto it = ClassRegistry().find(className);
    return it == ClassRegistry().end() ? nullptr : it->second;
}

// ---- command target -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // A scan of the entries has no count and stops only at AfxSig_end, so every map must finish
    // with such an entry. The null base pointer below ends the chain of maps.
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, 0, AfxSig_end, static_cast<AFX_PMSG>(nullptr) } };
    static const AFX_MSGMAP map = { nullptr, &entries[0] };
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    // The derived class's map comes first, so its entry hides one for the same command in a base;
    // within a map the earlier entry wins.
    for (; map != nullptr; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == AFX_REGISTERED_MESSAGE) {
                // The number of a registered message is known only at run time, so the entry
                // carries the address of the variable holding it in nSig. Code and id are not
                // compared for these.
                if (message >= 0xC000 && *reinterpret_cast<const UINT*>(e->nSig) == message)
                    return e;
                continue;
            }
            if (e->nMessage != message)
                continue;
            // Only the low 16 bits count, so a code of -2, stored as 0xFFFFFFFE, matches the
            // 0xFFFE that LOWORD leaves of it.
            if ((e->nCode & 0xFFFF) != (code & 0xFFFF))
                continue;
            if (id < e->nID || id > e->nLastID)
                continue;
            return e;
        }
    }
    return nullptr;
}

BOOL AfxDispatchCmdMsg(CCmdTarget* target, UINT id, int code, AFX_PMSG pfn, void* extra, UINT_PTR sig)
{
    (void)code;
    // `sig` picks the type `pfn` is cast back to, so it must describe the handler's real
    // parameters. Handlers returning void count as having handled the command; those returning
    // BOOL decide for themselves whether it goes on to other targets.
    switch (sig) {
    case AfxSigCmd_v:
        (target->*pfn)();
        return TRUE;
    case AfxSigCmd_b:
        return (target->*reinterpret_cast<BOOL (CCmdTarget::*)()>(pfn))();
    case AfxSigCmd_RANGE:
        (target->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(pfn))(id);
        return TRUE;
    case AfxSigCmd_EX:
        return (target->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT)>(pfn))(id);
    case AfxSigNotify_v: {
        auto* n = static_cast<AFX_NOTIFY*>(extra);
        (target->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(n->pNMHDR, n->pResult);
        return TRUE;
    }
    case AfxSigNotify_b: {
        auto* n = static_cast<AFX_NOTIFY*>(extra);
        return (target->*reinterpret_cast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(
            n->pNMHDR, n->pResult);
    }
    case AfxSigNotify_RANGE: {
        auto* n = static_cast<AFX_NOTIFY*>(extra);
        (target->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(
            id, n->pNMHDR, n->pResult);
        return TRUE;
    }
    case AfxSigNotify_EX: {
        auto* n = static_cast<AFX_NOTIFY*>(extra);
        return (target->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(
            id, n->pNMHDR, n->pResult);
    }
    case AfxSigCmdUI: {
        auto* ui = static_cast<CCmdUI*>(extra);
        // Cleared before the call, so the answer is TRUE unless the handler sets it again to pass
        // the update on.
        ui->m_bContinueRouting = FALSE;
        (target->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(pfn))(ui);
        return !ui->m_bContinueRouting;
    }
    case AfxSigCmdUI_RANGE: {
        auto* ui = static_cast<CCmdUI*>(extra);
        ui->m_bContinueRouting = FALSE;
        (target->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*, UINT)>(pfn))(ui, id);
        return !ui->m_bContinueRouting;
    }
    default:
        return FALSE;
    }
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    UINT msg = 0;
    UINT c = static_cast<UINT>(code);
    // Other codes may carry a message in the high word: 0x004EFFFE splits into message 0x004E and
    // code 0xFFFE. A high word of 0 means WM_COMMAND. The update code is kept whole, since its
    // high word is no message.
    if (c != CN_UPDATE_COMMAND_UI) {
        msg = HIWORD(c);
        c = LOWORD(c);
    }
    if (msg == 0)
        msg = WM_COMMAND;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), msg, c, id);
    if (e == nullptr)
        return FALSE;
    // A caller that passes `handlerInfo` only asks who would handle the command; nothing is
    // called.
    if (handlerInfo != nullptr) {
        handlerInfo->pTarget = this;
        handlerInfo->pmf = e->pfn;
        return TRUE;
    }
    return AfxDispatchCmdMsg(this, id, static_cast<int>(c), e->pfn, extra, e->nSig);
}

namespace {
int g_waitCount = 0;
HCURSOR g_cursorBeforeWait = nullptr;
} // namespace

void AfxDoWaitCursor(int code)
{
    if (code > 0) {
        // Begins nest: only the first saves the old cursor, and only the end that brings the count
        // back to 0 restores it. After two begins and one end the wait cursor stays.
        if (g_waitCount++ == 0)
            g_cursorBeforeWait = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    } else if (code < 0) {
        // An end without a begin is ignored, so the count never drops below 0.
        if (g_waitCount > 0 && --g_waitCount == 0)
            SetCursor(g_cursorBeforeWait ? g_cursorBeforeWait : LoadCursor(nullptr, IDC_ARROW));
    } else if (g_waitCount > 0) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
    }
}

void CCmdTarget::BeginWaitCursor()
{
    AfxDoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor()
{
    AfxDoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor()
{
    AfxDoWaitCursor(0);
}

// ---- command user interface -------------------------------------------------------------------

CCmdUI::CCmdUI() = default;

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu != nullptr) {
        if (m_pSubMenu == nullptr)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther != nullptr && m_pOther->m_hWnd != nullptr) {
        // A control that goes grey while it has the focus hands it on.
        if (!on && ::GetFocus() == m_pOther->m_hWnd) {
            HWND parent = ::GetParent(m_pOther->m_hWnd);
            if (parent != nullptr)
                ::SendMessage(parent, WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(on);
    }
    // Set even where nothing was changed, as for a submenu, so DoUpdate does not decide over a
    // handler that has spoken.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu != nullptr) {
        if (m_pSubMenu == nullptr)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther != nullptr && m_pOther->m_hWnd != nullptr) {
        // Only a window that calls itself a button gets the message. It receives `check`
        // unchanged, so 2 can reach a three-state box, while a menu item knows only checked or
        // not.
        if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
            m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
    }
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR text)
{
    if (m_pMenu != nullptr) {
        if (m_pSubMenu == nullptr) {
            // ModifyMenu replaces the item's state along with its text, so the check and grey
            // flags are read first and passed back in.
            UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
            m_pMenu->ModifyMenu(m_nIndex,
                MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED | MF_DISABLED)), m_nID, text);
        }
    } else if (m_pOther != nullptr && m_pOther->m_hWnd != nullptr) {
        CString current;
        m_pOther->GetWindowText(current);
        // Written only when it differs, which spares a repaint on each update; null counts as
        // empty text.
        if (current != (text ? text : ""))
            m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (target == nullptr)
        return FALSE;
    m_bEnableChanged = FALSE;
    BOOL result = target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // The handler did not call Enable, or there was none: the item is then enabled exactly when
    // the target has a handler for the command, and greyed otherwise. The result still tells only
    // about the update handler.
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info { nullptr, nullptr };
        BOOL handler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(handler);
    }
    return result;
}
