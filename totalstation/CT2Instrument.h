// The total-station instrument object. This is the share that the raw file
// and its processing reach today (the observation heights, the prism
// offsets and target mode, the earth curvature switch and the reduction of
// an observation to a point); the connection, the model table and the
// command routines complete it with the instrument subsystem.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <mutex>

struct cogo_point_rec;
class CT2Setup;
class CWnd;

// The last observation delivered to a requesting window: the distance in
// the project distance unit first, then the angles in decimal degrees (the
// no-value mark when the reading had none), and the name of the observing
// device (the model's distance meter, shown as "<name> Observation").
struct T2LastObservation {
    double distance = -99999999.0;
    double horizontalAngle = -99999999.0;
    double zenithAngle = -99999999.0;
    CString name;
};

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
    int GetTargetMode() const { return m_prismOffsetApply; }
    void SetPrismOffsetApply(int apply) { m_prismOffsetApply = apply; }
    // 1 when the connected model can have its prism constant set to zero;
    // 0 until a model that can is selected.
    int CanZeroPrismConstant() const { return m_canZeroPrismConstant; }
    // 1 when the connected model can search for its prism (robotic); 0
    // until such a model is selected.
    int CanSearch() const { return m_canSearch; }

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

    // ---- observations for a requesting window ----
    // 1 while the total station is connected (the connection completes it).
    int IsConnected() const { return m_connected; }
    void SetConnected(int on) { m_connected = on != 0 ? 1 : 0; }
    // 1 when the connected model delivers distances to a requesting window
    // (the model table completes it).
    int DeliversDistances() const { return m_deliversDistances; }
    void SetDeliversDistances(int on) { m_deliversDistances = on != 0 ? 1 : 0; }
    // The window that gets "T2_Message" when a requested observation
    // arrives; none stops the delivery.
    void SetObservationRequester(CWnd* window);
    HWND GetObservationRequester() const;
    T2LastObservation GetLastObservation() const;
    void SetObservationName(const CString& name);
    // Keeps a measured distance (project distance unit) and its angles as
    // the last observation and posts "T2_Message" with wParam 0 to the
    // requester. Reader threads call it; the window reads the record on the
    // user-interface thread.
    void DeliverDistance(double distance, double horizontalAngle, double zenithAngle);
    // The registered message "T2_Message".
    static UINT ObservationMessage();

    // ---- settings ----
    // Earth curvature and refraction for new projects (DefaultCorr).
    int GetDefaultCorrections() const { return m_defaultCorrections; }
    void SetDefaultCorrections(int on) { m_defaultCorrections = on != 0 ? 1 : 0; }
    // The instrument test time in seconds (T2Test(seconds)); -1 none.
    double GetTestSeconds() const { return m_testSeconds; }
    void SetTestSeconds(double seconds) { m_testSeconds = seconds; }
    // The total-station profiles in the shared settings file; the model
    // table completes them. Their sections stay in the file as they are.
    void LoadProfiles();
    void SaveProfiles();
    // Ends the connection (no-op while none is open).
    void Disconnect();

private:
    int m_defaultCorrections = 0;
    double m_testSeconds = -1.0;
    int m_canSearch = 0;
    int m_connected = 0;
    int m_deliversDistances = 0;
    HWND m_requester = nullptr;
    // Guards the last observation, which a reader thread writes.
    mutable std::mutex m_observationLock;
    T2LastObservation m_lastObservation;
    double m_heights[4] = { 0.0, 0.0, 0.0, 0.0 };
    double m_prismOffsets[3] = { 0.0, 0.0, 0.0 };
    int m_offsetKind = 1;
    int m_prismOffsetApply = 0;
    int m_canZeroPrismConstant = 0;
    int m_curvatureRefraction = 0;
};
