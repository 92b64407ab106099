#include "coordsys/CCoordSysSettingsDlg.h"

#include "platform/base/WinTypes.h"

CCoordSysSettingsDlg::CCoordSysSettingsDlg() = default;

CCoordSysSettingsDlg::~CCoordSysSettingsDlg() = default;

int CCoordSysSettingsDlg::RunModal(int mode)
{
    (void)mode;
    return IDCANCEL;
}
