// What every fuzz target shares: a private folder for the files that readers
// taking a file name are given, silent message boxes, and the checks that
// turn a broken promise of a reader into a finding.
//
// A target is one <name>_fuzz.cpp that defines its entry point, puts the
// module-wide state it touches back to its start before it returns (so that
// each input runs alone and a leak is a real leak), and treats the input as
// a file of its format or as text typed by the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A target names its entry points with its own name (its file's, without
// ".cpp"):
//
//     extern "C" int KW_FUZZ_TEST_ONE_INPUT(ini_fuzz)(const uint8_t* data, size_t size)
//     extern "C" int KW_FUZZ_INITIALIZE(ini_fuzz)(int*, char***)
//
// Built for libFuzzer they are LLVMFuzzerTestOneInput and
// LLVMFuzzerInitialize. The replay program (KW_FUZZ_REPLAY) links every
// target into one program and compiles several in one batch, so there each
// entry carries its target's name; for the same reason a target's helpers
// need names that no other target uses.
#ifdef KW_FUZZ_REPLAY
#define KW_FUZZ_TEST_ONE_INPUT(target) kwfuzz_##target##_TestOneInput
#define KW_FUZZ_INITIALIZE(target) kwfuzz_##target##_Initialize
#else
#define KW_FUZZ_TEST_ONE_INPUT(target) LLVMFuzzerTestOneInput
#define KW_FUZZ_INITIALIZE(target) LLVMFuzzerInitialize
#endif

namespace kwfuzz {

// Message boxes and beeps answer as if the first button were pressed and
// show nothing. Call once (from the target's initializer or a static).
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

// Little-endian numbers of a file's header, for the targets' own walks of
// a layout, independent of the reader under test.
inline uint32_t LittleU16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}
inline uint32_t LittleU32(const uint8_t* p)
{
    return LittleU16(p) | (LittleU16(p + 2) << 16);
}

} // namespace kwfuzz
