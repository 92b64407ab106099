#include "records/CNoteDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cstring>

CNoteDlg::CNoteDlg() = default;

CNoteDlg::~CNoteDlg() = default;

void CNoteDlg::SetPoint(cogo_point_rec* record)
{
    m_point = record;
    if (record == nullptr)
        return;
    m_pointId = CString(record->id, static_cast<int>(strnlen(record->id, sizeof record->id)));
    m_note = CString(record->note, static_cast<int>(strnlen(record->note, sizeof record->note)));
}

CString CNoteDlg::GetCaption() const
{
    CString caption;
    caption.Format(LoadStr(23286, "Note for Point %s"), m_pointId.c_str());
    return caption;
}

void CNoteDlg::OnNoteKillFocus(const CString& text)
{
    m_note = text.GetLength() > kKeptLength ? text.Left(kKeptLength) : text;
}

CString CNoteDlg::GetPicturePath() const
{
    // The point ID becomes a file name: it must not reach outside the
    // project folder.
    if (m_pointId.IsEmpty() || m_pointId.Find('/') >= 0 || m_pointId.Find('\\') >= 0
        || m_pointId.Find("..") >= 0)
        return CString();
    for (int i = 0; i < m_pointId.GetLength(); ++i)
        if (static_cast<unsigned char>(m_pointId[i]) < 0x20)
            return CString();
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return CString();
    CString path;
    path.Format("%s%s.jpg", app->GetProjectFolder().c_str(), m_pointId.c_str());
    return path;
}

NoteAttachmentStates CNoteDlg::UpdateAttachmentButtons() const
{
    NoteAttachmentStates states;
    CKestrelwickApp* app = GetApp();
    states.cameraVisible = states.deletePictureVisible = app != nullptr && app->HasCamera();
    CString path = GetPicturePath();
    bool exists = !path.IsEmpty() && FileExists(path);
    states.cameraEnabled = !exists && !path.IsEmpty();
    states.deletePictureEnabled = exists;
    return states;
}

void CNoteDlg::OnDeletePicture()
{
    CString path = GetPicturePath();
    if (path.IsEmpty()) {
        CMessageDlg box(GetCaption());
        box.ShowOk("The point ID " + m_pointId + " cannot name a picture file.");
        return;
    }
    CMessageDlg box(GetCaption());
    if (box.AskYesNo("Delete picture?"))
        DeleteFileAt(path); // a failure shows as the picture still being there
}
