/*
 * Lists the raw data files logged on the receiver and deletes one or all of them. The receiver is
 * asked through m_queries and answers later with a message: FillList asks for the list,
 * OnQueryDone receives the answer and ShowList copies the list from the controller into the grid.
 * A successful delete asks for the list again instead of editing the grid. Grid row 0 is the
 * header, so file i of the list stands in row i + 1, and deleting relies on that offset.
 */
#include "gnssui/CGPSDlgRawFiles.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/DateTime.h"
#include "platform/win/SystemCalls.h"
#include "shell/MessageDlg.h"
#include "ui/ToolButton.h"

#include <string>

namespace {

DialogTemplate MakeRawFilesTemplate()
{
    return GnssGridDialogTemplate(CGPSDlgRawFiles::IDD, 144, 86);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRawFilesTemplate);

// The kind goes out with the query and comes back as the message's WPARAM, which is how
// OnQueryDone tells a list answer from a delete answer.
enum RawFilesQuery : int { kListQuery, kDeleteQuery };
// The message number is only known at run time, so it is kept in a variable and mapped with
// ON_REGISTERED_MESSAGE rather than ON_MESSAGE.
const UINT g_rawFilesQueryDone = GnssQueryDoneMessage();

// Null when there is no profile store; otherwise it points into the store's current profile and is
// not a copy.
const GnssModelRow* Model()
{
    CGnssProfileStore* store = GnssUiProfileStore();
    return store != nullptr ? &store->GetCurrentProfile()->Model : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgRawFiles, CXGDialog)
ON_COMMAND(CXGDialog::IdButton3, OnDeleteAll)
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(g_rawFilesQueryDone, OnQueryDone)
END_MESSAGE_MAP()

CGPSDlgRawFiles::CGPSDlgRawFiles(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetBodyWindow(&m_grid);
}

CGPSDlgRawFiles::~CGPSDlgRawFiles() = default;

void CGPSDlgRawFiles::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

BOOL CGPSDlgRawFiles::OnInitDialog()
{
    SetCaption(LoadStr(26855, "Raw GPS Data Logging"));
    SetButtonLayout(3);
    SetButton1(LoadStr(26856, "Delete File"), 0);
    SetButton3("Delete All", 0);
    SetButton2(m_textClose);
    CXGDialog::OnInitDialog();
    const GnssModelRow* model = Model();
    // Deleting is offered only as far as the receiver model supports it; without a known model
    // both buttons are disabled.
    if (GetButton1() != nullptr)
        GetButton1()->EnableWindow(model != nullptr && model->DeleteFile != 0);
    if (GetButton3() != nullptr)
        GetButton3()->EnableWindow(model != nullptr && model->DeleteAll != 0);

    m_grid.SetColumnCount(4);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetItemText(0, 0, LoadStr(26859, "Filename"));
    m_grid.SetItemText(0, 1, LoadStr(26860, "Size"));
    m_grid.SetItemText(0, 2, LoadStr(26861, "Date"));
    m_grid.SetItemText(0, 3, LoadStr(26862, "Time"));
    m_grid.SetColumnWidth(0, 115);
    m_grid.SetColumnWidth(2, 100);
    // Comes after the columns are set up, as the answer is written into them. The grid shows only
    // its header until that answer arrives.
    FillList();
    return TRUE;
}

void CGPSDlgRawFiles::OnPaint()
{
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr) {
        PlaceGnssGrid(*this, m_grid, 2, false);
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}

// Unknown values give an empty cell: a size of -1, or a date and time whose year is 1980 or
// earlier. A size of 0 is known and shows as "0 KB".
CString CGPSDlgRawFiles::CellText(const CGnssFile& file, int column)
{
    CString text;
    const CGnssTime& t = file.Time;
    switch (column) {
    case 0:
        return file.Name;
    case 1:
        if (file.SizeKb != -1)
            text.Format(LoadFormatStr(26863, "%d KB").c_str(), file.SizeKb);
        return text;
    case 2: {
        if (t.Year <= 1980)
            return text;
        SYSTEMTIME date {};
        date.wYear = static_cast<WORD>(t.Year);
        date.wMonth = static_cast<WORD>(t.Month);
        date.wDay = static_cast<WORD>(t.Day);
        char buffer[64] = {};
        // The ranges are tested on the original numbers, as the WORD casts could wrap a bad one
        // into a good one. A date Windows rejects, such as 30 February 2024, falls back to
        // "2024-02-30".
        if (t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= 31 && t.Year <= 9999
            && GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, buffer, sizeof buffer) > 0)
            text = buffer;
        else
            text.Format("%4d-%02d-%02d", t.Year, t.Month, t.Day);
        return text;
    }
    case 3:
        if (t.Year > 1980)
            text.Format("%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
        return text;
    default:
        return text;
    }
}

// Returns the reason a name must not be sent in a delete command, or an empty text if none is
// found.
CString CGPSDlgRawFiles::DeleteNameProblem(const CString& name)
{
    if (name.IsEmpty())
        return "The file has no name.";
    for (int i = 0; i < name.GetLength(); ++i) {
        // Unsigned, so that letters above 127 are not negative and taken for control characters
        // below.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\' || c == ':')
            return "The file name holds a path separator; it is not deleted.";
        if (c == '"' || c == '\'')
            return "The file name holds a quote; it is not deleted.";
        if (c < 32 || c == 127)
            return "The file name holds a control character; it is not deleted.";
        // The drivers read "*" as every file on the receiver.
        if (c == '*' || c == '?')
            return "The file name holds a wildcard; it is not deleted.";
    }
    return CString();
}

void CGPSDlgRawFiles::FillList()
{
    // A refused query has two causes, and only a missing receiver closes the dialog. If an earlier
    // query is still running, its answer will come.
    if (!m_queries.Ask(kListQuery, [](CGnssReceiver& r) { return r.QueryFileList(); })) {
        // No receiver to ask (or still asking): the list stays as it is.
        if (GnssUiController() == nullptr || GnssUiController()->GetReceiver() == nullptr) {
            CMessageDlg box(GetCaption(), this);
            box.ShowOk(LoadStr(26858, "Could not access the GPS file list."));
            EndDialog(IDOK);
        }
    }
}

void CGPSDlgRawFiles::ShowList()
{
    CGnssController* controller = GnssUiController();
    CGnssData data;
    if (controller == nullptr || controller->GetData(data) != 1)
        return;
    const CGnssFileList& files = *data.GetFileList();
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteNonFixedRows();
    // One row more than there are files, for the header; an empty list leaves just that.
    m_grid.SetRowCount(files.GetCount() + 1);
    for (int i = 0; i < files.GetCount(); ++i)
        for (int col = 0; col < 4; ++col)
            m_grid.SetItemText(i + 1, col, CellText(*files.GetAt(i), col));
    m_grid.SetRedraw(TRUE, TRUE);
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.Invalidate();
}

LRESULT CGPSDlgRawFiles::OnQueryDone(WPARAM kind, LPARAM answer)
{
    // Must come first: the query has to count as finished before FillList below can ask the next
    // one.
    m_queries.Answered(static_cast<int>(kind));
    if (kind == kListQuery) {
        if (answer != 1) {
            CMessageDlg box(GetCaption(), this);
            box.ShowOk(LoadStr(26858, "Could not access the GPS file list."));
            EndDialog(IDOK);
            return 0;
        }
        ShowList();
    } else if (kind == kDeleteQuery && answer == 1) {
        FillList();
    }
    return 0;
}

// The first button is "Delete File", so OK deletes and does not close the dialog.
void CGPSDlgRawFiles::OnOK()
{
    OnDeleteFile();
}

void CGPSDlgRawFiles::OnDeleteFile()
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    // Exactly one row below the header must be selected; a range over several files is turned
    // down.
    if (!range.IsValid() || range.GetMinRow() != range.GetMaxRow() || range.GetMinRow() < 1) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(LoadStr(26868, "Please highlight a file to delete."));
        return;
    }
    const int row = range.GetMinRow();
    const CString name = m_grid.GetItemText(row, 0);
    if (const CString problem = DeleteNameProblem(name); !problem.IsEmpty()) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(problem);
        return;
    }
    CString question;
    question.Format(LoadFormatStr(26869, "Delete the file %s?").c_str(), name.c_str());
    CMessageDlg box(GetCaption(), this);
    if (box.AskBeforeLosing(question) != 1)
        return;
    // The query gets its own copy of the name, as it may run after this function has returned and
    // `name` is gone. Grid row 3 is passed as list index 2.
    const std::string file(name.c_str());
    m_queries.Ask(
        kDeleteQuery, [file, row](CGnssReceiver& r) { return r.DeleteFiles(file.c_str(), row - 1); });
}

void CGPSDlgRawFiles::OnDeleteAll()
{
    CGnssProfileStore* store = GnssUiProfileStore();
    if (store != nullptr && store->GetProfile().RawLoggingActive == 1) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(LoadStr(26827, "Cannot clear logged files from memory while logging is in progress."));
        return;
    }
    CMessageDlg box(GetCaption(), this);
    if (box.AskBeforeLosing(LoadStr(26828, "Clear all logged files from memory?")) != 1)
        return;
    // "*" with index -1 means every file. DeleteNameProblem refuses that name for a single file,
    // so only this command, after its own question, can send it.
    m_queries.Ask(kDeleteQuery, [](CGnssReceiver& r) { return r.DeleteFiles("*", -1); });
}
