// The point sets of a multi-set measurement: every observation to a point,
// reduced to face 1 as it arrives, and the set's mean observation with the
// spread of the observations that enter it.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_values.h"
#include "platform/base/CString.h"

#include <memory>
#include <vector>

struct MultiSetObservation {
    int face = 0; // 0 observed on face 1, 1 on face 2
    int use = 1; // 1 enters the means, 0 excluded by the crew
    // Reduced to face 1; HA may be shifted by a whole turn so that a set's
    // readings stay together across north and a plain mean is valid.
    cogo_obs_rec obs { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
};

struct MultiSetPointSet {
    CString pointId;
    CString type; // "BS" or "FS"
    int face1Count = 0; // used observations per face
    int face2Count = 0;
    int measurable = 1;
    int saved = 0;
    cogo_obs_rec mean { cogo_no_value, cogo_no_value, cogo_no_value, cogo_no_value };
    double stdDevHA = cogo_no_value;
    double stdDevZA = cogo_no_value;
    double stdDevSD = cogo_no_value;
    int reciprocated = 0;
    std::vector<std::unique_ptr<MultiSetObservation>> observations;

    // Reduces a measured observation to face 1 and appends it.
    void AddObservation(const cogo_obs_rec& measured);
    // Sets observation `index`'s use flag, keeping the face counts; returns
    // 1 when the flag really changed.
    int SetUse(int index, int use);
    // Means (normalised into [0, 360)), population standard deviations and
    // the target height of the last used observation.
    void ComputeStatistics();
};

// The reading the instrument showed on its own face: undoes the face-1
// reduction (up to the whole-turn shift).
cogo_obs_rec MultiSetToRawReading(const MultiSetObservation& observation);
