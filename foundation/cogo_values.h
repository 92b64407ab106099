// Small value and text routines of the COGO library: the no-value test that
// the whole program uses, tolerance comparison, heap texts and trimming.
#pragma once

// The mark that a double holds no value. Everything up to 0.1 above it, and
// everything from 99999999 up, also counts as "not set".
inline constexpr double cogo_no_value = -99999999.0;

// The library's rounded constants: kept as the design fixes them (not the
// full-precision values) so that results match the field program's.
inline constexpr double cogo_deg_to_rad = 0.01745329251994;
inline constexpr double cogo_two_pi = 6.2831853071796;
inline constexpr double cogo_pi = 3.1415926535898;

int cogo_is_valid(double x);
int cogo_nearly_equal(double a, double b, double tolerance);
char* cogo_set_string(char** slot, const char* text);
void cogo_free_string_array(int count, char*** array);
void cogo_trim_blanks(char* text);
void cogo_trim_white(char* text);
int cogo_is_integer_text(const char* text);
