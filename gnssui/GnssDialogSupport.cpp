/*
 * Gives the GNSS dialogs their common ground: access to the application's GNSS objects, text for
 * lengths and angles, checks of typed text, layout, grids and queries to the receiver. The access
 * functions start at the application object and pass a null on at each step, so callers test only
 * the final pointer. Layout works on whichever controls are shown at the moment, so it has to run
 * again after controls are shown or hidden. A receiver query is queued on the controller and its
 * answer comes back to the dialog's window as a posted message.
 */
#include "gnssui/GnssDialogSupport.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "shell/KestrelwickApp.h"
#include "platform/grid/GridCtrl.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

#include <algorithm>

CGnssController* GnssUiController()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetGnssController() : nullptr;
}

CGnssProfileStore* GnssUiProfileStore()
{
    CGnssController* controller = GnssUiController();
    return controller != nullptr ? controller->GetProfileStore() : nullptr;
}

// Null also when a controller exists but is not connected, so a non-null result means that the
// connection was up at the time of the call.
CGnssReceiver* GnssUiConnectedReceiver()
{
    CGnssController* controller = GnssUiController();
    if (controller == nullptr || controller->IsConnected() == 0)
        return nullptr;
    return controller->GetReceiver();
}

CUnitsSettings* GnssUiUnits()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetUnitsSettings() : nullptr;
}

// Without an application object the answer is landscape.
bool GnssUiLandscape()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsLandscape();
}

// Gives an empty text when there are no unit settings. A precision of -1 is passed for the
// project's own; otherwise the default distance precision is looked up.
CString GnssFormatMetres(double metres, bool projectPrecision)
{
    CUnitsSettings* units = GnssUiUnits();
    if (units == nullptr)
        return CString();
    return units->FormatDistance(
        metres, 0, CUnitsSettings::kUnitMetre, 0, projectPrecision ? -1 : units->DefaultDistancePrecision(0));
}

CString GnssFormatLatitude(double degrees)
{
    CUnitsSettings* units = GnssUiUnits();
    return units != nullptr ? units->FormatAngle(degrees, 0, 0, CUnitsSettings::kUnitLatitude, -1) : CString();
}

CString GnssFormatLongitude(double degrees)
{
    CUnitsSettings* units = GnssUiUnits();
    return units != nullptr ? units->FormatAngle(degrees, 0, 0, CUnitsSettings::kUnitLongitude, -1) : CString();
}

// `metres` keeps its old value when the text gives no number or there are no unit settings, so
// callers can preset it with the value to keep.
void GnssParseMetres(const CString& text, double& metres)
{
    CUnitsSettings* units = GnssUiUnits();
    if (units == nullptr)
        return;
    const double value = units->ParseDistance(text, 0, CUnitsSettings::kUnitMetre);
    if (value != cogo_no_value)
        metres = value;
}

namespace {

bool IsShown(CWnd* dialog, UINT id)
{
    if (id == 0)
        return false;
    CWnd* control = dialog->GetDlgItem(static_cast<int>(id));
    // Reads the control's own style bit. IsWindowVisible would also demand a visible parent and
    // report each control as hidden while the dialog itself is not yet on screen.
    return control != nullptr && (control->GetStyle() & WS_VISIBLE) != 0;
}

void Place(CWnd* dialog, UINT id, int x, int y, int width, int height)
{
    CWnd* control = dialog->GetDlgItem(static_cast<int>(id));
    if (control == nullptr)
        return;
    // A combo box's window height includes its drop-down list, so giving it the row height alone
    // would leave the list no room to open.
    if (auto* combo = dynamic_cast<CValueCombo*>(CWnd::FromHandlePermanent(control->GetSafeHwnd())))
        combo->MoveWindowFullHeight(x, y, width, height, TRUE);
    else
        control->MoveWindow(x, y, width, height, TRUE);
}

} // namespace

// Works in two passes: the first counts the rows with at least one shown control, the second
// places them, so hidden rows leave no gap. `labelShare` is the label column's percentage of the
// width: in a body 208 wide starting at 0, a share of 40 puts the fields at 4 + 80 = 84 with a
// width of 120.
void ArrangeGnssRows(CWnd* dialog, const CRect& body, const GnssDialogRow* rows, size_t count, int labelShare)
{
    int shown = 0;
    for (size_t i = 0; i < count; ++i)
        if (IsShown(dialog, rows[i].label) || IsShown(dialog, rows[i].field) || IsShown(dialog, rows[i].field2))
            ++shown;
    // Also keeps the division by `shown` below from dividing by zero.
    if (shown == 0)
        return;
    const int margin = 4;
    // A body 124 high with 6 rows gives a pitch of 20 and fields 18 high. With 12 rows the
    // quotient 10 is raised to 16, and the rows then reach beyond the body's bottom.
    const int pitch = std::clamp((body.Height() - margin) / shown, 16, 30);
    const int height = std::min(pitch - 2, 22);
    const int width = body.Width() - 2 * margin;
    const int fieldLeft = body.left + margin + width * labelShare / 100;
    const int fieldWidth = body.right - margin - fieldLeft;
    int y = body.top + margin;
    for (size_t i = 0; i < count; ++i) {
        const GnssDialogRow& row = rows[i];
        const bool label = IsShown(dialog, row.label);
        const bool field = IsShown(dialog, row.field);
        const bool field2 = IsShown(dialog, row.field2);
        if (!label && !field && !field2)
            continue;
        if (label)
            // Two lines of a long label fit in the pitch.
            Place(dialog, row.label, body.left + margin, y + 2, fieldLeft - body.left - margin - 2, pitch - 1);
        if (field && field2) {
            // Without a label the first field takes two thirds of the line.
            const int left = label ? fieldLeft : body.left + margin;
            const int span = body.right - margin - left;
            // The second field takes what is left after a gap of 2. For a span of 200 without a
            // label that is 132 and 66; for a span of 120 with one, 59 and 59.
            const int first = label ? (span - 2) / 2 : (span - 2) * 2 / 3;
            Place(dialog, row.field, left, y, first, height);
            Place(dialog, row.field2, left + first + 2, y, span - first - 2, height);
        } else if (field) {
            Place(dialog, row.field, label ? fieldLeft : body.left + margin, y, label ? fieldWidth : width, height);
        } else if (field2) {
            // A second field on its own stays in the field column even without a label, unlike a
            // lone first field, which then spans the whole line.
            Place(dialog, row.field2, fieldLeft, y, fieldWidth, height);
        }
        y += pitch;
    }
}

// Keeps the box's top edge and stretches it to 3 pixels below the last control, so that control
// must be in its final place beforehand. A top of 40 and a last bottom of 117 give a height of 80.
void FitGnssGroupBox(CWnd* dialog, UINT group, UINT last, int left, int right)
{
    CWnd* box = dialog->GetDlgItem(static_cast<int>(group));
    CWnd* lastControl = dialog->GetDlgItem(static_cast<int>(last));
    if (box == nullptr || lastControl == nullptr)
        return;
    CRect top, bottom;
    box->GetWindowRect(&top);
    lastControl->GetWindowRect(&bottom);
    // GetWindowRect answers in screen coordinates, while MoveWindow expects a child's position in
    // the dialog's client area.
    dialog->ScreenToClient(&top);
    dialog->ScreenToClient(&bottom);
    box->MoveWindow(left, top.top, right - left, bottom.bottom + 3 - top.top, TRUE);
}

void FocusGnssBox(CWnd* dialog, UINT box)
{
    CWnd* control = dialog->GetDlgItem(static_cast<int>(box));
    if (control == nullptr)
        return;
    control->SetFocus();
    // Selects the whole text, so that typing replaces it.
    if (auto* edit = dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(control->GetSafeHwnd())))
        edit->SetSel(0, -1);
}

// Returns the message to show for the first offending character, or an empty text when there is
// none. An empty input passes.
CString GnssCommandTextProblem(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        // Where char is signed, a byte above 127 would be negative and be taken for a control
        // character below; the cast lets accented letters through.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ',')
            return "The text may not hold a comma: the receiver would split its command there.";
        if (c == '"')
            return "The text may not hold a double quote: the receiver would end its command there.";
        if (c < 32 || c == 127)
            return "The text may not hold a control character such as a line break.";
    }
    return CString();
}

CString GnssMountpointProblem(const CString& text)
{
    // The request line's rule: every driver then refuses what its own
    // commands cannot carry.
    if (!text.IsEmpty() && !CGnssReceiver::IsRequestPathSegment(text))
        return "A mount point name holds only letters, digits, \"%\" escapes and the signs "
               "\"-._~!$&'()*+,;=:@\".";
    return CString();
}

DialogTemplate GnssDialogFrame(UINT id, bool landscape)
{
    DialogTemplate t;
    t.id = id;
    t.cx = landscape ? 234 : 164;
    t.cy = landscape ? 136 : 176;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    return t;
}

DialogTemplate GnssGridDialogTemplate(UINT id, int cx, int cy)
{
    DialogTemplate t = GnssDialogFrame(id, true);
    // The landscape size set by the frame is replaced; its style and font stay. The grid starts at
    // 14 and ends 20 above the bottom: for a height of 136 it is 102 high.
    t.cx = cx;
    t.cy = cy;
    t.AddItem(GRIDCTRL_CLASSNAME, "", CXGDialog::IdBodyPlaceholder, 0, 14, cx, cy - 34, WS_BORDER | WS_TABSTOP);
    return t;
}

// Leaves two empty columns and no rows. Rows must be added before SetGnssCellText can fill them,
// as it turns down a cell outside the grid.
void SetupGnssInfoGrid(CGridCtrl& grid)
{
    grid.SetVirtualMode(FALSE);
    grid.DeleteAllItems();
    grid.SetRowCount(0);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(0);
    grid.SetGridLines(GVL_BOTH);
    grid.SetEditable(FALSE);
    grid.EnableSelection(FALSE);
    grid.SetListMode(FALSE);
    grid.SetHeaderSort(FALSE);
    grid.SetFixedRowSelection(FALSE);
    grid.SetFixedColumnSelection(FALSE);
    grid.SetColumnResize(TRUE);
}

// True only when the cell's text really changed. Skipping equal text spares the redraw, so a
// display refreshed over and over does not flicker.
bool SetGnssCellText(CGridCtrl& grid, int row, int col, const CString& text)
{
    if (!grid.IsValid(row, col) || grid.GetItemText(row, col) == text)
        return false;
    grid.SetItemText(row, col, text);
    if (grid.GetSafeHwnd() != nullptr)
        grid.RedrawCell(row, col);
    return true;
}

CRect PlaceGnssGrid(CXGDialog& dialog, CGridCtrl& grid, int inset, bool fillWidth)
{
    CRect body;
    dialog.GetClientRect(&body);
    dialog.ArrangeFrame(body);
    if (grid.GetSafeHwnd() != nullptr) {
        grid.MoveWindow(body.left + inset, body.top + inset, body.Width() - 2 * inset, body.Height() - 2 * inset, TRUE);
        if (fillWidth)
            ExpandLastGnssColumn(grid);
    }
    return body;
}

// Only ever widens: with a client width of 300 and columns of 100 and 120, the last one grows by
// 80 to 200. Columns that already fill the width stay unchanged.
void ExpandLastGnssColumn(CGridCtrl& grid)
{
    const int last = grid.GetColumnCount() - 1;
    if (grid.GetSafeHwnd() == nullptr || last < 0)
        return;
    CRect client;
    grid.GetClientRect(&client);
    const long extra = client.Width() - grid.GetVirtualWidth();
    if (extra > 0)
        grid.SetColumnWidth(last, grid.GetColumnWidth(last) + static_cast<int>(extra));
}

// Windows assigns the number at run time and returns the same one for the same name, so it cannot
// serve as a case label.
UINT GnssQueryDoneMessage()
{
    static const UINT id = RegisterWindowMessage("GnssQueryDone");
    return id;
}

// True means that the query was queued, not that it was answered. `m_out` holds one bit per kind,
// which is why kinds run from 0 to 31: kind 3 sets the value 8.
bool GnssQueryGate::Ask(int kind, std::function<int(CGnssReceiver&)> query)
{
    CGnssController* controller = GnssUiController();
    HWND window = m_window != nullptr ? m_window->GetSafeHwnd() : nullptr;
    // Answers still under way go to the window that asked. Once the handle is a different one they
    // cannot arrive here, so their bits are dropped before IsOut is consulted; otherwise those
    // kinds would stay blocked.
    if (window != m_askedFor) {
        m_out = 0;
        m_askedFor = window;
    }
    if (controller == nullptr || window == nullptr || kind < 0 || kind > 31 || IsOut(kind))
        return false;
    m_out |= 1u << kind;
    const UINT message = GnssQueryDoneMessage();
    // The callback captures the handle and numbers by value and neither the gate nor its window
    // object, so it stays valid if both are destroyed before the answer. Posting returns at once
    // instead of waiting for the window to handle the message.
    controller->QueueReceiverQuery(std::move(query), [window, kind, message](int answer) {
        // A window that has gone takes nothing.
        ::PostMessage(window, message, static_cast<WPARAM>(kind), static_cast<LPARAM>(answer));
    });
    return true;
}
