/*
 * Shows the latest GNSS solution as a table of captions and values. OnInitDialog creates all rows
 * once and remembers their grid positions in m_rows; after that only the value column changes.
 * UpdateValues, run once at the start and then by the timer, copies the GNSS record, formats it
 * with the project's units and passes each text to SetRowValue, which touches a cell only when its
 * text differs.
 */
#include "gnssui/CGPSDlgDatumInfo.h"

#include "coordsys/CLTParamDlg.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "platform/base/NumberText.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cmath>

namespace {

DialogTemplate MakeDatumInfoTemplate()
{
    return GnssGridDialogTemplate(CGPSDlgDatumInfo::IDD, 150, 105);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDatumInfoTemplate);

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The last rows of the first three blocks, 4, 9 and 14 in the Row order. The time block ends the
// table and needs no line.
bool EndsGroup(int row)
{
    return row == CGPSDlgDatumInfo::RowBaseline || row == CGPSDlgDatumInfo::RowVerticalSystem
        || row == CGPSDlgDatumInfo::RowSatellites;
}

// The solution time's reset value: no time yet.
bool IsLaterThanGpsEpoch(const CGnssTime& t)
{
    const int fields[6] = { t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second };
    const int epoch[6] = { 1980, 1, 6, 0, 0, 0 };
    // The fields run from year to second, so the first difference decides. The epoch itself does
    // not count as later: 1980-01-06 00:00:00 gives false, one second more gives true.
    return std::lexicographical_compare(epoch, epoch + 6, fields, fields + 6);
}

} // namespace

IMPLEMENT_DYNCREATE(CGPSDlgDatumInfo, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgDatumInfo, CXGDialog)
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgDatumInfo::CGPSDlgDatumInfo(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetBodyWindow(&m_grid);
}

CGPSDlgDatumInfo::~CGPSDlgDatumInfo() = default;

void CGPSDlgDatumInfo::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

BOOL CGPSDlgDatumInfo::OnInitDialog()
{
    SetCaption(LoadStr(26678, "Position Information"));
    SetHelpTopic("GPS_Position_Information.htm");
    SetButtonLayout(2);
    SetButton2(m_textOk, IconOk);
    CXGDialog::OnInitDialog();

    SetupGnssInfoGrid(m_grid);
    m_grid.SetRowCount(0);
    CUnitsSettings* units = GnssUiUnits();
    struct Label {
        UINT id;
        const char* text;
    };
    // The array is indexed by Row, so its order must follow the enum. The three entries without
    // text are the grid axes, whose captions come from the units settings; an entry left out at
    // the end would also have a null text and be taken for an axis.
    const Label labels[RowCount] = {
        { 26679, "Latitude" },
        { 26680, "Longitude" },
        { 26681, "Ellipsoidal Height" },
        { 26694, "Antenna Hgt (Meas)" },
        { 26695, "Baseline Length" },
        { 0, nullptr },
        { 0, nullptr },
        { 0, nullptr },
        { 26682, "Horz System" },
        { 26683, "Vert System" },
        { 26684, "Solution" },
        { 26685, "StdDev Horz" },
        { 26686, "StdDev Vert" },
        { 26687, "PDOP" },
        { 26688, "Satellites Used" },
        { 26689, "UTC Date" },
        { 26690, "UTC Time" },
    };
    for (int row = 0; row < RowCount; ++row) {
        CString label;
        if (labels[row].text != nullptr)
            label = LoadStr(labels[row].id, labels[row].text);
        else if (units != nullptr)
            label = units->GetAxisLabel(row - RowAxis0, 1, 0, -1);
        m_rows[row] = m_grid.InsertRow(label);
        // The line under a block stands from the start: a value that never
        // differs from the empty cell (a project without a vertical system)
        // would otherwise leave two blocks unparted.
        if (EndsGroup(row)) {
            m_grid.SetItemBottomLineColour(m_rows[row], 0, kBlack);
            m_grid.SetItemBottomLineColour(m_rows[row], 1, kBlack);
        }
    }
    // The label column fits its widest label.
    {
        // Text must be measured in the grid's own font, because a new device context starts with
        // another one. The old font goes back before the context is destroyed. The 12 pixels are
        // room beside the text: a widest label of 100 makes a column of 112.
        CClientDC dc(&m_grid);
        CFont* font = m_grid.GetFont();
        CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
        int widest = 0;
        for (int row = 0; row < RowCount; ++row)
            widest
                = std::max(widest, static_cast<int>(dc.GetTextExtent(m_grid.GetItemText(m_rows[row], 0)).cx));
        if (old != nullptr)
            dc.SelectObject(old);
        m_grid.SetColumnWidth(0, widest + 12);
    }
    // The first tick comes a full second later, so the table is filled now.
    UpdateValues();
    SetTimer(1, 1000, nullptr);
    return TRUE;
}

void CGPSDlgDatumInfo::OnTimer(UINT_PTR id)
{
    UpdateValues();
    CXGDialog::OnTimer(id);
}

void CGPSDlgDatumInfo::OnPaint()
{
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr) {
        PlaceGnssGrid(*this, m_grid, 1, true);
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}

// An unchanged text returns early, which spares a redraw each second. The colour is set only
// together with a new text, so a caller cannot turn the same text from red to the default colour
// or back.
void CGPSDlgDatumInfo::SetRowValue(int row, const CString& text, bool red, bool groupEnd)
{
    const int r = m_rows[row];
    if (!m_grid.IsValid(r, 1) || m_grid.GetItemText(r, 1) == text)
        return;
    m_grid.SetItemText(r, 1, text);
    m_grid.SetItemState(r, 1, m_grid.GetItemState(r, 1) | GVIS_READONLY);
    m_grid.SetItemFormat(r, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    m_grid.SetItemFgColour(r, 1, red ? kRed : CLR_GRID_DEFAULT);
    if (groupEnd) {
        m_grid.SetItemBottomLineColour(r, 0, kBlack);
        m_grid.SetItemBottomLineColour(r, 1, kBlack);
    }
    if (m_grid.GetSafeHwnd() != nullptr) {
        // The caption cell is redrawn too, because the line under a block runs through both
        // columns.
        m_grid.RedrawCell(r, 0);
        m_grid.RedrawCell(r, 1);
    }
}

void CGPSDlgDatumInfo::UpdateValues()
{
    CGnssController* controller = GnssUiController();
    if (controller == nullptr)
        return;
    // A local copy keeps the whole table on one record; the references below point into it and
    // live no longer than it does.
    CGnssData data;
    if (controller->GetData(data) != 1)
        return;
    CUnitsSettings* units = GnssUiUnits();
    CKestrelwickApp* app = GetApp();
    const CGnssSolution& s = *data.GetSolution();
    const CGnssSatList& sats = *data.GetSatList();
    auto set = [this](int row, const CString& text, bool red = false) {
        SetRowValue(row, text, red, EndsGroup(row));
    };

    // Type 2 means no usable position: rows 0 to 7 and 10 to 14 show the message in red. The
    // system names and the time are filled in after this branch in either case.
    if (s.Type == 2) {
        const CString invalid = LoadStr(26692, "Invalid Position");
        for (int row = RowLatitude; row <= RowAxis2; ++row)
            set(row, invalid, true);
        for (int row = RowSolution; row <= RowSatellites; ++row)
            set(row, invalid, true);
    } else {
        set(RowLatitude, GnssFormatLatitude(s.Latitude));
        set(RowLongitude, GnssFormatLongitude(s.Longitude));
        set(RowHeight, GnssFormatMetres(s.Height, true));
        CGnssProfileStore* store = GnssUiProfileStore();
        set(RowAntennaHeight,
            store != nullptr ? GnssFormatMetres(store->GetAntennaHeight(0), true) : CString());
        // The length of the baseline vector: components 3, 4 and 12 give 13. It is shown only for
        // the two solution types tested below and only when it is not zero.
        const double length = std::sqrt(
            s.Baseline[0] * s.Baseline[0] + s.Baseline[1] * s.Baseline[1] + s.Baseline[2] * s.Baseline[2]);
        if ((s.Type == 2048 || s.Type == 32768) && length != 0.0)
            set(RowBaseline, GnssFormatMetres(length, true));
        else
            set(RowBaseline, LoadStr(26696, "Not Applicable"));
        double north = 0, east = 0, elevation = 0;
        // The conversion reports failure with 4. Missing units settings end in the same red
        // message, as the axes could not be formatted.
        if (controller->ToProjectGrid(s, &north, &east, &elevation) == 4 || units == nullptr) {
            const CString invalid = LoadStr(26691, "Invalid Coordinate System");
            for (int row = RowAxis0; row <= RowAxis2; ++row)
                set(row, invalid, true);
        } else {
            // The units object holds the point between the calls, so it must be set before the
            // axes are formatted one by one.
            units->SetCoordinate(north, east, elevation);
            for (int axis = 0; axis < 3; ++axis)
                set(RowAxis0 + axis, units->FormatCoordinate(axis, 0, 0, -1));
        }
        set(RowSolution, CGnssController::GetSolutionName(s.Type, 1));
        set(RowSigmaHorizontal, GnssFormatMetres(std::max(s.SigmaLatitude, s.SigmaLongitude), true));
        set(RowSigmaVertical, GnssFormatMetres(s.SigmaHeight, true));
        CString text(FixedText(sats.Pdop, 2));
        set(RowPdop, text);
        text.Format("%d", sats.SatellitesUsed);
        set(RowSatellites, text);
    }

    // An active local transformation takes the place of the project's horizontal system name; the
    // vertical system name is shown either way.
    CLTParamDlg* transformation = app != nullptr ? app->GetLTParamDlg() : nullptr;
    if (transformation != nullptr && transformation->IsActive() == 1)
        set(RowHorizontalSystem, LoadStr(26693, "Locally Transformed"));
    else
        set(RowHorizontalSystem, app != nullptr ? app->GetHorizontalSystem() : CString());
    set(RowVerticalSystem, app != nullptr ? app->GetVerticalSystem() : CString());

    // Dates are padded with zeros, as in 2024-03-05. Without a time the cells get a space, which
    // differs from the empty text of a new cell and so gets past the check in SetRowValue.
    if (IsLaterThanGpsEpoch(s.Time)) {
        CString text;
        text.Format("%04d-%02d-%02d", s.Time.Year, s.Time.Month, s.Time.Day);
        set(RowDate, text);
        text.Format("%02d:%02d:%02d", s.Time.Hour, s.Time.Minute, s.Time.Second);
        set(RowTime, text);
    } else {
        set(RowDate, " ");
        set(RowTime, " ");
    }
}
