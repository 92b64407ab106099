#include "roadui/RoadEditorSupport.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCView.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

namespace road_editor {

namespace {

// The units object reads text without a digit ("abc") as 0; a typed entry
// that names no number must not replace a value.
bool HasDigit(const CString& text)
{
    for (const char* p = text; *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9')
            return true;
    return false;
}

bool Accept(double parsed, double* value)
{
    if (!std::isfinite(parsed) || !cogo_is_valid(parsed))
        return false;
    *value = parsed;
    return true;
}

} // namespace

bool ParseTypedDistance(const CString& text, double* value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || !HasDigit(text))
        return false;
    return Accept(units->ParseDistance(text, 0, 0), value);
}

bool ParseTypedAngle(const CString& text, double* value)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || !HasDigit(text))
        return false;
    return Accept(units->ParseAngle(text, 0, 0), value);
}

void RegisterRoadEditorPictures()
{
    static const bool registered = [] {
        cogotool::RegisterCogoToolPictures();
        if (::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(1445)) == nullptr)
            RegisterBitmapResource(1445, 9, 9, [](HDC hdc, int w, int h) {
                // A red square on white: where the element ends.
                CDC* dc = CDC::FromHandle(hdc);
                dc->FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
                dc->FillSolidRect(1, 1, w - 2, h - 2, RGB(120, 0, 0));
                dc->FillSolidRect(2, 2, w - 4, h - 4, RGB(230, 40, 40));
            });
        return true;
    }();
    (void)registered;
}

void MarkReadOnly(CGridCtrl* grid, int row, int col)
{
    grid->SetItemState(row, col, grid->GetItemState(row, col) | GVIS_READONLY);
    grid->SetItemBkColour(row, col, RGB(230, 230, 230));
}

bool OpenSelectedSegment()
{
    // The work area hangs below the map view's own segment, where the map
    // draws it over the project's model.
    CNDCView* view = GetAppMapView();
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return false;
    scene_open_segment("workarea");
    scene_open_segment("alignment");
    scene_open_segment("selected");
    scene_flush_contents(".", "everything");
    return true;
}

void CloseSelectedSegment()
{
    for (int i = 0; i < 4; ++i)
        scene_close_segment();
}

} // namespace road_editor
