// The statistics report of the project's points: how many there are, the
// bounding values of their coordinates, and which numeric point IDs are in
// use and which are free.
#include "model/CCgPoints.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The decimal text of the ID's integer value equals the ID: "7" is
// numeric, "07", " 7", "7A" and "A7" are not.
bool IsNumericId(const CString& id, int* value)
{
    // atoi gives 0 for text without leading digits, so "A7" prints back as "0" and is rejected,
    // while "0" and "-5" print back unchanged and pass.
    const int n = std::atoi(id.c_str());
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    if (id != text)
        return false;
    *value = n;
    return true;
}

CString Formatted(const char* format, int a)
{
    CString text;
    text.Format(format, a);
    return text;
}

CString Formatted(const char* format, int a, int b)
{
    CString text;
    text.Format(format, a, b);
    return text;
}

} // namespace

// Walks the point table record by record and gathers the total, the bounds and both ID lists in
// one pass. The no-records text is returned when the project points, the database or an open table
// is lacking, and also when no record has a point in the database.
CString CCgPoints::GetStatisticsText()
{
    CString result = LoadStr(27614, "No records exist to produce statistics.");
    CCgPoints* points = theLandXmlDocument.GetProjectPoints();
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (points == nullptr || database == nullptr || !points->HasOpenTable())
        return result;

    CWaitCursor wait;
    int count = 0;
    double minNorth = 0.0, maxNorth = 0.0, minEast = 0.0, maxEast = 0.0;
    // Only points with an elevation bound the heights; with none the bounds
    // show no height.
    double minElevation = cogo_no_value, maxElevation = cogo_no_value;
    CString inUse;
    CString free;
    bool haveNumeric = false;
    int runStart = 0;
    int previous = 0;
    CPointTable& table = points->GetPointTable();
    for (int found = table.GoTop(); found == 1;) {
        CCgPoint listed;
        table.ReadRecord(&listed);
        // The table moves on before the record is used, so the continue statements below cannot
        // repeat the same record forever.
        found = table.Next();
        // The record supplies only the ID; coordinates come from the database's point, and a
        // record without one is not counted.
        CCgPoint* point = database->FindPoint(listed.GetName());
        if (point == nullptr)
            continue;
        const double north = point->GetY();
        const double east = point->GetX();
        const double elevation = point->GetZ();
        if (cogo_is_valid(elevation)) {
            // The no-value mark is a very low number that would win every minimum, so the first
            // valid elevation replaces it outright.
            if (!cogo_is_valid(minElevation) || elevation < minElevation)
                minElevation = elevation;
            if (!cogo_is_valid(maxElevation) || elevation > maxElevation)
                maxElevation = elevation;
        }
        if (count == 0) {
            minNorth = maxNorth = north;
            minEast = maxEast = east;
        } else {
            if (north < minNorth)
                minNorth = north;
            if (north > maxNorth)
                maxNorth = north;
            if (east < minEast)
                minEast = east;
            if (east > maxEast)
                maxEast = east;
        }
        // Counted before the ID test, so points such as "A7" still enter the total and the bounds.
        ++count;

        int n = 0;
        if (!IsNumericId(point->GetName(), &n))
            continue;
        // Runs are built by comparing each ID with the one before, which relies on numeric IDs
        // arriving in ascending order. IDs 1, 2, 3, 7 give "1-3" and "7"; a run of one gets no
        // dash.
        if (!haveNumeric) {
            inUse += Formatted("  %d", n);
            runStart = n;
        } else if (n > previous + 1) {
            if (runStart != previous)
                inUse += Formatted("-%d", previous);
            inUse += Formatted(",\r\n  %d", n);
            runStart = n;
        }
        // previous starts at 0, so the gap before the first ID is listed too: a first ID of 5
        // yields "1-4". After 3, an ID of 5 leaves the single number 4.
        if (n - previous == 2)
            free += Formatted("  %d,\r\n", n - 1);
        else if (n - previous > 2)
            free += Formatted("  %d-%d,\r\n", previous + 1, n - 1);
        previous = n;
        haveNumeric = true;
    }
    // The last run is still open after the loop. The free list ends with an open range, such as
    // "8-" after 7; without numeric IDs both lists stay empty.
    if (haveNumeric) {
        if (runStart != previous)
            inUse += Formatted("-%d", previous);
        free += Formatted("  %d-", previous + 1);
    }
    if (count == 0)
        return result;

    CUnitsSettings* units = app->GetUnitsSettings();
    // The units object holds the coordinate being formatted, so SetCoordinate must run before the
    // FormatCoordinate calls of each triple.
    auto bounds = [&](UINT id, const char* format, double north, double east, double elevation) {
        units->SetCoordinate(north, east, elevation);
        CString text;
        text.Format(LoadFormatStr(id, format), units->GetAxisLabel(0, 1, 1, 10).c_str(),
            units->FormatCoordinate(0, 0, 0, -1).c_str(), units->GetAxisLabel(1, 1, 1, 10).c_str(),
            units->FormatCoordinate(1, 0, 0, -1).c_str(), units->GetAxisLabel(2, 1, 1, 10).c_str(),
            units->FormatCoordinate(2, 0, 0, -1).c_str());
        return text;
    };
    result = Formatted(LoadStr(27615, "Total number of point records:\r\n  %d\r\n\r\n"), count);
    result += bounds(27616, "Bounding minimum values.\r\n  %s %s\r\n  %s %s\r\n  %s %s\r\n", minNorth, minEast,
        minElevation);
    result += bounds(27617, "Bounding maximum values.\r\n  %s %s\r\n  %s %s\r\n  %s %s\r\n\r\n", maxNorth,
        maxEast, maxElevation);
    CString text;
    text.Format(LoadFormatStr(27618, "Point IDs in use (numeric only):\r\n%s\r\n\r\n"), inUse.c_str());
    result += text;
    text.Format(LoadFormatStr(27621, "Point IDs not in use (numeric only):\r\n%s"), free.c_str());
    result += text;
    return result;
}
