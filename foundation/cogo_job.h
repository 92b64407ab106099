// The project settings record shared by the COGO library, the setup
// manager, figures and stakeout. Subsystems that need further per-project
// values add their fields at the end.
#pragma once

#include "foundation/cogo_obs.h"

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

struct cogo_job_rec {
    char job_text[cogo_job_text_count][65];
    int32_t figure_number;
    double scale_factor;
    int32_t direction_code; // 1 quadrant bearings, 2 north azimuths, 3 south azimuths
    int32_t direction_mode; // 0 quadrant bearings, 1 north azimuths, 2 south azimuths
    int32_t linear_unit_index; // 0 international feet, 1 US survey feet, 2 metres
    cogo_obs_rec latest_observation;
};

// The "JOB" section key of each job text; null for an index outside the texts.
const char* cogo_job_text_key(int index);

// Zeroes every byte of the record, then sets the scale factor to 1.0; a null
// record is ignored.
void cogo_job_settings_clear(cogo_job_rec* record);
