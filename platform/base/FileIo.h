// Whole-file reads, crash-safe whole-file writes and durable appends.
// A file that holds a surveyor's data is never left half-written: a new
// content goes to a temporary file in the same folder, is flushed and
// synced, and only then renamed over the old one.
#pragma once

#include "AtomicFileWriter.h"
#include "CString.h"

#include <string>
#include <string_view>

bool ReadWholeFile(const CString& path, std::string& content);
// Replaces `path` with `content` atomically; on failure the old file is
// untouched and false is returned. `readers` as AtomicFileWriter::Open.
bool WriteFileAtomic(
    const CString& path, std::string_view content, FileReaders readers = FileReaders::AsBefore);
// Appends and fsyncs before returning; false when any byte could not be
// written or synced, errno then saying why. A failed append leaves the file
// as long as it was: none of its bytes stay.
bool AppendFileDurable(const CString& path, std::string_view content);

// A hook for tests that inject I/O failures: when set and it answers true
// for a path, the next write or append to that path fails as a full disk
// would (errno ENOSPC). tests/FullDisk.h fails the Nth write and recovers.
using FileFaultHook = bool (*)(const std::string& osPath);
void SetFileFaultHook(FileFaultHook hook);
// True when the test hook asks for the next write to `osPath` to fail; for
// writers that keep a file open (the DBF engine) and check before each write.
bool FileFaultInjected(const std::string& osPath);
