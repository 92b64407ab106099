// Paths as the system's code holds them (Windows-1252 CString, '/' joins)
// and the few file-system questions it asks. Every name handed to the OS
// goes through OsPath, which converts it to UTF-8.
#pragma once

#include "CString.h"

#include <string>

// UTF-8 name for the OS.
std::string OsPath(const CString& path);
// Back from an OS name.
CString FromOsPath(const std::string& path);

// Joins with exactly one '/' between the parts; an empty part adds nothing.
CString PathJoin(const CString& folder, const CString& name);
// Whether the file system can hold a file of this name (no folder in it):
// at most 255 bytes in its on-disk (UTF-8) form.
bool FileNameFits(const CString& name);
// A path written by the Windows design ("C:\data\job1\job1.raw"): the drive
// is dropped and backslashes become '/'. Other paths are returned as given.
CString MapWindowsPath(const CString& path);
// Folder part (no trailing '/'), file part, extension (without '.').
CString PathFolder(const CString& path);
CString PathFileName(const CString& path);
CString PathExtension(const CString& path);
CString PathWithoutExtension(const CString& path);

bool FileExists(const CString& path);
bool FolderExists(const CString& path);
// Creates the folder and its parents; true when it exists afterwards.
bool MakeFolders(const CString& path);
bool DeleteFileAt(const CString& path);

// Finds `name` in `folder` whatever the case of its letters. An exact match
// wins; otherwise the first case-insensitive match in name order. Returns the
// full path, or an empty text when nothing matches.
CString FindFileNoCase(const CString& folder, const CString& name);
// FindFileNoCase on the folder of `path`; `path` itself when nothing matches.
CString ResolvePathNoCase(const CString& path);

// The folder that holds the running program; SetApplicationFolder overrides
// it (tests, installs with a prefix).
CString ApplicationFolder();
void SetApplicationFolder(const CString& folder);
// The user's home folder (the stand-in where a folder is not writable).
CString HomeFolder();
