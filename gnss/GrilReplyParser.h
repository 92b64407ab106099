// The reply parser of receivers that speak the GRIL text command language
// (Javad and Topcon): every reply line echoes the identifier written between
// percent signs in front of the command ("%ack%", "%req%", "%req-off%" ...),
// and positions, baselines, covariances, links, satellites, status, files,
// radio settings and modem states come back as single messages that the
// parser reads into the driver's working record.
//
// The driver owns one parser and lends it the few things of the driver base
// the parser needs through GrilHost.
#pragma once

#include "gnss/NmeaSkyList.h"
#include "platform/base/CString.h"

#include <cstddef>
#include <string>
#include <string_view>

class CGnssData;
class NmeaFieldSplit;
struct CGnssTime;
struct RadioRecord;

// What the GRIL parser and the shared GRIL commands need of their driver.
class GrilHost {
public:
    virtual ~GrilHost() = default;
    // A command line ("\n\r" is appended) with its reply wait in seconds (-1
    // the default, 0 none), attempts one second apart; 0 answered.
    virtual int GrilSend(const char* text, int wait, int attempts) = 0;
    virtual CGnssData& GrilWorking() = 0;
    virtual void GrilSetReplyState(int state) = 0;
    // Publishes the working record and marks the command answered; with
    // `postNotice` 1 the controller is told of the new position.
    virtual void GrilPublish(int postNotice) = 0;
    // True when the command waiting for its reply is exactly `command`.
    virtual bool GrilPendingIs(const char* command) = 0;
    // Metres from the mark to the antenna's L1 phase centre.
    virtual double GrilAntennaHeight() = 0;
    // The radio record the internal UHF modem's settings are read into.
    virtual RadioRecord* GrilRadioRecord() { return nullptr; }
    // A navigation position's solution type was read.
    virtual void GrilSolutionType(int /*type*/) { }
    // A step of the running job for the wait dialog.
    virtual void GrilShowStep(const char* /*text*/) { }
};

// The three poll commands: baseline, position covariance, navigation
// position. They carry their own line end.
extern const char kGrilPollBaseline[];
extern const char kGrilPollCovariance[];
extern const char kGrilPollPosition[];
// The satellite query's two commands (the GSA sentences, then the GSV),
// sent with the line end every command gets.
extern const char kGrilQueryGsa[];
extern const char kGrilQueryGsv[];

class GrilReplyParser {
public:
    // Topcon receivers: no RTCM 3 link letter, no reference identifier, a
    // failed solution with DOPs 99.0, the clock's time of day for a short
    // time field, and no radio, modem, network client or sourcetable replies.
    explicit GrilReplyParser(bool topcon)
        : Topcon(topcon)
    {
    }

    // One line as the port delivers it (line ends removed); 1 when it
    // completed a reply.
    int Parse(const char* message, int length, GrilHost& host);

    // "N51d30m00.5s" and the like: hemisphere letter, degrees, minutes and
    // seconds each followed by a unit letter or sign; 0 when any is missing.
    static double ParseDegrees(const CString& text);
    static double ParseDegrees(const char* text, size_t size);
    // Today's date (or day, month, two-digit year of `date`) with the hour,
    // minute and second of `time`.
    static void ParseTime(CGnssTime& destination, const char* time, const char* date, bool topcon);
    static void ParseTime(CGnssTime& destination, std::string_view time, std::string_view date, bool topcon);

    std::string ReplyBuffer; // first lines of a reply split over several
    int GlonassOption = 0; // 1 once the option list showed GLONASS

private:
    void NavigationPosition(const std::string& line, GrilHost& host);
    void Baseline(const NmeaFieldSplit& fields, GrilHost& host);
    void Covariance(const NmeaFieldSplit& fields, GrilHost& host);
    void DataLink(const std::string& line, GrilHost& host);
    int Power(const char* line, size_t length, GrilHost& host);
    int Receiver(const char* line, GrilHost& host);
    int Options(const char* line);
    void ReferencePosition(const char* line, GrilHost& host);
    int Memory(const char* line, GrilHost& host);
    int FileList(const char* line, GrilHost& host);
    int CurrentFile(const char* line, GrilHost& host);
    int RadioSettings(const char* line, GrilHost& host);
    void StateReply(const char* line, bool modem, GrilHost& host);
    void Errors(const char* line, GrilHost& host);
    int SourceTable(const char* original, GrilHost& host);

    bool Topcon;
    std::string Line; // the line being parsed
    std::string Pairs; // the same with "=" read as ","
    std::string LinkText; // a link line with "@" read as ","
    NmeaSkyList SkyList; // the satellites of the GSA and GSV replies
};
