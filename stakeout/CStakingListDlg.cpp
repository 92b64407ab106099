#include "stakeout/CStakingListDlg.h"

CStakingListDlg::CStakingListDlg() = default;

CStakingListDlg::~CStakingListDlg() = default;

int CStakingListDlg::ShowModeless(int)
{
    return 0;
}
