// What the surface library's fuzz targets share: the library put back to
// its start, and a file's bytes.
#pragma once

#include "platform/base/FileIo.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"

#include <string>

inline std::string SurfaceFuzzRead(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(CString(path.c_str()), bytes);
    return bytes;
}

inline void SurfaceFuzzReset()
{
    surf_registry_reset();
    lf_msg_free();
    lf_state = lf_engine_state();
    lf_opt = lf_options {};
}
