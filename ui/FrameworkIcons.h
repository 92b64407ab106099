// The pictures of the dialog framework (caption zones, OK and Cancel) in
// the program's resource table.
#pragma once

// Registers them once; later calls do nothing.
void RegisterFrameworkIcons();
