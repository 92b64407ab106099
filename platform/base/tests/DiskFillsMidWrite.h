// A disk that fills in the middle of a write, for tests of what a writer
// leaves behind when only part of its bytes went: while a DiskFillsMidWrite
// lives, no file of this process grows beyond the given size. A write that
// crosses it puts down the bytes that fit and reports them written; the next
// write fails (EFBIG, "File too large"), as the system does at its file size
// limit. Unlike FullDiskOnWrite this reaches every write the system makes,
// not only those the file layer asks the fault hook about, and it fails a
// write part way rather than before its first byte.
#pragma once

#include <csignal>
#include <sys/resource.h>

class DiskFillsMidWrite {
public:
    explicit DiskFillsMidWrite(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // The system would end the process at the limit; the write's error
        // is what the writers see instead.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFillsMidWrite()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    DiskFillsMidWrite(const DiskFillsMidWrite&) = delete;
    DiskFillsMidWrite& operator=(const DiskFillsMidWrite&) = delete;

private:
    rlimit m_before {};
    void (*m_signal)(int) = SIG_DFL;
};
