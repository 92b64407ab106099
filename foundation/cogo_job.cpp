#include "foundation/cogo_job.h"

#include <cstring>

namespace {

// In the order of cogo_job_text_index.
constexpr const char* kJobTextKeys[cogo_job_text_count]
    = { "CrewMembers", "InstrumentName", "InstrumentSN", "Temperature", "Pressure", "PPM", "Note1", "Note2" };

} // namespace

const char* cogo_job_text_key(int index)
{
    if (index < 0 || index >= cogo_job_text_count)
        return nullptr;
    return kJobTextKeys[index];
}

void cogo_job_settings_clear(cogo_job_rec* record)
{
    if (record == nullptr)
        return;
    std::memset(record, 0, sizeof *record);
    // A cleared project works unscaled until its settings say otherwise.
    record->scale_factor = 1.0;
}
