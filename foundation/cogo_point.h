// The COGO library's point record, its settings (linear unit, combined
// scale factor), the bridge to the project's point database, elementary
// plane geometry and angle text. Angles are decimal degrees, azimuths
// clockwise from grid north, distances in the library's linear unit.
#pragma once

#include <cstdint>

struct cogo_point_rec {
    // Handle of the project point the record was filled from, resolved by
    // the point database; 0 when the record stands alone.
    int32_t link;
    double east;
    double north;
    double elevation;
    char code[66];
    char note[33];
    char id[33];
    int32_t status;
};

// Point roles and attributes handed to the point database's store.
int cogo_role_null();
int cogo_role_measured();
int cogo_role_calculated();
int cogo_role_user_entered();
int cogo_dtm_attribute_null();
int cogo_dtm_attribute_by_feature();
int cogo_survey_order_null();

cogo_point_rec* cogo_point_init(cogo_point_rec* rec);
int cogo_point_has_position(const cogo_point_rec* rec);
int cogo_point_fetch(cogo_point_rec* rec);
int cogo_find_point(const char* id, cogo_point_rec* rec);
void cogo_point_id_copy(const cogo_point_rec* rec, char* buffer);
int cogo_point_link_valid(const cogo_point_rec* rec);
void cogo_report_point_error();
void cogo_show_message();

// Linear unit codes of the library: 0 international feet, 1 US survey feet,
// 2 metres.
void cogo_set_linear_units(int code);
int cogo_get_linear_units();
void cogo_set_scale_factor_option(int flag);
int cogo_get_scale_factor_option();
// A factor the library takes (a finite number from 0.001 up); another one
// is set as 1.
bool cogo_scale_factor_usable(double factor);
void cogo_set_scale_factor(double factor);
double cogo_get_scale_factor();
void cogo_convert_length(int from_code, double* value);

// How the library shows directions (mode: 0 quadrant bearings, 1 north
// azimuths, 2 south azimuths) and reads them (code: 1 quadrant bearings,
// 2 north azimuths, 3 south azimuths). A value outside its range is kept as 0.
void cogo_set_direction_display_mode(int mode);
int cogo_get_direction_display_mode();
void cogo_set_direction_input_mode(int code);
int cogo_get_direction_input_mode();

// Geometry: an angle that cannot be formed (a missing record or position,
// coincident points at an angle's vertex) is the no-value mark; a point laid
// out from no position or with an unset value gets no position and result 0.
double cogo_distance(const cogo_point_rec* a, const cogo_point_rec* b);
double cogo_azimuth(const cogo_point_rec* a, const cogo_point_rec* b);
double cogo_angle_right(const cogo_point_rec* back, const cogo_point_rec* at, const cogo_point_rec* ahead);
int cogo_point_by_bearing(const cogo_point_rec* from, double azimuth, double distance, cogo_point_rec* out);
int cogo_point_by_bearing_ptr(
    const cogo_point_rec* from, const double* azimuth, const double* distance, cogo_point_rec* out);
int cogo_same_point(const cogo_point_rec* a, const cogo_point_rec* b);
double cogo_reverse_azimuth(double angle);
double cogo_normalize_azimuth(double angle);
double cogo_angle_difference(double first, double second);

// Packed DDD.MMSS text with 0 to 9 digits of the seconds' decimals (more are
// cut to 9); the buffer holds 32 bytes. Unset angles give empty text.
void cogo_dms_text(double angle, int second_decimals, char* buffer);
double cogo_dms_text_to_degrees(const char* text);
double cogo_dms_separated_to_degrees(const char* text);
// A packed DDD.MMSS value in degrees; the no-value mark when its minutes or
// seconds are 60 or more (see cogo_dms_parts_to_degrees).
double cogo_packed_dms_to_degrees(double value);
// Degrees, minutes and seconds (none negative) as decimal degrees, or the
// no-value mark when the minutes or the seconds are 60 or more: no angle is
// written so, and a damaged digit (45 minutes arriving as 75) must fail
// rather than move the angle. Every reader of sexagesimal fields composes
// its angle here.
double cogo_dms_parts_to_degrees(double degrees, double minutes, double seconds);
// The buffer holds 32 bytes; at most 12 decimals are written.
void cogo_distance_text(char* buffer, int extra_decimals, double value);

// Puts the library's module-wide settings back to their start values; tests
// call it between cases.
void cogo_point_reset_settings();
