// What the coordinate file export and import dialogs share: their frame,
// the delimiter and layout lists, and the placing of their rows.
#pragma once

#include "gnssui/GnssDialogSupport.h"
#include "platform/win/WinLayer.h"

class CValueCombo;

// The frame of both dialogs (hand-held landscape size, Tahoma 8).
DialogTemplate CoordsDialogFrame(UINT id);
// "Comma" (value 0) and "Space" (1) under the two string ids.
void FillDelimiterList(CValueCombo& list, UINT commaId, UINT spaceId);
// The four layouts with their values 0 to 3, the strings from `firstId`
// on in that order.
void FillFormatList(CValueCombo& list, UINT firstId);
// The rows one below the other in the body, labels taking 40 percent.
void ArrangeCoordsRows(CWnd* dialog, const CRect& body, const GnssDialogRow* rows, size_t count);
