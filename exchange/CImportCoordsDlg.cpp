#include "exchange/CImportCoordsDlg.h"

#include "platform/base/WinTypes.h"

CImportCoordsDlg::CImportCoordsDlg(CWnd*) { }

CImportCoordsDlg::~CImportCoordsDlg() = default;

int CImportCoordsDlg::DoModal()
{
    return IDCANCEL;
}
