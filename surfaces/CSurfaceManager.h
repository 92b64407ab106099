// Where each surface the program has announced comes from: built live from
// the project's points ("realtime"), a LandXML file ("xml") or a surface
// file ("lfb"); and the selection that makes a named surface the surface
// library's current one, reading it from its surface file when it is not
// in memory.
#pragma once

#include "platform/base/CString.h"

#include <vector>

struct SurfaceEntry {
    CString name;
    CString kind = "notset";
    CString file;
    CString realtimeName = "realtime";
    CString lfbName = "lfb";
    CString xmlName = "xml";

    // Stores any text; one that is not a kind, or "notset", shows a box.
    void SetKind(const char* kindText);
};

class CSurfaceManager {
public:
    bool FindEntry(const char* name, SurfaceEntry& entry) const;
    int AddXmlSurface(const char* name);
    int AddRealtimeSurface(const char* name);
    int AddLfbSurfaces(const char* filePath, const std::vector<CString>& names);
    int RemoveAll();
    bool IsXmlSurface(const char* name) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    int GetEntry(int index, SurfaceEntry& entry) const;
    // Makes `name` the library's current surface: 1 already current, 2 made
    // current from memory, 3 read from its surface file, 0 not available
    // (with a message when `showMessages`), -1 an entry of unknown kind.
    int SelectSurface(const char* name, const char* tag, bool showMessages);

private:
    int IndexOf(const char* name) const;
    int Append(const char* name, const char* kind, const char* file);

    SurfaceEntry m_leading;
    std::vector<SurfaceEntry> m_entries;
};

extern CSurfaceManager theSurfaceManager;
