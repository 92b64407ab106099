/*
 * Puts a staking block into its blank state.
 */
#include "foundation/cogo_stake.h"

#include <cstring>

void cogo_stake_clear(cogo_stake_rec* block)
{
    if (block == nullptr)
        return;
    std::memset(block, 0, sizeof *block);
    // Must follow the memset, since zero is no listed kind.
    block->block_kind = cogo_stake_point;
}
