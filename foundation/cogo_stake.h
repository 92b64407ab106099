// The staking block of the project settings record: one staked point on its
// way from the stakeout screens to the raw file's stake records, and back
// from those records to the cut sheet report. Distances and elevations are
// in the project's length unit; slopes are run over rise (1.5 means 1.5:1).
#pragma once

#include "foundation/cogo_point.h"

#include <cstdint>

// What the block describes.
enum cogo_stake_block_kind {
    cogo_stake_point = 1, // a staked point (design against as-built)
    cogo_stake_offset = 2, // a point staked at an offset from a line
    cogo_stake_slope = 4, // a slope stake
    cogo_stake_slope_setback = 8, // a slope stake with a setback (offset length)
};

// Offset direction of a line stake.
enum cogo_stake_offset_direction {
    cogo_stake_centre = 0,
    cogo_stake_right = 1,
    cogo_stake_left = 2,
};

struct cogo_stake_rec {
    int32_t block_kind;
    cogo_point_rec design_point;
    cogo_point_rec as_built_point;
    double delta_north; // design minus as-built
    double delta_east;
    double cut_fill; // design minus as-built elevation: positive fill, negative cut
    double station;
    double elevation; // as-built elevation
    int32_t offset_direction;
    double offset_length;
    double ahead_on_station;
    double grade; // design elevation of a line stake
    double hinge_distance; // horizontal distance to the hinge point
    double hinge_height; // vertical distance to the hinge point; its sign gives cut or fill
    double centre_line_distance;
    double centre_line_height;
    double design_slope;
    double observed_slope;
    double offset_elevation; // the second value of the station-elevation record
    int32_t cut_fill_flag; // the cut/fill switch of a slope stake
};

// Zeroes every byte of the block, then marks it a point stake; a null block
// is ignored.
void cogo_stake_clear(cogo_stake_rec* block);
