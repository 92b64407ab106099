/*
 * Gets and sets the options held in lf_opt, and runs volume and information queries on surfaces
 * chosen by name. An accepted setting goes into lf_opt first and is then saved through
 * entry_write_settings. The volume calls bring in their surfaces through entry_select_pair, test
 * the datum and only then compute, so a failed step ends the call with 0 after its message. The
 * boundary volume is spread over several calls that share the static area_volume: begin sets names
 * and datum, add appends vertices, compute closes the ring and uses it, and end empties it.
 */
#include "surfaces/lf_settings_volume.h"

#include "platform/base/AtomicFileWriter.h"
#include "platform/base/MessageBox.h"
#include "platform/base/PathUtil.h"
#include "platform/base/WinTypes.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/surf_stats.h"
#include "surfaces/engine/surf_volume.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_library.h"

#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The area volume's boundary, kept from the first begin until the end.
struct area_volume_state {
    // Both names are stored as entry_name returns them; an empty second name means that no second
    // surface was given.
    std::string first;
    std::string second;
    // Stored as it comes in; lf_volume_area_compute tests that it is finite.
    double datum = 0;
    // x is the easting and y the northing, the reverse of the argument order of
    // lf_volume_area_add.
    std::vector<lf_point> vertex;
    // Set by begin or by the first add. While it is true, another begin keeps the vertices already
    // collected.
    bool exists = false;
};

area_volume_state area_volume;

// Names are kept as the library keeps surface names.
std::string entry_name(const char* name)
{
    // A null name becomes an empty one, and a 70-character name is cut to its first 63 characters.
    return std::string(name != nullptr ? name : "").substr(0, 63);
}

// Saves the options to the configured path or, when that is empty, to lf.qcf in the support
// folder. With both empty the writer gets an empty path. The writer's result goes back unchanged,
// 0 for written.
int entry_write_settings()
{
    std::string path = lf_state.lf_config_path;
    if (path.empty() && !lf_state.support_folder.empty())
        path = PathJoin(CString(lf_state.support_folder.c_str()), "lf.qcf").str();
    return lf_settings_write(path.c_str());
}

void entry_info(const std::string& text)
{
    lf_message_box(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

// Selects a volume's surface silently; on failure says what to do.
bool entry_select_for_volume(const std::string& name, const char* tag)
{
    // Any positive result counts as selected here; lf_surface_info looks at the exact value.
    if (theSurfaceManager.SelectSurface(name.c_str(), tag, false) > 0)
        return true;
    if (theSurfaceManager.IsXmlSurface(name.c_str()))
        entry_info(
            lf_format("You need to load this XML surface:\n%s\nUse the View Manager to do this.", name));
    else
        entry_info(lf_format("You need to load this surface:\n%s", name));
    return false;
}

// Both surfaces of a volume selected, or 0 after the message.
bool entry_select_pair(
    const std::string& first, const std::string& second, const char* first_tag, const char* second_tag)
{
    if (!entry_select_for_volume(first, first_tag))
        return false;
    // With no second surface the pair is complete, and the caller passes the empty name on to the
    // volume routine.
    if (second.empty())
        return true;
    // Case is ignored, so "EG" and "eg" count as one surface. The test follows the first
    // selection, so a first surface that cannot be selected is reported before the clash.
    if (strcasecmp(first.c_str(), second.c_str()) == 0) {
        entry_info(
            "You have the same surface picked for\nboth the top and second surfaces.\nNo calculation will be "
            "performed.");
        return false;
    }
    return entry_select_for_volume(second, second_tag);
}

// Passes the result through and adds a box just when it is 0 and vol_failure has a text, so a 0
// without a reason stays silent here.
int entry_volume_result(int result)
{
    if (result == 0 && !vol_failure().empty())
        entry_info("No volume was computed.\n" + vol_failure());
    return result;
}

// Refuses NaN and both infinities. The callers test the datum even when a second surface is named.
bool entry_datum_usable(double datum)
{
    if (std::isfinite(datum))
        return true;
    entry_info("No volume was computed.\nThe datum elevation is not a number.");
    return false;
}

// A name the surface name rule accepts, checked without a message.
bool entry_plain_name(const char* name)
{
    // Lower-case letters are not in the set: "SITE 1" passes and "Site 1" does not.
    static const char allowed[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-_$ ";
    // The longest accepted name has 31 characters.
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= 32)
        return false;
    for (const char* p = name; *p != '\0'; ++p)
        if (std::strchr(allowed, *p) == nullptr)
            return false;
    return true;
}

// Shows the engine's linked surfaces followed by the manager's entries in one box, then offers to
// write the current surface as an lfb file in the support folder. It is reached through
// lf_set_contour_interval with a value below -998.
void entry_list_surfaces()
{
    std::string text;
    // The list starts at surf_root itself, so there is at least one line. A surface EG with 120
    // points, a TIN, no grid and 3 breaklines gives "EG,pts=120,tin=1,tgrd=0,nb=3".
    for (const surf* s = &surf_root; s != nullptr; s = s->next)
        text += lf_format("%s,pts=%d,tin=%d,tgrd=%d,nb=%d\n", s->name != nullptr ? s->name : ".",
            static_cast<int>(s->np), s->linex != nullptr ? 1 : 0, s->tgrid != nullptr ? 1 : 0,
            static_cast<int>(s->nb));
    for (int i = 0; i < theSurfaceManager.GetCount(); ++i) {
        SurfaceEntry entry;
        if (theSurfaceManager.GetEntry(i, entry))
            text += lf_format(
                "%s,%s\n", static_cast<const char*>(entry.name), static_cast<const char*>(entry.kind));
    }
    PlatformMessageBox(nullptr, CString(text.c_str()), CString("Bramblecote surfaces"), MB_OK);
    // There may be no current surface, or one without a name; either way there is nothing to offer
    // for writing.
    const char* name = csrf != nullptr ? csrf->name : nullptr;
    if (name == nullptr || name[0] == '\0')
        return;
    if (lf_message_box("Do you want to write out a lfb\nfile of current surface?", MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    // Only a name of the name rule becomes a file name: the work surface of
    // a volume run carries its report title instead.
    if (!entry_plain_name(name)) {
        lf_message_box(
            lf_format("The surface name\n%s\ncannot be a file name.", name).c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string path
        = PathJoin(CString(lf_state.support_folder.c_str()), CString((std::string(name) + ".lfb").c_str()))
              .str();
    // Only a result of 1 means that the file was written; any other value leads to the refusal
    // text below.
    if (lf_write_lfb(name, path.c_str(), nullptr) == 1) {
        lf_message_box(path.c_str(), MB_OK);
        return;
    }
    // The writer's own report goes to the library's console alone: the
    // surveyor who asked for the file is told here that there is none.
    std::string refused = lf_format(lf_msg(408), path.c_str());
    // Leading line ends would open the box with blank lines. If the text were nothing but line
    // ends, the search would give npos and the erase would empty it.
    refused.erase(0, refused.find_first_not_of("\r\n"));
    lf_message_box((refused + "\n" + std::string(UnsavedFileText(CString(path.c_str())))).c_str(),
        MB_OK | MB_ICONWARNING);
}

} // namespace

double lf_get_contour_interval()
{
    return lf_opt.interval;
}

void lf_set_contour_interval(double interval)
{
    // There is no return here: -999 shows the list, then fails the lower limit below and ends in
    // the warning with the interval unchanged.
    if (interval < -998)
        entry_list_surfaces();
    // An infinite interval would pass the lower limit but trace nothing.
    if (interval >= 0.001 && std::isfinite(interval)) {
        lf_opt.interval = interval;
        entry_write_settings();
        return;
    }
    lf_message_box(
        lf_format("Warning, contour intervals must be > 0.001\n(%f) is too small.", interval).c_str(),
        MB_OK | MB_ICONWARNING);
}

double lf_get_grid_size()
{
    const double x = lf_opt.cellsize[0], y = lf_opt.cellsize[1];
    // NaN compares unequal even to itself, so a pair of NaN values also gets the warning.
    if (x != y || std::isnan(x) || std::isnan(y)) {
        entry_info(
            lf_format("Warning getting grid size.\nThe current X and Y values are different for the grid "
                      "size:\n(X = %f, Y = %f)\nBoth values are being set to %f",
                x, y, x));
        // The x value wins. This changes lf_opt in memory; the settings file is not written here.
        lf_opt.cellsize[1] = x;
    }
    return x;
}

int lf_set_grid_size(double size)
{
    // Returns 1, the same result as a failed write, and leaves both cell sizes as they were.
    if (!std::isfinite(size)) {
        lf_message_box(lf_format("The grid size %f is not a number.", size).c_str(), MB_OK | MB_ICONWARNING);
        return 1;
    }
    // The sign is dropped: -5 sets both sizes to 5.
    lf_opt.cellsize[0] = lf_opt.cellsize[1] = std::fabs(size);
    return entry_write_settings();
}

int lf_get_gridded_tin()
{
    return lf_opt.cmethod != 0 ? 1 : 0;
}

int lf_set_gridded_tin(int on)
{
    // Any nonzero method reads as on, while switching on stores 2. The earlier state has to be
    // taken before the assignment, because it is the return value.
    const int before = lf_opt.cmethod != 0 ? 1 : 0;
    lf_opt.cmethod = on ? 2 : 0;
    entry_write_settings();
    return before;
}

double lf_get_max_tin_side()
{
    return lf_opt.triwatch != 0 ? lf_opt.maxside : 0.0;
}

void lf_set_max_tin_side(double side)
{
    // A side below 0.001, NaN or infinity is not refused with a message but switches the limit
    // off. maxside then keeps its last value, though lf_get_max_tin_side answers 0.0.
    if (side >= 0.001 && std::isfinite(side)) {
        lf_opt.triwatch = 1;
        lf_opt.maxside = side;
        entry_write_settings();
        return;
    }
    lf_opt.triwatch = 0;
}

double lf_get_min_elevation()
{
    return lf_opt.minelev;
}

int lf_set_min_elevation(double elevation)
{
    // The two fields are kept equal; lf_get_min_elevation reads minelev alone.
    lf_opt.minelev = elevation;
    lf_opt.mincont = elevation;
    return entry_write_settings();
}

int lf_volume_surfaces(const char* firstName, const char* secondName, double datum, double* positive,
    double* negative, double* net, double* thickness, double* area)
{
    // Cleared before any check, so a call that fails early leaves zeros and not the caller's old
    // figures.
    for (double* out : { positive, negative, net, thickness, area })
        if (out != nullptr)
            *out = 0.0;
    const std::string first = entry_name(firstName), second = entry_name(secondName);
    // The datum is tested only after both surfaces are selected, so a failure here shows one
    // message and not two.
    if (!entry_select_pair(first, second, "45TTP98", "455TTP98") || !entry_datum_usable(datum))
        return 0;
    return entry_volume_result(
        vol_surface(first.c_str(), second.c_str(), datum, positive, negative, net, thickness, area));
}

int lf_volume_area_begin(const char* firstName, const char* secondName, double datum)
{
    area_volume.first = entry_name(firstName);
    area_volume.second = entry_name(secondName);
    area_volume.datum = datum;
    // A begin that follows another begin, or an add, without an end between them replaces names
    // and datum but keeps the vertices.
    if (!area_volume.exists) {
        area_volume.vertex.clear();
        area_volume.vertex.reserve(25);
        area_volume.exists = true;
    }
    return 1;
}

int lf_volume_area_add(double northing, double easting, double elevation)
{
    std::vector<lf_point>& vertex = area_volume.vertex;
    // Room grows by 25 at a time: with space for 25, the 26th vertex first raises it to 50.
    if (vertex.size() == vertex.capacity())
        vertex.reserve(vertex.capacity() + 25);
    // Northing 5000 and easting 2000 are stored as x = 2000, y = 5000.
    vertex.push_back({ easting, northing, elevation });
    // Vertices may be added before any begin; the flag makes a later begin keep them.
    area_volume.exists = true;
    return 1;
}

int lf_volume_area_compute(double* positive, double* negative, double* net, double* thickness, double* area)
{
    for (double* out : { positive, negative, net, thickness, area })
        if (out != nullptr)
            *out = 0.0;
    std::vector<lf_point>& vertex = area_volume.vertex;
    if (vertex.empty()) {
        entry_info("No boundary has been set for the Area Volume calculation.");
        return 0;
    }
    if (vertex.size() < 3) {
        entry_info("There must be at least 3 points in the boundary\nfor the Area Volume calculation.");
        return 0;
    }
    // Closes the ring by repeating the first vertex, so four corners reach vol_area as five
    // points. It must follow the size test, or two points would pass as three.
    vertex.push_back(vertex.front());
    if (!entry_select_pair(area_volume.first, area_volume.second, "A45TTP98", "AA455TTP98")
        || !entry_datum_usable(area_volume.datum))
        return 0;
    return entry_volume_result(
        vol_area(vertex.data(), static_cast<int>(vertex.size()), area_volume.first.c_str(),
            area_volume.second.c_str(), area_volume.datum, positive, negative, net, thickness, area));
}

int lf_volume_area_end()
{
    // Names and datum stay until the next begin overwrites them; clearing the flag lets that begin
    // start with an empty boundary.
    area_volume.vertex.clear();
    area_volume.vertex.shrink_to_fit();
    area_volume.exists = false;
    return 1;
}

int lf_volume_area_count()
{
    return static_cast<int>(area_volume.vertex.size());
}

int lf_surface_info(const char* name, double* minX, double* minY, double* minZ, double* maxX, double* maxY,
    double* maxZ, long* points, long* breaklines, long* triangles, lf_surface_stats* stats,
    CString* description, long* size)
{
    const std::string wanted = entry_name(name);
    const int selected = theSurfaceManager.SelectSurface(wanted.c_str(), "TY-87TY", true);
    // Other results mean that the surface is not available, and the outputs are left untouched.
    // The value is kept because 3 calls for a deletion at the end.
    if (selected != 1 && selected != 2 && selected != 3)
        return 0;
    surf* s = csrf;
    const double values[6] = { s->min.x, s->min.y, s->min.z, s->max.x, s->max.y, s->max.z };
    double* outs[6] = { minX, minY, minZ, maxX, maxY, maxZ };
    for (int i = 0; i < 6; ++i)
        if (outs[i] != nullptr)
            *outs[i] = values[i];
    if (points != nullptr)
        *points = static_cast<long>(s->np);
    if (breaklines != nullptr)
        *breaklines = static_cast<long>(s->nb);
    if (triangles != nullptr) {
        // The surface's triangles: those hidden (outside stored faces or a
        // boundary) are no part of it.
        long shown = static_cast<long>(s->nt);
        // With nt = 100 and four records whose lowest flag bit is set, 96 is reported. Without own
        // visibility records the full count stands.
        if ((s->flags & SURF_OWN_VISIBILITY) != 0 && s->own != nullptr)
            for (uint32_t t = 0; t < s->nt; ++t)
                shown -= (s->own[t].flag & 1u) != 0 ? 1 : 0;
        *triangles = shown;
    }
    // The display arrays are built as the information is asked, so the
    // shell shown next is this surface's.
    lf_build_tin_shell(wanted.c_str());
    // csrf is read again after the build, so that the lines below do not depend on the pointer
    // taken before it.
    s = csrf;
    surface_statistics();
    if (stats != nullptr) {
        *stats = lf_surface_stats { 0, 0, 0, 0, 0, 0 };
        // Without a statistics record the six zeros set above remain.
        if (s->stat != nullptr)
            *stats = lf_surface_stats { s->stat->mnslope, s->stat->mxslope, s->stat->planarea,
                s->stat->surfarea, s->stat->pvolume, s->stat->nvolume };
    }
    if (size != nullptr)
        *size = static_cast<long>(surf_file_size(s));
    if (description != nullptr)
        *description = CString(s->desc != nullptr ? s->desc : "");
    // This comes last because the statistics, file size and description are all read from the
    // surface before it is deleted.
    if (selected == 3)
        lf_delete_surface(wanted.c_str());
    return 1;
}
