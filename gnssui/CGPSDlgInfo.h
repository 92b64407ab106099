// The GPS Sensor Information dialog: the receiver's identification, firmware,
// power and sensor texts. This is the share the GNSS menu reaches today; the
// dialog's window joins it with the GNSS information dialogs, and until then
// running it shows nothing and answers Cancel.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

class CGPSDlgInfo {
public:
    explicit CGPSDlgInfo(CWnd* /*parent*/ = nullptr) { }
    virtual ~CGPSDlgInfo() = default;
    CGPSDlgInfo(const CGPSDlgInfo&) = delete;
    CGPSDlgInfo& operator=(const CGPSDlgInfo&) = delete;

    int DoModal() { return IDCANCEL; }
};
