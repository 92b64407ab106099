/*
 * Lets the user check and replace the files a project works with: automap template, feature list
 * and raw data. The button handlers ask or browse, then hand the answer to a Choose method, which
 * records it as paths and flags; no file is created or copied here. ShowFileNames carries the
 * recorded state to the screen, and OnOK closes the dialog only when ValidateFiles accepts it.
 * Paths are kept in full in the members while the boxes show names only, so the members are what
 * counts.
 */
#include "records/CProjectReviewDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"

namespace {

// The same controls in both shapes; the landscape one puts each box beside
// its button, the portrait one below it.
DialogTemplate MakeReviewTemplate(bool landscape)
{
    DialogTemplate t;
    t.id = landscape ? CProjectReviewDlg::IDD_LANDSCAPE : CProjectReviewDlg::IDD_PORTRAIT;
    t.cx = landscape ? 212 : 148;
    t.cy = landscape ? 148 : 196;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    auto add = [&](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy, DWORD style) {
        t.AddItem(cls, text, id, x, y, cx, cy, style);
    };
    struct Row {
        UINT button;
        const char* landscapeText;
        const char* portraitText;
        UINT box;
    };
    const Row rows[] = {
        { CProjectReviewDlg::IDC_AUTOMAP_FILE, "Select Automap Template File", "Automap Template File",
            CProjectReviewDlg::IDC_AUTOMAP_NAME },
        { CProjectReviewDlg::IDC_FEATURE_LIST_FILE, "Select Feature List File", "Feature List File",
            CProjectReviewDlg::IDC_FEATURE_LIST_NAME },
        { CProjectReviewDlg::IDC_RAW_FILE, "Select Raw Data File", "Raw Data File", CProjectReviewDlg::IDC_RAW_NAME },
    };
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    const DWORD box = WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
    // Landscape rows start at 14, 38 and 62, with the 13 high box 4 lower to centre it on its 21
    // high button. Portrait rows start at 14, 47 and 80; each button ends at 30, 63 or 96 and its
    // box begins one unit below.
    for (int i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        if (landscape) {
            add("Button", row.landscapeText, row.button, 3, 14 + 24 * i, 108, 21, button);
            add("Edit", "", row.box, 114, 18 + 24 * i, 95, 13, box);
        } else {
            add("Button", row.portraitText, row.button, 3, 14 + 33 * i, 142, 16, button);
            add("Edit", "", row.box, 3, 31 + 33 * i, 142, 13, box);
        }
    }
    if (landscape) {
        add("Button", "Encrypted Raw Data File", CProjectReviewDlg::IDC_ENCRYPTED, 5, 88, 200, 12,
            BS_AUTOCHECKBOX | WS_TABSTOP);
        add("Button", "Modify Project Information", CProjectReviewDlg::IDC_MODIFY_PROJECT_INFO, 3, 102, 206, 22,
            button);
    } else {
        add("Button", "Encrypted", CProjectReviewDlg::IDC_ENCRYPTED, 5, 114, 138, 12, BS_AUTOCHECKBOX | WS_TABSTOP);
        add("Button", "Modify Project Information", CProjectReviewDlg::IDC_MODIFY_PROJECT_INFO, 3, 130, 142, 24,
            button);
    }
    return t;
}

DialogTemplate MakeLandscapeReviewTemplate()
{
    return MakeReviewTemplate(true);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLandscapeReviewTemplate);

DialogTemplate MakePortraitReviewTemplate()
{
    return MakeReviewTemplate(false);
}
KW_REGISTER_DIALOG_TEMPLATE(MakePortraitReviewTemplate);

// Without an application object the landscape shape is used. The constructor asks once, so the
// shape is fixed for the life of the dialog.
bool LandscapeLayout()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsLandscape();
}

// Where a path's file name starts: after its last separator. Paths read
// from older settings may still use backslashes.
int FileNameStart(const CString& path)
{
    int slash = path.ReverseFind('/');
    int backslash = path.ReverseFind('\\');
    // The later separator wins: "jobs\a/b.raw" has them at 4 and 6, so the name starts at 7. With
    // neither present both searches give -1 and the whole path is the name.
    return (slash > backslash ? slash : backslash) + 1;
}

} // namespace

BEGIN_MESSAGE_MAP(CProjectReviewDlg, CXGDialog)
ON_BN_CLICKED(CProjectReviewDlg::IDC_ENCRYPTED, OnEncryptedClicked)
ON_BN_CLICKED(CProjectReviewDlg::IDC_AUTOMAP_FILE, OnAutomapFile)
ON_BN_CLICKED(CProjectReviewDlg::IDC_FEATURE_LIST_FILE, OnFeatureListFile)
ON_BN_CLICKED(CProjectReviewDlg::IDC_RAW_FILE, OnRawDataFile)
ON_BN_CLICKED(CProjectReviewDlg::IDC_MODIFY_PROJECT_INFO, OnModifyProjectInfo)
END_MESSAGE_MAP()

CProjectReviewDlg::CProjectReviewDlg(CWnd* parent)
    : CXGDialog(LandscapeLayout() ? IDD_LANDSCAPE : IDD_PORTRAIT, parent)
{
}

CProjectReviewDlg::~CProjectReviewDlg() = default;

// Empty when no project is open, so callers need no test of their own.
CString CProjectReviewDlg::ProjectName() const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetProjectDoc() == nullptr)
        return CString();
    return app->GetProjectDoc()->GetProjectName();
}

CString CProjectReviewDlg::GetCaption() const
{
    return LoadStr(23991, "Project Review: ") + ProjectName();
}

CString CProjectReviewDlg::FileNameOf(const CString& path)
{
    return path.Mid(FileNameStart(path));
}

// No separator is inserted, so m_projectFolder must end with one: "/jobs/" and project "Hill" give
// "/jobs/Hill_automap.csv". ValidateFiles looks for this file when the chosen template is missing.
CString CProjectReviewDlg::GetProjectAutomapPath() const
{
    return m_projectFolder + ProjectName() + "_automap.csv";
}

void CProjectReviewDlg::OnEncryptedClicked()
{
    if (!HasWindow())
        return;
    // Brings the new tick into m_encrypted before it is applied to the raw file's name.
    UpdateData(TRUE);
    ApplyEncryptedChoice(m_encrypted);
    ShowFileNames();
}

// Keeps the raw file's extension in step with the tick box. Any nonzero value counts as ticked,
// and a name without the expected mark is left alone.
void CProjectReviewDlg::ApplyEncryptedChoice(int ticked)
{
    m_encrypted = ticked != 0 ? 1 : 0;
    // A folder whose name holds ".raw" must keep its name: only the file
    // name's extension mark is switched.
    int start = FileNameStart(m_rawFilePath);
    // For "/jobs/old.raw/site.raw" the name starts at 14, so only "site.raw" becomes "site.rae"
    // and the folder is untouched.
    CString name = m_rawFilePath.Mid(start);
    if (m_encrypted)
        name.Replace(".raw", ".rae");
    else
        name.Replace(".rae", ".raw");
    m_rawFilePath = m_rawFilePath.Left(start) + name;
}

// An empty path stands for a new automap file; ValidateFiles skips its template check in that
// case.
void CProjectReviewDlg::ChooseNewAutomap()
{
    m_automapPath.Empty();
}

void CProjectReviewDlg::ChooseAutomapTemplate(const CString& path)
{
    m_automapPath = path;
    m_copyAutomap = 1;
}

void CProjectReviewDlg::ChooseFeatureList(const CString& path)
{
    m_featureListPath = path;
}

// Gives a name without extension, since ChooseNewRawFile adds the one that fits the encryption
// choice. The padded fields keep one project's names in time order: 14:05:09 ends in "_140509".
CString CProjectReviewDlg::MakeDefaultRawFileName() const
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString name;
    name.Format("%s_%04d-%02d-%02d_%02d%02d%02d", ProjectName().c_str(), now.wYear, now.wMonth, now.wDay,
        now.wHour, now.wMinute, now.wSecond);
    return name;
}

// Turns the typed answer into a path in the project folder. An empty answer takes the proposal. On
// false nothing has been recorded, so the earlier raw file choice still stands.
bool CProjectReviewDlg::ChooseNewRawFile(const CString& answer, const CString& proposal)
{
    CString name = answer.IsEmpty() ? proposal : answer;
    // Everything from the first point on is dropped, so that a typed extension cannot disagree
    // with the tick box: "site.v2.raw" becomes "site". An answer such as ".raw" leaves nothing and
    // falls back to the proposal.
    int point = name.Find('.');
    if (point >= 0)
        name = name.Left(point);
    if (name.IsEmpty())
        name = proposal;
    // The new file is made in the project folder and nowhere else.
    bool unusable = name.Find('/') >= 0 || name.Find('\\') >= 0;
    // The cast matters where char is signed: bytes from 0x80 up, as in accented letters, would
    // otherwise be negative and be taken for control characters.
    for (int i = 0; i < name.GetLength() && !unusable; ++i)
        unusable = static_cast<unsigned char>(name[i]) < 0x20;
    if (unusable) {
        CMessageDlg box(GetCaption());
        box.ShowOk("The name \"" + name
            + "\" cannot be used for a raw file: a name must not hold a path separator or a control "
              "character.");
        return false;
    }
    m_rawFilePath = m_projectFolder + name + (m_encrypted ? ".rae" : ".raw");
    // Tells ValidateFiles not to demand that the file exists already. The point options apply to
    // an existing file's records, so they are cleared.
    m_newRawFile = 1;
    m_generatePoints = 0;
    m_overwritePoints = 0;
    return true;
}

void CProjectReviewDlg::ChooseExistingRawFile(const CString& path, int generatePoints, int overwritePoints)
{
    m_rawFilePath = path;
    m_generatePoints = generatePoints != 0 ? 1 : 0;
    // Overwriting has a meaning only while points are generated: called with 0 and 1, both flags
    // end up 0.
    m_overwritePoints = m_generatePoints && overwritePoints != 0 ? 1 : 0;
    m_newRawFile = 0;
}

// Returns 1 when the dialog may close, 0 when the user has to change something. The checks run in
// order and the first one that fails ends the call, so one problem is reported at a time. It also
// works without a window, using the members as they are.
int CProjectReviewDlg::ValidateFiles()
{
    if (HasWindow())
        UpdateData(TRUE);
    CMessageDlg box(GetCaption(), HasWindow() ? this : nullptr);

    // A missing raw file counts only when the encryption choice is closed and no new file was
    // asked for.
    if (!m_encryptionChoosable && !m_newRawFile && !FileExists(m_rawFilePath)) {
        box.ShowOk(LoadStr(24010,
            "Project contains an invalid raw data file. A valid raw data file must be specified for use "
            "with this project."));
        return 0;
    }

    // Asked on each pass while encryption is ticked and still open to choice; answering no keeps
    // the dialog open with the tick in place.
    if (m_encryptionChoosable && m_encrypted
        && !box.AskYesNo(LoadStr(24012,
            "Currently only Kestrelwick and Casewarden can read and use encrypted raw files.  At the time "
            "of the application being released, no desktop software programs can read or use these "
            "encrypted raw files.  Future versions of Bramblecote Tarnwell, Thornmede, and Orrowvale will "
            "be able to read Kestrelwick and Casewarden encrypted raw files. Continue using encryption?")))
        return 0;

    // A missing template is still accepted if the encryption choice is closed and the project has
    // its own automap file: then a stale template path does no harm.
    if (!m_automapPath.IsEmpty() && !FileExists(m_automapPath)
        && (m_encryptionChoosable || !FileExists(GetProjectAutomapPath()))) {
        box.ShowOk(LoadStr(24009,
            "Project contains an invalid automap template file. A valid automap file must be specified for "
            "use with this project."));
        return 0;
    }

    // Unlike the other files, a missing feature list can be waived. Its path is then emptied so
    // the dead path is not kept, and ShowFileNames below clears it from the box.
    if (!m_featureListPath.IsEmpty() && !FileExists(m_featureListPath)) {
        if (!box.AskYesNo(LoadStr(24008,
                "Project contains an invalid feature list file. Continue without a feature list file?")))
            return 0;
        m_featureListPath.Empty();
    }
    ShowFileNames();
    return 1;
}

// ----------------------------------------------------------------- window

BOOL CProjectReviewDlg::OnInitDialog()
{
    SetCaption(GetCaption());
    SetButton1(LoadStr(23994, "Continue"), IconOk);
    SetButton2(LoadStr(23993, "Cancel"), IconCancel);
    SetHelpTopic("review_project_files.htm");
    CXGDialog::OnInitDialog();

    struct {
        CToolButton& button;
        UINT id;
        UINT icon;
        // The text is held by value because the loop passes a bare pointer into it; the array
        // keeps it alive during the Configure call.
        CString tooltip;
    } tools[] = {
        { m_automapButton, IDC_AUTOMAP_FILE, 0, LoadStr(23997, "Select Automap Library File") },
        { m_featureListButton, IDC_FEATURE_LIST_FILE, 0, LoadStr(23998, "Select Feature List") },
        { m_rawFileButton, IDC_RAW_FILE, 0, LoadStr(23999, "Select RAW File (RW5)") },
        { m_projectInfoButton, IDC_MODIFY_PROJECT_INFO, 2741, CString() },
    };
    for (auto& tool : tools) {
        tool.button.SubclassDlgItem(tool.id, this);
        tool.button.Configure(this, tool.id, tool.icon, tool.tooltip.IsEmpty() ? nullptr : tool.tooltip.c_str(),
            FALSE, TRUE, 13, FALSE);
    }
    m_projectInfoButton.SetAlign(CImageButton::AlignIconLeft);
    for (UINT id : { IDC_AUTOMAP_NAME, IDC_FEATURE_LIST_NAME, IDC_RAW_NAME })
        if (CEdit* box = static_cast<CEdit*>(GetDlgItem(id)))
            box->SetReadOnly(TRUE);
    // Once the choice is closed the box only shows the state; ValidateFiles uses the same flag to
    // choose its checks.
    if (!m_encryptionChoosable)
        if (CWnd* check = GetDlgItem(IDC_ENCRYPTED))
            check->EnableWindow(FALSE);
    m_windowReady = true;
    ShowFileNames();
    // The review is mostly confirmed as it stands: the keyboard starts on
    // Continue so that Return confirms it. Left to the dialog manager the
    // focus would land on the first file button, where Return only moves
    // on to the next control.
    if (CWnd* ok = GetButton1())
        ok->SetFocus();
    // FALSE tells the dialog manager that the focus has been set already; TRUE would let it move
    // the focus to its own first control.
    return FALSE;
}

void CProjectReviewDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ENCRYPTED, m_encrypted);
    // The tick box is exchanged both ways, the names only towards the screen. A box holds no
    // folder, so its text could not restore the path.
    if (!dx->m_bSaveAndValidate) {
        CString automap = GetAutomapName();
        CString featureList = GetFeatureListName();
        CString rawFile = GetRawFileName();
        DDX_Text(dx, IDC_AUTOMAP_NAME, automap);
        DDX_Text(dx, IDC_FEATURE_LIST_NAME, featureList);
        DDX_Text(dx, IDC_RAW_NAME, rawFile);
    }
}

void CProjectReviewDlg::ShowFileNames()
{
    if (HasWindow())
        UpdateData(FALSE);
}

// A refusal skips the base call, which leaves the dialog open with the user's choices intact.
void CProjectReviewDlg::OnOK()
{
    if (ValidateFiles() == 1)
        CXGDialog::OnOK();
}

// Gives 0 for the first entry, 1 for the second and -1 when the menu is left without a pick.
// Callers test for 0 and 1 by name, so -1 changes nothing.
int CProjectReviewDlg::AskMenu(const CString& first, const CString& second)
{
    CMenuDlg menu(this);
    menu.SetCaption(GetCaption());
    menu.AddEntry(first, 0, 0);
    menu.AddEntry(second, 1, 0);
    if (menu.Run(0) != CMenuDlg::Picked)
        return -1;
    return menu.GetPickedListIndex();
}

void CProjectReviewDlg::OnAutomapFile()
{
    const int entry = AskMenu(LoadStr(24033, "Create New Automap File"),
        LoadStr(24034, "Copy Existing Automap Template File"));
    if (entry == 0) {
        ChooseNewAutomap();
    } else if (entry == 1) {
        CString path;
        // Leaving the browser without a file keeps the previous template.
        if (BrowseForFile(LoadStr(24018, "Select Automap File"), 34, "*.csv", path))
            ChooseAutomapTemplate(path);
    }
    ShowFileNames();
}

void CProjectReviewDlg::OnFeatureListFile()
{
    CString path;
    if (BrowseForFile(LoadStr(24019, "Select Feature File"), 2, "*.fea", path))
        ChooseFeatureList(path);
    ShowFileNames();
}

void CProjectReviewDlg::OnRawDataFile()
{
    // The tick must be current before going on: it decides the extension of a new file and the
    // filter used for browsing.
    UpdateData(TRUE);
    const int entry
        = AskMenu(LoadStr(24000, "Create New Raw File"), LoadStr(24020, "Copy Existing Raw File"));
    if (entry == 0) {
        const CString proposal = MakeDefaultRawFileName();
        CMessageDlg ask(GetCaption(), this);
        // The result can be ignored: a refused name has been reported already, and the boxes are
        // then filled from the unchanged path.
        if (ask.AskText(LoadStr(24021, "Enter name of new raw file"), proposal, 0))
            ChooseNewRawFile(ask.GetText(), proposal);
        ShowFileNames();
    } else if (entry == 1) {
        CString path;
        if (!BrowseForFile(LoadStr(24027, "Select Raw File"), 34, m_encrypted ? "*.rae" : "*.raw", path))
            return;
        // Recorded early so that the box shows the new name while the questions are open.
        // ChooseExistingRawFile then sets the same path again together with the flags.
        m_rawFilePath = path;
        ShowFileNames();
        CMessageDlg ask(LoadStr(24028, "Raw File"), this);
        int generate = ask.AskYesNo(LoadStr(24029, "Generate points from the new observation records?"));
        // The overwrite question comes up only after a yes to generating points; otherwise the
        // answer is 0.
        int overwrite = generate ? ask.AskBeforeLosing(LoadStr(24030, "Overwrite existing points in the database?")) : 0;
        ChooseExistingRawFile(path, generate, overwrite);
    }
}

void CProjectReviewDlg::OnModifyProjectInfo()
{
    if (CKestrelwickApp* app = GetApp())
        app->EditJobInformation();
}

// Writes to path only when the user confirms a file; on false the caller's string is as it was.
bool CProjectReviewDlg::BrowseForFile(const CString& title, int mode, const char* filter, CString& path)
{
    CFileBrowserDlg browser(this);
    browser.SetCaption(title);
    browser.SetMode(mode);
    browser.SetFolder(m_browseFolder);
    browser.SetFilter(filter);
    if (browser.DoModal() != IDOK)
        return false;
    path = browser.GetPath();
    return true;
}
