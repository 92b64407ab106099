#include "exchange/CDlgExportDXF.h"

#include "platform/base/WinTypes.h"

CDlgExportDXF::CDlgExportDXF(CWnd*) { }

CDlgExportDXF::~CDlgExportDXF() = default;

int CDlgExportDXF::DoModal()
{
    return IDCANCEL;
}
