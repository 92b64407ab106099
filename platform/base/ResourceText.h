// The string table of the loaded language resources: resource id -> text.
// On disk a resource file is UTF-8 lines of "id<TAB>text"; in memory the
// texts are Windows-1252 like every other CString.
#pragma once

#include "WinTypes.h"

// True once a resource table has been attached (the program's own, or a
// language file). Before that nothing can be looked up.
bool ResourceTableAttached();
void AttachResourceTable();
void DetachResourceTable();

// The text of `id`, or null when the table has none.
const char* FindResourceText(UINT id);
void SetResourceText(UINT id, const char* text);
void ClearResourceTexts();

// Loads a language resource file; false when it cannot be read. Lines that
// do not start with a number are skipped; `entries`, when given, gets the
// number of texts taken.
bool LoadResourceFile(const char* path, int* entries = nullptr);
