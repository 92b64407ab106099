// The small services that the dialogs reach through the units object: point
// lookup from a typed ID, text buffers, folder and file tests, and three
// plane-geometry solutions. None of them uses the unit settings.
#include "foundation/UnitsSettings.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

CCgPoint* FindServicePoint(const CString& id)
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (database == nullptr || id.IsEmpty())
        return nullptr;
    return database->FindPoint(id);
}

void ShowPointMissing(const CString& title, const CString& text)
{
    CMessageDlg dialog(title, nullptr);
    dialog.ShowOk(text, CString());
}

bool IsFolder(const std::string& osPath)
{
    struct stat info;
    return ::stat(osPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EntryExists(const std::string& osPath)
{
    struct stat info;
    return ::stat(osPath.c_str(), &info) == 0;
}

} // namespace

// ------------------------------------------------------------ point lookup

int CUnitsSettings::LookupPoint(const CString& id, CCgPoint** point, int message) const
{
    if (point == nullptr)
        return 0;
    // The point the caller already holds under this ID is kept. An empty ID
    // names no point, even one whose name is still empty.
    if (*point != nullptr && !id.IsEmpty() && (*point)->GetName() == id)
        return 1;
    if (CCgPoint* found = FindServicePoint(id)) {
        *point = found;
        return 1;
    }
    if (message == 1 && !id.IsEmpty())
        ShowPointMissing(LoadStr(25072, "Point Database"),
            LoadStr(25073, "The entered point ID does not exist in the point database."));
    return 0;
}

int CUnitsSettings::LookupPointRecord(const CString& id, cogo_point_rec* record, int message) const
{
    if (record == nullptr)
        return 0;
    // A freshly initialised record has an empty ID: that is no match for an
    // empty typed ID.
    if (!id.IsEmpty() && CString(record->id, static_cast<int>(strnlen(record->id, sizeof record->id))) == id)
        return 1;
    if (CCgPoint* found = FindServicePoint(id)) {
        found->ToCogoPoint(record);
        return 1;
    }
    if (message == 1 && !id.IsEmpty())
        ShowPointMissing(LoadStr(25072, "Point Database"),
            LoadStr(25073, "The entered point ID does not exist in the point database."));
    return 0;
}

int CUnitsSettings::PointExists(const CString& id, int message) const
{
    if (FindServicePoint(id) != nullptr)
        return 1;
    // These texts are shown as they stand, without the language lookup.
    if (message == 1 && !id.IsEmpty())
        ShowPointMissing("Point Database", "The entered point ID does not exist in the point database.");
    return 0;
}

// ------------------------------------------------------------ text buffers

void CUnitsSettings::StringToBuffer(const CString& text, char* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return;
    size_t n = static_cast<size_t>(text.GetLength());
    if (n > capacity - 1)
        n = capacity - 1;
    std::memcpy(buffer, text.c_str(), n);
    buffer[n] = '\0';
}

void CUnitsSettings::BufferToString(const char* text, CString& out)
{
    out = text != nullptr ? CString(text) : CString();
}

CString CUnitsSettings::MakeString(const char* text)
{
    CString out;
    BufferToString(text, out);
    return out;
}

// -------------------------------------------------------------- path tests

int CUnitsSettings::FolderExists(const CString& path)
{
    return FolderOrFileExists(path, true);
}

int CUnitsSettings::FileExists(const CString& path)
{
    return FolderOrFileExists(path, false);
}

// The last element of the path may be a name in any case of its letters or a
// pattern with '*' and '?' (as "folder/Res*"): the first entry in name order
// that matches and is of the wanted kind is taken. A path written the
// Windows way (backslashes, a drive) is mapped first.
int CUnitsSettings::FolderOrFileExists(const CString& input, bool wantFolder)
{
    m_foundPath.Empty();
    if (input.IsEmpty())
        return 0;
    CString path = MapWindowsPath(input);
    if (wantFolder && path.GetLength() > 1 && path[path.GetLength() - 1] == '/')
        path = path.Left(path.GetLength() - 1);

    int slash = path.ReverseFind('/');
    CString folder = slash >= 0 ? path.Left(slash) : CString();
    CString pattern = path.Mid(slash + 1);
    if (pattern.IsEmpty())
        return 0;
    std::string osFolder = slash < 0 ? std::string(".")
        : folder.IsEmpty()           ? std::string("/")
                                     : OsPath(folder);
    std::string osPattern = OsPath(pattern);
    // '[' is an ordinary character in a typed name, not the start of a set.
    std::string matchPattern;
    for (char ch : osPattern)
        matchPattern += ch == '[' ? std::string("[[]") : std::string(1, ch);

    auto kindMatches = [&](const std::string& name) { return IsFolder(osFolder + "/" + name) == wantFolder; };

    std::string found;
    bool wildcard = pattern.FindOneOf("*?") >= 0;
    if (!wildcard && EntryExists(osFolder + "/" + osPattern)) {
        // The name as typed is on disk.
        if (kindMatches(osPattern))
            found = osPattern;
    } else if (DIR* dir = ::opendir(osFolder.c_str())) {
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (::fnmatch(matchPattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0)
                names.push_back(name);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (kindMatches(name)) {
                found = name;
                break;
            }
        }
    }
    if (found.empty())
        return 0;

    if (slash >= 0) {
        CString name = FromOsPath(found);
        m_foundPath.Format(wantFolder ? "%s/%s/" : "%s/%s", folder.c_str(), name.c_str());
    }
    return 1;
}

// ---------------------------------------------------------- plane geometry

int CUnitsSettings::CircleThrough3Points(
    double x1, double y1, double x2, double y2, double x3, double y3, double* centreX, double* centreY)
{
    double a = x2 - x1;
    double b = y2 - y1;
    double t = 2.0 * (a * (y3 - y2) - b * (x3 - x2));
    if (t == 0.0)
        return 0;
    double g = a * (x2 + x1) + b * (y2 + y1);
    double c = x3 - x1;
    double d = y3 - y1;
    double h = (x1 + x3) * c + (y3 + y1) * d;
    if (centreX)
        *centreX = (d * g - b * h) / t;
    if (centreY)
        *centreY = (a * h - c * g) / t;
    return 1;
}

int CUnitsSettings::IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3,
    double x4, double y4, double* x, double* y)
{
    double determinant = (x1 - x2) * (y3 - y4) - (x3 - x4) * (y1 - y2);
    if (!(std::fabs(determinant) > 1e-8))
        return 0;
    // The crossing along the first line from its first point, from
    // differences of the coordinates only: products of whole coordinates of
    // a state plane (millions) lose the millimetres of a short line.
    const double along = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / determinant;
    if (x)
        *x = x1 + along * (x2 - x1);
    if (y)
        *y = y1 + along * (y2 - y1);
    return 1;
}

int CUnitsSettings::IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy,
    double radius, double* xa, double* ya, double* xb, double* yb)
{
    double dx = x2 - x1;
    double dy = y2 - y1;
    double lengthSquared = dx * dx + dy * dy;
    // Two equal points give no line.
    if (!(lengthSquared > 0.0))
        return 0;
    double cross = (x1 - cx) * (y2 - cy) - (x2 - cx) * (y1 - cy);
    // How far the circle reaches past the line: a line tangent to it in
    // exact arithmetic touches it, however the last digits round.
    const double length = std::sqrt(lengthSquared);
    const double reach = radius - std::fabs(cross) / length;
    double coordinate = 0.0;
    for (double v : { x1, y1, x2, y2, cx, cy })
        coordinate = std::fmax(coordinate, std::fabs(v));
    const double tolerance = cogo_touch_tolerance(coordinate, std::fmax(std::fabs(radius), length));
    if (!(reach >= -tolerance))
        return 0;
    double discriminant = std::fabs(reach) <= tolerance ? 0.0 : lengthSquared * reach * (radius + std::fabs(cross) / length);
    double root = std::sqrt(discriminant);
    double s = dy >= 0.0 ? 1.0 : -1.0;
    if (xa)
        *xa = cx + (cross * dy + s * dx * root) / lengthSquared;
    if (xb)
        *xb = cx + (cross * dy - s * dx * root) / lengthSquared;
    if (ya)
        *ya = cy + (-cross * dx + std::fabs(dy) * root) / lengthSquared;
    if (yb)
        *yb = cy + (-cross * dx - std::fabs(dy) * root) / lengthSquared;
    return 1;
}
