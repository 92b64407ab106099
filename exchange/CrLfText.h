// The exchange formats' text files are Windows text files: every line ends
// in CR LF. Records are formatted with "\n" as line end and appended through
// these, which write each line feed as CR LF.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

void AppendCrLf(std::string& out, const char* text, std::size_t length);
// `format` filled with `args` as printf does.
void AppendFormattedCrLf(std::string& out, const char* format, va_list args);
