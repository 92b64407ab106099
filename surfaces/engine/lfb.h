// Surface files (".lfb"): one or more surfaces with all their arrays,
// nested sub-surfaces included. Files are written little-endian; a file
// written big-endian is read by swapping every value.
//
// A surface file comes from outside: every offset and count in it is
// checked against the file's size before anything is allocated or read, and
// a block that does not fit fails with a message, the registry as it was.
#pragma once

#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_surf.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Header words of the three versions; the flag marks a 64-byte block after
// the header word that the readers skip.
enum : uint32_t {
    LFB_VERSION = 0x0A000B05u,
    LFB_VERSION_196 = 0x0A000B14u,
    LFB_VERSION_172 = 0x0A000B04u,
    LFB_EXTRA_BLOCK = 0x00800000u,
};
// Bytes of a current surface header.
constexpr uint32_t LFB_HEADER_SIZE = 220;

// A surface file and its byte order: either its bytes in memory, or an open
// descriptor (`fd`, with `data` null) read from at each part's offset, so
// large arrays go straight into their own storage. `size` is the file's
// size either way; a read that comes back short fails like a part beyond
// the end.
struct lfb_file {
    const unsigned char* data = nullptr;
    size_t size = 0;
    bool swap = false;
    int fd = -1;
};

// Writes the surface `name` ("*..." every surface: the root, then the list;
// with `marked_only` only those with a save mark) to `path` (null or empty:
// asked for), under `stored` when given. The file is complete before it
// replaces the old one. 0, a prompt status, or the number of the message
// reported.
int lfb_write(const char* name, const char* path, int marked_only, const char* stored);
// The stored names of the file's surfaces in file order, as RTSTR records
// (free with lfb_list_free); null, after a message, when the file cannot be
// read.
cad_resbuf* lfb_list(const char* path);
void lfb_list_free(cad_resbuf* list);
// Reads the surface stored as `name` (case-insensitive) into the registry,
// replacing a surface of that name. 1 when placed, else 0 after a message.
int lfb_read_named(const char* path, const char* name);

// Appends one surface block at the end of `file` (its offsets absolute in
// `file`), nested blocks included.
void lfb_write_surface(std::string& file, surf* s, const char* stored);
// Reads the block at `offset` into `record` (zeroed first); 1, or 0 after a
// message with `record` emptied.
int lfb_read_surface(const lfb_file& file, surf* record, uint32_t version, int swap, uint32_t offset);

uint16_t lfb_swap16(uint16_t value);
uint32_t lfb_swap32(uint32_t value);
uint64_t lfb_swap64(uint64_t value);

// The first record of `head`'s list whose type is `type`, or null.
cad_resbuf* rb_find(cad_resbuf* head, int type);
