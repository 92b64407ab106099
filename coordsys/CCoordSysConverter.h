// The program-wide coordinate conversion service, held by the GNSS
// controller: WGS84 geodetic positions to and from the project's grid and
// vertical system, conversions between any two systems for the Geodetic
// Calculator, earth-centred conversions, the lists the coordinate system
// dialogs show, the two scale factors of the local transformation, and the
// acceptance and averaging of GNSS epochs against a tolerance set.
//
// The geodetic work is done by the coordinate system layer over PROJ
// (platform/csmap); its dictionary folder is the application folder's
// "mapping/", which also holds the geoid files offered as vertical systems.
//
// Conversions take the service's lock for at most 200 ms; a busy service
// answers 4 with a "busy" last message. Results: 1 converted, 2 converted
// but outside the system's useful range, 4 failed.
#pragma once

#include "gnss/EpochTimer.h"
#include "gnssui/CGnssMeasurement.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CComboBox;
class CGnssData;
class CsGeoid;
class NamedMutex;

class CCoordSysConverter {
public:
    // Result codes of the conversions.
    enum { kConverted = 1, kOutsideRange = 2, kFailed = 4 };

    CCoordSysConverter();
    virtual ~CCoordSysConverter();
    CCoordSysConverter(const CCoordSysConverter&) = delete;
    CCoordSysConverter& operator=(const CCoordSysConverter&) = delete;

    // ---- set-up ----
    // Opens the coordinate system dictionary of the dictionary folder; 1 on
    // success, else shows "Unable to open coordinate system files." titled
    // with `caption` and answers 0.
    int Open(const CString& caption);
    // Stores the horizontal key (when the dictionary defines it) and the
    // vertical system ("Ellipsoidal" or a geoid file of the dictionary
    // folder); 1 when both were accepted.
    int SetSystems(const char* horizontalKey, const char* verticalName);
    // SetSystems with the application's two names; on failure with
    // `showDialogOnFailure` 1 the Coordinate System Settings dialog runs
    // (mode 1) and the answer is 1.
    int UseProjectSystems(int showDialogOnFailure);
    CString GetLastMessage() const;
    // Said once when a system is chosen: where the best datum operation to
    // the project's system needs a grid file that is not installed, the
    // grid and the accuracy of the operation used in its place (the
    // failure text of missing supporting files); empty otherwise.
    CString GetDatumNote() const;
    // The dictionary folder, with a trailing '/'.
    static CString GetDictionaryFolder();

    // ---- conversions (each under the service's lock) ----
    // WGS84 latitude and longitude (decimal degrees) and ellipsoidal height
    // (metres) to the project grid (metres); any output may be null.
    int GeodeticToGrid(
        double latitude, double longitude, double height, double* north, double* east, double* elevation);
    // True when the last GeodeticToGrid answered 2 because its result did
    // not convert back to the position (GetLastMessage says so), not
    // because the position lies outside the system's range.
    bool LastConversionDidNotClose() const { return m_notClosed.load(); }
    int GridToGeodetic(
        double north, double east, double elevation, double* latitude, double* longitude, double* height);
    // Between two systems: first value northing (latitude), second easting
    // (longitude). `direction` 1 converts system 1 into system 2, any other
    // value system 2 into system 1. Heights go through the calculator
    // geoids.
    int ConvertBetweenSystems(const char* key1, double* first1, double* second1, double* height1,
        const char* key2, double* first2, double* second2, double* height2, int direction);
    int GetConvergence(const char* key, double first, double second, double* convergence);
    int GetScaleFactor(const char* key, double first, double second, double* scale);
    // The geoid's height above the ellipsoid at a position, for a height a
    // receiver gave above its geoid: the project's geoid, or in a project
    // without one (heights "Ellipsoidal") the EGM96 grid that ships in the
    // dictionary folder, the model receivers give their altitudes on. 0
    // when neither covers the position (or the grid is missing: the
    // height then cannot be made ellipsoidal), or the service is busy.
    int GeoidSeparation(double latitude, double longitude, double* separation);
    // The geoid grid that makes receiver altitudes ellipsoidal where the
    // project has no geoid of its own.
    static constexpr const char* kReceiverGeoid = "egm96_15.gtx";
    int EcefToGeodetic(double x, double y, double z, double* latitude, double* longitude, double* height);
    int GeodeticToEcef(double latitude, double longitude, double height, double* x, double* y, double* z);

    // ---- lists and descriptions for the dialogs ----
    void ListGroups(CComboBox* combo, const char* select, int leaveOutGeographic);
    void ListSystems(CComboBox* combo, int group, const char* select);
    int GetGroupDescription(int group, char* buffer, int size);
    int FindGroupOfSystem(const char* key, char* buffer, int giveKey);
    void GetSystemAt(int group, int index, char* key, int* southOriented);
    CString DescribeSystem(const char* key);
    int IsGeographic(const char* key);
    void ListVerticalSystems(CComboBox* combo, const char* select);
    // The vertical systems ListVerticalSystems offers, in its order.
    std::vector<CString> GetVerticalSystems();

    // ---- the Geodetic Calculator's geoids ----
    void OpenCalculatorGeoids(const char* vertical1, const char* vertical2);
    void CloseCalculatorGeoids();

    // ---- scale factors of the local transformation ----
    // 1 / the project system's grid scale factor; -1 when the library
    // cannot give a positive one (busy, unknown system, outside).
    double GetProjectionScaleFactor(double latitude, double longitude);
    // (R + h) / R with R the distance from the earth's centre to the
    // ellipsoid below the position; -1 when that cannot be computed.
    double GetElevationScaleFactor(double latitude, double longitude, double height);

    // ---- GNSS epoch acceptance and averaging ----
    void SetAcceptance(int solution, int satellites, double pdop, int referenceStation, double horizontalRms,
        double verticalRms, int minimumTime, int observations);
    int CheckMeasureEpoch(CGnssData& data, CGnssMeasurement* measurement);
    void SetAutoRecord(int solution, int satellites, double pdop, int referenceStation, int mode, double interval);
    int CheckAutoRecordEpoch(CGnssData& data, double* north, double* east, double* elevation, CString* text);
    // Whether the last CheckAutoRecordEpoch held its epoch back by a test
    // (its text says which), rather than logging it or waiting for the
    // interval.
    bool IsAutoRecordEpochHeldBack() const { return m_autoRecordHeldBack; }

    // The tick source of the acceptance tests (milliseconds); tests set a
    // scripted clock.
    void SetClock(std::function<DWORD()> clock) { m_clock = std::move(clock); }
    // The service's lock, the named mutex "ConvertMutex" (another caller may
    // hold it; conversions then wait at most 200 ms).
    NamedMutex* GetConvertMutex() { return m_convertMutex.get(); }
    const CString& GetHorizontalKey() const { return m_horizontalKey; }
    const CString& GetVerticalName() const { return m_verticalName; }
    // 1 when the project's horizontal system is a south-oriented projection
    // (its grid axes point west and south: a south-oriented transverse
    // Mercator, Krovak in its southing and westing form); 0 otherwise, also
    // before the systems are set. Decided when the systems are set.
    int IsSouthOriented() const { return m_southOriented ? 1 : 0; }

private:
    struct Epoch {
        double latitude, longitude, height;
        double sigmaNorth, sigmaEast, sigmaHeight;
    };

    // The geoid of a vertical name in the dictionary folder, or null; a name
    // from outside text that could reach outside the folder is refused.
    std::unique_ptr<CsGeoid> OpenGeoid(const char* name, CString* why);
    void SetMessage(const CString& text);
    int Busy();
    // The convergence (or grid scale) of a key's system at a position of it.
    int GridFactor(const char* key, double first, double second, bool convergence, double* value);
    // Whether a converted position converts back to its input (1), or the
    // result code and last message when not.
    int CheckConvertsBack(
        const char* fromKey, const char* toKey, const double input[3], const double converted[3], bool inputOutside);
    int AverageEpoch(const Epoch& epoch);
    void GeodeticMean(double* latitude, double* longitude, double* height) const;
    int ReadReferenceId(CGnssData& data) const;
    bool OmniStarStationsMissing(CGnssData& data) const;

    std::unique_ptr<CsGeoid> m_projectGeoid;
    std::unique_ptr<CsGeoid> m_calculatorGeoid1;
    std::unique_ptr<CsGeoid> m_calculatorGeoid2;
    std::unique_ptr<CsGeoid> m_receiverGeoid; // kReceiverGeoid, opened when first needed
    bool m_receiverGeoidTried = false;
    std::shared_ptr<NamedMutex> m_convertMutex;
    CString m_horizontalKey;
    CString m_verticalName;
    bool m_ellipsoidal = false; // the vertical name is the text "Ellipsoidal"
    bool m_southOriented = false; // the horizontal system's grid runs west and south
    mutable std::mutex m_messageLock; // the last message is read from any thread
    CString m_lastMessage;
    CString m_datumNote; // of m_datumNoteKey
    CString m_datumNoteKey;
    std::atomic<bool> m_notClosed { false };

    // Acceptance and auto-record state. The measurement's time counts from
    // its first tested epoch, recording's interval from the last logged.
    EpochTimer m_measureTimer;
    int m_autoRecordMode = 1;
    double m_autoRecordInterval = 0.0;
    double m_lastLoggedNorth = 0.0;
    double m_lastLoggedEast = 0.0;
    EpochTimer m_recordTimer;
    bool m_autoRecordHeldBack = false;
    int m_windowIndex = 1;
    int m_requiredObservations = 0;
    int m_requiredSolution = 0;
    int m_minimumSatellites = 0;
    double m_maximumPdop = 0.0;
    int m_requiredReference = 0;
    double m_maximumHorizontalRms = 0.0;
    double m_maximumVerticalRms = 0.0;
    int m_minimumTime = 0;
    CGnssMeasurement m_measurement;
    std::vector<Epoch> m_epochs;
    std::vector<Epoch> m_secondEpochs; // always empty
    std::function<DWORD()> m_clock;
};
