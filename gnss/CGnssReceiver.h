// The GNSS receiver driver: what every make shares. The rest of the program
// talks to a receiver only through the virtual operations below; each make
// overrides those its receivers support and inherits the defaults for the
// rest. The base holds the published and working records (published under
// the data mutex), the reply state, the GSV/GSA reader, the monitor thread
// that feeds the port's messages to the make's parser, the status-poll
// thread, sending under the shared send mutex, the jobs that run long
// exchanges behind the wait dialog, the connection procedure and the raw
// logging bookkeeping.
//
// A driver is deleted only after its monitor, poll and job threads have
// ended: every stop is cooperative and joined.
#pragma once

#include "gnss/CGnssData.h"
#include "gnss/NmeaSkyList.h"
#include "gnss/NoPositionWatch.h"
#include "gnss/RadioRecord.h"
#include "platform/base/CString.h"
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncEvent.h"
#include "platform/sync/SyncThread.h"
#include "platform/sync/TimedMutex.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CGnssProfileStore;
class CGPSSerial;

class CGnssReceiver {
public:
    explicit CGnssReceiver(CGnssProfileStore* store);
    virtual ~CGnssReceiver();
    CGnssReceiver(const CGnssReceiver&) = delete;
    CGnssReceiver& operator=(const CGnssReceiver&) = delete;

    // ---- the operations of a make (base: nothing done) ----
    // 1 when the receiver answered the make's identification query.
    virtual int Identify() { return 0; }
    // 1 when the receiver was set up after a successful identification.
    virtual int Initialize() { return 0; }
    virtual int SetAntenna() { return 0; }
    virtual int ApplyElevationMask() { return 0; }
    virtual int QueryStatus() { return 0; }
    virtual int QueryReference() { return 0; }
    virtual int QuerySatellites() { return 0; }
    virtual int StartOutput() { return 0; }
    virtual int Reserved9() { return 0; }
    virtual int OnSkyPlotOpen() { return 0; }
    virtual int StopOutput() { return 0; }
    // dynamic 1 kinematic, 0 static; makes act only when apply is 1.
    virtual int SetDynamics(int /*dynamic*/, int /*apply*/) { return 0; }
    // 0 starts, 1 ends the static initialisation.
    virtual int SetStaticInit(int /*state*/) { return 0; }
    virtual int SetGlonass(int /*on*/) { return 0; }
    virtual int IsGlonassEnabled() { return 0; }
    virtual int ResetReceiver() { return 0; }
    virtual int ClearCorrectionMode() { return 0; }
    virtual int PowerOff() { return 0; }
    virtual int QueryMemory() { return 0; }
    virtual int QueryFileList() { return 0; }
    // Fills `buffer` (100 characters) with the name of the file being
    // logged; 1 when the receiver answered.
    virtual int QueryLogFileName(char* /*buffer*/) { return 0; }
    virtual int StartLogging(const char* /*fileName*/, int /*intervalMs*/) { return 0; }
    virtual int StopLogging() { return 0; }
    // Action 0 when an occupation starts, 1 with the point's ID when it ends.
    virtual int MarkOccupation(int /*action*/, const char* /*pointId*/, const char* /*text*/) { return 0; }
    virtual int DeleteFiles(const char* /*fileName*/, int /*unused*/) { return 0; }
    // Latitude, longitude, height and their three standard deviations.
    virtual int SeedPosition(const double* /*seed*/) { return 0; }
    // 1 when this make and model take a seed position (the point tool bar
    // offers Seed GPS only then).
    virtual int AcceptsSeedPosition() const { return 0; }
    virtual int ResetFilter() { return 0; }
    virtual int CanResetFilter() { return 0; }
    virtual int CanRetrieveMountpointDetails() { return 0; }
    virtual int RequestSourceTable(int /*request*/) { return 0; }
    virtual int SelectMountpoint(const char* /*mountpoint*/, int /*formatClass*/, int /*ggaFlag*/) { return 0; }
    virtual int CanConfigureLink() { return 0; }
    // Modes: 1 rover link, 2 reference link, 3 read the radio's settings,
    // 4 write them.
    virtual int ConfigureLink(int /*mode*/, int /*data*/, double /*latitude*/, double /*longitude*/,
        double /*height*/, int /*referenceId*/)
    {
        return 0;
    }
    virtual int DisconnectLink() { return 0; }
    // Rows of the link information: 1 format, 2 count, 4 age, 8 quality,
    // 16 status, 32 reference identification, 64 reference position.
    virtual int GetLinkInfoMask() { return 127; }
    // The make's parser: one received message; 1 when a reply or record was
    // completed.
    virtual int ParseMessage(const char* /*message*/, int /*length*/) { return 0; }

    // ---- the connection procedure (job 1) ----
    // Opens the port at the profile's baud rate (or searches 115200, 19200,
    // 57600, 38400, 9600, 4800 when it is 0 and keeps the rate found),
    // identifies and initialises the receiver. 1 connected; 0 with
    // GetErrorText() set.
    int Connect();
    const CString& GetErrorText() const { return ErrorText; }

    // ---- jobs ----
    // Runs job `code` (1 connect, 2 and 4 set up the link, 3 release it,
    // 5 request the NTRIP sourcetable, 6 select the mount point) on a worker
    // thread while the wait dialog shows its steps; 1 when it succeeded. A
    // failure's text is shown in a message box titled with the job's title.
    // Without the application (tests) the job runs without the dialog. The
    // worker is joined before RunJob returns.
    int RunJob(int code);
    int GetJobCode() const { return JobCode; }

    // ---- sending ----
    // Sends a command and waits for the parser's verdict: 0 answered,
    // 1 refused, 2 no answer (or the send mutex stayed busy for 2 s).
    // A time-out of -1 is the default of 5 s.
    int SendAndWait(const char* command, int length, int timeoutSeconds, int tries, int pauseMs);
    // 1 when "Response" came within the time-out.
    int SendOnce(const char* command, int length, int timeoutSeconds);

    // ---- the status poll ----
    // Eight (command, length) places, 0 an empty place; a time-out of -1 is
    // 2 s. Taken under the send mutex (four tries of 1 s; the list stays as
    // it was when none succeeds).
    void SetPollCommands(const char* const commands[8], const int lengths[8], int timeoutSeconds);
    // The same without waiting for the send mutex, for a parser on the
    // monitor thread: a polled command in flight is the poll thread's own
    // copy, and the new list takes effect with the next command.
    void ReplacePollCommands(const char* const commands[8], const int lengths[8], int timeoutSeconds);
    // Under PollLock: the commands kept; true when any is to be sent.
    bool StorePollCommands(const char* const commands[8], const int lengths[8], int timeoutSeconds);
    void SetPollRate(double pollsPerSecond) { PollRate = pollsPerSecond > 0 ? pollsPerSecond : 1.0; }
    // Empties the list, waits for a polled command in flight and ends the
    // thread (joined).
    void StopStatusPoll();
    bool StartStatusPoll();
    // Polled commands sent since construction.
    int GetPollsSent() const { return PollsSent.load(); }

    // ---- raw logging ----
    int StartRawLogging(const char* fileName, int intervalMs);
    int StopRawLogging();
    int IsRawLogging();
    const CString& GetLogFileName() const { return LogFileName; }

    // ---- the radio modem behind or beside the receiver ----
    // Reads the radio's settings (family code, the receiver command that
    // forwards text to the radio for family 32, destination record or none);
    // 1 when the radio answered. While it runs, received lines go to
    // ParseRadioReply instead of ParseMessage.
    int QueryRadio(int family, const char* prefix, RadioRecord* record);
    // Writes channel (or frequency), protocol and power; 1 when every
    // command was answered.
    int SetRadio(int family, const char* prefix, int fhType, int channel, int protocol, int power,
        RadioRecord* record);
    // 1 when the message was a radio reply.
    int ParseRadioReply(const char* message, int length);
    const RadioRecord& GetRadio() const { return Radio; }

    // ---- outside text in commands ----
    // False when `text` holds a control character or one of `forbidden`:
    // a caster's mountpoint, a receiver's file name or a password that would
    // change the command it is put into.
    static bool IsCommandSafe(const char* text, const char* forbidden);
    // A byte of 0x80 and above in a caster's mountpoint: part of a name in
    // UTF-8 (or another code the caster uses), sent back as the caster sent
    // it, since that is the name it knows.
    static bool IsCastersOwnByte(char c);
    // True for a caster's mountpoint that can go into any command or
    // request: not empty, letters, digits, "-", "_", "." and the caster's
    // own bytes of 0x80 and above only.
    static bool IsMountpointName(const char* name);
    // True for a caster's mountpoint that can be sent as it stands as the
    // path of the program's own request ("GET /<name> HTTP/1.0"): not empty,
    // not "." or "..", and only what a path segment carries unescaped
    // (letters, digits, "-._~!$&'()*+,;=:@"), the caster's own bytes of
    // 0x80 and above, or a "%" escape of two hex digits that stands for no
    // control character, "/" or "\".
    static bool IsRequestPathSegment(const char* name);
    // True for a caster's or server's address and port that can go into a
    // receiver or modem command: an address without a comma, double quote,
    // "$", "*" or control character, and a port of one to five digits.
    static bool IsHostAndPortSafe(const char* address, const char* port);
    // The message of a refused address or port.
    static const char* HostOrPortRefusedText();
    // What an NTRIP caster's refusal tells the crew, read from its answer's
    // HTTP status (401 the user name or password, 404 the mount point,
    // another status as the caster gave it); empty when the answer holds
    // no refusal.
    static CString CasterRefusalText(const std::string& answer, const char* mountpoint);
    static const char* CasterRefusedLoginText() { return "The caster refused the NTRIP user name or password."; }
    // A radio query's or setting's result; a radio silent throughout is
    // named as the job's failure.
    int RadioOutcome(int ok);
    // Sets the message a job shows when it fails (instead of the job's own
    // failure text); always 0, the result of a refused operation.
    int Refuse(const CString& message)
    {
        ErrorText = message;
        return 0;
    }

    // ---- encoders and readers ----
    // Standard Base64 of `input` (the NTRIP user:password), zero-terminated
    // within `capacity` bytes; cut at a whole group when it does not fit.
    static void EncodeBase64(const char* input, char* output, size_t capacity);
    // 1980-01-06 00:00:00 plus the week and the seconds of week, no leap
    // seconds.
    static CGnssTime& GpsTimeToDate(CGnssTime& destination, int week, double secondsOfWeek);
    // Registers the profile's PINs and passwords (and the NTRIP
    // authorisation as sent) with the port, so that no trace shows them;
    // those registered before stay. Connecting starts the list afresh, and
    // every job registers the profile's current ones.
    void RegisterTraceSecrets();

    // Copies `Working` into `Published` (skipped when the data mutex is not
    // free within 100 ms); `postNotice` 1 then records the position (or the
    // receiver's no fix) for GetNoPositionCause and only then posts
    // "G2_Message" to the controller; `markAnswered` sets the reply state to 0.
    void Publish(int postNotice, int markAnswered);
    // 1 copied, 0 the data mutex was not free within 100 ms.
    int GetPublishedData(CGnssData& destination);
    // Fills `buffer` (100 characters) with the name of the published file
    // list's current file; empty when there is none.
    void CopyCurrentFileName(char* buffer);
    // 1 for a GSV sentence that completed a group or a GSA sentence
    // (NmeaSkyList: satellites by system and number, an epoch at a time).
    // Every NMEA sentence of a stream goes through it: positions and times
    // tell it where an epoch's GSAs end.
    int ParseGsvGsa(const char* sentence);

    // ---- threads ----
    // The monitor thread: started once, stopped cooperatively and joined
    // (at most 12 s; the thread is joined in any case before the driver
    // goes). The port posts its messages to GetMonitorThreadId().
    bool StartMonitor();
    void StopMonitor();
    DWORD GetMonitorThreadId() const { return MonitorThread.GetThreadId(); }

    // ---- set by the factory and the dialogs ----
    void SetProfileStore(CGnssProfileStore* store) { ProfileStore = store; }
    // The receiver's port, which from now on refuses a text line holding a
    // byte no receiver's text protocol allows (every make's lines are
    // printable ASCII; binary messages carry their own checks).
    void SetPort(CGPSSerial* port);
    void SetSerialReaderKind(int kind) { SerialReaderKind = kind; }
    void SetSerialKeepLineControl(int keep) { SerialKeepLineControl = keep; }
    // The thread that gets "G2_Message" with each new position.
    void SetControllerThreadId(DWORD id) { ControllerThreadId = id; }
    void SetLinkJob(int mode, int data)
    {
        LinkMode = mode;
        LinkData = data;
    }
    // The radio record job 4 reads into (action 3) or sends (action 4).
    void SetJobArgument(int action, RadioRecord* record)
    {
        LinkMode = action;
        LinkRecord = record;
    }
    RadioRecord* GetLinkRecord() const { return LinkRecord; }
    void SetReferencePosition(double latitude, double longitude, double height, int referenceId);
    // The reference position the link was set up with (0, 0 before).
    double GetLinkLatitude() const { return LinkLatitude; }
    double GetLinkLongitude() const { return LinkLongitude; }
    void SetSourceTableRequest(int request) { SourceTableRequest = request; }
    // The name is cut at 119 characters.
    void SetMountpoint(const char* name, int formatClass, int ggaFlag);
    const char* GetMountpointName() const { return MountpointName; }

    // Wakes the main thread's loop so that its idle update refreshes the
    // instrument tool bar (a lost or returning receiver, a completed reply,
    // a new position); callable from any thread.
    static void PostToolbarRefresh();

    // ---- state ----
    // 1 while data arrives; 0 after the port reported inactivity or a lost
    // device.
    int IsLinkAlive() const { return LinkAlive; }
    int GetElevationMask() const { return ElevationMask; }
    int IsGlonassOn() const { return GlonassOn; }
    int IsLinkConfigured() const { return LinkConfigured; }
    void SetLinkConfigured(int configured) { LinkConfigured = configured; }
    // True after the port reported the device lost, until data comes again.
    bool IsDeviceLost() const { return DeviceLost.load(); }
    // Set whenever the parser recognised a message.
    SyncEvent& GetResponseEvent() { return ResponseEvent; }
    int GetReplyState() const { return ReplyState; }
    void SetReplyState(int state) { ReplyState = state; }
    // Sentences dropped for a wrong checksum since construction.
    int GetBadChecksumCount() const { return BadChecksums; }
    // Lines the port refused as damaged since construction.
    int GetDamagedLineCount() const { return DamagedLines; }
    // Messages of the port the monitor thread has dealt with since
    // construction.
    int GetMessageCount() const { return MessagesHandled; }
    // Why no position comes while data does (NoPositionWatch), on the sync
    // clock; None while positions come or the link is down. Any thread.
    NoPositionWatch::Cause GetNoPositionCause() const;
    // Update notices ("G2_Message") published since construction.
    int GetNoticeCount() const { return Notices; }

protected:
    // A text command with CR LF appended through SendAndWait (one try, a
    // 1000 ms pause); printf-style. A command that would not fit the
    // 2000-character buffer is not sent and counts as unanswered (2).
    int SendCommandLine(int timeoutSeconds, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The port while the receiver is set up: no inactivity report and no
    // write delay, 5 s of silence counted as inactivity once the check is
    // switched on again, and the make's framing mode.
    void PreparePortForSetUp(int framingMode);
    // Empties the status poll's list (under the send mutex).
    void ClearPollCommands();
    // The profile's active tolerance set (the first when its index is out
    // of range).
    const struct GnssTolerance& ActiveToleranceSet() const;
    // True when the command waiting for its reply is exactly `command`.
    bool LastCommandIs(const char* command);

    // The radio modem service, one family at a time (CGnssReceiverRadio.cpp).
    int RadioCommand(int timeoutSeconds, const char* format, ...);
    int RadioPacket(const unsigned char* bytes, int count, int timeoutSeconds);
    int RadioEscape(const char* escape);
    int QueryPacificCrest();
    int QuerySatelline(const char* prefix);
    int QueryDigitalUhf(int family);
    int SetPacificCrest(int channel, int protocol);
    int SetSatelline(const char* prefix, int frequency, int power);
    int SetTopconFh(int fhType, int channel);
    int SetDigitalUhf(int family, int channel, int protocol, int power);
    int SelectCurrentRadioChannel(int family, int reportedNumber);
    int RadioChannelNumber(int family, int index) const;
    int ParseDigitalUhfReply(const char* text, const char* command);
    int ParseSatellineReply(const char* text, size_t length, const char* command);
    int RadioVerdict(int state);

    // The step text of the job's wait dialog (nothing without the program).
    static void ShowJobStep(const CString& text);
    // True once the user pressed Cancel in a cancellable job's wait dialog.
    static bool IsJobCancelled();
    // Drivers call StopMonitor in their destructor, so that no message
    // reaches a parser whose object is going.
    void MonitorLoop();
    void HandleMessage(const char* text, int length);
    void PollLoop();
    // The GSV/GSA reader on a sentence already split.
    int ParseGsvGsa(const class NmeaFieldSplit& fields);

    TimedMutex DataMutex;
    CGnssData Published;
    CGnssData Working;
    CGnssProfileStore* ProfileStore;
    std::atomic<int> ReplyState { 0 };
    // The reply state as it stood when the parser completed a reply (-1
    // none since the command went out): the next message may already have
    // reset ReplyState when the sender wakes.
    std::atomic<int> ReplyVerdict { -1 };
    NmeaSkyList SkyList;
    // A position sentence just read (GGA, GNS) with its count of
    // satellites in use in field `countField`: the working record takes the
    // whole solution's count (NmeaSkyList::ReadSolutionCount).
    void TakeSolutionCount(const class NmeaFieldSplit& fields, int countField);
    // A make's own position record, which counts the whole solution.
    void TakeWholeCount(bool given, int count);
    std::atomic<int> BadChecksums { 0 };
    std::atomic<int> DamagedLines { 0 };
    std::atomic<int> MessagesHandled { 0 };
    std::atomic<int> Notices { 0 };
    NoPositionWatch PositionWatch;
    // After the parser took `text`: why it gave no position (`notices` and
    // `checksums` as they stood before); a message that published an update
    // notice was recorded by Publish before the notice went.
    void WatchForPosition(const char* text, int length, int notices, int checksums);
    CGPSSerial* Port = nullptr;
    std::atomic<DWORD> ControllerThreadId { 0 };
    std::shared_ptr<NamedMutex> SendMutex;
    int DefaultTimeout = 5;
    char LastCommand[2000] = {};
    std::mutex LastCommandLock;
    int SerialReaderKind = 0;
    int SerialKeepLineControl = 0;
    CString ErrorText;
    std::atomic<int> LinkAlive { 1 };
    std::atomic<bool> DeviceLost { false };
    std::atomic<int> ReceiverMode { 1 }; // 1 the receiver's parser, else the radio modem's family
    RadioRecord Radio {};
    std::string RadioReplyText; // a text radio's reply collected over several messages
    // Whether the radio gave any answer since the query or setting began:
    // a radio that gave none is named as silent, not as refusing.
    std::atomic<bool> RadioAnswered { false };
    SyncEvent ResponseEvent { false, false };
    SyncThread MonitorThread;
    SyncEvent MonitorReady { true, false };
    std::atomic<bool> MonitorStop { false };

    // The status poll.
    SyncThread PollThread;
    SyncEvent PollStopEvent { false, false };
    std::atomic<bool> PollStopping { false };
    std::mutex PollLock;
    std::mutex PollStartLock; // the poll thread is started once, never after a stop
    char PollCommands[8][2000] = {};
    int PollLengths[8] = {};
    int PollTimeout = 2;
    std::atomic<double> PollRate { 1.0 }; // set by the connecting thread, read by the poll thread
    std::atomic<int> PollsSent { 0 };

    int ElevationMask = 0;
    int LoggingState = 0; // 0 not yet asked, 1 not logging, 2 logging
    CString LogFileName;
    // Cleared by the monitor thread when the modem reports the call ended.
    std::atomic<int> LinkConfigured { 0 };
    int GlonassOn = 1;

    // Jobs and their parameters.
    std::atomic<int> JobCode { 0 };
    SyncThread JobThread;
    int LinkMode = 0;
    int LinkData = 0;
    double LinkLatitude = 0;
    double LinkLongitude = 0;
    double LinkHeight = 0;
    int LinkReferenceId = 0;
    RadioRecord* LinkRecord = nullptr;
    int SourceTableRequest = 0;
    char MountpointName[120] = {};
    int MountpointFormatClass = 0;
    int MountpointGgaFlag = 0;
};
