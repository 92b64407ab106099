// The DXF export dialog driven as a surveyor does: the choices offered from
// the settings, what each check box enables, the file browser's Cancel
// keeping the dialog open, an export and a failed one, the choices kept in
// the shared settings file either way. Pictures at the three screen sizes.
#include "records/tests/FigureToolsFixture.h"

#include "exchange/CDlgExportDXF.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/FileIo.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ToolButton.h"
#include "ui/tests/DialogDriving.h"

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace kw_export_dxf_dlg_test {

using D = CDlgExportDXF;

// Run blocks inside DoModal, so whatever a test does to the dialog happens in queued actions, and
// one of them has to end the dialog before Run returns. Results that outlive the dialog, such as
// the browser's caption and folder, are copied into members and checked afterwards.
class ExportDxfDlgTest : public FigureToolsFixture, public DialogDriving {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        // The settings file then lands in the test's folder, where the tests read Bramcot.ini
        // back.
        app->SetAppDirectory(CString(folder.c_str()));
        theLandXmlDocument.BuildDisplay(false);
        // With an elevation of 10, this point is never among those reported as lacking one.
        Point("1", 1000, 2000, 10, "CURB");
    }

    // Runs the dialog modally; `steps` run once it is idle.
    int Run(const std::function<void(D&)>& steps)
    {
        D dialog;
        dialog.SetFolder(CString((folder + "/").c_str()));
        // Queued before DoModal, which does not return until the dialog closes. The dialog may be
        // captured by reference because it lives on this frame until DoModal is done; steps is
        // copied.
        UiQueueIdleAction([&dialog, steps] { steps(dialog); });
        return static_cast<int>(dialog.DoModal());
    }

    static void Click(D& dialog, UINT id)
    {
        UiClickCenter(dialog.GetDlgItem(static_cast<int>(id))->GetSafeHwnd());
        // The click's handlers have to run before the caller looks at the enabled and checked
        // states.
        UiPumpUntilIdle();
    }
    static bool Enabled(D& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    static bool Checked(D& dialog, UINT id) { return dialog.IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; }

    // "Export", then the browser: saved under `name`, or cancelled when
    // `name` is empty. `after` runs once the browser has gone.
    void ExportAs(D& dialog, const std::string& name, std::function<void()> after = nullptr)
    {
        // Queued ahead of the click that opens the browser, so that it finds the browser as the
        // active dialog. The name and the follow-up are captured by value, since this method may
        // have returned by the time the action runs.
        UiQueueIdleAction([this, name, after] {
            auto* browser = ActiveDialog<CFileBrowserDlg>();
            // A failed assertion leaves only this lambda, not the test that called ExportAs.
            ASSERT_NE(browser, nullptr);
            // Copied now because the browser no longer exists when the test compares them.
            browserCaption = std::string(browser->CXGDialog::GetCaption());
            browserFolder = std::string(browser->GetFolder());
            if (name.empty()) {
                // The command a Cancel button sends, delivered without looking for the button.
                browser->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            } else {
                browser->GetNameBox().SetWindowText(name.c_str());
                UiPumpUntilIdle();
                UiClickCenter(browser->GetButton1()->GetSafeHwnd());
            }
            // Queued rather than called, as the browser is still closing at this point.
            if (after)
                UiQueueIdleAction(after);
        });
        UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
    }

    static std::string Read(const std::string& path)
    {
        // Binary mode keeps the CR LF pairs that the searches in the drawing spell out. A file
        // that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string browserCaption;
    std::string browserFolder;
};

TEST_F(ExportDxfDlgTest, OpensWithTheKeptChoices)
{
    // A reference to the application's own options, changed before Run constructs the dialog. The
    // choices left alone here are expected at their defaults: points and contours on, notes off,
    // the id layer PNT_ID.
    DxfExportOptions& kept = app->GetDxfExportOptions();
    kept.exportLines = 0;
    kept.exportId = 1;
    kept.elevationLayer = "LEVELS";
    kept.textHeight = 0.35;
    Run([&](D& dialog) {
        EXPECT_EQ(std::string(dialog.GetCaption()), "Export DXF File");
        EXPECT_EQ(Text(*dialog.GetButton1()), "Export");
        EXPECT_TRUE(Checked(dialog, D::IdExportPoints));
        EXPECT_FALSE(Checked(dialog, D::IdExportLines));
        EXPECT_TRUE(Checked(dialog, D::IdExportContours));
        EXPECT_TRUE(Checked(dialog, D::IdPointIds));
        EXPECT_FALSE(Checked(dialog, D::IdNotes));
        EXPECT_EQ(Text(*dialog.GetDlgItem(D::IdIdLayer)), "PNT_ID");
        EXPECT_EQ(Text(*dialog.GetDlgItem(D::IdElevationLayer)), "LEVELS");
        // The height is shown with six decimals, so 0.35 reads 0.350000.
        EXPECT_EQ(Text(*dialog.GetDlgItem(D::IdTextHeight)), "0.350000");
        Close(dialog);
    });
}

TEST_F(ExportDxfDlgTest, LabelsLayersAndHeightAreOfferedWithWhatTheyNeed)
{
    Run([&](D& dialog) {
        // Points on, no label: the labels are offered, no layer nor height.
        EXPECT_TRUE(Enabled(dialog, D::IdPointIds));
        EXPECT_FALSE(Enabled(dialog, D::IdIdLayer));
        EXPECT_FALSE(Enabled(dialog, D::IdTextHeight));
        EXPECT_FALSE(Enabled(dialog, D::IdTextHeightLabel));
        // A label brings its own layer and the height.
        Click(dialog, D::IdNotes);
        EXPECT_TRUE(Enabled(dialog, D::IdNoteLayer));
        EXPECT_FALSE(Enabled(dialog, D::IdIdLayer));
        EXPECT_TRUE(Enabled(dialog, D::IdTextHeight));
        EXPECT_TRUE(Enabled(dialog, D::IdTextHeightLabel));
        // Without points nothing of the labels is offered, whatever is checked.
        Click(dialog, D::IdExportPoints);
        for (UINT id : { D::IdPointIds, D::IdDescriptions, D::IdNotes, D::IdElevations, D::IdIdLayer,
                 D::IdDescriptionLayer, D::IdNoteLayer, D::IdElevationLayer, D::IdTextHeight, D::IdTextHeightLabel })
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        // Switching the points off only disables the label boxes; their checks stay, which is why
        // the note's layer and the height return below without a second click on the notes.
        EXPECT_TRUE(Checked(dialog, D::IdNotes));
        EXPECT_TRUE(Enabled(dialog, D::IdExportLines));
        // Back on: the note's layer and the height again.
        Click(dialog, D::IdExportPoints);
        EXPECT_TRUE(Enabled(dialog, D::IdNoteLayer));
        EXPECT_TRUE(Enabled(dialog, D::IdTextHeight));
        Close(dialog);
    });
}

TEST_F(ExportDxfDlgTest, CancellingTheBrowserReturnsToTheDialog)
{
    // Starts false, so the test also fails if the follow-up never runs.
    bool stillOpen = false;
    const int answer = Run([&](D& dialog) {
        Click(dialog, D::IdPointIds);
        ExportAs(dialog, "", [&] {
            stillOpen = dialog.IsWindowVisible() != FALSE;
            EXPECT_TRUE(Checked(dialog, D::IdPointIds));
            Close(dialog);
        });
    });
    // This answer comes from closing the dialog in the follow-up, not from the browser's own
    // Cancel.
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(browserCaption, "Export DXF File");
    EXPECT_EQ(browserFolder, folder + "/");
    // Cancel keeps the settings as they were.
    EXPECT_EQ(app->GetDxfExportOptions().exportId, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExportDxfDlgTest, AnExportWritesTheFileAndKeepsTheChoices)
{
    const int answer = Run([&](D& dialog) {
        Click(dialog, D::IdPointIds);
        // The unit is dropped on reading: 0.5m is expected as 0.5 in the drawing, in the options
        // and in the settings file.
        Type(dialog, D::IdTextHeight, "0.5m");
        ExportAs(dialog, "site.dxf");
    });
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "File saved as:\n" + folder + "/site.dxf");
    const std::string drawing = Read(folder + "/site.dxf");
    // The label is the id of point 1 on layer PNT_ID, and its X is 1000.125, that is 0.125 beyond
    // the point's 1000.
    EXPECT_NE(drawing.find(" 0\r\nTEXT\r\n 1\r\n1\r\n 8\r\nPNT_ID\r\n10\r\n1000.125000\r\n"), std::string::npos);
    EXPECT_NE(drawing.find(" 40\r\n 0.5\r\n"), std::string::npos);
    EXPECT_EQ(app->GetDxfExportOptions().exportId, 1);
    EXPECT_EQ(app->GetDxfExportOptions().textHeight, 0.5);
    const std::string settings = Read(folder + "/Bramcot.ini");
    EXPECT_NE(settings.find("DXFExportID=YES"), std::string::npos) << settings;
    EXPECT_NE(settings.find("DXFExportTextHgt=0.5"), std::string::npos) << settings;
}

// A point the drawing holds without an elevation is named before the file
// is announced as saved.
TEST_F(ExportDxfDlgTest, AnExportNamesThePointsWithoutElevation)
{
    app->GetDxfExportOptions().exportLines = 1;
    // No elevation is given here, whereas point 8 has 12.5. Point 7 is both a point and a line
    // end, yet the message names it once.
    const cogo_point_rec from = Point("7", 1000, 2010);
    const cogo_point_rec to = Point("8", 1010, 2010, 12.5);
    Build({ { from, LineCommandStraight }, { to, LineCommandStraight } });
    EXPECT_EQ(Run([&](D& dialog) { ExportAs(dialog, "flat.dxf"); }), IDOK);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0],
        "These points have no elevation: 7.\n"
        "The drawing holds them without an elevation: a CAD program places them at 0.");
    EXPECT_EQ(boxes[1], "File saved as:\n" + folder + "/flat.dxf");
}

// Points and a line a hair either side of zero: every elevation label reads
// "0.000" and no group of the drawing (coordinates, elevations, the line's
// vertices) shows a negative zero.
TEST_F(ExportDxfDlgTest, ValuesThatRoundToZeroAreWrittenWithoutASign)
{
    DxfExportOptions& kept = app->GetDxfExportOptions();
    kept.exportLines = 1;
    kept.exportContours = 0;
    kept.exportElevation = 1;
    // At three decimals -0.0004 would print as -0.000; Z3 and the line's ends are small enough to
    // do the same at six decimals.
    Point("Z1", 1000, 2010, -0.0004);
    Point("Z2", 1010, 2010, 0.0004);
    Point("Z3", 1020, 2010, -0.0000004);
    const cogo_point_rec from = Point("Z4", -0.0000004, -0.0000002, 5);
    const cogo_point_rec to = Point("Z5", 10, -0.0000003, -0.0000001);
    Build({ { from, LineCommandStraight }, { to, LineCommandStraight } });
    EXPECT_EQ(Run([&](D& dialog) { ExportAs(dialog, "zero.dxf"); }), IDOK);
    const std::string drawing = Read(folder + "/zero.dxf");
    // An empty drawing would hold no negative zeros and pass the search below for the wrong
    // reason.
    ASSERT_FALSE(drawing.empty());
    std::vector<std::string> negativeZeros;
    // Matches a whole line holding only a negative zero, such as -0 or -0.000000. A line with -0.5
    // does not match, because only zeros may follow the point.
    const std::regex zero(R"((^|\n) *-0(\.0*)?\r?\n)");
    for (auto it = std::sregex_iterator(drawing.begin(), drawing.end(), zero); it != std::sregex_iterator(); ++it)
        negativeZeros.push_back(it->str());
    EXPECT_EQ(negativeZeros, std::vector<std::string>()) << drawing;
    // Z1, Z2, Z3 and Z5 are labelled 0.000.
    int labels = 0;
    for (size_t at = drawing.find("TEXT\r\n 1\r\n0.000\r\n"); at != std::string::npos;
         at = drawing.find("TEXT\r\n 1\r\n0.000\r\n", at + 1))
        ++labels;
    // Z4 at 5 and point 1 at 10 have labels too, but theirs do not read 0.000.
    EXPECT_EQ(labels, 4) << drawing;
}

// Refuses only the drawing, so the settings file can still be written during the same export.
bool RefuseDrawing(const std::string& osPath) { return osPath.find("refused.dxf") != std::string::npos; }

TEST_F(ExportDxfDlgTest, AFailedExportSaysSoAndStillKeepsTheChoices)
{
    SetFileFaultHook(RefuseDrawing);
    const int answer = Run([&](D& dialog) {
        // Contours start checked, so one click turns them off, giving the 0 and the NO expected
        // below.
        Click(dialog, D::IdExportContours);
        ExportAs(dialog, "refused.dxf");
    });
    // The hook outlasts the dialog, so it is taken out before anything else touches files, and
    // before any assertion that could leave the test early.
    SetFileFaultHook(nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder + "/refused.dxf"));
    // A failed write still ends the dialog with IDOK, unlike a cancelled browser, which leaves it
    // open.
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
        "Error exporting DXF file.\n" + folder + "/refused.dxf could not be written: No space left on device. No file "
                                                 "was made.");
    EXPECT_EQ(boxCaptions[0], "Export DXF File");
    EXPECT_EQ(app->GetDxfExportOptions().exportContours, 0);
    EXPECT_NE(Read(folder + "/Bramcot.ini").find("DXFExportContours=NO"), std::string::npos);
}

TEST_F(ExportDxfDlgTest, PicturesAtTheThreeScreenSizes)
{
    RenderAtScreenSizes(*app, "export_dxf", [&](std::function<void(CXGDialog&)> render) {
        // With a label chosen, its layer and the text height are enabled in the pictures.
        app->GetDxfExportOptions().exportId = 1;
        // Nothing here closes the dialog, so render has to do it for Run to return.
        Run([&](D& dialog) { render(dialog); });
    });
}

} // namespace kw_export_dxf_dlg_test
using namespace kw_export_dxf_dlg_test;
