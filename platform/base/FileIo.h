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
// as long as it was: none of its bytes stay. Once the bytes are synced the
// append stands: a close that fails after it does not take them back, and
// the append is not reported failed while the file holds it.
bool AppendFileDurable(const CString& path, std::string_view content);

// Tests fail file operations through one hook that every write, sync,
// truncate, close and rename of the file layer and of the DBF engine asks,
// with the operation's kind and the file's path, before it runs (opening a
// file and syncing a folder are not asked). tests/FileFaults.h fails the Nth
// operation of a kind once, for good, or as a write that puts down half its
// bytes; tests/FullDisk.h fails the Nth write with ENOSPC.
enum class FileOp { Write, Sync, Truncate, Close, Rename };

// The hook's answer: error 0 lets the operation run; otherwise it fails
// with that errno, a write after putting down the first half of its bytes
// when `half` is set (as a disk that fills part way).
struct FileOpFault {
    int error = 0;
    bool half = false;
};
using FileOpFaultHook = FileOpFault (*)(FileOp op, const std::string& osPath);
void SetFileOpFaultHook(FileOpFaultHook hook);

// The older hook, a path alone: when it answers true the write asked about
// fails as a full disk would (ENOSPC). Asked for writes only: each piece of
// a whole-file save, each durable append and each write of the DBF engine.
using FileFaultHook = bool (*)(const std::string& osPath);
void SetFileFaultHook(FileFaultHook hook);

// What the hooks say of the operation now; error 0 when none is set.
FileOpFault FileOpFaultFor(FileOp op, const std::string& osPath);

// The operations themselves, each asking the hooks first. False with errno
// set when the operation failed. A write writes all its bytes (at `offset`,
// or at the file's position when it is negative) or fails.
namespace file_op {
bool Write(int fd, const char* bytes, size_t len, long long offset, const std::string& osPath);
// `dataOnly` syncs what a read needs (fdatasync), else everything (fsync).
bool Sync(int fd, const std::string& osPath, bool dataOnly = false);
bool Truncate(int fd, long long length, const std::string& osPath);
bool Close(int fd, const std::string& osPath);
bool Rename(const std::string& from, const std::string& to);
} // namespace file_op
