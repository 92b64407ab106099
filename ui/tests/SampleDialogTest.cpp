// A sample dialog with every control of the framework, written as a picture
// beside the test program for a person to look at (sample_dialog.png).
#include "DialogFrameworkTestSupport.h"

#include "ui/ColorStatic.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGCaptionBar.h"
#include "ui/XGDialog.h"

namespace {

enum : UINT { kSampleTemplate = 19199, kPoint = 1001, kUnits = 1002, kLabel = 1003, kToggle = 1004 };

DialogTemplate MakeSampleTemplate()
{
    DialogTemplate t;
    t.id = kSampleTemplate;
    t.cx = 200;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", kPoint, 10, 24, 90, 14, WS_BORDER | WS_TABSTOP);
    t.AddItem("ComboBox", "", kUnits, 110, 24, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "Elevation: 102.345", kLabel, 10, 46, 180, 14, SS_LEFT);
    t.AddItem("Button", "Hold", kToggle, 10, 66, 60, 24, BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSampleTemplate);

class CSampleDialog : public CXGDialog {
public:
    CSampleDialog()
        : CXGDialog(kSampleTemplate, nullptr)
    {
        SetCaption("Store Point");
        SetButtonLayout(3);
        SetButton3("Map", 2782);
    }

    BOOL OnInitDialog() override
    {
        CXGDialog::OnInitDialog();
        point.SubclassDlgItem(kPoint, this);
        point.SetActions(CPointIdEdit::ActionPointMap | CPointIdEdit::ActionPointList, nullptr);
        units.SubclassDlgItem(kUnits, this);
        units.AddItem("Metres", 1);
        units.AddItem("Int. feet", 2);
        units.AddItem("US feet", 4);
        units.SelectValue(4, 1);
        label.SubclassDlgItem(kLabel, this);
        label.SetBold(TRUE);
        label.SetTextColor(RGB(0, 0, 160));
        toggle.SubclassDlgItem(kToggle, this);
        toggle.Configure(this, kToggle, 594, "Hold the point", TRUE, TRUE, 13, FALSE, 32);
        toggle.SetCheck(TRUE);
        return FALSE;
    }

    CPointIdEdit point;
    CValueCombo units;
    CColorStatic label;
    CToolButton toggle;
};

using SampleDialogTest = FrameworkTest;

TEST_F(SampleDialogTest, WritesThePicture)
{
    app->SetExtendedEditMode(3);
    CSampleDialog dlg;
    dlg.ShowModeless(1);
    ASSERT_TRUE(dlg.GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.units.GetSelectedValue(), 4);
    EXPECT_EQ(std::string(dlg.point.GetWindowTextString()), "[Dbl Click]");
    EXPECT_TRUE(dlg.toggle.GetCheck());
    ASSERT_NE(dlg.GetButton3(), nullptr);
    EXPECT_TRUE(UiRenderWindowToPng(dlg.GetSafeHwnd(), FrameworkOutputPath("sample_dialog.png").c_str()));
    dlg.CloseModeless();
}

} // namespace
