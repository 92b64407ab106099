// What every fuzz target shares: a private folder for the files that readers
// taking a file name are given, silent message boxes, and the checks that
// turn a broken promise of a reader into a finding.
//
// A target is one <name>_fuzz.cpp that defines LLVMFuzzerTestOneInput, puts
// the module-wide state it touches back to its start before it returns (so
// that each input runs alone and a leak is a real leak), and treats the
// input as a file of its format or as text typed by the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kwfuzz {

// Message boxes and beeps answer as if the first button were pressed and
// show nothing. Call once (from LLVMFuzzerInitialize or a static).
void QuietMessageBoxes();

// A path named `name` in this process's own temporary folder (made on first
// use under $TMPDIR, else /tmp, and removed at exit).
std::string TempPath(const char* name);
// Writes the input to TempPath(name), replacing what was there; the path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);
// Removes a file of the temporary folder, if it is there.
void RemoveTemp(const char* name);

// Reports `what` on standard error and aborts, which libFuzzer records as a
// crash with the input that caused it.
[[noreturn]] void Fail(const char* what);
// Fails unless the file at `path` still holds exactly these bytes: a reader
// never writes back to the file it reads.
void ExpectFileUnchanged(const std::string& path, const uint8_t* data, size_t size);

// The input as text: bytes up to the first NUL (C text never holds one).
std::string AsText(const uint8_t* data, size_t size);

} // namespace kwfuzz
