// The local transformation: the nine parameters in the project settings
// record, the control pairs from which they are solved, and the
// transformation of a grid coordinate. This is the share that the raw file
// and its processing reach today (pairs, reset, transform); the solver and
// the dialogs complete it with the coordinate systems subsystem.
#pragma once

#include "foundation/cogo_point.h"

#include <memory>
#include <vector>

struct LTParameters;

// One control pair.
struct LTControlPair {
    cogo_point_rec control_point; // its point ID is the pair's key
    double source_north; // the measured grid position, before transformation
    double source_east;
    double source_elevation;
    double horizontal_residual;
    double vertical_residual;
    int use; // 1 not used, 2 vertical only, 3 horizontal only, 4 both
    int valid;
};

class CLTParamDlg {
public:
    CLTParamDlg();
    virtual ~CLTParamDlg();
    CLTParamDlg(const CLTParamDlg&) = delete;
    CLTParamDlg& operator=(const CLTParamDlg&) = delete;

    // Deletes every pair, binds to the parameter block of the current
    // project settings record and sets it to the identity (translations,
    // rotation and vertical terms 0, scale 1); the origin stays 0 too.
    void Reset();
    // Every pair of that ID gets the use code; without one a new pair is
    // appended (coordinates unset, not valid).
    void SetPairUse(const char* pointId, int use);
    // Every pair of that ID gets the source coordinates; without one a new
    // pair with use code 4 is appended.
    void SetPairSource(const char* pointId, double north, double east, double elevation);
    const std::vector<std::unique_ptr<LTControlPair>>& GetPairs() const { return m_pairs; }

    // Transforms east, north and elevation (project length unit): into the
    // three outputs when all are given, else in place. An unset elevation
    // stays unset. Without a bound parameter block nothing changes.
    void Transform(double* east, double* north, double* elevation, double* outEast, double* outNorth,
        double* outElevation) const;
    // 1 when any parameter differs from the identity.
    int IsActive() const;

private:
    LTParameters* m_parameters = nullptr;
    std::vector<std::unique_ptr<LTControlPair>> m_pairs;
};
