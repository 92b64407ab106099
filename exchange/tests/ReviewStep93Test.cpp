// Values that round to zero from either side, exported to a drawing through
// the DXF export dialog: no label nor coordinate shows a negative zero.
#include "records/tests/FigureToolsFixture.h"

#include "exchange/CDlgExportDXF.h"
#include "model/CLandXmlDocument.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ToolButton.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace kw_review_step93_exchange_test {

class ReviewStep93ExportTest : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        app->SetAppDirectory(CString(folder.c_str()));
        theLandXmlDocument.BuildDisplay(false);
    }

    // Exports the project's points as `name` through the dialog and the
    // file browser, with the kept choices; the drawing's text.
    std::string Export(const std::string& name)
    {
        CDlgExportDXF dialog;
        dialog.SetFolder(CString((folder + "/").c_str()));
        UiQueueIdleAction([&dialog, name] {
            UiQueueIdleAction([name] {
                auto* browser = ActiveDialog<CFileBrowserDlg>();
                ASSERT_NE(browser, nullptr);
                browser->GetNameBox().SetWindowText(name.c_str());
                UiPumpUntilIdle();
                UiClickCenter(browser->GetButton1()->GetSafeHwnd());
            });
            UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The values of every group in the drawing that show a signed zero.
    static std::vector<std::string> NegativeZeros(const std::string& drawing)
    {
        std::vector<std::string> found;
        const std::regex zero(R"((^|\n) *-0(\.0*)?\r?\n)");
        for (auto it = std::sregex_iterator(drawing.begin(), drawing.end(), zero); it != std::sregex_iterator(); ++it)
            found.push_back(it->str());
        return found;
    }
};

} // namespace kw_review_step93_exchange_test
using namespace kw_review_step93_exchange_test;

// FAILS: the DXF writer prints the elevation label and the coordinates with
// its own "%.3f" and "%f": an elevation of -0.0004 is labelled "-0.000"
// (and -0.0000004 too, whose elevation group 30 reads "-0.000000"); only the
// point at +0.0004 reads 0.000.
// Elevations a hair either side of zero: the elevation labels read 0.000.
TEST_F(ReviewStep93ExportTest, ElevationLabelsOfValuesRoundingToZeroCarryNoSign)
{
    DxfExportOptions& kept = app->GetDxfExportOptions();
    kept.exportLines = 0;
    kept.exportContours = 0;
    kept.exportElevation = 1;
    Point("Z1", 1000, 2000, -0.0004);
    Point("Z2", 1010, 2000, 0.0004);
    Point("Z3", 1020, 2000, -0.0000004);
    const std::string drawing = Export("zero.dxf");
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(NegativeZeros(drawing), std::vector<std::string>()) << drawing;
    // Three labels, each 0.000.
    size_t labels = 0;
    for (size_t at = drawing.find("TEXT\r\n 1\r\n0.000\r\n"); at != std::string::npos;
         at = drawing.find("TEXT\r\n 1\r\n0.000\r\n", at + 1))
        ++labels;
    EXPECT_EQ(labels, 3u) << drawing;
}

// FAILS: the same writer gives a point 0.0000004 west and 0.0000002 south
// of the origin "-0.000000" in groups 10 and 20.
// A point a hair west and south of the origin: its coordinates are 0.
TEST_F(ReviewStep93ExportTest, CoordinatesRoundingToZeroCarryNoSign)
{
    DxfExportOptions& kept = app->GetDxfExportOptions();
    kept.exportLines = 0;
    kept.exportContours = 0;
    Point("Z4", -0.0000004, -0.0000002, 5);
    const std::string drawing = Export("origin.dxf");
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(NegativeZeros(drawing), std::vector<std::string>()) << drawing;
}
