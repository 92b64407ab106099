// The driver base's helpers for the makes that talk in text lines.
#include "gnss/CGnssReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstdarg>
#include <cstdio>

int CGnssReceiver::SendCommandLine(int timeoutSeconds, const char* format, ...)
{
    char buffer[2000];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs even when it was cut, so this test also
    // catches truncation. The 3 covers CR, LF and the terminating zero: 1997 characters still fit,
    // 1998 do not.
    if (n < 0 || n + 3 > static_cast<int>(sizeof buffer))
        return 2;
    snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), "\r\n");
    return SendAndWait(buffer, 0, timeoutSeconds, 1, 1000);
}

// Needs a profile store to be set; an index of -1 or 3 gives set 0.
const GnssTolerance& CGnssReceiver::ActiveToleranceSet() const
{
    const GnssProfile& p = ProfileStore->GetProfile();
    return p.Tolerances[p.Tolerance >= 0 && p.Tolerance < 3 ? p.Tolerance : 0];
}

void CGnssReceiver::PreparePortForSetUp(int framingMode)
{
    if (Port == nullptr)
        return;
    Port->SetInactivityCheck(0);
    Port->SetWriteDelay(0.0, 0);
    Port->SetInactivitySeconds(5);
    Port->SetFramingMode(framingMode);
}

void CGnssReceiver::ClearPollCommands()
{
    // Zero lengths mark all eight places empty. The old list stays if the send mutex is never
    // obtained.
    const char* commands[8] = {};
    const int lengths[8] = {};
    SetPollCommands(commands, lengths, -1);
}

