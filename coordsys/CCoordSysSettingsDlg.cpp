/*
 * Lets the user choose the project's coordinate system and vertical system, then records the
 * choice and puts it in force. The choice is held in m_groupDescription, m_systemKey and
 * m_verticalName, and the lists feed these members. FillControls is the centre: the group and
 * system handlers store what was picked and call it, and it works down from group to system,
 * description and vertical list. OnOK tries the choice on the converter, writes it to the raw file
 * and the application, and has the converter load the project's systems again. The map orientation
 * is the exception, as CheckOrientation saves it at once.
 */
#include "coordsys/CCoordSysSettingsDlg.h"

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CoordSysDialogSupport.h"
#include "foundation/LoadStr.h"
#include "platform/win/DataExchange.h"
#include "records/CRawFile.h"
#include "records/RecordedSettingChange.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cstring>

namespace {

// Both templates hold the same controls; the dialog lays them out on the
// screen it gets, so they differ only in size.
DialogTemplate MakeSettingsTemplate(UINT id, int cx, int cy)
{
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // Fields start at 40 and are cx - 46 wide, which ends them 4 units inside the box: for cx =
    // 160 the field ends at 154 and the box at 158.
    t.AddItem("Button", "Horizontal", CCoordSysSettingsDlg::IdHorizontalBox, 2, 14, cx - 4, 90, BS_GROUPBOX);
    t.AddItem("Static", "Group", CCoordSysSettingsDlg::IdGroupLabel, 6, 26, 30, 10, SS_LEFT);
    t.AddItem("ComboBox", "", CCoordSysSettingsDlg::IdGroup, 40, 24, cx - 46, 100, list);
    t.AddItem("Static", "System", CCoordSysSettingsDlg::IdSystemLabel, 6, 42, 30, 10, SS_LEFT);
    t.AddItem("ComboBox", "", CCoordSysSettingsDlg::IdSystem, 40, 40, cx - 46, 100, list);
    t.AddItem("Static", "Info", CCoordSysSettingsDlg::IdInfoLabel, 6, 58, 30, 10, SS_LEFT);
    t.AddItem("Edit", "", CCoordSysSettingsDlg::IdInfo, 40, 56, cx - 46, 44,
        WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL);
    t.AddItem("Button", "Vertical", CCoordSysSettingsDlg::IdVerticalBox, 2, 106, cx - 4, 28, BS_GROUPBOX);
    t.AddItem("Static", "System", CCoordSysSettingsDlg::IdVerticalLabel, 6, 118, 30, 10, SS_LEFT);
    t.AddItem("ComboBox", "", CCoordSysSettingsDlg::IdVertical, 40, 116, cx - 46, 100, list);
    return t;
}

DialogTemplate MakeSettingsHandHeld()
{
    return MakeSettingsTemplate(CCoordSysSettingsDlg::IDD, 160, 150);
}
DialogTemplate MakeSettingsDesktop()
{
    return MakeSettingsTemplate(CCoordSysSettingsDlg::IDD_DESKTOP, 220, 150);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSettingsHandHeld);
KW_REGISTER_DIALOG_TEMPLATE(MakeSettingsDesktop);

} // namespace

IMPLEMENT_DYNAMIC(CCoordSysSettingsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CCoordSysSettingsDlg, CXGDialog)
ON_CBN_SELCHANGE(CCoordSysSettingsDlg::IdGroup, OnGroupChange)
ON_CBN_SELCHANGE(CCoordSysSettingsDlg::IdSystem, OnSystemChange)
ON_CBN_SELCHANGE(CCoordSysSettingsDlg::IdVertical, OnVerticalChange)
ON_COMMAND(CXGDialog::IdButton3, OnSaveAsDefault)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCoordSysSettingsDlg::CCoordSysSettingsDlg(CWnd* parent)
    : CXGDialog(TemplateForLayout(IDD, IDD_DESKTOP), parent)
{
}

CCoordSysSettingsDlg::~CCoordSysSettingsDlg() = default;

// The mode has to be stored before DoModal, since OnInitDialog picks the buttons and the opening
// message by it and OnCancel decides by it whether the dialog may close.
int CCoordSysSettingsDlg::RunModal(int mode)
{
    m_mode = mode;
    return static_cast<int>(DoModal());
}

void CCoordSysSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdInfo, m_infoText);
}

BOOL CCoordSysSettingsDlg::OnInitDialog()
{
    SetCaption(LoadStr(27222, "Coordinate System Settings"));
    SetHelpTopic("Coordinate_System.htm");
    // In mode 1 the second button arrives in OnCancel, which passes it on to OnSaveAsDefault.
    // Otherwise a third button does the saving through the message map, and cancelling stays
    // possible.
    if (m_mode == 1) {
        SetButtonLayout(1);
        SetButton2(LoadStr(27223, "Save As Default"));
        SetButton2Acts();
    } else {
        SetButtonLayout(3);
        SetButton3(LoadStr(27223, "Save As Default"));
    }
    CXGDialog::OnInitDialog();
    // FillControls reads and fills the lists through these members, so they must be attached
    // before it runs.
    m_groupCombo.SubclassDlgItem(IdGroup, this);
    m_systemCombo.SubclassDlgItem(IdSystem, this);
    m_verticalCombo.SubclassDlgItem(IdVertical, this);
    if (m_mode == 1)
        CMessageDlg(GetCaption(), this)
            .ShowContinue(LoadStr(27226,
                "The desired procedure requires a valid coordinate system to be selected for the region of "
                "interest."));
    CCoordSysConverter* converter = AppConverter();
    // Without an open converter there is nothing to list. EndDialog bypasses OnCancel, so RunModal
    // returns IDCANCEL here in mode 1 too.
    if (converter == nullptr || converter->Open(GetCaption()) == 0) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CKestrelwickApp* app = GetApp();
    CString key = app->GetHorizontalSystem();
    m_verticalName = app->GetVerticalSystem();
    // The defaults step in only when the project has neither name. If just one is set it is kept,
    // and FillControls finds a value for the empty one.
    if (key.IsEmpty() && m_verticalName.IsEmpty()) {
        key = app->GetDatumHorz();
        m_verticalName = app->GetDatumVert();
    }
    CWaitCursor wait;
    CopyName(m_systemKey, sizeof m_systemKey, key);
    converter->FindGroupOfSystem(m_systemKey, m_groupDescription, 0);
    // This has to come before the orientation check, which reads the selections of the filled
    // lists.
    FillControls();
    // The project's system, as it opens.
    CheckOrientation();
    return TRUE;
}

// Brings lists and members into agreement from the top down. When the group or the system is still
// empty, it takes over the one shown and starts again through OnGroupChange or TakeShownSystem;
// the outer call then returns, because the inner one has done the rest.
void CCoordSysSettingsDlg::FillControls()
{
    CCoordSysConverter* converter = AppConverter();
    // The last argument is 1, where the picker dialog passes 0 to have every group offered, the
    // latitude/longitude one included.
    converter->ListGroups(&m_groupCombo, m_groupDescription, 1);
    if (m_groupDescription[0] == '\0' && m_groupCombo.GetCount() > 0) {
        // The group change fills everything again.
        OnGroupChange();
        return;
    }
    const int group = m_groupCombo.GetCurSel() >= 0
        ? static_cast<int>(m_groupCombo.GetItemData(m_groupCombo.GetCurSel()))
        : -1;
    // A description no group has falls back to the first group shown: the
    // description follows, so that the CS record names the group chosen.
    if (group >= 0) {
        // The buffer has the same size as m_groupDescription, so the whole array can be copied
        // over, terminator included.
        char shown[sizeof m_groupDescription] = {};
        converter->GetGroupDescription(group, shown, sizeof shown);
        if (std::strcmp(shown, m_groupDescription) != 0)
            std::memcpy(m_groupDescription, shown, sizeof m_groupDescription);
    }
    // After a group change the key may still name a system of the old group. It is only a wish
    // here: the text of the entry selected afterwards replaces it below, and no selection leaves
    // it empty.
    converter->ListSystems(&m_systemCombo, group, m_systemKey);
    if (m_systemKey[0] == '\0' && m_systemCombo.GetCount() > 0) {
        TakeShownSystem();
        return;
    }
    CString text;
    if (m_systemCombo.GetCurSel() >= 0)
        m_systemCombo.GetLBText(m_systemCombo.GetCurSel(), text);
    CopyName(m_systemKey, sizeof m_systemKey, text);
    m_infoText = converter->DescribeSystem(m_systemKey);
    SetDlgItemText(IdInfo, m_infoText);

    converter->ListVerticalSystems(&m_verticalCombo, m_verticalName);
    // An unknown vertical name falls back to the first entry as an empty one does, and
    // OnVerticalChange copies the entry's text into m_verticalName. The picker dialog instead
    // leaves an unknown name without a selection.
    if (m_verticalName.IsEmpty() || m_verticalCombo.GetCurSel() < 0) {
        m_verticalCombo.SetCurSel(0);
        OnVerticalChange();
    }
}

// Compares the selected system's orientation with the angle the application holds, where 180 is
// south and 0 is north. It asks at most one question, and without a selected group and system it
// neither asks nor remembers anything.
void CCoordSysSettingsDlg::CheckOrientation()
{
    const int group = m_groupCombo.GetCurSel();
    const int system = m_systemCombo.GetCurSel();
    if (group < 0 || system < 0)
        return;
    // Noted before the question, so that a No counts as an answer too and OnOK does not ask again
    // for the same system.
    m_orientationAsked = m_systemKey;
    // GetSystemAt writes a key as well as the flag; it goes to a local buffer, so m_systemKey is
    // untouched.
    char key[200] = {};
    int south = 0;
    AppConverter()->GetSystemAt(static_cast<int>(m_groupCombo.GetItemData(group)),
        static_cast<int>(m_systemCombo.GetItemData(system)), key, &south);
    CKestrelwickApp* app = GetApp();
    const double oriented = app->GetCoordinatesOriented();
    double wanted = oriented;
    // With a south system and an angle of 0, a Yes makes it 180; at 180 already, nothing is asked.
    // A north system asks for any angle other than 0, so 90 would raise the question too.
    if (south == 1 && oriented != 180.0) {
        if (CMessageDlg(GetCaption(), this)
                .AskYesNo(LoadStr(27224,
                    "The selected system is south oriented, change the coordinate orientation to south?"))
            == 1)
            wanted = 180.0;
    } else if (south == 0 && oriented != 0.0) {
        if (CMessageDlg(GetCaption(), this)
                .AskYesNo(LoadStr(27225,
                    "The selected system is north oriented, change the coordinate orientation to north?"))
            == 1)
            wanted = 0.0;
    }
    // A No leaves wanted equal to oriented and nothing is saved. A Yes is saved right away,
    // without waiting for OK.
    if (wanted != oriented) {
        app->SetCoordinatesOriented(wanted);
        app->SaveSettings();
    }
}

// Stores the new group's description and leaves m_systemKey to FillControls, which replaces it
// with a system of that group. The orientation is not asked about here, since the user may only be
// passing through.
void CCoordSysSettingsDlg::OnGroupChange()
{
    const int item = m_groupCombo.GetCurSel();
    if (item < 0)
        return;
    AppConverter()->GetGroupDescription(
        static_cast<int>(m_groupCombo.GetItemData(item)), m_groupDescription, sizeof m_groupDescription);
    CWaitCursor wait;
    FillControls();
}

// Returns without touching the key when nothing is selected. Otherwise the refill brings the
// description in line with the new key.
void CCoordSysSettingsDlg::TakeShownSystem()
{
    const int item = m_systemCombo.GetCurSel();
    if (item < 0)
        return;
    CString text;
    m_systemCombo.GetLBText(item, text);
    CopyName(m_systemKey, sizeof m_systemKey, text);
    FillControls();
}

void CCoordSysSettingsDlg::OnSystemChange()
{
    TakeShownSystem();
    // The system the user chose: its orientation is asked about now.
    CheckOrientation();
}

// The name is emptied first, so that a list without a selection gives an empty name and not the
// previous one.
void CCoordSysSettingsDlg::OnVerticalChange()
{
    const int item = m_verticalCombo.GetCurSel();
    m_verticalName.Empty();
    if (item >= 0)
        m_verticalCombo.GetLBText(item, m_verticalName);
}

// The dialog closes only at the very end. A No to the warning, or records that could not be
// written, returns early and leaves it open with the choice still in the lists.
void CCoordSysSettingsDlg::OnOK()
{
    // A system reached through the group list alone is asked about once,
    // now that it is the one chosen.
    if (m_orientationAsked != CString(m_systemKey))
        CheckOrientation();
    CKestrelwickApp* app = GetApp();
    CCoordSysConverter* converter = AppConverter();
    // A choice the service cannot use would make every later conversion
    // fail: the user hears why and decides before it is recorded.
    if (converter->SetSystems(m_systemKey, m_verticalName) == 0) {
        CString question = converter->GetLastMessage();
        question += "\r\n\r\n";
        question += LoadStr(27229, "Use this coordinate system anyway?");
        // SetSystems was tried on the converter itself, so after a No the project's own systems
        // have to be loaded back before returning.
        if (CMessageDlg(GetCaption(), this).AskYesNo(question, 0) != 1) {
            converter->UseProjectSystems(0);
            return;
        }
    }
    // The project's system is rebuilt from its records: a choice whose
    // records cannot be written leaves the systems in force as they were.
    const int changed = ApplyRecordedSettingChange(
        GetCaption(), "Coordinate system",
        [&](CRawFile* raw) {
            // The first function writes both records to the raw file, the second hands the same
            // names to the application. They must stay paired, or the project would differ from
            // its records.
            raw->WriteCoordinateSystem(m_groupDescription, m_systemKey);
            raw->WriteVerticalTransform(app->GetJobSettings(), m_verticalName);
        },
        [&] {
            app->SetHorizontalSystem(m_systemKey);
            app->SetVerticalSystem(m_verticalName);
        });
    // Called before the result is looked at, because the converter was given the new choice by
    // SetSystems and must return to the project's systems even if recording failed.
    converter->UseProjectSystems(0);
    if (changed != 1)
        return;
    // A datum grid that is not installed leaves a coarser operation in use:
    // said here, where the system is chosen.
    const CString note = converter->GetDatumNote();
    if (!note.IsEmpty())
        CMessageDlg(GetCaption(), this).ShowOk(note);
    CXGDialog::OnOK();
}

// Stores the system and the vertical name as defaults, not the group, which OnInitDialog finds
// again from the key. The project's own systems are not changed and the dialog stays open.
void CCoordSysSettingsDlg::OnSaveAsDefault()
{
    CKestrelwickApp* app = GetApp();
    app->SetDatumHorz(m_systemKey);
    app->SetDatumVert(m_verticalName);
    // A save that failed has said why.
    if (!app->SaveSettings(true))
        return;
    CMessageDlg(GetCaption(), this)
        .ShowOk(LoadStr(27228,
            "Default settings have been saved. These settings will be the defaults for future new projects."));
}

void CCoordSysSettingsDlg::OnCancel()
{
    // In mode 1 the dialog can only be left with OK.
    if (m_mode == 1)
        OnSaveAsDefault();
    else
        CXGDialog::OnCancel();
}

// LayOut invalidates the window, so m_rearrange is cleared after it; otherwise each paint would
// lay out again and ask for the next.
void CCoordSysSettingsDlg::OnPaint()
{
    if (m_rearrange == 1) {
        LayOut();
        m_rearrange = 0;
    }
    Default();
}

void CCoordSysSettingsDlg::LayOut()
{
    CRect body;
    GetClientRect(&body);
    ArrangeFrame(body);
    body.DeflateRect(3, 2);
    auto place = [this](UINT id, int x, int y, int width, int height) {
        if (CWnd* control = GetDlgItem(id))
            control->MoveWindow(x, y, width, height);
    };
    const int row = 24;
    const int labelWidth = 44;
    const int left = body.left + 6;
    const int field = body.left + 6 + labelWidth;
    const int fieldWidth = body.right - 6 - field;
    // The vertical box has a fixed height of 14 + 24 + 4 = 42 and the horizontal one gets the
    // rest. In a body 246 high that is 246 - 42 - 4 = 200; the description then starts at 64 and
    // is 200 - 64 - 6 = 130 high, and the vertical box starts at 204.
    const int verticalHeight = 14 + row + 4;
    const int horizontalHeight = body.Height() - verticalHeight - 4;
    int y = body.top;
    place(IdHorizontalBox, body.left, y, body.Width(), horizontalHeight);
    y += 16;
    // Labels sit 4 lower than the lists, so that their text lines up with the text in the field.
    place(IdGroupLabel, left, y + 4, labelWidth - 4, 14);
    m_groupCombo.MoveWindowFullHeight(field, y, fieldWidth, 20);
    y += row;
    place(IdSystemLabel, left, y + 4, labelWidth - 4, 14);
    m_systemCombo.MoveWindowFullHeight(field, y, fieldWidth, 20);
    y += row;
    place(IdInfoLabel, left, y + 4, labelWidth - 4, 14);
    place(IdInfo, field, y, fieldWidth, body.top + horizontalHeight - y - 6);
    y = body.top + horizontalHeight + 4;
    place(IdVerticalBox, body.left, y, body.Width(), verticalHeight);
    y += 16;
    place(IdVerticalLabel, left, y + 4, labelWidth - 4, 14);
    m_verticalCombo.MoveWindowFullHeight(field, y, fieldWidth, 20);
    Invalidate();
}
