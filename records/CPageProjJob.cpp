/*
 * Edits the eight job texts, using one table, kFields, for box ids, labels and raw-file note
 * formats. LoadFrom copies the texts from the settings record into m_texts, the data exchange
 * keeps m_texts and the boxes in step, and StoreInto logs a change and writes the texts back. The
 * same index selects the text, its box, its table row and its place in the record, so their order
 * must stay equal.
 */
#include "records/CPageProjJob.h"

#include "foundation/LoadStr.h"
#include "records/CRawFile.h"

#include <cstdio>
#include <cstring>

namespace {

// One row per job text. The row's control id also stands as a literal in the message map below;
// changing one without the other stops that box from reaching OnFieldKillFocus.
struct JobField {
    UINT controlId;
    const char* label;
    UINT noteId;
    const char* noteFormat;
};

// In the order of cogo_job_text_index.
constexpr JobField kFields[cogo_job_text_count] = {
    { 2627, "Crew Members", 21991, "Crew:            %s" },
    { 2628, "Instrument", 21992, "Instrument Name: %s" },
    { 2629, "Serial Number", 21993, "Instrument SN:   %s" },
    { 2630, "Temperature", 21994, "Temperature:     %s" },
    { 2631, "Pressure", 21995, "Pressure:        %s" },
    { 2632, "PPM", 21996, "PPM:             %s" },
    { 805, "Note 1", 21997, "Note 1:          %s" },
    { 806, "Note 2", 21998, "Note 2:          %s" },
};

// Guards the accessors that take an index from a caller: -1 and cogo_job_text_count are both
// refused.
bool ValidIndex(int index)
{
    return index >= 0 && index < cogo_job_text_count;
}

// Label ids of the template (the boxes carry the ids of kFields).
constexpr UINT kFirstLabelId = 2640;

DialogTemplate MakeJobTemplate()
{
    DialogTemplate t;
    t.id = CPageProjJob::IDD;
    t.cx = 212;
    t.cy = 148;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    for (int i = 0; i < cogo_job_text_count; ++i) {
        // Rows are 14 units apart: the first box starts at y = 14, the eighth at 14 + 14 * 7 = 112
        // and ends at 125, inside the height of 148.
        const int y = 14 + 14 * i;
        t.AddItem("Static", kFields[i].label, kFirstLabelId + static_cast<UINT>(i), 4, y + 2, 56, 10, SS_LEFT);
        t.AddItem("Edit", "", kFields[i].controlId, 62, y, 140, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeJobTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CPageProjJob, CXGDialog)

BEGIN_MESSAGE_MAP(CPageProjJob, CXGDialog)
ON_EN_KILLFOCUS(2627, OnFieldKillFocus)
ON_EN_KILLFOCUS(2628, OnFieldKillFocus)
ON_EN_KILLFOCUS(2629, OnFieldKillFocus)
ON_EN_KILLFOCUS(2630, OnFieldKillFocus)
ON_EN_KILLFOCUS(2631, OnFieldKillFocus)
ON_EN_KILLFOCUS(2632, OnFieldKillFocus)
ON_EN_KILLFOCUS(805, OnFieldKillFocus)
ON_EN_KILLFOCUS(806, OnFieldKillFocus)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPageProjJob::CPageProjJob()
    : CPageProjJob(nullptr)
{
}

CPageProjJob::CPageProjJob(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(LoadStr(23386, "Job Info"));
}

CPageProjJob::~CPageProjJob() = default;

const CString& CPageProjJob::GetText(int index) const
{
    // The function returns a reference, so the answer for a bad index has to be an object that
    // outlives the call.
    static const CString empty;
    return ValidIndex(index) ? m_texts[index] : empty;
}

void CPageProjJob::SetText(int index, const CString& text)
{
    if (ValidIndex(index))
        m_texts[index] = text.GetLength() > kMaxTextLength ? text.Left(kMaxTextLength) : text;
}

CString CPageProjJob::GetShownCaption()
{
    return LoadStr(23387, "Job Information");
}

UINT CPageProjJob::GetControlId(int index)
{
    return ValidIndex(index) ? kFields[index].controlId : 0;
}

CString CPageProjJob::GetLabel(int index)
{
    return ValidIndex(index) ? CString(kFields[index].label) : CString();
}

CString CPageProjJob::FormatNote(int index) const
{
    if (!ValidIndex(index))
        return CString();
    CString note;
    note.Format(LoadFormatStr(kFields[index].noteId, kFields[index].noteFormat), m_texts[index].c_str());
    return note;
}

// A null record leaves the texts as they are. The length is bounded, so a text that fills its
// array without a terminator is not read past kMaxTextLength.
void CPageProjJob::LoadFrom(const cogo_job_rec* job)
{
    if (job == nullptr)
        return;
    for (int i = 0; i < cogo_job_text_count; ++i)
        SetText(i, CString(job->job_text[i], static_cast<int>(strnlen(job->job_text[i], kMaxTextLength))));
}

int CPageProjJob::StoreInto(cogo_job_rec* job, CRawFile* raw) const
{
    if (job == nullptr)
        return 0;
    bool changed = false;
    // The search stops at the first difference, since one changed text is enough to write the
    // whole set. It must run before the copy below, after which the record would match.
    for (int i = 0; i < cogo_job_text_count && !changed; ++i)
        changed = m_texts[i].Compare(job->job_text[i]) != 0;
    int written = 0;
    if (changed && raw != nullptr)
        for (int i = 0; i < cogo_job_text_count; ++i)
            written += raw->WriteNote(FormatNote(i));
    // The record is updated even when no raw file is given; snprintf cuts to the array size and
    // terminates the text.
    for (int i = 0; i < cogo_job_text_count; ++i)
        std::snprintf(job->job_text[i], sizeof job->job_text[i], "%s", m_texts[i].c_str());
    return written;
}

BOOL CPageProjJob::OnInitDialog()
{
    SetCaption(GetShownCaption());
    SetHelpTopic("job_info.htm");
    CXGDialog::OnInitDialog();
    for (int i = 0; i < cogo_job_text_count; ++i) {
        m_boxes[i].SubclassDlgItem(kFields[i].controlId, this);
        m_boxes[i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    }
    UpdateData(FALSE);
    return FALSE;
}

void CPageProjJob::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    for (int i = 0; i < cogo_job_text_count; ++i) {
        DDX_Text(dx, static_cast<int>(kFields[i].controlId), m_texts[i]);
        // Loading also limits what the box accepts.
        DDV_MaxChars(dx, m_texts[i], kMaxTextLength);
    }
}

// Reads the boxes into m_texts and shows the result again, for all eight at once, whichever box
// was left.
void CPageProjJob::OnFieldKillFocus()
{
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void CPageProjJob::OnPaint()
{
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        for (CPointIdEdit& box : m_boxes) {
            if (box.GetSafeHwnd() == nullptr)
                continue;
            // GetWindowRect answers in screen coordinates while SetWindowPos places a child in its
            // parent's, hence the conversion. A box at left 70 with client.right at 240 becomes
            // 160 wide, leaving a margin of 10.
            CRect rect;
            box.GetWindowRect(&rect);
            ScreenToClient(&rect);
            box.SetWindowPos(nullptr, rect.left, rect.top, client.right - 10 - rect.left, rect.Height(),
                SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Clears the request so that later paints do not move the boxes again.
        m_rearrange = 0;
    }
    // The default handling validates the window; without it the paint message would keep coming
    // back.
    Default();
}
