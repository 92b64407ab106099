// The radio modem service of the driver base: reading and writing the
// settings of the radio that carries the correction link.
#include "gnss/CGnssReceiver.h"

int CGnssReceiver::QueryRadio(int /*family*/, const char* /*prefix*/, RadioRecord* record)
{
    InitRadioRecord(Radio);
    if (record)
        *record = Radio;
    return 0;
}

int CGnssReceiver::SetRadio(int /*family*/, const char* /*prefix*/, int /*fhType*/, int /*channel*/,
    int /*protocol*/, int /*power*/, RadioRecord* record)
{
    if (record)
        *record = Radio;
    return 0;
}

int CGnssReceiver::ParseRadioReply(const char* /*message*/, int /*length*/) { return 0; }
