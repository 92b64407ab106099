// The project settings record shared by the COGO library, the setup
// manager, figures and stakeout. Subsystems that need further per-project
// values add their fields at the end.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_stake.h"

#include <cstdint>

// Indices of the job texts, in the record's order; each is saved in the
// project settings file, section "JOB", under the key of the same index.
enum cogo_job_text_index {
    cogo_job_crew_members,
    cogo_job_instrument_name,
    cogo_job_instrument_sn,
    cogo_job_temperature,
    cogo_job_pressure,
    cogo_job_ppm,
    cogo_job_note1,
    cogo_job_note2,
    cogo_job_text_count
};

// The local transformation's nine parameters (coordinate systems). Lengths in
// the project's length unit, rotation in decimal degrees; slopes are
// elevation change per unit of offset from the origin.
struct LTParameters {
    double origin_east;
    double origin_north;
    double translation_east;
    double translation_north;
    double rotation;
    double scale;
    double vertical_constant;
    double slope_east;
    double slope_north;
};

// The current traverse as the raw file rebuilds it and the traverse
// definition reads it.
struct cogo_traverse_block {
    cogo_point_rec start_station;
    cogo_point_rec start_backsight;
    double last_instrument_height;
    double last_backsight_azimuth;
    cogo_obs_rec last_backsight_observation;
    cogo_point_rec last_backsight_point;
    cogo_point_rec last_occupied;
    cogo_point_rec last_foresight;
    cogo_obs_rec last_traverse_observation;
    double total_length; // sum of the horizontal leg lengths
    int32_t segment_count;
    int32_t traverse_count;
    cogo_point_rec occupy_control_point;
    cogo_point_rec foresight_control_point;
    double control_bearing;
    int32_t closing_method;
};

struct cogo_job_rec {
    char job_text[cogo_job_text_count][65];
    int32_t figure_number;
    double scale_factor;
    int32_t direction_code; // 1 quadrant bearings, 2 north azimuths, 3 south azimuths
    int32_t direction_mode; // 0 quadrant bearings, 1 north azimuths, 2 south azimuths
    int32_t linear_unit_index; // 0 international feet, 1 US survey feet, 2 metres
    cogo_obs_rec latest_observation;

    // Raw file records and staking.
    LTParameters localization;
    cogo_traverse_block traverse;
    // The kind of the last stored observation (2006-2014 name the offset,
    // vertical plane and staking kinds the raw file's stake records follow).
    int32_t observation_kind;
    cogo_stake_rec stake;
    // Offset block: the offset observation, the right angle offset's
    // horizontal angle and the vertical angle offset's zenith angle
    // (degrees), the distance offsets (project length unit).
    cogo_obs_rec offset_observation;
    double offset_horizontal_angle;
    double offset_zenith_angle;
    double offset_horizontal_distance;
    double offset_left_right;
    double offset_elevation;
    // The two points of a vertical plane (or a staked line).
    cogo_point_rec plane_point_a;
    cogo_point_rec plane_point_b;
    // The current setup's occupied and backsight points; equal point
    // numbers (links) mean there is no setup.
    cogo_point_rec occupied_point;
    cogo_point_rec backsight_point;
    // The last staking shot of the instrument tool bar; angles and slope
    // distance unset after a failed one.
    cogo_obs_rec staking_observation;
};

// The "JOB" section key of each job text; null for an index outside the texts.
const char* cogo_job_text_key(int index);

// Zeroes every byte of the record, then sets the scale factor to 1.0; a null
// record is ignored.
void cogo_job_settings_clear(cogo_job_rec* record);
