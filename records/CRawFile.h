// The project's raw observation file: the surveyor's legal record of every
// setup, observation, stored, adjusted or deleted point, GNSS epoch,
// localization and note, appended one text record at a time as it happens.
// The project's points can be rebuilt from it (processing), and it is the
// source of the SDR33 export and of the cut sheet report.
//
// The application holds exactly one CRawFile (CKestrelwickApp::GetRawFile).
//
// Forms on disk:
// - plain (".raw"): one record per line, lines ending in CR LF;
// - enciphered (".rae"): per record a 16-bit little-endian length L and L
//   bytes of Blowfish blocks in electronic code book mode; the text is
//   padded with '~' to a multiple of 8 bytes, or, when its length already
//   is one, followed by a zero byte and seven zero filler bytes. The key
//   is the setting "RawFileKey" of section SETTINGS of the shared settings
//   file, which the application hands to SetCipherKey at start; its
//   default is the key every enciphered raw file has been written with.
//
// Durability: every record is appended and synced to the disk before its
// writer returns. A record that cannot be written is reported (a message
// once, until a record is written again) and its writer returns 0; a
// failed append leaves no partial record behind.
//
// Threads: records are written from the user-interface thread and from the
// GNSS controller thread. One lock serialises every write and every
// operation that changes or reads the object's state; a writer that writes
// several records holds it for all of them, so its records stay together.
//
// Units: heights, distances and coordinates handed to the writers are in
// the project's length unit, angles in decimal degrees, unless a writer
// says otherwise.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "platform/base/Collections.h"
#include "records/CRawFileReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CBlowfish;
class CCgPoint;
class CPointDatabase;
struct cogo_job_rec;
struct LTControlPair;

// The epoch values of a GNSS shot: time as an HHMMSS.ssss number, latitude
// and longitude in decimal degrees, height and the standard deviations
// (north, east, vertical) in the project's length unit, HDOP, VDOP and the
// raw solution code (the GM field).
struct RawGnssEpoch {
    double time;
    double latitude;
    double longitude;
    double height;
    double sdNorth;
    double sdEast;
    double sdVertical;
    double hdop;
    double vdop;
    int solutionCode;
};

// The vector from the reference station (project length unit), the six
// distinct terms of its covariance matrix (XX, XY, XZ, YY, YZ, ZZ) and the
// satellites used.
struct RawGnssVector {
    double dx;
    double dy;
    double dz;
    double covariance[6];
    int satellites;
};

// An offset from the measured position to the point: azimuth and zenith
// angle (decimal degrees), slope distance, height of the measuring device
// and of the target.
struct RawGnssOffset {
    double azimuth;
    double zenithAngle;
    double slopeDistance;
    double deviceHeight;
    double targetHeight;
};

// What the GPS measurement dialog hands to WriteGnssMeasurement. Positions
// in decimal degrees; the height, standard deviations and vector components
// in metres; antenna heights and the offset as they are written.
struct RawGnssSummary {
    cogo_point_rec point;
    double reducedAntennaHeight;
    double measuredAntennaHeight;
    double epochTime; // HHMMSS
    // The measurement block.
    int epochCount;
    double latitude;
    double longitude;
    double height;
    double sdNorth;
    double sdEast;
    double sdVertical;
    double dx;
    double dy;
    double dz;
    double covariance[3][3];
    double hdop;
    double vdop;
    int satellites;
    int solutionType; // one solution type bit
    CString referenceId;
    double referenceLatitude;
    double referenceLongitude;
    double referenceHeight;
    CString referenceFormat;
    // Statistics.
    int realTimeStatistics;
    int postProcessStatistics;
    double postProcessTime; // milliseconds
    int postProcessSatellites;
    CString postProcessFile;
    RawGnssOffset offset;
    int stake;
};

// What a reader saw of the whole file: its length in bytes and a checksum
// (64-bit FNV-1a) of those bytes; size -1 when there was no file.
struct RawFileSnapshot {
    int64_t size = -1;
    uint64_t checksum = 0;
};

// A record near the end of the raw file that stores a point (SP, OC, GS,
// GK, AP, and the shots SS, TR, OB and SK that store the point they observe)
// or deletes one (DP): where it starts and the point's ID.
struct RawPointRecord {
    int64_t position = 0;
    // Where the next record starts.
    int64_t end = 0;
    bool deletes = false;
    CString id;
};

class CRawFile {
public:
    // Process modes.
    enum {
        kModeScan = 1,
        kModeRecompute = 2,
        kModeRecomputeUpdate = 3,
        kModeGnssPositions = 4,
        kModeEditorLoad = 5,
        kModeCutSheet = 6,
        kModeSdr33 = 7,
    };
    // The key of every enciphered raw file unless the setting says another.
    static const char* const kDefaultCipherKey;

    CRawFile();
    virtual ~CRawFile();
    CRawFile(const CRawFile&) = delete;
    CRawFile& operator=(const CRawFile&) = delete;

    // --- The file (raw file) ----------------------------------------------

    // Puts the switches and remembered values back to their start values;
    // the path, the enciphered flag, the cipher and the time stamp option
    // stay. Does not close an open file.
    void Reset();
    // Opens the raw file: append 1 keeps its content (a missing file is
    // made), anything else starts it anew. True at once when it is open
    // already; false without a path or when it cannot be opened.
    BOOL Open(int append);
    // Whether the file is held open now: only while a writer or processing
    // works on it (each append opens and closes it).
    BOOL IsOpen() const;
    // Whether a record written now reaches a project's raw file: a project
    // is open (its file named), or one is opening and the record waits for
    // its file. Writers of records nobody asked for (an instrument's notes)
    // write only then, so that no failure is reported for a project that
    // is not there.
    bool TakesRecords() const;
    void Close();
    // The project is closed: the file is closed and its path forgotten, so
    // that no record reaches it until the next project's file is opened (a
    // writer then fails as without a project: 0 and the message).
    void ForgetFile();
    // The next record read is the first.
    void Rewind();
    const CString& GetPath() const { return m_path; }

    // A text longer than a record (1023 characters) cut to 1020 characters
    // and "..." so that the cut shows; a shorter one as it is.
    static CString FitToRecord(const CString& text);
    // Formats one record (printf) and appends it; 1 when it is on the disk.
    // A text longer than a record is cut as FitToRecord cuts it.
    int WriteRecord(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // A batch: the records written from BeginBatch to the matching EndBatch
    // (batches nest) are kept and appended together with one sync at its
    // end, or whenever a batch has grown past some megabytes; a writer
    // inside a batch returns 1 for a record kept. For work that writes a
    // record per item of a long run (an import): a sync per record costs
    // far more than the record. EndBatch returns 1 when everything kept is
    // on the disk. Close ends an open batch.
    void BeginBatch();
    int EndBatch();
    // Ends the batch as EndBatch does, but the outermost one's records kept
    // so far are dropped unwritten (what they belonged to was refused).
    void DropBatch();
    // The records `records` writes, as one batch (one append: the file
    // holds all of them or none). With `quiet` the raw file does not report
    // a failure itself: the caller says what the refusal cost (a change not
    // made, a store put back), using DescribeWriteFailure. 1 when on the
    // disk.
    int WriteTogether(const std::function<void(CRawFile*)>& records, bool quiet);

    // Reads the next record and hands it on: to the raw file editor, the
    // SDR33 export or InterpretRecord with `job`. `position` gets where the
    // record starts. 1 when a record was read, 0 at the end of the file or
    // on a read error.
    int ReadRecord(cogo_job_rec* job, int64_t* position = nullptr);

    // The note record "--" and the text; 1 when written.
    int WriteNoteText(const char* text);
    // A sentence added to the next write-failure message (what the failed
    // records belonged to, e.g. the point just stored); empty for none.
    void SetWriteFailureNote(const CString& note);
    // While held, a failed write is not reported by the raw file itself:
    // the writer says in its own message what the failure cost (a store
    // put back), every time, also within a run of failures.
    void HoldFailureMessage(bool hold);
    // Why the last write that failed failed ("No space left on device").
    CString GetWriteFailureReason() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_writeFailureReason;
    }
    // What the last failed write cost, for a writer's own message: "the raw
    // file <path> could not be written", with ": " and the reason when known.
    CString DescribeWriteFailure() const;
    int WriteNote(const CString& text);

    // Closes the file, copies it to the first free backup name
    // ("survey_bak1.raw", "survey_bak2.raw", ...) and writes it anew from
    // `lines` (or the raw file editor's lines) in the file's own form.
    // 0 when the backup could not be made (the file is then untouched).
    //
    // With `expected`, the rewrite happens only while the file still is
    // exactly what `expected` describes: records written meanwhile (by
    // measurement or the GNSS thread) must not be lost to a stale copy.
    // Otherwise nothing is touched and kRewriteStale is returned. The check
    // and the rewrite hold the lock, so no record slips in between.
    // `written`, when given, gets the snapshot of the new file.
    enum { kRewriteStale = -1 };
    int RewriteWithBackup(const CStringArray* lines = nullptr, const RawFileSnapshot* expected = nullptr,
        RawFileSnapshot* written = nullptr);

    // How the file stands now against a snapshot taken earlier.
    enum { kFileUnchanged = 0, kFileGrown = 1, kFileChanged = 2 };
    int CompareWithSnapshot(const RawFileSnapshot& snapshot);
    // The file as the last editor load (Process in mode 5) read it, taken
    // under the lock at the end of the reading.
    RawFileSnapshot GetEditorLoadSnapshot() const;
    // The backup name of a path for the number.
    static CString MakeBackupName(const CString& path, int number);

    // At project open: close, reset, take the path, open (a missing file is
    // made) and process in `mode` (1 scan, 2 recompute, 3 recompute and
    // update). False, with an empty path, when the file cannot be opened.
    BOOL OpenAndProcess(const CString& path, int mode);

    // A project is opening (or being made): until its raw file is open, a
    // record written (the job information changed in the project review)
    // is kept, not written to the file named before nor reported as a
    // failure; its writer returns 1. EndProjectOpen(true), once the
    // project's file is open, appends the kept records to it after what it
    // holds (1 when they are on the disk); EndProjectOpen(false), for an
    // open that failed, forgets them.
    void BeginProjectOpen();
    int EndProjectOpen(bool opened);

    // A JB date-and-time record before every stored point and epoch.
    void SetTimeStamp(int on);
    int GetTimeStamp() const;
    // EP records with separate north and east standard deviations.
    void SetFullEpochRecords(int on);
    int GetFullEpochRecords() const;
    // The project's raw file is the enciphered form.
    void SetEncrypted(int on);
    int GetEncrypted() const;
    // The key of the enciphered form (1 to 56 bytes; an empty key keeps the
    // default). Takes effect for the next file opened.
    void SetCipherKey(const CString& key);
    CString GetCipherKey() const;

    // --- Writers (raw record catalogue) -----------------------------------
    // Each returns 1 when every record it wrote is on the disk, else 0.

    // Angle text of an angle in decimal degrees: packed DDD.MMSSsss in degree
    // projects (precision -1 means 3 decimals of seconds), "%.7f" gons,
    // "%.8f" radians, empty for other units: each keeps a replayed sight of
    // 10 km within 0.1 mm. An unset angle is the no-value mark with the same
    // decimals ("-99999999.0000000" in degrees).
    static CString FormatAngleText(double angle, int precision);
    // Empties a description equal to the text of "No Desc".
    static void ClearNoDescription(cogo_point_rec* point);

    int WriteJobRecord(int header);
    int WriteModeRecord(
        int directionType, int distanceUnit, int angleUnit, double scaleFactor, int earthCurvature);
    int WriteSetupRecords();
    int WriteOccupyBacksight(const cogo_point_rec* occupied, const cogo_point_rec* backsight,
        double backsightAzimuth, double circleReading, double zenithAngle, double slopeDistance,
        double targetHeight, int noObservation);
    int WriteInstrumentHeights(double instrumentHeight, double rodHeight, int force);
    int WriteStorePoint(const cogo_point_rec* point);
    int WriteStorePointFromCgPoint(const CCgPoint* point);
    int WriteAdjustedPoint(const cogo_point_rec* point);
    // Survey point types (pntSurv) that processing protects.
    static constexpr int kPointSurveyControl = 2;
    static constexpr int kPointSurveySideShot = 3;
    // A stored point changed by the crew, as it stands after the change:
    // the record that processing replays over the point, giving it back
    // with its role and survey type.
    int WriteEditedPoint(const CCgPoint* point);
    // The record of a point just stored from `record`: a plain store
    // record, or, when the store replaced a point of that ID (`replaced`),
    // the edit record of the point as it now stands, since processing lets
    // a plain store record replace neither an observed nor a control point.
    int WriteStoredPoint(const cogo_point_rec* record, int replaced);
    int WriteDeletePoint(const char* pointId);
    int WriteResectionShot(const char* pointId, const cogo_obs_rec* observation);
    int WriteSideShot(
        const cogo_point_rec* occupied, const cogo_point_rec* foresight, const cogo_obs_rec* observation);
    // The readings of a multi-set point: RB to the backsight ("0" without
    // its record), RF to the stored point.
    int WriteBacksightReading(
        const cogo_point_rec* occupied, const cogo_point_rec* backsight, const cogo_obs_rec* observation);
    int WriteForesightReading(
        const cogo_point_rec* occupied, const cogo_point_rec* foresight, const cogo_obs_rec* observation);
    int WriteTraverseShot(const cogo_point_rec* occupied, const cogo_point_rec* foresight,
        const cogo_obs_rec* observation, int withHeights);
    int WriteAzimuthShot(
        const cogo_point_rec* occupied, const cogo_point_rec* foresight, const cogo_obs_rec* observation);
    int WriteSetBacksightShot(
        const cogo_point_rec* occupied, const cogo_point_rec* backsight, const cogo_obs_rec* observation);
    int WriteSetForesightShot(
        const cogo_point_rec* occupied, const cogo_point_rec* foresight, const cogo_obs_rec* observation);
    int WriteRemoteElevation(
        const cogo_point_rec* occupied, const cogo_obs_rec* observation, double elevation);
    int WriteStakeShot(
        const cogo_point_rec* occupied, const cogo_point_rec* staked, const cogo_obs_rec* observation);
    int WriteGnssStakeShot(const cogo_point_rec* point);
    int WriteStakeRecords(const cogo_job_rec* job);
    int WriteOffsetShot(const cogo_obs_rec* observation);
    int WriteVerticalAngleOffset(double zenithAngle);
    int WriteRightAngleOffset(double horizontalAngle);
    int WriteHorizontalDistanceOffset(double distance);
    int WriteLeftRightOffset(double offset);
    int WriteElevationOffset(double offset);
    int WriteCutFill(const cogo_job_rec* job, int lineForm);
    int WriteDesignPoint(const cogo_point_rec* design);
    int WriteStakeDelta(const cogo_point_rec* design, const cogo_point_rec* asBuilt);
    int WriteSlopeStake(const cogo_job_rec* job);
    int WriteSlopeStakeOffset(const cogo_job_rec* job);
    int WriteStationElevation(const cogo_job_rec* job);
    int WriteGnssShot(const cogo_point_rec* point, double reducedAntennaHeight, double measuredAntennaHeight,
        const RawGnssEpoch& epoch, const RawGnssVector& vector, const RawGnssOffset& offset, int stake);
    int WriteGnssMeasurement(RawGnssSummary summary);
    int WriteBasePosition(const cogo_point_rec* point, double reducedAntennaHeight,
        double measuredAntennaHeight, double latitude, double longitude, double height);
    int WriteAntennaRecord(double reducedHeight, double measuredHeight, int rover);
    int WriteEpoch(const RawGnssEpoch& epoch);
    int WriteGnssVector(
        const char* pointId, const char* description, const RawGnssEpoch& epoch, const RawGnssVector& vector);
    int WriteCovariance(const RawGnssVector& vector);
    int WriteGnssOffset(const char* pointId, const RawGnssOffset& offset);
    int WriteGnssStorePoint(const cogo_point_rec* point);
    int WriteBasePoint(const char* pointId, double latitude, double longitude, double height);
    int WriteCoordinateSystem(CString group, CString zone);
    int WriteHorizontalTransform(const cogo_job_rec* job);
    int WriteVerticalTransform(const cogo_job_rec* job, const CString& verticalSystem);
    int WriteLocalizationPair(const LTControlPair* pair);
    int WriteLocalizationPoint(const LTControlPair* pair);
    int WritePrismConstantNote();
    int WriteAllPoints();

    // --- Processing --------------------------------------------------------

    // Reads the raw file from its first record to its last and acts on each
    // (modes above; `outputPath` for modes 6 and 7, `option` the cut sheet
    // format in mode 6). 1 when the raw file (and the output) could be
    // used. Records that cannot be used are skipped, counted and reported.
    // The cut sheet and the SDR33 export only read: the stake the crew is
    // on, the station setup, the localization and the next point ID stay.
    int Process(int mode, const CString& outputPath, int option);
    // Records whose points only processing brings into the point table (an
    // adjustment's, a traverse balance's), then that processing
    // (kModeRecomputeUpdate, `option` as for Process): one action. The
    // table is marked as being processed before the first record, so that
    // a program ended anywhere between the records and the end of the
    // processing has the next open process the raw file again. `record`
    // returns 1 when its records are written; otherwise the mark is taken
    // off, nothing is processed, and its result is returned.
    int RecordThenProcess(const std::function<int(CRawFile*)>& record, int option);
    // Acts on one record (its line end is removed in place); with `job`
    // null only checks it. 1 when every field its type needs was read.
    // The check changes nothing outside the call: the station setup, the
    // remembered heights, GNSS values and last point ID, the instrument,
    // units, systems and localization stay as the records read so far left
    // them (the editor checks old records while the crew works on).
    int InterpretRecord(char* record, cogo_job_rec* job);

    // Field n of a record (0 the type), by the rules of the record form:
    // with stripKey 1 the two-character key is removed and, when `key` is
    // given, must match. The record's line end is removed in place.
    // A point ID as a record's field carries it whole: quoted when it holds
    // a comma, begins or ends with a blank or begins with a quote.
    static std::string RecordIdText(std::string_view id);
    static int GetField(char* record, int position, const char* key, CString& destination, int stripKey);
    static int GetDoubleField(char* record, int position, const char* key, double& destination, int stripKey);
    static int GetIntField(char* record, int position, const char* key, int& destination, int stripKey);
    // An angle value of a record in decimal degrees (by the project's angle
    // unit: packed DDD.MMSS, gons or radians); the no-value mark stays as
    // it is.
    static double AngleToDegrees(double value);

    void StoreRecordPoint(cogo_point_rec* point, int observed, int adjusted, int role, int surveyType = -1);
    // The crew's edit of a stored point: the point as recorded, with the
    // role and survey type it had after the edit.
    void StoreEditedPoint(cogo_point_rec* point, int role, int surveyType);
    // False for a point the project's point table cannot hold whole, which
    // is noted to be named when processing ends.
    bool TableHoldsPoint(const cogo_point_rec& point, const CString& id);
    // Stores a point of a record in the project's point table; a store the
    // table refuses (a full disk) is noted, to be told once, with the
    // count and the reason, when processing ends.
    bool StoreInTable(cogo_point_rec* point, const CString& id, int role, int surveyType);
    void SetPointGnssData(const cogo_point_rec* point);
    int GetRecordPoints(const char* record, const char* backsightRecord, cogo_point_rec* backsight,
        double* backsightAzimuth, cogo_point_rec* occupied, cogo_point_rec* foresight,
        cogo_point_rec* traverseForesight);
    void SetNextPointId(CString lastPointId);

    // The records that store or delete a point among the last `window`
    // bytes of the file, in the file's order; `whole` tells whether the
    // window held the whole file. Nothing is interpreted.
    std::vector<RawPointRecord> ReadTailPointRecords(int64_t window, bool* whole);
    // Stores the points of the store records and shots from `position` to
    // the end of the file as a rebuild from the raw file stores them (the
    // GNSS positions, setups and heights among them included); nothing else
    // is interpreted again.
    // 1 when the file could be read.
    int ReplayStoresFrom(int64_t position);
    // Processes the whole file into `scratch`, as a project rebuilt from
    // its raw file alone stores its points, then reads it again for the
    // project's own points (as the project's open does), so that the setup
    // and the traverse the records leave refer to the project's points and
    // not to the scratch set's. 1 when the file could be read.
    int RebuildInto(CPointDatabase& scratch);

    // Whether processing since the last Reset (the project's open) gave the
    // project the units, scale factor and curvature switch of a mode record:
    // a new project made from an existing raw file then has the raw file's.
    bool GetModeRecordApplied() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_modeRecordApplied;
    }

    // What the last Process skipped: the count and a description of the
    // first (empty when nothing was skipped).
    int GetSkippedCount() const
    {
        return m_skippedCount;
    }
    const CString& GetSkippedReport() const
    {
        return m_skippedFirst;
    }

    // --- SDR33 export and cut sheet report -----------------------------------

    // One raw record to the SDR33 file (the heading records before the
    // first). Always 1.
    int ExportSdr33(char* record);
    // With null: the heading line of the report kind; with the settings
    // record: one row of its staking block.
    void WriteStakeReport(const cogo_job_rec* job);

private:
    int WriteSetReading(const char* code, const char* pointTag, const cogo_point_rec* occupied,
        const cogo_point_rec* target, const char* missingId, const cogo_obs_rec* observation);
    // A writer's hold on the lock; the outermost one shows a pending write
    // failure message after releasing it.
    class WriteScope {
    public:
        explicit WriteScope(CRawFile* file);
        ~WriteScope();
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;

    private:
        CRawFile* m_file;
    };

    int WriteText(std::string_view text);
    // Appends the batch kept so far; 1 when it is on the disk (or empty).
    int FlushBatch();
    // Appends encoded records (opening the file for them when it is
    // closed); 1 when they are on the disk.
    int WriteEncoded(std::string bytes);
    int AppendBytes(const std::string& bytes);
    void EncodeRecord(std::string_view text, std::string& out);
    CBlowfish* Cipher();
    void NoteWriteFailure();
    // Forgets the values the writers remember having written.
    void ForgetWrittenValues();
    void ShowWriteFailure();
    int WriteLs(double instrumentHeight, double rodHeight, int force);
    double InstrumentHeight() const;
    // With a role (0 or more) the record carries it and the survey type.
    int WritePointRecord(const char* type, const cogo_point_rec* point, int role = -1, int surveyType = 0);

    // ReadRecord with the lock held (processing holds it for its whole run).
    int ReadNext(cogo_job_rec* job, int64_t* position);
    // InterpretRecord of a record of known length, the lock held.
    int Interpret(char* record, size_t length, cogo_job_rec* job);
    void ApplyModeSwitches(int mode);
    void NoteSkipped(const char* reason);
    void NoteDamagedUnits();
    void GnssWorkingPosition();
    bool CreateOutput(const CString& path);
    bool FinishOutput();
    void ExportLine(const char* line);

    // The file.
    int m_fd = -1;
    CString m_path;
    CRawFileReader m_reader;
    char m_record[CRawFileReader::kBufferSize];
    mutable std::recursive_mutex m_mutex;
    int m_scopeDepth = 0;
    int m_batchDepth = 0;
    std::string m_batch;
    // A part of the open batch written out early (it grew large) did not
    // reach the disk: the batch's end reports it.
    bool m_batchFailed = false;
    bool m_writeFailed = false;
    // The project's file was opened: from then on a write never makes it
    // anew (a file gone from its path was deleted under the project).
    bool m_mustExist = false;
    // Why the last write failed, for the message.
    CString m_writeFailureReason;
    bool m_writeMessagePending = false;
    CString m_writeFailureNote;
    CString m_pendingFailureNote;
    bool m_holdFailureMessage = false;
    // A project's open keeps the records written until its file is open.
    bool m_projectOpening = false;
    std::vector<std::string> m_keptForOpen;

    // Switches (Reset).
    bool m_recompute = false;
    bool m_update = false;
    bool m_gnssPositions = false;
    bool m_editorLoad = false;
    bool m_report = false;
    bool m_sdrExport = false;
    bool m_sdrHeaderWritten = false;
    bool m_adjustedSeen = false;
    bool m_secondPass = false;
    bool m_processingError = false;
    bool m_modeRecordApplied = false;

    // Not touched by Reset.
    bool m_enciphered = false;
    std::unique_ptr<CBlowfish> m_cipher;
    std::string m_cipherKey;
    std::string m_cipherMadeWith;

    // Remembered values (Reset).
    double m_lastInstrumentHeight;
    double m_lastRodHeight;
    double m_lastAntennaHeight;
    double m_lastPrismConstant;
    int m_lastTargetMode;

    // GNSS values of processing (not touched by Reset).
    cogo_point_rec m_gnssPoint {};
    double m_gnssLatitude = 0.0;
    double m_gnssLongitude = 0.0;
    double m_gnssHeight = 0.0;
    double m_gnssSd[3] = { 0.0, 0.0, 0.0 };
    bool m_timeStamp = false;

    // Output of the export and the report (Reset).
    bool m_outputOpen = false;
    bool m_outputMade = false; // no file stood at the output's name before
    CString m_outputPath;
    std::string m_output;
    int m_reportKind = 1;
    bool m_fullEpochRecords = true;
    CString m_lastPointId;

    // The file as the last editor load read it.
    RawFileSnapshot m_editorSnapshot;
    RawFileSnapshot TakeSnapshot();

    // Skipped records of the running or last Process.
    int m_recordNumber = 0;
    int m_skippedCount = 0;
    int m_skippedDamaged = 0;
    // The record InterpretRecord read last was a note, empty or of a type of
    // the catalogue.
    bool m_lastRecordKnown = true;
    CString m_skippedFirst;
    // Points not stored as the point table cannot hold them: the count and
    // the first IDs.
    int m_notHeldCount = 0;
    CString m_notHeld;
    // IDs of the points the running Process removed by DP records. Their
    // figures follow once the records are all read: a later record may
    // store the ID again, and the figures then keep it.
    std::vector<CString> m_deletedIds;
    // Points the point table refused to write: the count, the first IDs and
    // the table's reason.
    int m_refusedCount = 0;
    CString m_refused;
    CString m_refusedReason;

    // The SDR33 export's own remembered values, apart from the heights and
    // GNSS values above: set at construction (the program keeps one raw
    // file object) and carried from one export to the next.
    double m_sdrInstrumentHeight;
    double m_sdrTargetHeight;
    double m_sdrSigma[3];
    int m_sdrQualityClass;
    int m_sdrGnssMode;
};
