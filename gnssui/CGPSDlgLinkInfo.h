// The GPS Link Information dialog: the correction link's format, age,
// quality, status and reference station. This is the share the GNSS menu
// reaches today; the dialog's window joins it with the GNSS information
// dialogs, and until then running it shows nothing and answers Cancel.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

class CGPSDlgLinkInfo {
public:
    explicit CGPSDlgLinkInfo(CWnd* /*parent*/ = nullptr) { }
    virtual ~CGPSDlgLinkInfo() = default;
    CGPSDlgLinkInfo(const CGPSDlgLinkInfo&) = delete;
    CGPSDlgLinkInfo& operator=(const CGPSDlgLinkInfo&) = delete;

    int DoModal() { return IDCANCEL; }
};
