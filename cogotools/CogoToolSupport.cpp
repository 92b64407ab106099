/*
 * Reads the value boxes of the COGO dialogs and gives those dialogs their marker pictures, page
 * moves, map message and history writing. A read prefers the value the caller already holds if the
 * box still shows its text, then an exact value delivered to the box, and only then parses the
 * text. Failure comes back as cogo_no_value, so callers test the result with cogo_is_valid. The
 * direction readers build on the same path and add the conversion between north azimuths and the
 * project's displayed form. Apart from the one-time picture registration, nothing here keeps state
 * between calls.
 */
#include "cogotools/CogoToolSupport.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCView.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "mapview/MapToolIcons.h"
#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "ui/GlyphIcons.h"
#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr GlyphIcon kCogoGlyphs[] = {
    { 2888, "\xB6", RGB(70, 90, 140) }, // report
    { 2903, "<", RGB(40, 40, 40) }, // turn left, counter-clockwise
    { 2904, ">", RGB(40, 40, 40) }, // turn right, clockwise
};

// A 9 by 9 disc in the fill colour with a rim, and a cross when asked.
void PaintCogoDisc(HDC hdc, int width, int height, COLORREF fill, COLORREF rim, bool cross)
{
    CDC* dc = CDC::FromHandle(hdc);
    // The ellipse leaves the corners of the bitmap untouched, so they need a background first.
    dc->FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    CBrush brush(fill);
    CPen pen(PS_SOLID, 1, rim);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Ellipse(0, 0, width, height);
    if (cross) {
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        dc->SelectObject(&black);
        // LineTo leaves out its end pixel: at height 9 the stroke covers rows 2 to 6, centred on
        // row 4.
        dc->MoveTo(width / 2, 2);
        dc->LineTo(width / 2, height - 2);
        dc->MoveTo(2, height / 2);
        dc->LineTo(width - 2, height / 2);
        // Takes the black pen out of the DC before its destructor deletes it at the end of this
        // block.
        dc->SelectObject(&pen);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void RegisterCogoBitmap(int id, ResourcePainter painter)
{
    // The probe makes a bitmap of a registered picture: it is ours to free.
    if (HBITMAP existing = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id)))
        ::DeleteObject(existing);
    else
        RegisterBitmapResource(id, 9, 9, painter);
}

} // namespace

namespace cogotool {

void RegisterCogoToolPictures()
{
    // The static's initialiser runs on the first call only, so every tool may call this without
    // registering twice.
    static const bool registered = [] {
        // Comes before the bitmap probes, so an ID this set already supplies as a bitmap is found
        // there and kept.
        RegisterMapToolIcons();
        RegisterGlyphIcons<kCogoGlyphs, std::size(kCogoGlyphs)>();
        RegisterCogoBitmap(521, [](HDC hdc, int w, int h) {
            PaintCogoDisc(hdc, w, h, RGB(255, 230, 0), RGB(220, 0, 0), true);
        });
        RegisterCogoBitmap(2560, [](HDC hdc, int w, int h) {
            PaintCogoDisc(hdc, w, h, RGB(0, 190, 60), RGB(0, 0, 120), false);
        });
        RegisterCogoBitmap(2742, [](HDC hdc, int w, int h) {
            PaintCogoDisc(hdc, w, h, RGB(0, 120, 255), RGB(0, 0, 120), false);
        });
        RegisterCogoBitmap(2743, [](HDC hdc, int w, int h) {
            PaintCogoDisc(hdc, w, h, RGB(255, 140, 0), RGB(120, 40, 0), false);
        });
        RegisterCogoBitmap(1443, [](HDC hdc, int w, int h) {
            CDC* dc = CDC::FromHandle(hdc);
            dc->FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
            // At 9 by 9 the light bars cover pixels 2 to 6 and the dark ones 3 to 5, stopping one
            // pixel short of each end. Both light bars go first; otherwise the second would paint
            // over the dark centre.
            dc->FillSolidRect(w / 2 - 2, 0, 5, h, RGB(80, 80, 255));
            dc->FillSolidRect(0, h / 2 - 2, w, 5, RGB(80, 80, 255));
            dc->FillSolidRect(w / 2 - 1, 1, 3, h - 2, RGB(0, 0, 110));
            dc->FillSolidRect(1, h / 2 - 1, w - 2, 3, RGB(0, 0, 110));
        });
        return true;
    }();
    (void)registered;
}

CString PointId(const cogo_point_rec& record)
{
    // strnlen stops at the field's size, so an ID that fills the whole field is not read past its
    // end.
    return CString(record.id, static_cast<int>(strnlen(record.id, sizeof record.id)));
}

CString BoxText(const CPointIdEdit& box)
{
    CString text;
    if (box.GetSafeHwnd() != nullptr)
        box.GetTextWithoutHint(text);
    text.Trim();
    return text;
}

namespace {

// A box's value: none for an empty text, the delivered exact value while
// the box still shows it, else what `parse` reads from the text (no value
// when it cannot: the parser has said why).
template <class Parse>
double ReadBoxText(CPointIdEdit& box, Parse parse)
{
    const CString text = BoxText(box);
    if (text.IsEmpty())
        return cogo_no_value;
    // Asked before the units settings are needed, so a delivered value is returned even when there
    // are none.
    double delivered = cogo_no_value;
    if (box.TakeDeliveredValue(&delivered))
        return delivered;
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return cogo_no_value;
    const double value = parse(*units, text);
    // Turns an infinite or NaN result into the no-value mark, which spares callers a second test.
    return cogo_is_valid(value) && std::isfinite(value) ? value : cogo_no_value;
}

} // namespace

double ReadValueBox(CPointIdEdit& box, bool angle)
{
    return ReadBoxText(box, [angle](const CUnitsSettings& units, const CString& text) {
        return angle ? units.ParseAngle(text, 0, 0) : units.ParseDistance(text, 0, 0);
    });
}

double ReadValueBox(CPointIdEdit& box, bool angle, double held, const CString& shown)
{
    // For example, a held 12.345678 shown as 12.346 comes back as 12.345678 while the box is
    // unedited. With no valid held value the box is read afresh.
    if (cogo_is_valid(held) && !box.IsEditedFrom(shown))
        return held;
    return ReadValueBox(box, angle);
}

double ReadShownDirectionBox(CPointIdEdit& box, double held, const CString& shown)
{
    if (cogo_is_valid(held) && !box.IsEditedFrom(shown))
        return held;
    // The inverse tool delivers a direction as the project shows it; a
    // typed one is read as a north azimuth and shown again.
    return ReadBoxText(box, [](const CUnitsSettings& units, const CString& text) {
        const double azimuth = units.ParseDirection(text);
        // A failed parse is passed on unconverted, and ReadBoxText then makes it the no-value
        // mark.
        return cogo_is_valid(azimuth) && std::isfinite(azimuth) ? units.AzimuthForDisplay(azimuth) : azimuth;
    });
}

double ReadDirectionBox(CPointIdEdit& box, double held)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return cogo_no_value;
    if (cogo_is_valid(held) && !box.IsEditedFrom(units->FormatDirection(held)))
        return held;
    // Passing no held value skips the unedited test, already done above, and forces a read of the
    // box. The result is in the displayed form, whether typed or delivered.
    const double shown = ReadShownDirectionBox(box, cogo_no_value, CString());
    if (!cogo_is_valid(shown))
        return shown;
    // Applying the display conversion a second time undoes it: under south azimuths, north azimuth
    // 30 is shown as 210, and another half turn leads back to 30. The angle is normalized first
    // because a delivered value has had no range check here.
    return units->AzimuthForDisplay(CUnitsSettings::NormalizeAngle(shown, CUnitsSettings::kUnitDegrees));
}

void WriteValueBox(CPointIdEdit& box, const CString& text)
{
    if (box.GetSafeHwnd() == nullptr)
        return;
    CString current;
    // Compares the raw window text, not the trimmed BoxText, so a difference in blanks alone still
    // causes a write.
    box.GetWindowText(current);
    if (current != text)
        box.SetWindowText(text.c_str());
}

void EnableKeepingFocus(CWnd& button, BOOL enable)
{
    if (button.GetSafeHwnd() == nullptr)
        return;
    // Must be read before EnableWindow, which can move the focus.
    HWND focus = ::GetFocus();
    button.EnableWindow(enable);
    // Restores the focus only if it moved and its old window can still take it; a button that was
    // just disabled does not get it back.
    if (focus != nullptr && ::GetFocus() != focus && ::IsWindowEnabled(focus))
        ::SetFocus(focus);
}

void ShowControls(CWnd& dialog, const std::vector<UINT>& ids, bool show)
{
    for (UINT id : ids)
        if (CWnd* control = dialog.GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void MovePageOnto(CWnd& dialog, UINT anchorGroup, const std::vector<UINT>& page)
{
    CWnd* anchor = dialog.GetDlgItem(anchorGroup);
    CWnd* group = page.empty() ? nullptr : dialog.GetDlgItem(page.front());
    if (anchor == nullptr || group == nullptr)
        return;
    CRect place, at;
    anchor->GetWindowRect(&place);
    group->GetWindowRect(&at);
    // Both rectangles are in screen coordinates, so the difference also holds in client
    // coordinates: an anchor at left 100 and a group at left 400 give dx = -300.
    const int dx = place.left - at.left, dy = place.top - at.top;
    // A page already in place is left alone, so repeated calls do not shift it further.
    if (dx == 0 && dy == 0)
        return;
    for (UINT id : page) {
        CWnd* control = dialog.GetDlgItem(id);
        if (control == nullptr)
            continue;
        CRect r;
        control->GetWindowRect(&r);
        // MoveWindow places a child control in its parent's client coordinates.
        dialog.ScreenToClient(&r);
        r.OffsetRect(dx, dy);
        // The permanent map gives the C++ object attached to the control, or null if there is
        // none, in which case the plain move is used. Both moves pass FALSE for repainting, so the
        // caller has to redraw the dialog.
        if (auto* list = dynamic_cast<CValueCombo*>(CWnd::FromHandlePermanent(control->GetSafeHwnd())))
            list->MoveToRect(&r, FALSE);
        else
            control->MoveWindow(&r, FALSE);
    }
}

void SetMapMessage(const char* text)
{
    // Without a map view the message is dropped silently.
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(text, 0);
}

bool AppendHistory(const CString& report)
{
    CKestrelwickApp* app = GetApp();
    // With no application object there is nothing to write to; this counts as success and shows no
    // message.
    if (app == nullptr || app->AppendCogoHistory(report))
        return true;
    CMessageDlg(LoadStr(29901, "COGO History"))
        .ShowOk(LoadStr(29902, "The COGO history file CogoCalcs.txt could not be written; the report was not recorded."));
    return false;
}

} // namespace cogotool
