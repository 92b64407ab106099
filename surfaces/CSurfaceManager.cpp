/*
 * Keeps a list of announced surfaces, each with a name, a kind text and, for lfb surfaces, a file
 * path, and makes a surface current by name. The add methods ask IndexOf before they call Append,
 * so no two entries share a name, ignoring case. SelectSurface tries what the surface library
 * already has before it consults the list, where the entry's kind decides whether a load is
 * attempted.
 */
#include "surfaces/CSurfaceManager.h"

#include "platform/base/WinTypes.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/lf_library.h"

#include <string>
#include <strings.h>

CSurfaceManager theSurfaceManager;

// A null text is stored as an empty one, which matches none of the three kinds and so also shows a
// box.
void SurfaceEntry::SetKind(const char* kindText)
{
    kind = kindText != nullptr ? kindText : "";
    if (kind == "notset")
        lf_message_box("Error WW-ER45PPKJ", MB_OK);
    else if (kind != realtimeName && kind != lfbName && kind != xmlName)
        lf_message_box("Error ER45PPKJ", MB_OK);
}

int CSurfaceManager::IndexOf(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.CompareNoCase(name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Does not look for duplicates itself, so callers must have checked the name with IndexOf. The
// constant 1 lets AddLfbSurfaces sum its results.
int CSurfaceManager::Append(const char* name, const char* kind, const char* file)
{
    SurfaceEntry entry;
    entry.name = name;
    entry.SetKind(kind);
    entry.file = file != nullptr ? file : "";
    m_entries.push_back(entry);
    return 1;
}

bool CSurfaceManager::FindEntry(const char* name, SurfaceEntry& entry) const
{
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    entry = m_entries[index];
    return true;
}

int CSurfaceManager::AddXmlSurface(const char* name)
{
    if (name == nullptr || IndexOf(name) >= 0)
        return 0;
    return Append(name, "xml", nullptr);
}

// Returns 1 even when nothing is added, so the result does not tell a new name from a known one.
int CSurfaceManager::AddRealtimeSurface(const char* name)
{
    if (name != nullptr && IndexOf(name) < 0)
        Append(name, "realtime", nullptr);
    return 1;
}

int CSurfaceManager::AddLfbSurfaces(const char* filePath, const std::vector<CString>& names)
{
    int added = 0;
    for (const CString& name : names) {
        // Entries appended earlier in this loop count too: for the names "EG" and "eg" the first
        // is added, the second shows the message, and the result is 1.
        if (IndexOf(name) >= 0) {
            const std::string text = lf_format("Unable to add surface %s\nfrom lfb file\n%s.\n\nA surface with this "
                                               "name\nhas already been added.",
                static_cast<const char*>(name), filePath != nullptr ? filePath : "");
            lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
            continue;
        }
        added += Append(name, "lfb", filePath);
    }
    return added;
}

int CSurfaceManager::RemoveAll()
{
    const int count = GetCount();
    m_entries.clear();
    return count;
}

bool CSurfaceManager::IsXmlSurface(const char* name) const
{
    const int index = IndexOf(name);
    return index >= 0 && m_entries[index].kind == m_entries[index].xmlName;
}

int CSurfaceManager::GetEntry(int index, SurfaceEntry& entry) const
{
    if (index < 0 || index >= GetCount())
        return 0;
    entry = m_entries[index];
    return 1;
}

int CSurfaceManager::SelectSurface(const char* name, const char* tag, bool showMessages)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    if (csrf != nullptr) {
        const char* current = csrf->name != nullptr ? csrf->name : ".";
        if (strcasecmp(current, name) == 0)
            return 1;
    }
    // 0 from the library means success, so a surface in memory is selected even if it has no entry
    // here.
    if (surf_set_current(name, 0) == 0)
        return 2;
    const int index = IndexOf(name);
    if (index < 0) {
        if (showMessages)
            lf_message_box("Error 45P-P98", MB_OK | MB_ICONWARNING);
        return 0;
    }
    const SurfaceEntry& entry = m_entries[index];
    if (entry.kind == entry.lfbName) {
        if (lf_load_from_lfb(name, showMessages) == 0) {
            if (showMessages) {
                const std::string text = lf_format(
                    "%s\nsurface %s\nnot in memory and not in lfb file.", tag != nullptr ? tag : "", name);
                lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
            }
            return 0;
        }
        // Loading alone is not taken as selecting, so the library is asked again now that the
        // surface should be in memory.
        if (surf_set_current(name, 0) != 0) {
            if (showMessages)
                lf_message_box("Error RT45P-P98", MB_OK | MB_ICONWARNING);
            return 0;
        }
        return 3;
    }
    // An XML surface is not loaded from here; the user is only told where to do it.
    if (entry.kind == entry.xmlName) {
        if (showMessages) {
            const std::string text = lf_format("Use the View Manager to load this XML surface:\n%s", name);
            lf_message_box(text.c_str(), MB_OK | MB_ICONINFORMATION);
        }
        return 0;
    }
    if (entry.kind == entry.realtimeName)
        return 0;
    return -1;
}
