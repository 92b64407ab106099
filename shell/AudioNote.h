// A point's voice note: the sound file "PNT" + point ID + ".wav" in the
// project folder. The point database deletes a point's note with the point;
// the point note dialog holds one for the point it shows and plays it.
//
// The point ID becomes part of a file name, so an ID that could steer the
// path (a separator, "..", a control character) names no note at all.
// Point IDs are case-sensitive and so is the note's name; only the
// extension is also found in upper case (".WAV"), as older projects hold it.
#pragma once

#include "platform/base/CString.h"

#include <string>

class CAudioNote {
public:
    CAudioNote();
    virtual ~CAudioNote();
    CAudioNote(const CAudioNote&) = delete;
    CAudioNote& operator=(const CAudioNote&) = delete;

    // The folder holding the note files (the project folder); empties the path.
    void SetFolder(const CString& folder);
    const CString& GetFolder() const { return m_folder; }
    // Names the note of the point; the note flag. An empty ID, or one that
    // cannot name a file, answers 0 and changes nothing.
    int SetPoint(const CString& pointId);
    // The note file folder + name + ".wav"; when that is the current path
    // nothing changes, else the note flag says whether the file exists.
    void SetNoteName(const CString& name);
    // 1 when the note file existed and was deleted; the flag becomes 0.
    int DeleteNote();

    int HasNote() const { return m_hasNote; }
    const CString& GetPath() const { return m_path; }

    // Plays the current note through the sound device. False with the
    // reason in `error` when there is no note or it cannot be played (no
    // sound device on the machine among them).
    bool PlayNote(std::string& error) const;

private:
    CString m_folder;
    CString m_path;
    // The path as formed from the name (m_path may hold the ".WAV" form).
    CString m_formedPath;
    int m_hasNote = 0;
};
