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
// The same conversion for text that must keep apart what it was given
// (names of elements, and anything a save writes back): a character that
// Windows-1252 lacks is written "&#xHEX;" (upper-case hexadecimal), and an
// '&' that would begin such a text of its own is written "&#x26;", so that
// two texts that differ stay two texts and the UTF-8 comes back whole
// through Cp1252KeptApartToUtf8.
std::string Utf8ToCp1252KeptApart(std::string_view text);
// Whether `text` holds a character Utf8ToCp1252KeptApart writes as an escape.
bool NeedsKeepingApart(std::string_view utf8);
// The length of the "&#xHEX;" escape that Utf8ToCp1252KeptApart would make,
// at the start of `text`, with its code point in `cp`; 0 when `text` does
// not start with one (an escape of a character Windows-1252 holds, other
// than '&', is text as it stands).
size_t KeptApartEscapeLength(std::string_view text, char32_t& cp);
// UTF-8 of Windows-1252 text, with the escapes of Utf8ToCp1252KeptApart
// turned back into their characters.
std::string Cp1252KeptApartToUtf8(std::string_view text);
// Appends the UTF-8 of a code point (one to four bytes).
void AppendUtf8(std::string& out, char32_t cp);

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
