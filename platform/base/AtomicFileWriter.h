// A whole file written piece by piece and put in place in one step: the
// pieces go to a temporary file in the same folder, and Commit syncs it and
// renames it over the target, then syncs the folder. Until Commit succeeds
// the target stays exactly as it was; a writer destroyed without Commit
// removes its temporary file.
//
// Each piece handed over is also sent on its way to the disk at once (the
// kernel starts writing it back without waiting), so that a large file
// produced piece by piece is mostly on the disk by the time Commit syncs it.
#pragma once

#include "CString.h"

#include <string>
#include <string_view>

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside `path` with the permissions of the
    // file it will replace (0644 for a new one). False when it cannot be
    // created (or the file fault hook fails the path).
    bool Open(const CString& path);
    // Appends to the temporary file; false (now and at Commit) when a byte
    // could not be written.
    bool Append(std::string_view bytes);
    // Syncs the temporary file, renames it over the target and syncs the
    // folder. False, with the target untouched and the temporary file
    // removed, when anything failed.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abandon();

    bool IsOpen() const { return m_fd >= 0; }

    // Syncs the folder that holds `osPath`, so that a file created or
    // renamed there survives a crash.
    static void SyncFolderOf(const std::string& osPath);

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    long long m_written = 0;
    bool m_failed = false;
};
