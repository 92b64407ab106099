// The Volume Calculation dialog and the surface area tool bar, driven as a
// surveyor does: the surface lists, the datum box, Calculate with its report
// and history entry, and an area picked on the map. Two flat 10 x 10 squares,
// "Top" at 5 and "Base" at 1, make every volume easy to work by hand.
#include "records/tests/FigureToolsFixture.h"

#include "platform/base/tests/FileFaults.h"
#include "platform/base/tests/TestOutputPath.h"
#include "ui/tests/DialogDriving.h"

#include "foundation/UnitsSettings.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "records/CFigureDatabase.h"
#include "shell/ReportViewerDlg.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceAreaToolbar.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kw_volume_calc_dlg_test {

// Shared fixture for the dialog tests. A test loads surfaces through a LandXML file, opens the
// dialog, works its controls with window messages, and checks the report text, the history file
// and the boxes shown. The engine's registry and options are globals, so both SetUp and TearDown
// reset them; otherwise surfaces of one test would still be registered in the next.
class VolumeCalcDlgTest : public FigureToolsFixture, public DialogDriving {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        MakeMapView();
        ResetVolumeLibrary();
        // Expected strings in the tests are formatted through this same settings object, so they
        // follow whatever unit and precision is set here. A test that needs another unit sets it
        // after this point.
        app->GetUnitsSettings()->SetDistanceUnits(1, 0);
        app->GetUnitsSettings()->SetDistancePrecision(3, 0);
    }
    void TearDown() override
    {
        // The document is a global that outlives the test, so its project points are detached and
        // its display rebuilt while the application of the base fixture still exists. The base
        // TearDown therefore comes last.
        theLandXmlDocument.SetProjectPoints(nullptr);
        theLandXmlDocument.BuildDisplay(false);
        theSurfaceManager.RemoveAll();
        ResetVolumeLibrary();
        FigureToolsFixture::TearDown();
    }
    // Puts the engine's global state back to its starting values: registered surfaces, messages,
    // state, options and settings. It does not touch the document or the surface manager, so a
    // caller that also wants those emptied clears them itself, as ForgetSurfaces does.
    static void ResetVolumeLibrary()
    {
        surf_registry_reset();
        lf_msg_free();
        lf_state = lf_engine_state();
        lf_opt = lf_options {};
        lf_settings_reset();
    }

    // One flat 10 x 10 surface as LandXML text. A point is written north, east, elevation. The two
    // faces share the diagonal from point 1 to point 3 and cover 50 each, so the plan area is 100
    // and a volume is 100 times the height difference: z = 5 against a datum of 2 gives 300.
    static std::string Square(const char* name, double z)
    {
        std::ostringstream s;
        s << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>"
          << "<P id=\"1\">0 0 " << z << "</P><P id=\"2\">0 10 " << z << "</P><P id=\"3\">10 10 " << z
          << "</P><P id=\"4\">10 0 " << z << "</P></Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces>"
          << "</Definition></Surface>";
        return s.str();
    }
    // Reads the named squares into the document and loads them into the
    // library, as turning on their contours in the Surface Manager does.
    void LoadSurfaces(const std::vector<std::pair<const char*, double>>& squares, const char* setName = "Site",
        const char* file = "surfaces.xml")
    {
        std::string content;
        for (const auto& [name, z] : squares)
            content += Square(name, z);
        std::vector<const char*> names;
        for (const auto& square : squares)
            names.push_back(square.first);
        // The names passed to LoadSet are the caller's own pointers, not copies, so they have to
        // stay valid until it returns; string literals do.
        LoadSet(setName, content, names, file);
    }
    // Reads a file of one surface set and shows the surfaces named.
    void LoadSet(const char* setName, const std::string& content, const std::vector<const char*>& names,
        const char* file = "surfaces.xml")
    {
        const std::string xml
            = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"" + std::string(setName) + "\">" + content
            + "</Surfaces></LandXML>";
        const std::string path = PathOf(file);
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the reader opens the file.
        std::ofstream(path) << xml;
        CLandXmlReader reader;
        // A failing ASSERT in this helper leaves the helper but not the test that called it. A
        // test that goes on to use a surface pointer has to check it for null itself.
        ASSERT_EQ(reader.ReadFile(CString(path.c_str()), &theLandXmlDocument), 1) << reader.GetErrorText();
        // The cast gives null both when no collection has this name and when the one found is of
        // another type; the next check covers the two cases.
        auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find(setName));
        ASSERT_NE(set, nullptr);
        for (const char* name : names) {
            CSurface* surface = set->GetSurfaceMap().Find(name);
            ASSERT_NE(surface, nullptr);
            surface->SetMode(CSurface::kModeContours, true);
            ASSERT_EQ(surface->UpdateDisplay(0), 1) << name;
        }
    }
    // Looks the surface up by the name in the file, not by its library name, which can differ when
    // two sets hold names the library takes for one. The default set name matches the default of
    // LoadSurfaces. The result is null when the set is not there.
    CSurface* SurfaceNamed(const char* name, const char* setName = "Site")
    {
        auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find(setName));
        return set != nullptr ? set->GetSurfaceMap().Find(name) : nullptr;
    }
    // Drops every surface read and starts the library again.
    void ForgetSurfaces()
    {
        CSurfaces::RemoveLandXmlSurfaces(theLandXmlDocument.GetSurfaceCollection());
        theSurfaceManager.RemoveAll();
        ResetVolumeLibrary();
        // Boxes of earlier rounds are dropped too, so a count taken after the next load covers
        // that load alone.
        boxes.clear();
    }

    // The dialog, shown from the Surface Manager.
    CVolumeCalcDlg* Open()
    {
        CVolumeCalcDlg* dialog = app->GetVolumeCalcDlg();
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
        // The lists are filled by an explicit call after the dialog is up, so they show the
        // surfaces loaded just before, also when a test opens the dialog again in a loop.
        dialog->RefreshSurfaces();
        UiPumpUntilIdle();
        return dialog;
    }
    // The id must be that of a combo box on the dialog: the cast is unchecked and a missing
    // control would be dereferenced.
    static CComboBox& List(CVolumeCalcDlg* dialog, UINT id) { return *static_cast<CComboBox*>(dialog->GetDlgItem(id)); }
    static void Choose(CVolumeCalcDlg* dialog, UINT id, const char* text)
    {
        CComboBox& list = List(dialog, id);
        // SelectString searches the whole list when started at -1 and takes the first item that
        // begins with the text, ignoring case. It suits lists whose names do not start alike; for
        // others ChooseSurface compares pointers.
        list.SelectString(-1, text);
        // Setting a selection from code sends no CBN_SELCHANGE, so the notice is sent by hand;
        // without it the dialog would not learn of the new choice.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    // Picks the list's item of that surface, as a tap on it does.
    static void ChooseSurface(CVolumeCalcDlg* dialog, UINT id, const CSurface* surface)
    {
        CComboBox& list = List(dialog, id);
        // Items are matched by the surface pointer kept as item data, because two rows may carry
        // the same name, such as "EG" from two sets. If the surface is not in the list the old
        // selection stays, and the notice below is still sent.
        for (int i = 0; i < list.GetCount(); ++i)
            if (reinterpret_cast<const CSurface*>(list.GetItemData(i)) == surface)
                list.SetCurSel(i);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    static std::string Text(CWnd* dialog, UINT id)
    {
        CString text;
        dialog->GetDlgItem(id)->GetWindowText(text);
        return std::string(text);
    }
    // Presses a button as a user could: a missing or disabled control gives false and no message
    // goes out. The check matters because a command sent straight to the dialog would reach its
    // handler even with the button greyed. Callers wrap the call in ASSERT_TRUE where the press
    // must succeed.
    static bool Click(CWnd& parent, UINT id)
    {
        // Pending work is let through first, so the enabled state read below is the current one.
        UiPumpUntilIdle();
        CWnd* control = parent.GetDlgItem(id);
        if (control == nullptr || !control->IsWindowEnabled())
            return false;
        if (id == CVolumeCalcDlg::IdConstrain || id == CVolumeCalcDlg::IdDatumRadio
            || id == CVolumeCalcDlg::IdSurfaceRadio) {
            // An auto button takes its new state before it notifies.
            auto* button = static_cast<CButton*>(control);
            // The box is flipped, so a second press unticks it. For a radio button,
            // CheckRadioButton clears the range from IdSurfaceRadio to IdDatumRadio and sets the
            // one pressed, which needs those two ids to stay in that order.
            if (id == CVolumeCalcDlg::IdConstrain)
                button->SetCheck(button->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            else
                static_cast<CDialog&>(parent).CheckRadioButton(
                    CVolumeCalcDlg::IdSurfaceRadio, CVolumeCalcDlg::IdDatumRadio, id);
        }
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
        UiPumpUntilIdle();
        return true;
    }
    // Calculate, closing the report viewer it opens; the viewer's text.
    std::string Calculate(CVolumeCalcDlg* dialog)
    {
        std::string shown;
        // Queued before the command is sent, so it is already waiting when the viewer comes up
        // inside the handler. If Calculate is refused no viewer is active, the action does nothing
        // and the result is an empty string, which the refusal tests check for.
        UiQueueIdleAction([&shown] {
            if (auto* viewer = ActiveDialog<CReportViewerDlg>()) {
                shown = std::string(viewer->GetText());
                viewer->SendMessage(WM_COMMAND, IDCANCEL, 0);
            }
        });
        // The command goes directly to the dialog, without the enabled check that Click makes. The
        // pump after it lets the queued action run while the string it refers to is still alive.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        UiPumpUntilIdle();
        return shown;
    }
    void TypeDatum(CVolumeCalcDlg* dialog, const char* text)
    {
        Type(dialog, CVolumeCalcDlg::IdDatum, text);
        UiPumpUntilIdle();
    }
    std::string History()
    {
        // Read in binary so the \r\n line ends compare exactly. A file that does not exist yet
        // reads as an empty string, which tests take as nothing recorded.
        std::ifstream in(PathOf("CogoCalcs.txt"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    CSurfaceAreaToolbar* Bar() { return static_cast<CSurfaceAreaToolbar*>(Frame()->GetBar(CMainFrame::BarSurfaceArea)); }
    CMainFrame* Frame() { return app->GetMainFrame(); }

    // A figure of nodes linked in order (east, north, node type); the pick
    // hands over one node from its middle.
    struct PickedFigure {
        // The nodes point at one another inside this vector, so it must not grow or be copied once
        // linked: the links would still lead to the old elements.
        std::vector<FigureNode> nodes;
        FigureNode* Middle() { return &nodes[nodes.size() / 2]; }
    };
    static PickedFigure Figure(const std::vector<std::tuple<double, double, int16_t>>& corners)
    {
        PickedFigure figure;
        // Sized once before any link is made, so the addresses taken below stay good. Returning
        // the figure moves or elides the vector, which keeps the same storage.
        figure.nodes.resize(corners.size());
        for (size_t i = 0; i < corners.size(); ++i) {
            FigureNode& node = figure.nodes[i];
            node = FigureNode {};
            cogo_point_init(&node.point);
            node.point.east = std::get<0>(corners[i]);
            node.point.north = std::get<1>(corners[i]);
            node.point.elevation = 0;
            // The tests use type 0 for a plain corner; nodes of type 1 and 3 are the ones expected
            // to be dropped as arcs.
            node.node_type = std::get<2>(corners[i]);
            // The null pointers at the two ends mark the first and last node. A receiver handed a
            // middle node has to walk back to the start before it can read the figure in order.
            node.previous = i > 0 ? &figure.nodes[i - 1] : nullptr;
            node.next = i + 1 < corners.size() ? &figure.nodes[i + 1] : nullptr;
        }
        return figure;
    }
    // Hands the node straight to the tool bar's notice handler, so no tap position or hit test on
    // the map takes part.
    void Pick(PickedFigure& figure) { Bar()->OnNotify(CMainFrame::PickNoticeCode, figure.Middle(), 0, 0); }
    int DrawnLines() { return CountInWorkarea("constructionlines/1", "geometry"); }
};

TEST_F(VolumeCalcDlgTest, DatumVolumeIsReportedAndKeptInTheHistoryEachTime)
{
    LoadSurfaces({ { "Top", 5.0 } });
    CVolumeCalcDlg* dialog = Open();
    EXPECT_EQ(Items(List(dialog, CVolumeCalcDlg::IdCalculated)), std::vector<std::string> { "Top" });
    // One surface: only a datum can be the reference.
    EXPECT_FALSE(dialog->GetDlgItem(CVolumeCalcDlg::IdSurfaceRadio)->IsWindowEnabled());
    EXPECT_EQ(dialog->IsDlgButtonChecked(CVolumeCalcDlg::IdDatumRadio), BST_CHECKED);
    TypeDatum(dialog, "2");
    EXPECT_DOUBLE_EQ(dialog->GetDatum(), 2.0);

    // 10 x 10 at 3 above the datum: 300 in, none out.
    const std::string report = Calculate(dialog);
    // The expected text is built with the program's own formatter, so it fixes the labels, their
    // order and the values but not a number format. The labels are padded to 20 characters to line
    // the values up. Thickness is net volume over plan area, 300 / 100 = 3.
    CUnitsSettings* units = app->GetUnitsSettings();
    const std::string expected = std::string("Calculated Surface: Top\r\n") + "Datum:              "
        + std::string(units->FormatDistance(2.0, 0, 0, 0, -1)) + "\r\n" + "Positive Volume:    "
        + std::string(units->FormatVolume(300.0, 0, 0)) + "\r\n" + "Negative Volume:    "
        + std::string(units->FormatVolume(0.0, 0, 0)) + "\r\n" + "Net Volume:         "
        + std::string(units->FormatVolume(300.0, 0, 0)) + "\r\n" + "Average Thickness:  "
        + std::string(units->FormatDistance(3.0, 0, 0, 0, -1)) + "\r\n" + "Plan Area:          "
        + std::string(units->FormatArea(100.0, 0, 0)) + "\r\n";
    EXPECT_EQ(report, expected);
    EXPECT_TRUE(dialog->IsWindowVisible());
    Calculate(dialog);
    // Each run appends an entry, also when it repeats the one before. The heading line is in the
    // history only; the viewer's text begins with the calculated surface.
    EXPECT_EQ(History(), "Volume Calculation\r\n" + expected + "Volume Calculation\r\n" + expected);
}

TEST_F(VolumeCalcDlgTest, TheReferenceListLeavesOutTheCalculatedSurface)
{
    LoadSurfaces({ { "Top", 5.0 }, { "Base", 1.0 } });
    // The current surface is set before the dialog opens, as it is what the calculated list comes
    // up with.
    app->SetCurrentSurface(SurfaceNamed("Top"));
    CVolumeCalcDlg* dialog = Open();
    EXPECT_EQ(Text(dialog, CVolumeCalcDlg::IdCalculated), "Top");
    EXPECT_EQ(Items(List(dialog, CVolumeCalcDlg::IdReference)), std::vector<std::string> { "Base" });
    // With two surfaces loaded the dialog still starts on the datum, so the reference list is
    // already filled but disabled until its radio button is pressed.
    EXPECT_FALSE(dialog->GetDlgItem(CVolumeCalcDlg::IdReference)->IsWindowEnabled());
    ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdSurfaceRadio));
    EXPECT_TRUE(dialog->GetDlgItem(CVolumeCalcDlg::IdReference)->IsWindowEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(CVolumeCalcDlg::IdDatum)->IsWindowEnabled());

    // Top over Base: 4 deep over 100.
    std::string report = Calculate(dialog);
    EXPECT_NE(report.find("Reference Surface:  Base\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Positive Volume:    " + std::string(app->GetUnitsSettings()->FormatVolume(400.0, 0, 0))),
        std::string::npos)
        << report;
    EXPECT_EQ(report.find("Datum:"), std::string::npos);

    // Swapping the calculated surface rebuilds the reference list without it, and the one left is
    // selected with no further choice. Base under Top is (1 - 5) x 100 = -400, reported with its
    // sign as the negative volume.
    Choose(dialog, CVolumeCalcDlg::IdCalculated, "Base");
    EXPECT_EQ(Items(List(dialog, CVolumeCalcDlg::IdReference)), std::vector<std::string> { "Top" });
    EXPECT_EQ(List(dialog, CVolumeCalcDlg::IdReference).GetCurSel(), 0);
    report = Calculate(dialog);
    EXPECT_NE(report.find("Negative Volume:    " + std::string(app->GetUnitsSettings()->FormatVolume(-400.0, 0, 0))),
        std::string::npos)
        << report;

    // Close makes the calculated surface the active one.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    UiPumpUntilIdle();
    EXPECT_EQ(app->GetCurrentSurface(), SurfaceNamed("Base"));
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(VolumeCalcDlgTest, SurfacesOfOneLibraryNameEachKeepTheirOwnVolumes)
{
    // The library knows a name in any case, without its dots and blanks:
    // each pair would be one library surface.
    struct Case {
        const char* first;
        const char* second;
    };
    const Case cases[] = { { "EG", "EG" }, { "eg", "EG" }, { "EG 1", "EG1" }, { "E.G", "EG" } };
    CUnitsSettings* units = app->GetUnitsSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        ForgetSurfaces();
        // Two design files, each its own set: 8 and 16 above the datum.
        LoadSurfaces({ { c.first, 8.0 } }, "Design A", "a.xml");
        LoadSurfaces({ { c.second, 16.0 } }, "Design B", "b.xml");
        CSurface* first = SurfaceNamed(c.first, "Design A");
        CSurface* second = SurfaceNamed(c.second, "Design B");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Compared without case, because two names that differ in case alone would be one surface
        // to the library.
        EXPECT_NE(first->GetLibraryName().CompareNoCase(second->GetLibraryName()), 0);
        // The file's surface kept apart under a name of its own says so.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(std::string(c.second) + " (Design B): " + std::string(second->GetLibraryName())),
            std::string::npos)
            << boxes[0];

        CVolumeCalcDlg* dialog = Open();
        ASSERT_EQ(List(dialog, CVolumeCalcDlg::IdCalculated).GetCount(), 2);
        // The round before leaves the dialog comparing two surfaces, so the datum is chosen
        // explicitly here instead of counting on the dialog's starting state.
        ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdDatumRadio));
        TypeDatum(dialog, "0");
        for (const auto& [surface, volume] : { std::pair { first, 800.0 }, std::pair { second, 1600.0 } }) {
            ChooseSurface(dialog, CVolumeCalcDlg::IdCalculated, surface);
            const std::string report = Calculate(dialog);
            EXPECT_NE(report.find("Positive Volume:    " + std::string(units->FormatVolume(volume, 0, 0))),
                std::string::npos)
                << report;
        }
        // The two are two surfaces to compare: 8 apart over 100.
        ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdSurfaceRadio));
        // The loop above ended with the second surface as the calculated one, so this measures 16
        // over 8: 8 x 100 = 800, positive.
        ChooseSurface(dialog, CVolumeCalcDlg::IdReference, first);
        const std::string report = Calculate(dialog);
        EXPECT_NE(report.find("Positive Volume:    " + std::string(units->FormatVolume(800.0, 0, 0))),
            std::string::npos)
            << report;
        for (const std::string& box : boxes)
            EXPECT_EQ(box.find("same surface"), std::string::npos) << box;
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        UiPumpUntilIdle();
    }
}

TEST_F(VolumeCalcDlgTest, ADesignMeetingTheGroundGivesOnePlanAreaAndThicknessAtEveryOrigin)
{
    // A ground with relief on a lattice of 2.5 m, and a design that is the
    // ground but for a pad lifted 1.25 m over the lattice's middle, tying
    // into the ground in the cells round it. Where the two meet they share
    // their faces: the difference is linear on each face, so its integral
    // is each face's area times its corners' mean lift.
    constexpr int kCells = 12;
    constexpr double kStep = 2.5, kLift = 1.25;
    // Raises 5 x 5 lattice points, columns and rows 4 to 8. The outline, at 0 and 12, stays on the
    // ground.
    auto lifted = [](int c, int r) { return c >= 4 && c <= 8 && r >= 4 && r <= 8; };
    auto ground = [](double x, double y) {
        return 100 + 0.05 * x + 0.03 * y + 1.5 * std::sin(x / 13) * std::cos(y / 17);
    };
    double exactArea = 0, exactVolume = 0;
    std::vector<std::array<int, 3>> faces;
    // Numbers the points row by row, 13 to a row, and is undone below with % and /: column 1 of
    // row 2 is 27, and 27 % 13 = 1, 27 / 13 = 2. The file's ids start at 1, hence the + 1 where
    // they are written.
    auto id = [](int c, int r) { return r * (kCells + 1) + c; };
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            faces.push_back({ id(c, r), id(c + 1, r), id(c + 1, r + 1) });
            faces.push_back({ id(c, r), id(c + 1, r + 1), id(c, r + 1) });
        }
    // The lattice's inner points shaken, as a survey's lie.
    auto place = [](int c, int r) {
        // Points on the outline are not moved, so the plan stays a 30 x 30 square. Inner points
        // move by at most 0.3 x 2.5 = 0.75 along each axis.
        const bool inner = c > 0 && r > 0 && c < kCells && r < kCells;
        return std::pair { c * kStep + (inner ? 0.3 * kStep * std::sin(7.1 * c + 3.3 * r) : 0.0),
            r * kStep + (inner ? 0.3 * kStep * std::cos(5.7 * c - 2.9 * r) : 0.0) };
    };
    for (const auto& f : faces) {
        int raised = 0;
        for (int k : f)
            raised += lifted(k % (kCells + 1), k / (kCells + 1)) ? 1 : 0;
        // Faces with no raised corner are the same in both surfaces, so they add neither volume
        // nor area: the expected plan area covers just the faces where the surfaces differ. On the
        // others the mean lift is 1.25 x raised / 3, so a face of area 3 with one raised corner
        // adds 1.25 and with three adds 3.75.
        if (raised > 0) {
            const auto [ax, ay] = place(f[0] % (kCells + 1), f[0] / (kCells + 1));
            const auto [bx, by] = place(f[1] % (kCells + 1), f[1] / (kCells + 1));
            const auto [cx, cy] = place(f[2] % (kCells + 1), f[2] / (kCells + 1));
            // Worked out from the lattice's small coordinates, before an origin is added. The same
            // exact values therefore serve each origin, and the large coordinates cost them no
            // digits.
            const double area = std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
            exactArea += area;
            exactVolume += area * kLift * raised / 3;
        }
    }
    const struct {
        double east, north;
    } origins[] = { { 1250, 2500 }, { 512345.5, 6400012.25 }, { 10000000, 10000000 } };
    CUnitsSettings* units = app->GetUnitsSettings();
    for (const auto& origin : origins) {
        SCOPED_TRACE(origin.east);
        ForgetSurfaces();
        std::ostringstream xml;
        // Seventeen significant digits bring a double back unchanged from text, so the coordinates
        // the reader gets are the ones written, at ten million as well.
        xml.precision(17);
        for (const char* name : { "Ground", "Design" }) {
            xml << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>";
            for (int r = 0; r <= kCells; ++r)
                for (int c = 0; c <= kCells; ++c) {
                    const auto [x, y] = place(c, r);
                    const double z = ground(x, y) + (std::string(name) == "Design" && lifted(c, r) ? kLift : 0.0);
                    // North goes first, as in Square, so the origin's north is added to y and its
                    // east to x. Both surfaces write the same points and faces and differ in z
                    // alone.
                    xml << "<P id=\"" << id(c, r) + 1 << "\">" << origin.north + y << " " << origin.east + x << " "
                        << z << "</P>";
                }
            xml << "</Pnts><Faces>";
            for (const auto& f : faces)
                xml << "<F>" << f[0] + 1 << " " << f[1] + 1 << " " << f[2] + 1 << "</F>";
            xml << "</Faces></Definition></Surface>";
        }
        LoadSet("Site", xml.str(), { "Ground", "Design" });
        CVolumeCalcDlg* dialog = Open();
        ChooseSurface(dialog, CVolumeCalcDlg::IdCalculated, SurfaceNamed("Design"));
        ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdSurfaceRadio));
        ChooseSurface(dialog, CVolumeCalcDlg::IdReference, SurfaceNamed("Ground"));
        // The thickness is volume over the area of the differing faces, not over the whole square,
        // so counting coincident faces would change both of the last two lines. The comparison is
        // of formatted text and is as fine as the decimals shown.
        const std::string expected = std::string("Calculated Surface: Design\r\n") + "Reference Surface:  Ground\r\n"
            + "Positive Volume:    " + std::string(units->FormatVolume(exactVolume, 0, 0)) + "\r\n"
            + "Negative Volume:    " + std::string(units->FormatVolume(0.0, 0, 0)) + "\r\n"
            + "Net Volume:         " + std::string(units->FormatVolume(exactVolume, 0, 0)) + "\r\n"
            + "Average Thickness:  " + std::string(units->FormatDistance(exactVolume / exactArea, 0, 0, 0, -1))
            + "\r\n" + "Plan Area:          " + std::string(units->FormatArea(exactArea, 0, 0)) + "\r\n";
        EXPECT_EQ(Calculate(dialog), expected);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        UiPumpUntilIdle();
    }
}

TEST_F(VolumeCalcDlgTest, NoLoadedSurfaceLeavesNothingToCalculate)
{
    CVolumeCalcDlg* dialog = Open();
    EXPECT_EQ(List(dialog, CVolumeCalcDlg::IdCalculated).GetCount(), 0);
    // The dialog opens without surfaces but offers no way on: the button is off and so is the
    // choice of a reference surface.
    EXPECT_FALSE(dialog->GetButton1()->IsWindowEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(CVolumeCalcDlg::IdSurfaceRadio)->IsWindowEnabled());
}

TEST_F(VolumeCalcDlgTest, ADatumInFeetIsKeptInMetres)
{
    LoadSurfaces({ { "Top", 5.0 } });
    CVolumeCalcDlg* dialog = Open();
    TypeDatum(dialog, "10ft");
    // The typed suffix wins over the project's unit: 10 x 0.3048 = 3.048. The box then shows the
    // value in the project's own format, without the suffix.
    EXPECT_NEAR(dialog->GetDatum(), 3.048, 1e-12);
    EXPECT_EQ(Text(dialog, CVolumeCalcDlg::IdDatum),
        std::string(app->GetUnitsSettings()->FormatDistance(3.048, 0, 0, 0, -1)));
}

// A datum typed with more digits than the box shows, the box then entered
// and left again without typing: the volume is taken to the typed datum.
TEST_F(VolumeCalcDlgTest, ADatumClickedThroughKeepsItsTypedDigits)
{
    const struct {
        int unit, decimals;
        const char* text;
        // The value expected from GetDatum is the typed number itself, as it is held in the unit
        // set for the project. The texts have more decimals than the box shows: 2.1234 at two
        // decimals reads 2.12, and taking that back would turn the volume 287.66 into 288.
        double datum;
    } cases[] = { { CUnitsSettings::kUnitUsFoot, 2, "2.1234", 2.1234 },
        { CUnitsSettings::kUnitFoot, 3, "1.98765", 1.98765 } };
    LoadSurfaces({ { "Top", 5.0 } });
    CUnitsSettings* units = app->GetUnitsSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        units->SetDistanceUnits(c.unit, 0);
        units->SetDistancePrecision(c.decimals, 0);
        CVolumeCalcDlg* dialog = Open();
        TypeDatum(dialog, c.text);
        // Left twice, so that a value read back from the box's rounded text on either pass would
        // show.
        for (int pass = 0; pass < 2; ++pass)
            Leave(*dialog, CVolumeCalcDlg::IdDatum);
        EXPECT_DOUBLE_EQ(dialog->GetDatum(), c.datum);
        // 10 x 10 from the datum up to 5.
        const std::string report = Calculate(dialog);
        EXPECT_NE(
            report.find(std::string(units->FormatVolume(100.0 * (5.0 - c.datum), 0, 0))), std::string::npos)
            << report;
    }
}

TEST_F(VolumeCalcDlgTest, AnAreaPickedOnTheMapConstrainsTheVolume)
{
    LoadSurfaces({ { "Top", 5.0 } });
    CVolumeCalcDlg* dialog = Open();
    TypeDatum(dialog, "2");
    // Defining an area is possible only once the constraint is ticked.
    EXPECT_FALSE(dialog->GetDlgItem(CVolumeCalcDlg::IdDefineArea)->IsWindowEnabled());
    ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdConstrain));

    // Ticked without an area: refused, nothing computed.
    boxes.clear();
    boxCaptions.clear();
    EXPECT_EQ(Calculate(dialog), "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Define an area prior to calculating a volume.");
    EXPECT_EQ(History(), "");

    ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdDefineArea));
    // Mode 25 is in force while the area is being picked. The dialog hides meanwhile, and the
    // calculated surface becomes the current one before the bar takes over.
    EXPECT_EQ(Frame()->GetToolbarMode(), 25);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(app->GetCurrentSurface(), SurfaceNamed("Top"));

    // A first figure is replaced wholly by the second; the second's two arc
    // nodes are told about once and dropped, leaving the triangle
    // (0,0) (10,0) (0,10).
    PickedFigure first = Figure({ { 1, 1, 0 }, { 9, 1, 0 }, { 9, 9, 0 }, { 1, 9, 0 } });
    Pick(first);
    EXPECT_EQ(dialog->GetAreaCount(), 4);
    boxes.clear();
    boxCaptions.clear();
    PickedFigure second = Figure({ { 0, 0, 0 }, { 5, -1, 3 }, { 10, 0, 0 }, { 5, 5, 1 }, { 0, 10, 0 } });
    // The node handed over is the third, (10, 0), so the first corner is found only by following
    // the links back.
    Pick(second);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Arcs will be replaced with a straight line segment.");
    EXPECT_EQ(boxCaptions[0], "Select Area");
    ASSERT_EQ(dialog->GetAreaCount(), 3);
    // True starts the walk over at the first corner, false steps to the next one, and null comes
    // after the last. The order kept is that of the figure's links.
    const cogo_point_rec* p = dialog->NextAreaPoint(true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->east, 0);
    EXPECT_EQ(dialog->NextAreaPoint(false)->east, 10);
    EXPECT_EQ(dialog->NextAreaPoint(false)->north, 10);
    EXPECT_EQ(dialog->NextAreaPoint(false), nullptr);
    // Drawn closed: two sides and the closing line.
    EXPECT_EQ(DrawnLines(), 3);

    ASSERT_TRUE(Click(*Bar(), CSurfaceAreaToolbar::IdClose));
    EXPECT_NE(Frame()->GetToolbarMode(), 25);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(DrawnLines(), 3);

    // Half the square, 3 above the datum: 150 over 50.
    const std::string report = Calculate(dialog);
    CUnitsSettings* units = app->GetUnitsSettings();
    EXPECT_NE(report.find("Positive Volume:    " + std::string(units->FormatVolume(150.0, 0, 0))), std::string::npos)
        << report;
    EXPECT_NE(report.find("Plan Area:          " + std::string(units->FormatArea(50.0, 0, 0))), std::string::npos)
        << report;
    // The same area again gives the same answer: nothing held from before.
    EXPECT_EQ(Calculate(dialog), report);

    // Untick: the drawing goes, the area stays.
    ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdConstrain));
    // The check is for at most zero, so a negative count from the helper passes as nothing drawn
    // too.
    EXPECT_LE(DrawnLines(), 0);
    EXPECT_EQ(dialog->GetAreaCount(), 3);
    EXPECT_FALSE(dialog->GetDlgItem(CVolumeCalcDlg::IdDefineArea)->IsWindowEnabled());
}

TEST_F(VolumeCalcDlgTest, AFigureOfTooFewKeptNodesIsRefusedOnCalculate)
{
    LoadSurfaces({ { "Top", 5.0 } });
    CVolumeCalcDlg* dialog = Open();
    ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdConstrain));
    ASSERT_TRUE(Click(*dialog, CVolumeCalcDlg::IdDefineArea));
    // The middle node is an arc and is also the one the pick hands over. Dropping it leaves two
    // corners, too few to enclose an area. The pick itself is accepted; the refusal comes on
    // Calculate.
    PickedFigure figure = Figure({ { 0, 0, 0 }, { 5, 5, 1 }, { 10, 0, 0 } });
    Pick(figure);
    EXPECT_EQ(dialog->GetAreaCount(), 2);
    ASSERT_TRUE(Click(*Bar(), CSurfaceAreaToolbar::IdClose));
    // Clears what the pick may have shown, so the single box counted below is the refusal.
    boxes.clear();
    boxCaptions.clear();
    EXPECT_EQ(Calculate(dialog), "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Define an area prior to calculating a volume.");
}

// A report the history file cannot take is said once, the file keeps no
// part of it, and the next Calculate on a well disk is kept.
TEST_F(VolumeCalcDlgTest, AReportTheHistoryCannotTakeIsSaidAndTheNextIsKept)
{
    LoadSurfaces({ { "Top", 5.0 } });
    CVolumeCalcDlg* dialog = Open();
    TypeDatum(dialog, "2");
    // The first run, on a working disk, supplies the entry the later rounds are measured by: the
    // heading plus the text the viewer showed.
    const std::string entry = "Volume Calculation\r\n" + Calculate(dialog);
    ASSERT_EQ(History(), entry);
    const struct {
        FileOp kind;
        FailingFileOp::Mode mode;
    } faults[] = {
        { FileOp::Write, FailingFileOp::Mode::Once },
        { FileOp::Write, FailingFileOp::Mode::Half },
        { FileOp::Write, FailingFileOp::Mode::Sticky },
        { FileOp::Sync, FailingFileOp::Mode::Once },
        { FileOp::Sync, FailingFileOp::Mode::Sticky },
    };
    std::string kept = entry;
    for (const auto& f : faults) {
        SCOPED_TRACE(std::string(FailingFileOp::KindName(f.kind)) + " fails " + FailingFileOp::ModeName(f.mode));
        boxes.clear();
        {
            // The fault is in force for this block alone, so the Calculate after it meets a
            // working disk. Fired is checked because an unchanged history would prove nothing had
            // the failing call never been reached.
            FailingFileOp fault(f.kind, 1, f.mode, ENOSPC, "CogoCalcs");
            Calculate(dialog);
            EXPECT_TRUE(fault.Fired());
        }
        EXPECT_EQ(boxes, std::vector<std::string> {
            "The COGO history file CogoCalcs.txt could not be written; the report was not recorded." });
        EXPECT_EQ(History(), kept);
        boxes.clear();
        Calculate(dialog);
        // The history grows by exactly one entry a round, the one from the good run, so after the
        // five faults it holds six.
        kept += entry;
        EXPECT_EQ(History(), kept);
        EXPECT_TRUE(boxes.empty());
    }
}

} // namespace kw_volume_calc_dlg_test
using namespace kw_volume_calc_dlg_test;

namespace kw_volume_calc_dlg_test {

// Adds nothing to the fixture; it gives the picture test a suite name of its own, by which a test
// filter can pick it or leave it out.
class VolumeCalcPictureTest : public VolumeCalcDlgTest { };

// Pictures a person looks at (volume_calc_*.png and surface_area_bar_*.png
// beside the test program) at the two hand-held screens and the desktop.
TEST_F(VolumeCalcPictureTest, TheDialogAndTheBarAtEachScreenSize)
{
    LoadSurfaces({ { "Top", 5.0 }, { "Base", 1.0 } });
    int shot = 0;
    const char* tags[] = { "320x240", "240x320", "desktop" };
    // The callback runs once for each screen size, and shot steps through the tags with it, so the
    // tags have to be in the same order and number as the sizes rendered. The count checked at the
    // end confirms three runs.
    RenderAtScreenSizes(*app, "volume_calc", [&](std::function<void(CXGDialog&)> render) {
        // A dialog of its own for each size, not the application's shared one, so it is laid out
        // afresh for that screen. It is closed again before it goes out of scope.
        CVolumeCalcDlg dialog;
        dialog.ShowModeless(1);
        UiPumpUntilIdle();
        dialog.RefreshSurfaces();
        Click(dialog, CVolumeCalcDlg::IdSurfaceRadio);
        Click(dialog, CVolumeCalcDlg::IdConstrain);
        render(dialog);
        UiPumpUntilIdle();
        dialog.CloseModeless();

        // The bar along the bottom of the same screen.
        Frame()->ShowSurfaceAreaToolbar(1);
        CSurfaceAreaToolbar* bar = Bar();
        // The bar is as wide as the screen for the two hand-held sizes; the desktop picture uses
        // 320 as well.
        const int width = std::string(tags[shot]) == "240x320" ? 240 : 320;
        frame.MoveWindow(0, 0, width, 40);
        bar->MoveWindow(0, 0, width, 40);
        bar->ShowWindow(SW_SHOW);
        bar->Invalidate();
        UiPumpUntilIdle();
        bar->UpdateWindow();
        EXPECT_TRUE(UiRenderWindowToPng(bar->GetSafeHwnd(),
            TestOutputPath((std::string("surface_area_bar_") + tags[shot] + ".png").c_str()).c_str()));
        // The listener is cleared and the bar hidden before the next size is drawn, so each round
        // starts without them.
        Frame()->ClearPickListener();
        Frame()->ShowSurfaceAreaToolbar(0);
        UiPumpUntilIdle();
        ++shot;
    });
    EXPECT_EQ(shot, 3);
}

} // namespace kw_volume_calc_dlg_test
using namespace kw_volume_calc_dlg_test;
