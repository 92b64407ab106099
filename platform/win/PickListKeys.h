// Keys in a list a crew picks from: a list view, a list box, a tree view, or
// a grid that takes no typing. The entry the keys highlight is the chosen
// one, as a tap on it would choose it, and Enter takes it. Both programs'
// dialog bases, the field program's tool bars and the standard Open and
// Save dialogs hand every message to HandlePickListKey before their own
// keys.
//
// Dialogs learn of a choice from the tap on an entry (NM_CLICK), while the
// controls report a highlight moved by a key only as a selection change; a
// dialog that kept the tapped entry would act on it after the arrows had
// moved on. So a key that moves the highlight of a list view or a grid
// reaches the list's owner as a tap on the entry it lands on (list boxes and
// trees report key moves in the notification their owners read, and a tree's
// tap handler looks at the mouse). Enter on an entry reaches the owner as a
// double click on it: the entry is taken, as the crew taking it with the
// stylus does. An owner that has no use for a double click leaves Enter to
// the form's own rule.
#pragma once

#include "platform/win/WinLayer.h"

// A control of a layer above this one that can be a list to pick from (the
// grid): it says whether it is one now, which entry it highlights, and tells
// its owner of a tap or double click on an entry as it does for the stylus.
class CPickListControl {
public:
    virtual ~CPickListControl() = default;
    // False while the control is a table of values that takes typing.
    virtual bool IsPickList() const = 0;
    // The highlighted entry's row and column; false when none is.
    virtual bool GetHighlightedEntry(int& row, int& column) const = 0;
    // Sends the owner the notification `code` (NM_CLICK, NM_DBLCLK) for the entry.
    virtual void NotifyOwnerOfEntry(UINT code, int row, int column) = 0;
};

// Handles `msg` when it is a key for a pick list and the list's owner acts
// on what it means; true when nothing more is to be done with it.
bool HandlePickListKey(MSG* msg);

// True while the owner of a pick list hears of a tap a key made rather than
// the stylus (a tap that also opens or folds a row can leave that to Enter).
bool IsPickByKey();
