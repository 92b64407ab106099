#include "cogotools/CogoToolSupport.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCView.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/PointIdEdit.h"

namespace cogotool {

double ReadValueBox(CPointIdEdit& box, bool angle)
{
    CString text;
    box.GetTextWithoutHint(text);
    text.Trim();
    if (text.IsEmpty())
        return cogo_no_value;
    // The box counts its updates from the delivery on: the delivery's own
    // text is one, the user's first edit makes two.
    if (box.GetUpdateCount() < 2 && cogo_is_valid(box.GetReceivedValue()))
        return box.GetReceivedValue();
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return cogo_no_value;
    const double value = angle ? units->ParseAngle(text, 0, 0) : units->ParseDistance(text, 0, 0);
    return cogo_is_valid(value) ? value : cogo_no_value;
}

void WriteValueBox(CPointIdEdit& box, const CString& text)
{
    if (box.GetSafeHwnd() == nullptr)
        return;
    CString current;
    box.GetWindowText(current);
    if (current != text)
        box.SetWindowText(text.c_str());
}

void SetMapMessage(const char* text)
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(text, 0);
}

bool AppendHistory(const CString& report)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->AppendCogoHistory(report))
        return true;
    CMessageDlg(LoadStr(29901, "COGO History"))
        .ShowOk(LoadStr(29902, "The COGO history file CogoCalcs.txt could not be written; the report was not recorded."));
    return false;
}

} // namespace cogotool
