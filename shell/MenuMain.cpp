#include "shell/MenuMain.h"

CMenuMain::CMenuMain() = default;

CMenuMain::~CMenuMain() = default;
