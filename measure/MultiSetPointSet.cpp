/*
 * Collects repeated readings to one point in face-1 form and computes their mean and spread.
 * AddObservation reduces and counts each reading, SetUse takes one out or back in, and
 * ComputeStatistics works from the readings in use at that moment. Neither of the first two
 * refreshes the means, so ComputeStatistics has to run after them. MultiSetToRawReading goes the
 * other way, using the face remembered with the reading.
 */
#include "measure/MultiSetPointSet.h"

#include "foundation/cogo_point.h"

#include <cmath>

void MultiSetPointSet::AddObservation(const cogo_obs_rec& measured)
{
    auto o = std::make_unique<MultiSetObservation>();
    o->obs = measured;
    // The face-1 form of cogo_obs_to_face_one, kept here because the face is
    // remembered with the reading (to give back the reading as taken) and a
    // zenith angle of exactly 180 counts as face 2 in a set.
    if (measured.zenith_angle >= 180.0) {
        o->face = 1;
        o->obs.horizontal_angle = cogo_normalize_azimuth(cogo_reverse_azimuth(measured.horizontal_angle));
        // A face-2 zenith angle of 272 becomes 88.
        o->obs.zenith_angle = 360.0 - measured.zenith_angle;
        ++face2Count;
    } else {
        ++face1Count;
    }
    // Keeps readings on both sides of north together, measured against the set's first. With a
    // first reading of 359.9, a new 0.1 differs by 359.8 and becomes 360.1, so the mean is 360.0
    // and not 180.0. With a first of 0.1, a new 359.9 becomes -0.1.
    if (!observations.empty()) {
        const double first = observations.front()->obs.horizontal_angle;
        if (std::fabs(first - o->obs.horizontal_angle) > 355.0)
            o->obs.horizontal_angle += first > 180.0 ? 360.0 : -360.0;
    }
    observations.push_back(std::move(o));
}

int MultiSetPointSet::SetUse(int index, int use)
{
    if (index < 0 || index >= static_cast<int>(observations.size()) || !observations[index])
        return 0;
    MultiSetObservation& o = *observations[index];
    const int state = use != 0 ? 1 : 0;
    // An unchanged flag must not touch the counts, or repeating a call would count the reading
    // twice.
    if (o.use == state)
        return 0;
    o.use = state;
    int& count = o.face == 0 ? face1Count : face2Count;
    count += state == 1 ? 1 : -1;
    return 1;
}

void MultiSetPointSet::ComputeStatistics()
{
    double sumHA = 0, sumZA = 0, sumSD = 0;
    // Angles and distances are counted apart, since an angles-only reading enters the angle means
    // but not the distance mean.
    int na = 0, nd = 0;
    auto used = [](const std::unique_ptr<MultiSetObservation>& o) { return o && o->use == 1; };
    auto hasAngles = [](const cogo_obs_rec& r) {
        return r.horizontal_angle != cogo_no_value && r.zenith_angle != cogo_no_value;
    };
    for (const auto& o : observations) {
        if (!used(o))
            continue;
        if (hasAngles(o->obs)) {
            sumHA += o->obs.horizontal_angle;
            sumZA += o->obs.zenith_angle;
            ++na;
        }
        if (o->obs.slope_distance != cogo_no_value) {
            sumSD += o->obs.slope_distance;
            ++nd;
        }
        mean.target_height = o->obs.target_height;
    }
    mean.horizontal_angle = na > 0 ? sumHA / na : cogo_no_value;
    mean.zenith_angle = na > 0 ? sumZA / na : cogo_no_value;
    mean.slope_distance = nd > 0 ? sumSD / nd : cogo_no_value;
    double varHA = 0, varZA = 0, varSD = 0;
    for (const auto& o : observations) {
        if (!used(o))
            continue;
        if (hasAngles(o->obs)) {
            varHA += (mean.horizontal_angle - o->obs.horizontal_angle) * (mean.horizontal_angle - o->obs.horizontal_angle);
            varZA += (mean.zenith_angle - o->obs.zenith_angle) * (mean.zenith_angle - o->obs.zenith_angle);
        }
        if (o->obs.slope_distance != cogo_no_value)
            varSD += (mean.slope_distance - o->obs.slope_distance) * (mean.slope_distance - o->obs.slope_distance);
    }
    // Divides by the number of readings, so a single one gives a deviation of 0.
    stdDevHA = na > 0 ? std::sqrt(varHA / na) : cogo_no_value;
    stdDevZA = na > 0 ? std::sqrt(varZA / na) : cogo_no_value;
    stdDevSD = nd > 0 ? std::sqrt(varSD / nd) : cogo_no_value;
    // Normalising waits until the deviations are done: against readings of 359.9 and 360.1, a mean
    // already turned from 360 to 0 would give a spread of about 360.
    if (mean.horizontal_angle != cogo_no_value)
        mean.horizontal_angle = cogo_normalize_azimuth(mean.horizontal_angle);
    if (mean.zenith_angle != cogo_no_value)
        mean.zenith_angle = cogo_normalize_azimuth(mean.zenith_angle);
}

cogo_obs_rec MultiSetToRawReading(const MultiSetObservation& observation)
{
    cogo_obs_rec r = observation.obs;
    // Removes the whole-turn shift before the face is undone.
    r.horizontal_angle = cogo_normalize_azimuth(r.horizontal_angle);
    if (observation.face == 1) {
        r.horizontal_angle = cogo_reverse_azimuth(r.horizontal_angle);
        r.zenith_angle = 360.0 - r.zenith_angle;
    }
    return r;
}
