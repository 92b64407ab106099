/*
 * Gives the two coordinate file dialogs a common look by adapting the shared GNSS frame, choice
 * lists and row layout.
 */
#include "exchange/CoordsDialogSupport.h"

#include "foundation/LoadStr.h"
#include "ui/ValueCombo.h"

DialogTemplate CoordsDialogFrame(UINT id)
{
    DialogTemplate t = GnssDialogFrame(id, true);
    t.cx = 168;
    t.cy = 120;
    return t;
}

void FillDelimiterList(CValueCombo& list, UINT commaId, UINT spaceId)
{
    list.AddItem(LoadStr(commaId, "Comma"), 0);
    list.AddItem(LoadStr(spaceId, "Space"), 1);
}

void FillFormatList(CValueCombo& list, UINT firstId)
{
    const char* names[] = { "Extended with Header", "Extended", "Standard with Header", "Standard" };
    // The loop value is the string id offset, the index of the fallback name and the stored item
    // value, so the three must keep one order.
    for (int value = 0; value < 4; ++value)
        list.AddItem(LoadStr(firstId + static_cast<UINT>(value), names[value]), value);
}

void ArrangeCoordsRows(CWnd* dialog, const CRect& body, const GnssDialogRow* rows, size_t count)
{
    ArrangeGnssRows(dialog, body, rows, count, 40);
}
