#include "coordsys/CLTPairsDlg.h"

CLTPairsDlg::CLTPairsDlg() = default;

CLTPairsDlg::~CLTPairsDlg() = default;
