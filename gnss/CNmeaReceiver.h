// The driver of receivers that stream standard NMEA 0183 sentences (GGA,
// and VTG, RMC, ZDA, GSA, GSV when present); the GPS demo replays through
// it too. It sends no configuration commands.
#pragma once

#include "gnss/CGnssReceiver.h"

#include <string>

class CNmeaReceiver : public CGnssReceiver {
public:
    explicit CNmeaReceiver(CGnssProfileStore* store);
    ~CNmeaReceiver() override;

    // One sentence without its line end. A sentence whose checksum is wrong
    // is dropped and counted; it changes nothing.
    int ParseMessage(const char* message, int length) override;
    // A line end is sent; any sentence this driver accepts within 5 s
    // answers it.
    int Identify() override;
    // No commands: only the port's inactivity report (5 s) is set up.
    int Initialize() override;
    int StartOutput() override { return 1; }
    int StopOutput() override { return 1; }

    // Degrees from "ddmm.mmmm" and its hemisphere; 0 when the text has no
    // decimal point or too few digits before it.
    static int DegreesMinutes(const char* value, const char* hemisphere, double& degrees);

    const std::string& GetLastDate() const { return m_lastDate; }

private:
    int ParseGga(const char* s);
    void ParseVtg(const char* s);
    void ParseRmc(const char* s);
    void ParseZda(const char* s);

    std::string m_lastDate; // ddmmyy of the latest RMC or ZDA
};
