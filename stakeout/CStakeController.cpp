#include "stakeout/CStakeController.h"

CStakeController::CStakeController() = default;

CStakeController::~CStakeController() = default;
