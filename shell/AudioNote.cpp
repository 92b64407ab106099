/*
 * Finds, plays and deletes the sound file that belongs to a point, working from a folder and a
 * point ID. SetFolder comes first: SetPoint checks the ID, forms a name and hands it to
 * SetNoteName, which joins it to the folder and looks for the file. The path and flag left by that
 * look then serve PlayNote and DeleteNote.
 */
#include "shell/AudioNote.h"

#include "foundation/LoadStr.h"
#include "model/CPointDatabase.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/PathUtil.h"

CAudioNote::CAudioNote() = default;

CAudioNote::~CAudioNote() = default;

void CAudioNote::SetFolder(const CString& folder)
{
    m_folder = folder;
    m_path.Empty();
    m_formedPath.Empty();
}

int CAudioNote::SetPoint(const CString& pointId)
{
    if (pointId.IsEmpty() || !CPointDatabase::IsSafeAttachmentName(pointId))
        return 0;
    CString name;
    name.Format(LoadFormatStr(24439, "PNT%s"), static_cast<const char*>(pointId));
    // The name is a file name in the project folder: a translation that
    // would lead elsewhere gives way to the English one.
    if (!CPointDatabase::IsSafeAttachmentName(name))
        name.Format("PNT%s", static_cast<const char*>(pointId));
    SetNoteName(name);
    return m_hasNote;
}

void CAudioNote::SetNoteName(const CString& name)
{
    CString path = PathJoin(m_folder, name + ".wav");
    // SetFolder empties both paths, so after it this shortcut cannot skip the look at the disk.
    if (path == m_formedPath && !m_path.IsEmpty())
        return;
    m_formedPath = path;
    m_path = path;
    if (FileExists(m_path)) {
        m_hasNote = 1;
        return;
    }
    // Notes of older projects carry the extension in capitals.
    const CString upper = PathJoin(m_folder, name + ".WAV");
    m_hasNote = FileExists(upper) ? 1 : 0;
    if (m_hasNote)
        m_path = upper;
}

int CAudioNote::DeleteNote()
{
    const int deleted = m_hasNote && !m_path.IsEmpty() && DeleteFileAt(m_path) ? 1 : 0;
    m_hasNote = 0;
    return deleted;
}

bool CAudioNote::PlayNote(std::string& error) const
{
    // SetFolder empties the path but leaves the flag as it was, so both are tested.
    if (!m_hasNote || m_path.IsEmpty()) {
        error = "The point has no voice note.";
        return false;
    }
    return AudioDevice::Play(m_path, error);
}
