// The surface library's entry points that the rest of the program calls.
// This is the share that start-up reaches today; the surfaces subsystem
// completes it.
#pragma once

// Starts the surface library once with the data folder, where its support
// files are looked up (later calls answer 1 at once); 1 on success, 0 on
// failure, after which a later call tries again.
int lf_initialize(const char* dataPath);

// Puts each support file ("msgfile.qlb", "lf.qcf", "stdlf.cls") that the
// data folder lacks into it: the copy installed beside the program, else
// the one built into it. Answers the number of files written.
int lf_install_support_files(const char* applicationFolder, const char* dataPath);
