/*
 * Converts positions between WGS84 latitude, longitude and height, grid coordinates and
 * earth-centred coordinates, and uses these conversions to judge which GNSS epochs may be measured
 * or recorded. SetSystems chooses the horizontal key and geoid that GeodeticToGrid and
 * GridToGeodetic work with, so it has to run before them. Conversions that take m_convertMutex
 * give up after a short wait, while the methods that swap keys or geoids wait without limit. For
 * epochs, SetAcceptance or SetAutoRecord sets the limits and clears the old state; each epoch then
 * passes the quality tests, GeodeticToGrid and an averaging or spacing rule. Failure texts are
 * kept under a separate lock for GetLastMessage.
 */
#include "coordsys/CCoordSysConverter.h"

#include "coordsys/CCoordSysSettingsDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_matrix.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"
#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsGeoid.h"
#include "platform/csmap/CsTransform.h"
#include "platform/sync/NamedMutex.h"
#include "platform/win/Controls.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <dirent.h>
#include <fnmatch.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

const char* const kGeographicKey = "LL84";
// The longest a conversion waits for m_convertMutex before it gives up, so a caller on a live
// thread gets a failure it can retry instead of standing still behind another conversion.
constexpr DWORD kLockWait = 200; // ms

CString Ellipsoidal() { return LoadStr(27030, "Ellipsoidal"); }

CString InvalidSystemText(const char* detail)
{
    CString text;
    text.Format(LoadFormatStr(27039,
                    "Invalid coordinate system selected. Either the system is not valid for your region or "
                    "supporting files are missing.\n\nSpecific Information:\n%s"),
        detail);
    return text;
}

CString OutsideRangeText()
{
    return LoadStr(27070, "The position lies outside the useful area of the coordinate system.");
}

// The status of an epoch whose height is above the receiver's geoid, with
// no geoid to make it ellipsoidal.
CString NoEllipsoidalHeightText() { return LoadStr(27071, "No Geoid Separation"); }

CString GeoidExtentText()
{
    return LoadStr(27037, "Invalid geoid file or the position is outside of the geoid grid extents.");
}

// A negative accuracy means the accuracy is not known. A NaN also fails the comparison and takes
// the same branch, so it is not printed as a number.
CString AccuracyText(double metres)
{
    CString text;
    if (metres >= 0.0)
        text.Format("%g m", metres);
    else
        text = "an unknown accuracy";
    return text;
}

// The note of a system whose best datum operation from WGS84 lacks its
// grid file; empty when there is nothing to say.
CString DatumNote(const char* key)
{
    // The route is asked from WGS84 to the system. No note is made when the route cannot be
    // described or when no grid is missing, which is how SetSystems ends up storing an empty
    // m_datumNote for a system with nothing to report.
    CsDatumRoute route;
    if (!CsDescribeDatumRoute(kGeographicKey, key, &route) || route.missingGrid.empty())
        return CString();
    CString detail;
    // Format takes C varargs, so each CString has to be cast to a plain pointer. The temporaries
    // from AccuracyText live until the whole statement ends, which covers the call.
    detail.Format(LoadFormatStr(27072,
                      "The datum grid \"%s\" of \"%s\" (%s) is not installed. \"%s\" is used in its place, "
                      "with an accuracy of %s."),
        route.missingGrid.c_str(), route.better.c_str(), static_cast<const char*>(AccuracyText(route.betterAccuracy)),
        route.inUse.c_str(), static_cast<const char*>(AccuracyText(route.accuracy)));
    return InvalidSystemText(detail);
}

bool ValidGeodetic(double latitude, double longitude, double height)
{
    // The finite tests reject NaN and infinity before they reach the projection library. Longitude
    // has no range test here, so 370 passes, while a latitude of 90.1 does not.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(height) && std::fabs(latitude) <= 90.0;
}

void CopyText(char* buffer, int size, const char* text)
{
    if (buffer == nullptr || size <= 0)
        return;
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    // With size 25 at most 24 characters are kept and longer text is cut without notice.
    std::strncpy(buffer, text, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
}

// A geoid name that could lead outside the dictionary folder.
bool UnsafeFileName(const char* name)
{
    if (std::strstr(name, "..") != nullptr)
        return true;
    // The bytes are read as unsigned because a plain char may be signed; the bytes of a UTF-8 name
    // above 0x7F would then be negative, fall below 0x20 and make an accented file name fail.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p == '/' || *p == '\\' || *p < 0x20 || *p == 0x7F)
            return true;
    return false;
}

// Solution classes whose tests skip the correction link.
bool LinkFree(int solution)
{
    // These values are compared one by one with the required class, not with the class of the
    // epoch. The caller therefore skips the correction age test because of what was asked for,
    // whatever the receiver delivers.
    return solution == 8 || solution == 64 || solution == 256 || solution == 512 || solution == 1024;
}

// Three classes are raised to 32768 and other values pass unchanged. Epoch types are later
// compared with a plain less-than, so after a request for 4096 an epoch of type 16384 is refused
// and one of type 32768 passes.
int FixedClass(int solution) { return solution == 4096 || solution == 8192 || solution == 16384 ? 32768 : solution; }

} // namespace

CCoordSysConverter::CCoordSysConverter()
    : m_convertMutex(NamedMutex::Open("ConvertMutex"))
    , m_clock([] { return GetTickCount(); })
{
    // Room for one more than the 15 epochs the window keeps, because AverageEpoch adds the new
    // epoch before it drops an old one.
    m_epochs.reserve(16);
}

CCoordSysConverter::~CCoordSysConverter()
{
    m_projectGeoid.reset();
    CloseCalculatorGeoids();
    CsReleaseCache();
}

CString CCoordSysConverter::GetDictionaryFolder() { return PathJoin(ApplicationFolder(), "mapping") + "/"; }

void CCoordSysConverter::SetMessage(const CString& text)
{
    // The message has its own lock instead of m_convertMutex, so Busy can store its text exactly
    // when the convert mutex could not be taken.
    std::lock_guard lock(m_messageLock);
    m_lastMessage = text;
}

CString CCoordSysConverter::GetLastMessage() const
{
    std::lock_guard lock(m_messageLock);
    return m_lastMessage;
}

CString CCoordSysConverter::GetDatumNote() const
{
    std::lock_guard lock(m_messageLock);
    return m_datumNote;
}

int CCoordSysConverter::Busy()
{
    // Called when the lock wait ran out, so it must not touch anything m_convertMutex guards. The
    // caller receives kFailed and finds the reason through GetLastMessage.
    SetMessage(LoadStr(27066, "The coordinate conversion service is busy. Please try again."));
    return kFailed;
}

// ------------------------------------------------------------------ set-up

int CCoordSysConverter::Open(const CString& caption)
{
    if (CsDictionary::SetFolder(OsPath(GetDictionaryFolder()))) {
        // The receivers' geoid is looked for again in the folder now open.
        NamedMutexLock lock(m_convertMutex.get(), kWaitForever);
        // Clearing the pointer together with the tried flag is what makes GeoidSeparation search
        // once more. With the flag left set, a failed search in the previous folder would hold for
        // the new one too.
        m_receiverGeoid.reset();
        m_receiverGeoidTried = false;
        return 1;
    }
    CString text = LoadStr(27065, "Unable to open coordinate system files.");
    SetMessage(text);
    CMessageDlg(caption).ShowOk(text);
    return 0;
}

std::unique_ptr<CsGeoid> CCoordSysConverter::OpenGeoid(const char* name, CString* why)
{
    // No name is not an error: the result is null and the reason is left as it was. Callers that
    // must tell this case from a failed open have to test the name themselves, as SetSystems does.
    if (name == nullptr || *name == '\0')
        return nullptr;
    if (UnsafeFileName(name)) {
        why->Format(LoadFormatStr(27067, "The geoid name \"%s\" is not a file name of the dictionary folder."), name);
        return nullptr;
    }
    std::string reason;
    std::unique_ptr<CsGeoid> geoid = CsGeoid::Open(OsPath(GetDictionaryFolder() + name), &reason);
    if (geoid == nullptr)
        *why = GeoidExtentText();
    return geoid;
}

int CCoordSysConverter::SetSystems(const char* horizontalKey, const char* verticalName)
{
    if (horizontalKey == nullptr || *horizontalKey == '\0')
        return 0;
    // The shared pointer keeps this dictionary alive for the whole call, even if another one
    // becomes current meanwhile. The key is looked up here first, so that an unknown key gets a
    // text naming it instead of the library's own message.
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    if (dictionary == nullptr || dictionary->Find(horizontalKey) == nullptr) {
        CString detail;
        detail.Format("The coordinate system dictionary does not define \"%s\".", horizontalKey);
        SetMessage(InvalidSystemText(detail));
        return 0;
    }
    if (CsCheckSystem(horizontalKey) != 0) {
        SetMessage(InvalidSystemText(CsLastError()));
        return 0;
    }
    {
        // The GNSS thread converts with these while the user changes them.
        NamedMutexLock lock(m_convertMutex.get(), kWaitForever);
        m_horizontalKey = horizontalKey;
    }
    // Asked of PROJ once here: the map asks at every position it draws.
    m_southOriented = CsIsSouthOriented(horizontalKey);
    // The note depends on the key alone, so it is worked out again just when the key changes.
    // DatumNote runs before the message lock is taken, which keeps GetLastMessage and GetDatumNote
    // from waiting for the route search.
    if (m_datumNoteKey != horizontalKey) {
        CString note = DatumNote(horizontalKey);
        std::lock_guard lock(m_messageLock);
        m_datumNote = note;
        m_datumNoteKey = horizontalKey;
    }
    // By now the horizontal system is already in force. A 0 from here on means the vertical part
    // was not set, not that the whole call was undone.
    if (verticalName == nullptr || *verticalName == '\0')
        return 0;
    CString why;
    // The file is opened before the lock is taken, so conversions on other threads are held up for
    // the swap of the pointer and not for the reading of a grid.
    std::unique_ptr<CsGeoid> geoid = OpenGeoid(verticalName, &why);
    NamedMutexLock lock(m_convertMutex.get(), kWaitForever);
    m_projectGeoid = std::move(geoid);
    // Two cases succeed: a geoid that opened, or the name for ellipsoidal heights, which needs no
    // geoid. The comparison uses the loaded string, so the name has to match the text of the
    // language in use, the same text GetVerticalSystems offers.
    if (m_projectGeoid != nullptr || Ellipsoidal() == verticalName) {
        m_verticalName = verticalName;
        m_ellipsoidal = m_verticalName.Compare(Ellipsoidal()) == 0;
        return 1;
    }
    SetMessage(why);
    return 0;
}

int CCoordSysConverter::UseProjectSystems(int showDialogOnFailure)
{
    CKestrelwickApp* app = GetApp();
    CString horizontal = app != nullptr ? app->GetHorizontalSystem() : CString();
    CString vertical = app != nullptr ? app->GetVerticalSystem() : CString();
    int result = SetSystems(horizontal, vertical);
    if (result == 0 && showDialogOnFailure == 1) {
        CCoordSysSettingsDlg dialog;
        dialog.RunModal(1);
        return 1;
    }
    return result;
}

// ------------------------------------------------------------- conversions

int CCoordSysConverter::GeodeticToGrid(
    double latitude, double longitude, double height, double* north, double* east, double* elevation)
{
    NamedMutexLock lock(m_convertMutex.get(), kLockWait);
    if (!lock.IsHeld())
        return Busy();
    if (!ValidGeodetic(latitude, longitude, height)) {
        SetMessage(InvalidSystemText("The position is not a valid latitude, longitude and height."));
        return kFailed;
    }
    // The separation stays 0 for ellipsoidal projects, which makes the elevation equal to the
    // height. Otherwise the geoid must give a value: with a height of 100 and a separation of 47
    // the elevation becomes 53.
    double separation = 0.0;
    if (!m_ellipsoidal) {
        if (m_projectGeoid == nullptr || m_projectGeoid->Height(longitude, latitude, &separation) != 0) {
            SetMessage(GeoidExtentText());
            return kFailed;
        }
    }
    // A position without a height converts on the ellipsoid and has no
    // elevation: the no-value mark is never taken for a height.
    const bool hasHeight = cogo_is_valid(height) != 0;
    const double h = hasHeight ? height : 0.0;
    const double input[3] = { longitude, latitude, h };
    double xyz[3] = { longitude, latitude, h };
    if (CsConvert(kGeographicKey, m_horizontalKey, xyz) != 0) {
        SetMessage(InvalidSystemText(CsLastError()));
        return kFailed;
    }
    // Each output may be null, which lets CheckMeasureEpoch use the method as a pure test. The
    // outputs are written before the range checks, so a result of kOutsideRange still delivers
    // coordinates.
    if (north != nullptr)
        *north = xyz[1];
    if (east != nullptr)
        *east = xyz[0];
    if (elevation != nullptr)
        *elevation = hasHeight ? height - separation : cogo_no_value;
    // Outside the range is said as such; a position inside it that does
    // not convert back has a warning of its own.
    if (CsGridOutsideRange(m_horizontalKey, xyz[0], xyz[1])) {
        // Both kinds of warning return kOutsideRange, and m_notClosed tells them apart: false for
        // a position beyond the system's range, true for one inside it that does not convert back.
        m_notClosed = false;
        return kOutsideRange;
    }
    const int result = CheckConvertsBack(kGeographicKey, m_horizontalKey, input, xyz, false);
    m_notClosed = result == kOutsideRange;
    return result;
}

int CCoordSysConverter::GeoidSeparation(double latitude, double longitude, double* separation)
{
    NamedMutexLock lock(m_convertMutex.get(), kLockWait);
    if (!lock.IsHeld())
        return 0;
    // The project geoid is preferred. With ellipsoidal heights, or with no project geoid loaded,
    // the receiver geoid serves instead. Unlike the conversions, this method answers 1 or 0, and 0
    // also covers a lock that could not be had.
    CsGeoid* geoid = !m_ellipsoidal ? m_projectGeoid.get() : nullptr;
    if (geoid == nullptr) {
        if (!m_receiverGeoidTried) {
            // Set before the attempt, so that a missing file costs one search and not one for each
            // epoch. Open clears the flag when the folder changes.
            m_receiverGeoidTried = true;
            CString why;
            m_receiverGeoid = OpenGeoid(kReceiverGeoid, &why);
        }
        geoid = m_receiverGeoid.get();
    }
    double value = 0.0;
    if (geoid == nullptr || geoid->Height(longitude, latitude, &value) != 0)
        return 0;
    *separation = value;
    return 1;
}

int CCoordSysConverter::GridToGeodetic(
    double north, double east, double elevation, double* latitude, double* longitude, double* height)
{
    NamedMutexLock lock(m_convertMutex.get(), kLockWait);
    if (!lock.IsHeld())
        return Busy();
    // A grid position without an elevation has no height either.
    const bool hasElevation = cogo_is_valid(elevation) != 0;
    // The library needs a number, so a missing elevation goes in as 0. The height of the result is
    // replaced by the no-value mark further down, and the 0 does not show up as a height.
    const double z = hasElevation ? elevation : 0.0;
    const double input[3] = { east, north, z };
    double xyz[3] = { east, north, z };
    // Tested before converting: the transformation remembers its bounds.
    const bool outsideGrid = CsGridOutsideRange(m_horizontalKey, east, north);
    if (CsConvert(m_horizontalKey, kGeographicKey, xyz) != 0) {
        SetMessage(InvalidSystemText(CsLastError()));
        return kFailed;
    }
    // A grid position far outside the system can still give a plausible
    // latitude and longitude; only one that converts back is a result.
    int result = CheckConvertsBack(m_horizontalKey, kGeographicKey, input, xyz, outsideGrid);
    // A failed closure ends here with the caller's variables untouched. A closure warning is kept
    // in result instead, because the position still needs its geoid separation and has to be
    // handed out before the warning is returned.
    if (result == kFailed)
        return kFailed;
    double separation = 0.0;
    if (!m_ellipsoidal) {
        // A geoid named but not loaded would give silently wrong heights.
        if (m_projectGeoid == nullptr) {
            SetMessage(GeoidExtentText());
            return kFailed;
        }
        // The geoid is indexed by longitude and latitude, so it can be asked only after the
        // conversion. This mirrors GeodeticToGrid: there the separation is subtracted from the
        // height, here it is added to the elevation, so 53 with a separation of 47 gives 100
        // again.
        if (m_projectGeoid->Height(xyz[0], xyz[1], &separation) != 0) {
            SetMessage(LoadStr(27041, "Datum error (Geoid not available)! Please use the Datum Grid Editor."));
            return kFailed;
        }
    }
    if (latitude != nullptr)
        *latitude = xyz[1];
    if (longitude != nullptr)
        *longitude = xyz[0];
    if (height != nullptr)
        *height = hasElevation ? elevation + separation : cogo_no_value;
    if (result != kConverted)
        return result;
    // Reached with a position that closed within the tolerance. It can still lie outside the
    // useful area, either by its grid coordinates or by its latitude and longitude, and then it is
    // returned with a warning.
    if (outsideGrid || CsGeographicOutsideRange(m_horizontalKey, xyz[0], xyz[1])) {
        SetMessage(OutsideRangeText());
        return kOutsideRange;
    }
    return kConverted;
}

// 1 when a converted position converts back to its input within 1 cm.
// Otherwise 2 (the result stands, with a warning: at the edge of the area
// of a datum transformation the two directions may choose different
// operations), or 4 when the input was already outside the source
// system's grid: then the result is no conversion of it at all.
int CCoordSysConverter::CheckConvertsBack(
    const char* fromKey, const char* toKey, const double input[3], const double converted[3], bool inputOutside)
{
    // PROJ's own round trip through a datum step misses by a millimetre or
    // two (1.0 mm in London on the British National Grid, cs2cs alike); two
    // directions that choose different operations miss by decimetres to
    // hundreds of metres.
    constexpr double kClosure = 0.01; // metres
    // The converted position is sent back and compared with the input. A miss of 2 mm passes as
    // PROJ's own noise, while a miss of 0.3 m shows that the two directions took different
    // operations.
    if (CsConvertsBack(fromKey, toKey, input, converted, kClosure))
        return kConverted;
    const CString format = inputOutside
        ? LoadStr(27068,
              "The grid position lies outside the area of the coordinate system and cannot be "
              "converted.\n\nSpecific Information:\n%s")
        : LoadStr(27069,
              "The position is at the edge of the area of the coordinate system's datum transformation and may be "
              "wrong.\n\nSpecific Information:\n%s");
    CString text;
    text.Format(format, CsLastError());
    SetMessage(text);
    return inputOutside ? kFailed : kOutsideRange;
}

int CCoordSysConverter::ConvertBetweenSystems(const char* key1, double* first1, double* second1, double* height1,
    const char* key2, double* first2, double* second2, double* height2, int direction)
{
    NamedMutexLock lock(m_convertMutex.get(), kLockWait);
    if (!lock.IsHeld())
        return Busy();
    // Any direction other than 1 converts from side 2 to side 1. The source and target pointers
    // let one body serve both ways, while the geoid step below goes back to the sides as numbered.
    const bool forward = direction == 1;
    const char* sourceKey = forward ? key1 : key2;
    const char* targetKey = forward ? key2 : key1;
    double* sourceFirst = forward ? first1 : first2;
    double* sourceSecond = forward ? second1 : second2;
    double* sourceHeight = forward ? height1 : height2;
    double* targetFirst = forward ? first2 : first1;
    double* targetSecond = forward ? second2 : second1;
    // The order turns round here: the first coordinate of a side is the north or latitude, but the
    // library takes east or longitude first. A copy of the input is kept because CsConvert
    // overwrites xyz and the closure check needs both.
    const double input[3] = { *sourceSecond, *sourceFirst, *sourceHeight };
    double xyz[3] = { *sourceSecond, *sourceFirst, *sourceHeight };
    const bool sourceOutside = CsGridOutsideRange(sourceKey, input[0], input[1]);
    if (CsConvert(sourceKey, targetKey, xyz) != 0) {
        SetMessage(InvalidSystemText(CsLastError()));
        return kFailed;
    }
    const int closure = CheckConvertsBack(sourceKey, targetKey, input, xyz, sourceOutside);
    if (closure == kFailed)
        return kFailed;
    *targetFirst = xyz[1];
    *targetSecond = xyz[0];

    // Geoid separations of both sides, each at its own position.
    double separation[2] = { 0.0, 0.0 };
    // Opened beforehand by OpenCalculatorGeoids. A side without a geoid keeps a separation of 0,
    // so its height counts as ellipsoidal.
    CsGeoid* geoids[2] = { m_calculatorGeoid1.get(), m_calculatorGeoid2.get() };
    const char* keys[2] = { key1, key2 };
    double* firsts[2] = { first1, first2 };
    double* seconds[2] = { second1, second2 };
    for (int side = 0; side < 2; ++side) {
        if (geoids[side] == nullptr)
            continue;
        // Each side is converted to latitude and longitude to look up its own geoid. This reads
        // the target variables too, so they must have been written before this loop.
        double geographic[3] = { *seconds[side], *firsts[side], 0.0 };
        if (CsConvert(keys[side], kGeographicKey, geographic) != 0)
            return kFailed;
        if (geoids[side]->Height(geographic[0], geographic[1], &separation[side]) != 0) {
            SetMessage(LoadStr(27037, "Datum error (Geoid not available)! Please use the Datum Grid Editor."));
            return kFailed;
        }
    }
    // The source separation turns the source elevation into an ellipsoidal height, and the target
    // separation is then taken off. With 100 on side 1 and separations of 47 and 45, side 2 gets
    // 47 + 100 - 45 = 102. The height that CsConvert left in xyz is not used.
    if (forward)
        *height2 = separation[0] + *height1 - separation[1];
    else
        *height1 = separation[1] + *height2 - separation[0];
    if (closure != kConverted)
        return closure;
    // The converted side is tested against its own system's range.
    return CsGridOutsideRange(targetKey, xyz[0], xyz[1]) ? kOutsideRange : kConverted;
}

int CCoordSysConverter::GetConvergence(const char* key, double first, double second, double* convergence)
{
    return GridFactor(key, first, second, true, convergence);
}

int CCoordSysConverter::GetScaleFactor(const char* key, double first, double second, double* scale)
{
    return GridFactor(key, first, second, false, scale);
}

// Shared by GetConvergence and GetScaleFactor, which differ in the library function asked and in
// its failure value. A closure warning does not stop it; a position whose closure check fails has
// no factor.
int CCoordSysConverter::GridFactor(const char* key, double first, double second, bool convergence, double* value)
{
    NamedMutexLock lock(m_convertMutex.get(), kLockWait);
    if (!lock.IsHeld())
        return Busy();
    // A position that does not convert to a latitude and longitude and
    // back has no factors.
    const double input[3] = { second, first, 0.0 };
    double xyz[3] = { second, first, 0.0 };
    if (CsConvert(key, kGeographicKey, xyz) != 0
        || CheckConvertsBack(key, kGeographicKey, input, xyz, CsGridOutsideRange(key, second, first)) == kFailed)
        return kFailed;
    // The projection is asked at the position on its own datum, which its
    // grid position gives without a datum shift. The library's failure
    // values: -360 for the convergence, -1 for the scale.
    double result = convergence ? CsConvergenceAtGrid(key, second, first) : CsGridScaleAtGrid(key, second, first);
    // The failure value depends on the quantity: -1 could be a real convergence in degrees, so the
    // two cannot share one. The caller's variable is left alone on failure.
    if (result == (convergence ? -360.0 : -1.0))
        return kFailed;
    *value = result;
    return kConverted;
}

int CCoordSysConverter::EcefToGeodetic(
    double x, double y, double z, double* latitude, double* longitude, double* height)
{
    NamedMutexLock lock(m_convertMutex.get(), kLockWait);
    if (!lock.IsHeld())
        return Busy();
    double xyz[3] = { x, y, z };
    double lon = 0, lat = 0, h = 0;
    // This works on the ellipsoid alone, with no project system or geoid involved. The outputs are
    // written after success and must not be null.
    if (CsGeocentricToGeodetic(xyz, &lon, &lat, &h) != 0)
        return kFailed;
    *latitude = lat;
    *longitude = lon;
    *height = h;
    return kConverted;
}

int CCoordSysConverter::GeodeticToEcef(
    double latitude, double longitude, double height, double* x, double* y, double* z)
{
    NamedMutexLock lock(m_convertMutex.get(), kLockWait);
    if (!lock.IsHeld())
        return Busy();
    double xyz[3];
    if (CsGeodeticToGeocentric(longitude, latitude, height, xyz) != 0)
        return kFailed;
    *x = xyz[0];
    *y = xyz[1];
    *z = xyz[2];
    return kConverted;
}

// ---------------------------------------------------------- scale factors

double CCoordSysConverter::GetProjectionScaleFactor(double latitude, double longitude)
{
    double k = CsGridScale(m_horizontalKey, longitude, latitude);
    // Written as a negated test so that a NaN, which compares false with everything, is refused
    // along with zero and negative values.
    if (!(k > 0.0) || !std::isfinite(k)) {
        SetMessage(InvalidSystemText(CsLastError()));
        return -1.0;
    }
    // The inverse of the grid scale: it turns a grid distance into one on the ellipsoid. A scale
    // of 0.9996 gives about 1.0004. Since a valid factor is positive, -1 can stand for failure.
    return 1.0 / k;
}

double CCoordSysConverter::GetElevationScaleFactor(double latitude, double longitude, double height)
{
    double x = 0, y = 0, z = 0;
    if (GeodeticToEcef(latitude, longitude, 0.0, &x, &y, &z) != kConverted || !std::isfinite(height))
        return -1.0;
    // The radius is the distance from the earth's centre to the point on the ellipsoid, which is
    // why the position was converted with height 0. With r = 6371000 and a height of 637.1 the
    // factor is 1.0001.
    double r = std::sqrt(x * x + y * y + z * z);
    return (r + height) / r;
}

// ---------------------------------------------------------------- geoids

void CCoordSysConverter::OpenCalculatorGeoids(const char* vertical1, const char* vertical2)
{
    // The old pair is dropped first, so a name that does not open leaves that side without a geoid
    // rather than with the previous one. The files are read outside the lock, and both pointers
    // are then swapped under it.
    CloseCalculatorGeoids();
    CString why;
    std::unique_ptr<CsGeoid> first = OpenGeoid(vertical1, &why);
    std::unique_ptr<CsGeoid> second = OpenGeoid(vertical2, &why);
    NamedMutexLock lock(m_convertMutex.get(), kWaitForever);
    m_calculatorGeoid1 = std::move(first);
    m_calculatorGeoid2 = std::move(second);
}

void CCoordSysConverter::CloseCalculatorGeoids()
{
    NamedMutexLock lock(m_convertMutex.get(), kWaitForever);
    m_calculatorGeoid1.reset();
    m_calculatorGeoid2.reset();
}

// ------------------------------------------------------------------ lists

void CCoordSysConverter::ListGroups(CComboBox* combo, const char* select, int leaveOutGeographic)
{
    combo->ResetContent();
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    int chosen = -1;
    for (int i = 0; dictionary != nullptr && i < dictionary->GroupCount(); ++i) {
        const CsGroup* group = dictionary->GroupAt(i);
        if (leaveOutGeographic == 1 && group->key == "LL")
            continue;
        int item = combo->AddString(group->description.c_str());
        // The item carries the group's index in the dictionary, because positions in the box
        // differ from it once the geographic group is left out. ListSystems and GetSystemAt take
        // this index, not the position in the box.
        combo->SetItemData(item, static_cast<DWORD_PTR>(i));
        if (select != nullptr && group->description == select)
            chosen = item;
    }
    combo->SetCurSel(chosen >= 0 ? chosen : 0);
}

void CCoordSysConverter::ListSystems(CComboBox* combo, int group, const char* select)
{
    combo->ResetContent();
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    const CsGroup* entry = dictionary != nullptr ? dictionary->GroupAt(group) : nullptr;
    int chosen = -1;
    if (entry != nullptr) {
        // A key given by another name (an alias) selects the system it names.
        const CsSystem* wanted = select != nullptr && *select != '\0' ? dictionary->Find(select) : nullptr;
        // The index stored with each item counts the systems of the group before the unit filter.
        // GetSystemAt indexes the same unfiltered list, so a filter added there or an index
        // counted after this one would pick the wrong system.
        const std::vector<const CsSystem*>& systems = dictionary->SystemsOf(entry->key);
        for (size_t i = 0; i < systems.size(); ++i) {
            // Grid units other than the metre are not offered: the service
            // hands out metres only.
            if (strcasecmp(systems[i]->unit.c_str(), "METER") != 0
                && strcasecmp(systems[i]->unit.c_str(), "DEGREE") != 0)
                continue;
            int item = combo->AddString(systems[i]->key.c_str());
            combo->SetItemData(item, static_cast<DWORD_PTR>(i));
            if ((select != nullptr && systems[i]->key == select) || (wanted != nullptr && systems[i] == wanted))
                chosen = item;
        }
    }
    combo->SetCurSel(chosen >= 0 ? chosen : 0);
}

int CCoordSysConverter::GetGroupDescription(int group, char* buffer, int size)
{
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    const CsGroup* entry = dictionary != nullptr ? dictionary->GroupAt(group) : nullptr;
    if (entry == nullptr)
        return 0;
    CopyText(buffer, size, entry->description.c_str());
    return 1;
}

int CCoordSysConverter::FindGroupOfSystem(const char* key, char* buffer, int giveKey)
{
    if (key == nullptr || buffer == nullptr)
        return 0;
    // The buffer is emptied before the lookup, so a caller that ignores the result 0 reads an
    // empty string and not leftovers.
    buffer[0] = '\0';
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    const CsSystem* system = dictionary != nullptr && *key != '\0' ? dictionary->Find(key) : nullptr;
    if (system == nullptr)
        return 0;
    const CsGroup* group = dictionary->FindGroup(system->group);
    if (group == nullptr)
        return 0;
    // The callers' buffers hold a group key (24) or description (64).
    CopyText(buffer, giveKey == 1 ? 25 : 65, giveKey == 1 ? group->key.c_str() : group->description.c_str());
    return 1;
}

void CCoordSysConverter::GetSystemAt(int group, int index, char* key, int* southOriented)
{
    // On a bad index, group or dictionary the method returns without writing, so the caller should
    // give key and southOriented starting values.
    if (index < 0 || key == nullptr)
        return;
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    const CsGroup* entry = dictionary != nullptr ? dictionary->GroupAt(group) : nullptr;
    if (entry == nullptr)
        return;
    const std::vector<const CsSystem*>& systems = dictionary->SystemsOf(entry->key);
    if (static_cast<size_t>(index) >= systems.size())
        return;
    // Keys are at most 24 characters; the dialogs' buffers are larger.
    CopyText(key, 25, systems[static_cast<size_t>(index)]->key.c_str());
    // One rule with the map's arrow: the grid's axes point west and south
    // (a south-oriented transverse Mercator, Krovak as southing and westing).
    if (southOriented != nullptr)
        *southOriented = CsIsSouthOriented(systems[static_cast<size_t>(index)]->key.c_str()) ? 1 : 0;
}

CString CCoordSysConverter::DescribeSystem(const char* key)
{
    CString text;
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    const CsSystem* system = dictionary != nullptr && key != nullptr ? dictionary->Find(key) : nullptr;
    if (system == nullptr)
        return text;
    if (!system->description.empty()) {
        text += system->description.c_str();
        text += "\r\n";
    }
    // The reference names either an ellipsoid or a datum, and the label follows the flag of the
    // system. The Replace below runs over the whole text, so it also removes the unit from the
    // description.
    text += system->ellipsoidReference ? "Ellipsoid: " : "Datum: ";
    text += system->reference.c_str();
    text.Replace(", Meter", "");
    return text;
}

int CCoordSysConverter::IsGeographic(const char* key)
{
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    const CsSystem* system = dictionary != nullptr && key != nullptr ? dictionary->Find(key) : nullptr;
    return system != nullptr && system->group == "LL" ? 1 : 0;
}

std::vector<CString> CCoordSysConverter::GetVerticalSystems()
{
    std::vector<CString> names;
    // The ellipsoidal entry has to stay first: ListVerticalSystems recognises it by index 0 and
    // compares it differently from the file names.
    names.push_back(Ellipsoidal());
    std::string folder = OsPath(GetDictionaryFolder());
    // The layouts the geoid reader opens: our NRCan and NGS readers, then
    // the grids PROJ reads. Files of layouts without a public description
    // (".geo", "osgm*.bos") are not offered: they could never be opened.
    for (const char* pattern : { "*.byn", "*.bin", "*.gtx", "*.tif" }) {
        // The folder is opened anew for each pattern because readdir runs through it once. The
        // names thus come grouped by pattern and, within a pattern, in the order the file system
        // gives them. A folder that cannot be opened leaves just the ellipsoidal entry.
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr)
            break;
        while (dirent* entry = readdir(dir)) {
            if (fnmatch(pattern, entry->d_name, FNM_CASEFOLD) == 0)
                names.push_back(FromOsPath(entry->d_name));
        }
        closedir(dir);
    }
    return names;
}

void CCoordSysConverter::ListVerticalSystems(CComboBox* combo, const char* select)
{
    combo->ResetContent();
    int chosen = -1;
    std::vector<CString> names = GetVerticalSystems();
    for (size_t i = 0; i < names.size(); ++i) {
        int item = combo->AddString(names[i]);
        // File names match without regard to case, as the patterns do, but the ellipsoidal entry
        // must match exactly, like the test in SetSystems. When nothing matches no item is
        // selected, whereas the other lists fall back to the first.
        bool match = select != nullptr && (i == 0 ? names[i].Compare(select) == 0 : names[i].CompareNoCase(select) == 0);
        if (match)
            chosen = item;
    }
    if (chosen >= 0)
        combo->SetCurSel(chosen);
}

// ------------------------------------------------------ epoch acceptance

void CCoordSysConverter::SetAcceptance(int solution, int satellites, double pdop, int referenceStation,
    double horizontalRms, double verticalRms, int minimumTime, int observations)
{
    // Starts a new measurement: the limits are stored, and the timer, the epoch window and the
    // running results are cleared, so nothing of the previous point enters the next mean.
    m_requiredSolution = FixedClass(solution);
    m_minimumSatellites = satellites;
    m_maximumPdop = pdop;
    m_requiredReference = referenceStation;
    m_maximumHorizontalRms = horizontalRms;
    m_maximumVerticalRms = verticalRms;
    // A minimum time of 1 counts as no waiting time at all; other values are kept as given.
    m_minimumTime = minimumTime == 1 ? 0 : minimumTime;
    m_requiredObservations = observations;
    m_measureTimer.Reset();
    m_epochs.clear();
    m_secondEpochs.clear();
    m_measurement.EpochCount = 0;
    m_measurement.Latitude = m_measurement.Longitude = m_measurement.Height = 0.0;
    // Deviations and DOP values start at 99, so a measurement without an accepted epoch looks poor
    // rather than perfect. The first accepted epoch replaces them.
    m_measurement.SigmaLatitude = m_measurement.SigmaLongitude = m_measurement.SigmaHeight = 99.0;
    m_measurement.GridNorth = m_measurement.GridEast = m_measurement.GridElevation = 0.0;
    m_measurement.MaxHdop = m_measurement.MaxVdop = 99.0;
    m_measurement.MinSatellitesUsed = 0;
    m_measurement.LowestSolutionType = 2;
    m_measurement.SeparationByProgram = 0;
    m_measurement.StatusText.Empty();
}

int CCoordSysConverter::ReadReferenceId(CGnssData& data) const
{
    // The receiver gives the station as text, and its leading number is cut to an integer for
    // comparison with the required station.
    return static_cast<int>(CUnitsSettings::ParseLeadingNumber(data.GetLink()->ReferenceId));
}

bool CCoordSysConverter::OmniStarStationsMissing(CGnssData& data) const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return false;
    const GnssProfile& profile = app->GetGnssController()->GetProfileStore()->GetProfile();
    const int* received = data.GetLband()->HpStations;
    for (int i = 0; i < 6; ++i) {
        // A wanted station of 0 is an empty slot and is skipped. The others may appear anywhere
        // among the six received, since the order does not matter; one that is absent is enough to
        // refuse the epoch.
        int wanted = profile.Omnistar[i];
        if (wanted == 0)
            continue;
        if (std::find(received, received + 6, wanted) == received + 6)
            return true;
    }
    return false;
}

int CCoordSysConverter::CheckMeasureEpoch(CGnssData& data, CGnssMeasurement* measurement)
{
    int result = kFailed;
    m_measurement.StatusText.Empty();
    const CGnssSolution& s = *data.GetSolution();
    // The timer sees every epoch, and its mark is set by the first one checked, even if that one
    // is then rejected. The minimum time therefore runs from the start of the measurement, not
    // from the first accepted epoch.
    m_measureTimer.See(s.Time, m_clock());
    if (!m_measureTimer.HasMark())
        m_measureTimer.Mark();
    const CGnssSatList& sats = *data.GetSatList();
    int referenceId = ReadReferenceId(data);

    CString rejection;
    // The tests form one chain, so the first that fails supplies the status and an epoch is
    // averaged only after passing them all. Reordering them changes which reason the user sees
    // when several apply.
    if (sats.SatellitesUsed < m_minimumSatellites) {
        rejection = LoadStr(27044, "Deficient SVs");
    } else if (CGnssController::CorrectionsTooOld(*data.GetLink()) && !LinkFree(m_requiredSolution)) {
        rejection = LoadStr(27045, "No Link");
    } else if (m_requiredReference >= 1 && m_requiredReference != referenceId && s.Type != 8 && s.Type != 64
        && m_requiredSolution != 1024) {
        rejection = LoadStr(27046, "Invalid Ref");
    } else if (s.Type < m_requiredSolution) {
        // Classes are compared as numbers: with 512 required, an epoch of type 256 is refused and
        // one of type 1024 passes this test.
        rejection = LoadStr(27047, "Poor Solution");
    } else if (sats.Pdop > m_maximumPdop) {
        rejection = LoadStr(27048, "High PDOP");
    } else if (s.SigmaLatitude > m_maximumHorizontalRms || s.SigmaLongitude > m_maximumHorizontalRms
        || s.SigmaHeight > m_maximumVerticalRms) {
        rejection = LoadStr(27049, "High RMS");
        // The deviations of the refused epoch are shown so that the user can watch them settle.
        // The mean itself stays as it was, and the next averaged epoch overwrites these values.
        m_measurement.SigmaLatitude = s.SigmaLatitude;
        m_measurement.SigmaLongitude = s.SigmaLongitude;
        m_measurement.SigmaHeight = s.SigmaHeight;
    } else if (m_requiredSolution == 1024 && s.Type == 1024 && OmniStarStationsMissing(data)) {
        rejection = LoadStr(27050, "Invalid Ref");
    } else if (s.HeightAboveGeoid == 1) {
        // A height above the receiver's geoid that no geoid could make
        // ellipsoidal would be stored tens of metres wrong.
        rejection = NoEllipsoidalHeightText();
    } else {
        Epoch epoch { s.Latitude, s.Longitude, s.Height, s.SigmaLatitude, s.SigmaLongitude, s.SigmaHeight };
        // Run without outputs as a test, so that a projection failure gets its own status;
        // AverageEpoch reports this and a failed adjustment with the same 0. An epoch outside the
        // useful range is a warning and still goes into the mean.
        if (GeodeticToGrid(epoch.latitude, epoch.longitude, epoch.height, nullptr, nullptr, nullptr) == kFailed)
            rejection = LoadStr(27051, "Invalid Map Proj");
        else if (!AverageEpoch(epoch))
            rejection = LoadStr(27052, "LSQ Error");
    }

    if (!rejection.IsEmpty()) {
        m_measurement.StatusText = rejection;
    } else {
        m_measurement.AntennaHeight = s.AntennaHeight;
        m_measurement.HeightReduced = s.HeightReduced;
        // AverageEpoch has just counted this epoch, so 1 means the first one: its values replace
        // the starting values, which would otherwise win every min and max. Later epochs can only
        // worsen the summary: fewest satellites, highest DOP, lowest class.
        if (m_measurement.EpochCount == 1) {
            m_measurement.LowestSolutionType = s.Type;
            m_measurement.MinSatellitesUsed = sats.SatellitesUsed;
            m_measurement.MaxHdop = sats.Hdop;
            m_measurement.MaxVdop = sats.Vdop;
            m_measurement.SeparationByProgram = s.SeparationByProgram;
        } else {
            m_measurement.LowestSolutionType = std::min(m_measurement.LowestSolutionType, s.Type);
            m_measurement.MinSatellitesUsed = std::min(m_measurement.MinSatellitesUsed, sats.SatellitesUsed);
            m_measurement.MaxHdop = std::max(m_measurement.MaxHdop, sats.Hdop);
            m_measurement.MaxVdop = std::max(m_measurement.MaxVdop, sats.Vdop);
            m_measurement.SeparationByProgram |= s.SeparationByProgram;
        }
        // An epoch in the mean is not yet an accepted measurement. Time is checked first, then the
        // number of epochs, then the deviations of the mean, and kConverted is returned only when
        // all three are met.
        if (!m_measureTimer.Reached(m_minimumTime)) {
            m_measurement.StatusText.Format(
                LoadFormatStr(27053, "%.0lf Sec Remain"), m_minimumTime - m_measureTimer.Elapsed());
        } else if (m_measurement.EpochCount < m_requiredObservations) {
            m_measurement.StatusText.Format(
                LoadFormatStr(27054, "%d Obs Remain"), m_requiredObservations - m_measurement.EpochCount);
        } else if (m_measurement.SigmaLatitude > m_maximumHorizontalRms
            || m_measurement.SigmaLongitude > m_maximumHorizontalRms
            || m_measurement.SigmaHeight > m_maximumVerticalRms) {
            // The single epochs passed this limit already, but the mean can still exceed it:
            // epochs that disagree enlarge its deviations through the variance factor in
            // AverageEpoch.
            m_measurement.StatusText = LoadStr(27055, "High RMS");
        } else {
            m_measurement.StatusText = LoadStr(27056, "Accepted");
            result = kConverted;
        }
    }
    // The copy is handed out for rejected epochs too, with the new status text and the mean as it
    // stood.
    if (measurement != nullptr)
        *measurement = m_measurement;
    return result;
}

// The weighted least-squares mean of the epoch window on the project grid.
int CCoordSysConverter::AverageEpoch(const Epoch& incoming)
{
    Epoch epoch = incoming;
    // Three zero deviations mean that none were given. Taken literally they would make the weights
    // infinite, so one millimetre is assumed for each.
    if (epoch.sigmaNorth == 0.0 && epoch.sigmaEast == 0.0 && epoch.sigmaHeight == 0.0)
        epoch.sigmaNorth = epoch.sigmaEast = epoch.sigmaHeight = 0.001;
    m_epochs.push_back(epoch);
    if (m_epochs.size() > 15) {
        // The window stays at 15 by dropping an inner epoch. The index moves from 1 to 14 and
        // starts over, so the first epoch, at index 0, and the new one, at index 15, are kept. The
        // thinning thus preserves the start of a long measurement instead of sliding away from it.
        m_epochs.erase(m_epochs.begin() + m_windowIndex);
        if (++m_windowIndex > 14)
            m_windowIndex = 1;
    } else {
        m_windowIndex = 1;
    }

    // Each epoch contributes three observations, north, east and elevation, so the matrices have
    // 3m rows, 45 at the most. The unknowns are the three mean coordinates.
    const uint32_t m = static_cast<uint32_t>(m_epochs.size());
    const uint32_t n = 3 * m;
    double** a = dalloc2d(n, 3);
    double** c = dalloc2d(n, n);
    double** atp = dalloc2d(3, n);
    double** normal = dalloc2d(3, 3);
    double* l = dalloc1d(n);
    double* v = dalloc1d(n);
    double* pv = dalloc1d(n);
    double* u = dalloc1d(3);
    double* x = dalloc1d(3);
    bool ok = a != nullptr && c != nullptr && atp != nullptr && normal != nullptr && l != nullptr && v != nullptr
        && pv != nullptr && u != nullptr && x != nullptr;
    if (ok) {
        dzero2d(a, n, 3);
        dzero2d(c, n, n);
        for (uint32_t i = 0; i < m && ok; ++i) {
            const Epoch& e = m_epochs[i];
            double north = 0, east = 0, elevation = 0;
            if (GeodeticToGrid(e.latitude, e.longitude, e.height, &north, &east, &elevation) == kFailed) {
                ok = false;
                break;
            }
            // The rows of one epoch form a 3 by 3 identity matrix, since each observation measures
            // one unknown directly. The same order of north, east and elevation is used for l, c
            // and x, and they must agree.
            for (uint32_t k = 0; k < 3; ++k)
                a[3 * i + k][k] = 1.0;
            l[3 * i] = north;
            l[3 * i + 1] = east;
            l[3 * i + 2] = elevation;
            // The variances go on the diagonal and the rest stays 0, so the three coordinates and
            // the epochs count as independent. Inverting the matrix gives weights: 0.01 becomes
            // 10000.
            c[3 * i][3 * i] = e.sigmaNorth * e.sigmaNorth;
            c[3 * i + 1][3 * i + 1] = e.sigmaEast * e.sigmaEast;
            c[3 * i + 2][3 * i + 2] = e.sigmaHeight * e.sigmaHeight;
        }
    }
    // C becomes the weight matrix P, N = AᵀPA becomes Q.
    ok = ok && dinvert2d(c, n) == 0;
    // The last argument 1 makes the product use the transpose of the first matrix, giving 3 by n.
    // The chain of ok stops at the first step that fails, so no later step works on a half-made
    // matrix.
    ok = ok && dmult2d(a, n, 3, c, n, n, atp, 1) == 0;
    ok = ok && dmult2d(atp, 3, n, a, n, 3, normal, 0) == 0;
    ok = ok && dinvert2d(normal, 3) == 0;
    // The solution in two steps: u is the weighted sum of the observations, and the inverted
    // normal matrix turns it into the mean x. Two norths of 100.00 and 100.10 with equal weights
    // give 100.05.
    ok = ok && dmult2d1d(atp, 3, n, l, n, u) == 0;
    ok = ok && dmult2d1d(normal, 3, 3, u, 3, x) == 0;
    if (ok) {
        for (uint32_t i = 0; i < n; ++i)
            v[i] = l[i] - x[i % 3];
        ok = dmult2d1d(c, n, n, v, n, pv) == 0;
    }
    if (ok) {
        double vpv = 0.0;
        for (uint32_t i = 0; i < n; ++i)
            vpv += v[i] * pv[i];
        double s0 = m > 1 ? vpv / (m - 1) : 1.0;
        // The factor may enlarge the deviations but not shrink them. Take two epochs with 0.01
        // deviations, weight 10000 each, that differ in north alone. At 0.01 apart the factor is
        // 0.5, raised to 1, and the north deviation is 0.007. At 0.10 apart it is 50, and the
        // deviation becomes 0.05.
        if (s0 < 1.0 || !std::isfinite(s0))
            s0 = 1.0;
        GeodeticMean(&m_measurement.Latitude, &m_measurement.Longitude, &m_measurement.Height);
        m_measurement.SigmaLatitude = std::sqrt(s0 * normal[0][0]);
        m_measurement.SigmaLongitude = std::sqrt(s0 * normal[1][1]);
        m_measurement.SigmaHeight = std::sqrt(s0 * normal[2][2]);
        m_measurement.GridNorth = x[0];
        m_measurement.GridEast = x[1];
        m_measurement.GridElevation = x[2];
        // Counts the epochs averaged since SetAcceptance, not the size of the window, so it goes
        // on past 15 and can meet a larger required number.
        ++m_measurement.EpochCount;
    } else {
        // The new epoch is still the last element, because the thinning above does not reach it,
        // so this removes exactly the one that failed. A bad epoch left in the window would spoil
        // each later mean.
        m_epochs.pop_back();
    }
    dfree2d(a);
    dfree2d(c);
    dfree2d(atp);
    dfree2d(normal);
    dfree1d(l);
    dfree1d(v);
    dfree1d(pv);
    dfree1d(u);
    dfree1d(x);
    return ok ? 1 : 0;
}

// The WGS84 position of the window, weighted as the grid mean is (each
// epoch's north, east and height by its own deviation). The grid mean is
// not converted back: the way back may take another datum operation than
// the way there, and identical epochs must give their own position.
void CCoordSysConverter::GeodeticMean(double* latitude, double* longitude, double* height) const
{
    // The weights are the inverse variances used in AverageEpoch, and that method has already
    // replaced deviations that were all zero. The window must not be empty, which holds because
    // the new epoch is added before this is called.
    double sum[3] = { 0, 0, 0 }, weights[3] = { 0, 0, 0 };
    const double firstLongitude = m_epochs.front().longitude;
    for (const Epoch& e : m_epochs) {
        const double w[3] = { 1.0 / (e.sigmaNorth * e.sigmaNorth), 1.0 / (e.sigmaEast * e.sigmaEast),
            1.0 / (e.sigmaHeight * e.sigmaHeight) };
        // Longitudes counted from the first, so that a window across the
        // antimeridian averages where it is.
        const double v[3] = { e.latitude, std::remainder(e.longitude - firstLongitude, 360.0), e.height };
        for (int k = 0; k < 3; ++k) {
            sum[k] += w[k] * v[k];
            weights[k] += w[k];
        }
    }
    *latitude = sum[0] / weights[0];
    *longitude = std::remainder(firstLongitude + sum[1] / weights[1], 360.0);
    *height = sum[2] / weights[2];
}

void CCoordSysConverter::SetAutoRecord(
    int solution, int satellites, double pdop, int referenceStation, int mode, double interval)
{
    // The first four limits are the same fields SetAcceptance writes, so whichever method ran last
    // decides for both checks. The epoch window and the measurement are left alone here.
    m_requiredSolution = FixedClass(solution);
    m_minimumSatellites = satellites;
    m_maximumPdop = pdop;
    m_requiredReference = referenceStation;
    m_autoRecordMode = mode;
    m_autoRecordInterval = interval;
    m_recordTimer.Reset();
    // Zero for both coordinates means that nothing has been logged yet. CheckAutoRecordEpoch
    // relies on this to record the first good position without a distance test.
    m_lastLoggedNorth = 0.0;
    m_lastLoggedEast = 0.0;
}

int CCoordSysConverter::CheckAutoRecordEpoch(
    CGnssData& data, double* north, double* east, double* elevation, CString* text)
{
    if (text != nullptr)
        text->Empty();
    // Set first, so every early return below leaves it true. It is cleared once the epoch passes
    // the quality tests and converts, so waiting for the distance or the time does not count as
    // held back.
    m_autoRecordHeldBack = true;
    auto reject = [&](UINT id, const char* english) {
        if (text != nullptr)
            *text = LoadStr(id, english);
        return kFailed;
    };
    const CGnssSolution& s = *data.GetSolution();
    const CGnssSatList& sats = *data.GetSatList();
    // Every epoch, passing or not, shows whether the receiver's clock runs.
    m_recordTimer.See(s.Time, m_clock());
    int referenceId = ReadReferenceId(data);
    if (sats.SatellitesUsed < m_minimumSatellites)
        return reject(27057, "Insufficient SVs");
    if (CGnssController::CorrectionsTooOld(*data.GetLink()) && !LinkFree(m_requiredSolution))
        return reject(27058, "No Link");
    // A required station below 1 switches the test off, and epochs of types 8 and 64 are exempt
    // from it.
    if (m_requiredReference >= 1 && m_requiredReference != referenceId && s.Type != 8 && s.Type != 64)
        return reject(27059, "Invalid Ref");
    if (s.Type < m_requiredSolution)
        return reject(27060, "Poor Solution");
    if (sats.Pdop > m_maximumPdop)
        return reject(27061, "High PDOP");
    if (s.HeightAboveGeoid == 1) {
        if (text != nullptr)
            *text = NoEllipsoidalHeightText();
        return kFailed;
    }
    // Held back like any rejected epoch: the crew is told why.
    if (GeodeticToGrid(s.Latitude, s.Longitude, s.Height, north, east, elevation) == kFailed)
        return reject(27051, "Invalid Map Proj");
    m_autoRecordHeldBack = false;
    // Written ahead of the spacing rules, which replace it with the remaining distance or time
    // when the position is not to be logged yet.
    if (text != nullptr)
        *text = LoadStr(27062, "Position Logged");
    if (m_autoRecordMode == 1) {
        // Distance mode measures in the grid plane from the last logged position, so north and
        // east must not be null here. With an interval of 5 and 3.2 covered the text shows 1.8 m.
        // The stored position moves only when one is logged, so slow movement adds up.
        bool logged = m_lastLoggedNorth != 0.0 || m_lastLoggedEast != 0.0;
        double distance = std::hypot(*north - m_lastLoggedNorth, *east - m_lastLoggedEast);
        if (logged && distance < m_autoRecordInterval) {
            if (text != nullptr)
                text->Format(LoadFormatStr(27064, "%.1lf m Remain"), m_autoRecordInterval - distance);
            return kFailed;
        }
        m_lastLoggedNorth = *north;
        m_lastLoggedEast = *east;
    } else {
        // Every mode other than 1 records by time. The mark is renewed only after the interval was
        // reached, so epochs that arrive early do not push the next record back.
        if (!m_recordTimer.Reached(m_autoRecordInterval)) {
            if (text != nullptr)
                text->Format(
                    LoadFormatStr(27063, "%.0lf sec Remain"), m_autoRecordInterval - m_recordTimer.Elapsed());
            return kFailed;
        }
        m_recordTimer.Mark(m_autoRecordInterval);
    }
    return kConverted;
}
