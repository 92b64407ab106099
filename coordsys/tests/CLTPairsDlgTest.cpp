// The control pairs dialog: the grid of pairs, adding and editing, the raw
// records at Close and their replay by raw-file processing.
#include "CoordSysDialogFixture.h"

#include "coordsys/CLTPairsDlg.h"
#include "platform/win/ImageList.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "platform/grid/GridCtrl.h"
#include "ui/ToolButton.h"
#include "ui/tests/DialogDriving.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kw_clt_pairs_dlg_test {

class LTPairsDlgTest : public CoordSysDialogFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        CoordSysDialogFixture::SetUp();
        engine = app->GetLTParamDlg();
        engine->Reset();
        engine->SetChanged(0);
        p = &app->GetJobSettings()->localization;
        dialog = app->GetLTPairsDlg();
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
    }

    void TearDown() override
    {
        engine->Reset();
        CoordSysDialogFixture::TearDown();
    }

    void Pair(const char* id, double controlE, double controlN, double controlZ, double sourceE, double sourceN,
        double sourceZ, int use = 4)
    {
        if (controlE != cogo_no_value)
            AddPoint(id, controlE, controlN, controlZ);
        engine->SetPairSource(id, sourceN, sourceE, sourceZ);
        engine->SetPairUse(id, use);
    }

    std::string Cell(int row, int col) const { return std::string(dialog->GetGrid()->GetItemText(row, col)); }
    int Image(int row, int col) const { return dialog->GetGrid()->GetItemImage(row, col); }

    void Type(UINT id, const char* text) { DialogDriving::Type(*dialog, id, text); }

    CLTParamDlg* engine = nullptr;
    CLTPairsDlg* dialog = nullptr;
    LTParameters* p = nullptr;
};

TEST_F(LTPairsDlgTest, TheGridShowsUseResidualsAndInvalidPairs)
{
    // Residuals of +0.0004 and -0.0004 round to zero without a sign.
    Pair("A", 1000.0004, 2000.0, 50.0, 1000.0, 2000.0004, 50.0004, 4);
    Pair("B", 1100.0, 2000.0, 51.0, 1100.0, 2000.0, 51.0, 3);
    Pair("GONE", cogo_no_value, 0, 0, 1200.0, 2100.0, 52.0, 4); // no such project point
    dialog->Open(0, 0, 0, 0);
    ASSERT_EQ(dialog->GetGrid()->GetRowCount(), 4);
    EXPECT_EQ(Cell(0, 0), "Ctrl Pnt");
    EXPECT_EQ(Cell(0, 5), "dH");
    EXPECT_EQ(Cell(1, 0), "A");
    EXPECT_EQ(Cell(1, 3), "0.000"); // dN = +0.0004
    EXPECT_EQ(Cell(1, 4), "0.000"); // dE = -0.0004
    EXPECT_EQ(Cell(1, 5), "0.000");
    EXPECT_EQ(Image(1, 1), CLTPairsDlg::kImageUsed);
    EXPECT_EQ(Image(1, 2), CLTPairsDlg::kImageUsed);
    EXPECT_EQ(Image(2, 1), CLTPairsDlg::kImageUsed);
    EXPECT_EQ(Image(2, 2), CLTPairsDlg::kImageUnused);
    for (int col : { 3, 4, 5 })
        EXPECT_EQ(Cell(3, col), "Invalid");
    EXPECT_EQ(Image(3, 1), CLTPairsDlg::kImageInvalid);
    EXPECT_EQ(Image(3, 2), CLTPairsDlg::kImageInvalid);
    // The three images are drawn, each its own: an empty box, a tick, a
    // cross (their centres: background, green, red).
    CImageList* images = dialog->GetGrid()->GetImageList();
    ASSERT_NE(images, nullptr);
    ASSERT_GT(images->GetImageCount(), CLTPairsDlg::kImageInvalid);
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&screen, 48, 16);
    CBitmap* oldBitmap = memory.SelectObject(&canvas);
    memory.FillSolidRect(0, 0, 48, 16, RGB(255, 255, 255));
    for (int i = 0; i < 3; ++i)
        images->Draw(&memory, CLTPairsDlg::kImageUnused + i, CPoint(16 * i, 0), ILD_NORMAL);
    EXPECT_EQ(memory.GetPixel(3, 3), RGB(96, 96, 96)); // the box's corner
    EXPECT_EQ(memory.GetPixel(8, 8), RGB(255, 255, 255));
    EXPECT_EQ(GetGValue(memory.GetPixel(16 + 9, 7)), 140); // the tick
    EXPECT_EQ(GetRValue(memory.GetPixel(32 + 8, 8)), 200); // the cross
    // A bitmap still selected into a DC cannot be deleted.
    memory.SelectObject(oldBitmap);
    ::ReleaseDC(nullptr, screen.Detach());
    EXPECT_EQ(reinterpret_cast<LTControlPair*>(dialog->GetGrid()->GetItemData(2, 0)), engine->GetPairs()[1].get());
    for (int col = 0; col < 4; ++col)
        EXPECT_GE(dialog->GetGrid()->GetColumnWidth(col), 42);
    // Residuals that show are signed with three decimals.
    p->translation_north = 0.013; // dN 0.0134
    dialog->FillList();
    EXPECT_EQ(Cell(1, 3), "0.013");
    p->translation_north = -0.013; // dN -0.0126
    dialog->FillList();
    EXPECT_EQ(Cell(1, 3), "-0.013");
}

TEST_F(LTPairsDlgTest, AddingAPairChecksItsControlPoint)
{
    AddPoint("CP1", 500.0, 600.0, 10.0);
    AddPoint("CP2", 900.0, 900.0, 10.0);
    Pair("CP2", 900.0, 900.0, 10.0, 900.0, 900.0, 10.0);
    // A measured position handed over: the nearest project point within 50
    // of it is suggested.
    dialog->Open(1, 610.0, 520.0, 9.5);
    EXPECT_EQ(dialog->GetPage(), 2);
    EXPECT_EQ(dialog->GetEditedValue(0), 610.0);
    EXPECT_EQ(dialog->GetEditedValue(1), 520.0);
    EXPECT_EQ(dialog->GetSuggestedId(), CString("CP1"));
    // OK without an ID.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes.boxes[0].text), "The control point must have a valid point ID.");
    EXPECT_EQ(dialog->GetPage(), 2);
    // An ID that is not a project point is emptied without a word.
    Type(CLTPairsDlg::IdPointId, "NOPE");
    CString text;
    dialog->GetDlgItem(CLTPairsDlg::IdPointId)->GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // A point already in a pair.
    Type(CLTPairsDlg::IdPointId, "CP2");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(std::string(boxes.boxes[1].text), "The use of an already selected control point is not permitted.");
    // No more than an ID holds can be typed.
    EXPECT_EQ(static_cast<CEdit*>(dialog->GetDlgItem(CLTPairsDlg::IdPointId))->GetLimitText(), 32u);
    Type(CLTPairsDlg::IdPointId, "CP1");
    Type(CLTPairsDlg::IdElevation, "9.75");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog->GetPage(), 0);
    ASSERT_EQ(engine->GetPairs().size(), 2u);
    const LTControlPair& added = *engine->GetPairs()[1];
    EXPECT_STREQ(added.control_point.id, "CP1");
    EXPECT_EQ(added.source_north, 610.0);
    EXPECT_EQ(added.source_elevation, 9.75);
    EXPECT_EQ(added.use, 4);
    EXPECT_EQ(added.valid, 1);
    EXPECT_EQ(dialog->ArePairsChanged(), 1);
}

TEST_F(LTPairsDlgTest, EditingNeedsARowAndKeepsTheId)
{
    Pair("A", 1000.0, 2000.0, 50.0, 1000.1, 2000.2, 50.3, 4);
    dialog->Open(0, 0, 0, 0);
    dialog->GetGrid()->SetFocusCell(-1, -1);
    dialog->OnEditControl();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes.boxes[0].text),
        "Select a control point row prior to pressing the Edit Control button or double click the desired row to "
        "edit.");
    dialog->GetGrid()->SetFocusCell(1, 0);
    dialog->OnEditControl();
    EXPECT_EQ(dialog->GetPage(), 1);
    EXPECT_FALSE(dialog->GetDlgItem(CLTPairsDlg::IdPointId)->IsWindowEnabled());
    // Vertical only.
    static_cast<CButton*>(dialog->GetDlgItem(CLTPairsDlg::IdHorizontal))->SetCheck(0);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(engine->GetPairs()[0]->use, 2);
    EXPECT_STREQ(engine->GetPairs()[0]->control_point.id, "A");
    // Cancel on the edit page changes nothing.
    dialog->OnEditControl();
    static_cast<CButton*>(dialog->GetDlgItem(CLTPairsDlg::IdVertical))->SetCheck(0);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(dialog->GetPage(), 0);
    EXPECT_EQ(engine->GetPairs()[0]->use, 2);
}

// A pair's local coordinates with more digits than the boxes show: editing
// the pair and clicking through every box without typing, then OK, keeps
// them (US feet to 2 decimals, international feet to 3; a negative
// northing keeps its sign).
TEST_F(LTPairsDlgTest, EditingWithoutTypingKeepsTheLocalCoordinates)
{
    const struct {
        int unit, decimals;
        double north, east, elevation;
    } cases[] = { { CUnitsSettings::kUnitUsFoot, 2, 2000000.1234, 6000000.4567, 100.0049 },
        { CUnitsSettings::kUnitFoot, 3, -1234.56789, 987.65432, -0.00049 } };
    Pair("A", 1000.0, 2000.0, 50.0, 1000.1, 2000.2, 50.3, 4);
    dialog->Open(0, 0, 0, 0);
    for (const auto& c : cases) {
        app->GetUnitsSettings()->SetDistanceUnits(c.unit, 0);
        app->GetUnitsSettings()->SetDistancePrecision(c.decimals, 0);
        engine->SetPairSource("A", c.north, c.east, c.elevation);
        dialog->GetGrid()->SetFocusCell(1, 0);
        dialog->OnEditControl();
        ASSERT_EQ(dialog->GetPage(), 1);
        for (int pass = 0; pass < 2; ++pass)
            for (UINT id : { CLTPairsDlg::IdNorth, CLTPairsDlg::IdEast, CLTPairsDlg::IdElevation })
                Leave(*dialog, id);
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
        const LTControlPair& pair = *engine->GetPairs()[0];
        EXPECT_EQ(pair.source_north, c.north);
        EXPECT_EQ(pair.source_east, c.east);
        EXPECT_EQ(pair.source_elevation, c.elevation);
    }
}

TEST_F(LTPairsDlgTest, CloseRecordsEveryMeasuredPairValidOrNot)
{
    Pair("A", 1000.0, 2000.0, 50.0, 1000.1, 2000.2, 50.3, 4);
    Pair("B", 1100.0, 2050.0, 51.0, 1100.1, 2050.2, 51.3, 4);
    dialog->Open(0, 0, 0, 0);
    // Closing without a stored edit writes nothing and warns of nothing.
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(boxes.boxes.empty());

    dialog->ShowModeless(1);
    dialog->Open(0, 0, 0, 0);
    dialog->GetGrid()->SetFocusCell(2, 0);
    dialog->OnEditControl();
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    // B's control point is deleted while the dialog is open.
    database->RemovePoint("B");
    dialog->OnCalculate();
    EXPECT_EQ(Cell(2, 3), "Invalid");
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(boxes.boxes.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text.c_str()); // the parameters were calculated
    EXPECT_EQ(Written(),
        (std::vector<std::string> {
            "--Calibration Points",
            "CT,PNA,DM4,RH0.000,RV0.000",
            "RP,PNA,N 2000.2000,E 1000.1000,EL50.3000,--",
            "CT,PNB,DM4,RH0.000,RV0.000",
            "RP,PNB,N 2050.2000,E 1100.1000,EL51.3000,--",
        }));
    EXPECT_EQ(dialog->ArePairsChanged(), 0);
    EXPECT_TRUE(engine->IsWindowVisible());
}

TEST_F(LTPairsDlgTest, CloseWithoutASolutionWarnsAndStillRecords)
{
    AddPoint("A", 1000.0, 2000.0, 50.0);
    dialog->Open(1, 2000.2, 1000.1, 50.3);
    Type(CLTPairsDlg::IdPointId, "A");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.boxes[0].text.c_str();
    EXPECT_EQ(std::string(boxes.boxes[0].text), "Local transformation parameters have not been calculated.");
    EXPECT_EQ(Written().size(), 3u);
}

TEST_F(LTPairsDlgTest, ReplayedPairsRebuildTheSameParameters)
{
    // Four pairs turned by 0.01 degrees, shifted and scaled, and one whose
    // point will be gone: the replay must bring that one back invalid.
    const double source[4][3] = {
        { 1000.0, 2000.0, 50.0 }, { 1200.0, 2000.0, 51.0 }, { 1200.0, 2300.0, 52.0 }, { 1000.0, 2300.0, 49.0 }
    };
    const char* ids[4] = { "P1", "P2", "P3", "P4" };
    for (int i = 0; i < 4; ++i) {
        const double e = source[i][0] * 1.00002 + 10.0 + 0.0001 * source[i][1];
        const double n = source[i][1] * 1.00002 - 20.0 - 0.0001 * source[i][0];
        Pair(ids[i], e, n, source[i][2] + 0.3 + 0.0002 * i, source[i][0], source[i][1], source[i][2]);
    }
    Pair("LOST", 900.0, 1900.0, 40.0, 905.0, 1905.0, 40.5);
    dialog->Open(0, 0, 0, 0);
    dialog->GetGrid()->SetFocusCell(1, 0);
    dialog->OnEditControl();
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    database->RemovePoint("LOST");
    dialog->OnCalculate();
    const LTParameters solved = *p;
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0); // the pairs' records
    engine->SendMessage(WM_COMMAND, IDCANCEL, 0); // the parameter records
    // Everything forgotten, then rebuilt from the raw file.
    engine->Reset();
    EXPECT_TRUE(engine->GetPairs().empty());
    ASSERT_TRUE(app->GetRawFile()->Process(3, CString(), 1));
    ASSERT_EQ(engine->GetPairs().size(), 5u);
    engine->RecomputeResiduals();
    EXPECT_EQ(engine->GetPairs()[4]->valid, 0);
    EXPECT_STREQ(engine->GetPairs()[4]->control_point.id, "LOST");
    engine->SolveParameters(0, 0);
    const double tolerance[9] = { 1e-4, 1e-4, 1e-4, 1e-4, 1e-8, 1e-9, 1e-4, 1e-5, 1e-5 };
    const double* before = &solved.origin_east;
    const double* after = &p->origin_east;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(after[i], before[i], tolerance[i]) << i;
}

// The least-squares similarity and plane of a set of pairs, solved here in
// closed form (about the sources' centroid, where the normal equations
// separate), independently of the dialog's iterative solver.
struct ReferenceFit {
    double sourceE = 0, sourceN = 0, controlE = 0, controlN = 0; // centroids
    double a = 0, b = 0; // scale times cosine and sine of the turn
    double c = 0, slopeE = 0, slopeN = 0; // the height plane about the centroid

    struct Pair {
        double sourceE, sourceN, sourceZ, controlE, controlN, controlZ;
    };

    explicit ReferenceFit(const std::vector<Pair>& pairs)
    {
        const double n = static_cast<double>(pairs.size());
        for (const Pair& p : pairs) {
            sourceE += p.sourceE / n;
            sourceN += p.sourceN / n;
            controlE += p.controlE / n;
            controlN += p.controlN / n;
        }
        double ss = 0, sa = 0, sb = 0, xx = 0, xy = 0, yy = 0, xv = 0, yv = 0;
        for (const Pair& p : pairs) {
            const double x = p.sourceE - sourceE, y = p.sourceN - sourceN;
            const double u = p.controlE - controlE, w = p.controlN - controlN;
            const double v = p.controlZ - p.sourceZ;
            ss += x * x + y * y;
            sa += x * u + y * w;
            sb += x * w - y * u;
            c += v / n;
            xx += x * x;
            xy += x * y;
            yy += y * y;
            xv += x * v;
            yv += y * v;
        }
        a = sa / ss;
        b = sb / ss;
        const double det = xx * yy - xy * xy;
        slopeE = (xv * yy - yv * xy) / det;
        slopeN = (yv * xx - xv * xy) / det;
    }

    void Apply(double e, double n, double z, double out[3]) const
    {
        const double x = e - sourceE, y = n - sourceN;
        out[0] = controlE + a * x - b * y;
        out[1] = controlN + b * x + a * y;
        out[2] = z + c + slopeE * x + slopeN * y;
    }
};

// Five pairs measured by GNSS on UTM coordinates, fitted onto a local grid
// turned by 1.23 degrees, scaled and tilted, with millimetres of noise: the
// project reopened from its raw file transforms every position as the
// least-squares fit of the five pairs does, to a tenth of a millimetre, a
// kilometre away too.
TEST_F(LTPairsDlgTest, AReopenedProjectTransformsAsTheFitOfItsPairs)
{
    const double turn = 1.2345678 * 3.14159265358979323846 / 180.0;
    const double scale = 0.99987654321;
    const double sources[5][3] = { { 601234.5678, 5339876.5432, 412.345 }, { 601734.1234, 5339901.9876, 418.901 },
        { 601702.4321, 5340388.2468, 431.234 }, { 601198.8642, 5340412.1357, 425.678 },
        { 601466.2222, 5340144.7777, 420.111 } };
    const double noise[5][3] = { { 0.004, -0.003, 0.006 }, { -0.002, 0.005, -0.004 }, { 0.003, 0.001, -0.007 },
        { -0.005, -0.002, 0.003 }, { 0.001, -0.001, 0.002 } };
    const char* ids[5] = { "C1", "C2", "C3", "C4", "C5" };
    std::vector<ReferenceFit::Pair> fitPairs;
    for (int i = 0; i < 5; ++i) {
        const double x = sources[i][0] - 601400.0, y = sources[i][1] - 5340100.0;
        ReferenceFit::Pair pair { sources[i][0], sources[i][1], sources[i][2],
            1500.0 + scale * (std::cos(turn) * x + std::sin(turn) * y) + noise[i][0],
            2500.0 + scale * (-std::sin(turn) * x + std::cos(turn) * y) + noise[i][1],
            sources[i][2] - 45.678 + 3.7e-5 * x - 2.9e-5 * y + noise[i][2] };
        fitPairs.push_back(pair);
        AddPoint(ids[i], pair.controlE, pair.controlN, pair.controlZ);
        // As the GPS measurement hands a measured position to the dialog.
        dialog->Open(1, pair.sourceN, pair.sourceE, pair.sourceZ);
        Type(CLTPairsDlg::IdPointId, ids[i]);
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    }
    ASSERT_EQ(engine->GetPairs().size(), 5u);
    UiClickCenter(dialog->GetDlgItem(CLTPairsDlg::IdCalculate)->GetSafeHwnd());
    UiPumpUntilIdle();
    Close(*dialog); // the pairs' records
    Close(*engine); // the parameters' records
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text.c_str();

    // The next day: everything forgotten, the project opened again.
    engine->Reset();
    *p = LTParameters {};
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 1));
    ASSERT_EQ(engine->GetPairs().size(), 5u);

    const ReferenceFit fit(fitPairs);
    const double positions[][3] = { { 601234.5678, 5339876.5432, 412.345 }, { 601702.4321, 5340388.2468, 431.234 },
        { 601466.2222, 5340144.7777, 420.111 }, { 602466.0, 5340144.0, 420.0 }, { 601466.0, 5341144.0, 420.0 },
        { 600700.0, 5339400.0, 400.0 } };
    for (const auto& at : positions) {
        double expected[3];
        fit.Apply(at[0], at[1], at[2], expected);
        double e = at[0], n = at[1], z = at[2];
        engine->Transform(&e, &n, &z, nullptr, nullptr, nullptr);
        EXPECT_NEAR(e, expected[0], 1e-4) << at[0] << " " << at[1];
        EXPECT_NEAR(n, expected[1], 1e-4) << at[0] << " " << at[1];
        EXPECT_NEAR(z, expected[2], 1e-4) << at[0] << " " << at[1];
    }
}

TEST_F(LTPairsDlgTest, APickedPointBecomesTheLocalCoordinates)
{
    CCgPoint* picked = AddPoint("GPS7", 321.5, 654.25, 12.125);
    dialog->Open(0, 0, 0, 0);
    dialog->OnAddControl();
    // Without a map to pick from the dialog stays.
    dialog->OnSelectPoint();
    EXPECT_TRUE(dialog->IsWindowVisible());
    // The chooser's answer: cancelled, then a point.
    dialog->HideModeless();
    CLTPairsDlg::OnPointPicked(0, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetEditedValue(0), cogo_no_value);
    CLTPairsDlg::OnPointPicked(2382, picked);
    EXPECT_EQ(dialog->GetEditedValue(0), 654.25);
    EXPECT_EQ(dialog->GetEditedValue(1), 321.5);
    EXPECT_EQ(dialog->GetEditedValue(2), 12.125);
    EXPECT_EQ(dialog->GetPage(), 2);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(engine->GetPairs().empty()); // the new pair went with Cancel
}

TEST_F(LTPairsDlgTest, FiveHundredPairsFill)
{
    for (int i = 0; i < 500; ++i) {
        const std::string id = "P" + std::to_string(i);
        Pair(id.c_str(), 1000.0 + i, 2000.0 + (i % 7), 50.0, 1000.0 + i, 2000.0 + (i % 7), 50.0, i % 2 ? 3 : 4);
    }
    dialog->Open(0, 0, 0, 0);
    EXPECT_EQ(dialog->GetGrid()->GetRowCount(), 501);
    EXPECT_EQ(Cell(500, 0), "P499");
}

TEST_F(LTPairsDlgTest, WritesPicturesOfEachScreen)
{
    Pair("CP1", 1000.0, 2000.0, 50.0, 1000.012, 2000.021, 50.03, 4);
    Pair("CP2", 1100.0, 2000.0, 51.0, 1100.003, 1999.991, 51.0, 3);
    Pair("CP3", cogo_no_value, 0, 0, 1200.0, 2100.0, 52.0, 4);
    ForEachScreen("coordsys_ltpairs", [&](const std::string& file) {
        dialog->HideModeless();
        dialog->ShowModeless(1);
        dialog->Open(0, 0, 0, 0);
        UiPumpUntilIdle();
        EXPECT_TRUE(Render(*dialog, file));
        EXPECT_FALSE(dialog->GetButton1()->IsWindowVisible()); // the list page has Close only
        dialog->GetGrid()->SetFocusCell(1, 0);
        dialog->OnEditControl();
        UiPumpUntilIdle();
        EXPECT_TRUE(Render(*dialog, file.substr(0, file.size() - 4) + "_edit.png"));
        CRect box, client;
        dialog->GetDlgItem(CLTPairsDlg::IdElevation)->GetWindowRect(&box);
        dialog->ScreenToClient(&box);
        dialog->GetClientRect(&client);
        EXPECT_LE(box.right, client.right);
        EXPECT_LE(box.bottom, client.bottom - 32);
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

} // namespace kw_clt_pairs_dlg_test
using namespace kw_clt_pairs_dlg_test;
