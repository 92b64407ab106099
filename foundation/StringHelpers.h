// Small text helpers of the plain layers: C string copies, the Windows-style
// path builder, and moves between CString and C texts.
#pragma once

#include "platform/base/CString.h"

// Copies the NUL-terminated `source` (which must not be null) into
// `destination`, which must hold it.
void CopyString(char* destination, const char* source);
// The same, doing nothing when either is null.
void CopyStringChecked(char* destination, const char* source);

// Builds "<drive>:<folder>\<name>.<extension>" into `out` from the parts
// given (each may be null or empty; the parts may overlap `out`). A folder
// already ending in '\' or '/' gets no second separator; an extension
// without its '.' gets one. The result is a Windows-style path as the
// program stores it in its settings and files: hand it to the system only
// through MapWindowsPath (platform/base/PathUtil.h). `out` must hold the
// result.
void BuildPath(char* out, const char* drive, const char* folder, const char* name, const char* extension);

// The text's leading integer as the C library reads it (atoi): 0 when there
// is none.
int CStringToInt(const CString& text);
// Copies the text and its NUL into `out`, which holds GetLength() + 1 bytes.
void CStringToChars(const CString& text, char* out);
// `out` becomes the NUL-terminated `text` (empty for null).
void CharsToCString(const char* text, CString& out);
