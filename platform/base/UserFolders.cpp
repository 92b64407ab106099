// The user's data and configuration folders (XDG base directories).
#include "platform/base/UserFolders.h"

#include "platform/base/PathUtil.h"

#include <cstdlib>

namespace {

CString BaseFolder(const char* variable, const char* underHome)
{
    // Reading value[0] needs only a non-null pointer: an empty value gives its terminating zero,
    // fails the '/' test and falls back to the folder under home, as an unset or relative one
    // does.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return FromOsPath(value);
    return PathJoin(HomeFolder(), underHome);
}

} // namespace

CString UserDataFolder(const CString& program)
{
    return PathJoin(BaseFolder("XDG_DATA_HOME", ".local/share"), program);
}

CString UserConfigFolder(const CString& program)
{
    return PathJoin(BaseFolder("XDG_CONFIG_HOME", ".config"), program);
}
