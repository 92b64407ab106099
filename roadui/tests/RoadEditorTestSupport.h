// What the road editor tests share: the measurement tests' project (points
// in an in-memory database, units, scripted message boxes), a map view on
// the headless window layer, and the end of an in-place edit or a click on
// an editor's grid, sent as the grid sends them.
#pragma once

#include "measure/tests/MeasureTestSupport.h"
#include "mapview/tests/MapTestSupport.h"

#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/grid/GridCtrl.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"

#include "shell/MessageDlg.h"

#include <cmath>
#include <functional>
#include <string>

// A plan position reached by walking a path whose azimuth (radians) at each
// distance along it is given: Simpson's rule over the path's length. With
// the heading of a clothoid (s^2 / 2RL), an arc (s / R) or an exit clothoid
// (s / R - s^2 / 2RL) this places the elements independently of the code
// under test.
struct PlanPoint {
    double east, north;
};
template <class Heading> PlanPoint Walk(PlanPoint from, double length, Heading heading)
{
    const int steps = 2000;
    const double h = length / steps;
    double east = 0.0, north = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        const double az = heading(i * h);
        east += w * std::sin(az);
        north += w * std::cos(az);
    }
    return { from.east + east * h / 3.0, from.north + north * h / 3.0 };
}

class RoadEditorFixture : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        map.Open(app.get());
        UiSetManualClock(true);
        units->SetDistancePrecision(3, 0);
        projectPoints = std::make_unique<CCgPoints>(&theLandXmlDocument);
        theLandXmlDocument.SetProjectPoints(projectPoints.get());
    }

    void TearDown() override
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        projectPoints.reset();
        map.Close(app.get());
        MeasureFixture::TearDown();
    }

    // The grid ended an in-place edit of (row, col) with `text`.
    static void EndEdit(CWnd* dialog, CGridCtrl* grid, int row, int col, const char* text)
    {
        GV_DISPINFO info;
        info.hdr.hwndFrom = grid->GetSafeHwnd();
        info.hdr.idFrom = 1150;
        info.hdr.code = GVN_ENDLABELEDIT;
        info.item.row = row;
        info.item.col = col;
        info.item.strText = text;
        dialog->SendMessage(WM_NOTIFY, 1150, reinterpret_cast<LPARAM>(&info));
    }

    // A tap on a cell of the grid, through the window layer.
    static void Tap(CGridCtrl* grid, int row, int col)
    {
        grid->EnsureVisible(row, col);
        UiPumpUntilIdle();
        CRect rect;
        ASSERT_TRUE(grid->GetCellRect(row, col, &rect)) << row << "," << col;
        UiClick(grid->GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
        UiPumpUntilIdle();
    }

    static std::string Text(CGridCtrl* grid, int row, int col = 1)
    {
        return std::string(grid->GetItemText(row, col));
    }

    // A project point as the road elements find it.
    CCgPoint* ProjectPoint(const char* id, double east, double north, double elevation = 0.0)
    {
        auto* point = new CCgPoint(projectPoints.get());
        point->SetName(id);
        point->SetX(east);
        point->SetY(north);
        point->SetZ(elevation);
        projectPoints->GetPointMap().SetAt(id, point);
        return point;
    }

    // Gives the road (of a road set, with its one CoordGeom) its point of
    // beginning at (east, north), start station `staStart` and one line
    // from there at `direction` degrees, `length` long.
    static CLine* StartWithLine(
        CAlignment* road, double east, double north, double staStart, double direction, double length)
    {
        road->SetStaStart(staStart);
        auto* start = new CStart();
        start->SetEasting(east);
        start->SetNorthing(north);
        road->SetStartPoint(start);
        auto* line = new CLine(road->GetCoordGeom());
        line->CreatePoints();
        line->GetStart()->SetEasting(east);
        line->GetStart()->SetNorthing(north);
        line->SetStaStart(staStart);
        line->SetDir(direction);
        line->SetLength(length);
        line->ComputeEndPoint();
        road->GetCoordGeom()->GetGeometry().InsertAt(0, std::shared_ptr<CGeomElement>(line));
        road->SetLength(length);
        return line;
    }

    // Answers the next name prompt once it is up: keeps what it proposed,
    // replaces it with `typed` and confirms (cancels when `typed` is null);
    // `then` runs first, before the prompt closes, to queue the next answer.
    static void AnswerPrompt(std::string* proposed, const char* typed, std::function<void()> then = {},
        int tries = 50)
    {
        UiQueueIdleAction([=] {
            HWND active = ::GetActiveWindow();
            if (active == nullptr || ::GetDlgItem(active, CMessageDlg::IDC_TEXT) == nullptr) {
                if (tries > 0)
                    AnswerPrompt(proposed, typed, then, tries - 1);
                return;
            }
            if (proposed != nullptr)
                *proposed = std::string(CWnd::FromHandle(::GetDlgItem(active, CMessageDlg::IDC_TEXT))
                        ->GetWindowTextString());
            if (then)
                then();
            if (typed == nullptr) {
                UiKeyPress(VK_ESCAPE);
                return;
            }
            ::SetDlgItemText(active, CMessageDlg::IDC_TEXT, typed);
            UiKeyPress(VK_RETURN);
        });
    }

    // Clicks a button that drops a menu and picks its entry `entry`
    // (counted from 0) with the keys.
    static void PickMenuEntry(CWnd* button, int entry)
    {
        UiQueueIdleAction([entry] {
            UiKeyPress(VK_HOME);
            for (int i = 0; i < entry; ++i)
                UiKeyPress(VK_DOWN);
            UiKeyPress(VK_RETURN);
        });
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
    }

    // Types `text` into a dialog's edit box and moves the focus on, as
    // leaving the box does.
    static void TypeInto(CWnd* dialog, UINT id, const char* text)
    {
        CWnd* box = dialog->GetDlgItem(id);
        box->SetFocus();
        UiPumpUntilIdle();
        box->SetWindowText(text);
        dialog->SetFocus();
        UiPumpUntilIdle();
    }

    MapHarness map;
    std::unique_ptr<CCgPoints> projectPoints;
};
