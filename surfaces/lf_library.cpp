#include "surfaces/lf_library.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"

#include <string>

namespace {

int initialized = 0;

} // namespace

int lf_initialize(const char* dataPath)
{
    if (initialized)
        return 1;
    cad_set_support_folder(dataPath);
    if (!lf_start())
        return 0;
    initialized = 1;
    cad_printf("\nInitialized Modeling in KW");
    return 1;
}

int lf_install_support_files(const char* applicationFolder, const char* dataPath)
{
    if (dataPath == nullptr || dataPath[0] == '\0' || !FolderExists(CString(dataPath)))
        return 0;
    const CString data(dataPath);
    int written = 0;
    for (const lf_support_file& file : lf_support_files()) {
        const CString name(file.name);
        if (!FindFileNoCase(data, name).IsEmpty())
            continue;
        std::string content;
        const CString installed
            = applicationFolder != nullptr ? FindFileNoCase(CString(applicationFolder), name) : CString();
        if (installed.IsEmpty() || !ReadWholeFile(installed, content))
            content.assign(file.bytes, file.size);
        if (WriteFileAtomic(PathJoin(data, name), content))
            ++written;
    }
    return written;
}
