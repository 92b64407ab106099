/*
 * Runs a file picker over one folder at a time and leaves the chosen absolute path in m_path.
 * ShowFolder fills the list box and, index for index, m_entries, where a trailing '/' marks a
 * folder. A double click or OK leads to TakeName, which either opens a folder, reports a problem,
 * or accepts the path and lets the dialog close. Paths are normalised before use, so the current
 * folder is always absolute once the dialog is up.
 */
#include "platform/win/FileDialog.h"

#include "platform/base/PathUtil.h"
#include "platform/win/Controls.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/FileListing.h"
#include "platform/win/MessageMap.h"
#include "platform/win/PickListKeys.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the layout in dialog units. The three captions share id 0xFFFF because they are never
// looked up; the other items have ids the dialog uses to fill or read them.
DialogTemplate MakeFileDialogTemplate()
{
    DialogTemplate t;
    t.id = CFileDialog::IdTemplate;
    t.cx = 260;
    t.cy = 190;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Look in:", 0xFFFF, 7, 9, 36, 8, SS_LEFT);
    t.AddItem("Static", "", CFileDialog::IdFolder, 46, 9, 207, 8, SS_LEFT | SS_PATHELLIPSIS);
    // There is no LBS_SORT here on purpose of the index pairing: strings must stay in the order
    // added, or a row would no longer match its place in m_entries.
    t.AddItem("ListBox", "", CFileDialog::IdList, 7, 22, 246, 110,
        LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
    t.AddItem("Static", "File name:", 0xFFFF, 7, 140, 45, 8, SS_LEFT);
    t.AddItem("Edit", "", CFileDialog::IdName, 55, 138, 198, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Files of type:", 0xFFFF, 7, 156, 45, 8, SS_LEFT);
    t.AddItem("Static", "", CFileDialog::IdType, 55, 156, 198, 8, SS_LEFT);
    t.AddItem("Button", "OK", IDOK, 149, 170, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Cancel", IDCANCEL, 203, 170, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeFileDialogTemplate);

// The folder part of an absolute path, "/" for the root.
CString ParentFolder(const CString& folder)
{
    const int slash = folder.ReverseFind('/');
    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/", as does the root itself.
    return slash <= 0 ? CString("/") : folder.Left(slash);
}

// "a/./b/../c" as "a/c"; the path is absolute.
CString NormalisePath(const CString& path)
{
    // Works on the text alone and does not resolve symbolic links. Empty parts and "." are
    // dropped, so repeated and trailing slashes vanish; ".." above the root is ignored, so "/../x"
    // becomes "/x".
    std::vector<std::string> parts;
    const std::string& text = path.str();
    size_t start = 0;
    // A final slash leaves start equal to the size, giving one last empty part; after that start
    // is past the end and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? CString("/") : CString(out);
}

CString CurrentFolder()
{
    char buffer[4096] = "";
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return "/";
    return FromOsPath(buffer);
}

} // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

BEGIN_MESSAGE_MAP(CFileDialog, CDialog)
ON_LBN_SELCHANGE(CFileDialog::IdList, OnListSelect)
ON_LBN_DBLCLK(CFileDialog::IdList, OnListDblClk)
END_MESSAGE_MAP()

CFileDialog::CFileDialog(
    BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : CDialog(IdTemplate, parent)
    , m_open(openFileDialog)
    , m_defaultExtension(defaultExtension != nullptr ? defaultExtension : "")
    , m_fileName(fileName != nullptr ? fileName : "")
    , m_flags(flags)
{
    // The first description and its patterns.
    const CString text = filter != nullptr ? filter : "";
    // For "A (*.a)|*.a;*.b||" the bars are at 7 and 15, so the 7 characters from 8 are taken and
    // become "*.a,*.b", the comma form handed to ListFiles. Without a second bar the rest of the
    // text is used.
    const int bar = text.Find('|');
    if (bar >= 0) {
        m_filterText = text.Left(bar);
        const int end = text.Find('|', bar + 1);
        m_patterns = end >= 0 ? text.Mid(bar + 1, end - bar - 1) : text.Mid(bar + 1);
        m_patterns.Replace(';', ',');
    }
    // Covers a missing filter, one without a bar and one with an empty pattern; a description
    // already found is kept.
    if (m_patterns.IsEmpty()) {
        m_patterns = "*";
        if (m_filterText.IsEmpty())
            m_filterText = "All Files (*)";
    }
}

CFileDialog::~CFileDialog() = default;

CString CFileDialog::GetFileName() const
{
    return PathFileName(m_path);
}

CString CFileDialog::GetFileExt() const
{
    return PathExtension(m_path);
}

BOOL CFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_open ? "Open" : "Save As");
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetWindowText(m_open ? "Open" : "Save");
    SetDlgItemText(IdType, m_filterText);
    SetDlgItemText(IdName, PathFileName(m_fileName));
    CString folder = m_folder.IsEmpty() ? CurrentFolder() : m_folder;
    // A relative start folder counts from the process's current folder, since ShowFolder needs an
    // absolute path.
    if (folder.Left(1) != "/")
        folder = PathJoin(CurrentFolder(), folder);
    ShowFolder(NormalisePath(folder));
    if (CWnd* name = GetDlgItem(IdName))
        GotoDlgCtrl(name);
    // FALSE tells the dialog manager that the focus has already been set, so it does not move it
    // to the first control.
    return FALSE;
}

BOOL CFileDialog::PreTranslateMessage(MSG* msg)
{
    // Must run before the base class, where Enter would press the default button instead of taking
    // the highlighted row.
    if (HandlePickListKey(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CFileDialog::ShowFolder(const CString& folder)
{
    m_folder = folder;
    SetDlgItemText(IdFolder, folder);
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IdList));
    if (list == nullptr)
        return;
    // List and m_entries are cleared and refilled together; each AddString needs its push_back, as
    // the handlers use the row number as index.
    list->ResetContent();
    m_entries.clear();
    const CString base = folder == "/" ? CString("/") : folder + "/";
    if (folder != "/") {
        list->AddString("[..]");
        // The parent gets a trailing '/' as folder mark: from "/a/b" the entry is "/a/". The root
        // is already "/" and must not become "//".
        m_entries.push_back(ParentFolder(folder) + (ParentFolder(folder) == "/" ? "" : "/"));
    }
    for (const CString& name : ListSubfolders(folder)) {
        list->AddString("[" + name + "]");
        m_entries.push_back(base + name + "/");
    }
    for (const FileListEntry& file : ListFiles(folder, m_patterns)) {
        list->AddString(file.name);
        m_entries.push_back(file.name);
    }
}

std::vector<CString> CFileDialog::GetListedEntries() const
{
    std::vector<CString> shown;
    if (const CListBox* list = static_cast<const CListBox*>(GetDlgItem(IdList)))
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            shown.push_back(text);
        }
    return shown;
}

void CFileDialog::OnListSelect()
{
    const CListBox* list = static_cast<const CListBox*>(GetDlgItem(IdList));
    const int index = list != nullptr ? list->GetCurSel() : -1;
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    const CString& entry = m_entries[static_cast<size_t>(index)];
    // Selecting a folder leaves the typed name alone.
    if (entry.Right(1) != "/")
        SetDlgItemText(IdName, entry);
}

void CFileDialog::OnListDblClk()
{
    const CListBox* list = static_cast<const CListBox*>(GetDlgItem(IdList));
    const int index = list != nullptr ? list->GetCurSel() : -1;
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    // A copy, not a reference, because ShowFolder clears m_entries.
    const CString entry = m_entries[static_cast<size_t>(index)];
    if (entry.Right(1) == "/") {
        ShowFolder(entry == "/" ? entry : entry.Left(entry.GetLength() - 1));
        return;
    }
    // Calls the base OnOK directly; the override would read the name box again and check the name
    // twice.
    if (TakeName(entry))
        CDialog::OnOK();
}

// Shows the message, returns the focus to the name box and always gives false, so TakeName can
// return the result directly.
bool CFileDialog::ErrorBox(const CString& text)
{
    CString caption;
    GetWindowText(caption);
    ::MessageBox(GetSafeHwnd(), text, caption, MB_OK | MB_ICONWARNING);
    if (CWnd* name = GetDlgItem(IdName))
        GotoDlgCtrl(name);
    return false;
}

// The order of checks matters: folders are opened before an extension is added, and the file
// checks use the completed path. An empty name returns false without a message.
bool CFileDialog::TakeName(const CString& typed)
{
    CString name = typed;
    name.Trim();
    if (name.IsEmpty())
        return false;
    if (HasControlCharacter(name))
        return ErrorBox("The file name is not valid.");
    CString path = NormalisePath(name.Left(1) == "/" ? name : PathJoin(m_folder, name));
    struct stat st {};
    // A folder's name opens the folder.
    if (::stat(OsPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        ShowFolder(path);
        SetDlgItemText(IdName, "");
        return false;
    }
    // With default "txt", "report" becomes "report.txt". A name ending in a dot is left as typed.
    if (PathExtension(path).IsEmpty() && !m_defaultExtension.IsEmpty() && path.Right(1) != ".")
        path += "." + m_defaultExtension;
    const CString folder = ParentFolder(path);
    if ((m_flags & OFN_PATHMUSTEXIST) && !FolderExists(folder))
        return ErrorBox("The folder " + folder + " does not exist.");
    // Asked again because the extension may have changed which file is meant.
    const bool exists = ::stat(OsPath(path).c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return ErrorBox(PathFileName(path) + " is not a file.");
    if (!exists && (m_flags & OFN_FILEMUSTEXIST))
        return ErrorBox(PathFileName(path) + "\nFile not found.\nCheck the file name and try again.");
    if (exists && !m_open && (m_flags & OFN_OVERWRITEPROMPT)) {
        CString caption;
        GetWindowText(caption);
        if (::MessageBox(GetSafeHwnd(), PathFileName(path) + " already exists.\nDo you want to replace it?",
                caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES)
            return false;
    }
    // Written only after every check has passed, so a refused name leaves the earlier path
    // untouched.
    m_path = path;
    return true;
}

void CFileDialog::OnOK()
{
    CString name;
    GetDlgItemText(IdName, name);
    if (TakeName(name))
        CDialog::OnOK();
}
