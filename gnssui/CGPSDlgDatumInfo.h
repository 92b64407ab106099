// The GPS Position Information dialog: the position in geodetic and project
// coordinates with its precision and quality. This is the share the GNSS menu
// reaches today; the dialog's window joins it with the GNSS information
// dialogs, and until then running it shows nothing and answers Cancel.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

class CGPSDlgDatumInfo {
public:
    explicit CGPSDlgDatumInfo(CWnd* /*parent*/ = nullptr) { }
    virtual ~CGPSDlgDatumInfo() = default;
    CGPSDlgDatumInfo(const CGPSDlgDatumInfo&) = delete;
    CGPSDlgDatumInfo& operator=(const CGPSDlgDatumInfo&) = delete;

    int DoModal() { return IDCANCEL; }
};
