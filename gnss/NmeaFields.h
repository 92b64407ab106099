// Fields and checksums of receiver messages: the field splitter every
// driver's parser uses (commas, semicolons and the asterisk separate;
// braces and double quotes group) and the NMEA 0183 checksum.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>

// 0 for an empty text, else 1 plus the separators that count.
int CountFields(const char* text);
// Field n (from 1) without its enclosing braces; 1 when present and not
// empty, else 0 and `field` unchanged.
int GetField(const char* text, int n, CString& field);
int GetFieldDouble(const char* text, int n, double& value);
int GetFieldInt(const char* text, int n, int& value);
int GetFieldLong(const char* text, int n, int& value);

// Appends "*hh\r\n" (the XOR of the characters after the "$") to the text
// in a buffer of `capacity` bytes; 0 and the text unchanged when it would
// not fit.
int AppendNmeaChecksum(char* text, size_t capacity);

// The verdict on a sentence's "*hh": 1 it matches, 0 the sentence has no
// checksum, -1 it is wrong or malformed.
int CheckNmeaChecksum(const char* sentence);
