/*
 * Lists the projects in the data folder and lets the user open, create or delete one. The data
 * folder, and optionally a project name, are set before Run, whose result tells the caller what to
 * do: ID_FILE_OPEN or ID_FILE_NEW, with the project's name and path left in members.
 * FillProjectList rebuilds the grid from the disk whenever the folder or its contents change here,
 * and the commands act on the row selected in the grid. A project already open can be neither
 * reopened nor deleted; it is closed before another is opened or created.
 */
#include "shell/DlgStart.h"

#include "foundation/LoadStr.h"
#include "mapview/MapToolIcons.h"
#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"
#include "platform/win/WinDefs.h"
#include "shell/AdminDlg.h"
#include "shell/DlgNewProj.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"
#include "ui/GridExtensions.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDlgStart, CXGDialog)

namespace {

DialogTemplate MakeProjectManagerTemplate()
{
    DialogTemplate t;
    t.id = CDlgStart::IDD;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Button", "", CDlgStart::IdSetDataDirectory, 1, 12, 158, 16, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CDlgStart::IdList, 1, 30, 158, 60, WS_TABSTOP | WS_BORDER);
    t.AddItem("Button", "New Project", CDlgStart::IdNewProject, 40, 100, 38, 16, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Delete Project", CDlgStart::IdDeleteProject, 80, 100, 38, 16, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Administrator Setup", CDlgStart::IdAdministrator, 120, 100, 38, 16,
        BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeProjectManagerTemplate);

CString WithSlash(const CString& folder)
{
    // An empty folder stays empty; with a slash added it would name the root of the file system.
    if (folder.IsEmpty() || folder.Right(1) == "/")
        return folder;
    return folder + "/";
}

// The settings file's modification time to the minute, as a number that
// sorts in calendar order (yyyyMMddhhmm).
int64_t MinuteKey(const std::tm& t)
{
    // 7 March 2024, 09:05 gives 202403070905. The widening to 64 bits comes first because that
    // number does not fit in 32. tm_year counts from 1900 and tm_mon from 0, hence the two
    // additions.
    return ((((static_cast<int64_t>(t.tm_year) + 1900) * 100 + t.tm_mon + 1) * 100 + t.tm_mday) * 100 + t.tm_hour)
        * 100
        + t.tm_min;
}

// Compares the keys FillProjectList stores with the date cells, not the text shown, whose order of
// day, month and year depends on the locale.
int CALLBACK CompareMinuteKeys(LPARAM cell1, LPARAM cell2, LPARAM)
{
    const auto* a = reinterpret_cast<const CGridCellBase*>(cell1);
    const auto* b = reinterpret_cast<const CGridCellBase*>(cell2);
    if (a == nullptr || b == nullptr)
        return 0;
    return a->m_lParam < b->m_lParam ? -1 : (a->m_lParam > b->m_lParam ? 1 : 0);
}

CKestrelwickDoc* OpenDocument()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetProjectDoc() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgStart, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CDlgStart::IdList, OnListClick)
ON_NOTIFY(NM_DBLCLK, CDlgStart::IdList, OnListDblClick)
END_MESSAGE_MAP()

CDlgStart::CDlgStart(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetBodyWindow(&m_grid);
}

CDlgStart::~CDlgStart() = default;

void CDlgStart::SetDataPath(const CString& folder)
{
    // The slash is settled here once, so the other methods can form a project's path as m_dataPath
    // + name.
    m_dataPath = WithSlash(folder);
}

int CDlgStart::Run(int mode)
{
    // Mode 1 opens the preset project without showing the dialog: the data path "/data/" and the
    // name "Site" give "/data/Site/". Any other mode shows the dialog and returns the code it was
    // ended with.
    if (mode == 1) {
        if (m_projectName.IsEmpty())
            return IDCANCEL;
        m_projectPath = m_dataPath + m_projectName + "/";
        return ID_FILE_OPEN;
    }
    return static_cast<int>(DoModal());
}

bool CDlgStart::IsOpenProject(const CString& name) const
{
    CKestrelwickDoc* doc = OpenDocument();
    if (doc == nullptr || doc->GetProjectFolder().IsEmpty() || name.IsEmpty())
        return false;
    // The comparison of names settles the usual case without touching the disk.
    if (name == doc->GetProjectName() && WithSlash(doc->GetDataFolder()) == m_dataPath)
        return true;
    // The same folder reached through another spelling of the data folder
    // (a link, a doubled separator) is the open project too.
    std::error_code error;
    // With the error argument, a path that cannot be examined gives false, not an exception.
    return std::filesystem::equivalent(OsPath(m_dataPath + name), OsPath(doc->GetProjectFolder()), error);
}

void CDlgStart::CloseOpenProject()
{
    CKestrelwickApp* app = GetApp();
    CKestrelwickDoc* doc = OpenDocument();
    if (app == nullptr || doc == nullptr || doc->GetProjectFolder().IsEmpty())
        return;
    POSITION pos = app->GetFirstDocTemplatePosition();
    // A null path makes the template start a new, empty document, which takes the place of the
    // open project. Without a template the document is reset directly.
    if (CDocTemplate* docTemplate = pos != nullptr ? app->GetNextDocTemplate(pos) : nullptr)
        docTemplate->OpenDocumentFile(nullptr);
    else
        doc->OnNewDocument();
}

void CDlgStart::ShowMessage(const CString& text)
{
    // Before the dialog has a window it cannot own the message box, which is then shown without a
    // parent.
    CMessageDlg box(GetCaption(), GetSafeHwnd() != nullptr ? this : nullptr);
    box.ShowOk(text);
}

void CDlgStart::RefreshExitText()
{
    CKestrelwickDoc* doc = OpenDocument();
    // With a project open, leaving the dialog leads back to it, so the button reads "Cancel"; with
    // none it reads "Exit". The text has to be set again whenever the project is closed while the
    // dialog stays up.
    const bool projectOpen = doc != nullptr && !doc->GetProjectFolder().IsEmpty();
    SetButton2(projectOpen ? LoadStr(23993, "Cancel") : LoadStr(21737, "Exit"), IconCancel);
    RefreshButtons();
}

BOOL CDlgStart::OnInitDialog()
{
    SetCaption(LoadStr(21706, "Project Manager"));
    SetButtonLayout(1);
    SetButton1(LoadStr(21736, "Open"), IconOk);
    RefreshExitText();
    SetHelpTopic("project_manager.htm");
    CXGDialog::OnInitDialog();

    CKestrelwickApp* app = GetApp();
    // Without an application object the layout is taken as landscape, here and in ArrangeControls
    // alike.
    const bool landscape = app == nullptr || app->IsLandscape();
    struct Button {
        CToolButton* button;
        UINT id;
        UINT icon;
        const char* text;
        UINT textId;
    } buttons[] = {
        { &m_deleteProject, IdDeleteProject, landscape ? 695u : 0u, "Delete Project", 21731 },
        { &m_newProject, IdNewProject, landscape ? 568u : 0u, "New Project", 21732 },
        { &m_setDataDirectory, IdSetDataDirectory, 696u, "Set Data Directory", 21729 },
        { &m_administrator, IdAdministrator, 589u, "Administrator Setup", 21728 },
    };
    for (const Button& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Configure(this, b.id, b.icon, LoadStr(b.textId, b.text), FALSE, FALSE, 0, FALSE);
    }
    m_setDataDirectory.SetWindowText(m_dataPath);
    // A square button at the end of the top strip: its name is its tooltip.
    // Its gear is the map tools' settings glyph.
    RegisterMapToolIcons();
    m_administrator.SetIconId(589);
    m_administrator.SetWindowText("");
    m_administrator.SetAlign(CImageButton::AlignIconOnly, TRUE);

    // A preset name with a separator cannot be the name of an entry in the data folder. It is
    // dropped before FillProjectList looks for a row to select.
    if (m_projectName.Find('\\') >= 0 || m_projectName.Find('/') >= 0)
        m_projectName.Empty();
    FillProjectList();
    // The focus goes to Open when the preset project was found in the list, otherwise to New
    // Project.
    if (m_selectedName.IsEmpty())
        m_newProject.SetFocus();
    else if (GetButton1() != nullptr)
        GetButton1()->SetFocus();
    SetActiveWindow();
    SetForegroundWindow();
    return FALSE;
}

void CDlgStart::FillProjectList()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    // Drawing stays off while the rows are rebuilt; both ways out of the method below must turn it
    // on again.
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetEditable(FALSE);
    m_grid.SetColumnCount(3);
    // The single row is the header, so projects start at row 1 and a selected row of 0 means none.
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    // Header clicks sort through SortProjects, which keeps the direction.
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetListMode(TRUE);
    m_grid.SetItemText(0, ColProject, LoadStr(21722, "Project"));
    m_grid.SetItemText(0, ColDate, LoadStr(21723, "Date"));
    m_grid.SetItemText(0, ColFiles, "Files");
    m_selectedRow = 0;
    m_selectedName.Empty();

    CString folder = m_dataPath;
    if (folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    if (folder.IsEmpty() || !FolderExists(folder)) {
        // Drawing is restored before the question is asked, because a Yes leads through
        // OnSetDataDirectory back into this method. The question therefore returns until a folder
        // is found, or the user declines it or cancels the browser.
        m_grid.SetRedraw(TRUE, TRUE);
        CString text;
        text.Format("%s %s. %s", static_cast<const char*>(LoadStr(21725, "Unable to find specified data directory:")),
            static_cast<const char*>(m_dataPath),
            static_cast<const char*>(LoadStr(21726, "Press Yes to specify data directory now.")));
        CMessageDlg box(LoadStr(21724, "Cannot find data directory"), this);
        if (box.AskYesNo(text) == 1)
            OnSetDataDirectory();
        return;
    }

    std::vector<CString> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(OsPath(folder), error)) {
        std::error_code kindError;
        // is_directory follows links, so a link to a project folder is listed as well;
        // RemoveProjectFolder has a case for it. An entry that cannot be examined is passed over.
        if (!entry.is_directory(kindError))
            continue;
        names.push_back(FromOsPath(entry.path().filename().string()));
    }
    for (const CString& name : names) {
        const CString projectFolder = m_dataPath + name + "/";
        // A folder counts as a project when it holds a settings file of its own name in any letter
        // case, such as "SITE.INI" in "Site".
        const CString settings = FindFileNoCase(projectFolder, name + ".ini");
        // A folder a killed creation left is listed (its date "Invalid"),
        // so that it can be deleted here rather than by hand.
        if (settings.IsEmpty() && !CKestrelwickDoc::IsUnfinishedProjectFolder(m_dataPath + name, name))
            continue;
        const int row = m_grid.InsertRow(name);
        m_grid.SetItemText(row, ColProject, name);
        struct stat info {};
        // An unfinished folder has no settings file, so stat fails and the row gets "Invalid" in
        // place of a date.
        if (::stat(OsPath(settings).c_str(), &info) != 0) {
            m_grid.SetItemText(row, ColDate, LoadStr(21727, "Invalid"));
        } else {
            std::tm local {};
            const std::time_t when = info.st_mtime;
            localtime_r(&when, &local);
            SYSTEMTIME t {};
            t.wYear = static_cast<WORD>(local.tm_year + 1900);
            t.wMonth = static_cast<WORD>(local.tm_mon + 1);
            t.wDay = static_cast<WORD>(local.tm_mday);
            CString text = FormatLocaleDate(t);
            // If the locale yields no date text, the form 2024-03-07 is used.
            if (text.IsEmpty())
                text.Format("%4d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
            m_grid.SetItemText(row, ColDate, text);
            // The key is kept beside the text for CompareMinuteKeys; it also holds the time of
            // day, so projects saved on one day still sort in order.
            m_grid.SetItemData(row, ColDate, static_cast<LPARAM>(MinuteKey(local)));
        }
        if (!CKestrelwickDoc::ListOutsidePaths(projectFolder, name).empty())
            m_grid.SetItemText(row, ColFiles, "Outside");
        // Only the preset or last chosen project name is looked for, in its exact letter case. The
        // row is not recorded yet, as the sort below moves rows.
        if (!m_projectName.IsEmpty() && name == m_projectName)
            m_selectedName = name;
    }
    SortProjects();
    if (!m_selectedName.IsEmpty())
        SelectProject(m_selectedName);
    m_grid.SetRedraw(TRUE, TRUE);
    // Column widths and the scroll to the selected row are left to ArrangeControls, which the next
    // paint runs.
    m_layoutPending = 1;
    Invalidate();
}

void CDlgStart::SortProjects(int column)
{
    // A new column starts ascending and a repeated one turns the direction round: coming from
    // another column, one click on Date puts the oldest first and a second the newest. A negative
    // column sorts again with the column and direction in force.
    if (column >= 0) {
        if (column == m_sortColumn) {
            m_sortAscending = m_sortAscending ? 0 : 1;
        } else {
            m_sortColumn = column;
            m_sortAscending = 1;
        }
    }
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    if (m_sortColumn == ColDate)
        m_grid.SortItems(CompareMinuteKeys, ColDate, m_sortAscending ? TRUE : FALSE);
    else
        m_grid.SortItems(CompareGridTextNoCase, m_sortColumn, m_sortAscending ? TRUE : FALSE);
    // Sorting moves the rows, so the selected project is found again by its name and its new row
    // recorded.
    if (!m_selectedName.IsEmpty())
        SelectProject(m_selectedName);
    m_grid.Invalidate();
}

std::vector<CString> CDlgStart::GetListedNames() const
{
    std::vector<CString> names;
    for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
        names.push_back(m_grid.GetItemText(row, ColProject));
    return names;
}

bool CDlgStart::SelectProject(const CString& name)
{
    // The comparison minds letter case, since folders "Site" and "SITE" can stand side by side. If
    // no row matches, the earlier selection is left as it was.
    for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row) {
        if (m_grid.GetItemText(row, ColProject) != name)
            continue;
        m_selectedRow = row;
        m_selectedName = name;
        m_grid.HighlightRow(row);
        return true;
    }
    return false;
}

CString CDlgStart::SelectedRowName() const
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    // No selection, or one in the header, gives an empty name, which OnOpen and OnDeleteProject
    // take as nothing to do.
    if (!range.IsValid() || range.GetMinRow() < m_grid.GetFixedRowCount())
        return CString();
    return m_grid.GetItemText(range.GetMinRow(), ColProject);
}

// ---------------------------------------------------------------- commands

void CDlgStart::OnOK()
{
    OnOpen();
}

void CDlgStart::OnOpen()
{
    const CString name = SelectedRowName();
    if (name.IsEmpty())
        return;
    m_selectedName = name;
    // This test must come before CloseOpenProject: once the project is closed, nothing would
    // match, and the refusal would come too late to keep it open.
    if (IsOpenProject(name)) {
        ShowMessage(LoadStr(21734, "Cannot open current project."));
        return;
    }
    CloseOpenProject();
    m_projectPath = m_dataPath + name + "/";
    m_projectName = name;
    // The path and name are set before the dialog ends, because the caller reads them after
    // receiving this code.
    EndDialog(ID_FILE_OPEN);
}

void CDlgStart::OnNewProject()
{
    // The open project is closed before the name is asked for, so cancelling the name dialog does
    // not bring it back.
    CloseOpenProject();
    CDlgNewProj dialog(this);
    dialog.SetDataPath(m_dataPath);
    if (dialog.DoModal() == IDOK) {
        m_projectName = dialog.GetProjectName();
        m_projectPath = m_dataPath + m_projectName + "/";
        EndDialog(ID_FILE_NEW);
        return;
    }
    // No project is open any more.
    RefreshExitText();
    // Asks OnPaint for a new arrangement, as the exit button has just been given its text again.
    RequestArrange();
    Invalidate();
}

// Removes a project folder with its contents and returns the paths that are still there; an empty
// result means that all went. One failure does not stop the rest from being removed.
std::vector<CString> CDlgStart::RemoveProjectFolder(const CString& folder)
{
    namespace fs = std::filesystem;
    std::vector<CString> left;
    const fs::path root(OsPath(folder));
    std::error_code error;
    // A project listed through a link to a folder elsewhere: the link goes,
    // never what the folder it names holds (files the program never made
    // among them).
    if (fs::is_symlink(fs::symlink_status(root, error))) {
        std::error_code linkError;
        // remove answers false without an error when there was nothing to remove, so both results
        // are tested, here and below.
        if (!fs::remove(root, linkError) || linkError)
            left.push_back(folder);
        return left;
    }
    error.clear();
    // Deepest entries first; a link is removed as a link, never followed.
    std::vector<fs::path> entries;
    // The walk names a folder before its contents, so going through the list backwards empties
    // each folder before its own turn: "a", "a/b", "a/b/c" are removed as "a/b/c", "a/b", "a".
    // Collecting the list first keeps the removals from disturbing the walk.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end; !error && it != end;
         it.increment(error))
        entries.push_back(it->path());
    // A walk that broke off may have missed entries, so the folder itself is reported. What was
    // found up to then is still removed below.
    if (error)
        left.push_back(folder);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        std::error_code removeError;
        if (!fs::remove(*it, removeError) || removeError)
            left.push_back(FromOsPath(it->string()));
    }
    std::error_code rootError;
    if (!fs::remove(root, rootError) || rootError) {
        // A folder that is not empty cannot be removed, so it joins whatever was left inside it.
        // It is already at the front if the walk broke off, and is not named twice.
        if (left.empty() || left.front() != folder)
            left.push_back(folder);
    }
    return left;
}

void CDlgStart::OnDeleteProject()
{
    const CString name = SelectedRowName();
    if (name.IsEmpty())
        return;
    m_selectedName = name;
    if (IsOpenProject(name)) {
        ShowMessage(LoadStr(21733, "Cannot delete current project."));
        return;
    }
    CMessageDlg ask(GetCaption(), this);
    // Anything but a clear yes leaves the project alone.
    if (ask.AskBeforeLosing(LoadStr(21730, "Delete project '") + name + "'?") != 1)
        return;
    const CString folder = m_dataPath + name;
    const std::vector<CString> left = RemoveProjectFolder(folder);
    if (!left.empty()) {
        CString text;
        text.Format("%s %s.", static_cast<const char*>(LoadStr(21735, "Unable to remove")),
            static_cast<const char*>(folder));
        text += " These could not be removed:";
        for (const CString& path : left)
            text += "\n" + path;
        ShowMessage(text);
    }
    m_selectedName.Empty();
    // The list is read from the disk again, not just shortened by a row, so a project that was
    // only partly removed shows up again if its settings file survived.
    FillProjectList();
}

void CDlgStart::OnSetDataDirectory()
{
    CFileBrowserDlg browser(this);
    browser.SetMode(CFileBrowserDlg::FBM_SELECTPATH);
    browser.SetCaption(GetCaption());
    browser.SetFolder(m_dataPath);
    if (browser.DoModal() != IDOK)
        return;
    // SetDataPath comes first because the button text and the list are both taken from m_dataPath,
    // closing slash included. A cancelled browser has already returned, leaving folder and list
    // unchanged.
    SetDataPath(browser.GetFolder());
    if (m_setDataDirectory.GetSafeHwnd() != nullptr)
        m_setDataDirectory.SetWindowText(m_dataPath);
    FillProjectList();
}

void CDlgStart::OnAdministratorSetup()
{
    CAdminDlg dialog(this);
    dialog.DoModal();
}

BOOL CDlgStart::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word holds the notification and the low word the control, so other notifications
    // from these buttons, and all other controls, go on to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IdSetDataDirectory: OnSetDataDirectory(); return TRUE;
        case IdNewProject: OnNewProject(); return TRUE;
        case IdDeleteProject: OnDeleteProject(); return TRUE;
        case IdAdministrator: OnAdministratorSetup(); return TRUE;
        default: break;
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CDlgStart::OnListClick(NMHDR* header, LRESULT* result)
{
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(header);
    // Row 0 is the header, where a click sorts. A click outside the cells, with a negative row,
    // does neither.
    if (view->iRow == 0 && view->iColumn >= 0)
        SortProjects(view->iColumn);
    else if (view->iRow > 0)
        m_selectedName = SelectedRowName();
    *result = 0;
}

void CDlgStart::OnListDblClick(NMHDR* header, LRESULT* result)
{
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    // A double click on the header or outside the rows opens nothing.
    if (view->iRow < m_grid.GetFixedRowCount())
        return;
    // OnOpen takes the project from the grid's selection, so the clicked row is selected first.
    m_grid.HighlightRow(view->iRow);
    OnOpen();
}

// ------------------------------------------------------------------ layout

void CDlgStart::ArrangeControls()
{
    CRect client;
    GetClientRect(&client);
    ArrangeFrame(client);
    CKestrelwickApp* app = GetApp();
    const bool landscape = app == nullptr || app->IsLandscape();
    const int width = client.Width();
    const int top = client.bottom - 1;
    const int h = GetButtonBarHeight();
    int x = client.left + 1;
    // Sets a button at x and moves x past it with a gap of 1. The position advances even for a
    // button without a window, so the others keep their places.
    auto place = [&](CWnd* button, int w) {
        if (button != nullptr && button->GetSafeHwnd() != nullptr)
            button->SetWindowPos(&CWnd::wndTop, x, top, w, h, SWP_NOOWNERZORDER);
        x += w + 1;
    };
    if (landscape) {
        // In a client area 400 wide the three buttons are 99 wide and start at 1, 101 and 201.
        place(GetButton1(), width / 4 - 1);
        place(&m_newProject, width / 4 - 1);
        place(&m_deleteProject, width / 4 - 1);
    } else {
        // In portrait Open takes the larger share: at a width of 240 the three are 71, 47 and 47
        // wide and start at 1, 73 and 121.
        place(GetButton1(), width * 30 / 100 - 1);
        place(&m_newProject, width * 20 / 100 - 1);
        place(&m_deleteProject, width * 20 / 100 - 1);
    }
    // The last button takes what remains up to the right margin, including what the divisions
    // above rounded away: 98 at a width of 400.
    place(GetButton2(), client.right - 1 - x);
    // The administrator mode is entered only through "Administrator
    // Setup": while a lock word is set the button stands at the right end
    // of the top strip, else it stays hidden and the strip is the data
    // folder's alone.
    const bool administrator = app != nullptr && !app->GetAdminPassword().IsEmpty();
    const int adminWidth = administrator ? 32 + 1 : 0;
    // At a width of 400 with the administrator button shown, this one is 400 - 2 - 33 = 365 wide
    // and ends at 366; the other starts at 367, a gap of 1.
    m_setDataDirectory.MoveWindow(client.left + 1, client.top + 1, width - 2 - adminWidth, 32, TRUE);
    if (administrator) {
        m_administrator.MoveWindow(client.right - 1 - 32, client.top + 1, 32, 32, TRUE);
        m_administrator.ShowWindow(SW_SHOW);
    } else {
        m_administrator.ShowWindow(SW_HIDE);
    }
    const int listTop = client.top + 1 + 32 + 1;
    m_grid.MoveWindow(client.left + 1, listTop, width - 2, client.bottom - 1 - listTop, TRUE);
    CRect list;
    // Measured after the move, so that the columns share the grid's new inner width.
    m_grid.GetClientRect(&list);
    const int projectWidth = list.Width() * 45 / 100;
    const int dateWidth = list.Width() * 30 / 100;
    m_grid.SetColumnWidth(ColProject, projectWidth);
    m_grid.SetColumnWidth(ColDate, dateWidth);
    // The last column takes the rest, so the three fill the grid exactly despite rounding: 333
    // splits into 149, 99 and 85.
    m_grid.SetColumnWidth(ColFiles, list.Width() - projectWidth - dateWidth);
    // Row 0 stands for no selection, so there is nothing to scroll to.
    if (m_selectedRow > 0)
        m_grid.EnsureVisible(m_selectedRow, 0);
}

void CDlgStart::OnPaint()
{
    // The controls are moved only when an arrangement is due and the buttons have their windows.
    // Clearing both flags afterwards lets ordinary repaints pass without moving anything.
    if ((m_layoutPending || IsArrangeRequested()) && m_newProject.GetSafeHwnd() != nullptr) {
        ArrangeControls();
        m_layoutPending = 0;
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}
