/*
 * Lets the user pick a folder, open a file or name a file to save, depending on the mode flags. A
 * folder tree, read branch by branch as it is opened, sets m_folder; that fills the file list, and
 * a chosen row sets m_fileName and m_path. In save mode the name box decides instead, and OnOK
 * builds the path from it and checks it before the dialog closes. Paths are joined by plain
 * concatenation, so a folder that is not empty must end in '/'.
 */
#include "ui/FileBrowserDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"
#include "platform/win/FileListing.h"
#include "shell/DlgResults.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/FrameworkIcons.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The file system root stands where the hand-held devices list their drives.
const char kRootFolder[] = "/";
// The template of the file preview (one multi-line edit box).
const UINT kPreviewTemplate = 170;

// OnInitDialog attaches its control objects by the ids given here, so an item removed or
// renumbered has to change there too.
DialogTemplate MakeFileBrowserTemplate()
{
    DialogTemplate t;
    t.id = CFileBrowserDlg::IdTemplate;
    t.cx = 252;
    t.cy = 161;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // Placed again at run time; these are the places in the landscape layout.
    t.AddItem("SysTreeView32", "", CFileBrowserDlg::IdTree, 1, 14, 124, 110,
        TVS_HASBUTTONS | TVS_HASLINES | WS_BORDER | WS_TABSTOP);
    t.AddItem("SysListView32", "", CFileBrowserDlg::IdList, 126, 14, 124, 110,
        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
    t.AddItem("Static", "Save as filename", CFileBrowserDlg::IdNameLabel, 5, 126, 55, 12, SS_LEFT);
    t.AddItem("Edit", "", CFileBrowserDlg::IdNameBox, 61, 126, 189, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeFileBrowserTemplate);

// The short date and the time without seconds, in local time; a part whose
// formatting fails is left out.
CString FormatModified(std::time_t modified)
{
    const SYSTEMTIME t = LocalSystemTime(modified);
    // A year of 0 is taken as a time that could not be converted, and the cell stays empty.
    if (t.wYear == 0)
        return CString();
    char date[64] = "";
    char time[64] = "";
    CString text;
    if (::GetDateFormat(0, DATE_SHORTDATE, &t, nullptr, date, sizeof date) > 0)
        text = date;
    if (::GetTimeFormat(0, TIME_NOSECONDS, &t, nullptr, time, sizeof time) > 0) {
        if (!text.IsEmpty())
            text += ' ';
        text += time;
    }
    return text;
}

} // namespace

IMPLEMENT_DYNAMIC(CFileBrowserDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CFileBrowserDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(TVN_ITEMEXPANDING, CFileBrowserDlg::IdTree, OnTreeExpanding)
ON_NOTIFY(TVN_SELCHANGED, CFileBrowserDlg::IdTree, OnTreeSelChanged)
ON_NOTIFY(NM_CLICK, CFileBrowserDlg::IdTree, OnTreeClick)
ON_NOTIFY(NM_DBLCLK, CFileBrowserDlg::IdTree, OnTreeDblClick)
ON_NOTIFY(NM_CLICK, CFileBrowserDlg::IdList, OnListClick)
ON_NOTIFY(NM_DBLCLK, CFileBrowserDlg::IdList, OnListDblClick)
ON_EN_CHANGE(CFileBrowserDlg::IdNameBox, OnNameChanged)
ON_EN_KILLFOCUS(CFileBrowserDlg::IdNameBox, OnNameChanged)
ON_BN_CLICKED(CXGDialog::IdButton3, OnPreview)
END_MESSAGE_MAP()

CFileBrowserDlg::CFileBrowserDlg(CWnd* parent)
    : CXGDialog(IdTemplate, parent)
    , m_filter("*")
{
}

CFileBrowserDlg::~CFileBrowserDlg() = default;

void CFileBrowserDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    // Ties the name box to m_name; OnOK relies on this when it calls UpdateData to fetch what was
    // typed.
    DDX_Text(dx, IdNameBox, m_name);
}

// Whole units only, with the unit chosen before rounding: 1023 gives "1023 bytes", 1048575 gives
// "1024 KB" and 1048576 gives "1 MB".
CString CFileBrowserDlg::FormatSize(std::int64_t size)
{
    CString text;
    if (size < 1024)
        text.Format("%d bytes", static_cast<int>(size));
    else if (size < 1048576)
        text.Format("%.0f KB", static_cast<double>(size) / 1024.0);
    else
        text.Format("%.0f MB", static_cast<double>(size) / 1048576.0);
    return text;
}

CString CFileBrowserDlg::GetExtension() const
{
    // The last dot counts, so a path ending in "plan.old.TXT" gives "txt". Without a dot the whole
    // path comes back in lower case.
    const int dot = m_path.ReverseFind('.');
    CString extension = dot >= 0 ? m_path.Mid(dot + 1) : m_path;
    extension.MakeLower();
    return extension;
}

void CFileBrowserDlg::ShowSavedMessage()
{
    CString text;
    // Shows the path that OnOK left in m_path, including an extension it may have added.
    text.Format(LoadFormatStr(28544, "File saved as:\n%s"), static_cast<const char*>(m_path));
    CMessageDlg box(m_caption, this);
    box.ShowOk(text);
}

// ---- initialisation --------------------------------------------------------------------------

BOOL CFileBrowserDlg::OnInitDialog()
{
    // Comes before the tree's pictures are loaded further down, which ask for these icons by id.
    RegisterFrameworkIcons();
    if (HasMode(FBM_PREVIEW)) {
        SetButtonLayout(3);
        SetButton3(LoadStr(28535, "Preview File"));
    } else {
        SetButtonLayout(1);
    }
    // The order matters when flags are combined: selecting a path wins over opening, and opening
    // over saving.
    if (HasMode(FBM_SELECTPATH))
        SetButton1(LoadStr(28536, "Select Path"));
    else if (HasMode(FBM_OPEN))
        SetButton1(LoadStr(28537, "Open File"));
    else if (HasMode(FBM_SAVE))
        SetButton1(LoadStr(28538, "Save File"));
    CXGDialog::OnInitDialog();

    m_tree.SubclassDlgItem(IdTree, this);
    m_list.SubclassDlgItem(IdList, this);
    m_nameLabel.SubclassDlgItem(IdNameLabel, this);
    m_nameBox.SubclassDlgItem(IdNameBox, this);
    CRect nameClient;
    m_nameBox.GetClientRect(&nameClient);
    // Taken while the box still has its template size; LayoutControls uses it as the height of the
    // name row.
    m_nameHeight = nameClient.Height();

    // Without a folder of the caller's the browser starts where the
    // program keeps its files: the open project's folder, else the data
    // folder (not the file system's root).
    if (m_folder.IsEmpty())
        if (CKestrelwickApp* app = GetApp())
            m_folder = !app->GetProjectFolder().IsEmpty() && FolderExists(app->GetProjectFolder())
                ? app->GetProjectFolder()
                : app->GetDataPath();
    // The closing '/' also keeps prefix comparisons exact: "/data/" is not the beginning of
    // "/database/", while "/data" would be.
    if (!m_folder.IsEmpty() && m_folder.Right(1) != "/")
        m_folder += '/';
    // A preset name loses any folder part (either separator).
    const int separator = std::max(m_fileName.ReverseFind('/'), m_fileName.ReverseFind('\\'));
    // The later of the two separators wins; when neither occurs both searches give -1 and the name
    // stays whole.
    if (separator >= 0)
        m_fileName = m_fileName.Mid(separator + 1);

    // Keeps OnTreeSelChanged from acting on selections made while the tree is set up. It would
    // clear the preset file name and fill the list before its columns exist.
    m_building = true;
    // The order in which the pictures are added gives their numbers in the tree: 0 computer, 1
    // drive, 2 folder.
    if (m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0)) {
        m_images.SetBkColor(RGB(255, 255, 255));
        // The list keeps its own copy of each picture.
        for (UINT icon : { IconComputer, IconDrive, IconFolder }) {
            HICON loaded = static_cast<HICON>(
                ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(icon), IMAGE_ICON, 16, 16, 0));
            m_images.Add(loaded);
            if (loaded != nullptr)
                ::DestroyIcon(loaded);
        }
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    }
    const UINT mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The top item carries its own kind of data, at which GetItemPath stops, so its text never
    // becomes part of a path.
    const HTREEITEM root = m_tree.InsertItem(
        mask, "My Computer", 0, 0, 0, 0, ItemComputer, TVI_ROOT, TVI_LAST);
    // Marked as read at once because its subfolders are added on the next line; OnTreeExpanding
    // then leaves it alone.
    const HTREEITEM drive
        = m_tree.InsertItem(mask, kRootFolder, 1, 1, 0, 0, ItemRead, root, TVI_LAST);
    AddFolders(kRootFolder, drive);
    // One file system root: it is open from the start, as a single drive is.
    m_tree.Expand(drive, TVE_EXPAND);

    // Set by AddFolders when it meets the start folder. It is not set for "/" itself or for a
    // folder that was not found, and then only the top of the tree is opened.
    if (m_initialItem) {
        m_tree.Select(m_initialItem, TVGN_FIRSTVISIBLE);
        m_tree.Select(m_initialItem, TVGN_CARET);
        m_tree.Expand(m_initialItem, TVE_EXPAND);
        // Done by hand, since OnTreeSelChanged, which normally moves the bold mark, returns early
        // during set-up.
        m_tree.SetItemState(m_initialItem, TVIS_BOLD, TVIS_BOLD);
        m_folder = GetItemPath(m_initialItem);
    } else {
        m_tree.Expand(root, TVE_EXPAND);
    }
    m_building = false;

    if (HasMode(FBM_OPEN) || HasMode(FBM_SAVE)) {
        m_list.InsertColumn(0, LoadStr(22339, "Name"), LVCFMT_LEFT, 120);
        // The date takes column 1 when sizes are left out, otherwise column 2. FillFileList counts
        // in the same way, and the two must stay in step.
        int column = 1;
        if (!HasMode(FBM_NOSIZE))
            m_list.InsertColumn(column++, LoadStr(22340, "Size"), LVCFMT_LEFT, 60);
        if (!HasMode(FBM_NODATE))
            m_list.InsertColumn(column, LoadStr(22341, "Date"), LVCFMT_LEFT, 120);
        FillFileList(m_folder, m_filter);
    }

    // Opening and saving need a file first; for selecting a path the current folder is already an
    // answer.
    if (!HasMode(FBM_SELECTPATH))
        EnableResultButtons(FALSE);

    if (HasMode(FBM_SAVE)) {
        if (!m_fileName.IsEmpty()) {
            EnableResultButtons(TRUE);
            // A preset name can be confirmed without typing, so the path and the buttons are made
            // ready here.
            m_path = m_folder + m_fileName;
            m_nameBox.SetWindowText(m_fileName);
            // The whole name is selected, so that typing replaces it.
            m_nameBox.SetSel(0, -1);
        }
        m_nameBox.SetFocus();
    }
    m_nameBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // FALSE keeps the dialog manager from moving the focus, which in save mode has just been given
    // to the name box.
    return FALSE;
}

// ---- the folder tree -------------------------------------------------------------------------

// Adds the visible subfolders of `folder` under `parent`. The branch that
// leads to the dialog's folder is read completely, so that the folder can
// be shown open; every other folder gets a placeholder until it is opened.
void CFileBrowserDlg::AddFolders(const CString& folder, HTREEITEM parent)
{
    const UINT mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    std::vector<CString> names = ListSubfolders(folder);
    // Hidden folders are left out, except the one on the way to the start
    // folder (the data folder under ~/.local/share): it must be reachable.
    if (m_folder.Left(folder.GetLength()) == folder && m_folder.GetLength() > folder.GetLength()) {
        // For `folder` "/home/u/" and a start folder "/home/u/.local/share/", the rest is
        // ".local/share/" and the next step is ".local".
        const CString rest = m_folder.Mid(folder.GetLength());
        const int slash = rest.Find('/');
        const CString next = slash > 0 ? rest.Left(slash) : CString();
        // Added only when it is hidden, exists and is not listed yet. The insertion looks for its
        // place by a search that needs the names sorted without regard to case.
        if (!next.IsEmpty() && next[0] == '.' && FolderExists(folder + next)
            && std::find(names.begin(), names.end(), next) == names.end())
            names.insert(std::lower_bound(names.begin(), names.end(), next,
                             [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; }),
                next);
    }
    for (const CString& name : names) {
        const HTREEITEM item = m_tree.InsertItem(mask, name, 2, 2, 0, 0, ItemRead, parent, TVI_LAST);
        const CString path = folder + name + "/";
        if (path == m_folder)
            m_initialItem = item;
        // True for the start folder and the folders above it, so the recursion follows that one
        // branch. In the start folder no child's path matches any more, and the descent ends with
        // its children marked unread.
        if (m_folder.Left(path.GetLength()) == path) {
            AddFolders(path, item);
        } else {
            AddPlaceholder(path, item);
            // Tells OnTreeExpanding that this folder's real contents have still to be read.
            m_tree.SetItemData(item, ItemUnread);
        }
    }
}

void CFileBrowserDlg::AddPlaceholder(const CString& folder, HTREEITEM item)
{
    // The tree draws an expand button only for an item with children, so one dummy child stands
    // for the unread ones. A folder without subfolders gets none and shows no button.
    if (HasSubfolder(folder))
        m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, "More", 2, 2, 0, 0,
            ItemPlaceholder, item, TVI_LAST);
}

// Walks from the item up to the drive and puts each name in front: "data/" becomes "home/data/"
// and then "/home/data/". The top item or a placeholder gives an empty path.
CString CFileBrowserDlg::GetItemPath(HTREEITEM item) const
{
    CString path;
    for (HTREEITEM it = item; it != nullptr; it = m_tree.GetParentItem(it)) {
        const DWORD_PTR data = m_tree.GetItemData(it);
        if (data != ItemRead && data != ItemUnread)
            break;
        CString part = m_tree.GetItemText(it);
        // The drive's text is already "/", and a second slash is not added to it.
        if (part.Right(1) != "/")
            part += '/';
        path = part + path;
    }
    return path;
}

void CFileBrowserDlg::OnTreeExpanding(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    const HTREEITEM item = reinterpret_cast<NMTREEVIEW*>(nm)->itemNew.hItem;
    // The notification comes for collapsing as well as expanding, and again at each later opening;
    // only a folder not read yet goes on.
    if (item == nullptr || m_tree.GetItemData(item) != ItemUnread)
        return;
    if (const HTREEITEM placeholder = m_tree.GetChildItem(item)) {
        m_tree.DeleteItem(placeholder);
        AddFolders(GetItemPath(item), item);
        // From here on the branch is not read again, so folders created later do not appear in it
        // while the dialog is open.
        m_tree.SetItemData(item, ItemRead);
    }
}

void CFileBrowserDlg::OnTreeSelChanged(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    if (m_building)
        return;
    const NMTREEVIEW* view = reinterpret_cast<NMTREEVIEW*>(nm);
    m_folder = GetItemPath(view->itemNew.hItem);
    // The earlier name and path belonged to the folder just left and must not be combined with the
    // new one.
    m_fileName.Empty();
    m_path.Empty();
    if (HasMode(FBM_OPEN) || HasMode(FBM_SAVE))
        FillFileList(m_folder, m_filter);
    // The bold mark follows the selection, so the current folder can still be told when the focus
    // is in another control.
    if (view->itemOld.hItem)
        m_tree.SetItemState(view->itemOld.hItem, 0, TVIS_BOLD);
    if (view->itemNew.hItem)
        m_tree.SetItemState(view->itemNew.hItem, TVIS_BOLD, TVIS_BOLD);
    // In save mode the buttons stay as they are, because the text in the name box holds for the
    // new folder too.
    if (HasMode(FBM_OPEN))
        EnableResultButtons(FALSE);
}

void CFileBrowserDlg::OnTreeClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // A click on the folder already selected changes no selection and so does not reach
    // OnTreeSelChanged; the buttons are disabled here as well.
    if (HasMode(FBM_OPEN))
        EnableResultButtons(FALSE);
}

void CFileBrowserDlg::OnTreeDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // When a folder is what is wanted, the double click confirms the one that its first click
    // selected.
    if (HasMode(FBM_SELECTPATH))
        OnOK();
    else if (m_list.GetItemCount() > 0)
        // Into the folder: its files, to choose one.
        GotoDlgCtrl(&m_list);
}

// ---- the file list ---------------------------------------------------------------------------

void CFileBrowserDlg::FillFileList(const CString& folder, const CString& filter)
{
    CWaitCursor wait;
    // Removing the old rows also drops their selection, so TakeListSelection finds nothing until a
    // row of the new folder is chosen.
    m_list.DeleteAllItems();
    const bool size = !HasMode(FBM_NOSIZE);
    const bool date = !HasMode(FBM_NODATE);
    for (const FileListEntry& file : ListFiles(folder, filter)) {
        // The row number answered by the insertion is used for the other cells, so they land
        // beside their name wherever the list put it.
        const int row = m_list.InsertItem(m_list.GetItemCount(), file.name);
        int column = 1;
        if (size)
            m_list.SetItemText(row, column++, FormatSize(file.size));
        if (date)
            m_list.SetItemText(row, column, FormatModified(file.modified));
    }
}

// Makes the highlighted row the dialog's result. Without one it answers false and leaves the name,
// the path and the buttons untouched, which its callers use to ignore clicks on empty space.
bool CFileBrowserDlg::TakeListSelection()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return false;
    m_fileName = m_list.GetItemText(row, 0);
    m_path = m_folder + m_fileName;
    // OnOK reads the name from the box when saving, so a row picked for overwriting has to be
    // written there.
    if (HasMode(FBM_SAVE))
        m_nameBox.SetWindowText(m_fileName);
    EnableResultButtons(TRUE);
    return true;
}

void CFileBrowserDlg::OnListClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    TakeListSelection();
}

void CFileBrowserDlg::OnListDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // When saving, a double click on an existing file still passes through OnOK and its checks
    // before anything is replaced.
    if (TakeListSelection() && (HasMode(FBM_OPEN) || HasMode(FBM_SAVE)))
        OnOK();
}

// ---- buttons ---------------------------------------------------------------------------------

void CFileBrowserDlg::EnableResultButtons(BOOL enable)
{
    // The button may not have been created yet, so both the object and its window are tested.
    if (m_button1 && m_button1->GetSafeHwnd())
        m_button1->EnableWindow(enable);
    if (HasMode(FBM_PREVIEW) && m_button3 && m_button3->GetSafeHwnd())
        m_button3->EnableWindow(enable);
}

void CFileBrowserDlg::OnNameChanged()
{
    // The box can report a change before OnInitDialog has attached m_nameBox to it; there is
    // nothing to read then.
    if (!m_nameBox.GetSafeHwnd())
        return;
    m_nameBox.GetWindowText(m_name);
    // Only an empty name disables the buttons here; forbidden characters are left for OnOK to
    // refuse.
    EnableResultButtons(m_name.IsEmpty() ? FALSE : TRUE);
}

void CFileBrowserDlg::OnOK()
{
    // The file opened is the one highlighted, however the crew reached it.
    if (HasMode(FBM_OPEN) && !HasMode(FBM_SELECTPATH) && !TakeListSelection())
        return;
    if (HasMode(FBM_SAVE)) {
        UpdateData(TRUE);
        CString name = m_name;
        // With the filter "*.txt" the name "plan" becomes "plan.txt", while "plan.v2" already has
        // a dot and is kept. The filter "*" adds nothing.
        if (name.Find('.') < 0 && m_filter != "*" && m_filter.Find('.') >= 0) {
            CString extension = m_filter;
            extension.Remove('*');
            name += extension;
        }
        m_fileName = name;
        // Built before the checks because the file system is asked about the full path, with the
        // extension already added.
        m_path = m_folder + name;

        CMessageDlg box(m_caption, this);
        // The characters no file name of the program may hold; '/' would
        // also lead into another folder. Control characters are refused
        // with the same message.
        if (name.FindOneOf("*?\\/:\"'<>|") >= 0 || HasControlCharacter(name)) {
            box.ShowOk(LoadStr(28539, "The file name contains an invalid character."));
            // Returning without the base class's OnOK keeps the dialog open, so that the name can
            // be corrected.
            return;
        }
        struct stat st {};
        // When stat finds nothing under the name, no question is asked. It follows symbolic links,
        // so a link to a folder is treated as a folder.
        if (::stat(OsPath(m_path).c_str(), &st) == 0) {
            // A folder (also "." and "..") or a device of that name is never
            // replaced by a file, whatever the mode allows.
            if (!S_ISREG(st.st_mode) || !HasMode(FBM_OVERWRITE)) {
                box.ShowOk(LoadStr(28541, "The file already exists. Overwriting of files is not permitted."));
                return;
            }
            // Any answer but 1 returns to the dialog with the name still in its box.
            if (box.AskBeforeLosing(LoadStr(28540, "The file already exists. Overwrite file with new content?")) != 1)
                return;
        }
    }
    // Reached at once when only a folder is selected; the result is then m_folder.
    CXGDialog::OnOK();
}

void CFileBrowserDlg::OnPreview()
{
    struct stat st {};
    // Without a chosen file, or when it has vanished since the list was filled or is not a regular
    // file, the button does nothing.
    if (m_path.IsEmpty() || ::stat(OsPath(m_path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // A file of exactly PreviewLimit bytes is already refused.
    if (static_cast<std::int64_t>(st.st_size) >= PreviewLimit) {
        CMessageDlg box(m_caption, this);
        box.ShowOk(LoadStr(28542, "The selected file is too large to preview."));
        return;
    }
    CDlgResults preview(nullptr, kPreviewTemplate);
    preview.SetFilePath(m_path);
    preview.SetCaption(LoadStr(28543, "File Preview"));
    preview.DoModal();
}

// ---- layout ----------------------------------------------------------------------------------

void CFileBrowserDlg::OnPaint()
{
    // The controls are placed at the next painting after m_rearrange becomes 1, and the flag is
    // cleared so that ordinary repaints leave them in place.
    if (m_rearrange == 1) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        LayoutControls(client);
        m_rearrange = 0;
    }
    // Passes the message on to the default handling, which validates the window; without that,
    // paint messages would keep coming.
    Default();
}

void CFileBrowserDlg::LayoutControls(const CRect& body)
{
    // A paint that comes before OnInitDialog has attached the controls has nothing to place.
    if (!m_tree.GetSafeHwnd())
        return;
    const int width = body.Width();
    const int height = body.Height();
    const int e = m_nameHeight;
    const int x0 = body.left + 1;
    const int y0 = body.top + 1;
    const bool saving = HasMode(FBM_SAVE);
    const bool folderOnly = HasMode(FBM_SELECTPATH);
    CKestrelwickApp* app = GetApp();
    const bool landscape = app == nullptr || app->IsLandscape();
    const UINT flags = SWP_NOZORDER | SWP_NOOWNERZORDER;
    // The label starts at 8 and is 90 wide, so the box begins exactly where it ends.
    const int nameX = body.left + 98;

    int nameY = 0;
    if (landscape) {
        const int w = width / 2;
        // Tree and list side by side. Saving in a body of 480 by 240 at (0, 0) with a name height
        // of 20 gives h 216, the tree 240 wide, the list from 242 and 237 wide, and the name row
        // from 218 to 238.
        const int h = saving ? height - e - 4 : height - 2;
        m_tree.SetWindowPos(nullptr, x0, y0, folderOnly ? width - 2 : w, h, flags);
        const int x1 = x0 + w + 1;
        m_list.SetWindowPos(nullptr, x1, y0, width - x1 - 1, h, flags);
        nameY = y0 + h + 1;
    } else {
        // Tree above list. Saving in a body of 240 by 320 at (0, 0) with a name height of 20 gives
        // h 147, the list from 149 to 296 and the name row from 297 to 317.
        const int h = saving ? (height - e - 2) / 2 - 2 : height / 2 - 2;
        m_tree.SetWindowPos(nullptr, x0, y0, width - 2, folderOnly ? height - 2 : h, flags);
        m_list.SetWindowPos(nullptr, x0, y0 + h + 1, width - 2, h, flags);
        nameY = y0 + 2 * h + 2;
    }
    m_nameLabel.SetWindowPos(nullptr, body.left + 8, nameY, 90, e, flags);
    m_nameBox.SetWindowPos(nullptr, nameX, nameY, width - nameX - 1, e, flags);
    // When a folder is selected the tree has taken the whole area above, so the list, although
    // placed, is hidden.
    m_list.ShowWindow(folderOnly ? SW_HIDE : SW_SHOW);
    m_nameLabel.ShowWindow(saving ? SW_SHOW : SW_HIDE);
    m_nameBox.ShowWindow(saving ? SW_SHOW : SW_HIDE);
}
