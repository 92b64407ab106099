// The point note dialog: the short note a stored point carries, with the
// choice to keep the same note for the points stored after it, and the
// point's picture (the point ID and ".jpg" in the project folder).
//
// This class holds the dialog's values and decisions; the window (note box,
// voice-note and picture buttons) is drawn from them.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"

// What the attachment buttons show (UpdateAttachmentButtons).
struct NoteAttachmentStates {
    // The four voice-note buttons: shown, never enabled.
    bool voiceEnabled = false;
    bool cameraVisible = false;
    bool deletePictureVisible = false;
    bool cameraEnabled = false;
    bool deletePictureEnabled = false;
};

class CNoteDlg {
public:
    enum {
        IDD = 2105,
        IDC_NOTE = 1286,
        IDC_CONTINUE_NOTE = 1411,
        IDC_CAMERA = 1151,
        IDC_DELETE_PICTURE = 1188,
    };
    // The box takes 32 characters while typing; leaving it keeps 31.
    static constexpr int kTypingLimit = 32;
    static constexpr int kKeptLength = 31;

    CNoteDlg();
    virtual ~CNoteDlg();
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

    // The note box lost the focus with `text` (without its click hint).
    void OnNoteKillFocus(const CString& text);

    // The point's picture: the project folder, the point ID and ".jpg";
    // empty when the point ID cannot name a file (a path separator, ".."
    // or a control character).
    CString GetPicturePath() const;
    NoteAttachmentStates UpdateAttachmentButtons() const;
    // Asks "Delete picture?" and deletes the file on Yes.
    void OnDeletePicture();

private:
    cogo_point_rec* m_point = nullptr;
    CString m_pointId;
    CString m_note;
    int m_continueNote = 0;
};
