/*
 * Drives a receiver through "$J" text commands and reads both its command replies and its
 * navigation sentences from one stream. ParseMessage checks each message and offers those holding
 * "$>" to ParseReply, which matches them with the last command sent; the rest go to ParseSentence.
 * Both fill Working, which is then published. Queries and link set-up stop the periodic output
 * first and start it again afterwards. ConfigureLink asks for the loaded applications before it
 * selects one, because their numbers are known only from the reply.
 */
#include "gnss/CHemisphereReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/sync/SyncClock.h"
#include "platform/sync/DevicePauses.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The texts of the "$RD1" bit error figure (field 6).
const char* LbandDataQuality(int errors)
{
    // Tested before the ranges, because 500 would otherwise count as poor data. The limits are
    // inclusive: 20 is excellent, 21 and 100 are good, 101 is poor.
    if (errors == 500)
        return "No Lock";
    if (errors <= 20)
        return "Excellent Data";
    if (errors <= 100)
        return "Good Data";
    return "Poor Data";
}

} // namespace

CHemisphereReceiver::CHemisphereReceiver(CGnssProfileStore* store)
    : CGnssReceiver(store)
{
}

CHemisphereReceiver::~CHemisphereReceiver()
{
    // Stopped here and not left to the base class, because once this destructor has finished, a
    // message could no longer reach this class's ParseMessage.
    StopMonitor();
}

int CHemisphereReceiver::Identify()
{
    if (Port != nullptr)
        Port->SetFramingMode(1);
    // Doubles as the probe: ParseReply accepts a bare "$>" for "$JOFF", SendCommand then gives 0,
    // and that becomes 1 here.
    return SendCommand("$JOFF", 5) == 0 ? 1 : 0;
}

int CHemisphereReceiver::Initialize()
{
    if (Port != nullptr) {
        Port->SetWriteDelay(0.0, 0);
        // The check is off while its time limit is changed and goes on again with the new one.
        Port->SetInactivityCheck(0);
        Port->SetInactivitySeconds(5);
        Port->SetInactivityCheck(1);
    }
    SetAntenna();
    ApplyElevationMask();
    SendCommand("$JNP,7");
    return 1;
}

int CHemisphereReceiver::ApplyElevationMask()
{
    if (ProfileStore == nullptr)
        return 1;
    const int mask = ActiveToleranceSet().SVMask;
    // A mask outside 0 to 60 is not sent and ElevationMask keeps its value, yet the result is 1
    // because callers get no failure from this method.
    if (mask < 0 || mask > 60)
        return 1;
    char command[32];
    snprintf(command, sizeof command, "$JMASK,%d", mask);
    if (SendCommand(command) == 0)
        ElevationMask = mask;
    return 1;
}

int CHemisphereReceiver::QueryStatus()
{
    // The output is started again before the results are judged, so a failed query does not leave
    // the receiver silent.
    StopOutput();
    const int identity = SendCommand("$JI");
    const int type = SendCommand("$JT");
    StartOutput();
    return identity == 0 && type == 0 ? 1 : 0;
}

int CHemisphereReceiver::QueryReference()
{
    StopOutput();
    SendCommand("$JI");
    SendCommand("$JFREQ");
    SendCommand("$JOMS");
    StartOutput();
    return 1;
}

int CHemisphereReceiver::StartOutput()
{
    // Clears whatever was being sent, so that only the sentences listed below are on afterwards.
    StopOutput();
    for (const char* command : { "$JASC,D1,1", "$JASC,GPZDA,1", "$JASC,GPGSA,1", "$JASC,GPGSV,1", "$JASC,GPVTG,1",
             "$JASC,GPGST,1", "$JASC,GPGGA,1" })
        SendCommand(command);
    return 1;
}

int CHemisphereReceiver::StopOutput()
{
    SendCommand("$JOFF");
    return 1;
}

// Returns 0 on success, unlike most methods here. An application of -1 means its number was never
// learnt, which counts as a failure.
int CHemisphereReceiver::SelectApplication(int application, const char* correction)
{
    if (application == -1)
        return 1;
    int failed = 0;
    // The switch is skipped when the application already runs. m_currentApp is not changed here;
    // it follows only from a "$>JAPP," reply, so the caller must have asked for one first.
    if (application != m_currentApp) {
        char command[32];
        snprintf(command, sizeof command, "$JAPP,%d", application);
        failed = SendCommand(command);
    }
    if (failed != 0)
        return failed;
    // The receiver restarts into the application.
    DevicePause(3000);
    return SendCommand(correction);
}

int CHemisphereReceiver::ConfigureLink(int mode, int /*data*/, double, double, double, int)
{
    StopOutput();
    LinkConfigured = 0;
    // Refreshes the application numbers that the branches below depend on. LinkConfigured stays 0
    // until the set-up has run and is then 1 whatever the result.
    SendCommand("$JAPP");
    const int correction = ProfileStore != nullptr ? ProfileStore->GetProfile().CorrectionMode : 0;
    int result = 0;
    // Mode 1 needs no command. Modes 16 and 32 need the WAAS or the LBAND application; any other
    // mode, or no profile store, gives 0.
    if (correction == 1) {
        result = 1;
    } else if (correction == 16) {
        result = m_waasApp != -1 && SelectApplication(m_waasApp, "$JDIFF,WAAS") == 0 ? 1 : 0;
    } else if (correction == 32) {
        int failed = m_lbandApp != -1 ? SelectApplication(m_lbandApp, "$JDIFF,LBAND") : 1;
        RadioRecord* record = GetLinkRecord();
        // Mode 3 reads the frequency into the link record, and mode 4 writes the record's
        // frequency and bit rate to the receiver.
        if (failed == 0 && record != nullptr && mode == 3) {
            ShowJobStep("Retrieving frequency");
            failed = SendCommand("$JFREQ");
            CGnssData published;
            if (GetPublishedData(published) == 1)
                record->CurrentFrequency = published.GetLband()->FrequencyMeasured;
            record->BitRate = 1200;
        } else if (failed == 0 && record != nullptr && mode == 4) {
            ShowJobStep("Configuring frequency");
            char command[64];
            // The record holds hertz and the command takes kilohertz without decimals: 1551489000
            // is sent as 1551489.
            snprintf(command, sizeof command, "$JFREQ,%.0f,%d", record->CurrentFrequency / 1000.0, record->BitRate);
            failed = SendCommand(command);
        }
        result = failed == 0 ? 1 : 0;
    }
    StartOutput();
    LinkConfigured = 1;
    return result;
}

int CHemisphereReceiver::DisconnectLink()
{
    SendCommand("$JDIFF,NONE");
    LinkConfigured = 0;
    return 1;
}

int CHemisphereReceiver::ParseMessage(const char* message, int length)
{
    if (message == nullptr)
        return 0;
    // A length of zero or less counts as empty, and the text ends at an embedded zero. Line ends
    // are removed so that ParseReply can compare a bare "$>" exactly.
    size_t size = strnlen(message, static_cast<size_t>(length > 0 ? length : 0));
    while (size > 0 && (message[size - 1] == '\r' || message[size - 1] == '\n'))
        --size;
    if (size == 0)
        return 0;
    if (CheckNmeaChecksum(message, size) < 0) {
        ++BadChecksums;
        return 0;
    }
    // Replies hold "$>"; everything else is a sentence.
    if (memchr(message, '>', size) != nullptr && memmem(message, size, "$>", 2) != nullptr) {
        char pending[sizeof LastCommand];
        {
            // The pending command is copied under its lock, so a command sent meanwhile cannot
            // change it during parsing. The lock is released before ParseReply and Publish run.
            std::lock_guard<std::mutex> lock(LastCommandLock);
            const size_t n = strnlen(LastCommand, sizeof LastCommand - 1);
            memcpy(pending, LastCommand, n);
            pending[n] = 0;
        }
        // A result of 1 tells the caller that the pending command was answered. A reply that is
        // not accepted falls through to ParseSentence and gives 0, as sentences do.
        if (ParseReply(message, size, pending) == 1) {
            Publish(0, 1);
            return 1;
        }
    }
    ParseSentence(NmeaFieldSplit(message, size));
    return 0;
}

int CHemisphereReceiver::ParseReply(const char* message, size_t size, const char* pending)
{
    const std::string text(message, size);
    // A bare "$>" names no command, so it counts only for commands that expect nothing more. With
    // "$JI" pending it gives 0, and the wait goes on for the reply with the data.
    if (text == "$>")
        return strcmp(pending, "$JOFF\r\n") == 0 || strcmp(pending, "$JNP,7\r\n") == 0
                || LineStartsWith(pending, "$JMASK,") || LineStartsWith(pending, "$JASC,") || LineStartsWith(pending, "$JDIFF,")
                || LineStartsWith(pending, "$JFREQ,")
            ? 1
            : 0;
    if (LineStartsWith(text.c_str(), "$> Rebooting to Application"))
        return LineStartsWith(pending, "$JAPP,") ? 1 : 0;
    const NmeaFieldSplit f(text.data(), text.size());
    CGnssStatus* status = Working.GetStatus();
    CGnssLband* lband = Working.GetLband();
    // Fields count from 1, the name itself. "$>JAPP,WAAS,AUTODIFF,1,2" sets m_currentApp and
    // m_waasApp to 1 and m_autodiffApp to 2. Unless all four values are read, no number changes;
    // applications not named keep their earlier number.
    if (LineStartsWith(text.c_str(), "$>JAPP,")) {
        CString first, second;
        int firstNumber = 0, secondNumber = 0;
        if (f.Get(2, first) && f.Get(3, second) && f.GetInt(4, firstNumber) && f.GetInt(5, secondNumber)) {
            m_currentApp = firstNumber;
            for (auto [name, number] : { std::pair<const char*, int>(first, firstNumber), { second, secondNumber } }) {
                if (strcmp(name, "LBAND") == 0)
                    m_lbandApp = number;
                else if (strcmp(name, "WAAS") == 0)
                    m_waasApp = number;
                else if (strcmp(name, "AUTODIFF") == 0)
                    m_autodiffApp = number;
                else if (strcmp(name, "LOCDIFF") == 0)
                    m_locdiffApp = number;
                else if (strcmp(name, "RTKBAS") == 0)
                    m_rtkbasApp = number;
            }
        }
        return 1;
    }
    if (LineStartsWith(text.c_str(), "$>JI,")) {
        // These fields fill Sensor[0] to Sensor[4]; the "$>JT," reply fills Sensor[5], which is
        // why QueryStatus sends both commands.
        const int places[5] = { 2, 4, 5, 8, 9 };
        for (int i = 0; i < 5; ++i)
            f.Get(places[i], status->Sensor[i]);
        f.Get(2, lband->SerialNumber);
        return 1;
    }
    if (LineStartsWith(text.c_str(), "$>JT,")) {
        f.Get(2, status->Sensor[5]);
        return 1;
    }
    if (text.find("$>JLBEAM,Sent") != std::string::npos) {
        // Words in this reply are parted by spaces as well as commas. Making every space a comma
        // turns each word into a field: after "$>JLBEAM,Sent 1551.489" field 3 is 1551.489, stored
        // as 1551489000 Hz.
        std::string spaced = text;
        for (char& c : spaced)
            if (c == ' ')
                c = ',';
        const NmeaFieldSplit beam(spaced.data(), spaced.size());
        double mhz = 0;
        if (beam.GetDouble(3, mhz))
            lband->FrequencySet = mhz * 1000000.0;
        if (beam.GetDouble(5, mhz))
            lband->FrequencyMeasured = mhz * 1000000.0;
        beam.GetInt(7, lband->DataRate);
        lband->LockTime = -1.0;
        return 1;
    }
    if (LineStartsWith(text.c_str(), "$>JOMS,")) {
        CString date;
        if (f.Get(7, date)) {
            int month = 0, day = 0, year = 0;
            // The date comes month first, and the expiry is changed only when all three numbers
            // are read.
            if (sscanf(date, "%d/%d/%d", &month, &day, &year) == 3)
                lband->VbsExpiry.Set(year, month, day, 0, 0, 0);
            if (ProfileStore != nullptr && ProfileStore->GetProfile().CorrectionMode == 32)
                lband->Service = "OmniSTAR";
        }
        f.Get(2, lband->VbsSubscription);
        return 1;
    }
    return 0;
}

void CHemisphereReceiver::ParseSentence(const NmeaFieldSplit& f)
{
    const char* name = nullptr;
    size_t size = 0;
    if (!f.Span(1, name, size))
        return;
    CGnssSolution* sol = Working.GetSolution();
    if (size == 4 && memcmp(name, "$RD1", 4) == 0) {
        int errors = 0;
        CGnssLband* lband = Working.GetLband();
        lband->TrackingStatus = f.GetInt(6, errors) ? LbandDataQuality(errors) : "Error";
        f.GetDouble(7, lband->SignalLevel);
        Publish(0, 0);
        return;
    }
    // Satellites in view and in use: the sky list tells whose they are
    // (Quectel's PQ ones included).
    if (size == 6 && (memcmp(name + 3, "GSV", 3) == 0 || memcmp(name + 3, "GSA", 3) == 0)) {
        ParseGsvGsa(f);
        return;
    }
    // The satellite-navigation sentences, told apart by their last three
    // letters, from any of the talkers a receiver uses for them.
    if (!IsGnssSentence(name, size, "GGA") && !IsGnssSentence(name, size, "GST")
        && !IsGnssSentence(name, size, "VTG") && !IsGnssSentence(name, size, "RMC")
        && !IsGnssSentence(name, size, "ZDA") && !IsGnssSentence(name, size, "GNS"))
        return;
    const char* kind = name + 3;
    // Positions and times tell the satellite reader where an epoch's GSAs
    // end.
    if (memcmp(kind, "GNS", 3) != 0)
        ParseGsvGsa(f);
    if (memcmp(kind, "GGA", 3) == 0) {
        // As the generic NMEA make reads it, but the accuracy comes from GST.
        const double antenna = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
        double factor = 0;
        // A GGA gives a time of day but no date, so the date kept from RMC and ZDA sentences is
        // used. FollowMidnight has to run first because ReadGga takes the same date.
        CNmeaReceiver::FollowMidnight(f, m_lastDate, m_lastDateLength, m_ggaDay);
        if (CNmeaReceiver::ReadGga(f, m_lastDate, m_lastDateLength, antenna, Working, factor)) {
            TakeSolutionCount(f, 8);
            Publish(0, 0);
        }
    } else if (memcmp(kind, "GST", 3) == 0) {
        // Any other field count leaves the deviations as they were and does not close the epoch.
        if (f.Count() != 10)
            return;
        f.GetDouble(7, sol->SigmaLatitude);
        f.GetDouble(8, sol->SigmaLongitude);
        f.GetDouble(9, sol->SigmaHeight);
        // The GST closes each epoch for the rest of the program.
        Publish(1, 0);
    } else if (memcmp(kind, "VTG", 3) == 0) {
        f.GetDouble(2, sol->Course);
        if (f.GetDouble(8, sol->Speed))
            sol->Speed *= 0.2777777777777778;
        Publish(0, 0);
    } else if (memcmp(kind, "RMC", 3) == 0) {
        CNmeaReceiver::ReadRmc(f, *sol, m_lastDate, m_lastDateLength);
        Publish(0, 0);
    } else if (memcmp(kind, "ZDA", 3) == 0) {
        // Only the date is taken, for the GGAs that follow.
        CNmeaReceiver::ReadZdaDate(f, m_lastDate, m_lastDateLength);
        Publish(0, 0);
    } else if (memcmp(kind, "GNS", 3) == 0) {
        // Its count of satellites in use; the GGA gives the position.
        TakeSolutionCount(f, 8);
        Publish(0, 0);
    }
}
