// Values as the fields of a .dbf record hold them: numbers as right-aligned
// decimal text, logicals as one letter, dates as YYYYMMDD. One place for the
// rules, so that what the engine writes any DBF reader reads back.
#pragma once

#include <cstddef>
#include <string>

// Reads numeric field text: blanks around an optional sign, digits, an
// optional '.' and digits, an optional exponent. A blank field is 0 and
// sound. Returns false (and 0) for any other text.
bool ParseDbfNumber(const char* text, size_t len, double& value);

// `value` right-aligned in `width` characters with `dec` decimals, as
// "%*.*f" writes it. Returns false, leaving `out` empty, when it does not fit
// (or is not a finite number).
bool FormatDbfNumber(double value, int width, int dec, std::string& out);

// A whole number right-aligned in `width` characters.
bool FormatDbfLong(long value, int width, std::string& out);

// True when the logical field byte means true (T, t, Y, y).
bool IsDbfTrue(char ch);
// The bytes a logical field may hold: T F Y N (any case), '?' and blank.
bool IsDbfLogicalByte(char ch);

// Eight digits (a date) or eight blanks (no date).
bool IsDbfDateText(const char* text, size_t len);

// An order-preserving 8-byte key of a number: comparing the keys byte by
// byte orders the numbers.
void EncodeDbfNumberKey(double value, unsigned char out[8]);
