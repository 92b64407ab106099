/*
 * Keeps the pages of label and value texts for the observation bar and copies the current page
 * into three rows of static controls. Readings may arrive on any thread: a producer writes the
 * page tables under m_lock and PostUpdate posts one message, whose handler shows the page on the
 * window's thread. Total-station pages are formatted at once, while a GNSS solution is stored raw
 * and FormatGnssPage turns it into text when a page is shown or read. Code off the user-interface
 * thread formats with m_context, a copy of units and setup that RefreshContext takes on that
 * thread. Methods ending in Locked expect m_lock to be held; the others take it themselves and
 * would deadlock if called with it held.
 */
#include "measure/CObsToolbar.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "measure/CSetupManager.h"
#include "platform/base/NumberText.h"
#include "platform/win/DataExchange.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/SightReduction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The item positions here are only starting values in dialog units. ArrangeControls later moves
// the buttons and texts to pixel positions worked out from the client area and the font.
DialogTemplate MakeObsToolbarTemplate()
{
    DialogTemplate t;
    t.id = CObsToolbar::IDD;
    t.cx = 352;
    t.cy = 38;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Label1", CObsToolbar::IdLabel1, 37, 1, 60, 11, SS_LEFT);
    t.AddItem("Static", "Label2", CObsToolbar::IdLabel2, 37, 13, 60, 11, SS_LEFT);
    t.AddItem("Static", "Label3", CObsToolbar::IdLabel3, 37, 25, 60, 11, SS_LEFT);
    t.AddItem("Static", "Value1", CObsToolbar::IdValue1, 98, 1, 250, 11, SS_LEFT);
    t.AddItem("Static", "Value2", CObsToolbar::IdValue2, 98, 13, 250, 11, SS_LEFT);
    t.AddItem("Static", "Value3", CObsToolbar::IdValue3, 98, 25, 250, 11, SS_LEFT);
    t.AddItem("Button", "Page", CObsToolbar::IdPage, 1, 13, 24, 24, BS_OWNERDRAW);
    t.AddItem("Button", "+", CObsToolbar::IdLarger, 1, 1, 11, 11, BS_OWNERDRAW);
    t.AddItem("Button", "-", CObsToolbar::IdSmaller, 13, 1, 11, 11, BS_OWNERDRAW);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeObsToolbarTemplate);

// Read once for the message map, which needs a variable for a registered message. PostUpdate calls
// UpdateMessage() directly and gets the same number.
const UINT g_obsToolbarUpdate = CObsToolbar::UpdateMessage();

// The page count of each layout (index: the layout number).
constexpr int kObsPageCounts[] = { 0, 3, 4, 4, 5 };

// Besides the marker value this catches NaN and infinities, so a failed computation shows as an
// empty field instead of a meaningless number.
bool IsUnsetValue(double value)
{
    return value == cogo_no_value || !std::isfinite(value);
}

} // namespace

IMPLEMENT_DYNCREATE(CObsToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CObsToolbar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(CObsToolbar::IdPage, OnNextPage)
ON_COMMAND(CObsToolbar::IdLarger, OnLarger)
ON_COMMAND(CObsToolbar::IdSmaller, OnSmaller)
ON_UPDATE_COMMAND_UI(CObsToolbar::IdPage, OnUpdatePage)
ON_UPDATE_COMMAND_UI(CObsToolbar::IdLarger, OnUpdateLarger)
ON_UPDATE_COMMAND_UI(CObsToolbar::IdSmaller, OnUpdateSmaller)
ON_REGISTERED_MESSAGE(g_obsToolbarUpdate, OnObsToolbarUpdate)
END_MESSAGE_MAP()

CObsToolbar::CObsToolbar()
    : m_madeOnThread(GetCurrentThreadId())
{
}
CObsToolbar::~CObsToolbar() = default;

// Windows hands out one id per message name for the session, so the function can be called at any
// time, even during static initialisation, and still agrees with the message map.
UINT CObsToolbar::UpdateMessage()
{
    static const UINT id = ::RegisterWindowMessage("ObsToolbarUpdate_Message");
    return id;
}

// ---- layouts and page tables ---------------------------------------------------------------

void CObsToolbar::SetLayout(int layout)
{
    // The axis labels set below come from the units in m_context, so these are brought up to date
    // first. On another thread the last copy is used as it stands.
    if (OnUiThread())
        RefreshContext();
    // The pages keep the last solution's values under the new layout until
    // its first reading: they are written out before it takes over.
    for (int page = 0; page < 4; ++page)
        FormatGnssPage(page);
    // Taken only after the loop, because FormatGnssPage locks m_lock itself and a std::mutex
    // cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(m_lock);
    SetLayoutLocked(layout);
}

int CObsToolbar::GetLayout() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_layout;
}

// The caller holds m_lock. Setting the present layout again does nothing, so producers can call
// this for each reading without emptying the staking page or resetting the labels. A number
// outside the enumeration is ignored, which also keeps the index into kObsPageCounts in range.
void CObsToolbar::SetLayoutLocked(int layout)
{
    if (layout == m_layout || layout < ObsLayoutTotalStation || layout > ObsLayoutGnssStake)
        return;
    m_layout = layout;
    m_pageCount = kObsPageCounts[layout];
    // The total-station pages are never formatted from a GNSS solution.
    if (layout == ObsLayoutTotalStation || layout == ObsLayoutTotalStationStake)
        m_gnssStalePages = 0;
    // A page the new layout does not have would never be shown again: the
    // bar would keep the old layout's texts while readings arrive.
    if (m_currentPage >= m_pageCount)
        m_currentPage = 0;
    const CUnitsSettings& units = m_context.units;
    const CString axis0 = units.GetAxisLabel(0, 2, 0, -1);
    const CString axis1 = units.GetAxisLabel(1, 2, 0, -1);
    const CString axis2 = units.GetAxisLabel(2, 2, 0, -1);
    if (layout == ObsLayoutTotalStation || layout == ObsLayoutTotalStationStake) {
        const CString ha = LoadStr(24188, "HA");
        SetPageLabelsLocked(0, ha, LoadStr(24189, "ZA"), LoadStr(24190, "SD"));
        SetPageLabelsLocked(1, ha, LoadStr(24191, "HD"), LoadStr(24192, "VD"));
        SetPageLabelsLocked(2, axis0, axis1, axis2);
    } else {
        // The order of pages and rows here must match FormatGnssPage, which fills in the values by
        // the same numbers: page 2, for example, holds the two deviations and then PDOP.
        SetPageLabelsLocked(0, LoadStr(24193, "Lat"), LoadStr(24194, "Lon"), LoadStr(24195, "h"));
        SetPageLabelsLocked(1, axis0, axis1, axis2);
        SetPageLabelsLocked(2, LoadStr(24196, "SD H"), LoadStr(24197, "SD V"), LoadStr(24198, "PDOP"));
        SetPageLabelsLocked(3, LoadStr(24199, "SOG"), LoadStr(24200, "COG"), LoadStr(24201, "Time"));
    }
    // The staking page starts empty; the stake bar fills it.
    if (layout == ObsLayoutTotalStationStake || layout == ObsLayoutGnssStake) {
        // The staking page is the last one: page 3 of 4 for the total station, page 4 of 5 for
        // GNSS. SetStakePage relies on the same numbers.
        const int page = m_pageCount - 1;
        SetPageLabelsLocked(page, CString(), CString(), CString());
        SetPageValuesLocked(page, CString(), CString(), CString(), 0, 0, 0);
    }
}

void CObsToolbar::SetPageLabels(int page, const CString& label1, const CString& label2, const CString& label3)
{
    std::lock_guard<std::mutex> lock(m_lock);
    SetPageLabelsLocked(page, label1, label2, label3);
}

// Changes the table only and posts no update; the texts reach the controls the next time the page
// is shown.
void CObsToolbar::SetPageValues(int page, const CString& value1, const CString& value2, const CString& value3,
    COLORREF colour1, COLORREF colour2, COLORREF colour3)
{
    std::lock_guard<std::mutex> lock(m_lock);
    SetPageValuesLocked(page, value1, value2, value3, colour1, colour2, colour3);
}

void CObsToolbar::SetPageLabelsLocked(int page, const CString& l1, const CString& l2, const CString& l3)
{
    if (page < 0 || page >= kMaxPages)
        return;
    m_pageLabels[page][0] = l1;
    m_pageLabels[page][1] = l2;
    m_pageLabels[page][2] = l3;
}

// The caller holds m_lock. A page number out of range is ignored. Clearing the page's stale bit
// also makes a FormatGnssPage call already under way drop its result, so it cannot overwrite the
// values written here.
void CObsToolbar::SetPageValuesLocked(
    int page, const CString& v1, const CString& v2, const CString& v3, COLORREF c1, COLORREF c2, COLORREF c3)
{
    if (page < 0 || page >= kMaxPages)
        return;
    // Values written now replace what the GNSS solution would give.
    m_gnssStalePages &= ~(1u << page);
    m_pageValues[page][0] = v1;
    m_pageValues[page][1] = v2;
    m_pageValues[page][2] = v3;
    m_valueColours[page][0] = c1;
    m_valueColours[page][1] = c2;
    m_valueColours[page][2] = c3;
}

int CObsToolbar::GetCurrentPage() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_currentPage;
}

int CObsToolbar::GetPageCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pageCount;
}

// Returns a copy made under the lock, or an empty string when page or row is out of range.
CString CObsToolbar::GetPageLabel(int page, int row) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return page >= 0 && page < kMaxPages && row >= 0 && row < kRows ? m_pageLabels[page][row] : CString();
}

// Formats a stale GNSS page first, so a reader gets the latest solution even if the page has not
// been on screen. That call comes before the lock because it takes the lock itself.
CString CObsToolbar::GetPageValue(int page, int row) const
{
    FormatGnssPage(page);
    std::lock_guard<std::mutex> lock(m_lock);
    return page >= 0 && page < kMaxPages && row >= 0 && row < kRows ? m_pageValues[page][row] : CString();
}

COLORREF CObsToolbar::GetPageColour(int page, int row) const
{
    FormatGnssPage(page);
    std::lock_guard<std::mutex> lock(m_lock);
    return page >= 0 && page < kMaxPages && row >= 0 && row < kRows ? m_valueColours[page][row] : 0;
}

bool CObsToolbar::IsStaking() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_staking != 0;
}

// ---- what a producer formats with ----------------------------------------------------------

bool CObsToolbar::OnUiThread() const
{
    // Asks for the thread in three steps: the owner of the bar's window, then the application's
    // main thread while there is no window, and last the thread that constructed the object. A
    // zero means that the step gave no answer.
    DWORD ui = 0;
    if (const HWND window = GetSafeHwnd())
        ui = GetWindowThreadProcessId(window, nullptr);
    if (ui == 0)
        if (CKestrelwickApp* app = GetApp())
            ui = app->m_nThreadID;
    if (ui == 0)
        ui = m_madeOnThread;
    return ui == GetCurrentThreadId();
}

// Reads the application, instrument and setup manager without a lock of its own, so it belongs on
// the user-interface thread; producers check OnUiThread() before calling it. The new context is
// built aside and swapped in under m_lock, so a producer never copies a half-filled one. Without
// an application the old context stays.
void CObsToolbar::RefreshContext()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    Context fresh;
    fresh.units = *app->GetUnitsSettings();
    CT2Instrument* instrument = app->GetInstrument();
    CSetupManager* manager = app->GetSetupManager();
    if (manager != nullptr && manager->GetCurrentSetup() != nullptr && instrument != nullptr) {
        // As the instrument reduces a live observation: the setup with the
        // instrument's present height.
        fresh.setup.CopyFrom(*manager->GetCurrentSetup());
        // The instrument reports its height in metres; it is converted from metres because the
        // observed point is later computed with this setup copy.
        fresh.setup.SetInstrumentHeight(
            fresh.units.ConvertDistance(instrument->GetObservation(4), CUnitsSettings::kUnitMetre, 0));
        fresh.setupComplete = instrument->IsSetupComplete();
        fresh.targetHeightMetres = instrument->GetObservation(instrument->GetTargetHeightMode());
    }
    // Taken along even without a setup, since the horizontal and vertical distances of a reading
    // are reduced with it whether or not a point can be computed.
    fresh.curvatureRadius = SightCurvatureRadius();
    std::lock_guard<std::mutex> lock(m_lock);
    m_context = fresh;
}

// Hands out a whole copy so that the slow formatting can run without holding m_lock.
CObsToolbar::Context CObsToolbar::CopyContext() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_context;
}

// ---- producers ------------------------------------------------------------------------------

void CObsToolbar::ShowObservation(double horizontal, double zenith, double /*slope*/, double /*targetHeight*/,
    double distanceHorizontal, double distanceZenith, double distanceSlope, double /*distanceTargetHeight*/)
{
    // A reading that arrives on another thread is formatted with the context of the last refresh,
    // so a change of units or setup takes effect there after the next handled update.
    if (OnUiThread())
        RefreshContext();
    // A private copy is also needed because SetCoordinateFromRecord below stores the point in the
    // units object before it is formatted.
    Context context = CopyContext();
    CUnitsSettings& units = context.units;
    const CString ha = units.FormatAngle(horizontal, 0, CUnitsSettings::kUnitDegrees, 0, -1);
    const CString za = units.FormatAngle(zenith, 0, CUnitsSettings::kUnitDegrees, 0, -1);
    CString sd, hd, vd, axis[3];
    // An angle-only reading has no slope distance. The distance and coordinate strings then stay
    // empty and overwrite the earlier ones, so old distances are not shown beside new angles.
    if (!IsUnsetValue(distanceSlope)) {
        sd = units.FormatDistance(distanceSlope, 0, 0, 0, -1);
        const double z
            = units.ConvertAngle(distanceZenith, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitRadians);
        if (!IsUnsetValue(distanceZenith)) {
            // As the point is computed (earth curvature and refraction when
            // on). On face 2 the sine of the zenith angle is negative; the
            // horizontal distance is its size.
            double h = 0.0, v = 0.0;
            SightReduce(z, distanceSlope, context.curvatureRadius, &h, &v);
            // With a zenith angle of 270 degrees and a slope distance of 100, h comes out near
            // -100 and is shown as 100. The vertical distance keeps its sign, which tells up from
            // down.
            hd = units.FormatDistance(std::fabs(h), 0, 0, 0, -1);
            vd = units.FormatDistance(v, 0, 0, 0, -1);
        }
        CKestrelwickApp* app = GetApp();
        // Coordinates need a completed setup. Without one, or when the point computation does not
        // return 1, the three axis values stay empty while angles and distances are still shown.
        if (context.setupComplete == 1 && app != nullptr) {
            const double targetHeight
                = units.ConvertDistance(context.targetHeightMetres, CUnitsSettings::kUnitMetre, 0);
            cogo_point_rec point {};
            cogo_point_init(&point);
            if (app->GetInstrument()->ComputeObservedPoint(distanceHorizontal, distanceZenith, distanceSlope,
                    targetHeight, &point, 0, &context.setup)
                == 1) {
                units.SetCoordinateFromRecord(&point);
                for (int i = 0; i < 3; ++i)
                    axis[i] = units.FormatCoordinate(i, 0, 0, -1);
            }
        }
    }
    {
        // The layout and all three pages change under one lock, so a reader never meets the new
        // layout with the pages of the previous reading. While staking, the layout is left alone,
        // as switching it would take away the staking page.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_staking == 0)
            SetLayoutLocked(ObsLayoutTotalStation);
        SetPageValuesLocked(0, ha, za, sd, 0, 0, 0);
        SetPageValuesLocked(1, ha, hd, vd, 0, 0, 0);
        SetPageValuesLocked(2, axis[0], axis[1], axis[2], 0, 0, 0);
    }
    ++m_observations;
    PostUpdate();
}

// Stores the solution and marks the pages stale without formatting anything, so a fast stream
// costs little more than the page on view. The solution and PDOP are copied and data is not needed
// afterwards, but the controller is kept as a pointer and must outlive its use in FormatGnssPage.
// Null data is ignored.
void CObsToolbar::ShowGnssSolution(const CGnssData* data, CGnssController* controller)
{
    if (data == nullptr)
        return;
    // On the user-interface thread the pages then format with the units
    // as they are now.
    if (OnUiThread())
        RefreshContext();
    // The accessors used below are not const; the data is only read here.
    auto* snapshot = const_cast<CGnssData*>(data);
    if (controller == nullptr)
        if (CKestrelwickApp* app = GetApp())
            controller = app->GetGnssController();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_staking == 0)
            SetLayoutLocked(ObsLayoutGnss);
        m_gnssSolution = *snapshot->GetSolution();
        m_gnssPdop = snapshot->GetSatList()->Pdop;
        m_gnssController = controller;
        // The new serial tells a FormatGnssPage call still working on the previous solution that
        // its result is out of date.
        ++m_gnssSerial;
        // (1 << 4) - 1 is 15, the bits 0 to 3. A staking page at index 4 has no bit, as its values
        // come from SetStakePage.
        m_gnssStalePages = (1u << 4) - 1; // pages 0 to 3
    }
    ++m_solutions;
    PostUpdate();
}

// Takes the reason why no position can be shown; an empty string withdraws it and lets the stored
// solution appear again. The same reason repeated returns at once, so it can be reported
// continuously without causing updates.
void CObsToolbar::ShowGnssNoPosition(const CString& why)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (why == m_gnssNoPosition)
            return;
        // Recorded even under a total-station layout, where nothing is redrawn, so that it applies
        // once GNSS pages are formatted again.
        m_gnssNoPosition = why;
        if (!why.IsEmpty() && m_staking == 0)
            SetLayoutLocked(ObsLayoutGnss);
        if (m_layout != ObsLayoutGnss && m_layout != ObsLayoutGnssStake)
            return;
        // The solution itself has not changed, but the serial must: a page being formatted with
        // the old reason would otherwise be stored as current.
        ++m_gnssSerial;
        m_gnssStalePages = (1u << 4) - 1; // pages 0 to 3
    }
    PostUpdate();
}

// Works in three steps: copy the inputs under the lock, format without it, then store the texts
// under the lock if they are still current. This keeps producers from waiting on the grid
// conversion and string work. It returns early for a page that is not stale or a layout without
// GNSS pages. Although const, it updates the page tables, which act as a cache.
void CObsToolbar::FormatGnssPage(int page) const
{
    CGnssSolution solution;
    double pdop = 0.0;
    CGnssController* controller = nullptr;
    unsigned serial = 0;
    Context context;
    CString noPosition;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (page < 0 || page >= 4 || (m_gnssStalePages & (1u << page)) == 0
            || (m_layout != ObsLayoutGnss && m_layout != ObsLayoutGnssStake))
            return;
        solution = m_gnssSolution;
        pdop = m_gnssPdop;
        controller = m_gnssController;
        serial = m_gnssSerial;
        context = m_context;
        noPosition = m_gnssNoPosition;
    }
    CUnitsSettings& units = context.units;
    const CGnssSolution* s = &solution;
    CString values[3];
    // Either condition puts the notice on whichever of the four pages is asked for, so deviations,
    // speed and time are hidden together with the position.
    if (s->Type == 2 || !noPosition.IsEmpty()) {
        values[0] = LoadStr(24202, "Invalid");
        values[1] = LoadStr(24203, "Position");
        // What stands in the way while data keeps coming.
        values[2] = noPosition;
    } else if (page == 0) {
        values[0] = units.FormatAngle(s->Latitude, 0, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitLatitude, -1);
        values[1]
            = units.FormatAngle(s->Longitude, 0, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitLongitude, -1);
        values[2] = units.FormatDistance(s->Height, 0, CUnitsSettings::kUnitMetre, 0, -1);
    } else if (page == 1) {
        double north = 0, east = 0, elevation = 0;
        // Without a controller there is no way to the project grid, which is reported in the same
        // way as result 4. The geographic page does not depend on this and still shows its values.
        if (controller == nullptr || controller->ToProjectGrid(*s, &north, &east, &elevation) == 4) {
            values[0] = LoadStr(24204, "Invalid");
            values[1] = LoadStr(24205, "Coordinate");
            values[2] = LoadStr(24206, "System");
        } else {
            units.SetCoordinate(north, east, elevation);
            for (int i = 0; i < 3; ++i)
                values[i] = units.FormatCoordinate(i, 0, 0, -1);
        }
    } else if (page == 2) {
        // The larger of the two horizontal deviations stands for both: 0.012 and 0.015 give 0.015
        // before conversion to the display unit.
        values[0] = units.FormatDistance(
            std::max(s->SigmaLatitude, s->SigmaLongitude), 0, CUnitsSettings::kUnitMetre, 0, -1);
        values[1] = units.FormatDistance(s->SigmaHeight, 0, CUnitsSettings::kUnitMetre, 0, -1);
        values[2] = FixedText(pdop, 2);
    } else {
        // The speed is formatted as the distance covered in one second, so it follows the display
        // distance unit. The suffix is added only to a non-empty text, otherwise a bare "/s" would
        // appear.
        const CString speed = units.FormatDistance(s->Speed, 0, CUnitsSettings::kUnitMetre, 0, -1);
        values[0] = speed.IsEmpty() ? speed : speed + "/s";
        // As a direction, so that the display direction type applies.
        // A north azimuth; the unset course (negative) is left as it is.
        const double course
            = s->Course >= 0.0 && s->Course <= 360.0 ? units.AzimuthForDisplay(s->Course) : s->Course;
        values[1]
            = units.FormatAngle(course, 1, CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitDegrees, 0);
        // Each part is padded to two digits: 9 h 5 min 3 s is written as 09:05:03.
        char text[64];
        std::snprintf(text, sizeof text, "UTC: %02d:%02d:%02d\n", s->Time.Hour, s->Time.Minute, s->Time.Second);
        values[2] = text;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // A newer solution (or values written meanwhile) wins: its own
    // formatting comes when the page is next shown or read.
    if (serial != m_gnssSerial || (m_gnssStalePages & (1u << page)) == 0)
        return;
    // The bit is cleared under the same lock that stores the texts, so no reader can find a page
    // marked current that still holds old values.
    m_gnssStalePages &= ~(1u << page);
    for (int row = 0; row < kRows; ++row) {
        m_pageValues[page][row] = values[row];
        m_valueColours[page][row] = 0;
    }
}

// Index 0 is page 3 under the total-station staking layout and page 4 under the GNSS one. Index 1
// would give 4 or 5, past the last page, and is dropped, as is a call while no staking layout is
// set. With post other than 1 only the tables change, and the caller sees to the update.
void CObsToolbar::SetStakePage(int index, const CString& label1, const CString& label2, const CString& label3,
    const CString& value1, const CString& value2, const CString& value3, COLORREF colour1, COLORREF colour2,
    COLORREF colour3, int post)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        int page = -1;
        if (m_layout == ObsLayoutTotalStationStake)
            page = index + 3;
        else if (m_layout == ObsLayoutGnssStake)
            page = index + 4;
        if (page < 0 || page >= m_pageCount)
            return;
        SetPageLabelsLocked(page, label1, label2, label3);
        SetPageValuesLocked(page, value1, value2, value3, colour1, colour2, colour3);
    }
    if (post == 1)
        PostUpdate();
}

void CObsToolbar::SetStakeMode(int on)
{
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    bool wasStaking = false;
    {
        // The flag is set before the layout changes, so readings arriving in between no longer
        // switch the layout. The lock is released before the frame is called, because a call from
        // there back into a locking method of this bar would deadlock.
        std::lock_guard<std::mutex> lock(m_lock);
        wasStaking = m_staking != 0;
        m_staking = on != 0 ? 1 : 0;
    }
    if (on != 0) {
        // Only the first start saves whether the bar was shown. A repeated start would otherwise
        // save the state staking itself had set, and the bar would stay on afterwards.
        if (!wasStaking && frame != nullptr) {
            m_shownBeforeStaking = frame->IsObsToolbarShown();
            frame->ShowObsToolbar(1);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        // Staking begins on the last page of the new layout. The ordinary pages keep their numbers
        // and values, so paging through them still works during the run.
        if (m_layout == ObsLayoutTotalStation) {
            SetLayoutLocked(ObsLayoutTotalStationStake);
            m_currentPage = 3;
        } else if (m_layout == ObsLayoutGnss) {
            SetLayoutLocked(ObsLayoutGnssStake);
            m_currentPage = 4;
        }
    } else {
        // Only the end of a staking run gives back the bar's earlier state:
        // an end without a start must not switch the bar off.
        if (wasStaking && frame != nullptr)
            frame->ShowObsToolbar(m_shownBeforeStaking);
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_layout == ObsLayoutTotalStationStake)
            SetLayoutLocked(ObsLayoutTotalStation);
        else if (m_layout == ObsLayoutGnssStake)
            SetLayoutLocked(ObsLayoutGnss);
        // The staking page is gone with its layout, so the view goes back to the first page.
        m_currentPage = 0;
    }
    PostUpdate();
}

// May be called from any thread once the tables are written. It must not be called with work still
// to be stored, since the handler can run as soon as the message is posted. Without a window
// nothing is posted and the tables simply keep the values for later.
void CObsToolbar::PostUpdate()
{
    ++m_posts;
    const HWND window = GetSafeHwnd();
    if (window == nullptr)
        return;
    // One update not yet handled shows every table change made before it
    // runs: later posts merge into it, so a fast producer cannot flood the
    // user-interface thread's queue.
    if (m_updatePending.exchange(true))
        return;
    // If the post fails, no handler will run to clear the flag. Leaving it set would block every
    // later update.
    if (!::PostMessage(window, UpdateMessage(), 0, 0))
        m_updatePending = false;
}

// ---- the window thread -------------------------------------------------------------------------

LRESULT CObsToolbar::OnObsToolbarUpdate(WPARAM, LPARAM)
{
    // Cleared before the tables are read. A change made from here on posts a new message; clearing
    // the flag after ShowPage could swallow a change that came between the reading and the
    // clearing.
    m_updatePending = false;
    // This refresh is also what gives producers on other threads the present units and setup for
    // their next reading.
    RefreshContext();
    ShowPage(GetCurrentPage());
    ++m_updatesShown;
    return 0;
}

// Copies the page's texts and colours out under the lock and touches the controls only after
// releasing it, so window messages are not sent while producers wait. A page the layout does not
// have leaves the shown texts as they are. Belongs on the window's thread.
void CObsToolbar::ShowPage(int page)
{
    FormatGnssPage(page);
    COLORREF colours[kRows] {};
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (page < 0 || page >= m_pageCount)
            return;
        m_label1Text = m_pageLabels[page][0];
        m_label2Text = m_pageLabels[page][1];
        m_label3Text = m_pageLabels[page][2];
        m_value1Text = m_pageValues[page][0];
        m_value2Text = m_pageValues[page][1];
        m_value3Text = m_pageValues[page][2];
        for (int row = 0; row < kRows; ++row)
            colours[row] = m_valueColours[page][row];
    }
    CColorStatic* values[kRows] = { &m_value1, &m_value2, &m_value3 };
    for (int row = 0; row < kRows; ++row)
        if (values[row]->GetSafeHwnd() != nullptr)
            values[row]->SetTextColor(colours[row]);
    // Passes the member texts to the controls through DoDataExchange; before the window exists
    // only the members are updated.
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

void CObsToolbar::OnNextPage()
{
    int page = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Wraps after the last page: with three pages the order is 0, 1, 2, 0. With a page count
        // of zero the page does not move, and ShowPage then returns without a change.
        if (m_pageCount > 0 && ++m_currentPage >= m_pageCount)
            m_currentPage = 0;
        page = m_currentPage;
    }
    ShowPage(page);
}

// Gives the text last copied by ShowPage, which can lag behind the page table. Any row other than
// 0 or 1 gives the third text.
const CString& CObsToolbar::GetShownLabel(int row) const
{
    return row == 0 ? m_label1Text : (row == 1 ? m_label2Text : m_label3Text);
}

const CString& CObsToolbar::GetShownValue(int row) const
{
    return row == 0 ? m_value1Text : (row == 1 ? m_value2Text : m_value3Text);
}

CColorStatic* CObsToolbar::GetValueControl(int row)
{
    CColorStatic* values[kRows] = { &m_value1, &m_value2, &m_value3 };
    return row >= 0 && row < kRows ? values[row] : nullptr;
}

CColorStatic* CObsToolbar::GetLabelControl(int row)
{
    CColorStatic* labels[kRows] = { &m_label1, &m_label2, &m_label3 };
    return row >= 0 && row < kRows ? labels[row] : nullptr;
}

// An unknown id gives null. Init passes only the three ids listed here and uses the result without
// a check.
CToolButton* CObsToolbar::GetButton(UINT id)
{
    switch (id) {
    case IdPage: return &m_pageButton;
    case IdLarger: return &m_largerButton;
    case IdSmaller: return &m_smallerButton;
    default: return nullptr;
    }
}

void CObsToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Text(dx, IdLabel1, m_label1Text);
    DDX_Text(dx, IdLabel2, m_label2Text);
    DDX_Text(dx, IdLabel3, m_label3Text);
    DDX_Text(dx, IdValue1, m_value1Text);
    DDX_Text(dx, IdValue2, m_value2Text);
    DDX_Text(dx, IdValue3, m_value3Text);
}

void CObsToolbar::OnUpdatePage(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

// The limits are those ChangeFontSize clamps to, so the button is disabled exactly when another
// step would have no effect.
void CObsToolbar::OnUpdateLarger(CCmdUI* ui)
{
    ui->Enable(m_fontSize < kLargestFont ? TRUE : FALSE);
}

void CObsToolbar::OnUpdateSmaller(CCmdUI* ui)
{
    ui->Enable(m_fontSize > kSmallestFont ? TRUE : FALSE);
}

// ---- size and arrangement ----------------------------------------------------------------------

void CObsToolbar::Init()
{
    // The controls are attached once, on the first call that finds a window; m_prepared guards
    // against repeating it. A call before that still loads the context and font size and leaves
    // this block for a later call.
    if (GetSafeHwnd() != nullptr && m_prepared == 0) {
        m_prepared = 1;
        UpdateData(FALSE);
        const UINT buttons[] = { IdPage, IdSmaller, IdLarger };
        for (UINT id : buttons) {
            CToolButton* button = GetButton(id);
            // A control that already has a window is attached, and subclassing it a second time
            // would be an error.
            if (button->GetSafeHwnd() == nullptr)
                button->SubclassDlgItem(id, this);
            button->Configure(this, id, 0, nullptr, FALSE, FALSE, 0, FALSE);
        }
        const UINT texts[] = { IdLabel1, IdLabel2, IdLabel3, IdValue1, IdValue2, IdValue3 };
        for (int i = 0; i < 6; ++i) {
            // Indexes 0 to 2 are labels and 3 to 5 values, so index 4 means value row 1. The order
            // of the ids in texts must follow this.
            CColorStatic* text = i < 3 ? GetLabelControl(i) : GetValueControl(i - 3);
            if (text->GetSafeHwnd() == nullptr)
                text->SubclassDlgItem(texts[i], this);
            text->SetBold(TRUE);
        }
    }
    RefreshContext();
    ShowPage(GetCurrentPage());
    if (CKestrelwickApp* app = GetApp())
        m_fontSize = app->GetObservationFontSize();
    // A step of zero changes nothing in the stored size unless it is out of range, but runs the
    // clamping, font and height calculation for it.
    ChangeFontSize(0);
    m_rearrange = 1;
}

// Applies a size step and carries it through: clamp, save, set the fonts, then work out the bar's
// height from the new font and lay out again. Without a window it stops after the settings and
// fonts. The fonts must come before the measurement, as the height is taken from a label's text.
void CObsToolbar::ChangeFontSize(int step)
{
    m_fontSize = std::clamp(m_fontSize + step, static_cast<int>(kSmallestFont), static_cast<int>(kLargestFont));
    CKestrelwickApp* app = GetApp();
    if (app != nullptr) {
        app->SetObservationFontSize(m_fontSize);
        app->SaveSettings();
    }
    ApplyFont();
    if (GetSafeHwnd() == nullptr)
        return;
    const int textHeight = m_label1.GetSafeHwnd() != nullptr ? m_label1.GetTextExtent("X").cy : m_fontSize;
    // Three rows of text height plus 2, and 4 more for the edges: a text height of 14 gives 3 * 16
    // + 4 = 52.
    m_sizeDefault.cy = 3 * (textHeight + 2) + 4;
    m_rearrange = 1;
    if (app != nullptr && app->GetMainFrame() != nullptr)
        app->GetMainFrame()->RefreshWindowPlacement();
    if (CWnd* parent = CWnd::GetParent(); parent != nullptr && parent->GetSafeHwnd() != nullptr) {
        CRect rect;
        GetWindowRect(&rect);
        // Corrects the height if the bar does not have it yet. MoveWindow expects the parent's
        // client coordinates, whereas GetWindowRect gives screen coordinates, hence the
        // conversion.
        if (rect.Height() != m_sizeDefault.cy) {
            parent->ScreenToClient(&rect);
            MoveWindow(rect.left, rect.top, rect.Width(), m_sizeDefault.cy);
        }
    }
    Invalidate(TRUE);
    // Forces the paint now, and with it the rearrangement that OnPaint carries out when
    // m_rearrange is set.
    UpdateWindow();
}

void CObsToolbar::ApplyFont()
{
    for (int row = 0; row < kRows; ++row) {
        CColorStatic* texts[2] = { GetLabelControl(row), GetValueControl(row) };
        for (CColorStatic* text : texts)
            if (text->GetSafeHwnd() != nullptr)
                text->SetFontHeight(m_fontSize);
    }
}

void CObsToolbar::OnPaint()
{
    // The layout waits for the first paint after a change, when the client area has its new size,
    // and until Init has attached the controls. The flag is cleared first so that a paint set off
    // by moving the controls does not start it again.
    if (m_rearrange != 0 && m_prepared != 0) {
        m_rearrange = 0;
        ArrangeControls();
    }
    // Needed although nothing is drawn with it: it validates the paint region, without which
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
}

void CObsToolbar::ArrangeControls()
{
    CRect client;
    GetClientRect(&client);
    // On a wide bar the columns stop growing at 400 pixels, so values stay close to their labels.
    // There the label is 80 wide and the value starts at 118 with a width of 281, ending at 399.
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int height = client.Height();
    const int x0 = client.left;
    const int y0 = client.top;
    m_largerButton.MoveWindow(x0 + 1, y0 + 1, 17, 17);
    m_smallerButton.MoveWindow(x0 + 19, y0 + 1, 17, 17);
    m_pageButton.MoveWindow(x0 + 1, y0 + 19, 35, std::max(height - 20, 1));
    const int labelWidth = static_cast<int>(0.2 * width);
    // The last row takes what the division leaves, less 4 for the gaps and edges. A height of 52
    // gives rows of 17, 17 and 14 starting at 1, 19 and 37, so the last ends at 51. On a very low
    // bar the widths and heights are held at 1 or more.
    const int rows[kRows] = { height / 3, height / 3, height - 2 * (height / 3) - 4 };
    int y = y0 + 1;
    for (int row = 0; row < kRows; ++row) {
        const int rowHeight = std::max(rows[row], 1);
        GetLabelControl(row)->MoveWindow(x0 + 37, y, labelWidth, rowHeight);
        GetValueControl(row)->MoveWindow(x0 + 37 + labelWidth + 1, y, std::max(width - 35 - labelWidth - 4, 1), rowHeight);
        y += rowHeight + 1;
    }
}
