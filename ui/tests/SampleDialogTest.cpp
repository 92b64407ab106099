// A sample dialog with every control of the framework, written as a picture
// beside the test program for a person to look at (sample_dialog.png).
#include "DialogFrameworkTestSupport.h"

#include "ui/ColorStatic.h"
#include "ui/PointIdEdit.h"
#include "ui/SettingsTree.h"
#include "ui/SettingsTreeItems.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGCaptionBar.h"
#include "ui/XGDialog.h"

namespace kw_sample_dialog_test {

// The control ids tie two places together: MakeSampleTemplate gives them to the items, and
// OnInitDialog looks the same items up by them to attach its members. An id changed in one place
// only leaves a member without its control.
enum : UINT { kSampleTemplate = 19199, kPoint = 1001, kUnits = 1002, kLabel = 1003, kToggle = 1004, kTreeArea = 1005 };

// Positions and sizes are in dialog units inside the 200 x 150 area. The left column ends at 10 +
// 66 = 76, four units short of the tree area at 80, which itself ends at 192 across and 136 down.
DialogTemplate MakeSampleTemplate()
{
    DialogTemplate t;
    t.id = kSampleTemplate;
    t.cx = 200;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", kPoint, 10, 24, 90, 14, WS_BORDER | WS_TABSTOP);
    // A drop-down combo's height counts its open list, so 24 + 60 = 84 may reach past the tree
    // area's top at 44: closed, only the selection field shows.
    t.AddItem("ComboBox", "", kUnits, 110, 24, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Static", "Elevation: 102.345", kLabel, 10, 76, 66, 24, SS_LEFT);
    t.AddItem("Button", "Hold", kToggle, 10, 46, 60, 24, BS_AUTOCHECKBOX | WS_TABSTOP);
    // The property tree is created over this placeholder, as the settings
    // dialogs do.
    t.AddItem("Static", "", kTreeArea, 80, 44, 112, 92, SS_LEFT);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSampleTemplate);

class CSampleDialog : public CXGDialog {
public:
    // Caption and buttons are set before any window exists; the window comes later, with
    // ShowModeless.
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
        // Subclassing attaches each member to a control the template has already created, so it
        // comes before any call that fills or styles that control.
        point.SubclassDlgItem(kPoint, this);
        point.SetActions(CPointIdEdit::ActionPointMap | CPointIdEdit::ActionPointList, nullptr);
        units.SubclassDlgItem(kUnits, this);
        units.AddItem("Metres", 1);
        units.AddItem("Int. feet", 2);
        units.AddItem("US feet", 4);
        // Selection goes by the value given to AddItem, not by row: 4 is "US feet", the third
        // entry.
        units.SelectValue(4, 1);
        label.SubclassDlgItem(kLabel, this);
        label.SetBold(TRUE);
        label.SetTextColor(RGB(0, 0, 160));
        toggle.SubclassDlgItem(kToggle, this);
        toggle.Configure(this, kToggle, 594, "Hold the point", TRUE, TRUE, 13, FALSE, 32);
        toggle.SetCheck(TRUE);

        CRect area;
        CWnd* placeholder = GetDlgItem(kTreeArea);
        placeholder->GetWindowRect(&area);
        // GetWindowRect yields screen coordinates, while a child window is placed in its parent's
        // client coordinates; without this step the tree would be shifted by the dialog's position
        // on the screen.
        ScreenToClient(&area);
        placeholder->ShowWindow(SW_HIDE);
        settings.Create(WS_CHILD | WS_VISIBLE, area, this, 0x18 | STS_SHOWINFO, 2578);
        settings.EnableNotify(TRUE, this);
        settings.SetColumn(80);
        CSettingsTreeItem* instrument = settings.InsertItem(new CSettingsTreeItem, nullptr, "Instrument");
        // InsertItem hands back the base item type. The cast holds only because the object passed
        // in the same call is of that very class, so change both together.
        auto* model = static_cast<CSettingsTreeStatic*>(settings.InsertItem(new CSettingsTreeStatic, instrument, "Model"));
        model->SetText("Robotic total station");
        auto* beep = static_cast<CSettingsTreeCheck*>(settings.InsertItem(new CSettingsTreeCheck, instrument, "Beep on store"));
        beep->CreateCheckBox(0, STC_SHOWBOX | STC_SHOWTEXT);
        beep->SetCheckState(1);
        auto* angle = static_cast<CSettingsTreeCombo*>(settings.InsertItem(new CSettingsTreeCombo, instrument, "Angle unit"));
        angle->CreateComboBox(0);
        angle->AddItem("Degrees", 6);
        angle->AddItem("DMS", 8);
        angle->SelectValue(8);
        auto* height = static_cast<CSettingsTreeEdit*>(settings.InsertItem(new CSettingsTreeEdit, instrument, "Target height of the prism pole"));
        height->CreateEditWindow(0, 0);
        height->SetDouble(1.8, 3);
        height->SetReadOnly(TRUE);
        CSettingsTreeItem* network = settings.InsertItem(new CSettingsTreeItem, nullptr, "Network");
        auto* password = static_cast<CSettingsTreeEdit*>(settings.InsertItem(new CSettingsTreeEdit, network, "Password"));
        password->CreateEditWindow(STE_PASSWORD, 0);
        password->SetWindowText("secret");
        settings.InsertItem(new CSettingsTreeItem, nullptr, "Tolerances");
        // Runs after the last insertion, so that the items under both "Instrument" and "Network"
        // are there to be opened for the picture.
        settings.ExpandAll();
        settings.SetFocusedItem(angle);
        angle->Select(TRUE);
        settings.Repaint();
        // FALSE tells the dialog code not to move the focus to the first control itself.
        return FALSE;
    }

    CPointIdEdit point;
    CValueCombo units;
    CColorStatic label;
    CToolButton toggle;
    CSettingsTree settings;
};

using SampleDialogTest = FrameworkTest;

TEST_F(SampleDialogTest, WritesThePicture)
{
    app->SetExtendedEditMode(3);
    CSampleDialog dlg;
    dlg.ShowModeless(1);
    // ASSERT guards what later lines depend on and ends the test; a failed EXPECT on a value still
    // lets the picture be written, so it can be looked at.
    ASSERT_TRUE(dlg.GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.units.GetSelectedValue(), 4);
    // No line of this class sets this text; it comes from the point control itself.
    EXPECT_EQ(std::string(dlg.point.GetWindowTextString()), "[Dbl Click]");
    EXPECT_TRUE(dlg.toggle.GetCheck());
    ASSERT_NE(dlg.GetButton3(), nullptr);
    ASSERT_TRUE(dlg.settings.GetSafeHwnd());
    EXPECT_EQ(dlg.settings.GetFocusedItem()->GetLabel(), CString("Angle unit"));
    EXPECT_TRUE(UiRenderWindowToPng(dlg.GetSafeHwnd(), TestOutputPath("sample_dialog.png").c_str()));
    dlg.CloseModeless();
}

} // namespace kw_sample_dialog_test
using namespace kw_sample_dialog_test;
