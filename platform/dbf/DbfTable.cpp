#include "platform/dbf/DbfTable.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/dbf/Code4.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/DbfValue.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// Bytes far beyond any record where the opens of a file announce themselves
// with open-file-description locks (they conflict between any two opens,
// in one process or two): every open holds a shared lock on kPresentByte
// (an exclusive one to deny everyone), writers a shared lock on
// kWriterByte, and opens that deny writing a shared lock on kDenyWriteByte.
constexpr off_t kPresentByte = 0x7FFFFF00;
constexpr off_t kWriterByte = 0x7FFFFF01;
constexpr off_t kDenyWriteByte = 0x7FFFFF02;

bool SetLock(int fd, short type, off_t at)
{
    struct flock fl { };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The name with ".dbf" added when it has no extension.
std::string WithExtension(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + ".dbf";
    return name;
}

std::string BaseAlias(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    return Upper(base);
}

bool ReadAll(int fd, uint64_t offset, char* out, size_t len)
{
    while (len > 0) {
        ssize_t n = ::pread(fd, out, len, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        offset += static_cast<uint64_t>(n);
        len -= static_cast<size_t>(n);
    }
    return true;
}

// The one number a file holds, or false.
bool ReadNumberFile(const char* path, unsigned long long& value)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    bool read = std::fscanf(file, "%llu", &value) == 1;
    std::fclose(file);
    return read;
}

// The memory the system can give without swapping: MemAvailable (else the
// free and buffer memory), and no more than the process's memory control
// group leaves.
uint64_t AvailableMemoryBytes()
{
    uint64_t available = UINT64_MAX;
    if (FILE* info = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, info) != nullptr)
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        std::fclose(info);
        if (found)
            available = static_cast<uint64_t>(kb) * 1024;
    }
    if (available == UINT64_MAX) {
        struct sysinfo si { };
        if (::sysinfo(&si) == 0)
            available = (static_cast<uint64_t>(si.freeram) + si.bufferram) * si.mem_unit;
    }
    const char* const groups[][2] = {
        { "/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current" },
        { "/sys/fs/cgroup/memory/memory.limit_in_bytes", "/sys/fs/cgroup/memory/memory.usage_in_bytes" },
    };
    for (const auto& group : groups) {
        unsigned long long limit = 0;
        unsigned long long used = 0;
        if (ReadNumberFile(group[0], limit) && ReadNumberFile(group[1], used)) {
            uint64_t left = limit > used ? limit - used : 0;
            if (left < available)
                available = left;
            break;
        }
    }
    return available;
}

bool IsSoundFieldName(const char* name)
{
    size_t n = std::strlen(name);
    if (n == 0 || n > static_cast<size_t>(kDbfMaxFieldName)
        || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!(std::isalnum(c) || c == '_') || c >= 0x80)
            return false;
    }
    return true;
}

} // namespace

DbfTable::DbfTable(Code4& cb)
    : m_cb(&cb)
{
}

DbfTable::~DbfTable()
{
    if (isOpen())
        close();
}

int DbfTable::error(int code, const std::string& text) const
{
    if (m_cb != nullptr)
        m_cb->error(code, m_name.empty() ? text : m_name + ": " + text, m_report);
    return code;
}

void DbfTable::setAlias(const std::string& alias)
{
    m_alias = Upper(alias);
}

int DbfTable::fieldIndex(const std::string& upperName) const
{
    for (size_t i = 0; i < m_header.fields.size(); ++i) {
        if (m_header.fields[i].name == upperName)
            return static_cast<int>(i);
    }
    return -1;
}

bool DbfTable::takeLocks(bool writing)
{
    int mode = m_cb->accessMode;
    if (!SetLock(m_fd, mode == OPEN4DENY_RW ? F_WRLCK : F_RDLCK, kPresentByte))
        return false;
    if (writing) {
        // Nobody may deny writing while we write.
        if (!SetLock(m_fd, F_WRLCK, kDenyWriteByte))
            return false;
        SetLock(m_fd, F_UNLCK, kDenyWriteByte);
    }
    if (mode == OPEN4DENY_WRITE || mode == OPEN4DENY_RW) {
        // Nobody else may be writing when we deny it.
        if (!SetLock(m_fd, F_WRLCK, kWriterByte))
            return false;
        SetLock(m_fd, F_UNLCK, kWriterByte);
        if (!SetLock(m_fd, F_RDLCK, kDenyWriteByte))
            return false;
    }
    if (writing && !SetLock(m_fd, F_RDLCK, kWriterByte))
        return false;
    return true;
}

int DbfTable::openFile(const std::string& osPath, bool creating)
{
    m_osPath = osPath;
    bool writing = m_cb->readOnly == 0;
    m_fd = ::open(osPath.c_str(), (writing ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (m_fd < 0) {
        int err = errno;
        return error(creating ? e4create : e4open, std::string("cannot open: ") + std::strerror(err));
    }
    if (!takeLocks(writing)) {
        ::close(m_fd);
        m_fd = -1;
        return error(e4inUse, "the file is open in another program that does not share it");
    }
    m_readOnly = !writing;
    m_syncEach = m_cb->fileFlush != 0;
    return r4success;
}

int DbfTable::loadRecords(uint64_t fileSize, std::string& problems, bool& damaged, bool& tail, bool& mend)
{
    uint64_t recordLen = static_cast<uint64_t>(m_header.recordLen);
    uint64_t headerLen = static_cast<uint64_t>(m_header.headerLen);
    uint64_t whole = fileSize > headerLen ? (fileSize - headerLen) / recordLen : 0;
    uint64_t count = m_header.recCount;
    const uint64_t stray = fileSize > headerLen ? (fileSize - headerLen) % recordLen : 0;
    // Only a header of the form an append writes to (its lengths those of
    // its fields) shows that trace; a header bent elsewhere is damage.
    uint64_t fieldsLen = 1;
    for (const DbfFieldDesc& field : m_header.fields)
        fieldsLen += static_cast<uint64_t>(field.len);
    const bool ourForm = recordLen == fieldsLen
        && headerLen == static_cast<uint64_t>(kDbfMainHeaderLen + kDbfFieldDescLen * m_header.fields.size() + 1);
    // The first stray byte is the deletion flag the record starts with (a
    // lone end-of-file mark is no part of a record).
    char flag = 0;
    const bool recordBegun = stray > 0 && ReadAll(m_fd, headerLen + whole * recordLen, &flag, 1)
        && (flag == ' ' || flag == '*');
    if (count == whole + 1 && recordBegun && !damaged && ourForm) {
        // The trace an append refused part way leaves (the header counted
        // the record, a few of its bytes reached the disk, the rest did
        // not): the record was never acknowledged, so the whole records are
        // the table and the count is put right by the open.
        char text[240];
        std::snprintf(text, sizeof text,
            "the header counted %llu records but the file holds %llu whole records and %llu bytes of "
            "one more (an append refused part way); the count was put right",
            static_cast<unsigned long long>(count), static_cast<unsigned long long>(whole),
            static_cast<unsigned long long>(stray));
        if (!problems.empty())
            problems += "; ";
        problems += text;
        mend = true;
        tail = true;
        count = whole;
    } else if (count > whole) {
        char text[200];
        std::snprintf(text, sizeof text,
            "the header counts %llu records but the file holds only %llu whole records; opened with those",
            static_cast<unsigned long long>(count), static_cast<unsigned long long>(whole));
        if (!problems.empty())
            problems += "; ";
        problems += text;
        damaged = true;
        count = whole;
    } else {
        uint64_t end = headerLen + count * recordLen;
        uint64_t extra = fileSize - end;
        // One end-of-file mark (0x1A) may follow the records.
        if (extra > 1) {
            char text[200];
            std::snprintf(text, sizeof text,
                "%llu bytes after the %llu committed records (an append that never committed) are ignored",
                static_cast<unsigned long long>(extra), static_cast<unsigned long long>(count));
            if (!problems.empty())
                problems += "; ";
            problems += text;
            tail = true;
        }
    }
    if (count > 0xFFFFFFFFULL / 2)
        return error(e4data, "the file is too large");
    // The records are held in memory: a table that would take more than the
    // memory there is is refused here rather than met by the system's
    // out-of-memory end half-way through reading it.
    uint64_t needed = DbfRecords::bytesFor(count, static_cast<size_t>(recordLen));
    uint64_t available = AvailableMemoryBytes();
    if (needed > available) {
        char text[240];
        std::snprintf(text, sizeof text,
            "the table's %llu records need %llu MB of memory and only %llu MB are available",
            static_cast<unsigned long long>(count), static_cast<unsigned long long>(needed >> 20),
            static_cast<unsigned long long>(available >> 20));
        return error(e4memory, text);
    }
    m_records.reset(static_cast<size_t>(recordLen));
    try {
        m_records.grow(static_cast<uint32_t>(count));
    } catch (const std::bad_alloc&) {
        m_records.reset(static_cast<size_t>(recordLen));
        return error(e4memory, "there is not enough memory to hold the table's records");
    }
    // A block at a time, each straight into its place.
    uint64_t offset = headerLen;
    for (uint32_t rec = 1; rec <= count;) {
        uint32_t records = 0;
        char* block = m_records.blockOf(rec, records);
        size_t len = static_cast<size_t>(records) * static_cast<size_t>(recordLen);
        if (!ReadAll(m_fd, offset, block, len)) {
            m_records.reset(static_cast<size_t>(recordLen));
            return error(e4read, "the records cannot be read");
        }
        offset += len;
        rec += records;
    }
    m_header.recCount = static_cast<uint32_t>(count);
    return r4success;
}

int DbfTable::open(const std::string& name)
{
    struct ReportAs {
        ReportAs(Code4::Report& r)
            : kind(r)
        {
            kind = Code4::Report::open;
        }
        ~ReportAs() { kind = Code4::Report::other; }
        Code4::Report& kind;
    } reportAs(m_report);
    m_name = WithExtension(name);
    std::string osPath = OsPath(CString(m_name.c_str()));
    int rc = openFile(osPath, false);
    if (rc != r4success)
        return rc;
    struct stat st { };
    if (::fstat(m_fd, &st) != 0) {
        releaseFile();
        return error(e4read, "the file cannot be examined");
    }
    uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    // The header is at most 32 bytes for each of 255 fields, plus the
    // Visual FoxPro backlink; read what of it the file holds.
    size_t want = static_cast<size_t>(std::min<uint64_t>(fileSize, 65536 + 263));
    std::vector<unsigned char> head(want);
    if (!ReadAll(m_fd, 0, reinterpret_cast<char*>(head.data()), want)) {
        releaseFile();
        return error(e4read, "the header cannot be read");
    }
    DbfHeaderProblems problems;
    if (!ParseDbfHeader(head.data(), head.size(), m_header, problems)) {
        releaseFile();
        return error(e4data, "not a DBF table (its header is missing or gives no fields)");
    }
    bool damaged = problems.damaged;
    bool tail = false;
    bool mend = false;
    std::string text = problems.text;
    rc = loadRecords(fileSize, text, damaged, tail, mend);
    if (rc != r4success) {
        releaseFile();
        return rc;
    }
    // What the file holds now: every write first checks that it still
    // does (noticeChange).
    m_fileSize = fileSize;
    m_mainOnFile.assign(reinterpret_cast<const char*>(head.data()),
        std::min<size_t>(head.size(), static_cast<size_t>(kDbfMainHeaderLen)));
    if (mend) {
        // The count is put right on the disk with the date the file has:
        // one write of the main header, synced. A crash before it leaves
        // the trace to mend again, after it the bytes after the records,
        // which the next append takes off.
        std::string main = FormatDbfMainHeader(m_header);
        if (m_readOnly || !writeAt(0, main.data(), main.size()) || !file_op::Sync(m_fd, m_osPath, true)) {
            mend = false;
            damaged = true;
            text += " in memory only (the file could not be written)";
        }
    }
    m_committedCount = m_header.recCount;
    m_buffer.assign(static_cast<size_t>(m_header.recordLen), ' ');
    m_alias = BaseAlias(m_name);
    m_recNo = 0;
    m_eof = m_bof = false;
    if (damaged) {
        // Nothing is ever written to a damaged file: what can be read stays
        // as the user's program left it.
        m_readOnly = true;
        text += "; opened read-only";
        error(r4damaged, text);
        return r4damaged;
    }
    if (tail) {
        m_uncommittedTail = true;
        error(mend ? r4mended : r4recovered, text);
        return mend ? r4mended : r4recovered;
    }
    return r4success;
}

int DbfTable::create(const std::string& name, const FIELD4INFO* fields, const TAG4INFO* tags)
{
    struct ReportAs {
        ReportAs(Code4::Report& r)
            : kind(r)
        {
            kind = Code4::Report::create;
        }
        ~ReportAs() { kind = Code4::Report::other; }
        Code4::Report& kind;
    } reportAs(m_report);
    m_name = WithExtension(name);
    DbfHeaderInfo info;
    if (fields == nullptr || fields[0].name == nullptr)
        return error(e4info, "a table needs at least one field");
    for (const FIELD4INFO* f = fields; f->name != nullptr; ++f) {
        DbfFieldDesc d;
        if (!IsSoundFieldName(f->name))
            return error(e4info, std::string("the field name '") + f->name + "' is not a DBF field name");
        d.name = Upper(f->name);
        for (const DbfFieldDesc& other : info.fields) {
            if (other.name == d.name)
                return error(e4info, "the field " + d.name + " is named twice");
        }
        d.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f->type)));
        d.len = f->len;
        d.dec = f->dec;
        bool sound = false;
        switch (d.type) {
        case 'C':
            sound = d.len >= 1 && d.len <= 254 && d.dec == 0;
            break;
        case 'N':
            sound = d.len >= 1 && d.len <= 20 && d.dec >= 0 && (d.dec == 0 || d.dec <= d.len - 2);
            break;
        case 'L':
            sound = d.len == 1 && d.dec == 0;
            break;
        case 'D':
            sound = d.len == 8 && d.dec == 0;
            break;
        default:
            break;
        }
        if (!sound) {
            char text[160];
            std::snprintf(text, sizeof text, "the field %s of type %c cannot have width %d and %d decimals",
                d.name.c_str(), d.type, d.len, d.dec);
            return error(e4info, text);
        }
        info.fields.push_back(d);
        if (info.fields.size() > 255)
            return error(e4info, "a table holds at most 255 fields");
    }
    std::string bytes = FormatDbfHeader(info);
    if (info.recordLen > 65535)
        return error(e4info, "the record is longer than a DBF table allows");

    std::string osPath = OsPath(CString(m_name.c_str()));
    if (m_cb->safety != 0 && ::access(osPath.c_str(), F_OK) == 0)
        return error(e4create, "the file exists already and is not replaced");
    m_header = info;
    stampDate();
    bytes.replace(0, kDbfMainHeaderLen, FormatDbfMainHeader(m_header));
    bytes += '\x1A';
    // The new file is complete before it takes the name.
    if (!WriteFileAtomic(CString(m_name.c_str()), bytes))
        return error(e4create, "the file cannot be written");
    int saved = m_cb->readOnly;
    m_cb->readOnly = 0;
    int rc = openFile(osPath, true);
    m_cb->readOnly = saved;
    if (rc != r4success)
        return rc;
    m_fileSize = bytes.size();
    m_mainOnFile = bytes.substr(0, kDbfMainHeaderLen);
    m_committedCount = 0;
    m_records.reset(static_cast<size_t>(m_header.recordLen));
    m_buffer.assign(static_cast<size_t>(m_header.recordLen), ' ');
    m_alias = BaseAlias(m_name);
    m_recNo = 0;
    m_eof = m_bof = false;
    m_dateStamped = true;
    if (tags != nullptr && tags[0].name != nullptr) {
        rc = createIndex(tags);
        if (rc != r4success) {
            releaseFile();
            ::unlink(osPath.c_str());
            return rc;
        }
    }
    return r4success;
}

void DbfTable::releaseFile()
{
    // Closing releases the sharing locks with it. What the table wrote was
    // synced by the flush before: a close that reports an error takes none
    // of it back.
    if (m_fd >= 0)
        file_op::Close(m_fd, m_osPath);
    m_fd = -1;
    m_records = DbfRecords();
    m_buffer.clear();
    m_recNo = 0;
    m_changed = m_appending = false;
    m_headerDirty = m_unsynced = false;
    m_batchDepth = 0;
    m_pendingFrom = 0;
    m_rewriting = false;
    m_rewritten.clear();
}

int DbfTable::close()
{
    if (!isOpen())
        return r4success;
    int ended = endRewrite();
    int rc = flush();
    if (rc == r4success)
        rc = ended;
    for (auto& tag : m_tags)
        tag->markRemoved();
    m_tags.clear();
    m_selected.reset();
    m_hasIndex = false;
    releaseFile();
    ++m_changeCount;
    if (m_cb != nullptr)
        m_cb->detach(this);
    return rc;
}

bool DbfTable::fileChanged()
{
    // A table whose file was deleted (or replaced by another file of its
    // name) while it was open takes every write into a file nobody will
    // ever open again; one whose file was written over in place (an older
    // copy copied over it) would take a record where its own count points,
    // past the end of what the file now holds, with a gap of zeros before
    // it. What it is told to keep is refused instead, before anything is
    // written: the file must still be what this table last wrote or read.
    struct stat st { };
    if (::fstat(m_fd, &st) != 0)
        return false;
    if (st.st_nlink == 0) {
        errno = ENOENT;
        return true;
    }
    char main[kDbfMainHeaderLen];
    const size_t held = m_mainOnFile.size();
    if (static_cast<uint64_t>(st.st_size) != m_fileSize || !ReadAll(m_fd, 0, main, held)
        || std::memcmp(main, m_mainOnFile.data(), held) != 0) {
        errno = ESTALE;
        return true;
    }
    return false;
}

bool DbfTable::takeBackAfter(uint64_t offset)
{
    // Bytes this table wrote that nothing counts go again, leaving the end
    // of file mark after the last record; never in a file that is no
    // longer what this table wrote (it is not ours to cut).
    if (fileChanged() || !file_op::Truncate(m_fd, static_cast<long long>(offset + 1), m_osPath))
        return false;
    m_fileSize = offset + 1;
    return writeAt(offset, "\x1A", 1);
}

std::string DbfTable::writeProblem(int err) const
{
    if (err == ENOENT)
        return "the file was deleted or replaced while the table was open";
    if (err == ESTALE)
        return "the file was changed by another program while the table was open (it no longer holds what "
               "was written to it); nothing more is written to it";
    return std::strerror(err);
}

bool DbfTable::writeAt(uint64_t offset, const char* bytes, size_t len)
{
    // Whatever is written next, the records appended before it go first, as
    // they would have without the batch.
    if (m_pendingFrom != 0 && !writePendingAppends())
        return false;
    if (fileChanged())
        return false;
    m_unsynced = true;
    const bool header = offset == 0 && len >= m_mainOnFile.size();
    if (!file_op::Write(m_fd, bytes, len, static_cast<long long>(offset), m_osPath)) {
        // What did reach the file is this table's own writing.
        const int err = errno;
        struct stat st { };
        if (::fstat(m_fd, &st) == 0)
            m_fileSize = static_cast<uint64_t>(st.st_size);
        if (header)
            ReadAll(m_fd, 0, m_mainOnFile.data(), m_mainOnFile.size());
        errno = err;
        return false;
    }
    m_fileSize = std::max(m_fileSize, offset + static_cast<uint64_t>(len));
    if (header)
        m_mainOnFile.assign(bytes, m_mainOnFile.size());
    return true;
}

bool DbfTable::writePendingAppends()
{
    uint32_t rec = m_pendingFrom;
    m_pendingFrom = 0; // the writes below are the pending ones
    while (rec != 0 && rec <= m_header.recCount) {
        uint32_t inBlock = 0;
        const char* bytes = m_records.blockOf(rec, inBlock);
        const uint32_t n = std::min(inBlock, m_header.recCount - rec + 1);
        const uint64_t offset
            = static_cast<uint64_t>(m_header.headerLen) + static_cast<uint64_t>(rec - 1) * m_header.recordLen;
        const size_t len = static_cast<size_t>(n) * m_header.recordLen;
        const bool last = rec + n > m_header.recCount;
        if (!writeAt(offset, bytes, len) || (last && !writeAt(offset + len, "\x1A", 1))) {
            m_pendingFrom = rec;
            return false;
        }
        rec += n;
    }
    return true;
}

bool DbfTable::syncIfAsked()
{
    if (!m_syncEach || m_batchDepth > 0)
        return true;
    if (!file_op::Sync(m_fd, m_osPath, true))
        return false;
    m_unsynced = false;
    return true;
}

bool DbfTable::takeBackAppends(uint32_t keep, bool headerWritten)
{
    const uint32_t held = m_header.recCount;
    // Appends the file never got need nothing taken off it.
    if (m_pendingFrom > keep)
        m_pendingFrom = 0;
    if (headerWritten) {
        // The header first, so that the file never counts records it no
        // longer holds. When it cannot be written the file says what it
        // counts: a header it holds already counting the appends (written
        // whole, or the half that holds the count) leaves them standing.
        m_header.recCount = keep;
        if (!writeHeader()) {
            unsigned char count[4] = {};
            const bool read = ReadAll(m_fd, 4, reinterpret_cast<char*>(count), sizeof count);
            const uint32_t counted = static_cast<uint32_t>(count[0]) | static_cast<uint32_t>(count[1]) << 8
                | static_cast<uint32_t>(count[2]) << 16 | static_cast<uint32_t>(count[3]) << 24;
            if (!read || counted != keep) {
                m_header.recCount = held;
                m_headerDirty = true;
                return false;
            }
        }
    }
    m_header.recCount = keep;
    // The records' bytes come off; when that fails too they are bytes
    // after the counted records, which the next append (or open) takes off.
    const uint64_t end
        = static_cast<uint64_t>(m_header.headerLen) + static_cast<uint64_t>(keep) * m_header.recordLen;
    if (!takeBackAfter(end))
        m_uncommittedTail = true;
    if (file_op::Sync(m_fd, m_osPath, true))
        m_unsynced = false;
    if (m_records.count() > keep) {
        m_records.shrink(keep);
        for (auto& tag : m_tags)
            tag->truncate(keep);
        ++m_changeCount;
        m_walkTag = nullptr;
    }
    if (m_recNo > static_cast<long>(keep))
        positionEof();
    return true;
}

int DbfTable::endBatch()
{
    if (m_batchDepth == 0)
        return r4success;
    if (--m_batchDepth > 0 || !isOpen())
        return r4success;
    return flush();
}

void DbfTable::stampDate()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    m_header.year = local.tm_year + 1900;
    m_header.month = local.tm_mon + 1;
    m_header.day = local.tm_mday;
}

int DbfTable::setMark(uint32_t mark)
{
    if (!isOpen())
        return e4closed;
    if (m_readOnly)
        return error(e4readOnly, "the table is open read-only");
    if (m_header.mark == mark)
        return r4success;
    const uint32_t held = m_header.mark;
    m_header.mark = mark;
    if (!writeHeader()) {
        const int err = errno;
        m_header.mark = held;
        return error(e4write, "the header cannot be written: " + writeProblem(err));
    }
    if (!file_op::Sync(m_fd, m_osPath, true)) {
        const int err = errno;
        return error(e4write, std::string("the table cannot be synced: ") + std::strerror(err));
    }
    m_unsynced = false;
    return r4success;
}

bool DbfTable::writeHeader()
{
    if (!m_dateStamped) {
        stampDate();
        m_dateStamped = true;
    }
    std::string main = FormatDbfMainHeader(m_header);
    if (!writeAt(0, main.data(), main.size()))
        return false;
    m_headerDirty = false;
    return true;
}

void DbfTable::loadRecord(uint32_t rec)
{
    std::memcpy(m_buffer.data(), record(rec), m_buffer.size());
    m_recNo = rec;
    m_eof = m_bof = false;
    m_changed = false;
}

void DbfTable::positionEof()
{
    std::fill(m_buffer.begin(), m_buffer.end(), ' ');
    m_recNo = recCount() + 1;
    m_eof = true;
    m_changed = false;
}

int DbfTable::refuseDuplicate(const char* record, uint32_t rec)
{
    std::vector<unsigned char> key;
    for (const auto& tag : m_tags) {
        if (tag->unique() == 0)
            continue;
        key.resize(static_cast<size_t>(tag->keyLen()));
        if (tag->evaluate(record, key.data()) && tag->holdsKeyOfAnother(key.data(), rec))
            return r4unique;
    }
    return r4success;
}

void DbfTable::updateTags(uint32_t rec, const char* record)
{
    for (const auto& tag : m_tags)
        tag->update(rec, record);
}

int DbfTable::flushRecord()
{
    if (!isOpen())
        return e4closed;
    if (!m_changed || m_appending)
        return r4success;
    if (m_recNo < 1 || m_recNo > recCount()) {
        m_changed = false;
        return r4success;
    }
    if (m_readOnly) {
        refreshRecord();
        return error(e4readOnly, "the table is open read-only; the record's changes are dropped");
    }
    uint32_t rec = static_cast<uint32_t>(m_recNo);
    if (refuseDuplicate(m_buffer.data(), rec) != r4success) {
        refreshRecord();
        return r4unique;
    }
    if (m_rewriting) {
        // Written when the rewrite ends.
        std::memcpy(m_records.at(rec), m_buffer.data(), m_buffer.size());
        updateTags(rec, m_buffer.data());
        m_rewritten.push_back(rec);
        m_changed = false;
        ++m_changeCount;
        return r4success;
    }
    uint64_t offset
        = static_cast<uint64_t>(m_header.headerLen) + static_cast<uint64_t>(rec - 1) * m_header.recordLen;
    if (!writeAt(offset, m_buffer.data(), m_buffer.size())) {
        int err = errno;
        // A write that put down part of the record is undone: the record's
        // bytes as they were go back (when that fails too, the copy follows
        // what the file holds).
        const char* held = m_records.at(rec);
        putRecordBack(rec, std::vector<char>(held, held + m_buffer.size()));
        refreshRecord();
        return error(e4write, "the record cannot be written: " + writeProblem(err));
    }
    std::memcpy(m_records.at(rec), m_buffer.data(), m_buffer.size());
    updateTags(rec, m_buffer.data());
    m_changed = false;
    m_headerDirty = true; // the date of the last update
    ++m_changeCount;
    return r4success;
}

int DbfTable::flush()
{
    if (!isOpen())
        return e4closed;
    // The record this flush writes, as the file holds it now: a flush that
    // fails after writing it (the header or the sync refused) puts it back,
    // so that a refused flush has changed no record, as a refused append
    // has added none.
    uint32_t written = 0;
    std::vector<char> before;
    if (m_changed && !m_appending && !m_rewriting && !m_readOnly && m_recNo >= 1 && m_recNo <= recCount()) {
        written = static_cast<uint32_t>(m_recNo);
        const char* held = m_records.at(written);
        before.assign(held, held + m_header.recordLen);
    }
    m_failureStands = false;
    int rc = flushRecord();
    if (rc != r4success)
        return rc;
    if (m_readOnly)
        return r4success;
    if (m_headerDirty && !writeHeader()) {
        int err = errno;
        takeBackFlush(written, before);
        return error(e4write, "the header cannot be written: " + writeProblem(err));
    }
    // Inside a batch the records reach the disk together when it ends
    // (endBatch flushes again with the depth back at 0).
    if (m_unsynced && m_batchDepth == 0) {
        if (!file_op::Sync(m_fd, m_osPath, true)) {
            int err = errno;
            takeBackFlush(written, before);
            return error(e4write, std::string("the table cannot be synced: ") + std::strerror(err));
        }
        m_unsynced = false;
    }
    if (m_batchDepth == 0)
        m_committedCount = m_header.recCount;
    return r4success;
}

void DbfTable::takeBackFlush(uint32_t written, const std::vector<char>& before)
{
    // What this flush was to commit goes back: the record it wrote, and,
    // at a commit (outside a batch), the records appended since the last
    // one. What cannot be taken back stands, and the table says so.
    if (m_following) {
        // The table follows a file already written: what it wrote stands.
        m_failureStands = true;
        if (m_batchDepth == 0)
            m_committedCount = m_header.recCount;
        return;
    }
    bool whole = putRecordBack(written, before);
    if (m_batchDepth == 0 && m_header.recCount > m_committedCount)
        whole = takeBackAppends(m_committedCount, true) && whole;
    m_failureStands = !whole;
    if (!whole && m_batchDepth == 0)
        m_committedCount = m_header.recCount;
}

bool DbfTable::putRecordBack(uint32_t rec, const std::vector<char>& bytes)
{
    if (rec == 0 || rec > static_cast<uint32_t>(recCount())
        || bytes.size() != static_cast<size_t>(m_header.recordLen))
        return true;
    uint64_t offset
        = static_cast<uint64_t>(m_header.headerLen) + static_cast<uint64_t>(rec - 1) * m_header.recordLen;
    // When even that write fails the copy follows what the file holds.
    bool back = writeAt(offset, bytes.data(), bytes.size());
    if (back) {
        std::memcpy(m_records.at(rec), bytes.data(), bytes.size());
        updateTags(rec, bytes.data());
        ++m_changeCount;
    } else {
        rereadRecord(rec);
        back = std::memcmp(m_records.at(rec), bytes.data(), bytes.size()) == 0;
    }
    if (m_recNo == static_cast<long>(rec))
        loadRecord(rec);
    return back;
}

int DbfTable::refreshRecord()
{
    if (!isOpen())
        return e4closed;
    m_appending = false;
    m_changed = false;
    if (m_recNo < 1 || m_recNo > recCount())
        return r4success;
    uint32_t rec = static_cast<uint32_t>(m_recNo);
    rereadRecord(rec);
    loadRecord(rec);
    return r4success;
}

void DbfTable::rereadRecord(uint32_t rec)
{
    uint64_t offset
        = static_cast<uint64_t>(m_header.headerLen) + static_cast<uint64_t>(rec - 1) * m_header.recordLen;
    char* copy = m_records.at(rec);
    std::vector<char> fresh(static_cast<size_t>(m_header.recordLen));
    // The file is the truth; a write that failed half-way leaves bytes in it
    // that the copy and the tags must follow.
    if (ReadAll(m_fd, offset, fresh.data(), fresh.size())
        && std::memcmp(fresh.data(), copy, fresh.size()) != 0) {
        std::memcpy(copy, fresh.data(), fresh.size());
        updateTags(rec, copy);
        ++m_changeCount;
    }
}

void DbfTable::beginRewrite()
{
    if (isOpen() && !m_readOnly)
        m_rewriting = true;
}

int DbfTable::endRewrite()
{
    if (!m_rewriting)
        return isOpen() ? r4success : e4closed;
    int rc = flushRecord();
    m_rewriting = false;
    std::vector<uint32_t> recs;
    recs.swap(m_rewritten);
    std::sort(recs.begin(), recs.end());
    recs.erase(std::unique(recs.begin(), recs.end()), recs.end());
    // Runs of neighbouring records go out in one write each, as far as they
    // lie in one block of the store.
    size_t i = 0;
    while (i < recs.size()) {
        uint32_t first = recs[i];
        uint32_t inBlock = 0;
        const char* bytes = m_records.blockOf(first, inBlock);
        size_t n = 1;
        while (i + n < recs.size() && n < inBlock && recs[i + n] == first + n)
            ++n;
        uint64_t offset = static_cast<uint64_t>(m_header.headerLen)
            + static_cast<uint64_t>(first - 1) * m_header.recordLen;
        if (!writeAt(offset, bytes, n * static_cast<size_t>(m_header.recordLen))) {
            int err = errno;
            // What did not reach the file is taken back from it.
            for (size_t j = i; j < recs.size(); ++j)
                rereadRecord(recs[j]);
            if (m_recNo >= 1 && m_recNo <= recCount())
                loadRecord(static_cast<uint32_t>(m_recNo));
            return error(e4write, "the records cannot be written: " + writeProblem(err));
        }
        i += n;
    }
    if (!recs.empty())
        m_headerDirty = true; // the date of the last update
    return rc;
}

int DbfTable::positionAt(size_t position)
{
    TagIndex* tag = m_selected.get();
    size_t count = tag != nullptr ? tag->size() : static_cast<size_t>(recCount());
    if (position >= count) {
        positionEof();
        return r4eof;
    }
    loadRecord(tag != nullptr ? tag->recordAt(position) : static_cast<uint32_t>(position + 1));
    if (tag != nullptr) {
        m_walkTag = tag;
        m_walkRec = m_recNo;
        m_walkPosition = static_cast<long>(position);
        m_walkChange = m_changeCount;
    }
    return r4success;
}

int DbfTable::top()
{
    if (!isOpen())
        return e4closed;
    flushRecord();
    m_appending = false;
    int rc = positionAt(0);
    if (rc == r4eof)
        m_bof = true;
    return rc;
}

int DbfTable::bottom()
{
    if (!isOpen())
        return e4closed;
    flushRecord();
    m_appending = false;
    TagIndex* tag = m_selected.get();
    size_t count = tag != nullptr ? tag->size() : static_cast<size_t>(recCount());
    if (count == 0) {
        positionEof();
        m_bof = true;
        return r4eof;
    }
    return positionAt(count - 1);
}

int DbfTable::skip(long n)
{
    if (!isOpen())
        return e4closed;
    TagIndex* tag = m_selected.get();
    long count = tag != nullptr ? static_cast<long>(tag->size()) : recCount();
    // The current position in the order as it stands before the pending
    // changes are written; a record outside the tag (say one just marked
    // deleted) sits between its neighbours by key.
    long here = 0;
    bool member = true;
    if (m_eof || m_recNo > recCount())
        here = count;
    else if (m_recNo < 1)
        here = -1;
    else if (tag != nullptr && tag == m_walkTag && m_recNo == m_walkRec && m_changeCount == m_walkChange)
        here = m_walkPosition; // where the last move in this order left it
    else if (tag != nullptr)
        here = static_cast<long>(tag->positionOf(static_cast<uint32_t>(m_recNo), member));
    else
        here = m_recNo - 1;
    long target = here + n;
    if (!member && n > 0)
        target -= 1;
    // The record the move goes to is chosen first: writing the current
    // record may move it in the order (its key changed), and the walk goes
    // on from where it stood, so that no record is met twice or passed by.
    uint32_t targetRec = 0;
    if (target >= 0 && target < count)
        targetRec
            = tag != nullptr ? tag->recordAt(static_cast<size_t>(target)) : static_cast<uint32_t>(target + 1);
    const uint64_t changeBefore = m_changeCount;
    flushRecord();
    m_appending = false;
    if (target >= count) {
        positionEof();
        return r4eof;
    }
    if (target < 0) {
        positionAt(0); // the end of file too when the order is empty
        m_bof = true;
        return r4bof;
    }
    loadRecord(targetRec);
    // A walk in a tag's order meets the records in no order of the file's:
    // the next one is asked for now, so that it is at hand when the walk
    // takes its next step.
    if (tag != nullptr && (n == 1 || n == -1) && target + n >= 0 && target + n < count) {
        const char* next = record(tag->recordAt(static_cast<size_t>(target + n)));
        for (size_t at = 0; at < m_buffer.size(); at += 64)
            __builtin_prefetch(next + at);
    }
    // A walk's next move need not search the order again, as long as
    // nothing changed (the flush above may have moved records).
    if (tag != nullptr && m_changeCount == changeBefore) {
        m_walkTag = tag;
        m_walkRec = m_recNo;
        m_walkPosition = target;
        m_walkChange = m_changeCount;
    }
    return r4success;
}

int DbfTable::go(long rec)
{
    if (!isOpen())
        return e4closed;
    flushRecord();
    m_appending = false;
    if (rec < 1 || rec > recCount()) {
        char text[120];
        std::snprintf(text, sizeof text, "there is no record %ld (the table has %ld)", rec, recCount());
        return error(e4entry, text);
    }
    loadRecord(static_cast<uint32_t>(rec));
    return r4success;
}

int DbfTable::seek(const unsigned char* key, size_t len)
{
    if (!isOpen())
        return e4closed;
    flushRecord();
    m_appending = false;
    TagIndex* tag = m_selected.get();
    if (tag == nullptr)
        return error(e4parm, "seek needs a selected tag");
    if (tag->keyType() != 'C')
        return error(e4parm, "seek takes a text key; tag " + tag->name() + " holds another type");
    if (len > static_cast<size_t>(tag->keyLen())) {
        // A longer key can never be in the tag; it sorts after the keys it
        // begins with.
        size_t keyLen = static_cast<size_t>(tag->keyLen());
        size_t at = tag->lowerBound(key, keyLen);
        while (tag->keyStartsWith(at, key, keyLen))
            ++at;
        positionAt(at);
        return m_eof ? r4eof : r4after;
    }
    size_t at = tag->lowerBound(key, len);
    bool hit = tag->keyStartsWith(at, key, len);
    int rc = positionAt(at);
    if (rc == r4eof)
        return r4eof;
    return hit ? r4success : r4after;
}

int DbfTable::seekNext(const unsigned char* key, size_t len)
{
    if (!isOpen())
        return e4closed;
    TagIndex* tag = m_selected.get();
    if (tag == nullptr || m_recNo < 1 || m_recNo > recCount() || len > static_cast<size_t>(tag->keyLen()))
        return seek(key, len);
    flushRecord();
    m_appending = false;
    bool member = false;
    size_t at = tag->positionOf(static_cast<uint32_t>(m_recNo), member);
    if (!member || !tag->keyStartsWith(at, key, len))
        return seek(key, len);
    int rc = positionAt(at + 1);
    if (rc == r4eof)
        return r4eof;
    return tag->keyStartsWith(at + 1, key, len) ? r4success : r4after;
}

int DbfTable::goEof()
{
    if (!isOpen())
        return e4closed;
    flushRecord();
    m_appending = false;
    positionEof();
    return r4eof;
}

int DbfTable::appendStart()
{
    if (!isOpen())
        return e4closed;
    if (m_readOnly)
        return error(e4readOnly, "the table is open read-only; nothing can be appended");
    flushRecord();
    std::fill(m_buffer.begin(), m_buffer.end(), ' ');
    m_appending = true;
    m_changed = false;
    return r4success;
}

int DbfTable::append()
{
    if (!isOpen())
        return e4closed;
    if (!m_appending)
        return error(e4parm, "append without appendStart");
    if (m_readOnly) {
        abandonAppend();
        return error(e4readOnly, "the table is open read-only; nothing can be appended");
    }
    if (m_header.recCount >= 0x7FFFFFFFU) {
        abandonAppend();
        return error(e4write, "the table holds as many records as it can");
    }
    m_failureStands = false;
    uint32_t rec = m_header.recCount + 1;
    if (refuseDuplicate(m_buffer.data(), rec) != r4success) {
        abandonAppend();
        return r4unique;
    }
    // The record (with the end-of-file mark) first, then the header that
    // counts it: a crash in between leaves a header that counts only whole
    // records, and the bytes after them are ignored on the next open.
    uint64_t offset
        = static_cast<uint64_t>(m_header.headerLen) + static_cast<uint64_t>(rec - 1) * m_header.recordLen;
    if (m_uncommittedTail) {
        // The bytes of an append that never committed go before the first
        // new one, so that the file ends with its last record again.
        if (fileChanged() || !file_op::Truncate(m_fd, static_cast<long long>(offset), m_osPath)) {
            int err = errno;
            abandonAppend();
            return error(e4write, "the record cannot be appended: " + writeProblem(err));
        }
        m_fileSize = offset;
        m_uncommittedTail = false;
    }
    if (m_batchDepth > 0 && !m_following) {
        m_records.append(m_buffer.data());
        if (m_pendingFrom == 0)
            m_pendingFrom = rec;
        m_header.recCount = rec;
        m_headerDirty = true;
        updateTags(rec, m_buffer.data());
        m_appending = false;
        ++m_changeCount;
        loadRecord(rec);
        return r4success;
    }
    std::vector<char> bytes(m_buffer);
    bytes.push_back('\x1A');
    if (!writeAt(offset, bytes.data(), bytes.size()) || !syncIfAsked()) {
        int err = errno;
        // Nothing counts the bytes written; take them off again (or, when
        // that fails too, the next append or open does).
        takeBackAppends(rec - 1, false);
        abandonAppend();
        return error(e4write, "the record cannot be appended: " + writeProblem(err));
    }
    m_header.recCount = rec;
    // Inside a batch the header that counts the appends is written once, by
    // the flush at its end (or a flush asked for on the way): the records on
    // file then count as soon as it is written, and a crash before leaves
    // the header counting the records of before, all whole.
    if (m_batchDepth > 0)
        m_headerDirty = true;
    else if (!writeHeader()) {
        int err = errno;
        // The record on file counts for nothing: taken off again, with the
        // header, which may have been written in part. When the file counts
        // it still, it stands.
        return refuseAppend(rec, "the header cannot be written: " + writeProblem(err));
    }
    // With write-through an append outside a batch is its own commit: the
    // header that counts it is synced too, and a sync refused takes the
    // record back as a refused header does.
    if (m_batchDepth == 0 && m_syncEach) {
        if (!file_op::Sync(m_fd, m_osPath, true)) {
            int err = errno;
            return refuseAppend(rec, std::string("the table cannot be synced: ") + std::strerror(err));
        }
        m_unsynced = false;
        m_committedCount = rec;
    }
    m_records.append(m_buffer.data());
    updateTags(rec, m_buffer.data());
    m_appending = false;
    ++m_changeCount;
    loadRecord(rec);
    return r4success;
}

int DbfTable::refuseAppend(uint32_t rec, const std::string& why)
{
    // The record on file counts for nothing: taken off again, with the
    // header, which may have been written in part. When the file still
    // counts it (its header could not be written again), it stands.
    if (m_following || !takeBackAppends(rec - 1, true)) {
        m_failureStands = true;
        m_header.recCount = rec;
        m_records.append(m_buffer.data());
        updateTags(rec, m_buffer.data());
        m_appending = false;
        ++m_changeCount;
        loadRecord(rec);
        return error(e4write, why);
    }
    abandonAppend();
    return error(e4write, why);
}

void DbfTable::abandonAppend()
{
    // The refused record's values must not stay in the buffer as pending
    // changes of the record that was current before the append: the next
    // move or flush would write them over it.
    m_appending = false;
    m_changed = false;
    if (m_recNo >= 1 && m_recNo <= recCount())
        loadRecord(static_cast<uint32_t>(m_recNo));
    else
        positionEof();
}

void DbfTable::blank()
{
    if (!isOpen())
        return;
    std::fill(m_buffer.begin() + 1, m_buffer.end(), ' ');
    markChanged();
}

int DbfTable::setDeleted(bool deleted)
{
    if (!isOpen())
        return e4closed;
    if (!m_appending && (m_recNo < 1 || m_recNo > recCount()))
        return error(e4entry, "no record is current");
    m_buffer[0] = deleted ? '*' : ' ';
    markChanged();
    return r4success;
}

int DbfTable::lock()
{
    if (!isOpen())
        return e4closed;
    // The sharing chosen at open is the lock: with write access, no other
    // program that honours it writes the file.
    if (m_readOnly)
        return error(e4readOnly, "the table is open read-only");
    return r4success;
}

int DbfTable::makeTags(const TAG4INFO* tags, std::vector<std::shared_ptr<TagIndex>>& out)
{
    for (const TAG4INFO* t = tags; t->name != nullptr; ++t) {
        std::string name = Upper(t->name);
        // No index file is written, so a tag name is not held to the 10
        // characters of one (the figures table names SEGMENT_TAG).
        if (name.empty() || name.size() > 32)
            return error(e4info, "the tag name '" + name + "' is not 1 to 32 characters");
        for (const auto& other : out) {
            if (other->name() == name)
                return error(e4info, "the tag " + name + " is named twice");
        }
        if (t->unique != 0 && t->unique != r4unique)
            return error(
                e4info, "tag " + name + ": the engine makes tags without uniqueness or with r4unique only");
        if (t->descending != 0)
            return error(e4info, "tag " + name + ": the engine makes ascending tags only");
        std::string why;
        std::unique_ptr<Expr4> key
            = Expr4::parse(t->expression != nullptr ? t->expression : "", m_header.fields, m_alias, why);
        if (!key)
            return error(e4expr, "tag " + name + ": " + why);
        if (!key->canKey())
            return error(e4expr, "tag " + name + ": a logical expression makes no key");
        std::unique_ptr<Expr4> filter;
        if (t->filter != nullptr && t->filter[0] != '\0') {
            filter = Expr4::parse(t->filter, m_header.fields, m_alias, why);
            if (!filter)
                return error(e4expr, "tag " + name + " filter: " + why);
            if (filter->type() != 'L')
                return error(e4expr, "tag " + name + ": a filter must be a logical expression");
        }
        out.push_back(std::make_shared<TagIndex>(name, std::move(key), std::move(filter), t->unique));
    }
    return r4success;
}

int DbfTable::createIndex(const TAG4INFO* tags)
{
    if (!isOpen())
        return e4closed;
    if (m_hasIndex)
        return error(e4index, "the table has its index already");
    if (tags == nullptr || tags[0].name == nullptr)
        return error(e4info, "an index needs at least one tag");
    std::vector<std::shared_ptr<TagIndex>> made;
    int rc = makeTags(tags, made);
    if (rc != r4success)
        return rc;
    flushRecord();
    try {
        for (auto& tag : made)
            tag->build(m_records);
    } catch (const std::bad_alloc&) {
        return error(e4memory, "there is not enough memory to index the table");
    }
    m_tags = std::move(made);
    m_hasIndex = true;
    m_walkTag = nullptr;
    return r4success;
}

void DbfTable::closeIndex()
{
    flushRecord();
    for (auto& tag : m_tags)
        tag->markRemoved();
    m_tags.clear();
    m_selected.reset();
    m_hasIndex = false;
    m_walkTag = nullptr;
}

int DbfTable::reindex()
{
    if (!isOpen())
        return e4closed;
    flushRecord();
    try {
        for (auto& tag : m_tags)
            tag->build(m_records);
    } catch (const std::bad_alloc&) {
        // The tags are left empty; nothing is found through them.
        ++m_changeCount;
        return error(e4memory, "there is not enough memory to index the table");
    }
    ++m_changeCount;
    return r4success;
}

std::shared_ptr<TagIndex> DbfTable::findTag(const std::string& upperName) const
{
    for (const auto& tag : m_tags) {
        if (tag->name() == upperName)
            return tag;
    }
    return nullptr;
}

int DbfTable::check()
{
    if (!isOpen())
        return e4closed;
    flushRecord();
    int worst = r4success;
    for (const auto& tag : m_tags) {
        int rc = tag->check(m_records);
        if (rc < 0)
            return error(rc, "tag " + tag->name() + " disagrees with the records");
        if (rc == r4unique)
            worst = r4unique;
    }
    return worst;
}

int DbfTable::pack()
{
    if (!isOpen())
        return e4closed;
    if (m_readOnly)
        return error(e4readOnly, "the table is open read-only; it cannot be packed");
    int rc = endRewrite();
    if (rc < 0)
        return rc;
    rc = flushRecord();
    if (rc < 0)
        return rc;
    m_appending = false;
    try {
        return packKept();
    } catch (const std::bad_alloc&) {
        return error(e4memory, "there is not enough memory to pack the table; the table is unchanged");
    }
}

int DbfTable::packKept()
{
    DbfRecords kept;
    kept.reset(static_cast<size_t>(m_header.recordLen));
    for (uint32_t rec = 1; rec <= m_header.recCount; ++rec) {
        const char* r = record(rec);
        if (r[0] != '*')
            kept.append(r);
    }
    uint32_t count = kept.count();
    DbfHeaderInfo packed = m_header;
    packed.recCount = count;
    if (!m_dateStamped) {
        stampDate();
        m_dateStamped = true;
    }
    packed.year = m_header.year;
    packed.month = m_header.month;
    packed.day = m_header.day;
    // The header as the file has it (descriptors and all, including a Visual
    // FoxPro backlink), with the new count.
    std::string bytes(static_cast<size_t>(m_header.headerLen), '\0');
    if (!ReadAll(m_fd, 0, bytes.data(), bytes.size()))
        return error(e4read, "the header cannot be read for packing");
    bytes.replace(0, kDbfMainHeaderLen, FormatDbfMainHeader(packed));
    bytes.reserve(bytes.size() + static_cast<size_t>(count) * kept.recordLen() + 1);
    for (uint32_t rec = 1; rec <= count; ++rec)
        bytes.append(kept.at(rec), kept.recordLen());
    bytes += '\x1A';
    // A new file replaces the old one whole: a crash leaves one or the other.
    if (!WriteFileAtomic(FromOsPath(m_osPath), bytes))
        return error(e4write, "the packed table cannot be written; the table is unchanged");
    int fd = ::open(m_osPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // The packed file is in place but cannot be opened again; this
        // handle can no longer write safely.
        close();
        return error(e4open, "the packed table cannot be opened again");
    }
    file_op::Close(m_fd, m_osPath);
    m_fd = fd;
    takeLocks(true);
    m_fileSize = bytes.size();
    m_mainOnFile = bytes.substr(0, kDbfMainHeaderLen);
    m_headerDirty = m_unsynced = false;
    m_header.recCount = count;
    m_committedCount = count;
    m_records = std::move(kept);
    for (auto& tag : m_tags)
        tag->build(m_records);
    std::fill(m_buffer.begin(), m_buffer.end(), ' ');
    m_recNo = 0;
    m_eof = m_bof = false;
    m_changed = false;
    ++m_changeCount;
    return r4success;
}
