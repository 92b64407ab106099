// The points database browser driven as a surveyor drives it: rows clicked
// and shift-clicked in the grid, the tool buttons and the bottom buttons
// clicked, the message boxes answered from a script. A project of five
// points in a point table of its own, a frame with the map's tool bars and
// the map view.
#include "exchange/CCgPointDBFDlg.h"

#include "exchange/AsciiCoordinateFile.h"
#include "exchange/CImportCoordsDlg.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "mapview/CPointToolbar.h"
#include "mapview/tests/MapTestSupport.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CFindPointDlg.h"
#include "measure/CPointAdvancedDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "model/tests/OldPointTableLayout.h"
#include "model/tests/PointTableProjectTest.h"
#include "platform/base/FileIo.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "platform/win/tests/ModalSteps.h"
#include "records/CNoteDlg.h"
#include "records/CRawFile.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/ReportViewerDlg.h"
#include "shell/ViewControlDlg.h"
#include "ui/PointIdEdit.h"
#include "ui/tests/DialogFrameworkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kw_point_database_browser_test {

using BrowserDlg = CCgPointDBFDlg;

class PointBrowser : public PointTableProjectTest {
protected:
    void SetUp() override
    {
        PointTableProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        defaultAnswer = IDNO;
        app->SetLayout(1815);
        app->SetLandscape(true);
        app->SetEmulatedScreenSize(320, 240);
        CUnitsSettings* units = app->GetUnitsSettings();
        units->SetDistanceUnits(1, 0);
        units->SetDistancePrecision(3, 0);
        units->SetCoordinateOrder(1);

        // North, east, elevation; IDs 1 to 5 list in that order. Entered by
        // hand (role 6): their coordinates can be edited.
        const double table[5][3] = { { 1000, 2000, 50 }, { 1100, 2100, 60 }, { 900, 2200, 70 },
            { 1300, 1900, 80 }, { 1200, 2050, 90 } };
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(Store(std::to_string(i + 1).c_str(), table[i][0], table[i][1], table[i][2], 6), 1);

        frame.CreateEx(
            0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        app->GetMainFrame()->CreateToolBars(&frame);
        WNDCLASS wc {};
        wc.lpfnWndProc = MapTestWindowProc;
        wc.lpszClassName = "KwBrowserMap";
        RegisterClass(&wc);
        HWND window = CreateWindowEx(0, "KwBrowserMap", "map", WS_POPUP | WS_VISIBLE, 0, 300, 320, 240,
            nullptr, nullptr, nullptr, nullptr);
        MakeCodingBarWindow(app.get(), window);
        app->SetReady(1);
        view = app->CreateMapView(window);
        UiPumpUntilIdle();
    }

    // The manage browser as the main frame opens it (command 1573).
    BrowserDlg* OpenManage()
    {
        app->GetMainFrame()->OnPointDatabase();
        UiPumpUntilIdle();
        BrowserDlg* browser = app->GetMainFrame()->GetPointDatabaseDlg();
        EXPECT_NE(browser, nullptr);
        EXPECT_TRUE(browser->IsWindowVisible());
        return browser;
    }

    // A click on a tool button; the steps answer the modal dialogs it opens.
    static void Click(BrowserDlg* browser, UINT id, std::vector<std::function<void()>> steps = {})
    {
        UiPumpUntilIdle();
        if (!steps.empty())
            RunSteps(std::move(steps));
        UiClickCenter(browser->GetToolButton(id)->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    // Rows first to last, the last with shift held as a surveyor extends a
    // selection.
    static void SelectRows(BrowserDlg* browser, int first, int last)
    {
        SelectGridRows(browser->GetGrid(), first, last);
    }
    // "Find" on page 0 with a point ID range.
    static void Find(BrowserDlg* browser, const char* range)
    {
        const std::string wanted = range;
        Click(browser, BrowserDlg::IdFind, { [wanted] {
            auto* find = ActiveDialog<CFindPointDlg>();
            ASSERT_NE(find, nullptr);
            find->SetDlgItemText(CFindPointDlg::IDC_RANGE, wanted.c_str());
            find->SendMessage(WM_COMMAND, IDOK, 0);
        } });
    }
    static bool Enabled(BrowserDlg* browser, UINT id)
    {
        return browser->GetToolButton(id)->IsWindowEnabled() != FALSE;
    }
    static bool Shown(BrowserDlg* browser, UINT id)
    {
        return browser->GetToolButton(id)->IsWindowVisible() != FALSE;
    }
    std::string Id(BrowserDlg* browser, int row)
    {
        CCgPoint* point = points->GetPointOfRow(row);
        (void)browser;
        return point != nullptr ? std::string(point->GetName()) : std::string();
    }
    int Markers() { return CountInMapWorkarea(view, "markers/0", "images"); }

    // The raw file of the project: points 1 to 5 stored, then point 10
    // observed from 1 with 2 as backsight, due east 10 m, then `more`
    // records, and the project processed from it.
    CString RecordObservedPoint(const std::string& more = std::string())
    {
        CRawFile* raw = app->GetRawFile();
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(raw->WriteStorePointFromCgPoint(db.FindPoint(std::to_string(i).c_str())), 1);
        const CString rawPath((m_root + "/job.raw").c_str());
        const std::string text = "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\r\nLS,HI1.500,HR2.000\r\n"
                                 "OC,OP1,N 1000.0000,E 2000.0000,EL50.0000,--\r\n"
                                 "BK,OP1,BP2,BS0.00000,BC0.00000\r\n"
                                 "SS,OP1,FP10,AR90.00000,ZE90.00000,SD10.0000,--EAST\r\n";
        EXPECT_TRUE(AppendFileDurable(rawPath, text + more));
        EXPECT_TRUE(raw->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate));
        EXPECT_NE(db.FindPoint("10"), nullptr);
        if (db.FindPoint("10") != nullptr) {
            EXPECT_EQ(db.FindPoint("10")->GetPntSurv(), CRawFile::kPointSurveySideShot);
        }
        return rawPath;
    }

    // The lines imported through the coordinate import with its raw
    // records on (the dialog's default), replacing points of the same ID
    // with `overwrite`.
    void Import(const std::string& lines, int layout, int count, int overwrite = 0)
    {
        const std::string csv = m_root + "/in.csv";
        ASSERT_TRUE(WriteFileAtomic(CString(csv.c_str()), lines));
        CImportCoordsDlg import;
        import.SetInputPath(CString(csv.c_str()));
        import.SetLayout(layout);
        import.SetDelimiter(',');
        import.SetWriteRawRecords(1);
        import.SetOverwrite(overwrite);
        ASSERT_EQ(import.ReadCoordinateFile(), count);
    }

    // The point's row double-clicked as the surveyor does it, scrolled to
    // first; the steps run in the edit dialog and the dialogs it opens.
    void EditRow(BrowserDlg* browser, const char* id, std::vector<std::function<void()>> steps)
    {
        int row = 1;
        while (row < browser->GetGrid().GetRowCount() && Id(browser, row) != id)
            ++row;
        ASSERT_LT(row, browser->GetGrid().GetRowCount()) << id;
        browser->GetGrid().EnsureVisible(row, 2);
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        RunSteps(std::move(steps));
        ClickCell(browser->GetGrid(), row, 2, true);
        UiPumpUntilIdle();
    }
    static std::function<void()> TypeInto(UINT boxId, std::string text)
    {
        return [boxId, text] {
            auto* edit = ActiveDialog<CDlgEditPnts>();
            ASSERT_NE(edit, nullptr);
            CWnd* box = edit->GetDlgItem(boxId);
            box->SetFocus();
            box->SetWindowText("");
            UiTypeText(text.c_str());
        };
    }
    static std::function<void()> ClickNote()
    {
        return [] {
            auto* edit = ActiveDialog<CDlgEditPnts>();
            ASSERT_NE(edit, nullptr);
            UiClickCenter(edit->GetDlgItem(CDlgEditPnts::IdNote)->GetSafeHwnd());
        };
    }
    // In the note dialog: the note box emptied and the text typed, then OK.
    static std::function<void()> TypeNote(std::string text)
    {
        return [text] {
            auto* note = ActiveDialog<CNoteDlg>();
            ASSERT_NE(note, nullptr);
            CPointIdEdit& box = note->GetNoteBox();
            box.SetFocus();
            box.SetSel(0, -1);
            UiKeyPress(VK_DELETE);
            UiTypeText(text.c_str());
            UiClickCenter(::GetDlgItem(note->GetSafeHwnd(), IDOK));
        };
    }
    // Store in the edit dialog, which is active again when a note dialog
    // run from it has closed.
    static std::function<void()> StoreEdit()
    {
        return [] {
            auto* edit = ActiveDialog<CDlgEditPnts>();
            ASSERT_NE(edit, nullptr);
            UiClickCenter(edit->GetButton1()->GetSafeHwnd());
        };
    }

    // In the store dialog of a new point: its ID, northing and easting
    // typed, then Store.
    static std::vector<std::function<void()>> TypeNewPoint(
        const char* id, const char* north, const char* east)
    {
        return { TypeInto(CDlgEditPnts::IdPointId, id), TypeInto(CDlgEditPnts::IdAxis1, north),
            TypeInto(CDlgEditPnts::IdAxis2, east), StoreEdit() };
    }
    // The raw file's line of the point's last record of that type.
    std::string LastRecord(const std::string& prefix)
    {
        const std::string text = RawFileText();
        const size_t at = text.rfind(prefix);
        return at == std::string::npos ? std::string() : text.substr(at, text.find_first_of("\r\n", at) - at);
    }
    // In the open rotate/translate/scale tool: the northing shift typed,
    // then "Adjust Points"; the messages of the run are the only ones left.
    void AdjustNorth(CRotateTranslateScaleDlg* rts, const char* shift)
    {
        CWnd& north = rts->GetBox(CRotateTranslateScaleDlg::IdAxis0);
        north.SetFocus();
        north.SetWindowText("");
        UiTypeText(shift);
        UiPumpUntilIdle();
        rts->GetBox(CRotateTranslateScaleDlg::IdAxis1).SetFocus();
        UiPumpUntilIdle();
        boxes.clear();
        UiClickCenter(rts->GetButton1()->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    // Besides point 10: 11 to 13 observed, 12 then moved by a traverse
    // adjustment (a calculated, adjusted point).
    static inline const std::string kMoreShots = "SS,OP1,FP11,AR0.00000,ZE90.00000,SD10.0000,--NORTH\r\n"
                                                 "SS,OP1,FP12,AR180.00000,ZE90.00000,SD10.0000,--SOUTH\r\n"
                                                 "SS,OP1,FP13,AR270.00000,ZE90.00000,SD10.0000,--WEST\r\n"
                                                 "--Traverse Compass Balance\r\n"
                                                 "AP,PN12,N 990.0300,E 2000.0200,EL50.0000,--SOUTH\r\n";

    // The project rebuilt from its raw file alone (into a database of its
    // own) holds every point of the project, with its position, code,
    // note, role and survey type.
    void ExpectRebuildGivesTheProjectsPoints(const CString& rawPath)
    {
        CPointDatabase rebuilt;
        app->SetPointDatabase(&rebuilt);
        const bool processed = app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
        app->SetPointDatabase(&db);
        ASSERT_TRUE(processed);
        EXPECT_EQ(rebuilt.GetPointCount(), db.GetPointCount());
        for (int i = 0; i < db.GetPointCount(); ++i) {
            CCgPoint* project = db.GetPointAt(i);
            cogo_point_rec want, got;
            project->ToCogoPoint(&want);
            CCgPoint* again = rebuilt.FindPoint(want.id);
            ASSERT_NE(again, nullptr) << want.id;
            again->ToCogoPoint(&got);
            EXPECT_NEAR(got.north, want.north, 1e-4) << want.id;
            EXPECT_NEAR(got.east, want.east, 1e-4) << want.id;
            EXPECT_NEAR(got.elevation, want.elevation, 1e-4) << want.id;
            EXPECT_STREQ(got.code, want.code) << want.id;
            EXPECT_STREQ(got.note, want.note) << want.id;
            EXPECT_EQ(again->GetRole(), project->GetRole()) << want.id;
            EXPECT_EQ(again->GetPntSurv(), project->GetPntSurv()) << want.id;
        }
    }
    int NormalDisplay() { return app->GetMainFrame()->GetViewControls()->GetNormalDisplay(); }

    CWnd frame;
    CNDCView* view = nullptr;
};

// ---- the buttons follow the selection ----------------------------------------------------

TEST_F(PointBrowser, TheSelectionEnablesTheButtonsThatCanUseIt)
{
    BrowserDlg* browser = OpenManage();
    EXPECT_EQ(browser->GetMode(), BrowserDlg::ModeManage);
    EXPECT_EQ(std::string(browser->GetCaption()), "Point Database");
    EXPECT_EQ(browser->GetGrid().GetRowCount(), 6);
    struct Case {
        int first, last;
        bool single, any;
    } cases[]
        = { { 0, 0, false, false }, { 2, 2, true, true }, { 2, 3, false, true }, { 1, 5, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "-" << c.last);
        if (c.first == 0) {
            browser->GetGrid().ResetSelectedRange();
            browser->UpdateButtons();
        } else {
            SelectRows(browser, c.first, c.last);
        }
        EXPECT_EQ(browser->GetSelectedRowCount(), c.first == 0 ? 0 : c.last - c.first + 1);
        EXPECT_EQ(Enabled(browser, BrowserDlg::IdEdit), c.single);
        EXPECT_EQ(browser->GetButton1()->IsWindowEnabled() != FALSE, c.single);
        EXPECT_EQ(Enabled(browser, BrowserDlg::IdDelete), c.any);
        EXPECT_EQ(Enabled(browser, BrowserDlg::IdRts), c.any);
        EXPECT_EQ(Enabled(browser, BrowserDlg::IdLocalTransform), c.any);
        // Adding, finding and the statistics need no selection.
        EXPECT_TRUE(Enabled(browser, BrowserDlg::IdAdd));
        EXPECT_TRUE(Enabled(browser, BrowserDlg::IdFind));
        EXPECT_TRUE(Enabled(browser, BrowserDlg::IdStatistics));
    }
    // Manage mode keeps Select hidden; Stake and Offset never show.
    EXPECT_FALSE(browser->GetButton1()->IsWindowVisible());
    EXPECT_FALSE(Shown(browser, BrowserDlg::IdStake));
    EXPECT_FALSE(Shown(browser, BrowserDlg::IdOffset));
}

TEST_F(PointBrowser, NextAndPrevSwitchPagesAndKeepTheSelection)
{
    BrowserDlg* browser = OpenManage();
    SelectRows(browser, 2, 4);
    const CCellRange before = browser->GetGrid().GetSelectedCellRange();
    const UINT page0[] = { BrowserDlg::IdNext, BrowserDlg::IdEdit, BrowserDlg::IdDelete, BrowserDlg::IdAdd,
        BrowserDlg::IdFind };
    const UINT page1[] = { BrowserDlg::IdPrev, BrowserDlg::IdRts, BrowserDlg::IdLocalTransform,
        BrowserDlg::IdStatistics, BrowserDlg::IdMapView };
    auto expectPage = [&](int page) {
        for (UINT id : page0)
            EXPECT_EQ(Shown(browser, id), page == 0) << id;
        for (UINT id : page1)
            EXPECT_EQ(Shown(browser, id), page == 1) << id;
        const CCellRange now = browser->GetGrid().GetSelectedCellRange();
        EXPECT_EQ(now.GetMinRow(), before.GetMinRow());
        EXPECT_EQ(now.GetMaxRow(), before.GetMaxRow());
        EXPECT_TRUE(Enabled(browser, BrowserDlg::IdRts));
    };
    expectPage(0);
    Click(browser, BrowserDlg::IdNext);
    EXPECT_EQ(browser->GetButtonPage(), 1);
    expectPage(1);
    // The page buttons share their slots: Prev lies where Next was.
    EXPECT_EQ(RectInParent(browser->GetToolButton(BrowserDlg::IdPrev), browser),
        RectInParent(browser->GetToolButton(BrowserDlg::IdNext), browser));
    Click(browser, BrowserDlg::IdPrev);
    expectPage(0);
}

// ---- the grid ------------------------------------------------------------------------------

TEST_F(PointBrowser, HeadingClicksSortAndReverseAndClearTheSelection)
{
    BrowserDlg* browser = OpenManage();
    CGridCtrl& grid = browser->GetGrid();
    SelectRows(browser, 1, 1);
    auto order = [&] {
        std::string ids;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            ids += Id(browser, row);
        return ids;
    };
    EXPECT_EQ(order(), "12345");
    ClickCell(grid, 0, 1); // the northing heading: 900, 1000, 1100, 1200, 1300
    UiPumpUntilIdle();
    EXPECT_EQ(order(), "31254");
    EXPECT_EQ(browser->GetSelectedRowCount(), 0);
    EXPECT_FALSE(Enabled(browser, BrowserDlg::IdEdit));
    ClickCell(grid, 0, 1);
    UiPumpUntilIdle();
    EXPECT_EQ(order(), "45213");
    EXPECT_EQ(std::string(grid.GetItemText(1, 0)).find('4') != std::string::npos, true);
}

// ---- pick mode -----------------------------------------------------------------------------

TEST_F(PointBrowser, PickModeReturnsTheDoubleClickedPointAndCloses)
{
    bool toolsHidden = false, selectShown = false;
    RunSteps({ [&] {
        auto* picker = ActiveDialog<BrowserDlg>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->GetMode(), BrowserDlg::ModePick);
        toolsHidden = !Shown(picker, BrowserDlg::IdEdit) && !Shown(picker, BrowserDlg::IdNext)
            && !Shown(picker, BrowserDlg::IdMapView);
        selectShown = picker->GetButton1()->IsWindowVisible() != FALSE;
        EXPECT_FALSE(picker->GetButton1()->IsWindowEnabled());
        ClickCell(picker->GetGrid(), 3, 2, true);
    } });
    EXPECT_EQ(app->GetMainFrame()->PickPointFromDatabase(), db.FindPoint("3"));
    EXPECT_TRUE(toolsHidden);
    EXPECT_TRUE(selectShown);
    EXPECT_EQ(ActiveDialog<BrowserDlg>(), nullptr);
}

TEST_F(PointBrowser, PickModeSelectButtonAndCancel)
{
    // Select with one row; pick mode takes one row only.
    RunSteps({ [&] {
                  auto* picker = ActiveDialog<BrowserDlg>();
                  ASSERT_NE(picker, nullptr);
                  ClickCell(picker->GetGrid(), 2, 1);
                  UiKeyDown(VK_SHIFT);
                  ClickCell(picker->GetGrid(), 4, 1);
                  UiKeyUp(VK_SHIFT);
              },
        [&] {
            auto* picker = ActiveDialog<BrowserDlg>();
            EXPECT_EQ(picker->GetSelectedRowCount(), 1);
            ASSERT_TRUE(picker->GetButton1()->IsWindowEnabled());
            UiClickCenter(picker->GetButton1()->GetSafeHwnd());
        } });
    EXPECT_EQ(app->GetMainFrame()->PickPointFromDatabase(), db.FindPoint("4"));

    RunSteps({ [&] {
        auto* picker = ActiveDialog<BrowserDlg>();
        ASSERT_NE(picker, nullptr);
        ClickCell(picker->GetGrid(), 2, 1);
        UiClickCenter(picker->GetButton2()->GetSafeHwnd());
    } });
    EXPECT_EQ(app->GetMainFrame()->PickPointFromDatabase(), nullptr);
    // Nothing about a modal browser brings the main menu back.
    EXPECT_TRUE(app->GetMainFrame()->GetPostedCommands().empty());
}

TEST_F(PointBrowser, APickerRunFromTheManageBrowserLeavesItsGridWorking)
{
    BrowserDlg* browser = OpenManage();
    ClickCell(browser->GetGrid(), 0, 1); // sorted by northing
    UiPumpUntilIdle();
    SelectRows(browser, 2, 2);
    // Editing the point, the surveyor picks another point from the list,
    // gives up, and cancels the edit too. The picker runs inside the edit
    // dialog's loop and takes the next step into its own.
    Click(browser, BrowserDlg::IdEdit,
        { [&] {
             auto* edit = ActiveDialog<CDlgEditPnts>();
             ASSERT_NE(edit, nullptr);
             EXPECT_EQ(app->GetMainFrame()->PickPointFromDatabase(), nullptr);
             edit->SendMessage(WM_COMMAND, IDCANCEL, 0);
         },
            [&] {
                auto* picker = ActiveDialog<BrowserDlg>();
                ASSERT_NE(picker, nullptr);
                UiClickCenter(picker->GetButton2()->GetSafeHwnd());
            } });
    // The browser's grid still draws its rows from the table.
    EXPECT_TRUE(CCgPoints::IsServingGrid(&browser->GetGrid()));
    EXPECT_EQ(std::string(browser->GetGrid().GetItemText(1, 0)).empty(), false);
    EXPECT_EQ(browser->GetGrid().GetRowCount(), 6);
}

TEST_F(PointBrowser, AfterAPickerReSortedTheListTheOldSelectionDeletesNothing)
{
    // Sorted by northing, the second row is point 1.
    BrowserDlg* browser = OpenManage();
    ClickCell(browser->GetGrid(), 0, 1);
    UiPumpUntilIdle();
    SelectRows(browser, 2, 2);
    ASSERT_EQ(Id(browser, 2), "1");
    // A map tool picks a point from the list meanwhile; the picker lists
    // the table by ID again.
    UiPumpUntilIdle();
    RunSteps({ [&] {
        auto* picker = ActiveDialog<BrowserDlg>();
        ASSERT_NE(picker, nullptr);
        UiClickCenter(picker->GetButton2()->GetSafeHwnd());
    } });
    EXPECT_EQ(app->GetMainFrame()->PickPointFromDatabase(), nullptr);
    // Delete on the browser's old selection would now name point 2: it
    // does nothing, and the browser lists the table anew.
    answers = { IDYES };
    Click(browser, BrowserDlg::IdDelete);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(db.GetCollection()->GetPointMap().GetCount(), 5);
    EXPECT_TRUE(CCgPoints::IsServingGrid(&browser->GetGrid()));
    EXPECT_EQ(browser->GetSelectedRowCount(), 0);
    EXPECT_FALSE(Enabled(browser, BrowserDlg::IdDelete));

    // Hidden while a picker ran, it lists the table anew when shown.
    SelectRows(browser, 3, 3);
    browser->HideModeless();
    RunSteps({ [&] {
        if (auto* picker = ActiveDialog<BrowserDlg>())
            UiClickCenter(picker->GetButton2()->GetSafeHwnd());
    } });
    app->GetMainFrame()->PickPointFromDatabase();
    browser->ShowModeless(1);
    UiPumpUntilIdle();
    EXPECT_TRUE(CCgPoints::IsServingGrid(&browser->GetGrid()));
    EXPECT_EQ(browser->GetSelectedRowCount(), 0);
}

// ---- manage mode's commands ------------------------------------------------------------------

TEST_F(PointBrowser, ADoubleClickInManageModeEditsThePoint)
{
    BrowserDlg* browser = OpenManage();
    std::string caption, shownElevation;
    UiPumpUntilIdle();
    RunSteps({ [&] {
                  auto* edit = ActiveDialog<CDlgEditPnts>();
                  ASSERT_NE(edit, nullptr);
                  caption = std::string(edit->GetCaption());
                  shownElevation
                      = std::string(edit->GetDlgItem(CDlgEditPnts::IdAxis3)->GetWindowTextString());
                  CWnd* elevation = edit->GetDlgItem(CDlgEditPnts::IdAxis3);
                  elevation->SetFocus();
                  elevation->SetWindowText("");
                  UiTypeText("71.5");
              },
        [&] {
            auto* edit = ActiveDialog<CDlgEditPnts>();
            ASSERT_NE(edit, nullptr);
            UiClickCenter(edit->GetButton1()->GetSafeHwnd());
        } });
    ClickCell(browser->GetGrid(), 3, 2, true);
    UiPumpUntilIdle();
    EXPECT_EQ(caption, "Edit Point");
    EXPECT_EQ(shownElevation, "70.000m");
    EXPECT_DOUBLE_EQ(db.FindPoint("3")->GetZ(), 71.5);
    EXPECT_NE(RawFileText().find("SP,PN3,"), std::string::npos);
    // The row shows the stored value and the browser stays.
    EXPECT_TRUE(browser->IsWindowVisible());
    EXPECT_NE(std::string(browser->GetGrid().GetItemText(3, 3)).find("71.5"), std::string::npos);
}

// The project rebuilt from its raw file alone holds the same points as the
// project: an observed point and a hand-entered one edited in the browser,
// and an imported point whose description holds a comma and which has a
// note.
TEST_F(PointBrowser, ARebuildFromTheRawFileGivesTheProjectsPointsAfterEdits)
{
    const CString rawPath = RecordObservedPoint();
    ASSERT_FALSE(HasFatalFailure());
    Import("I1,500,600,7,post, west side:gate\r\n", AsciiCoordinateFormat::kStandard, 1);
    ASSERT_EQ(std::string(db.FindPoint("I1")->GetCode()), "post, west side");
    ASSERT_EQ(std::string(db.FindPoint("I1")->GetNote()), "gate");

    app->SetPromptNewDesc(0);
    BrowserDlg* browser = OpenManage();
    // A measured point's coordinates are locked; its description and note
    // are not.
    EditRow(browser, "10", { TypeInto(CDlgEditPnts::IdCode, "GATE"), StoreEdit() });
    EditRow(browser, "4", { TypeInto(CDlgEditPnts::IdAxis3, "81.5"), StoreEdit() });
    ASSERT_EQ(std::string(db.FindPoint("10")->GetCode()), "GATE");
    ASSERT_DOUBLE_EQ(db.FindPoint("4")->GetZ(), 81.5);

    ExpectRebuildGivesTheProjectsPoints(rawPath);
}

// A note changed in the note dialog of an edit, from the browser or from
// the map's point tool bar, reaches the raw file, and so does a role changed
// alone; the rebuilt points keep their roles: the observed point stays an
// observed point. A code holding a ':' (as the Extended layout brings it)
// comes back whole, its note apart.
TEST_F(PointBrowser, NotesEditedInTheNoteDialogAndRolesComeBackFromARebuild)
{
    const CString rawPath = RecordObservedPoint();
    ASSERT_FALSE(HasFatalFailure());
    Import("X1,500,600,7,TREE:OAK,old tree,,,,,,\r\nX2,510,610,8,LAMP:,,,,,,,\r\n",
        AsciiCoordinateFormat::kExtended, 2);
    ASSERT_EQ(std::string(db.FindPoint("X1")->GetCode()), "TREE:OAK");
    ASSERT_EQ(std::string(db.FindPoint("X1")->GetNote()), "old tree");
    ASSERT_EQ(std::string(db.FindPoint("X2")->GetCode()), "LAMP:");

    app->SetPromptNewDesc(0);
    BrowserDlg* browser = OpenManage();
    EditRow(browser, "10", { ClickNote(), TypeNote("hinge: left"), StoreEdit() });
    EditRow(browser, "2", { ClickNote(), TypeNote("painted"), StoreEdit() });
    ASSERT_EQ(std::string(db.FindPoint("10")->GetNote()), "hinge: left");
    ASSERT_EQ(std::string(db.FindPoint("2")->GetNote()), "painted");
    ASSERT_EQ(db.FindPoint("10")->GetPntSurv(), CRawFile::kPointSurveySideShot);
    browser->CloseBrowser(0);

    // The same from the map: the point tool bar of the tapped point, Edit,
    // and only the note changed.
    for (const char* id : { "10", "3" }) {
        app->GetMainFrame()->ShowPointToolbar(1, db.FindPoint(id));
        UiPumpUntilIdle();
        CPointToolbar* bar = app->GetMainFrame()->GetPointToolbar();
        RunSteps({ ClickNote(), TypeNote(std::string("bar ") + id), StoreEdit() });
        UiClickCenter(bar->GetDlgItem(CPointToolbar::IDC_EDIT)->GetSafeHwnd());
        UiPumpUntilIdle();
        ASSERT_EQ(std::string(db.FindPoint(id)->GetNote()), std::string("bar ") + id);
    }
    // Only the role changed, on the advanced page: the list's item above
    // the hand-entered role.
    app->GetMainFrame()->ShowPointToolbar(1, db.FindPoint("5"));
    UiPumpUntilIdle();
    RunSteps({ [] {
                  auto* edit = ActiveDialog<CDlgEditPnts>();
                  ASSERT_NE(edit, nullptr);
                        UiClickCenter(edit->GetDlgItem(CDlgEditPnts::IdAdvanced)->GetSafeHwnd());
              },
        [] {
            auto* advanced = ActiveDialog<CPointAdvancedDlg>();
            ASSERT_NE(advanced, nullptr);
            advanced->GetDlgItem(CPointAdvancedDlg::IdSurveyRole)->SetFocus();
            UiKeyPress(VK_UP);
            UiClickCenter(::GetDlgItem(advanced->GetSafeHwnd(), IDOK));
        },
        StoreEdit() });
    UiClickCenter(app->GetMainFrame()->GetPointToolbar()->GetDlgItem(CPointToolbar::IDC_EDIT)->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_NE(db.FindPoint("5")->GetRole(), 6);

    ExpectRebuildGivesTheProjectsPoints(rawPath);
}

// A point stored over an existing ID, through Enter Points (the browser's
// Add), the map point bar's New, an ID box's new-point action and the
// coordinate import, replaces what was there in the project: an observed
// point and one a traverse adjustment moved. A rebuild from the raw file gives the same points; a
// new ID keeps its plain store record.
TEST_F(PointBrowser, AStoreOverAnExistingIdComesBackFromARebuild)
{
    const CString rawPath = RecordObservedPoint(kMoreShots);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(db.FindPoint("12")->GetPntSurv(), CRawFile::kPointSurveyControl);
    app->SetPromptNewDesc(0);

    // Enter Points: 10 over the observed point (the overwrite question
    // answered Yes), then the new 20, then Cancel.
    BrowserDlg* browser = OpenManage();
    std::vector<std::function<void()>> steps = TypeNewPoint("10", "1500", "2500");
    for (auto& step : TypeNewPoint("20", "1600", "2600"))
        steps.push_back(step);
    steps.push_back([] {
        if (auto* store = ActiveDialog<CDlgEditPnts>())
            UiClickCenter(::GetDlgItem(store->GetSafeHwnd(), IDCANCEL));
    });
    answers = { IDYES };
    Click(browser, BrowserDlg::IdAdd, std::move(steps));
    EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                  [](const std::string& box) { return box.rfind("Point ID '10' already exists", 0) == 0; }),
        boxes.end());
    ASSERT_DOUBLE_EQ(db.FindPoint("10")->GetY(), 1500.0);
    ASSERT_NE(db.FindPoint("20"), nullptr);
    browser->CloseBrowser(0);
    UiPumpUntilIdle();

    // The map point bar's New: 11 over the observed point.
    app->GetMainFrame()->ShowPointToolbar(1, db.FindPoint("3"));
    UiPumpUntilIdle();
    CPointToolbar* bar = app->GetMainFrame()->GetPointToolbar();
    RunSteps(TypeNewPoint("11", "1510", "2510"));
    answers = { IDYES };
    UiClickCenter(bar->GetDlgItem(CPointToolbar::IDC_NEW)->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_DOUBLE_EQ(db.FindPoint("11")->GetY(), 1510.0);

    // An ID box's "Point Select - New" (the box's click runs its menu): 12
    // over the adjusted point.
    app->SetExtendedEditMode(2);
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 600, 400, 200, 100, nullptr, nullptr);
    CPointIdEdit box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 10, 110, 30), &host, 7001));
    box.SetActions(CPointIdEdit::ActionPointList | CPointIdEdit::ActionPointNew, nullptr);
    steps = { [] {
        UiKeyPress(VK_HOME);
        UiKeyPress(VK_DOWN);
        UiKeyPress(VK_RETURN);
    } };
    for (auto& step : TypeNewPoint("12", "1520", "2520"))
        steps.push_back(step);
    RunSteps(std::move(steps));
    answers = { IDYES };
    UiClick(box.GetSafeHwnd(), 20, 10);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(box.GetWindowTextString()), "12");
    ASSERT_DOUBLE_EQ(db.FindPoint("12")->GetY(), 1520.0);

    // The coordinate import with "Overwrite" on: 13 over the observed point.
    Import("13,1530,2530,9,IMPORTED\r\n", AsciiCoordinateFormat::kStandard, 1, 1);
    ASSERT_DOUBLE_EQ(db.FindPoint("13")->GetY(), 1530.0);
    ASSERT_EQ(std::string(db.FindPoint("13")->GetCode()), "IMPORTED");

    for (const char* id : { "10", "11", "12", "20" }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(db.FindPoint(id)->GetRole(), 6);
        EXPECT_EQ(db.FindPoint(id)->GetPntSurv(), 0);
    }
    // The new point keeps its plain store record.
    EXPECT_EQ(LastRecord("SP,PN20,").find(",RL"), std::string::npos) << LastRecord("SP,PN20,");
    ExpectRebuildGivesTheProjectsPoints(rawPath);
}

// The coordinate import with "Overwrite" on, of an Extended line with its
// WGS84 position, over an observed point: the rebuild gives the imported
// point, not the observation.
TEST_F(PointBrowser, AGnssImportOverAnObservedPointComesBackFromARebuild)
{
    const CString rawPath = RecordObservedPoint(kMoreShots);
    ASSERT_FALSE(HasFatalFailure());
    app->SetPromptNewDesc(0);
    Import("11,1540,2540,9,GNSSIMP,,52.1,-1.2,100,0.01,0.01,0.02\r\n", AsciiCoordinateFormat::kExtended, 1, 1);
    ASSERT_DOUBLE_EQ(db.FindPoint("11")->GetY(), 1540.0);
    ASSERT_EQ(std::string(db.FindPoint("11")->GetCode()), "GNSSIMP");
    ExpectRebuildGivesTheProjectsPoints(rawPath);
}

// A raw file processed into the project's point table: a point the table
// cannot hold whole (a code longer than its field, a coordinate wider than
// its field) is not stored cut or blank but named; the others are stored.
TEST_F(PointBrowser, ARebuildNamesThePointsThePointTableCannotHold)
{
    const std::string longCode(50, 'C');
    const std::string text = "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\r\n"
                             "SP,PNL1,N 100.0000,E 200.0000,EL3.0000,--"
        + longCode
        + "\r\n"
          "SP,PNB1,N 1000000000.0000,E 200.0000,EL3.0000,--BIG\r\n"
          "SP,PNB2,N -123456789.5000,E 200.0000,EL3.0000,--NEG\r\n"
          "AP,PNB3,N 100.0000,E 200.0000,EL3.0000,RL1,PT0,--"
        + longCode
        + "\r\n"
          "SP,PNOK,N 100.0000,E 200.0000,EL3.0000,--FINE\r\n";
    const CString rawPath((m_root + "/job.raw").c_str());
    ASSERT_TRUE(WriteFileAtomic(rawPath, text));
    boxes.clear();
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate));
    ASSERT_NE(db.FindPoint("OK"), nullptr);
    EXPECT_EQ(std::string(db.FindPoint("OK")->GetCode()), "FINE");
    std::string said;
    for (const std::string& box : boxes)
        said += box + "\n";
    EXPECT_NE(said.find("4 points were not stored"), std::string::npos) << said;
    EXPECT_NE(said.find(": L1, B1, B2, B3."), std::string::npos) << said;
    for (const char* id : { "L1", "B1", "B2", "B3" })
        EXPECT_EQ(db.FindPoint(id), nullptr) << id;
}

// Rotate/translate/scale, its Restore and the local transformation keep
// the roles and survey types of the points they move: an observed point, a
// point a traverse adjustment moved, one entered by hand. A rebuild from
// the raw file gives the project's points after each, while the traverse
// adjustment's own record still makes its point an adjusted one.
TEST_F(PointBrowser, PointsMovedByRtsAndTheLocalTransformComeBackFromARebuild)
{
    const CString rawPath = RecordObservedPoint(kMoreShots);
    ASSERT_FALSE(HasFatalFailure());
    struct Kept {
        const char* id;
        int role, survey;
    };
    const Kept kept[] = { { "10", 1, CRawFile::kPointSurveySideShot }, { "11", 1, CRawFile::kPointSurveySideShot },
        { "12", 4, CRawFile::kPointSurveyControl }, { "2", 6, 0 } };
    auto expectKept = [&] {
        for (const Kept& k : kept) {
            EXPECT_EQ(db.FindPoint(k.id)->GetRole(), k.role) << k.id;
            EXPECT_EQ(db.FindPoint(k.id)->GetPntSurv(), k.survey) << k.id;
        }
    };
    expectKept();
    const double north10 = db.FindPoint("10")->GetY();
    const double north12 = db.FindPoint("12")->GetY();
    const double east11 = db.FindPoint("11")->GetX();

    // 10 north on 2, 10 and 12, from the browser's selection.
    BrowserDlg* browser = OpenManage();
    Find(browser, "2,10,12");
    Click(browser, BrowserDlg::IdNext);
    Click(browser, BrowserDlg::IdRts);
    CRotateTranslateScaleDlg* rts = app->GetRotateTranslateScaleDlg();
    ASSERT_TRUE(rts->IsWindowVisible());
    AdjustNorth(rts, "10");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "3 Points Processed"), boxes.end());
    EXPECT_NEAR(db.FindPoint("10")->GetY(), north10 + 10.0, 1e-9);
    EXPECT_NEAR(db.FindPoint("12")->GetY(), north12 + 10.0, 1e-9);
    expectKept();
    ExpectRebuildGivesTheProjectsPoints(rawPath);

    // The local transformation, 10 east, on 10 and 11.
    app->GetLTParamDlg()->Reset();
    app->GetJobSettings()->localization.translation_east = 10.0;
    browser->ShowModeless(1);
    UiPumpUntilIdle();
    ASSERT_EQ(Id(browser, 6), "10");
    ASSERT_EQ(Id(browser, 7), "11");
    SelectRows(browser, 6, 7);
    answers = { IDYES, IDOK };
    Click(browser, BrowserDlg::IdLocalTransform);
    EXPECT_EQ(boxes.back(), "2 Points Transformed");
    EXPECT_NEAR(db.FindPoint("11")->GetX(), east11 + 10.0, 1e-9);
    expectKept();
    ExpectRebuildGivesTheProjectsPoints(rawPath);

    // Restore Points gives back where the RTS run found them.
    if (!rts->IsWindowVisible())
        rts->ShowModeless(1);
    UiPumpUntilIdle();
    answers = { IDYES };
    UiClickCenter(rts->GetButton3()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(boxes.back(), "Restore points from the previous RTS operation?");
    EXPECT_NEAR(db.FindPoint("10")->GetY(), north10, 1e-9);
    EXPECT_NEAR(db.FindPoint("12")->GetY(), north12, 1e-9);
    expectKept();
    ExpectRebuildGivesTheProjectsPoints(rawPath);
}

// A point table another program wrote, with a zero byte in two IDs: one
// filling its field right-aligned, one left-aligned as such programs write
// them. Each point is found by the ID it is shown under, or its record is
// refused with a message naming it and nothing of it is loaded.
TEST_F(PointBrowser, AForeignTablesIdWithAZeroByteIsFoundAsShownOrRefused)
{
    const std::string path = m_root + "/foreign.dbf";
    {
        Code4& cb = app->GetDbfContext()->GetCode4();
        cb.errOpen = cb.errCreate = 0;
        cb.errOff = 1;
        const std::vector<FIELD4INFO> fields = OldPointTableFields();
        Data4 data;
        ASSERT_EQ(data.create(cb, path.c_str(), fields.data()), r4success) << cb.errorText();
        Field4 name(data, "NAME");
        Field4 north(data, "NORTH");
        const std::string ids[] = { std::string(27, ' ') + std::string("12\0ab", 5), std::string("34\0cd", 5),
            std::string(31, ' ') + "5" };
        for (size_t i = 0; i < std::size(ids); ++i) {
            data.appendStart();
            name.assign(ids[i].data(), ids[i].size());
            north.assignDouble(100.0 * static_cast<double>(i + 1));
            data.append();
        }
        data.close();
    }
    boxes.clear();
    auto foreign = std::make_unique<CCgPoints>();
    CPointDatabase other;
    app->SetPointDatabase(&other);
    const bool opened = foreign->OpenOrCreate(path.c_str()) == 1 && foreign->LoadFromTable() == 1;
    other.AttachCollection(foreign.get());
    std::vector<std::string> shown;
    for (int i = 0; i < other.GetPointCount(); ++i)
        shown.push_back(std::string(other.GetPointAt(i)->GetName().c_str()));
    // Point 5 is loaded; the other two are refused, named in one message
    // as the browser shows them.
    EXPECT_EQ(shown, std::vector<std::string> { "5" });
    for (const std::string& id : shown)
        EXPECT_NE(other.FindPoint(id.c_str()), nullptr) << id;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
        "2 point table records were not loaded: 12 (the point ID holds a zero byte); 34 (the point ID holds a zero "
        "byte).");
    other.AttachCollection(nullptr);
    foreign.reset();
    app->SetPointDatabase(&db);
    EXPECT_TRUE(opened);
}

TEST_F(PointBrowser, DeleteAsksFirstAndNoKeepsEverything)
{
    BrowserDlg* browser = OpenManage();
    SelectRows(browser, 2, 3);
    answers = { IDNO };
    Click(browser, BrowserDlg::IdDelete);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Delete selected points?");
    EXPECT_EQ(boxCaptions.back(), "Point Database");
    EXPECT_NE(db.FindPoint("2"), nullptr);
    EXPECT_NE(db.FindPoint("3"), nullptr);

    answers = { IDYES };
    Click(browser, BrowserDlg::IdDelete);
    EXPECT_EQ(db.FindPoint("2"), nullptr);
    EXPECT_EQ(db.FindPoint("3"), nullptr);
    EXPECT_NE(db.FindPoint("1"), nullptr);
    EXPECT_EQ(browser->GetGrid().GetRowCount(), 4);
    EXPECT_EQ(Id(browser, 2), "4");
    EXPECT_FALSE(Enabled(browser, BrowserDlg::IdDelete));
    EXPECT_NE(RawFileText().find("DP,PN2"), std::string::npos) << RawFileText();
}

TEST_F(PointBrowser, AddStoresPointsUntilTheSurveyorStopsAndListsThem)
{
    BrowserDlg* browser = OpenManage();
    auto storeOne = [](const char* id, const char* north) {
        return [id, north] {
            auto* store = ActiveDialog<CDlgEditPnts>();
            ASSERT_NE(store, nullptr);
            store->GetDlgItem(CDlgEditPnts::IdPointId)->SetWindowText(id);
            store->GetDlgItem(CDlgEditPnts::IdAxis1)->SetWindowText(north);
            store->GetDlgItem(CDlgEditPnts::IdAxis2)->SetWindowText("3000");
            store->SendMessage(WM_COMMAND, IDOK, 0);
        };
    };
    bool hiddenMeanwhile = false;
    Click(browser, BrowserDlg::IdAdd,
        { [&] { hiddenMeanwhile = !browser->IsWindowVisible(); }, storeOne("20", "500"),
            storeOne("21", "600"),
            [] {
                if (auto* store = ActiveDialog<CDlgEditPnts>())
                    store->SendMessage(WM_COMMAND, IDCANCEL, 0);
            } });
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(browser->IsWindowVisible());
    ASSERT_NE(db.FindPoint("20"), nullptr);
    ASSERT_NE(db.FindPoint("21"), nullptr);
    EXPECT_EQ(browser->GetGrid().GetRowCount(), 8);
    EXPECT_EQ(std::string(browser->GetGrid().GetItemText(7, 0)).find("21") != std::string::npos, true);
}

// The open browser lists the table as it is whoever changes it: points
// stored, moved and deleted elsewhere while it stands open (or hidden
// behind another window) are in its grid at once, not at its next opening.
TEST_F(PointBrowser, PointsStoredElsewhereJoinTheOpenBrowser)
{
    BrowserDlg* browser = OpenManage();
    CGridCtrl& grid = browser->GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 6);
    const auto listed = [&grid](const char* id) {
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (std::string(grid.GetItemText(row, 0)) == id)
                return row;
        return 0;
    };
    ASSERT_EQ(Store("7", 1500, 2500, 10), 1);
    ASSERT_EQ(Store("8", 1600, 2600, 20), 1);
    ASSERT_EQ(Store("9", 1700, 2700, 30), 1);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetRowCount(), 9);
    EXPECT_NE(listed("9"), 0);
    browser->ShowWindow(SW_HIDE);
    ASSERT_TRUE(db.DeletePoint(db.FindPoint("8")));
    CCgPoint* moved = db.FindPoint("7");
    ASSERT_NE(moved, nullptr);
    moved->SetY(1555.0);
    ASSERT_EQ(db.GetCollection()->SavePoint(moved), 1);
    browser->ShowWindow(SW_SHOW);
    UiPumpUntilIdle();
    EXPECT_EQ(grid.GetRowCount(), 8);
    EXPECT_EQ(listed("8"), 0);
    const int row = listed("7");
    ASSERT_NE(row, 0);
    std::string cells;
    for (int column = 1; column < grid.GetColumnCount(); ++column)
        cells += std::string(grid.GetItemText(row, column)) + " ";
    EXPECT_NE(cells.find("1555.000"), std::string::npos) << cells;
}

TEST_F(PointBrowser, FindSelectsTheMatchingRows)
{
    BrowserDlg* browser = OpenManage();
    Find(browser, "2,4");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Found 2 records.");
    CGridCtrl& grid = browser->GetGrid();
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ((grid.GetItemState(row, 1) & GVIS_SELECTED) != 0, row == 2 || row == 4) << row;
    // Rows 2 to 4 span the selection: Edit is off, the batch commands on.
    EXPECT_FALSE(Enabled(browser, BrowserDlg::IdEdit));
    EXPECT_TRUE(Enabled(browser, BrowserDlg::IdDelete));

    // Map View then marks only the found points.
    Click(browser, BrowserDlg::IdNext);
    Click(browser, BrowserDlg::IdMapView);
    EXPECT_EQ(Markers(), 2);
}

TEST_F(PointBrowser, MapViewCentresOnOnePointAndMarksSeveral)
{
    BrowserDlg* browser = OpenManage();
    Click(browser, BrowserDlg::IdNext);
    SelectRows(browser, 4, 4);
    Click(browser, BrowserDlg::IdMapView);
    SceneCamera camera;
    ASSERT_TRUE(scene_show_camera_by_key(view->GetSceneKey(), &camera));
    double x = 1900, y = 1300, z = 80;
    app->GetMapModel()->ToLocal(&x, &y, &z);
    EXPECT_NEAR(camera.target[0], x, 1e-6);
    EXPECT_NEAR(camera.target[1], y, 1e-6);
    EXPECT_EQ(Markers(), 1);
    EXPECT_EQ(NormalDisplay(), 0);
    // On a hand-held screen the map takes the browser's place behind the
    // close-view bar; closing it brings the browser back.
    EXPECT_FALSE(browser->IsWindowVisible());
    EXPECT_EQ(app->GetMainFrame()->GetCloseViewDialog(), browser);
    app->GetMainFrame()->CloseCloseViewBar();
    UiPumpUntilIdle();
    EXPECT_TRUE(browser->IsWindowVisible());

    // Several points: each marked, the camera left where it was.
    ASSERT_TRUE(scene_open_segment_by_key(view->GetSceneKey()) != kSceneNoKey);
    scene_set_camera_target(1, 2, 0);
    scene_close_segment();
    SelectRows(browser, 1, 3);
    Click(browser, BrowserDlg::IdMapView);
    EXPECT_EQ(Markers(), 3);
    ASSERT_TRUE(scene_show_camera_by_key(view->GetSceneKey(), &camera));
    EXPECT_DOUBLE_EQ(camera.target[0], 1.0);
    EXPECT_DOUBLE_EQ(camera.target[1], 2.0);
    app->GetMainFrame()->CloseCloseViewBar();
    UiPumpUntilIdle();

    // Closing the browser takes the markers off and gives the colours back.
    UiClickCenter(browser->GetButton2()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_FALSE(browser->IsWindowVisible());
    EXPECT_EQ(Markers() <= 0, true);
    EXPECT_EQ(NormalDisplay(), 1);
    const std::vector<int>& posted = app->GetMainFrame()->GetPostedCommands();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), CMainFrame::CmdReopenMenu);
}

TEST_F(PointBrowser, MapViewOnTheDesktopKeepsTheBrowser)
{
    app->SetLayout(1947);
    BrowserDlg* browser = OpenManage();
    Click(browser, BrowserDlg::IdNext);
    SelectRows(browser, 1, 2);
    Click(browser, BrowserDlg::IdMapView);
    EXPECT_TRUE(browser->IsWindowVisible());
    EXPECT_EQ(app->GetMainFrame()->GetCloseViewDialog(), nullptr);
    EXPECT_EQ(Markers(), 2);
    EXPECT_EQ(std::string(browser->GetWindowTextString()), "Point Database");
}

TEST_F(PointBrowser, LocalTransformAsksAndMovesOnlyTheSelectedPoints)
{
    app->GetLTParamDlg()->Reset();
    LTParameters& p = app->GetJobSettings()->localization;
    p.translation_east = 10.0; // a shift of 10 east
    BrowserDlg* browser = OpenManage();
    Click(browser, BrowserDlg::IdNext);
    SelectRows(browser, 1, 2);
    answers = { IDNO };
    Click(browser, BrowserDlg::IdLocalTransform);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(
        boxes.back(), "Apply a local transformation to the selected points (parameters previously set)?");
    EXPECT_DOUBLE_EQ(db.FindPoint("1")->GetX(), 2000.0);

    answers = { IDYES, IDOK };
    Click(browser, BrowserDlg::IdLocalTransform);
    EXPECT_EQ(boxes.back(), "2 Points Transformed");
    EXPECT_DOUBLE_EQ(db.FindPoint("1")->GetX(), 2010.0);
    EXPECT_DOUBLE_EQ(db.FindPoint("2")->GetX(), 2110.0);
    EXPECT_DOUBLE_EQ(db.FindPoint("3")->GetX(), 2200.0);
}

TEST_F(PointBrowser, RtsMovesTheRowsSelectedWhenItWasOpened)
{
    BrowserDlg* browser = OpenManage();
    // Points 2 and 4: Find's selection need not be one block.
    Find(browser, "2,4");
    Click(browser, BrowserDlg::IdNext);
    Click(browser, BrowserDlg::IdRts);
    CRotateTranslateScaleDlg* rts = app->GetRotateTranslateScaleDlg();
    EXPECT_TRUE(rts->IsWindowVisible());
    EXPECT_FALSE(browser->IsWindowVisible());
    // The list is sorted otherwise meanwhile (a point picked from it in one
    // of the tool's boxes does that): the points stay those selected.
    points->OnGridHeaderClick(&browser->GetGrid(), 0, 1);
    // 10 north, then "Adjust Points": no point range is asked for.
    AdjustNorth(rts, "10");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "2 Points Processed");
    const double north0[] = { 1000, 1100, 900, 1300, 1200 };
    for (int i = 0; i < 5; ++i) {
        const std::string id = std::to_string(i + 1);
        const bool moved = id == "2" || id == "4";
        EXPECT_DOUBLE_EQ(db.FindPoint(id.c_str())->GetY(), north0[i] + (moved ? 10.0 : 0.0)) << id;
    }

    // Opened again, the tool offers to reset its parameters.
    browser->ShowModeless(1);
    UiPumpUntilIdle();
    SelectRows(browser, 1, 1);
    answers = { IDNO };
    Click(browser, BrowserDlg::IdRts);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Reset all parameters?");
    EXPECT_TRUE(rts->IsWindowVisible());
}

TEST_F(PointBrowser, StatisticsShowTheReportTitledWithTheCaption)
{
    BrowserDlg* browser = OpenManage();
    std::string title, text;
    Click(browser, BrowserDlg::IdNext);
    Click(browser, BrowserDlg::IdStatistics, { [&] {
        auto* viewer = ActiveDialog<CReportViewerDlg>();
        ASSERT_NE(viewer, nullptr);
        title = std::string(viewer->GetCaption());
        text = std::string(viewer->GetText());
        viewer->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    EXPECT_EQ(title, "Point Database");
    EXPECT_EQ(text, std::string(CCgPoints::GetStatisticsText()));
    EXPECT_NE(text.find('5'), std::string::npos);
}

// ---- bad input ---------------------------------------------------------------------------------

TEST_F(PointBrowser, WithoutAProjectTheBrowserIsEmptyAndItsCommandsDoNothing)
{
    app->SetPointDatabase(nullptr);
    EXPECT_EQ(app->GetMainFrame()->PickPointFromDatabase(), nullptr);
    BrowserDlg* browser = OpenManage();
    EXPECT_EQ(browser->GetGrid().GetRowCount(), 1);
    EXPECT_FALSE(Enabled(browser, BrowserDlg::IdEdit));
    EXPECT_FALSE(Enabled(browser, BrowserDlg::IdDelete));
    // Commands that reach it anyway (a key, a script) change nothing.
    for (UINT id : { BrowserDlg::IdEdit, BrowserDlg::IdDelete, BrowserDlg::IdLocalTransform,
             BrowserDlg::IdRts, BrowserDlg::IdMapView })
        browser->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(boxes.empty());
    app->SetPointDatabase(&db);
    EXPECT_NE(db.FindPoint("1"), nullptr);
}

TEST_F(PointBrowser, CommandsWithoutASelectionAskNothing)
{
    BrowserDlg* browser = OpenManage();
    for (UINT id :
        { BrowserDlg::IdEdit, BrowserDlg::IdDelete, BrowserDlg::IdLocalTransform, BrowserDlg::IdRts })
        browser->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(browser->IsWindowVisible());
    EXPECT_EQ(db.GetCollection()->GetPointMap().GetCount(), 5);
}

TEST_F(PointBrowser, AProjectClosedUnderTheOpenBrowserIsNoLongerRead)
{
    BrowserDlg* browser = OpenManage();
    ASSERT_TRUE(CCgPoints::IsServingGrid(&browser->GetGrid()));
    // The project's points go while the browser is on the screen.
    theLandXmlDocument.SetProjectPoints(nullptr);
    db.AttachCollection(nullptr);
    points.reset();
    EXPECT_FALSE(CCgPoints::IsServingGrid(&browser->GetGrid()));
    browser->GetGrid().Invalidate();
    UiPumpUntilIdle();
    EXPECT_TRUE(browser->GetGrid().GetItemText(1, 0).IsEmpty());
}

// ---- how it looks --------------------------------------------------------------------------

TEST_F(PointBrowser, RendersInBothModesOnEveryScreen)
{
    struct Screen {
        const char* name;
        int layout, width, height;
        bool landscape;
    } screens[] = { { "320x240", 1815, 320, 240, true }, { "240x320", 1814, 240, 320, false },
        { "desktop", 1947, 640, 480, true } };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        app->SetLayout(s.layout);
        app->SetLandscape(s.landscape);
        app->SetEmulatedScreenSize(s.width, s.height);
        {
            BrowserDlg browser(nullptr);
            browser.SetMode(BrowserDlg::ModeManage);
            browser.ShowModeless(1);
            UiPumpUntilIdle();
            SelectRows(&browser, 2, 3);
            EXPECT_EQ(std::string(browser.GetToolButton(BrowserDlg::IdLocalTransform)->GetWindowTextString()),
                s.landscape ? "Local Transform" : "Local Trans");
            // Every page button lies inside the window, below the grid.
            CRect client;
            browser.GetClientRect(&client);
            const CRect gridRect = RectInParent(&browser.GetGrid(), &browser);
            for (UINT id : { BrowserDlg::IdNext, BrowserDlg::IdFind }) {
                const CRect r = RectInParent(browser.GetToolButton(id), &browser);
                EXPECT_GE(r.top, gridRect.bottom) << id;
                EXPECT_LE(r.right, client.right) << id;
            }
            const CRect close = RectInParent(browser.GetButton2(), &browser);
            EXPECT_GT(
                close.left, RectInParent(browser.GetToolButton(BrowserDlg::IdFind), &browser).right - 1);
            EXPECT_LE(close.right, client.right);
            ASSERT_TRUE(UiRenderWindowToPng(browser.GetSafeHwnd(),
                TestOutputPath((std::string("point_browser_manage_") + s.name + ".png").c_str()).c_str()));
            Click(&browser, BrowserDlg::IdNext);
            ASSERT_TRUE(UiRenderWindowToPng(browser.GetSafeHwnd(),
                TestOutputPath((std::string("point_browser_manage_page2_") + s.name + ".png").c_str())
                    .c_str()));
            browser.CloseModeless();
        }
        const std::string pickPng
            = TestOutputPath((std::string("point_browser_pick_") + s.name + ".png").c_str());
        RunSteps({ [&] {
                      auto* picker = ActiveDialog<BrowserDlg>();
                      ASSERT_NE(picker, nullptr);
                      ClickCell(picker->GetGrid(), 2, 1);
                  },
            [&] {
                auto* picker = ActiveDialog<BrowserDlg>();
                ASSERT_NE(picker, nullptr);
                EXPECT_TRUE(UiRenderWindowToPng(picker->GetSafeHwnd(), pickPng.c_str()));
                UiClickCenter(picker->GetButton2()->GetSafeHwnd());
            } });
        app->GetMainFrame()->PickPointFromDatabase();
    }
}

} // namespace kw_point_database_browser_test
using namespace kw_point_database_browser_test;
