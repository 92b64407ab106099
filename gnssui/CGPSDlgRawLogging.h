// The GPS Raw Data Logging dialog: starting and stopping the recording of
// raw observations in the receiver's memory. This is the share the GNSS
// connection reaches today (a reference receiver offers it right after
// connecting); the dialog's window joins it with the GNSS information
// dialogs, and until then running it changes nothing and answers Cancel.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

class CGPSDlgRawLogging {
public:
    explicit CGPSDlgRawLogging(CWnd* /*parent*/ = nullptr) { }
    virtual ~CGPSDlgRawLogging() = default;
    CGPSDlgRawLogging(const CGPSDlgRawLogging&) = delete;
    CGPSDlgRawLogging& operator=(const CGPSDlgRawLogging&) = delete;

    int DoModal() { return IDCANCEL; }
};
