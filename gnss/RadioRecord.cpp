#include "gnss/RadioRecord.h"

#include <cstring>

void InitRadioRecord(RadioRecord& record)
{
    std::memset(&record, 0, sizeof record);
    record.Family = 1;
}
