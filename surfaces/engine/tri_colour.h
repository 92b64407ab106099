// Triangle colouring. What stands so far is the colour method chosen by
// the `howcolor` and `slmeth` settings.
#pragma once

// Sets the colour method number from the `howcolor` text: 0 none, 1
// elevation, 2 slope, 3 slope in the unit of `slmeth`, 4 aspect, 5 to 7
// lighting and other-surface methods, 8 shadows.
void colour_method_from_name();
int colour_method();
