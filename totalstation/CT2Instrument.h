// The one object through which the program talks to a total station. It is
// data-driven: selecting a model copies that model's record of the model
// table into the object, and every command routine reads the copy. It holds
// the profiles, the two serial ports, the values last observed and the two
// worker threads: the reader, which hands every received line to the
// model family's parser, and the status thread, which polls robotic models.
//
// Threads: Connect starts both, Disconnect joins both. Transfers from any
// thread are serialised by the named mutex "MutexForSendingData".
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncEvent.h"
#include "platform/sync/SyncThread.h"
#include "totalstation/T2Model.h"
#include "totalstation/T2Profile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CGPSSerial;
class CProgressWindow;
class CSettingsFileCheck;
class CT2CfgMiscDlg;
class CT2Setup;
class CValueCombo;
class CWnd;

// The last reading of a laser range finder: the distance in the project
// distance unit, the direction in degrees, the direction index or key code,
// and the device's name ("Disto", "Impulse") once it identified itself.
struct T2LaserReading {
    double distance = -99999999.0;
    double direction = -99999999.0;
    int code = 0;
    CString name;
};

// The tilt the level dialog shows: not level is 1 unless the last
// measurement status was success; the two compensator readings in degrees.
struct T2Tilt {
    int notLevel = 1;
    int reserved = 0;
    double length = -99999999.0;
    double cross = -99999999.0;
};

// The FOIF RTS/OTS parameter record: temperature (degrees Celsius),
// pressure (hectopascal), a third value, then P1-P6.
struct T2FoifParameters {
    double temperature = 0.0;
    double pressure = 0.0;
    double third = 0.0;
    int p[6] = { 0, 0, 0, 0, 0, 0 };
};


// How the last wait of the crew's (not the status thread's) on the
// instrument ended.
enum class T2WaitEnd { Answered, TimedOut, Cancelled, LinkLost };

class CT2Instrument {
public:
    CT2Instrument();
    virtual ~CT2Instrument();
    CT2Instrument(const CT2Instrument&) = delete;
    CT2Instrument& operator=(const CT2Instrument&) = delete;

    // Heights in metres by kind: 1 prism target height, 2 reflectorless
    // target height, 3 temporary target height, 4 instrument height. Other
    // kinds read 0 and are ignored on writing.
    double GetObservation(int kind) const;
    void SetObservation(double value, int kind);

    // Prism offsets in metres by kind: 1 foresight, 2 backsight, 3 third
    // (reference line); kind 4 reads the offset that applies now.
    double GetPrismOffset(int kind) const;
    void SetPrismOffset(double value, int kind);
    // Which offset applies to a prism measurement: 1 foresight, 2 backsight,
    // 3 reference line.
    void SetTargetKind(int kind);

    // 1 when the program applies prism offsets and the instrument's own
    // prism constant is set to zero.
    int GetTargetMode() const { return m_currentProfile.PrismOffsetApply; }
    void SetPrismOffsetApply(int apply) { m_currentProfile.PrismOffsetApply = apply; }
    // 1 when the connected model can have its prism constant set to zero;
    // 0 until a model that can is selected.
    int CanZeroPrismConstant() const { return m_model.zeroConstantNote; }
    // 1 when the selected model can search for its prism (it has a search
    // command).
    int CanSearch() const { return m_model.Search.length != 0 ? 1 : 0; }

    // Earth curvature and refraction in ComputeObservedPoint: 1 on, 0 off.
    void SetEarthCurvature(int on) { m_curvatureRefraction = on != 0 ? 1 : 0; }
    int GetEarthCurvature() const { return m_curvatureRefraction; }

    // The point an observation lands on (angles in decimal degrees, the
    // distance and target height in the project's length unit): sets the
    // easting, northing and elevation of `out` and returns 1; 0 (and `out`
    // untouched) when `out` is null or the setup is not complete with its
    // backsight observation. A null setup means the setup manager's current
    // setup with this instrument's own instrument height. `remember` 1 also
    // keeps the observation as the project's last observation.
    int ComputeObservedPoint(double horizontalAngle, double zenithAngle, double slopeDistance,
        double targetHeight, cogo_point_rec* out, int remember, CT2Setup* setup);

    // ---- laser range finders ----
    // 1 for the laser distance meters ("Disto A6", "Impulse (CR400)").
    int IsLaserModel() const;
    // The window that gets "T2_Message" when a laser reading arrives (wParam
    // 0 a distance, 1 a direction key); none stops the posting.
    void SetDistanceListener(CWnd* window);
    HWND GetDistanceListener() const;
    T2LaserReading GetLaserReading() const;
    // Stores a reading (parsers, on the reader thread) and posts
    // "T2_Message" with `wParam` to the listener.
    void StoreLaserReading(const T2LaserReading& reading, WPARAM wParam);
    // The registered message "T2_Message".
    static UINT ObservationMessage();

    // 1 while the main window shows the observation bar (the frame says so
    // whenever it shows or hides it).
    void SetObsToolbarShown(int shown) { m_obsToolbarShown = shown != 0 ? 1 : 0; }
    int IsObsToolbarShown() const { return m_obsToolbarShown; }

    // ---- settings ----
    // Earth curvature and refraction for new projects (DefaultCorr).
    int GetDefaultCorrections() const { return m_defaultCorrections; }
    void SetDefaultCorrections(int on) { m_defaultCorrections = on != 0 ? 1 : 0; }
    // The instrument test time in seconds (T2Test(seconds)); -1 none.
    double GetTestSeconds() const { return m_testSeconds; }
    void SetTestSeconds(double seconds) { m_testSeconds = seconds; }

    // ---- connection ----
    int Connect();
    void Disconnect();
    // 1 while connected; the reader thread lowers it while the link is
    // silent and raises it again on the next data.
    int IsConnected() const { return m_connected.load(); }
    // Copies the table entry of `code` into the object (the demo type always
    // takes "Manual"); with `withDefaults` 1 also resets the profile's EDM
    // mode, guide-light level and search mode. 0 for a code not in the table.
    int SelectModel(uint32_t code, int withDefaults);
    uint32_t GetModelCode() const { return static_cast<uint32_t>(m_currentProfile.MakeAndModel); }
    static CString GetModelName(uint32_t code);
    static CString GetMakeName(uint32_t makeBit);
    // The smallest code of the same make greater than `code`; 0xFFFFFFFF
    // when none.
    static uint32_t GetNextModelCode(uint32_t code);
    int GetModelIndex() const { return m_modelIndex; }
    // The working copy of the selected model.
    T2Model& GetModel() { return m_model; }
    const T2Model& GetModel() const { return m_model; }
    int IsAtrOn() const { return m_atrEnabled; }
    int IsTrackingOn() const { return m_trackingOn; }
    int IsTracking() const { return m_lockState.load(); }
    int IsGuideLightOn() const { return m_guideLightOn; }
    int IsLaserPointerOn() const { return m_laserPointerOn; }
    // What the selected model offers, read from its commands.
    int CanAtr() const { return m_model.AtrOn.length != 0 ? 1 : 0; }
    int CanLaser() const { return m_model.LaserOn.length != 0 ? 1 : 0; }
    int CanGuideLight() const { return m_model.GuideLightHigh.length != 0 || m_model.GuideLightLow.length != 0 ? 1 : 0; }
    int IsRobotic() const { return m_model.Turn.length != 0 ? 1 : 0; }
    void GetRadioSettings(int* connection, int* channel, int* station, int* remote) const;
    void SetRadioSettings(int connection, int channel, int station, int remote);
    // Copies of the current profile's port blocks: 0 the instrument port, 1
    // the RC (radio) port. Setting one reopens nothing.
    T2PortSettings GetPortSettings(int index) const;
    void SetPortSettings(int index, const T2PortSettings& settings);
    void SetLevelDialog(CWnd* dialog) { m_levelDialog = dialog; }
    CWnd* GetLevelDialog() const { return m_levelDialog; }
    void SetMapAutoCenter(int on) { m_mapAutoCenter = on; }
    int GetMapAutoCenter() const { return m_mapAutoCenter; }
    // 1 when Connect opens the RC port for `profile`: the robotic Topcon
    // model with a port 2 that is set and differs from port 1 (or both -1).
    static int UsesRcPort(const T2Profile& profile);
    // Overwrites the first occurrence of `pattern` in `buffer` when the
    // replacement has the same length; otherwise nothing.
    static void ReplaceInCommand(char* buffer, const char* pattern, const char* replacement);

    // ---- connection-time commands and the status thread's polls ----
    // The communication test sends the model's CommTest slot up to its
    // attempts; initialisation sends Init once. The levelling, tracking and
    // turning routines complete the rest.
    int TestCommunication();
    int TestRcCommunication();
    int InitializeInstrument();
    void InitializeRc();
    void SendShutdown();
    int HasTiltRead() const { return m_model.TiltRead.length != 0 ? 1 : 0; }
    int CanLevel() const { return m_model.AutoLevel.length != 0 ? 1 : 0; }
    int SetLevelMode(int mode);
    void PollLevel();
    void PollStatus();
    int PollTracking();
    void ReadTrackedPoint();
    int TurnBy(double horizontal, double vertical, int relative);

    // ---- measuring ----
    // Fills `obs` (angles in decimal degrees, distances in the project
    // unit; unset values -99999999.0): kind 1 angles and distance, 2 angles
    // only, 0 the default kind. 1 for a valid observation; on 0 GetLastError
    // says why (the tool bar's message).
    int Measure(cogo_obs_rec* obs, int kind);
    int MeasureAngles(cogo_obs_rec* obs);
    // The slope distance in metres.
    int MeasureDistance(cogo_obs_rec* obs);
    void ApplyEdmMode();
    void SendEdmModeCommand();
    int FinishDistance();
    int GetDistanceWait() const;
    int GetLastError() const { return m_lastError; }
    // The status of a shot that needed the remote control after its own
    // port was lost (the instrument port still works).
    static constexpr int kStatusRcLinkLost = 4096;
    // 1 once the remote control's own port was lost (until the next
    // Connect).
    int IsRcLinkLost() const { return m_rcPortDead.load() ? 1 : 0; }
    void SetDefaultMeasureKind(int kind) { m_defaultMeasureKind = kind; }
    int GetDefaultMeasureKind() const { return m_defaultMeasureKind; }
    // Distance limits and tolerances by kind: 1 minimum, 2 maximum, 3
    // standard deviation (metres), 4 and 5 horizontal and vertical angle
    // tolerance (arc seconds), 6 distance tolerance (metres).
    double GetMeasureLimit(int kind) const;
    void SetMeasureLimit(double value, int kind);
    // Which target height applies: 1 prism, 2 reflectorless, 3 temporary
    // (one measurement).
    void SetTargetHeightMode(int mode) { m_targetHeightMode = mode; }
    int GetTargetHeightMode() const { return m_targetHeightMode; }
    int IsSetupComplete() const;
    int GetLastObservedPoint(cogo_point_rec* out) const;
    // Whether the spread of repeated observations (angles in arc seconds,
    // the distance in the project unit; signs ignored) is within the
    // profile's tolerances; when not, asks under `caption` whether to save
    // the point anyway. 1 within or saved anyway, 0 declined.
    int CheckTolerance(const CString& caption, double horizontal, double vertical, double distance);
    // Degrees, minutes and seconds of an angle normalised to [0, 360), the
    // seconds with `decimals` decimals.
    static void SplitDms(double angle, double* degrees, double* minutes, double* seconds, int decimals);

    // ---- EDM modes, prism constant, laser pointer, guide light ----
    int SelectEdmMode(int mode);
    int GetCurrentEdmMode() const { return m_currentProfile.EDMMode; }
    int IsReflectorlessMode(int mode) const;
    int HasReflectorlessMode() const;
    CString GetEdmModeName(int mode) const;
    CString GetEdmModeShortName(int mode) const;
    // The "Select EDM Mode" menu of the prism modes, the reflectorless
    // modes or both; a pick selects the mode and saves the settings.
    void ChooseEdmMode(int allowPrism, int allowReflectorless);
    void ZeroPrismConstant(int force);
    void SetLaserPointer(int on);
    int HasLaserPointer() const { return m_model.LaserOff.length != 0 || m_model.LaserOn.length != 0 ? 1 : 0; }
    void SetGuideLight(int on);
    bool SetGuideLightMode(int mode);
    int GetGuideLightMode() const { return m_currentProfile.EGLLevel; }
    // Seconds to wait for a distance; -1 the model's own wait.
    int GetEdmTimeout() const { return m_currentProfile.EDMTimeOut; }
    void SetEdmTimeout(int seconds) { m_currentProfile.EDMTimeOut = seconds; }
    int HasGuideLight() const;
    int IsRtsOtsModel() const { return m_model.code == 0x4000001 ? 1 : 0; }
    void SetFoifParameters(const T2FoifParameters& parameters);
    T2FoifParameters ReadFoifParameters();

    // ---- search, lock and target recognition ----
    int Search(int relock, int* cancelled);
    void SetSearchSettings(const T2SearchSettings& settings) { m_currentProfile.Search = settings; }
    T2SearchSettings GetSearchSettings() const { return m_currentProfile.Search; }
    int IsSearchModeSupported(int mode) const;
    int EndSearch();
    void SetLock(int on);
    void SetAtr(int on);
    int HasAtr() const;
    int FineSearch();
    int GetLockRequested() const { return m_lockRequested; }

    // ---- turning ----
    int TurnTo(double horizontal, double zenith, int precise);
    int CanTurn() const { return m_model.Turn.length != 0 ? 1 : 0; }
    int SetHorizontalAngle(double angle);
    int CanSetHorizontalAngle() const { return m_model.SetAngle.length != 0 ? 1 : 0; }

    // ---- tracking and joystick ----
    void SetTracking(int on, int force);
    int CanTrack() const { return m_model.TrackingStart.length != 0 || m_model.TrackingStop.length != 0 ? 1 : 0; }
    int ProcessTrackedObservation();
    void SetTrackDisplay(int on) { m_trackDisplay = on; }
    int GetTrackDisplay() const { return m_trackDisplay; }
    void ShowTrackedObservation(double horizontal, double zenith, double slope, double targetHeight, int newReference);
    // Runs the work on the user-interface thread: at once there, else
    // posted to it.
    static void RunOnUiThread(std::function<void()> work);
    int MoveJoystick(int key, int speed);
    double GetJoystickHorz() const { return m_joystickHorz; }
    double GetJoystickVert() const { return m_joystickVert; }
    // The previous tracked point's speed (metres a second) and direction.
    double GetTrackSpeed() const { return m_trackSpeed; }

    // ---- levelling and information ----
    void GetTilt(T2Tilt* tilt) const;
    int ConfigureRadio();
    // The radio link's start before the communication test (0 fails the
    // test) and the 5600 Robot's radio modem set-up after it.
    int StartRadio();
    int SetUpRadioModem();
    // Powers the controller's internal spread-spectrum radio for the SS
    // Wireless link: 1 when it is on. The controllers' own power-up
    // software has no counterpart here, so every controller kind fails (a
    // kind that would need that software says so).
    virtual int PowerInternalRadio();
    int IsMotorized() const { return m_model.motorised == 1 ? 1 : 0; }
    int HasInstrumentInfo() const { return m_model.InstrumentInfo.length != 0 ? 1 : 0; }
    void ReadInstrumentInfo(CString* model, CString* serial, CString* version, CString* version2, CString* battery);
    // The 5600 Robot's remote-control handshake rule: three numbers
    // "multiplier,addend,mask" of the 16-bit rule the instrument's owner
    // was given. Empty (the start value) means none: remote control is then
    // not switched on.
    void SetRobotHandshake(const char* rule);
    const CString& GetRobotHandshake() const { return m_robotHandshake; }
    // The response the rule gives to `challenge`; false without a rule.
    bool RobotHandshakeResponse(double challenge, double* response) const;

    // ---- values the reply parsers store ----
    double GetHorzAngle() const { return m_horzAngle; }
    double GetVertAngle() const { return m_vertAngle; }
    double GetSlopeDist() const { return m_slopeDist; }
    // The tracked copy, read under "MutexForTrackData"; false when the
    // mutex was not obtained within 500 ms.
    bool GetTracked(double* horizontal, double* zenith, double* slope, int* updated = nullptr) const;
    double GetTiltLength() const { return m_tiltLength; }
    double GetTiltCross() const { return m_tiltCross; }
    int GetLockState() const { return m_lockState.load(); }
    void SetLockState(int state) { m_lockState.store(state); }
    void SetAtrEnabled(int on) { m_atrEnabled = on; }
    void SetTrackingOn(int on) { m_trackingOn = on; }
    const CString& GetInfoModel() const { return m_infoModel; }
    const CString& GetInfoSerial() const { return m_infoSerial; }
    const CString& GetInfoVersion() const { return m_infoVersion; }
    const CString& GetInfoVersion2() const { return m_infoVersion2; }
    const CString& GetInfoBattery() const { return m_infoBattery; }
    // Pairs the replies that follow with `command`, as the transfer does
    // for the command part it sends.
    void SetPendingCommand(const char* command);
    // The measure command's re-entry guard, held by the tool bar while a
    // measurement runs.
    void SetMeasureBusy(int busy) { m_measureBusy.store(busy); }
    int IsMeasureBusy() const { return m_measureBusy.load(); }

    // ---- transfer ----
    // Sends a command and waits for its reply: 1 when the awaited reply
    // arrived. See TransferCommand for the request's values.
    int SendCommand(const char* text, int length, char separator, int timeout, int cancellable, int* cancelled,
        const CString& caption, const CString& message, int send);
    int SendCommandRc(const char* text, int length, char separator, int timeout, int cancellable,
        int* cancelled, const CString& caption, const CString& message, int send);
    // One attempt on port `port` (0 instrument, 1 RC), with the send mutex
    // held. A text with several separator-ended parts sends each part and
    // waits for each; the result is 1 only when every awaited part was
    // answered.
    int TransferCommand(const char* text, int length, char separator, int timeout, int cancellable,
        int* cancelled, const CString& caption, const CString& message, int send, int port);
    // Hands a received line to the parser of the model's family; 1 when it
    // answers the pending command.
    int ParseResponse(char* line, int length, int port);
    // The command part being transferred now ("" when none), copied under
    // the lock the sender and the reader share.
    CString GetLastCommand() const;
    void SetShowWaitWindows(int on) { m_showWaitWindows = on; }
    T2WaitEnd GetLastWaitEnd() const { return m_waitEnd.load(); }
    // After a command of the crew's failed: tells why its wait ended
    // (no reply within its time, cancelled, the link lost), under
    // `caption`, while wait windows are shown.
    void ReportWaitEnd(const CString& caption, int seconds);
    // The pauses the instrument and its radio need (time to wake before
    // the communication test, the break signal and the rest after it, the
    // pause before a distance, the prism constant's settling, a radio's
    // reset and its modem's guard times, time to lock on) are waited while
    // these are on, as they are unless set; tests on a fake instrument,
    // which needs none, switch them off for the process.
    static void SetDevicePauses(int on);
    // `seconds` of such a pause in milliseconds (0 while they are off).
    static DWORD DevicePauseMs(double seconds);
    int GetMeasureStatus() const { return m_measureStatus; }
    void SetMeasureStatus(int status) { m_measureStatus = status; }
    // 1 while the answer to a reading waits for the line to go quiet after
    // it, a wait for a reading of its kind having run out before (the late
    // answer may still come).
    int IsAwaitingQuiet() const { return m_awaitingQuiet.load(); }
    // Pausing returns once a status pass already under way has ended, so
    // no reply to its poll lands after the caller sets the state itself.
    void SetStatusPaused(int paused);
    CGPSSerial& GetInstrumentPort() { return *m_instrumentPort; }
    CGPSSerial& GetRcPort() { return *m_rcPort; }
    // The reader thread's id while it runs (0 otherwise).
    DWORD GetReaderThreadId() const { return m_readerThreadId; }
    int IsStatusThreadRunning() const { return m_statusThread && m_statusThread->IsStarted() ? 1 : 0; }
    // The status thread's passes so far (polls sent or not): what tells
    // that a link with nothing to poll went through its passes quietly.
    int GetStatusPassCount() const { return m_statusPasses.load(); }
    int IsReaderThreadRunning() const { return m_readerThread && m_readerThread->IsStarted() ? 1 : 0; }
    // The wait before the status thread's next pass, when the pass started
    // at `passStart` and now is `now`: the rest of the 500 ms period, 0
    // after an overrun.
    static DWORD NextStatusWait(uint64_t passStart, uint64_t now);

    // ---- reply parsers ----
    // The acknowledgement every family shares: ACK as the first character
    // answers the pending command; NAK does not.
    int ParseAcknowledgement(const char* line, int length) const;
    int ParseGeoComReply(char* line, int length);
    int ParseGsiReply(char* line, int length);
    int ParseGsi8Reply(char* line, int length);
    int ParseDistoReply(char* line, int length);
    int ParseImpulseReply(char* line, int length);
    int ParseSrxReply(char* line, int length);
    int ParseSetReply(char* line, int length);
    int ParseAngleStream(char* line, int length);
    int ParseFoifReply(char* line, int length);
    int ParseGeodimeterReply(char* line, int length);
    int Parse5600RobotReply(char* line, int length);
    int Parse5600Reply(char* line, int length);
    int ParsePentaxReply(char* line, int length);
    int ParseTopconRoboticReply(char* line, int length, int port);
    int ParseTopconReply(char* line, int length);
    int ParseSouthReply(char* line, int length);
    int ParseNikonReply(char* line, int length);
    int ParseEltaReply(char* line, int length);

    // ---- reply text utilities ----
    // Texts of 2000 characters or more are refused as a missing field.
    static int CountFields(const char* text, char separator);
    // `out` holds at least 2000 bytes.
    static int GetField(const char* text, char separator, int n, char* out);
    static int GetFieldDouble(const char* text, char separator, int n, double* out);
    static int GetFieldInt(const char* text, char separator, int n, int* out);
    static int GetSubstring(const char* text, int start, int end, char* out);
    static int GetSubstringDouble(const char* text, int start, int end, double* out);
    // Gives a GeoCOM request ("%R1Q,<rpc>,<id>:...") the transaction id
    // `transaction` in place (`capacity` bytes); false, unchanged, for a
    // text that is no such request or would not fit.
    static bool StampTransaction(char* request, size_t capacity, int transaction);
    // The control bytes a reply line of the model's family may hold beside
    // printable ASCII, CR, LF and the model's terminators: any other byte
    // marks the line damaged (see CGPSSerial::SetLineControls).
    static const char* LineControls(uint32_t code);
    // Appends the XOR of all characters as three decimal digits and ETX;
    // `text` must have room for four more bytes.
    static void AppendBcc(char* text);

    // ---- settings menus ----
    // The profile editor the instrument selection opens: the four profile
    // pages, until the menu is left.
    void EditProfile();
    // The menu behind the tool bar's settings button: what the connected
    // model can do, the settings pages and disconnecting.
    void ShowSettingsMenu();
    // The information lines joined by CR LF, each value moved right so that
    // the first colons of all lines stand in one column.
    static CString JoinInstrumentInfo(const CString texts[5]);

    // ---- profiles ----
    // SaveProfiles writes into the settings file the settings writer has
    // open; that writer opens it private (cogo_ini_open_write(1)), since the
    // profiles hold Bluetooth PINs.
    void ResetProfileDefaults();
    // The profiles of the shared settings file; entries the program cannot
    // use keep a fresh profile's values and are named in `check`, which the
    // caller shows (the settings load shows one message for the file).
    void LoadProfiles(CSettingsFileCheck& check);
    void SaveProfiles();
    void ReadProfile(T2Profile* profile, const char* section, CSettingsFileCheck& check);
    void AddProfile(const CString& name);
    int SelectProfile(int index);
    void StoreCurrentProfile();
    void DeleteProfile(int index);
    void FreeProfiles();
    int FillProfileCombo(CValueCombo* combo);
    CString GetProfileName() const { return CString(m_currentProfile.Profile); }
    T2Profile& GetCurrentProfile() { return m_currentProfile; }
    int GetCurrentProfileIndex() const { return m_currentProfileIndex; }
    int GetProfileCount() const { return static_cast<int>(m_profiles.size()); }
    const T2Profile* GetProfile(int index) const;

private:
    int m_defaultCorrections = 0;
    int m_obsToolbarShown = 0;
    double m_testSeconds = -1.0;
    friend void T2ReaderThread(CT2Instrument* instrument);
    friend void T2StatusThread(CT2Instrument* instrument);
    void ReaderLoop();
    void StatusLoop();
    // `attempts` tries (at least one) of a command on `port`. A command the
    // transfer repeats while it waits (a search, a distance) is given one
    // try here rather than the model's retries being changed: the status
    // thread reads the model meanwhile.
    int SendOn(int port, int attempts, const char* text, int length, char separator, int timeout,
        int cancellable, int* cancelled, const CString& caption, const CString& message, int send);
    int SendSlot(const T2Command& command, int timeout, int port);
    bool IsStatusThread() const;
    // The thread of the main window (or of the application).
    static bool IsUserInterfaceThread();
    // Takes the send mutex for a command of the user's within `timeoutMs`;
    // waiting while the status thread ends the transfer it has in hand
    // does not count against the time. The caller unlocks it.
    bool LockPortForUser(DWORD timeoutMs);
    int RunCommTest(const T2TestCommand& test, int port);
    // Trust of the line after a wait ran out (see m_doubtKinds). A part that
    // asks for a reading: a part of the angle, distance or measure-all
    // command.
    bool IsReadingPart(const char* part) const;
    // The wait for `part` (a reading's) on `port` ran out: its answer may
    // still come.
    void DoubtLine(int port, const char* part);
    // Whether `part`'s kind is in doubt on `port`: a wait for it ran out
    // and no answer of its kind was confirmed since.
    bool IsLineInDoubt(int port, const char* part);
    // A new connection: no doubt is left.
    void ClearLineDoubt();
    // After the answer to `part`, whose kind is in doubt: waits until the
    // line has been quiet for the instrument's time-out since the last line
    // it read (a later answer of the kind is the request's own and is
    // stored over the late one), then ends the doubt of the kind. False
    // when it does not go quiet within `limitMs` and the quiet after it,
    // the port died, or `cancelled` (asked at least every tenth of a
    // second: the crew's window and its Cancel) answers true.
    bool AwaitQuietAfterAnswer(
        int port, const char* part, uint64_t limitMs, const std::function<bool()>& cancelled);
    // True once `port` has been quiet for the instrument's time-out since
    // the last line read; false when it was not within `limitMs` and that
    // quiet, the port died, or the wait was cancelled.
    bool AwaitQuiet(int port, uint64_t limitMs, const std::function<bool()>& cancelled);
    void PostRefresh();
    void CloseHandles();

    int m_modelIndex = 0;
    std::unique_ptr<CGPSSerial> m_instrumentPort;
    std::unique_ptr<CGPSSerial> m_rcPort;
    double m_horzAngle = -99999999.0, m_vertAngle = -99999999.0, m_slopeDist = -99999999.0;
    // The tracked copy, written only under "MutexForTrackData".
    double m_trackHorzAngle = -99999999.0, m_trackVertAngle = -99999999.0, m_trackSlopeDist = -99999999.0;
    int m_trackUpdated = 0;
    cogo_point_rec m_trackedPoint {};
    // Written by the reader thread, read on the user-interface thread.
    std::atomic<double> m_tiltLength { -99999999.0 }, m_tiltCross { -99999999.0 };
    CString m_infoModel, m_infoSerial, m_infoVersion, m_infoVersion2, m_infoBattery;
    // Set by the reply parsers on the reader thread, also from replies that
    // no command waits for, while a measurement resets and reads it.
    std::atomic<int> m_measureStatus { 1 };
    CWnd* m_levelDialog = nullptr;
    std::unique_ptr<SyncThread> m_readerThread;
    std::unique_ptr<SyncEvent> m_readerStop;
    DWORD m_readerThreadId = 0;
    std::unique_ptr<SyncThread> m_statusThread;
    std::unique_ptr<SyncEvent> m_statusStop;
    std::atomic<int> m_statusPaused { 0 };
    // The user's commands come first: while any other thread is in a send
    // (waiting for the port or between its attempts) the status thread
    // sends nothing, and while the status thread holds the port a sender
    // waiting for it spends no attempt (the poll gives the port up after
    // the one transfer it has in hand).
    std::atomic<DWORD> m_statusThreadId { 0 };
    std::atomic<int> m_statusPasses { 0 };
    std::atomic<int> m_foregroundSends { 0 };
    std::atomic<bool> m_statusHoldsPort { false };
    T2Model m_model {};
    std::unique_ptr<SyncEvent> m_responseEvent;
    std::shared_ptr<NamedMutex> m_sendMutex;
    // The command part being sent: written by the sending thread, read by
    // the reader thread's reply parsers. The reader holds the lock for the
    // whole of one reply's parse, the sender while it changes the text.
    char m_lastCommand[2000] = "";
    mutable std::recursive_mutex m_lastCommandLock;
    std::shared_ptr<NamedMutex> m_trackMutex;
    unsigned m_lastTrackTick = 0;
    std::atomic<int> m_connected { 0 };
    std::atomic<int> m_lockState { 0 };
    int m_defaultMeasureKind = 1;
    int m_lockRequested = 0;
    // Set on the user-interface thread, read by the status and reader threads.
    std::atomic<int> m_trackingOn { 0 };
    std::atomic<int> m_trackDisplay { 0 };
    int m_laserPointerOn = 0, m_guideLightOn = 0, m_atrEnabled = 0;
    std::atomic<int> m_levelMode { 0 };
    int m_lastError = 1;
    // Set on the user-interface thread, read by the status thread.
    std::atomic<double> m_joystickHorz { 0.0 }, m_joystickVert { 0.0 };
    std::unique_ptr<CProgressWindow> m_waitWindow;
    // Set by the interface thread, read by the status thread's sends.
    std::atomic<int> m_showWaitWindows { 1 };
    std::atomic<T2WaitEnd> m_waitEnd { T2WaitEnd::Answered };
    int m_mapAutoCenter = 0;
    int m_searching = 0, m_turning = 0;
    uint64_t m_searchStartTick = 0;
    CString m_edmModeName;
    double m_sameAngleTest = -1.0, m_prevVertAngle = -99999999.0;
    int m_connectState = 0;
    // The reader thread saw the link go silent (kept until the next
    // connection).
    bool m_wentInactive = false;
    // Set when the instrument port reported COM_DEAD (a pulled cable, a
    // device switched off): every wait ends at once and nothing more is
    // sent until the next Connect.
    std::atomic<bool> m_portDead { false };
    // The same for the remote control's own port: only its waits end and
    // only its sends stop; the instrument goes on measuring.
    std::atomic<bool> m_rcPortDead { false };
    // The port whose reply the sender awaits now (0 instrument, 1 RC).
    std::atomic<int> m_waitPort { 0 };
    // When the reader thread last read a line of each port (0 instrument,
    // 1 RC), on the sync clock.
    std::atomic<uint64_t> m_lastHeard[2] { 0, 0 };
    // The doubt a wait for a reading that ran out leaves on a port: its
    // answer may still come and, in the families whose replies do not say
    // what they answer, would read as the next reading's of its kind. The
    // kinds are the command parts as the model table has them.
    std::vector<std::string> m_doubtKinds[2];
    std::atomic<int> m_awaitingQuiet { 0 };
    std::mutex m_doubtLock;
    // Alternates the resends of search and turn commands across parts.
    bool m_resendNow = true;
    // Computed on the user-interface thread and the status thread alike.
    cogo_point_rec m_lastObservedPoint {};
    mutable std::mutex m_lastObservedLock;
    T2Profile m_currentProfile {};
    std::vector<std::unique_ptr<T2Profile>> m_profiles;
    int m_currentProfileIndex = 0;

    HWND m_distanceListener = nullptr;
    // Guards the laser reading, which the reader thread writes.
    mutable std::mutex m_laserLock;
    T2LaserReading m_laserReading;
    double m_heights[4] = { 0.0, 0.0, 0.0, 0.0 };
    int m_offsetKind = 1;
    int m_curvatureRefraction = 0;

    // Reply helpers shared by the families.
    void StoreTrackedCopy(int setUpdated);
    void StoreTrackedTriple(double horizontal, double zenith, double slope, int setUpdated);
    void StoreTrackedAngles(double horizontal, double zenith);
    void StoreTrackedSlope(double slope);
    double ProjectToMetres(double value) const;
    double MetresToProject(double value) const;
    bool PendingIs(const char* exact) const;
    bool PendingStarts(const char* prefix) const;
    void RemoveGuideLight();
    void RemoveLaserPointer();
    void RemoveAtr();
    static void SetCommandText(T2Command& command, const char* text);
    int ParseTopconAngles(const char* line, int zenithStart, int horizontalSign, int secondsDigits, double* zenith,
        double* horizontal) const;
    // The parse result for angles ParseTopconAngles did not read: an
    // unknown unit letter is an angle error (the wait runs on as for a
    // robotic frame), a damaged reply is only ignored.
    int RefusedAngles(int read);
    bool IsGeoComModel() const { return m_model.code == 0x10001 || m_model.code == 0x10010; }
    // The next GeoCOM transaction id: 1 to 32767 in turn.
    int NextTransaction();
    int SendPlain(const char* text, int timeout, int cancellable, const CString& caption, const CString& message,
        int* cancelled = nullptr);
    int SendFinal(const char* text, int timeout, const CString& caption);
    int PrepareRcSearch(int mode, char* prepare, char* search);
    int SendAndWaitRepeat(const char* text, int timeout, int cancellable, int* cancelled, const CString& caption);
    void MapClearNavigationArrow();
    void SwitchSrxSuffix(int on);
    int RobotHandshake();

    std::atomic<int> m_transaction { 0 };
    // Per-family states of the reply parsers, kept for the whole run.
    int m_srxDistanceUnit = 1;
    CString m_srxBattery;
    int m_foifNotLevel = 0;
    int m_gsiEdmRefused = 0;
    int m_rcLockFlag = 0;
    uint64_t m_rcSearchTick = 0;
    int m_nikonDistanceUnit = 0;
    int m_robotLevel = 1;
    int m_laserPlummet = 0;
    int m_tiltOk = 1;
    T2FoifParameters m_foif;
    CString m_robotHandshake;
    int m_targetHeightMode = 1;
    // Written by the status thread, read on the user-interface thread.
    std::atomic<double> m_trackSpeed { 0.0 }, m_trackDirection { 0.0 };
    uint64_t m_trackTick = 0;
    cogo_obs_rec m_trackReference { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
    bool m_haveTrackReference = false;
    std::atomic<int> m_measureBusy { 0 };
    // Made on first use of its menu entry and kept until the object goes.
    std::unique_ptr<CT2CfgMiscDlg> m_miscSettingsDialog;
    // Held by the status thread for the whole of each pass.
    std::mutex m_statusPassLock;
};
