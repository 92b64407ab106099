#include "cogotools/CCalculatorDlg.h"

#include "platform/base/WinTypes.h"

CCalculatorDlg::CCalculatorDlg() = default;

CCalculatorDlg::~CCalculatorDlg() = default;

int CCalculatorDlg::RunModal()
{
    m_result.Empty();
    return IDCANCEL;
}
