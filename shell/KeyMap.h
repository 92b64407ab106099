// CKeyMap: the keyboard shortcut table that assigns a hardware key of the
// data collector to each of the program's field functions, the dispatcher
// that runs the function of a pressed key in the current tool-bar mode, and
// the Keyboard Shortcuts dialog in which the surveyor reassigns the keys.
// The table order decides which function a shared key belongs to; key 0 is
// no key.
#pragma once

#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <memory>

class CGridCtrl;
class CImageList;

// One function of the table.
struct CShortcutEntry {
    int functionId = 0; // 1-44; 21 is not used
    CString text; // shown in the dialog
    CString settingsKey; // its key name in the [SHORTCUTS] settings section
    int key = 0; // Windows virtual-key code; 0 = no key
};

class CKeyMap : public CXGDialog {
    DECLARE_DYNAMIC(CKeyMap)
public:
    // Slots of a table; the first GetCount() are used.
    enum : int { kSlots = 50 };
    // Function 29 opens the key pad (or toggles the soft input panel).
    enum : int { kFunctionKeyPad = 29 };
    enum : UINT {
        IDD = 2677,
        IdGrid = 1150,
        IdDisableAll = 1402,
        IdPrompt = 1368,
        IdSetShortcut = 1153,
        IdSetUserButton = 1151,
        IdResetAll = 1152,
        IdDisableShortcut = 1154
    };
    // The image that marks the user button's function in the grid.
    enum : int { kUserButtonImage = 37 };

    // Starts with the default table, shortcuts enabled.
    CKeyMap();
    ~CKeyMap() override;

    // The number of used entries (43).
    static int GetCount();
    // An entry of the active table (index 0 to GetCount() - 1), or null.
    CShortcutEntry* GetEntry(int index);
    // An entry of the dialog's working table, or null.
    CShortcutEntry* GetWorkingEntry(int index);

    int GetShortcutsDisabled() const { return m_disabled; }
    void SetShortcutsDisabled(int disabled) { m_disabled = disabled; }
    // The function the coding bar's user defined button runs (24, the
    // point database, until chosen).
    int GetUserButtonFunction() const { return m_userButton; }
    void SetUserButtonFunction(int functionId) { m_userButton = functionId; }
    int GetWorkingUserButtonFunction() const { return m_workingUserButton; }
    // True for a function id of the table (1-44 but 21).
    static bool IsFunctionId(int functionId);

    // 1 when `key` is the key of function `functionId` (its first entry in
    // table order); 0 when all shortcuts are disabled or the key is 0.
    int IsKeyForFunction(int functionId, int key) const;
    // Runs the function of `key` in tool-bar mode `mode`: 1 when a function
    // ran and the key is consumed, else 0.
    int Dispatch(int key, int mode);
    // Runs a function (1-44) as its key would; 1 when it acted.
    int RunFunction(int functionId, int key, int mode);
    // The coding bar's user defined button.
    int RunUserButton(int mode) { return RunFunction(m_userButton, 0, mode); }

    // The name of a virtual-key code as the dialog shows it.
    static CString GetKeyName(int key);
    // A settings value of a key ("0x1B", "1B"): its last two characters as
    // a hexadecimal key code. False for a value that does not end in two
    // hexadecimal digits; the entry then keeps its key.
    static bool ParseKeyValue(const CString& value, int* key);

    // ---- the dialog ----
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The table index whose key is being captured, -1 when none.
    int GetCaptureIndex() const { return m_captureIndex; }
    CGridCtrl* GetGrid() const { return m_grid.get(); }
    // Grid row of the first selected cell, -1 with none.
    int GetSelectedRow() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetShortcut();
    afx_msg void OnDisableShortcut();
    afx_msg void OnSetUserButton();
    afx_msg void OnResetAll();
    afx_msg void OnDisableAll();
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();
    void ShowRowKey(int index);
    void MarkUserButtonRow();
    void EndCapture();
    void WarnDuplicateKey(int index);

    CButton m_disableAll;
    CStatic m_prompt;
    CToolButton m_setShortcut;
    CToolButton m_setUserButton;
    CToolButton m_resetAll;
    CToolButton m_disableShortcut;
    int m_disabled = 0;
    int m_captureIndex = -1;
    std::unique_ptr<CGridCtrl> m_grid;
    int m_userButton = 24;
    int m_workingUserButton = 24;
    std::unique_ptr<CImageList> m_images;
    CShortcutEntry m_active[kSlots];
    CShortcutEntry m_working[kSlots];
    int m_layoutPending = 1;
};

// The default table, built on the first call (texts in the current
// language) and unchanged afterwards; kSlots entries.
const CShortcutEntry* GetDefaultShortcuts();
// Copies `count` entries; false (and a log line) for a null table.
bool CopyShortcutTable(CShortcutEntry* target, const CShortcutEntry* source, int count);
