// CObject with run-time class information (dynamic creation by class),
// CCmdTarget with its message and command table, and CCmdUI, the object
// through which a command's user interface is enabled and checked.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/Geometry.h"
#include "platform/win/WinApi.h"

class CObject;
class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // Null for classes registered without dynamic creation.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The registered class of that name, or null.
    static CRuntimeClass* FromName(LPCSTR className);
};

// Registers a run-time class by name (used by the IMPLEMENT_ macros).
struct AfxClassRegistrar {
    explicit AfxClassRegistrar(CRuntimeClass* cls);
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    static CRuntimeClass* _GetBaseClass();                                                                   \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                 \
    CRuntimeClass* class_name::_GetBaseClass()                                                               \
    {                                                                                                        \
        return RUNTIME_CLASS(base_class_name);                                                               \
    }                                                                                                        \
    CRuntimeClass class_name::class##class_name                                                              \
        = { #class_name, sizeof(class class_name), wSchema, pfnNew, &class_name::_GetBaseClass };            \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }                                                                                                        \
    static const AfxClassRegistrar _afxRegister##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

class CObject {
public:
    virtual ~CObject();
    virtual CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* _GetBaseClass();

protected:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// ---- message and command tables ---------------------------------------------

typedef void (CCmdTarget::*AFX_PMSG)();

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message, or WM_COMMAND / WM_NOTIFY for commands
    UINT nCode; // control notification code (low 16 bits)
    UINT nID; // control or command id (first of a range)
    UINT nLastID; // last id of a range
    UINT_PTR nSig; // handler signature, or the address of a registered message's id
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// What WM_NOTIFY handlers receive through the command route.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// What reflected WM_CTLCOLOR handlers receive.
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};

// Handler signatures of the table entries.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSigCmd_v, // void ()
    AfxSigCmd_b, // BOOL ()
    AfxSigCmd_RANGE, // void (UINT id)
    AfxSigCmd_EX, // BOOL (UINT id)
    AfxSigCmdUI, // void (CCmdUI*)
    AfxSigCmdUI_RANGE, // void (CCmdUI*, UINT id)
    AfxSigNotify_v, // void (NMHDR*, LRESULT*)
    AfxSigNotify_b, // BOOL (NMHDR*, LRESULT*)
    AfxSigNotify_RANGE, // void (UINT id, NMHDR*, LRESULT*)
    AfxSigNotify_EX, // BOOL (UINT id, NMHDR*, LRESULT*)
    AfxSig_vv, // void ()
    AfxSig_v_up, // void (UINT_PTR)
    AfxSig_v_uii, // void (UINT, int, int)
    AfxSig_v_ii, // void (int, int)
    AfxSig_v_uR, // void (UINT, LPRECT)
    AfxSig_v_uP, // void (UINT, CPoint)
    AfxSig_v_uuu, // void (UINT, UINT, UINT)
    AfxSig_v_W, // void (CWnd*)
    AfxSig_v_b, // void (BOOL)
    AfxSig_v_bu, // void (BOOL, UINT)
    AfxSig_b_D, // BOOL (CDC*)
    AfxSig_h_DWu, // HBRUSH (CDC*, CWnd*, UINT)
    AfxSig_h_Du, // HBRUSH (CDC*, UINT) (reflected)
    AfxSig_b_Wuu, // BOOL (CWnd*, UINT, UINT)
    AfxSig_v_uuS, // void (UINT, UINT, CScrollBar*)
    AfxSig_v_uu, // void (UINT, UINT) (reflected scroll)
    AfxSig_u_v, // UINT ()
    AfxSig_i_CS, // int (LPCREATESTRUCT)
    AfxSig_b_HI, // BOOL (HELPINFO*)
    AfxSig_b_usP, // BOOL (UINT, short, CPoint)
    AfxSig_v_iDI, // void (int, LPDRAWITEMSTRUCT)
    AfxSig_v_iMI, // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_v_uWb, // void (UINT, CWnd*, BOOL)
    AfxSig_v_WP, // void (CWnd*, CPoint)
    AfxSig_v_Mub, // void (CMenu*, UINT, BOOL)
    AfxSig_v_POS, // void (WINDOWPOS*)
    AfxSig_v_MMI, // void (MINMAXINFO*)
    AfxSig_l_P, // LRESULT (CPoint)
    AfxSig_v_bD, // void (BOOL, DWORD)
    AfxSig_i_Wuu, // int (CWnd*, UINT, UINT)
    AfxSig_v_ul, // void (UINT, LPARAM)
    AfxSig_b_b, // BOOL (BOOL)
    AfxSig_l_wl, // LRESULT (WPARAM, LPARAM)
    AfxSig_v_DI, // void (LPDRAWITEMSTRUCT) (reflected)
    AfxSig_v_wl, // void (WPARAM, LPARAM) (thread messages)
};

// Windows-message tables use one WM_CTLCOLOR entry for every control kind.
constexpr UINT WM_CTLCOLOR = 0x0019;
// Entries of registered messages carry this message number.
constexpr UINT AFX_REGISTERED_MESSAGE = 0xC000;

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Routes a command, control notification or update request to this
    // object's table. With `handlerInfo` it only reports whether a handler
    // exists.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The entry of `map`'s chain for a window message, or null.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
};

BOOL AfxDispatchCmdMsg(CCmdTarget* target, UINT id, int code, AFX_PMSG pfn, void* extra, UINT_PTR sig);

void AfxDoWaitCursor(int code);

// Shows the wait cursor for its lifetime.
class CWaitCursor {
public:
    CWaitCursor() { AfxDoWaitCursor(1); }
    ~CWaitCursor() { AfxDoWaitCursor(-1); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() { AfxDoWaitCursor(0); }
};

class CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;
    CMenu* m_pParentMenu = nullptr;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCSTR text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks `target` to update this item; without a handler, disables it when
    // asked (command buttons nobody handles are greyed).
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

#include "platform/win/MessageMap.h"
