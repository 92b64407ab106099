/*
 * Shows the end of a text file in a read-only box. On opening, the dialog reads the file through
 * ReadTail, turns its line ends into those an edit box needs and scrolls to the last line. The
 * text is kept in its unconverted form, so GetText does not return the added carriage returns.
 * ReadTail and WithCarriageReturns use no dialog state and can be called without a window.
 */
#include "shell/DlgResults.h"

#include "foundation/LoadStr.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

DialogTemplate MakeFileResultsTemplate()
{
    DialogTemplate t;
    t.id = CDlgResults::IdFileTemplate;
    t.cx = 200;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", CDlgResults::IdText, 1, 14, 198, 110,
        WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL
            | ES_READONLY);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeFileResultsTemplate);

// Pieces in which the file is read.
constexpr size_t kPiece = 1024;

} // namespace

IMPLEMENT_DYNAMIC(CDlgResults, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgResults, CXGDialog)
ON_WM_PAINT()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgResults::CDlgResults(CWnd* parent, UINT templateId)
    : CXGDialog(templateId, parent)
{
    // The viewer's caption starts empty, so an untitled viewer says
    // "Results".
    m_caption.Empty();
}

CDlgResults::~CDlgResults() = default;

bool CDlgResults::ReadTail(const CString& path, long long limit, CString& text)
{
    text.Empty();
    // O_CREAT makes a missing file, empty, so a history not yet begun opens as an empty text and
    // not as a failure.
    const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const long long size = st.st_size;
    const bool cut = size > limit;
    // Skips to the last `limit` bytes: of 3000000 bytes with a limit of 1048576, reading starts at
    // 1951424.
    if (cut && ::lseek(fd, static_cast<off_t>(size - limit), SEEK_SET) < 0) {
        ::close(fd);
        return false;
    }
    std::string content;
    content.reserve(static_cast<size_t>(cut ? limit : size));
    char piece[kPiece];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got <= 0)
            break;
        content.append(piece, static_cast<size_t>(got));
        // Ends the reading even when another writer keeps lengthening the file. The test follows
        // the append, so the text can pass the limit by less than one piece.
        if (static_cast<long long>(content.size()) >= limit)
            break;
    }
    ::close(fd);
    if (cut) {
        // Start at a whole line of the tail.
        const size_t lineStart = content.find('\n');
        if (lineStart != std::string::npos && lineStart + 1 < content.size())
            content.erase(0, lineStart + 1);
    }
    // Text files are UTF-8 here; old ANSI files read as they are.
    text = CString(Utf8ToCp1252(content));
    return true;
}

CString CDlgResults::WithCarriageReturns(const CString& text)
{
    // The edit box breaks lines at CR LF only.
    CString shown;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        // Looking at the character before keeps an existing CR LF from gaining a second CR:
        // "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            shown += '\r';
        shown += c;
    }
    return shown;
}

BOOL CDlgResults::OnInitDialog()
{
    if (GetCaption().IsEmpty())
        SetCaption(LoadStr(21654, "Results"));
    SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    // The template is the caller's choice; one without this box gets no text.
    CWnd* edit = GetDlgItem(IdText);
    if (edit == nullptr)
        return FALSE;
    // The size is in tenths of a point, so 80 is 8 point.
    if (m_font.CreatePointFont(80, "Courier New"))
        edit->SetFont(&m_font);
    if (!m_filePath.IsEmpty())
        ReadTail(m_filePath, kMaxShownBytes, m_text);
    edit->SetWindowText(WithCarriageReturns(m_text));
    edit->SetFocus();
    ScrollToEnd();
    return FALSE;
}

void CDlgResults::ScrollToEnd()
{
    if (CEdit* edit = static_cast<CEdit*>(GetDlgItem(IdText))) {
        const int length = edit->GetWindowTextLength();
        edit->SetSel(length, length);
        // Scrolling by the full number of lines is more than enough to reach the end from any
        // position; the box stops at its last line.
        edit->LineScroll(edit->GetLineCount());
    }
}

void CDlgResults::OnShowWindow(BOOL show, UINT status)
{
    CXGDialog::OnShowWindow(show, status);
    if (show) {
        ScrollToEnd();
        if (CWnd* edit = GetDlgItem(IdText))
            edit->Invalidate();
    }
}

void CDlgResults::OnPaint()
{
    if (m_rearrange == 1) {
        CRect client;
        GetClientRect(&client);
        // The box begins 20 down and is 54 shorter than the client area: at a height of 300 it
        // runs from 20 to 266, leaving 34 below it.
        if (CWnd* edit = GetDlgItem(IdText))
            edit->SetWindowPos(nullptr, 1, 20, client.Width(), client.Height() - 54, SWP_NOZORDER | SWP_NOOWNERZORDER);
        ArrangeFrame(client);
        m_rearrange = 0;
    }
    Default();
}
