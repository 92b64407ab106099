/*
 * Starts the surface library, fills its data folder with support files, and passes the program's
 * requests on to the surface manager, the surface file reader and writer, and the in-memory chain
 * of surfaces that hangs off `surf_root`. Announcing and loading are separate steps: listing a
 * surface file only registers its names with the manager, and a later load looks the name up there
 * to learn which file to read. Results come back as plain ints, mostly 1 or 0, though some calls
 * answer a count.
 */
#include "surfaces/lf_library.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/base/WinTypes.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/lfb.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"

#include <string>
#include <unistd.h>

namespace {

int initialized = 0;

} // namespace

int lf_initialize(const char* dataPath)
{
    // Once a start has succeeded, a call with another folder changes nothing: the first `dataPath`
    // stays in force.
    if (initialized)
        return 1;
    cad_set_support_folder(dataPath);
    if (!lf_start())
        return 0;
    initialized = 1;
    cad_printf("\nInitialized Modeling in KW");
    return 1;
}

int lf_install_support_files(const char* applicationFolder, const char* dataPath)
{
    // The folder must already exist; it is not created here.
    if (dataPath == nullptr || dataPath[0] == '\0' || !FolderExists(CString(dataPath)))
        return 0;
    const CString data(dataPath);
    int written = 0;
    for (const lf_support_file& file : lf_support_files()) {
        const CString name(file.name);
        // The search ignores case, so a copy under another capitalisation counts as present and is
        // not overwritten.
        if (!FindFileNoCase(data, name).IsEmpty())
            continue;
        std::string content;
        const CString installed
            = applicationFolder != nullptr ? FindFileNoCase(CString(applicationFolder), name) : CString();
        // `assign` replaces whatever a failed read may have left in `content`, and the explicit
        // size keeps zero bytes in the built-in copy intact.
        if (installed.IsEmpty() || !ReadWholeFile(installed, content))
            content.assign(file.bytes, file.size);
        // A failed write is merely not counted: with two files lacking and one write failing, the
        // answer is 1.
        if (WriteFileAtomic(PathJoin(data, name), content))
            ++written;
    }
    return written;
}

int lf_register_xml_surface(const char* name)
{
    theSurfaceManager.AddXmlSurface(name);
    return 1;
}

int lf_register_realtime_surface(const char* name)
{
    return theSurfaceManager.AddRealtimeSurface(name);
}

int lf_load_from_lfb(const char* name, int)
{
    std::string upper = name != nullptr ? name : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    SurfaceEntry entry;
    // An announced surface without a file, having nothing to read, answers 0 like an unknown name.
    if (!theSurfaceManager.FindEntry(upper.c_str(), entry) || entry.file.IsEmpty())
        return 0;
    lfb_read_named(entry.file, upper.c_str());
    return 1;
}

int lf_read_lfb(const char* filePath, std::vector<CString>& names)
{
    const std::string path = filePath != nullptr ? filePath : "";
    if (path.empty() || ::access(path.c_str(), R_OK) != 0) {
        const std::string text = lf_format("Attempting to read lfb file:\n%s\nbut unable to access it!", path);
        lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
        return 0;
    }
    cad_resbuf* list = lfb_list(path.c_str());
    std::vector<CString> working;
    int listed = 0;
    for (cad_resbuf* node = list; node != nullptr; node = node->next, ++listed)
        working.emplace_back(node->resval.rstring);
    lfb_list_free(list);
    // Copied before "." is taken out: for a file holding ".", "A1" and "B2" the caller gets three
    // names, while two are announced and 2 is returned.
    names = working;
    for (auto it = working.begin(); it != working.end(); ++it)
        if (*it == ".") {
            working.erase(it);
            --listed;
            // The erase invalidates `it`, so the loop must end here.
            break;
        }
    theSurfaceManager.AddLfbSurfaces(path.c_str(), working);
    if (listed != static_cast<int>(working.size()))
        lf_message_box("Warning LF-2ER34RRPHG", MB_OK);
    return static_cast<int>(working.size());
}

int lf_write_lfb(const char* surfaceName, const char* filePath, const char* storedName)
{
    const std::string name = std::string(surfaceName != nullptr ? surfaceName : "").substr(0, 63);
    const std::string path = std::string(filePath != nullptr ? filePath : "").substr(0, 255);
    // A failed write is reported by the writer and answered with 0, so that
    // no caller takes it for a saved file.
    return lfb_write(name.c_str(), path.c_str(), 1, storedName) == 0 ? 1 : 0;
}

int lf_check_surface_name(const char* name)
{
    std::string upper = name != nullptr ? name : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return surf_name_ok(upper.c_str()) == nullptr ? 1 : 0;
}

int lf_delete_surface(const char* name)
{
    // The chain is singly linked, so the search yields the predecessor and the surface itself is
    // `prev->next`.
    surf* prev = name != nullptr && std::string(name) != "." ? surf_find_prev(name) : nullptr;
    if (prev != nullptr && prev->next != nullptr) {
        // The current surface goes back to the root with it, never to a
        // record that has left the registry.
        surf_unlink(prev->next);
    } else {
        // The root heads the chain: its link is kept across the free and put back, so the other
        // surfaces stay reachable.
        surf* link = surf_root.next;
        surf_free(&surf_root);
        surf_root.next = link;
    }
    return 1;
}

int lf_reset_surfaces()
{
    theSurfaceManager.RemoveAll();
    return 1;
}
