/*
 * Keeps the last two chosen map locations and turns each new choice into texts, markers and, while
 * measuring, a growing path length. Choices enter through SetLocation, which also attaches the
 * buttons on the first call that finds a window. The check of the measure button decides whether
 * the old location moves on to m_previous. Storing and turning then act on m_current: the one
 * hands a copy to the store dialog, the other works out angles from the instrument's current
 * setup. Closing clears the tool's markers and lines before the frame is told.
 */
#include "cogotools/CMapSelectToolbar.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CMapSelectToolbar, CXGToolbar)

namespace {

// Layout later moves only the four buttons, so the two text lines keep the places given here.
DialogTemplate MakeMapSelectToolbarTemplate()
{
    using M = CMapSelectToolbar;
    DialogTemplate t;
    t.id = M::IDD;
    t.cx = 200;
    t.cy = 30;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "Selected map location", M::IdLocation, 1, 1, 198, 7, SS_LEFT);
    t.AddItem("Static", "distance", M::IdDistance, 1, 8, 198, 7, SS_LEFT);
    t.AddItem("Button", "Measure Distance", M::IdMeasure, 1, 16, 55, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Turn to Point", M::IdTurn, 57, 16, 55, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Store Pnt", M::IdStore, 113, 16, 55, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", M::IdClose, 169, 16, 30, 13, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMapSelectToolbarTemplate);

constexpr int kMapSelectMarker = 1448;

} // namespace

BEGIN_MESSAGE_MAP(CMapSelectToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CMapSelectToolbar::IdMeasure, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CMapSelectToolbar::IdTurn, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CMapSelectToolbar::IdStore, OnUpdateButton)
ON_UPDATE_COMMAND_UI(CMapSelectToolbar::IdClose, OnUpdateButton)
END_MESSAGE_MAP()

CMapSelectToolbar::CMapSelectToolbar()
{
    cogo_point_init(m_current.get());
    cogo_point_init(m_previous.get());
}

CMapSelectToolbar::~CMapSelectToolbar() = default;

void CMapSelectToolbar::SetLocation(const cogo_point_rec* location)
{
    // Attaching happens once. Without a window the call still updates the location, the texts and
    // the map.
    if (GetSafeHwnd() != nullptr && m_initialised == 0) {
        struct {
            CToolButton* button;
            UINT id;
            UINT icon;
            const char* tip;
            BOOL check;
        } const buttons[4] = {
            { &m_measureButton, IdMeasure, 0, "Measure Distance between Selected Map Locations", TRUE },
            { &m_turnButton, IdTurn, 0, "Turn Gun to Selected Map Location", FALSE },
            { &m_storeButton, IdStore, 0, "Store a New Point at Selected Map Location", FALSE },
            { &m_closeButton, IdClose, 595, "Close Map Tool", FALSE },
        };
        for (const auto& b : buttons) {
            b.button->SubclassDlgItem(b.id, this);
            b.button->Configure(this, b.id, b.icon, b.tip, b.check, FALSE, 0, FALSE);
        }
        m_escapeCommand = IdClose;
        m_initialised = 1;
    }
    // The button's check is itself the measuring state; no separate flag holds it. Before the
    // buttons are attached, nothing is being measured.
    const bool measuring = m_initialised && m_measureButton.GetCheck();
    // This has to come before m_current is reset below, or the start of the new leg would be lost.
    if (measuring)
        *m_previous = *m_current;
    cogo_point_init(m_current.get());
    if (location != nullptr)
        *m_current = *location;
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        model->ClearMarkers(1);
        model->AddImageMarker(m_current.get(), kMapSelectMarker, 1, 0, nullptr, 1);
    }
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units != nullptr) {
        // FormatCoordinate takes no point: it works on the record loaded here, so this call must
        // come before the formatting.
        units->SetCoordinateFromRecord(m_current.get());
        // The casts hand the variadic Format plain character pointers instead of string objects.
        // The temporaries live until the call is complete.
        m_locationText.Format(LoadFormatStr(26322, "Location: %s %s  %s %s"),
            static_cast<const char*>(units->GetAxisLabel(0, 2, 0, -1)),
            static_cast<const char*>(units->FormatCoordinate(0, 0, 0, -1)),
            static_cast<const char*>(units->GetAxisLabel(1, 2, 0, -1)),
            static_cast<const char*>(units->FormatCoordinate(1, 0, 0, -1)));
    }
    // Unless both ends have a position, no leg is added, and the sum and its text stay as they
    // were.
    if (measuring && units != nullptr && cogo_point_has_position(m_previous.get())
        && cogo_point_has_position(m_current.get())) {
        // The markers were cleared above but the lines were not, so the whole path stays drawn
        // while only the ends of its last leg are marked.
        if (model != nullptr) {
            model->AddImageMarker(m_previous.get(), kMapSelectMarker, 1, 0, nullptr, 1);
            model->AddConstructionLine(m_previous.get(), m_current.get(), 5, 1, 0);
        }
        // If measuring is switched on at (0, 0), choosing (3, 4) gives 5, and then choosing (3,
        // 10) gives 5 + 6 = 11. The direction shown beside it belongs to the last leg alone.
        m_measured += cogo_distance(m_previous.get(), m_current.get());
        const double direction = units->AzimuthForDisplay(cogo_azimuth(m_previous.get(), m_current.get()));
        m_distanceText.Format(LoadFormatStr(26323, "Distance %s  Dir %s"),
            static_cast<const char*>(units->FormatDistance(m_measured, 0, 0, 0, -1)),
            static_cast<const char*>(units->FormatAngle(direction, 1, 0, 0, -1)));
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
    WriteTexts();
    // OnPaint carries this out when the Invalidate below brings a paint.
    m_needLayout = 1;
    m_keyboardHandling = 1;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CMapSelectToolbar::WriteTexts()
{
    if (GetSafeHwnd() == nullptr)
        return;
    SetDlgItemText(IdLocation, m_locationText);
    SetDlgItemText(IdDistance, m_distanceText);
    // EnableWindow needs an attached control, which the buttons become only in SetLocation.
    if (m_initialised) {
        m_storeButton.EnableWindow(IsCommandEnabled(IdStore));
        m_turnButton.EnableWindow(IsCommandEnabled(IdTurn));
    }
}

int CMapSelectToolbar::IsCommandEnabled(UINT id) const
{
    // A nonzero link means that the location is already an existing point, so only a free location
    // can be stored as a new one.
    if (id == IdStore)
        return m_current->link == 0 ? 1 : 0;
    if (id != IdTurn)
        return 1;
    CKestrelwickApp* app = GetApp();
    // Turning needs instrument type 2, and beyond that an instrument that can turn, is connected
    // and has finished its setup. If one of these is missing the answer is 0.
    if (app == nullptr || app->GetInstrumentType() != 2)
        return 0;
    CT2Instrument* instrument = app->GetInstrument();
    return instrument != nullptr && instrument->CanTurn() && instrument->IsConnected()
            && instrument->IsSetupComplete()
        ? 1
        : 0;
}

void CMapSelectToolbar::OnUpdateButton(CCmdUI* ui) { ui->Enable(IsCommandEnabled(ui->m_nID)); }

void CMapSelectToolbar::OnMeasure()
{
    // Runs after the check has changed. Unchecking ends the measurement and sets the sum back to
    // 0; checking adds nothing yet, since the first leg needs another location.
    if (!m_measureButton.GetCheck()) {
        if (CNDCModel* model = GetAppMapModel())
            model->ClearConstructionLines(0);
        if (CNDCView* view = GetAppMapView())
            view->Update(0);
        m_measured = 0.0;
        m_distanceText.Empty();
    }
    WriteTexts();
}

void CMapSelectToolbar::OnTurn()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || !IsCommandEnabled(IdTurn))
        return;
    const int type = app->GetInstrumentType();
    if (type == 4 || type == 16 || type == 32)
        return;
    CT2Instrument* instrument = app->GetInstrument();
    CSetupManager* setupManager = app->GetSetupManager();
    CUnitsSettings* units = app->GetUnitsSettings();
    CT2Setup* setup = setupManager != nullptr ? setupManager->GetCurrentSetup() : nullptr;
    if (instrument == nullptr || setup == nullptr || units == nullptr)
        return;
    // Reflectorless modes and the others use separate target heights. The same number, 2 or 1,
    // selects the height mode and then reads the height, so the two must stay in step.
    const int kind = instrument->IsReflectorlessMode(instrument->GetCurrentEdmMode()) ? 2 : 1;
    instrument->SetTargetHeightMode(kind);
    const double ht = units->ConvertDistance(instrument->GetObservation(kind), CUnitsSettings::kUnitMetre, 0);
    const double hi = units->ConvertDistance(instrument->GetObservation(4), CUnitsSettings::kUnitMetre, 0);
    cogo_point_rec* station = setup->GetStationCoords();
    if (station == nullptr)
        return;
    const cogo_obs_rec backsight = setup->GetReferences();
    // The backsight's circle reading and its azimuth together orient the circle, and the
    // instrument and target heights enter the zenith angle. The result stays in m_turn, where
    // GetTurnObservation can read it.
    cogo_observation_to_point(
        &m_turn, backsight.horizontal_angle, setup->GetBacksightAzimuth(), station, hi, ht, m_current.get());
    // A circle reading, which the direction type does not touch.
    instrument->TurnTo(m_turn.horizontal_angle, m_turn.zenith_angle, 1);
}

void CMapSelectToolbar::OnStore()
{
    if (!IsCommandEnabled(IdStore))
        return;
    // The dialog gets a copy, so whatever it writes into the record, m_current stays the location
    // as chosen.
    cogo_point_rec record = *m_current;
    CDlgEditPnts dialog(nullptr);
    if (dialog.StorePoint(&record, CDlgEditPnts::FlagUserEntered, nullptr, nullptr, CString()) != IDOK)
        return;
    dialog.WriteStoredRecord(&record);
}

void CMapSelectToolbar::OnCloseTool()
{
    // The markers and lines belong to the map model, not to the bar, so they would outlast it if
    // they were not cleared here.
    if (CNDCModel* model = GetAppMapModel()) {
        model->ClearMarkers(1);
        model->ClearConstructionLines(0);
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowMapSelectToolbar(0, nullptr);
}

BOOL CMapSelectToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IdMeasure:
            // The button turns its check over when its click is reflected
            // to it; only then does the new state count.
            CXGToolbar::OnCommand(wParam, lParam);
            OnMeasure();
            // Returning here keeps the click from reaching the base class a second time, which
            // would turn the check back.
            return TRUE;
        case IdTurn: OnTurn(); return TRUE;
        case IdStore: OnStore(); return TRUE;
        case IdClose: OnCloseTool(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CMapSelectToolbar::OnPaint()
{
    // Constructed even when no layout is due, because it validates the window and so ends the
    // paint request.
    CPaintDC dc(this);
    if ((m_needLayout != 0 || m_rearrange != 0) && m_initialised != 0 && m_closeButton.GetSafeHwnd() != nullptr)
        Layout();
}

void CMapSelectToolbar::Layout()
{
    m_needLayout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    // At a client width of 400, u is 57: three buttons of 114 pixels start at 1, 116 and 231, and
    // the close button takes the 53 pixels from 346 on.
    const int u = width / 7;
    // The buttons fill the lower half and leave the upper one to the texts; a height of 60 gives h
    // = 29 and y = 30.
    const int h = static_cast<int>(client.Height()) / 2 - 1;
    const int y = client.top + static_cast<int>(client.Height()) / 2;
    int x = client.left + 1;
    CWnd* buttons[3] = { &m_measureButton, &m_turnButton, &m_storeButton };
    for (CWnd* b : buttons) {
        b->MoveWindow(x, y, 2 * u, h);
        x += 2 * u + 1;
    }
    m_closeButton.MoveWindow(x, y, std::max(client.left + width - 1 - x, 1), h);
}
