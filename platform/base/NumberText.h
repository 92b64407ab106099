// The one rule for the sign of a rounded number, for every writer of a
// number both programs have: a value that shows as zero at the decimals it
// is written with carries no sign. "-0.00" reads as a value a hair below
// zero, and readers of the files (other programs, a DBF reader, a person)
// take it for one; the value shown is plain zero.
#pragma once

#include <string>

class CString;

// "%.*f" of `value` with `decimals` decimals (0 and up), without a minus
// when no digit of it is other than zero. Not a number and the infinities
// as "%f" writes them.
std::string FixedText(double value, int decimals);
// FixedText(value, decimals).size(), without writing the text where the
// value's magnitude settles it (away from a power of ten and from zero):
// a check that a number fits its field costs a comparison, not a format.
size_t FixedTextLength(double value, int decimals);
// The minus signs of a text of one rounded value are dropped when none of
// its digits is 1 to 9: "-0.000", "-0+000.00", "-0'0\"" lose their sign.
void DropSignOfZero(char* text);
void DropSignOfZero(CString& text);
// For texts that write the sign as a letter (a hemisphere, a side): drops a
// sign that the text of one rounded value shows as zero, then takes off the
// minus that is left. True when the value shown is below zero.
bool TakeSignOfShownValue(CString& text);
// `value` as "%.*f" writes it with `decimals` decimals: 0 (no sign) when it
// shows as zero, else the value itself (for formats of several fields).
double ShownValue(double value, int decimals);
