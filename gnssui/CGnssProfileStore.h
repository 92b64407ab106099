// The GNSS profiles: every receiver set-up of the installation in an ordered
// list, one of them current together with its model row, kept in the shared
// settings file "Bramcot.ini" as one "GNSS%02d" section each. Main thread
// only, but for the antenna: the receiver's monitor thread reduces every
// position by GetAntennaHeight while the main thread may be editing the
// profile, so the antenna's height and offsets change only under the
// store's antenna lock (SetAntennaHeight, SetAntennaOffsets and the
// store's own whole-profile changes) and GetAntennaHeight reads them under
// it.
#pragma once

#include "gnssui/GnssTables.h"
#include "platform/base/CString.h"

#include <mutex>
#include <vector>

class CSettingsFileCheck;
class CValueCombo;

// Profile kinds (the application's instrument types).
enum : int { kGnssRover = 4, kGnssReference = 16, kGnssDemo = 32 };

// One acceptance tolerance set.
struct GnssTolerance {
    char Desc[200]; // name shown in menus
    int RealTime; // applies to real-time measuring
    int Observations; // epochs to collect
    int Solution; // lowest accepted solution type (one solution type bit)
    int SVs; // least number of satellites
    int SVMask; // satellite elevation mask, degrees
    double PDOP; // largest PDOP
    int RefID; // required reference station (0 any)
    double StdDevHorz; // largest standard deviations, metres
    double StdDevVert;
    int Time; // occupation time, seconds
    int PostProcess; // applies to post-processed occupations
    int PPUsage;
    int PPTime[5]; // seconds with 4, 5, 6, 7 and 8 or more satellites
};

// One receiver set-up, copied whole. Texts are zero-terminated and cut at
// their field's width.
struct GnssProfile {
    char GNSSProfile[150];
    char GNSSModel[100];
    int GNSSMode; // 4 rover, 16 reference, 32 demo
    int GNSSPort;
    int Port;
    int Baud;
    int DataBits;
    int StopBits;
    int Parity;
    int Flow;
    char BluetoothName[100];
    char BluetoothAddress[30];
    char BluetoothPIN[30];
    char BluetoothParameter[200];
    char AntennaModel[100];
    double AntennaHeight; // metres
    char AntennaDesc[100];
    double AntennaAPCL1; // millimetres
    double AntennaARPHorz;
    double AntennaARPVert;
    char ReferenceDesc[100];
    int ReferenceID;
    double ReferenceLatitude;
    double ReferenceLongitude;
    double ReferenceHeight;
    int CorrectionMode;
    int CorrectionPort;
    int CorrectionBaud;
    int CorrectionDataBits;
    int CorrectionStopBits;
    int CorrectionParity;
    int CorrectionFlow;
    int CorrectionType;
    int CorrectionRTCMVersion;
    int RadioModel;
    int RadioChannel;
    double RadioFrequency;
    int RadioRate;
    int RadioProtocol;
    int RadioPower;
    int MobileModel;
    int MobileMode;
    char MobileDialNumber[32];
    int MobileDialDelay;
    int MobileDialRetry;
    char MobileATInit[5][70];
    char MobileATDial[70];
    char MobileATHangup[70];
    char MobileATEscape[70];
    char GSMPIN[100];
    int GSMDataRate;
    int GSMProtocol;
    int GSMElement;
    int GSMBand;
    char InternetAPN[50];
    char InternetUsername[32];
    char InternetPassword[34];
    char NTRIPIPAddress[32];
    char NTRIPPort[32];
    char NTRIPUsername[32];
    char NTRIPPassword[32];
    char NTRIPMountpoint[100];
    int NTRIPFormat;
    int NTRIPNMEA;
    int GPRSNetwork;
    char GPRSIPAddress[32];
    char GPRSPort[32];
    char GPRSID1[32];
    char GPRSID2[32];
    int OmniStarMode;
    int Omnistar[10];
    char RawLoggingFilename[80];
    double RawLoggingRate;
    int RawLoggingActive;
    int Tolerance; // the active tolerance set, 0 to 2
    GnssTolerance Tolerances[3];
    int AutoRecordMode; // 1 by distance, 0 by time
    double AutoRecordDistance;
    int AutoRecordTime;
};

// The current model row followed by the current profile.
struct GnssCurrentProfile {
    GnssModelRow Model;
    GnssProfile Profile;
};

// Copies `text` into a field of `width` bytes, cut to fit.
void GnssSetText(char* field, size_t width, const char* text);
template <size_t N>
void GnssSetText(char (&field)[N], const char* text)
{
    GnssSetText(field, N, text);
}

class CGnssProfileStore {
public:
    CGnssProfileStore();
    virtual ~CGnssProfileStore();
    CGnssProfileStore(const CGnssProfileStore&) = delete;
    CGnssProfileStore& operator=(const CGnssProfileStore&) = delete;

    GnssCurrentProfile* GetCurrentProfile() { return &m_current; }
    // The current profile alone.
    GnssProfile& GetProfile() { return m_current.Profile; }

    // The built-in defaults into the current profile; the kind indices to 0.
    void SetDefaults();
    // Reads "Bramcot.ini" in the application folder into the list. Sections
    // GNSS01 to GNSS99 (and on while they go on) are looked up, so a gap in
    // the numbering loses none; the remembered profiles follow their
    // sections. Entries the program cannot use keep their built-in values
    // and are named in `check`, which the caller shows.
    void Load(CSettingsFileCheck& check);
    // Reads one "GNSS%02d" section of the loaded settings into the current
    // profile.
    void ReadProfile(const char* section, CSettingsFileCheck& check);
    // Puts [INSTRUMENT] and every profile section into the settings being
    // written; a first save seeds the three sample profiles. The settings
    // writer opens the file private, for profiles hold PINs and passwords.
    void Save();

    void AddProfile(const char* name, int kind);
    void SelectProfile(int position);
    void WriteBackCurrent();
    void DeleteProfile(int position);
    void ClearProfiles();
    int GetProfileCount() const { return static_cast<int>(m_profiles.size()); }
    // Entry at `position`; null outside the list.
    const GnssProfile* GetProfileAt(int position) const;
    // The remembered list positions of the kinds (-1 or outside: none).
    int& KindIndex(int kind);

    void FillProfileCombo(CValueCombo* combo, int kind);
    void FillModelCombo(CValueCombo* combo, int kind);
    void SelectModelByName();
    void SetModel(unsigned row);
    static int IsFlagSet(const char* flags, int position);
    void ValidateAgainstModel();

    int GetAntennaCount() const { return kGnssAntennaCount; }
    const GnssAntennaRow* GetAntenna(int row) const { return GnssAntennaTableRow(row); }
    // Metres: 0 as measured, 1 to the L1 phase centre, 2 to the antenna
    // reference point; 0 for a slant height shorter than the offset. Safe on
    // any thread.
    double GetAntennaHeight(int mode) const;
    // The current profile's measured antenna height (metres) and its
    // offsets (millimetres), written under the antenna lock.
    void SetAntennaHeight(double metres);
    void SetAntennaOffsets(double l1PhaseCentre, double arpHorizontal, double arpVertical);

    // Writes the active tolerance set to the raw file as the note
    // "GPS Tolerance: Sol=...,Elev=...,PDOP=...,SVs=...,RefID=...,HRMS=...,
    // VRMS=...,Obs=...,Time=..." (the standard deviations in the project's
    // length unit) when its text differs from the last one written.
    void WriteToleranceNote();
    // A new connection writes the note again with its first point.
    void ClearToleranceNote() { m_lastToleranceNote.Empty(); }

    // ---- menus and dialog runners (main thread) ----
    // The "GPS Profile" menu of the current profile, shown again after each
    // pick until it is cancelled.
    void ShowProfileMenu();
    // The "Select Tolerance" menu: the picked set becomes the active one.
    void SelectActiveTolerance();
    // Each runs one profile dialog modally, then fits the profile to its
    // model and has the settings file written, whatever the dialog's result.
    void EditModelComm();
    // `locked` 1 (the GNSS menu): the measure point and offsets stay shut.
    void EditAntennaHeight(int locked = 0);
    void EditLinkConfig();
    void EditTolerance(int index);
    void EditRefTolerance();
    void EditAutoRecord();

    // The GNSS profiles in the shared settings file; the profile list
    // completes them. Their sections stay in the file as they are.
    // What the application's settings reader and writer call.
    void LoadProfiles(CSettingsFileCheck& check) { Load(check); }
    void SaveProfiles() { Save(); }
    // A setting has just reached a receiver, base or radio: the settings
    // file takes the profile now, not when the dialog that sent it closes,
    // so that a program ended meanwhile starts again with what the device
    // holds. Nothing without a profile list (none was read).
    void SaveAsSent();

private:
    // Fits the profile to its model and writes the settings file.
    void FinishEdit();
    // Sends the active set's elevation mask to a connected receiver.
    void ApplyElevationMask();

    CString m_lastToleranceNote;
    // Held by every write of the current profile's antenna fields and by
    // GetAntennaHeight.
    mutable std::mutex m_antennaLock;
    GnssCurrentProfile m_current;
    std::vector<GnssProfile*> m_profiles;
    int m_demoIndex = 0;
    int m_roverIndex = 0;
    int m_referenceIndex = 0;
    int m_noIndex = -1;
};
