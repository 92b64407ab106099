// Small value and text routines of the COGO library: the no-value test that
// the whole program uses, tolerance comparison, heap texts and trimming, and
// the exact text of a number.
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

// The text of one rounded value that shows zero carries no sign: "-0.000",
// "-0+000.00", "-0'0\"" and "-0.0000" lose their minus (a value a hair below
// zero is zero at the precision shown; "-0.000" reads as a shot a hair off).
// Every writer of a rounded number goes through this rule.
void cogo_drop_sign_of_zero(char* text);
// `value` as "%.*f" writes it with `decimals` decimals: 0 (no sign) when it
// shows as zero, else the value itself (for writers of several fields).
double cogo_shown_value(double value, int decimals);

// The text of a number that reads back as the very same double.
struct cogo_exact_text_rec {
    char text[72];
};
// `value` written so that reading it back ("%lf", strtod, from_chars) gives
// exactly `value`: the fewest digits that do so, in plain decimals, with at
// least `min_decimals` decimals (0 to 17; zeros added, so 2.5 with six is
// "2.500000", as "%lf" writes it). A zero carries no sign. A value whose plain
// decimals would not fit (beyond about 1e50, or nearer zero than about
// 1e-45) is written in exponent form, which every reader takes as well; not
// a number and the infinities as "%f" writes them.
// Every writer of a number that a position, a scale or a transformation is
// rebuilt from (settings files, receiver profiles, the transformation's raw
// records) goes through this routine: six decimals of a latitude are 5 cm.
cogo_exact_text_rec cogo_exact_text(double value, int min_decimals);
