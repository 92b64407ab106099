/*
 * Shows live tilt readings as text and as three bubbles, and can start a calibration on closing.
 * Opening saves the tracking state, switches tracking off and starts level mode; each registered
 * message then fetches a tilt, formats it and invalidates the vial, which OnPaint redraws from
 * m_tilt alone. StopPolling undoes the setup and may be called repeatedly, since both Close and
 * DestroyWindow use it. Calibration must come after it, because it sets a level mode of its own.
 */
#include "totalstation/CT2LevelDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/T2BarIcons.h"

#include <algorithm>
#include <cmath>

namespace {

// Both orientations use the same control ids, so the rest of the dialog works unchanged with
// either template.
DialogTemplate MakeLevelTemplate(UINT id, bool landscape)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = landscape ? 212 : 160;
    t.cy = landscape ? 120 : 190;
    // The vial takes the top left; the values go beside it (landscape) or
    // under it (portrait).
    const int x = landscape ? 104 : 6;
    const int y = landscape ? 18 : 120;
    t.AddItem("Static", "Cross Inclination:", CT2LevelDlg::IdCrossLabel, x, y, 100, 10, 0);
    t.AddItem("Static", "", CT2LevelDlg::IdCross, x, y + 12, 100, 12, 0);
    t.AddItem("Static", "Length Inclination:", CT2LevelDlg::IdLengthLabel, x, y + 28, 100, 10, 0);
    t.AddItem("Static", "", CT2LevelDlg::IdLength, x, y + 40, 100, 12, 0);
    t.AddItem("Button", "Calibrate instrument.", CT2LevelDlg::IdCalibrate, x, y + 58, 100, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
DialogTemplate MakePortraitLevelTemplate()
{
    return MakeLevelTemplate(CT2LevelDlg::IDD, false);
}
DialogTemplate MakeLandscapeLevelTemplate()
{
    return MakeLevelTemplate(CT2LevelDlg::IDD_LANDSCAPE, true);
}
KW_REGISTER_DIALOG_TEMPLATE(MakePortraitLevelTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeLandscapeLevelTemplate);

// Chosen once, at construction; without an application object the portrait template is used.
UINT LevelTemplateForLayout()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsLandscape() ? CT2LevelDlg::IDD_LANDSCAPE : CT2LevelDlg::IDD;
}

// A registered message number is known only at run time, so the message map refers to this
// variable instead of a constant.
const UINT g_tiltMessage = CT2Instrument::ObservationMessage();

// Draws a bubble bitmap centred on (x, y) of the vial picture.
void DrawBubble(CDC* dc, UINT bitmapId, int x, int y)
{
    CBitmap bubble;
    if (!bubble.LoadBitmap(bitmapId))
        return;
    BITMAP info {};
    bubble.GetBitmap(&info);
    CDC source;
    source.CreateCompatibleDC(dc);
    auto* old = source.SelectObject(&bubble);
    // Half the bitmap's size is taken off each coordinate, so callers pass the bubble's centre: a
    // 20 pixel wide bubble at x = 48 is copied to 38.
    dc->BitBlt(x - info.bmWidth / 2, y - info.bmHeight / 2, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
}

} // namespace

BEGIN_MESSAGE_MAP(CT2LevelDlg, CXGDialog)
ON_REGISTERED_MESSAGE(g_tiltMessage, OnTiltMessage)
ON_BN_CLICKED(IdCalibrate, OnCalibrate)
ON_WM_PAINT()
END_MESSAGE_MAP()

CT2LevelDlg::CT2LevelDlg(CWnd* parent)
    : CXGDialog(LevelTemplateForLayout(), parent)
{
}

BOOL CT2LevelDlg::OnInitDialog()
{
    SetCaption(LoadStr(25498, "Level Instrument"));
    SetHelpTopic("check_level.htm");
    SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    RegisterInstrumentBarIcons();
    CKestrelwickApp* app = GetApp();
    m_instrument = app != nullptr ? app->GetInstrument() : nullptr;
    struct Label {
        CColorStatic* control;
        UINT id;
        bool bold;
    };
    const Label labels[] = { { &m_crossValue, IdCross, true }, { &m_lengthValue, IdLength, true },
        { &m_crossLabel, IdCrossLabel, false }, { &m_lengthLabel, IdLengthLabel, false } };
    for (const Label& l : labels) {
        if (l.control->GetSafeHwnd() == nullptr)
            l.control->SubclassDlgItem(l.id, this);
        if (l.bold)
            l.control->SetBold(TRUE);
        l.control->SetFontHeight(l.control->GetFontHeight() + 2);
    }
    // Calibration and tilt reading are separate abilities. Without the first, the box is hidden
    // and m_calibrate stays 0, so Close does not calibrate; with it, the box starts ticked.
    const bool canLevel = m_instrument != nullptr && m_instrument->CanLevel() == 1;
    m_calibrate = canLevel ? 1 : 0;
    if (CWnd* calibrate = GetDlgItem(IdCalibrate))
        calibrate->ShowWindow(canLevel ? SW_SHOW : SW_HIDE);
    if (m_instrument != nullptr && m_instrument->HasTiltRead() == 1) {
        // Must be read before tracking is switched off on the next line, as StopPolling hands this
        // value back.
        m_savedTracking = m_instrument->IsTrackingOn();
        m_instrument->SetTracking(0, 1);
        m_instrument->SetLevelMode(1);
        m_polling = 1;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CT2LevelDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdCross, m_crossText);
    DDX_Text(dx, IdLength, m_lengthText);
    DDX_Check(dx, IdCalibrate, m_calibrate);
}

void CT2LevelDlg::OnCalibrate()
{
    // Keeps m_calibrate in step with the box. Otherwise the UpdateData(FALSE) in OnTiltMessage
    // would put the old tick back at the next changed reading.
    UpdateData(TRUE);
}

LRESULT CT2LevelDlg::OnTiltMessage(WPARAM, LPARAM)
{
    T2Tilt tilt = m_tilt;
    // The first message comes before any reading: it keeps the start record.
    if (m_firstUpdateSeen == 1 && m_instrument != nullptr)
        m_instrument->GetTilt(&tilt);
    CString cross, length;
    if (tilt.notLevel == 1) {
        // On the first message a not-level record leaves both texts empty; "Error" appears only
        // once a real reading has been fetched.
        if (m_firstUpdateSeen == 1) {
            cross = LoadStr(25499, "Error");
            length = cross;
        }
    } else if (CUnitsSettings* units = GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr) {
        const int precision = units->DefaultAnglePrecision(0);
        cross = units->FormatAngle(tilt.cross, 0, 0, 0, precision);
        length = units->FormatAngle(tilt.length, 0, 0, 0, precision);
    }
    // The texts decide whether to redraw, so a change too small for the shown precision repaints
    // nothing.
    if (cross != m_crossText || length != m_lengthText) {
        m_crossText = cross;
        m_lengthText = length;
        UpdateData(FALSE);
        InvalidateRect(&m_vial, FALSE);
    }
    // Set after InvalidateRect, which only marks the area; the paint comes later and finds the new
    // tilt.
    m_tilt = tilt;
    m_firstUpdateSeen = 1;
    return 0;
}

void CT2LevelDlg::BubbleOffsets(double length, double cross, int* x, int* y, int* barX, int* barY)
{
    // Limiting the radius instead of each axis keeps the bubble inside a circle and its direction
    // true. Length 0.4 and cross 0.3 give r = 0.5, cut to 0.2, and an offset of x = -28, y = 37.
    // At zero tilt r is 0, so the angle does not matter.
    const double r = std::min(std::sqrt(length * length + cross * cross), 0.2);
    const double angle = std::atan2(length, -cross);
    *x = static_cast<int>(std::lround(r * std::cos(angle) * VialTravel / 0.2));
    *y = static_cast<int>(std::lround(r * std::sin(angle) * VialTravel / 0.2));
    // Two minutes of arc in degrees, which makes the bars six times as sensitive as the round
    // bubble: a cross tilt of 0.01 moves the bar by -14 pixels but the round bubble by only -2.
    const double limit = 2.0 / 60.0;
    *barX = static_cast<int>(std::lround(std::clamp(-cross, -limit, limit) * VialTravel / limit));
    *barY = static_cast<int>(std::lround(std::clamp(length, -limit, limit) * VialTravel / limit));
}

void CT2LevelDlg::OnPaint()
{
    // The vial's place is worked out at the first paint and after a rearrangement, then kept for
    // OnTiltMessage to invalidate.
    if (m_rearrange == 1 || m_vialPlaced == 0) {
        CRect client;
        GetClientRect(&client);
        if (m_rearrange == 1) {
            ArrangeFrame(client);
            m_rearrange = 0;
        } else {
            client.top += GetCaptionHeight();
        }
        m_vial = CRect(client.left + 5, client.top + 5, client.left + 5 + VialSize, client.top + 5 + VialSize);
        m_vialPlaced = 1;
    }
    CPaintDC dc(this);
    // Composed off screen, then copied at once.
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&dc, VialSize, VialSize);
    // A new memory DC holds only a one-pixel bitmap, so the picture must be selected before
    // anything is drawn.
    auto* old = memory.SelectObject(&picture);
    CBitmap background;
    if (background.LoadBitmap(3001)) {
        CDC source;
        source.CreateCompatibleDC(&dc);
        auto* oldSource = source.SelectObject(&background);
        memory.BitBlt(0, 0, VialSize, VialSize, &source, 0, 0, SRCCOPY);
        source.SelectObject(oldSource);
    }
    // A not-level record has no usable tilt, so only the background is shown.
    if (m_tilt.notLevel == 0) {
        int x = 0, y = 0, barX = 0, barY = 0;
        BubbleOffsets(m_tilt.length, m_tilt.cross, &x, &y, &barX, &barY);
        DrawBubble(&memory, 3002, VialCentre + x, VialCentre + y);
        // The horizontal bar's bubble moves in x at a fixed y of 130, and the vertical bar's moves
        // in y at a fixed x of 130.
        DrawBubble(&memory, 3003, VialCentre + barX, BarPosition);
        DrawBubble(&memory, 3004, BarPosition, VialCentre + barY);
    }
    dc.BitBlt(m_vial.left, m_vial.top, VialSize, VialSize, &memory, 0, 0, SRCCOPY);
    // The picture is destroyed before the memory DC, and GDI cannot delete a bitmap that is still
    // selected.
    memory.SelectObject(old);
}

void CT2LevelDlg::StopPolling()
{
    if (m_instrument == nullptr)
        return;
    // The dialog is unregistered before the modes change, so the instrument no longer holds a
    // window that is about to go.
    m_instrument->SetLevelDialog(nullptr);
    // The flag is cleared on the first pass, so a second call does not set the level mode or
    // tracking again.
    if (m_polling == 1) {
        m_polling = 0;
        m_instrument->SetLevelMode(2);
        m_instrument->SetTracking(m_savedTracking, 1);
    }
}

BOOL CT2LevelDlg::DestroyWindow()
{
    // Covers endings that do not pass through OnOK or OnCancel; after those it finds polling
    // already stopped.
    StopPolling();
    return CXGDialog::DestroyWindow();
}

void CT2LevelDlg::Close()
{
    // Reads the tick while the controls still exist. OK and Cancel both come here, so a ticked box
    // calibrates either way.
    UpdateData(TRUE);
    if (m_instrument == nullptr)
        return;
    StopPolling();
    if (m_calibrate == 1) {
        CWaitCursor wait;
        m_instrument->SetLevelMode(3);
    }
}

void CT2LevelDlg::OnOK()
{
    Close();
    CXGDialog::OnOK();
}

void CT2LevelDlg::OnCancel()
{
    Close();
    CXGDialog::OnCancel();
}
