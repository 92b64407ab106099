/*
 * Runs what receiver drivers share: a monitor thread that takes messages from the port, has them
 * parsed and publishes the outcome, and checks on texts meant for commands and request lines.
 * MonitorLoop hands each message to HandleMessage, which picks the parser; Publish then copies
 * Working to Published under DataMutex, and GetPublishedData gives other threads their own copy. A
 * parser's answer of 1 releases whoever waits on ResponseEvent, with ReplyVerdict stored
 * beforehand. Alongside this, PositionWatch records why there is no position. StartMonitor must
 * have created the thread's message queue before the port posts to it.
 */
#include "gnss/CGnssReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/Wnd.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"

#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>

CGnssReceiver::CGnssReceiver(CGnssProfileStore* store)
    : ProfileStore(store)
    , SendMutex(NamedMutex::Open("MutexForSendingData"))
{
    // The status-poll thread starts with the first command to poll: a
    // driver that polls nothing (or is only made to parse) runs no thread.
}

// The threads are waited for before the members are destroyed, because MonitorLoop uses the port,
// the working record and the events until it returns.
CGnssReceiver::~CGnssReceiver()
{
    StopStatusPoll();
    StopMonitor();
    // A job still running (its wait dialog was cancelled) ends by itself.
    JobThread.Join(kWaitForever);
}

// Turns each three input bytes into four characters and fills a short last group with '=': "ab"
// becomes "YWI=". The input ends at its first NUL. When the output is too small, it is cut after a
// whole group, and the terminator still fits.
void CGnssReceiver::EncodeBase64(const char* input, char* output, size_t capacity)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (capacity == 0)
        return;
    output[0] = 0;
    size_t n = strlen(input), out = 0;
    for (size_t i = 0; i < n; i += 3) {
        if (out + 4 >= capacity)
            break;
        unsigned a = static_cast<unsigned char>(input[i]);
        unsigned b = i + 1 < n ? static_cast<unsigned char>(input[i + 1]) : 0;
        unsigned c = i + 2 < n ? static_cast<unsigned char>(input[i + 2]) : 0;
        unsigned v = (a << 16) | (b << 8) | c;
        output[out++] = kAlphabet[(v >> 18) & 63];
        output[out++] = kAlphabet[(v >> 12) & 63];
        output[out++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        output[out++] = i + 2 < n ? kAlphabet[v & 63] : '=';
    }
    output[out] = 0;
}

// Does nothing until a port is set, so it has to follow SetPort. Empty profile texts are skipped.
void CGnssReceiver::RegisterTraceSecrets()
{
    if (Port == nullptr || ProfileStore == nullptr)
        return;
    const GnssProfile& p = ProfileStore->GetProfile();
    // The second GPRS identifier is the GPRS server's password.
    for (const char* secret : { p.BluetoothPIN, p.GSMPIN, p.InternetPassword, p.NTRIPPassword, p.GPRSID2 })
        if (*secret)
            Port->AddTraceSecret(secret);
    // A caster login sends user and password joined by a colon in Base64, where the plain password
    // cannot be found as text. The encoded pair is therefore registered as a secret of its own.
    if (*p.NTRIPPassword) {
        CString credentials;
        credentials.Format("%s:%s", p.NTRIPUsername, p.NTRIPPassword);
        char encoded[200];
        EncodeBase64(credentials, encoded, sizeof encoded);
        Port->AddTraceSecret(encoded);
    }
}

// Refuses control characters, which include the line ends that would split a command, as well as
// DEL and whatever the caller forbids. Reading the bytes as unsigned keeps those from 0x80 up from
// counting as less than 0x20. An empty text passes; a null one must not be given.
bool CGnssReceiver::IsCommandSafe(const char* text, const char* forbidden)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x20 || *p == 0x7F || (forbidden && strchr(forbidden, *p)))
            return false;
    return true;
}

// The comma, quote, '$' and '*' are refused in the address because they would break up the command
// around it. A null or empty port counts zero digits and is refused too.
bool CGnssReceiver::IsHostAndPortSafe(const char* address, const char* port)
{
    if (address == nullptr || *address == 0 || !IsCommandSafe(address, ",\"$*"))
        return false;
    size_t digits = 0;
    for (const char* p = port; p != nullptr && *p; ++p, ++digits)
        if (*p < '0' || *p > '9')
            return false;
    return digits >= 1 && digits <= 5;
}

const char* CGnssReceiver::HostOrPortRefusedText()
{
    return "The server's address or port holds a character that cannot be sent to the receiver.";
}

bool CGnssReceiver::IsCastersOwnByte(char c)
{
    // No command or request line is split or ended by such a byte.
    return static_cast<unsigned char>(c) >= 0x80;
}

// Stricter than IsRequestPathSegment: letters, digits, '-', '_', '.' and bytes from 0x80 up, with
// no percent escapes. The cast matters, since isalnum is undefined for a negative char.
bool CGnssReceiver::IsMountpointName(const char* name)
{
    if (name == nullptr || *name == 0)
        return false;
    for (const char* p = name; *p; ++p)
        if (!IsCastersOwnByte(*p) && !isalnum(static_cast<unsigned char>(*p)) && *p != '-' && *p != '_' && *p != '.')
            return false;
    return true;
}

// Accepts one segment of a request path, with percent escapes judged by the byte they stand for:
// "%41" passes as 'A', while "%2F" is refused because it decodes to '/'. Blanks, '?', '#' and a
// bare '/' are not in the accepted set.
bool CGnssReceiver::IsRequestPathSegment(const char* name)
{
    if (name == nullptr || *name == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '%') {
            const int high = hex(p[1]);
            // The second digit is read only if the first was one, so a name ending in "%" is not
            // read beyond its terminator.
            const int low = high < 0 ? -1 : hex(p[2]);
            if (low < 0)
                return false;
            const int decoded = high * 16 + low;
            if (decoded < 32 || decoded == 127 || decoded == '/' || decoded == '\\')
                return false;
            // Skips the two digits; the loop's own step skips the '%'.
            p += 2;
            continue;
        }
        if (!IsCastersOwnByte(*p) && (c >= 128 || (!isalnum(c) && strchr("-._~!$&'()*+,;=:@", c) == nullptr)))
            return false;
    }
    return true;
}

CGnssTime& CGnssReceiver::GpsTimeToDate(CGnssTime& destination, int week, double secondsOfWeek)
{
    destination.SetFromGpsTime(week, secondsOfWeek);
    return destination;
}

void CGnssReceiver::SetReferencePosition(double latitude, double longitude, double height, int referenceId)
{
    LinkLatitude = latitude;
    LinkLongitude = longitude;
    LinkHeight = height;
    LinkReferenceId = referenceId;
}

void CGnssReceiver::SetMountpoint(const char* name, int formatClass, int ggaFlag)
{
    // A longer name is cut to fit with its terminator. Null is stored as an empty name, and memcpy
    // then gets "" because it needs a valid pointer even for zero bytes.
    size_t n = name != nullptr ? strnlen(name, sizeof MountpointName - 1) : 0;
    memcpy(MountpointName, name != nullptr ? name : "", n);
    MountpointName[n] = 0;
    MountpointFormatClass = formatClass;
    MountpointGgaFlag = ggaFlag;
}

void CGnssReceiver::PostToolbarRefresh()
{
    // WM_MOVE does nothing where it lands; it wakes the main thread's loop,
    // whose idle update refreshes the tool bar's buttons.
    if (CKestrelwickApp* app = GetApp())
        app->PostToMainWindow(WM_MOVE, 0, 0);
}

// Returns false both when the monitor already runs and when the thread cannot be started.
bool CGnssReceiver::StartMonitor()
{
    if (MonitorThread.IsStarted())
        return false;
    // The flag and the event are reset before the thread starts: an old stop flag would end the
    // new loop at once, and an event still set would end the wait below too early.
    MonitorStop = false;
    MonitorReady.Reset();
    if (!MonitorThread.Start([this] { MonitorLoop(); }))
        return false;
    // The port may post as soon as it is opened: the queue must exist.
    MonitorReady.Wait(0xFFFFFFFF);
    return true;
}

void CGnssReceiver::StopMonitor()
{
    if (!MonitorThread.IsStarted())
        return;
    // Set before the wake-up, so that the woken thread finds it; the other way round it could go
    // back to waiting.
    MonitorStop = true;
    WakeThreadQueue(MonitorThread.GetThreadId());
    if (!MonitorThread.Join(12000))
        MonitorThread.Join(0xFFFFFFFF); // never delete a driver under its thread
}

// Each queue message names in wParam the slot that holds its text. The inner loop empties the
// queue before waiting again, and tests the stop flag every time so that steady data cannot put
// off StopMonitor.
void CGnssReceiver::MonitorLoop()
{
    EnsureThreadQueue();
    MonitorReady.Set();
    std::vector<char> text(CGPSSerial::kSlotSize + 1);
    for (;;) {
        int woke = WaitThreadQueue(1000, [this] { return MonitorStop.load(); });
        if (woke == 2 || MonitorStop)
            return;
        MSG msg;
        while (!MonitorStop
            && PeekMessage(&msg, nullptr, CGPSSerial::MessageId(), CGPSSerial::MessageId(), PM_REMOVE)) {
            int length = 0;
            if (Port == nullptr || !Port->ReadMessage(text.data(), &length, static_cast<int>(msg.wParam)))
                continue;
            HandleMessage(text.data(), length);
            ++MessagesHandled;
        }
    }
}

void CGnssReceiver::SetPort(CGPSSerial* port)
{
    Port = port;
    if (Port != nullptr)
        Port->SetLineControls(true, "");
}

// While the link is not alive the answer is None, whatever the watch recorded last.
NoPositionWatch::Cause CGnssReceiver::GetNoPositionCause() const
{
    if (LinkAlive.load() == 0)
        return NoPositionWatch::None;
    return PositionWatch.Current(TickCountMs());
}

// Compares counters read before the parse with their present values. If Notices went from 7 to 8,
// Publish has already recorded the position or the missing fix, and a second entry here would
// overwrite it. A new checksum error takes precedence over classifying the text.
void CGnssReceiver::WatchForPosition(const char* text, int length, int notices, int checksums)
{
    // A message that published an update notice was recorded with it.
    if (Notices.load() != notices)
        return;
    const uint64_t now = TickCountMs();
    if (BadChecksums.load() != checksums) {
        PositionWatch.Message(NoPositionWatch::ChecksumErrors, now);
        return;
    }
    PositionWatch.Message(
        NoPositionWatch::Classify(text, strnlen(text, static_cast<size_t>(length > 0 ? length : 0))), now);
}

// Handles the port's own reports first, then damaged lines, then real messages. The text must end
// in NUL, since it is compared as a string.
void CGnssReceiver::HandleMessage(const char* text, int length)
{
    // A silent port and a lost device both mean the receiver is gone until
    // data comes again; after a lost device no inactivity report follows.
    DeviceLost = strcmp(text, "COM_DEAD") == 0;
    if (strncmp(text, "COM_INACTIVE", 12) == 0 || DeviceLost) {
        // exchange returns the old state, so the tool bar is refreshed when the link changes and
        // not on each repeated report.
        if (LinkAlive.exchange(0) == 1)
            PostToolbarRefresh();
        if (strcmp(text, "COM_DEAD") == 0) {
            // A lost device answers nothing more: the command waiting for
            // its reply ends now as unanswered.
            ReplyState = 2;
            ResponseEvent.Set();
        }
        return;
    }
    // Comes before the test for damage: even a damaged line shows that the receiver is sending.
    if (LinkAlive.exchange(1) == 0)
        PostToolbarRefresh();
    if (strcmp(text, SerialMessageCutter::kDamagedLine) == 0) {
        // A line with a byte its protocol does not allow answers nothing
        // and gives no position: none of it is read.
        ++DamagedLines;
        PositionWatch.Message(NoPositionWatch::DamagedData, TickCountMs());
        return;
    }
    // Starts each message as unanswered; a Publish with markAnswered during the parse sets it to
    // 0.
    ReplyState = 2;
    if (ReceiverMode == 1) {
        const int notices = Notices.load(), checksums = BadChecksums.load();
        const int parsed = ParseMessage(text, length);
        WatchForPosition(text, length, notices, checksums);
        if (parsed == 1) {
            // Copied before the event is set, because the next message puts ReplyState back to 2,
            // possibly before the waiting thread has read it.
            ReplyVerdict = ReplyState.load();
            ResponseEvent.Set();
            PostToolbarRefresh();
        }
    } else if (ParseRadioReply(text, length) == 1) {
        ReplyVerdict = ReplyState.load();
        ResponseEvent.Set();
    }
}

// If the mutex stays taken for 100 ms, the copy and the notice are dropped, but the change marks
// in Working remain and the next publish delivers those parts. The reply state is set in either
// case.
void CGnssReceiver::Publish(int postNotice, int markAnswered)
{
    // A free mutex is taken without reading the clock.
    if (DataMutex.try_lock() || DataMutex.try_lock_for(std::chrono::milliseconds(100))) {
        Working.CopyChangedTo(Published);
        const int type = Working.GetSolution()->Type;
        DataMutex.unlock();
        if (postNotice == 1) {
            // What the notice announces is recorded before it goes: the
            // controller looks at once and must not see the old reason.
            if (type != 2)
                PositionWatch.Position();
            else
                PositionWatch.Message(NoPositionWatch::NoFix, TickCountMs());
            // Counted even when no controller thread is known, since WatchForPosition relies on
            // the count.
            ++Notices;
            if (DWORD thread = ControllerThreadId.load())
                PostThreadMessage(thread, RegisterWindowMessage("G2_Message"), 0, 0);
        }
    }
    if (markAnswered == 1)
        ReplyState = 0;
}

// Returns 0 and leaves the destination as it was when the mutex cannot be had within 100 ms. The
// copy is complete, so any record will do as destination.
int CGnssReceiver::GetPublishedData(CGnssData& destination)
{
    if (!DataMutex.try_lock_for(std::chrono::milliseconds(100)))
        return 0;
    destination.Copy(Published);
    DataMutex.unlock();
    return 1;
}

// The buffer must hold at least 100 bytes; a longer name is cut. It is left empty when no data
// could be fetched or no file is current.
void CGnssReceiver::CopyCurrentFileName(char* buffer)
{
    buffer[0] = 0;
    CGnssData copy;
    if (GetPublishedData(copy) != 1)
        return;
    CString name;
    copy.GetFileList()->GetCurrentName(name);
    snprintf(buffer, 100, "%s", static_cast<const char*>(name));
}

int CGnssReceiver::ParseGsvGsa(const char* sentence)
{
    return ParseGsvGsa(NmeaFieldSplit(sentence));
}

void CGnssReceiver::TakeSolutionCount(const NmeaFieldSplit& fields, int countField)
{
    SkyList.ReadSolutionCount(fields, countField, *Working.GetSatList());
}

void CGnssReceiver::TakeWholeCount(bool given, int count)
{
    SkyList.TakeWholeCount(given, count, *Working.GetSatList());
}

// Publishes after a GSA sentence or a completed GSV series, without a notice but marked as
// answered. Other results return 0 and publish nothing, so readers do not get a half-filled series
// from here.
int CGnssReceiver::ParseGsvGsa(const NmeaFieldSplit& f)
{
    switch (SkyList.Read(f, *Working.GetSatList())) {
    case NmeaSkyList::kGsa:
    case NmeaSkyList::kGsvComplete:
        Publish(0, 1);
        return 1;
    default:
        return 0;
    }
}
