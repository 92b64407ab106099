// The point note dialog: the short note a stored point carries, with the
// choice to keep the same note for the points stored after it, and the
// point's picture (the point ID and ".jpg" in the project folder).
//
// The caller sets the point and the continue flag, runs the dialog modally
// and reads the note and the flag back after IDOK.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

// What the attachment buttons show (UpdateAttachmentButtons).
struct NoteAttachmentStates {
    // The four voice-note buttons: shown, never enabled.
    bool voiceEnabled = false;
    bool cameraVisible = false;
    bool deletePictureVisible = false;
    bool cameraEnabled = false;
    bool deletePictureEnabled = false;
};

class CNoteDlg : public CXGDialog {
    DECLARE_DYNCREATE(CNoteDlg)
public:
    enum {
        IDD = 2105,
        IDC_NOTE = 1286,
        IDC_NOTE_LABEL = 1287,
        IDC_AUDIO_LABEL = 2024,
        IDC_RECORD_VOICE = 1723,
        IDC_PLAY_VOICE = 1732,
        IDC_STOP_AUDIO = 1333,
        IDC_DELETE_VOICE = 1735,
        IDC_CONTINUE_NOTE = 1411,
        IDC_CAMERA = 1151,
        IDC_DELETE_PICTURE = 1188,
    };
    // The box takes 32 characters while typing; leaving it keeps 31.
    static constexpr int kTypingLimit = 32;
    static constexpr int kKeptLength = 31;

    CNoteDlg();
    explicit CNoteDlg(CWnd* parent);
    ~CNoteDlg() override;
    CNoteDlg(const CNoteDlg&) = delete;
    CNoteDlg& operator=(const CNoteDlg&) = delete;

    // The point whose note is edited: its ID and note are taken over.
    void SetPoint(cogo_point_rec* record);
    const CString& GetPointId() const { return m_pointId; }

    const CString& GetNote() const { return m_note; }
    void SetNote(const CString& note) { m_note = note; }
    int GetContinueNote() const { return m_continueNote; }
    void SetContinueNote(int on) { m_continueNote = on != 0 ? 1 : 0; }

    // "Note for Point %s".
    CString GetCaption() const;

    // The note box lost the focus: a note longer than 31 characters is cut
    // to its first 31 and the box shows what is kept. TakeNoteText is the
    // same for a text handed over directly.
    void OnNoteKillFocus();
    void TakeNoteText(const CString& text);

    // The point's picture: the project folder, the point ID and ".jpg";
    // empty when the point ID cannot name a file (a path separator, ".."
    // or a control character).
    CString GetPicturePath() const;
    NoteAttachmentStates GetAttachmentStates() const;
    // Shows GetAttachmentStates on the buttons; answers what it showed.
    NoteAttachmentStates UpdateAttachmentButtons();
    // Asks "Delete picture?" and deletes the file on Yes.
    void OnDeletePicture();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    CPointIdEdit& GetNoteBox() { return m_noteBox; }

protected:
    afx_msg void OnVoiceButton();
    afx_msg void OnCamera();
    DECLARE_MESSAGE_MAP()

private:
    cogo_point_rec* m_point = nullptr;
    CString m_pointId;
    CString m_note;
    int m_continueNote = 0;

    CPointIdEdit m_noteBox;
    CToolButton m_recordButton;
    CToolButton m_playButton;
    CToolButton m_stopButton;
    CToolButton m_deleteVoiceButton;
    CToolButton m_cameraButton;
    CToolButton m_deletePictureButton;
};
