// The user's own folders for what a program keeps for them, after the XDG
// base directory rules: the data home ($XDG_DATA_HOME, else
// ~/.local/share) and the configuration home ($XDG_CONFIG_HOME, else
// ~/.config), each with the program's own folder inside. A variable that
// does not hold an absolute path is not used, as the rules say.
#pragma once

#include "platform/base/CString.h"

// <data home>/<program>, without a trailing '/'. Not created here.
CString UserDataFolder(const CString& program);
// <configuration home>/<program>, without a trailing '/'. Not created here.
CString UserConfigFolder(const CString& program);
