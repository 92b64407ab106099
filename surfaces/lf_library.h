// The surface library's entry points that the rest of the program calls.
// This is the share that start-up reaches today (initialising it with the
// application folder); the surfaces subsystem completes it.
#pragma once

// Initialises the surface library once (later calls answer 1 at once);
// 1 on success, 0 on failure.
int lf_initialize(const char* applicationFolder);
