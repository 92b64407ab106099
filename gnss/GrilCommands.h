// The GRIL commands that Javad and Topcon receivers share, command for
// command: identification, status and satellite queries, solution settings,
// raw logging and files, the serial pass-through to a radio, and the lists
// that make a rover or a reference station. Each returns what its driver
// operation returns (1 done, 0 a command failed) unless it says otherwise.
#pragma once

#include "gnss/GrilReplyParser.h"

class CString;

// printf into a command line and send it; 0 answered.
int GrilSendf(GrilHost& host, int wait, int attempts, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Outside text placed into a command must not change the command. What a
// receiver file name or a mountpoint must not hold:
extern const char kGrilRefusedInName[];
// What a password, PIN, user or address must not hold.
extern const char kGrilRefusedInSecret[];

int GrilIdentify(GrilHost& host);
int GrilSetElevationMask(GrilHost& host, int mask);
int GrilQueryStatus(GrilHost& host);
int GrilQueryReference(GrilHost& host);
int GrilQuerySatellites(GrilHost& host);
// "%ack%dm,/cur/term": the receiver's output stops.
int GrilStopTerminalOutput(GrilHost& host);
int GrilSetDynamics(GrilHost& host, int dynamic, int apply);
int GrilSetGlonass(GrilHost& host, int on);
int GrilResetReceiver(GrilHost& host);
int GrilClearCorrectionMode(GrilHost& host);
int GrilPowerOff(GrilHost& host);
int GrilQueryMemory(GrilHost& host);
int GrilQueryFileList(GrilHost& host);
int GrilStartLogging(GrilHost& host, const char* fileName, int intervalMs);
int GrilStopLogging(GrilHost& host);
// "*" deletes every file. A name that would change the command is refused
// (0, `refusal` says why) and nothing is sent.
int GrilDeleteFiles(GrilHost& host, const char* fileName, CString& refusal);
// The first set-up commands after the identification, in the order the
// make sends them (results not checked).
void GrilInitialCommands(GrilHost& host, bool topcon);

// Pass-through to the device on serial port `letter`: on gives the sum of
// the command results (0 all answered), off always 0.
int GrilSetSerialEcho(GrilHost& host, int on, const char* letter);

// The rover's correction settings (not counted); Topcon's list differs in
// the correction age and the ports, which `letter` names.
void GrilRoverList(GrilHost& host, bool topcon, const char* letter);
// The rover's position modes: code differential ("cd") when the active
// tolerance asks for DGPS, else phase differential ("pd"); Javad also
// switches the float solution on.
void GrilRoverModes(GrilHost& host, bool codeDifferential, bool floatMode);
// The input mode of a rover's correction port for a correction type (7
// RTCM 2, 8 RTCM 3, 11 and 12 CMR, 14 the receiver's own), with the port's
// path; `rtcm3` false: type 8 sends nothing.
void GrilInputMode(GrilHost& host, const char* path, int correctionType, bool rtcm3);
// The reference station's settings and identifier (not counted).
void GrilReferenceList(GrilHost& host, int stationId);
// The reference position (and with `antennaPoint` the reference point too)
// at the given latitude, longitude (degrees) and antenna height (metres);
// the number of commands the receiver refused or left unanswered.
int GrilReferencePosition(GrilHost& host, double latitude, double longitude, double height, bool antennaPoint);
// The reference station's correction output on `target` ("/dev/ser/a") by
// correction type and RTCM version; Javad names the message sets under
// "/msg/" and has RTCM 3, Topcon neither. Other types send nothing.
void GrilReferenceOutput(GrilHost& host, const char* target, int correctionType, int rtcmVersion, bool javad);
// 10 log10(mW / 1000) + 30 truncated, kept within 15 to 30 dBm.
int GrilPowerDbm(int milliwatts);
