// CKeyMap: the keyboard shortcut table that assigns a hardware key of the
// data collector to each of the program's field functions. The table order
// decides which function a shared key belongs to; key 0 is no key. This is
// the table and its questions; its dispatcher and the Keyboard Shortcuts
// dialog complete it.
#pragma once

#include "platform/base/CString.h"

// One function of the table.
struct CShortcutEntry {
    int functionId = 0; // 1-44; 21 is not used
    CString text; // shown in the dialog
    CString settingsKey; // its key name in the [SHORTCUTS] settings section
    int key = 0; // Windows virtual-key code; 0 = no key
};

class CKeyMap {
public:
    // Slots of a table; the first GetCount() are used.
    enum : int { kSlots = 50 };
    // Function 29 opens the key pad (or toggles the soft input panel).
    enum : int { kFunctionKeyPad = 29 };

    // Starts with the default table, shortcuts enabled.
    CKeyMap();
    virtual ~CKeyMap();

    // The number of used entries (43).
    static int GetCount();
    // An entry of the active table (index 0 to GetCount() - 1), or null.
    CShortcutEntry* GetEntry(int index);

    int GetShortcutsDisabled() const { return m_disabled; }
    void SetShortcutsDisabled(int disabled) { m_disabled = disabled; }
    // The function the coding bar's user defined button runs (24, the
    // point database, until chosen).
    int GetUserButtonFunction() const { return m_userButton; }
    void SetUserButtonFunction(int functionId) { m_userButton = functionId; }

    // 1 when `key` is the key of function `functionId` (its first entry in
    // table order); 0 when all shortcuts are disabled or the key is 0.
    int IsKeyForFunction(int functionId, int key) const;

private:
    int m_disabled = 0;
    int m_userButton = 24;
    CShortcutEntry m_active[kSlots];
};

// The default table, built on the first call (texts in the current
// language) and unchanged afterwards; kSlots entries.
const CShortcutEntry* GetDefaultShortcuts();
