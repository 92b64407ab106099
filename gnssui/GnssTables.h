// The receiver models and antennas the program knows: two tables compiled
// into the program. Only a model row's kind mask may change while the
// program runs (the debug view offers the NMEA model for reference
// receivers too).
#pragma once

// One receiver model. Flag texts hold '0' or '1' at each position (a
// position beyond the end of the text counts as '0').
struct GnssModelRow {
    char Name[100]; // shown in model lists; a profile's GNSSModel
    char Make[52]; // chooses the driver; its first 5 characters the antennas
    unsigned KindMask; // 4 rover, 16 reference, 20 both, 64 neither
    char PortFlags[11]; // receiver ports open to GNSSPort
    char PortNames[10][20];
    char PowerCaptions[3][20];
    char SensorCaptions[6][20];
    unsigned CorrectionModes; // 1 none, 2 other, 4 radio, 8 mobile, 16 SBAS, ...
    char CorrectionPortFlags[11];
    char BaudFlags[33]; // 0 auto, 1 300 ... 16 460800
    unsigned ParitySelectable;
    unsigned DataBitsSelectable;
    unsigned StopBitsSelectable;
    char FlowFlags[9]; // 0 none, 1 Xon/Xoff, 2 CTS/RTS
    char FormatFlags[33]; // 7 RTCM 2, 8 RTCM 3, 11 CMR, 12 CMR+, 13 Leica, ...
    char RtcmFlags[17]; // 5 RTK, 6 DGPS, 7 both
    unsigned RadioMask; // 1 no radio
    unsigned MobileMethods; // 2 direct dial, 4 GPRS, 8 NTRIP; 1 none
    char MobileFlags[65];
    char GprsFlags[9];
    unsigned LbandServices; // 2 OmniSTAR VBS, 4 OmniSTAR HP; 1 none
    unsigned RawLogging;
    unsigned LogNameLimit; // 0 not checked
    char LogRateFlags[33]; // 0 "20 Hz" ... 10 "60 Sec"
    unsigned FileList;
    unsigned DeleteAll;
    unsigned DeleteFile;
    unsigned LoggingState;
    unsigned SolutionMask; // solution type bits the model delivers
    unsigned ElevationMaskEditable;
    unsigned ReferenceIdSelectable;
};

// One antenna and measure point; offsets in millimetres.
struct GnssAntennaRow {
    int Kind; // 1 the user-defined row, 0 a catalogue antenna
    char Make[100];
    char Model[100]; // a profile's AntennaModel
    double L1PhaseCentre; // above the antenna reference point (ARP)
    double L2PhaseCentre; // not used
    char MeasurePoint[100]; // a profile's AntennaDesc
    double MeasureToArpVert;
    double MeasureToArpHorz;
};

constexpr int kGnssModelCount = 30;
constexpr int kGnssAntennaCount = 64;

// Row r of the model table (0..29); null outside. The table is built on
// first use; its kind masks are the only writable part.
GnssModelRow* GnssModelTableRow(int r);
// Row r of the antenna table (0..63); null outside.
const GnssAntennaRow* GnssAntennaTableRow(int r);
