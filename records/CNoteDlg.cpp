/*
 * Edits a point's note and manages the picture file named after the point ID. SetPoint copies the
 * ID and note in, the data exchange moves the note and the continue flag between members and
 * controls, and OnOK reads them a last time before closing. The state of the picture buttons is
 * not stored: GetAttachmentStates works it out from the camera setting and the file on disk, and
 * UpdateAttachmentButtons applies it. SetPoint has to run before the dialog opens, since the
 * caption is set once in OnInitDialog.
 */
#include "records/CNoteDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cstring>

namespace {

// The four audio buttons and the two picture buttons end at x = 208, as the note box does (30 +
// 178). The texts of the audio buttons are replaced in OnInitDialog.
DialogTemplate MakeNoteTemplate()
{
    DialogTemplate t;
    t.id = CNoteDlg::IDD;
    t.cx = 212;
    t.cy = 148;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    auto add = [&](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy, DWORD style) {
        t.AddItem(cls, text, id, x, y, cx, cy, style);
    };
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    add("Static", "Note:", CNoteDlg::IDC_NOTE_LABEL, 4, 19, 24, 10, SS_LEFT);
    add("Edit", "", CNoteDlg::IDC_NOTE, 30, 17, 178, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    add("Button", "Continue using this note", CNoteDlg::IDC_CONTINUE_NOTE, 30, 34, 178, 12,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    add("Static", "Audio Note", CNoteDlg::IDC_AUDIO_LABEL, 4, 50, 100, 10, SS_LEFT);
    add("Button", "Rec", CNoteDlg::IDC_RECORD_VOICE, 4, 61, 49, 24, button);
    add("Button", "Play", CNoteDlg::IDC_PLAY_VOICE, 56, 61, 49, 24, button);
    add("Button", "Stop", CNoteDlg::IDC_STOP_AUDIO, 108, 61, 49, 24, button);
    add("Button", "Del", CNoteDlg::IDC_DELETE_VOICE, 160, 61, 48, 24, button);
    add("Button", "Camera", CNoteDlg::IDC_CAMERA, 4, 90, 101, 22, button);
    add("Button", "Delete Picture", CNoteDlg::IDC_DELETE_PICTURE, 108, 90, 100, 22, button);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeNoteTemplate);

} // namespace

// Dynamic creation needs a constructor without arguments, which is why the default one exists and
// forwards a null parent.
IMPLEMENT_DYNCREATE(CNoteDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CNoteDlg, CXGDialog)
ON_EN_KILLFOCUS(CNoteDlg::IDC_NOTE, OnNoteKillFocus)
ON_BN_CLICKED(CNoteDlg::IDC_RECORD_VOICE, OnVoiceButton)
ON_BN_CLICKED(CNoteDlg::IDC_PLAY_VOICE, OnVoiceButton)
ON_BN_CLICKED(CNoteDlg::IDC_STOP_AUDIO, OnVoiceButton)
ON_BN_CLICKED(CNoteDlg::IDC_DELETE_VOICE, OnVoiceButton)
ON_BN_CLICKED(CNoteDlg::IDC_CAMERA, OnCamera)
ON_BN_CLICKED(CNoteDlg::IDC_DELETE_PICTURE, OnDeletePicture)
END_MESSAGE_MAP()

CNoteDlg::CNoteDlg()
    : CNoteDlg(nullptr)
{
}

CNoteDlg::CNoteDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CNoteDlg::~CNoteDlg() = default;

// A null record clears m_point but leaves the ID and note of the previous point in place.
void CNoteDlg::SetPoint(cogo_point_rec* record)
{
    m_point = record;
    if (record == nullptr)
        return;
    // The record's texts are fixed-size arrays; strnlen stops at the array's end when the text
    // fills it without a terminator.
    m_pointId = CString(record->id, static_cast<int>(strnlen(record->id, sizeof record->id)));
    m_note = CString(record->note, static_cast<int>(strnlen(record->note, sizeof record->note)));
}

CString CNoteDlg::GetCaption() const
{
    CString caption;
    caption.Format(LoadFormatStr(23286, "Note for Point %s"), m_pointId.c_str());
    return caption;
}

// Changes m_note alone and leaves the box as it is; a text of 32 characters loses its last one.
void CNoteDlg::TakeNoteText(const CString& text)
{
    m_note = text.GetLength() > kKeptLength ? text.Left(kKeptLength) : text;
}

void CNoteDlg::OnNoteKillFocus()
{
    if (m_noteBox.GetSafeHwnd() == nullptr)
        return;
    CString text;
    m_noteBox.GetTextWithoutHint(text);
    // The box is cut before UpdateData(TRUE) reads it. In the other order m_note would take the
    // 32nd character that the typing limit allows.
    if (text.GetLength() > kKeptLength)
        m_noteBox.SetWindowText(text.Left(kKeptLength));
    UpdateData(TRUE);
    UpdateData(FALSE);
}

CString CNoteDlg::GetPicturePath() const
{
    // The point ID becomes a file name: it must not reach outside the
    // project folder.
    if (m_pointId.IsEmpty() || m_pointId.Find('/') >= 0 || m_pointId.Find('\\') >= 0
        || m_pointId.Find("..") >= 0)
        return CString();
    // The cast to unsigned keeps characters from 0x80 up from comparing as negative, which would
    // refuse an ID with accented letters.
    for (int i = 0; i < m_pointId.GetLength(); ++i)
        if (static_cast<unsigned char>(m_pointId[i]) < 0x20)
            return CString();
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return CString();
    CString path;
    // Point "101" gives the folder text followed by "101.jpg". No separator is added, so the
    // folder text has to end in one.
    path.Format("%s%s.jpg", app->GetProjectFolder().c_str(), m_pointId.c_str());
    return path;
}

// The camera button is enabled while the point has no picture yet and the delete button once it
// has one, so the two are never enabled together. With an unusable ID the path is empty and both
// are disabled. Without a camera both are hidden, whatever the file state.
NoteAttachmentStates CNoteDlg::GetAttachmentStates() const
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

NoteAttachmentStates CNoteDlg::UpdateAttachmentButtons()
{
    const NoteAttachmentStates states = GetAttachmentStates();
    // Before the controls are attached nothing is shown, but the caller still gets the states.
    if (m_cameraButton.GetSafeHwnd() == nullptr)
        return states;
    for (CToolButton* voice : { &m_recordButton, &m_playButton, &m_stopButton, &m_deleteVoiceButton })
        voice->EnableWindow(states.voiceEnabled ? TRUE : FALSE);
    m_cameraButton.ShowWindow(states.cameraVisible ? SW_SHOW : SW_HIDE);
    m_deletePictureButton.ShowWindow(states.deletePictureVisible ? SW_SHOW : SW_HIDE);
    m_cameraButton.EnableWindow(states.cameraEnabled ? TRUE : FALSE);
    m_deletePictureButton.EnableWindow(states.deletePictureEnabled ? TRUE : FALSE);
    return states;
}

void CNoteDlg::OnDeletePicture()
{
    CString path = GetPicturePath();
    // The message box gets no owner when this dialog has no window, so the method also works
    // without one being open.
    CWnd* owner = GetSafeHwnd() != nullptr ? this : nullptr;
    if (path.IsEmpty()) {
        CMessageDlg box(GetCaption(), owner);
        box.ShowOk("The point ID " + m_pointId + " cannot name a picture file.");
        return;
    }
    CMessageDlg box(GetCaption(), owner);
    if (box.AskBeforeLosing("Delete picture?")) {
        DeleteFileAt(path); // a failure shows as the picture still being there
        // Looks at the disk again: a deleted file turns the camera button on and the delete button
        // off.
        UpdateAttachmentButtons();
    }
}

void CNoteDlg::OnVoiceButton()
{
    // This dialog records and plays nothing; the buttons only show the
    // state of the point's attachments.
    UpdateData(FALSE);
    UpdateAttachmentButtons();
}

void CNoteDlg::OnCamera()
{
    UpdateAttachmentButtons();
}

BOOL CNoteDlg::OnInitDialog()
{
    SetCaption(GetCaption());
    CXGDialog::OnInitDialog();
    SetHelpTopic("notes.htm");

    // Each row refers to the member button itself, so the loop below attaches and configures the
    // real controls.
    struct {
        CToolButton& button;
        UINT id;
        UINT icon;
        CString text;
        CString tooltip;
    } voice[] = {
        { m_recordButton, IDC_RECORD_VOICE, 646, LoadStr(23288, "Rec"), LoadStr(23287, "Record Voice Note") },
        { m_playButton, IDC_PLAY_VOICE, 645, LoadStr(23290, "Play"), LoadStr(23289, "Play Voice Note") },
        { m_stopButton, IDC_STOP_AUDIO, 647, LoadStr(23292, "Stop"), LoadStr(23291, "Stop Audio") },
        { m_deleteVoiceButton, IDC_DELETE_VOICE, 695, LoadStr(23294, "Del"), LoadStr(23293, "Delete Voice Note") },
    };
    for (auto& b : voice) {
        b.button.SubclassDlgItem(b.id, this);
        b.button.Configure(this, b.id, b.icon, b.tooltip, FALSE, TRUE, 13, FALSE);
        b.button.SetWindowText(b.text);
        b.button.SetAlign(CImageButton::AlignIconTop);
    }
    // The picture buttons keep their template texts.
    for (auto* b : { &m_cameraButton, &m_deletePictureButton }) {
        // Both buttons share one setup; the address tells which id belongs to the button at hand.
        const UINT id = b == &m_cameraButton ? IDC_CAMERA : IDC_DELETE_PICTURE;
        b->SubclassDlgItem(id, this);
        b->Configure(this, id, 0, nullptr, FALSE, TRUE, 13, FALSE);
    }

    m_noteBox.SubclassDlgItem(IDC_NOTE, this);
    m_noteBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_noteBox.SetLimitText(kTypingLimit);
    // Comes after the subclassing, because without a window on the camera button the update
    // returns early.
    UpdateAttachmentButtons();
    UpdateData(FALSE);
    return FALSE;
}

void CNoteDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Check(dx, IDC_CONTINUE_NOTE, m_continueNote);
}

// The note and flag are read while the controls still exist, as the caller asks for them after the
// dialog has closed. If the exchange fails, the dialog stays open.
void CNoteDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CXGDialog::OnOK();
}

void CNoteDlg::OnCancel()
{
    CXGDialog::OnCancel();
}
