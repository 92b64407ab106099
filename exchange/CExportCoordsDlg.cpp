#include "exchange/CExportCoordsDlg.h"

#include "platform/base/WinTypes.h"

CExportCoordsDlg::CExportCoordsDlg(CWnd*) { }

CExportCoordsDlg::~CExportCoordsDlg() = default;

int CExportCoordsDlg::DoModal()
{
    return IDCANCEL;
}
