#include "shell/OptionsDlg.h"

COptionsDlg::COptionsDlg() = default;

COptionsDlg::~COptionsDlg() = default;

int COptionsDlg::ShowModeless(int)
{
    return 0;
}
