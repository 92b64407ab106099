// The GNSS receiver driver: what every make shares. This holds the
// published and working records, publishing under the data mutex, the
// reply state, the GSV/GSA reader and the monitor thread that feeds the
// port's messages to the make's parser. The poll thread, sending, jobs and
// the connection procedure complete it with the controller.
#pragma once

#include "gnss/CGnssData.h"
#include "platform/base/CString.h"
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncEvent.h"
#include "platform/sync/SyncThread.h"

#include <atomic>
#include <mutex>
#include <vector>

class CGnssProfileStore;
class CGPSSerial;

class CGnssReceiver {
public:
    explicit CGnssReceiver(CGnssProfileStore* store);
    virtual ~CGnssReceiver();
    CGnssReceiver(const CGnssReceiver&) = delete;
    CGnssReceiver& operator=(const CGnssReceiver&) = delete;

    // The make's parser: one received message; 1 when it was recognised.
    virtual int ParseMessage(const char* message, int length) = 0;
    // 1 when the receiver answered the make's identification query.
    virtual int Identify() { return 0; }
    // 1 when the receiver was set up after a successful identification.
    virtual int Initialize() { return 0; }
    virtual int StartOutput() { return 0; }
    virtual int StopOutput() { return 0; }

    // The connection procedure: opens the port at the profile's baud rate
    // (or searches 115200, 19200, 57600, 38400, 9600, 4800 when it is 0 and
    // keeps the rate found), identifies and initialises the receiver.
    // 1 connected; 0 with GetErrorText() set.
    int Connect();
    const CString& GetErrorText() const { return ErrorText; }
    void SetSerialReaderKind(int kind) { SerialReaderKind = kind; }
    void SetSerialKeepLineControl(int keep) { SerialKeepLineControl = keep; }

    // Sends a command and waits for the parser's verdict: 0 answered,
    // 1 refused, 2 no answer (or the send mutex stayed busy for 2 s).
    // A time-out of -1 is the default of 5 s.
    int SendAndWait(const char* command, int length, int timeoutSeconds, int tries, int pauseMs);
    // 1 when "Response" came within the time-out.
    int SendOnce(const char* command, int length, int timeoutSeconds);
    // Standard Base64 of `input` (the NTRIP user:password), zero-terminated
    // within `capacity` bytes; cut at a whole group when it does not fit.
    static void EncodeBase64(const char* input, char* output, size_t capacity);
    // Registers the profile's PINs and passwords (and the NTRIP
    // authorisation as sent) with the port, so that no trace shows them.
    void RegisterTraceSecrets();

    // Copies `Working` into `Published` (skipped when the data mutex is not
    // free within 100 ms); `markAnswered` sets the reply state to 0.
    void Publish(int postNotice, int markAnswered);
    // 1 copied, 0 the data mutex was not free within 100 ms.
    int GetPublishedData(CGnssData& destination);
    // 1 for a GSV sentence that completed a group or a GSA sentence.
    int ParseGsvGsa(const char* sentence);

    // The monitor thread: started once, stopped cooperatively and joined
    // (at most 12 s; the thread is joined in any case before the driver
    // goes). The port posts its messages to GetMonitorThreadId().
    bool StartMonitor();
    void StopMonitor();
    DWORD GetMonitorThreadId() const { return MonitorThread.GetThreadId(); }
    void SetPort(CGPSSerial* port) { Port = port; }
    // The thread that gets "G2_Message" with each new position.
    void SetControllerThreadId(DWORD id) { ControllerThreadId = id; }
    // 1 while data arrives; 0 after the port reported inactivity or a lost
    // device.
    int GetLinkAlive() const { return LinkAlive; }
    // Set whenever the parser recognised a message.
    SyncEvent& GetResponseEvent() { return ResponseEvent; }

    int GetReplyState() const { return ReplyState; }
    void SetReplyState(int state) { ReplyState = state; }
    // Sentences dropped for a wrong checksum since construction.
    int GetBadChecksumCount() const { return BadChecksums; }
    // Update notices ("G2_Message") published since construction.
    int GetNoticeCount() const { return Notices; }

protected:
    // Drivers call StopMonitor in their destructor, so that no message
    // reaches a parser whose object is going.
    void MonitorLoop();
    void HandleMessage(const char* text, int length);

    std::timed_mutex DataMutex;
    CGnssData Published;
    CGnssData Working;
    CGnssProfileStore* ProfileStore;
    std::atomic<int> ReplyState { 0 };
    CGnssSatList SatAccumulator;
    std::vector<int> GsaList; // satellites of the latest GSA, at most 12
    std::atomic<int> BadChecksums { 0 };
    std::atomic<int> Notices { 0 };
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
    int ReceiverMode = 1; // 1 the receiver's parser, else the radio modem's
    SyncEvent ResponseEvent { false, false };
    SyncThread MonitorThread;
    SyncEvent MonitorReady { true, false };
    std::atomic<bool> MonitorStop { false };
};
