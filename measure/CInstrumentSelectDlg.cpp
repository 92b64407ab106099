/*
 * Chooses what the program talks to and its named profile, then makes or breaks the connection.
 * The chosen type lives in the application object: a radio click writes it there, and RefreshType
 * rebuilds radios, list and buttons from it. Total station profiles come from the instrument, GNSS
 * profiles from the controller's store. OnOK works as a toggle: when connected it disconnects and
 * stays open, otherwise it saves the settings, connects, updates the toolbar, writes a note to the
 * raw file and closes. Add swaps the list for a name box, and Save swaps it back.
 */
#include "measure/CInstrumentSelectDlg.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnssui/CGnssProfileStore.h"
#include "measure/MeasureLayout.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2Model.h"

namespace {

// Profile names are kept to what the list shows.
constexpr int kProfileNameLimit = 100;

// Runs parallel to kRadioTypes and to the texts and portraitSlot in the template: one index means
// the same choice in all of them, so their order must change together.
const UINT kTypeRadios[6] = { CInstrumentSelectDlg::IdTotalStation, CInstrumentSelectDlg::IdTotalStationDemo,
    CInstrumentSelectDlg::IdGpsRover, CInstrumentSelectDlg::IdGpsReference, CInstrumentSelectDlg::IdGpsDemo,
    CInstrumentSelectDlg::IdNone };
// Index 3, the GPS Reference radio, stands for type 16. A type without an entry here, such as the
// 1 that Connect accepts, leaves all six radios unchecked.
const int kRadioTypes[6] = { 2, 3, 4, 16, 32, 64 };

bool IsGnssType(int type)
{
    return type == 4 || type == 16 || type == 32;
}

// Builds both layouts; the id tells which. The cx passed in sizes the dialog and is then reused as
// the width the controls fill: portrait is 190 wide but lays its controls out in 156.
DialogTemplate MakeInstrumentSelectTemplate(UINT id, int cx, int cy)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = cx;
    t.cy = cy;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const UINT none = static_cast<UINT>(-1);
    const bool landscape = id == CInstrumentSelectDlg::IDD_LANDSCAPE;
    // The controls keep to what a hand-held screen shows across.
    cx = landscape ? 206 : 156;
    const int typeWidth = landscape ? cx / 2 - 6 : cx - 8;
    int y = 16;
    // Landscape stacks the six radios in one column: the box reaches below
    // the last one.
    t.AddItem("Button", "Instrument Type", none, 4, y, typeWidth, landscape ? 64 : 56, BS_GROUPBOX);
    const char* texts[6] = { "Total Station", "Total Station Demo", "GPS Rover", "GPS Reference", "GPS Demo", "None" };
    // Portrait sets the radios in two columns of three; "GPS Reference"
    // needs the wide first column.
    const int portraitSlot[6] = { 0, 1, 3, 2, 4, 5 };
    // A portrait slot n lies in column n / 3 and row n % 3. GPS Rover, i = 2, has slot 3 and heads
    // the second column; GPS Reference, i = 3, has slot 2 and ends the first.
    for (int i = 0; i < 6; ++i) {
        const int column = landscape ? 0 : portraitSlot[i] / 3;
        const int row = landscape ? i : portraitSlot[i] % 3;
        const int w = landscape ? typeWidth - 12 : (column == 0 ? 82 : typeWidth - 12 - 82);
        // A tap checks the radio (and clears the others) before the type
        // handler reads which one is checked.
        t.AddItem("Button", texts[i], kTypeRadios[i], 10 + column * 82, y + 10 + row * (landscape ? 8 : 14), w, 10,
            BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0));
    }
    int px = landscape ? cx / 2 + 2 : 4;
    int py = landscape ? 16 : y + 58;
    const int pw = landscape ? cx / 2 - 6 : cx - 8;
    // WS_GROUP here closes the group that the first radio opened, so the automatic clearing stays
    // among the six radios.
    t.AddItem("Button", "Instrument Profile", none, px, py, pw, 46, BS_GROUPBOX | WS_GROUP);
    t.AddItem("ComboBox", "", CInstrumentSelectDlg::IdProfileList, px + 6, py + 11, pw - 12, 80,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    // Add, Delete and Edit share the row under the list, each wide enough
    // for its word; Save stands beside the name box, which it serves.
    const int bw = (pw - 12) / 3;
    // The name box shares its top left corner with the list and is a third shorter to leave room
    // for Save. ShowListState keeps just one of the two visible.
    t.AddItem("Edit", "", CInstrumentSelectDlg::IdName, px + 6, py + 11, pw - 12 - bw, 13,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "Add", CInstrumentSelectDlg::IdAdd, px + 6, py + 28, bw - 2, 13, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Delete", CInstrumentSelectDlg::IdDelete, px + 6 + bw, py + 28, bw - 2, 13,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Edit", CInstrumentSelectDlg::IdEdit, px + 6 + 2 * bw, py + 28, bw - 2, 13,
        BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Save", CInstrumentSelectDlg::IdSave, px + 6 + pw - 12 - bw + 2, py + 11, bw - 2, 13,
        BS_PUSHBUTTON | WS_TABSTOP);
    py += 48;
    // The narrow landscape column needs three lines for the profile hint.
    const int hintHeight = landscape ? 26 : 18;
    t.AddItem("Static", "Profiles contain equipment settings and measurement tolerances.", none, px, py, pw,
        hintHeight, 0);
    t.AddItem("Static",
        "Connect the data collector to the instrument and switch the power on prior to pressing the 'Connect' "
        "button.",
        none, 4, landscape ? 92 : py + 20, cx - 8, 26, 0);
    return t;
}
DialogTemplate MakeInstrumentSelectPortrait()
{
    return MakeInstrumentSelectTemplate(CInstrumentSelectDlg::IDD, 190, 178);
}
DialogTemplate MakeInstrumentSelectLandscape()
{
    return MakeInstrumentSelectTemplate(CInstrumentSelectDlg::IDD_LANDSCAPE, 223, 163);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeInstrumentSelectPortrait);
KW_REGISTER_DIALOG_TEMPLATE(MakeInstrumentSelectLandscape);

} // namespace

BEGIN_MESSAGE_MAP(CInstrumentSelectDlg, CXGDialog)
ON_BN_CLICKED(CInstrumentSelectDlg::IdTotalStation, OnTypeClicked)
ON_BN_CLICKED(CInstrumentSelectDlg::IdTotalStationDemo, OnTypeClicked)
ON_BN_CLICKED(CInstrumentSelectDlg::IdGpsRover, OnTypeClicked)
ON_BN_CLICKED(CInstrumentSelectDlg::IdGpsReference, OnTypeClicked)
ON_BN_CLICKED(CInstrumentSelectDlg::IdGpsDemo, OnTypeClicked)
ON_BN_CLICKED(CInstrumentSelectDlg::IdNone, OnTypeClicked)
ON_CBN_SELCHANGE(CInstrumentSelectDlg::IdProfileList, OnProfileChanged)
ON_BN_CLICKED(CInstrumentSelectDlg::IdAdd, OnAdd)
ON_BN_CLICKED(CInstrumentSelectDlg::IdSave, OnSave)
ON_BN_CLICKED(CInstrumentSelectDlg::IdDelete, OnDelete)
ON_BN_CLICKED(CInstrumentSelectDlg::IdEdit, OnEdit)
END_MESSAGE_MAP()

CInstrumentSelectDlg::CInstrumentSelectDlg(CWnd* parent)
    : CXGDialog(GetAppLayoutTemplate(CInstrumentSelectDlg::IDD, CInstrumentSelectDlg::IDD_LANDSCAPE), parent)
{
}

CInstrumentSelectDlg::~CInstrumentSelectDlg() = default;

// Asks only the device of the current type. The total station demo and None answer 0, so for them
// the button keeps saying Connect and OnOK never takes its disconnect path.
int CInstrumentSelectDlg::IsConnected() const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    const int type = app->GetInstrumentType();
    if (type == 2)
        return app->GetInstrument()->IsConnected() != 0 ? 1 : 0;
    if (IsGnssType(type))
        return app->GetGnssController()->IsConnected() != 0 ? 1 : 0;
    return 0;
}

// ShowListState has to come before RefreshType: it enables every button, and RefreshType then
// turns off those that the type, the list or the user's rights do not allow.
BOOL CInstrumentSelectDlg::OnInitDialog()
{
    SetCaption(LoadStr(28680, "Instrument Selection"));
    SetButtonLayout(1);
    SetButton1(LoadStr(28681, "Connect"), 2998);
    SetHelpTopic("Select_Instrument.htm");
    CXGDialog::OnInitDialog();
    m_addButton.SubclassDlgItem(IdAdd, this);
    m_deleteButton.SubclassDlgItem(IdDelete, this);
    m_editButton.SubclassDlgItem(IdEdit, this);
    m_saveButton.SubclassDlgItem(IdSave, this);
    for (CToolButton* b : { &m_addButton, &m_deleteButton, &m_editButton, &m_saveButton })
        b->Configure(this, 0, 0, nullptr, FALSE, FALSE, 0, FALSE);
    m_nameBox.SubclassDlgItem(IdName, this);
    m_profileList.SubclassDlgItem(IdProfileList, this);
    m_profileList.LimitText(kProfileNameLimit);
    m_nameBox.SetLimitText(kProfileNameLimit);
    m_nameBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    ShowListState(1);
    // Passing 0 keeps a connection made before the dialog opened, although filling the total
    // station list runs OnProfileChanged.
    RefreshType(0);
    if (GetButton1() != nullptr)
        GetButton1()->SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // default control.
    return FALSE;
}

// Naming (0) disables the radios, so the type OnSave reads is still the one Add was pressed for.
// Going back (1) enables everything without regard to type or rights, so a RefreshType must
// follow, as in OnInitDialog and OnSave.
void CInstrumentSelectDlg::ShowListState(int list)
{
    if (CWnd* b = GetButton1())
        b->EnableWindow(list);
    if (CWnd* b = GetButton2())
        b->EnableWindow(list);
    for (CWnd* w : { static_cast<CWnd*>(&m_addButton), static_cast<CWnd*>(&m_deleteButton),
             static_cast<CWnd*>(&m_editButton) })
        w->EnableWindow(list);
    for (UINT id : kTypeRadios)
        if (CWnd* radio = GetDlgItem(id))
            radio->EnableWindow(list);
    m_profileList.ShowWindow(list ? SW_SHOW : SW_HIDE);
    m_nameBox.ShowWindow(list ? SW_HIDE : SW_SHOW);
    m_saveButton.ShowWindow(list ? SW_HIDE : SW_SHOW);
}

// The argument is kept in m_disconnectAllowed because OnProfileChanged, called from here for type
// 2, reads it. The last line sets it back to 1, so that a later choice in the list does
// disconnect.
void CInstrumentSelectDlg::RefreshType(int disconnectAllowed)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    m_disconnectAllowed = disconnectAllowed;
    // CheckDlgButton changes one button only; without this loop the former radio would stay
    // checked beside the new one.
    for (UINT id : kTypeRadios)
        CheckDlgButton(id, BST_UNCHECKED);
    const bool listWasEnabled = m_profileList.IsWindowEnabled() != 0;
    const int type = app->GetInstrumentType();
    int add = 0;
    int remove = 0;
    int edit = 0;
    for (int i = 0; i < 6; ++i)
        if (kRadioTypes[i] == type)
            CheckDlgButton(kTypeRadios[i], BST_CHECKED);
    if (type == 2) {
        app->GetInstrument()->FillProfileCombo(&m_profileList);
        add = remove = edit = 1;
    } else if (IsGnssType(type)) {
        app->GetGnssController()->GetProfileStore()->FillProfileCombo(&m_profileList, type);
        // The GNSS demo's profiles can be edited but not added or deleted.
        add = remove = type == 32 ? 0 : 1;
        edit = 1;
    } else {
        m_profileList.ResetContent();
    }
    // Makes the profile the refilled list shows the selected one in the instrument as well.
    if (type == 2)
        OnProfileChanged();
    if (listWasEnabled && m_profileList.GetCount() == 0)
        remove = edit = 0;
    // Profiles are added and deleted only by the administrator.
    if (app->RequireAdministrator(0) == 0)
        add = remove = 0;
    m_addButton.EnableWindow(add);
    m_deleteButton.EnableWindow(remove);
    m_editButton.EnableWindow(edit);
    // The list follows Edit, not Add and Delete, so a user without administrator rights can still
    // pick a profile.
    m_profileList.EnableWindow(edit);
    UpdateConnectButton();
    m_disconnectAllowed = 1;
}

// Sets the button's state, text and icon from the type and the connection. A total station needs
// at least one profile before it can be connected; the demo, the GNSS types and None do not, and
// any other type leaves the button disabled.
void CInstrumentSelectDlg::UpdateConnectButton()
{
    CKestrelwickApp* app = GetApp();
    CToolButton* button = GetButton1();
    if (app == nullptr || button == nullptr)
        return;
    const int type = app->GetInstrumentType();
    int enable = 0;
    if (type == 3 || IsGnssType(type) || type == 64)
        enable = 1;
    else if (type == 2)
        enable = m_profileList.GetCount() > 0 ? 1 : 0;
    button->EnableWindow(enable);
    const bool connected = IsConnected() == 1;
    const CString text = connected ? LoadStr(28683, "Disconnect") : LoadStr(28682, "Connect");
    const int icon = connected ? 2997 : 2998;
    SetButton1(text, icon);
    button->SetWindowText(text);
    button->SetIconId(static_cast<UINT>(icon));
    Invalidate();
}

// Both devices are disconnected before the type changes, because IsConnected looks only at the
// current type: a link left open under the old type would no longer show on the button. If no
// radio is found checked, the type stays and the refresh shows it again.
void CInstrumentSelectDlg::OnTypeClicked()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    if (app->GetInstrument()->IsConnected())
        app->GetInstrument()->Disconnect();
    if (app->GetGnssController()->IsConnected())
        app->GetGnssController()->Disconnect();
    for (int i = 0; i < 6; ++i) {
        CWnd* radio = GetDlgItem(kTypeRadios[i]);
        if (radio != nullptr && radio->IsWindowVisible() && IsDlgButtonChecked(kTypeRadios[i]) == BST_CHECKED) {
            app->SetInstrumentType(kRadioTypes[i]);
            break;
        }
    }
    RefreshType(1);
}

// Serves the surveyor's choice and the call from RefreshType. Where disconnecting is allowed it
// comes before SelectProfile, so a device does not stay connected while its profile is exchanged.
// A negative value selects nothing and leaves the profile as it is.
void CInstrumentSelectDlg::OnProfileChanged()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    // The list's first fill during a refresh is not the surveyor's choice:
    // it keeps every connection.
    if (m_disconnectAllowed == 1) {
        if (app->GetInstrument()->IsConnected())
            app->GetInstrument()->Disconnect();
        if (app->GetGnssController()->IsConnected())
            app->GetGnssController()->Disconnect();
    }
    const int type = app->GetInstrumentType();
    const int value = m_profileList.GetSelectedValue();
    if (type == 2 && value >= 0)
        app->GetInstrument()->SelectProfile(value);
    else if (IsGnssType(type) && value >= 0)
        app->GetGnssController()->GetProfileStore()->SelectProfile(value);
    UpdateConnectButton();
}

// Creates nothing yet: it clears the name left by an earlier Add and enters the naming state.
// OnSave adds the profile.
void CInstrumentSelectDlg::OnAdd()
{
    m_nameText.Empty();
    SetDlgItemText(IdName, m_nameText);
    ShowListState(0);
    m_nameBox.SetFocus();
}

// Trimming comes before the emptiness test and the cut, so a name of spaces counts as empty and
// leading spaces use up none of the 100 characters. An empty name adds nothing, yet the dialog
// still returns to the list.
void CInstrumentSelectDlg::OnSave()
{
    CKestrelwickApp* app = GetApp();
    GetDlgItemText(IdName, m_nameText);
    m_nameText.Trim();
    m_nameText = m_nameText.Left(kProfileNameLimit);
    if (m_nameText.IsEmpty()) {
        CMessageDlg box(GetCaption());
        box.ShowOk(LoadStr(28684, "Cannot save a profile without a name."));
    } else if (app != nullptr) {
        const int type = app->GetInstrumentType();
        if (type == 2)
            app->GetInstrument()->AddProfile(m_nameText);
        else if (IsGnssType(type))
            app->GetGnssController()->GetProfileStore()->AddProfile(m_nameText, type);
    }
    ShowListState(1);
    // For a total station this runs OnProfileChanged with disconnecting allowed, so leaving the
    // naming state ends its connection.
    RefreshType(1);
}

// Keeps the last profile, then asks, and only then reads the selected row. With no row selected
// nothing is deleted, even after a yes.
void CInstrumentSelectDlg::OnDelete()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    if (m_profileList.GetCount() == 1) {
        CMessageDlg box(GetCaption());
        box.ShowOk(LoadStr(28685, "Cannot delete last profile."));
        return;
    }
    CMessageDlg ask(GetCaption());
    if (ask.AskBeforeLosing(LoadStr(28686, "Delete current profile?")) != 1)
        return;
    const int type = app->GetInstrumentType();
    const int value = m_profileList.GetSelectedValue();
    if (value < 0)
        return;
    // Type 32 matches neither branch, in step with RefreshType, which turns Delete off for it.
    if (type == 2)
        app->GetInstrument()->DeleteProfile(value);
    else if (type == 4 || type == 16)
        app->GetGnssController()->GetProfileStore()->DeleteProfile(value);
    RefreshType(1);
}

// A GNSS receiver is disconnected before its profile menu opens; for a total station that is left
// to EditProfile. The refresh passes 0, so a connection that exists after editing is kept and
// shown on the button.
void CInstrumentSelectDlg::OnEdit()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    const int type = app->GetInstrumentType();
    if (type == 2) {
        app->GetInstrument()->EditProfile();
    } else if (IsGnssType(type)) {
        app->GetGnssController()->Disconnect();
        app->GetGnssController()->GetProfileStore()->ShowProfileMenu();
    }
    RefreshType(0);
}

// Disconnecting ignores the type and takes both devices. Types 1, 3 and 64 report 1 at once
// without touching a device; the demo's own connection is made later, in FinishConnection.
int CInstrumentSelectDlg::Connect(int connect)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    if (connect == 0) {
        app->GetInstrument()->Disconnect();
        app->GetGnssController()->Disconnect();
        return 1;
    }
    const int type = app->GetInstrumentType();
    if (type == 1 || type == 3 || type == 64)
        return 1;
    if (type == 2)
        return app->GetInstrument()->Connect() == 1 ? 1 : 0;
    if (IsGnssType(type))
        return app->GetGnssController()->Connect() == 1 ? 1 : 0;
    return 0;
}

// Runs after a successful connection, after a failed one and on Cancel, so the toolbar follows the
// chosen type in all three cases.
void CInstrumentSelectDlg::FinishConnection()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    const int type = app->GetInstrumentType();
    if (type == 3) {
        // The demo takes the first model of the table, set before Connect so that the connection
        // is made with it.
        app->GetInstrument()->SelectModel(T2ModelTable()[0].code, 0);
        app->GetInstrument()->Connect();
    }
    CMainFrame* frame = GetAppMainFrame();
    if (frame == nullptr)
        return;
    if (type == 2 || type == 3 || IsGnssType(type))
        if (CT2DialogBar* bar = frame->GetInstrumentToolbar())
            bar->Reset();
    frame->ApplyToolbarMode();
}

// Type 3, for example, gives "Instrument Selected: Type=Total Station,Profile=None,Model=Demo".
// None writes no note.
void CInstrumentSelectDlg::WriteSelectionNote()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    const int type = app->GetInstrumentType();
    CString kind;
    CString profile;
    CString model;
    if (type == 2) {
        kind = "Total Station";
        profile = app->GetInstrument()->GetProfileName();
        model = CT2Instrument::GetModelName(app->GetInstrument()->GetModelCode());
    } else if (type == 3) {
        kind = "Total Station";
        profile = "None";
        model = "Demo";
    } else if (IsGnssType(type)) {
        CGnssProfileStore* store = app->GetGnssController()->GetProfileStore();
        kind = "GNSS";
        profile = store->GetProfile().GNSSProfile;
        model = store->GetProfile().GNSSModel;
    } else {
        return;
    }
    CString note;
    note.Format("Instrument Selected: Type=%s,Profile=%s,Model=%s", kind.c_str(), profile.c_str(), model.c_str());
    app->GetRawFile()->WriteNote(note);
}

// The settings are saved before the attempt, whatever its outcome. FinishConnection also runs
// before the result is tested; after a failure the dialog stays open and no note is written, so
// the surveyor can try again or choose another type.
void CInstrumentSelectDlg::OnOK()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    if (IsConnected() == 1) {
        Connect(0);
        RefreshType(1);
        return;
    }
    app->SaveSettings();
    const int connected = Connect(1);
    FinishConnection();
    if (connected != 1) {
        UpdateConnectButton();
        return;
    }
    WriteSelectionNote();
    EndDialog(IDOK);
}

// Cancel does not take back the chosen type: the settings are saved and the note is written as
// after a connection, and the total station demo is even connected by FinishConnection. The dialog
// closes without an application object too, since both helpers test for it themselves.
void CInstrumentSelectDlg::OnCancel()
{
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
    FinishConnection();
    WriteSelectionNote();
    EndDialog(IDCANCEL);
}
