// The surface library's entry points that the rest of the program calls.
// This is the share that start-up reaches today; the surfaces subsystem
// completes it.
#pragma once

#include "platform/base/CString.h"

#include <vector>

// Starts the surface library once with the data folder, where its support
// files are looked up (later calls answer 1 at once); 1 on success, 0 on
// failure, after which a later call tries again.
int lf_initialize(const char* dataPath);

// Puts each support file ("msgfile.qlb", "lf.qcf", "stdlf.cls") that the
// data folder lacks into it: the copy installed beside the program, else
// the one built into it. Answers the number of files written.
int lf_install_support_files(const char* applicationFolder, const char* dataPath);

// Announce a surface read from a LandXML file, or the one built from the
// project's points; 1.
int lf_register_xml_surface(const char* name);
int lf_register_realtime_surface(const char* name);
// Reads the announced surface file surface `name` into memory; 1 when it
// has a file to read from (whether it arrived is for the caller to see).
int lf_load_from_lfb(const char* name, int showMessages);
// Lists a surface file: `names` gets every stored name, "." included; the
// names other than "." are announced as surfaces of that file. The number
// of names other than ".", or 0.
int lf_read_lfb(const char* filePath, std::vector<CString>& names);
// Writes the surface (a name beginning with "*": every marked surface) to
// the file under `storedName` (null: its own name). 1 when written, 0 when
// the write failed (the writer said why).
int lf_write_lfb(const char* surfaceName, const char* filePath, const char* storedName);
// Frees and forgets a surface; a name not in memory empties ".". 1.
int lf_delete_surface(const char* name);
// Whether `name`, upper-cased, may name a surface in the library and its
// files: 1, or 0 after the library's own name-rule message.
int lf_check_surface_name(const char* name);
// Forgets every announced surface; 1.
int lf_reset_surfaces();
