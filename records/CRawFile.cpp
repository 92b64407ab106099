#include "records/CRawFile.h"

#include "foundation/Blowfish.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const CRawFile::kDefaultCipherKey = "KwRaw#19";

namespace {

// What a record may hold, and the mark that shows a text was cut to it.
constexpr int kMaxRecordLength = CRawFileReader::kMaxRecordLength;
constexpr const char* kCutMark = "...";
constexpr size_t kMaxKeyLength = 56;

int64_t FileSize(int fd)
{
    struct stat st { };
    return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

// ------------------------------------------------------------ lifecycle

CRawFile::CRawFile()
    : m_cipherKey(kDefaultCipherKey)
{
    m_record[0] = '\0';
    cogo_point_init(&m_gnssPoint);
    m_gnssPoint.east = 0.0;
    m_gnssPoint.north = 0.0;
    m_gnssPoint.elevation = 0.0;
    Reset();
    m_sdrInstrumentHeight = cogo_no_value;
    m_sdrTargetHeight = cogo_no_value;
    m_sdrSigma[0] = m_sdrSigma[1] = m_sdrSigma[2] = 0.0;
    m_sdrQualityClass = 0;
    m_sdrGnssMode = 0;
}

CRawFile::~CRawFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CRawFile::Reset()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_recompute = false;
    m_update = false;
    m_gnssPositions = false;
    m_editorLoad = false;
    m_report = false;
    m_sdrExport = false;
    m_sdrHeaderWritten = false;
    m_adjustedSeen = false;
    m_secondPass = false;
    m_processingError = false;
    m_modeRecordApplied = false;
    m_lastInstrumentHeight = cogo_no_value;
    m_lastRodHeight = cogo_no_value;
    m_lastAntennaHeight = cogo_no_value;
    m_lastPrismConstant = cogo_no_value;
    m_lastTargetMode = 1;
    m_outputOpen = false;
    m_outputMade = false;
    m_output.clear();
    m_reportKind = 1;
    m_fullEpochRecords = true;
    m_lastPointId.Empty();
}

void CRawFile::SetTimeStamp(int on)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_timeStamp = on != 0;
}

int CRawFile::GetTimeStamp() const
{
    return m_timeStamp ? 1 : 0;
}

void CRawFile::SetFullEpochRecords(int on)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_fullEpochRecords = on != 0;
}

int CRawFile::GetFullEpochRecords() const
{
    return m_fullEpochRecords ? 1 : 0;
}

void CRawFile::SetEncrypted(int on)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_enciphered = on != 0;
}

int CRawFile::GetEncrypted() const
{
    return m_enciphered ? 1 : 0;
}

void CRawFile::SetCipherKey(const CString& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string text = key.IsEmpty() ? std::string(kDefaultCipherKey) : key.str();
    if (text.size() > kMaxKeyLength)
        text.resize(kMaxKeyLength);
    m_cipherKey = text;
}

CString CRawFile::GetCipherKey() const
{
    return CString(m_cipherKey);
}

CBlowfish* CRawFile::Cipher()
{
    // One cipher serves every enciphered file of the run; a changed key
    // setting makes a new one.
    if (!m_cipher || m_cipherMadeWith != m_cipherKey) {
        m_cipher = std::make_unique<CBlowfish>(
            reinterpret_cast<const unsigned char*>(m_cipherKey.data()), m_cipherKey.size());
        m_cipherMadeWith = m_cipherKey;
    }
    return m_cipher.get();
}

// ------------------------------------------------------------- the file

BOOL CRawFile::Open(int append)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_fd >= 0)
        return TRUE;
    if (m_path.IsEmpty())
        return FALSE;
    // Once the project's file is open, a file missing at its path was
    // deleted under the project (the folder with it, perhaps): making an
    // empty one would put the records after no header of the project, in a
    // file the project would no longer match.
    const bool create = append != 1 || !m_mustExist;
    int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0) | (append == 1 ? 0 : O_TRUNC);
    int fd = ::open(OsPath(m_path).c_str(), flags, 0644);
    if (fd < 0) {
        m_writeFailureReason = errno == ENOENT && !create
            ? CString("the file was deleted while the project was open")
            : CString(std::strerror(errno));
        return FALSE;
    }
    if (append != 1)
        ::fsync(fd);
    m_fd = fd;
    m_reader.Attach(fd, m_enciphered, m_enciphered ? Cipher() : nullptr);
    return TRUE;
}

BOOL CRawFile::IsOpen() const
{
    return m_fd >= 0 ? TRUE : FALSE;
}

bool CRawFile::TakesRecords() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_projectOpening || !m_path.IsEmpty();
}

void CRawFile::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_batchDepth > 0) {
        m_batchDepth = 0;
        m_batchFailed = false;
        FlushBatch();
    }
    if (m_fd < 0)
        return;
    // Every record was synced when it was written.
    ::close(m_fd);
    m_fd = -1;
    m_reader.Detach();
}

void CRawFile::ForgetFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Close();
    m_path.Empty();
    m_mustExist = false;
    m_writeFailed = false;
    m_writeMessagePending = false;
}

void CRawFile::Rewind()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_fd >= 0)
        m_reader.Attach(m_fd, m_enciphered, m_enciphered ? Cipher() : nullptr);
}

// -------------------------------------------------------------- writing

CRawFile::WriteScope::WriteScope(CRawFile* file)
    : m_file(file)
{
    m_file->m_mutex.lock();
    ++m_file->m_scopeDepth;
}

CString CRawFile::DescribeWriteFailure() const
{
    CString why = "the raw file " + GetPath() + " could not be written";
    const CString reason = GetWriteFailureReason();
    if (!reason.IsEmpty())
        why += ": " + reason;
    return why;
}

CRawFile::WriteScope::~WriteScope()
{
    bool show = --m_file->m_scopeDepth == 0 && m_file->m_writeMessagePending;
    if (show)
        m_file->m_writeMessagePending = false;
    CString path = show ? m_file->m_path : CString();
    CString note = show ? m_file->m_pendingFailureNote : CString();
    CString reason = show ? m_file->m_writeFailureReason : CString();
    m_file->m_mutex.unlock();
    // Shown without the lock, so that the other thread's writers are not
    // held up behind the box.
    if (show) {
        CString text = "The raw file " + path + " could not be written";
        if (!reason.IsEmpty())
            text += ": " + reason;
        text += ". Records are not being saved.";
        if (!note.IsEmpty())
            text += "\r\n" + note;
        CMessageDlg box("Raw File Error");
        box.ShowContinue(text);
    }
}

void CRawFile::SetWriteFailureNote(const CString& note)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_writeFailureNote = note;
}

void CRawFile::HoldFailureMessage(bool hold)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_holdFailureMessage = hold;
}

void CRawFile::ForgetWrittenValues()
{
    // A writer inside a batch took its record as kept and remembered what
    // it wrote (the heights of an LS or AH record, the prism note): a batch
    // that did not reach the disk takes that with it, so that the next shot
    // writes its heights again and a rebuild reads them. (A write outside a
    // batch remembers only what reached the disk.)
    m_lastInstrumentHeight = cogo_no_value;
    m_lastRodHeight = cogo_no_value;
    m_lastAntennaHeight = cogo_no_value;
    m_lastPrismConstant = cogo_no_value;
}

void CRawFile::NoteWriteFailure()
{
    if (m_holdFailureMessage)
        return;
    // One message for a run of failures; the next record written starts a
    // new run.
    if (!m_writeFailed) {
        m_writeFailed = true;
        m_writeMessagePending = true;
        m_pendingFailureNote = m_writeFailureNote;
    }
}

CString CRawFile::FitToRecord(const CString& text)
{
    if (text.GetLength() <= kMaxRecordLength)
        return text;
    return text.Left(kMaxRecordLength - static_cast<int>(std::strlen(kCutMark))) + kCutMark;
}

int CRawFile::WriteRecord(const char* format, ...)
{
    // One character more than a record shows whether the text was longer.
    char text[kMaxRecordLength + 2];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        n = 0;
    const int kept = n < kMaxRecordLength + 1 ? n : kMaxRecordLength + 1;
    return WriteText(FitToRecord(CString(text, kept)).str());
}

void CRawFile::EncodeRecord(std::string_view text, std::string& out)
{
    if (!m_enciphered) {
        out.append(text);
        out.append("\r\n");
        return;
    }
    // The text and its zero byte, padded with '~' to a multiple of 8 or, for
    // a length that is one already, with the zero byte and seven zeros.
    unsigned char block[CRawFileReader::kMaxBlockLength + 8] = {};
    size_t n = text.size() > static_cast<size_t>(kMaxRecordLength) ? kMaxRecordLength : text.size();
    if (n > 0)
        std::memcpy(block, text.data(), n);
    int length = CBlowfish::Pad(reinterpret_cast<char*>(block), static_cast<int>(n));
    Cipher()->Encrypt(block, static_cast<size_t>(length), CBlowfish::ECB);
    out.push_back(static_cast<char>(length & 0xFF));
    out.push_back(static_cast<char>((length >> 8) & 0xFF));
    out.append(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
}

int CRawFile::AppendBytes(const std::string& bytes)
{
    // A failed append leaves no partial record (a torn line would swallow
    // the next record, a torn unit would hide the records after it): the
    // file layer takes back what fitted.
    if (AppendFileDurable(m_path, bytes))
        return 1;
    m_writeFailureReason = std::strerror(errno);
    return 0;
}

namespace {

// A batch is written out once it holds this much.
constexpr size_t kRawBatchLimit = 16u << 20;

} // namespace

void CRawFile::BeginBatch()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ++m_batchDepth;
}

int CRawFile::EndBatch()
{
    WriteScope scope(this);
    if (m_batchDepth == 0)
        return 1;
    if (--m_batchDepth > 0)
        return 1;
    const int written = FlushBatch();
    const bool partFailed = m_batchFailed;
    m_batchFailed = false;
    return written == 1 && !partFailed ? 1 : 0;
}

int CRawFile::WriteTogether(const std::function<void(CRawFile*)>& records, bool quiet)
{
    bool held = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        held = m_holdFailureMessage;
        m_holdFailureMessage = held || quiet;
    }
    BeginBatch();
    if (records)
        records(this);
    const int written = EndBatch();
    HoldFailureMessage(held);
    return written;
}

void CRawFile::DropBatch()
{
    WriteScope scope(this);
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    m_batch.clear();
    m_batchFailed = false;
    ForgetWrittenValues();
}

int CRawFile::FlushBatch()
{
    WriteScope scope(this);
    if (m_batch.empty())
        return 1;
    std::string bytes;
    bytes.swap(m_batch);
    const int ok = WriteEncoded(std::move(bytes));
    if (!ok)
        ForgetWrittenValues();
    return ok;
}

int CRawFile::WriteEncoded(std::string bytes)
{
    WriteScope scope(this);
    bool wasOpen = m_fd >= 0;
    const bool closeAfter = !wasOpen;
    struct stat held { };
    if (wasOpen && ::fstat(m_fd, &held) == 0 && held.st_nlink == 0) {
        // The file held open was deleted or replaced: the records go to the
        // file of its name, when there is one (a batch under way stays open).
        ::close(m_fd);
        m_fd = -1;
        m_reader.Detach();
        wasOpen = false;
    }
    if (!wasOpen && !Open(1)) {
        NoteWriteFailure();
        return 0;
    }
    if (!m_enciphered) {
        // A line torn by a crash is ended first, so that the records stand
        // on lines of their own.
        int64_t size = FileSize(m_fd);
        char last = '\n';
        if (size > 0 && ::pread(m_fd, &last, 1, size - 1) == 1 && last != '\n')
            bytes.insert(0, "\r\n");
    }
    int ok = AppendBytes(bytes);
    // Closed again as it was found; a batch under way goes on (Close would
    // end it).
    if (closeAfter && m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        m_reader.Detach();
    }
    if (ok)
        m_writeFailed = false;
    else
        NoteWriteFailure();
    return ok;
}

int CRawFile::WriteText(std::string_view text)
{
    WriteScope scope(this);
    if (m_projectOpening && m_fd < 0) {
        // The project's file is not open yet: the record waits for it (it
        // is encoded then, in the file's form).
        m_keptForOpen.emplace_back(text);
        return 1;
    }
    if (m_batchDepth > 0) {
        EncodeRecord(text, m_batch);
        if (m_batch.size() < kRawBatchLimit)
            return 1;
        const int written = FlushBatch();
        if (written != 1)
            m_batchFailed = true;
        return written;
    }
    std::string bytes;
    EncodeRecord(text, bytes);
    return WriteEncoded(std::move(bytes));
}

int CRawFile::WriteNoteText(const char* text)
{
    // A note is one record on one line: a line break inside it would start
    // lines that replay as unreadable records. Each run of CR and LF
    // between words becomes one blank; runs at either end are dropped.
    std::string line;
    bool pendingBreak = false;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') {
            pendingBreak = true;
            continue;
        }
        if (pendingBreak && !line.empty())
            line.push_back(' ');
        pendingBreak = false;
        line.push_back(*p);
    }
    return WriteRecord("--%s", line.c_str());
}

int CRawFile::WriteNote(const CString& text)
{
    return WriteNoteText(text);
}

// -------------------------------------------------------------- reading

int CRawFile::ReadRecord(cogo_job_rec* job, int64_t* position)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return ReadNext(job, position);
}

int CRawFile::ReadNext(cogo_job_rec* job, int64_t* position)
{
    if (m_fd < 0)
        return 0;
    if (position != nullptr)
        *position = m_reader.Tell();
    int flags = 0;
    int length = 0;
    // The editor shows every line whole, as it is (it writes the lines back).
    std::string line;
    bool read = m_reader.Next(m_record, &flags, &length, m_editorLoad ? &line : nullptr);
    NoteDamagedUnits();
    if (!read)
        return 0;
    ++m_recordNumber;

    if (m_editorLoad) {
        CKestrelwickApp* app = GetApp();
        if (app != nullptr)
            app->GetMainFrame()->GetRawFileEditor()->AddLine(line);
        return 1;
    }
    if (flags & CRawFileReader::kRecordOverlong) {
        NoteSkipped("line longer than a record");
        return 1;
    }
    if (flags & CRawFileReader::kRecordUnreadable) {
        NoteSkipped("bytes that are not text");
        return 1;
    }
    if (m_sdrExport) {
        ExportSdr33(m_record);
    } else if (!Interpret(m_record, static_cast<size_t>(length), job)) {
        NoteSkipped("missing or unreadable fields");
    } else if (!m_lastRecordKnown) {
        NoteSkipped("unknown record type");
    }
    return 1;
}

void CRawFile::NoteDamagedUnits()
{
    static_assert(sizeof(long long) >= sizeof(int64_t));
    while (m_skippedDamaged < m_reader.GetDamagedCount()) {
        ++m_skippedDamaged;
        if (m_secondPass)
            continue;
        ++m_skippedCount;
        if (m_skippedFirst.IsEmpty())
            m_skippedFirst.Format(
                "enciphered data that does not decipher to a record (wrong key or damaged file) "
                "at byte %lld",
                static_cast<long long>(m_reader.GetFirstDamagedPosition()));
    }
}

void CRawFile::NoteSkipped(const char* reason)
{
    // A second pass meets the same records again.
    if (m_secondPass)
        return;
    ++m_skippedCount;
    if (!m_skippedFirst.IsEmpty())
        return;
    // The record as read, without its line end and cut for the message.
    CString text(m_record);
    text.TrimRight("\r\n");
    if (text.GetLength() > 40)
        text = text.Left(40) + "...";
    for (int i = 0; i < text.GetLength(); ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20)
            text.SetAt(i, '?');
    m_skippedFirst.Format("record %d (%s): \"%s\"", m_recordNumber, reason, text.c_str());
}

// ------------------------------------------------------------ rewriting

CString CRawFile::MakeBackupName(const CString& path, int number)
{
    CString mark;
    mark.Format("_bak%d", number);
    // The extension's point is looked for in the file's own name only: a
    // point in a folder name must not move the backup into another folder.
    int slash = path.ReverseFind('/');
    int backslash = path.ReverseFind('\\');
    int nameStart = (slash > backslash ? slash : backslash) + 1;
    int point = path.ReverseFind('.');
    if (point < nameStart)
        return path + mark;
    return path.Left(point) + mark + path.Mid(point);
}

namespace {

uint64_t Fnv1a64(const char* data, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

RawFileSnapshot CRawFile::TakeSnapshot()
{
    RawFileSnapshot snapshot;
    std::string content;
    if (m_path.IsEmpty() || !FileExists(m_path) || !ReadWholeFile(m_path, content))
        return snapshot;
    snapshot.size = static_cast<int64_t>(content.size());
    snapshot.checksum = Fnv1a64(content.data(), content.size());
    return snapshot;
}

RawFileSnapshot CRawFile::GetEditorLoadSnapshot() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_editorSnapshot;
}

int CRawFile::CompareWithSnapshot(const RawFileSnapshot& snapshot)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string content;
    bool exists = !m_path.IsEmpty() && FileExists(m_path) && ReadWholeFile(m_path, content);
    if (!exists)
        return snapshot.size < 0 ? kFileUnchanged : kFileChanged;
    if (snapshot.size < 0)
        return content.empty() ? kFileUnchanged : kFileGrown;
    const size_t size = static_cast<size_t>(snapshot.size);
    if (content.size() < size || Fnv1a64(content.data(), size) != snapshot.checksum)
        return kFileChanged;
    return content.size() == size ? kFileUnchanged : kFileGrown;
}

int CRawFile::RewriteWithBackup(
    const CStringArray* lines, const RawFileSnapshot* expected, RawFileSnapshot* written)
{
    WriteScope scope(this);
    Close();
    if (m_path.IsEmpty())
        return 0;
    if (expected != nullptr && CompareWithSnapshot(*expected) != kFileUnchanged)
        return kRewriteStale;

    if (FileExists(m_path)) {
        int number = 1;
        while (FileExists(MakeBackupName(m_path, number)))
            ++number;
        std::string content;
        if (!ReadWholeFile(m_path, content) || !WriteFileAtomic(MakeBackupName(m_path, number), content)) {
            m_writeFailureReason = std::strerror(errno);
            NoteWriteFailure();
            return 0;
        }
    }

    std::string bytes;
    if (lines != nullptr) {
        for (int i = 0; i < lines->GetSize(); ++i)
            EncodeRecord(lines->GetAt(i).str(), bytes);
    } else if (CKestrelwickApp* app = GetApp()) {
        CRawFileEditorDlg* editor = app->GetMainFrame()->GetRawFileEditor();
        for (int i = 0; i < editor->GetLineCount(); ++i)
            EncodeRecord(editor->GetLine(i).str(), bytes);
    }
    // The new content replaces the file in one step: a crash leaves the old
    // file or the new one, never a mixture.
    if (!WriteFileAtomic(m_path, bytes)) {
        m_writeFailureReason = std::strerror(errno);
        NoteWriteFailure();
        return 0;
    }
    m_writeFailed = false;
    if (written != nullptr) {
        written->size = static_cast<int64_t>(bytes.size());
        written->checksum = Fnv1a64(bytes.data(), bytes.size());
    }
    return 1;
}

// --------------------------------------------------------- project open

void CRawFile::BeginProjectOpen()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_projectOpening = true;
    m_keptForOpen.clear();
}

int CRawFile::EndProjectOpen(bool opened)
{
    WriteScope scope(this);
    m_projectOpening = false;
    std::vector<std::string> kept;
    kept.swap(m_keptForOpen);
    if (!opened) {
        // The writers remembered what they took as written (heights).
        if (!kept.empty())
            ForgetWrittenValues();
        return 1;
    }
    if (kept.empty())
        return 1;
    std::string bytes;
    for (const std::string& text : kept)
        EncodeRecord(text, bytes);
    const int ok = WriteEncoded(std::move(bytes));
    if (!ok)
        ForgetWrittenValues();
    return ok;
}

BOOL CRawFile::OpenAndProcess(const CString& path, int mode)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        Close();
        Reset();
        m_path = path;
        m_mustExist = false;
        if (!Open(1)) {
            m_path.Empty();
            return FALSE;
        }
        m_mustExist = true;
    }
    Process(mode, CString(), 1);
    Close();
    return TRUE;
}
