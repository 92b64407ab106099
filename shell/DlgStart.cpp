#include "shell/DlgStart.h"

#include "platform/base/PathUtil.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

CDlgStart::CDlgStart() = default;

CDlgStart::~CDlgStart() = default;

CString CDlgStart::GetProjectPath() const
{
    return PathJoin(m_dataPath, m_projectName) + "/";
}

int CDlgStart::Run(int mode)
{
    if (mode == 1 && !m_projectName.IsEmpty())
        return ID_FILE_OPEN;
    return IDCANCEL;
}
