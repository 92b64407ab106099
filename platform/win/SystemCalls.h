// The shell and system calls of the Windows design that the program makes:
// opening a document with its viewer, starting a program, memory figures
// and the locale's date and time texts.
#pragma once

#include "platform/base/DateTime.h"
#include "platform/win/WinStructs.h"

typedef DWORD LCID;

// "open" (also a null verb) hands the file or address to the desktop's
// opener (xdg-open) as one argument, never through a shell. Answers a
// value above 32 on success, as the Windows call does.
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);
// Starts the program named first in `commandLine` (or `application`),
// splitting the rest into arguments by the Windows quoting rules; never
// through a shell. Windows paths are mapped to this system's. The child is
// reaped in the background; the handles in `processInfo` are null.
BOOL CreateProcess(LPCSTR application, LPSTR commandLine, void* processAttributes, void* threadAttributes,
    BOOL inheritHandles, DWORD creationFlags, void* environment, LPCSTR currentDirectory,
    LPSTARTUPINFO startupInfo, LPPROCESS_INFORMATION processInfo);
void GlobalMemoryStatus(LPMEMORYSTATUS status);
// Date and time texts: DATE_SHORTDATE, DATE_LONGDATE or a picture such as
// "dd MMM yyyy"; TIME_NOSECONDS etc. or a picture such as "HH:mm". A null
// time means now. Answers the characters written including the ending
// zero (the size needed when `size` is 0), 0 on failure.
int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size);
int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out, int size);
