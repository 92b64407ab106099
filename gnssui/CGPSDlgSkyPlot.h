// The Satellite Plot dialog: the satellites the receiver reports as a sky
// plot or a list. This is the share the instrument tool bar reaches (its
// satellites button runs it modally); the dialog's window joins it with the
// GNSS information dialogs, and until then running it shows nothing and
// answers Cancel.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

class CGPSDlgSkyPlot {
public:
    explicit CGPSDlgSkyPlot(CWnd* /*parent*/ = nullptr) { }
    virtual ~CGPSDlgSkyPlot() = default;
    CGPSDlgSkyPlot(const CGPSDlgSkyPlot&) = delete;
    CGPSDlgSkyPlot& operator=(const CGPSDlgSkyPlot&) = delete;

    int DoModal() { return IDCANCEL; }
};
