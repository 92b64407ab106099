// Conversion between the program's Windows-1252 text and UTF-8, used at the
// boundaries: file names handed to the OS, drawn text, XML output.
#pragma once

#include <string>
#include <string_view>

// The continuation bytes a UTF-8 lead byte announces; 0 for a byte that
// leads no character.
int Utf8Continuations(unsigned char lead);

std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold become '?'. Malformed UTF-8 bytes
// are taken as Windows-1252 bytes, so that old ANSI files still read.
std::string Utf8ToCp1252(std::string_view text);
// The length of the well-formed UTF-8 character that starts `text` (two to
// four bytes); 0 for an ASCII byte, a byte that starts no character, a
// character cut off, an overlong form, a surrogate or a code point beyond
// Unicode.
size_t Utf8CharacterLength(std::string_view text);
// Unicode code point of a Windows-1252 byte (0 for the five unassigned ones
// maps to the C1 control of the same value, as Windows does).
char32_t Cp1252ToCodePoint(unsigned char ch);
// The Windows-1252 byte of a code point, or -1 when it has none.
int CodePointToCp1252(char32_t cp);
