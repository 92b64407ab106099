// Keys in a list a crew picks from: a list view, a list box, a tree view, or
// a grid that takes no typing. The entry the keys highlight is the chosen
// one, as a tap on it would choose it, and Enter takes it.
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

// Handles `msg` when it is a key for a pick list and the list's owner acts
// on what it means; true when nothing more is to be done with it.
bool HandlePickListKey(MSG* msg);

// True while the owner of a pick list hears of a tap a key made rather than
// the stylus (a tap that also opens or folds a row can leave that to Enter).
bool IsPickByKey();
