// A whole file written piece by piece and put in place in one step: the
// pieces go to a temporary file in the same folder, and Commit syncs it and
// renames it over the target, then syncs the folder. Until Commit succeeds
// the target stays exactly as it was and nothing else is made beside it; a
// writer destroyed without Commit removes its temporary file.
//
// A save that was killed leaves its temporary file ("<name>.tmp-XXXXXX")
// behind. The next save of the same file that succeeds removes such
// leftovers, whether or not that file existed before: files of this
// writer's pattern for the same name, in the same folder, owned by this
// user, that no writer holds. A writer holds a lock on its temporary file
// from creation to rename, which the system lets go of when the writer's
// process dies however it dies; so the temporary file of a save under way
// in another process (or a forked one) is never taken.
//
// Each piece handed over is also sent on its way to the disk at once (the
// kernel starts writing it back without waiting), so that a large file
// produced piece by piece is mostly on the disk by the time Commit syncs it.
#pragma once

#include "CString.h"

#include <string>
#include <string_view>

// Who may read the file once it is in place.
enum class FileReaders {
    AsBefore, // the permissions of the file replaced (0644 for a new one)
    OwnerOnly, // the owner alone (0600, or the replaced file's owner bits)
};

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside `path` with the permissions
    // `readers` asks for; a private file is never readable by others, not
    // even for a moment. False when it cannot be created (or the file fault
    // hook fails the path).
    bool Open(const CString& path, FileReaders readers = FileReaders::AsBefore);
    // Appends to the temporary file; false (now and at Commit) when a byte
    // could not be written.
    bool Append(std::string_view bytes);
    // Syncs the temporary file, renames it over the target, syncs the folder
    // and removes the target's stale temporary files. False, with the target
    // untouched and the temporary file removed, when anything failed.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abandon();

    bool IsOpen() const { return m_fd >= 0; }

    // Syncs the folder that holds `osPath`, so that a file created or
    // renamed there survives a crash.
    static void SyncFolderOf(const std::string& osPath);
    // Removes what interrupted saves of `osPath` left behind (see above).
    static void RemoveStaleTemporaries(const std::string& osPath);
    // True when `name` is a temporary file of this writer's pattern for
    // one of the files whose names begin with `prefix`.
    static bool IsTemporaryName(const std::string& name, const std::string& prefix);
    // Removes the file `name` in the open folder `folderFd` when it is a
    // regular file of this user that no writer holds; true when removed.
    static bool RemoveIfAbandoned(int folderFd, const char* name);

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    long long m_written = 0;
    bool m_failed = false;
    // Keeps why this save failed, for UnsavedFileText.
    void NoteFailure();

    // The test hook's answer for this save's writes (FileIo.h): the error
    // they fail with (0 none), after half the first piece when set.
    int m_faultError = 0;
    bool m_faultHalf = false;
};

// The sentence that tells the user about a whole-file save that failed:
// the file, why (as the system said, when the failed save was this
// thread's last of that file) and what stands at its name now, which after
// a failed save is what stood there before: "<path> could not be written:
// <reason>. The file holds what it held before the save." or "... No file
// was made.". Every message about a save through this writer says it so.
CString UnsavedFileText(const CString& path);
