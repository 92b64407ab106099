/*
 * Sends a Javad receiver its antenna offsets, poll list, filter resets and NTRIP mountpoint as
 * GRIL command lines. The send helpers give 0 for an answered command, and the methods here turn
 * that into their own 1 for success. Jobs that use the receiver's network client stop the output
 * first and start it again at the end. SelectMountpoint sends only the mountpoint, so the caster's
 * address and login have to be in the receiver already.
 */
#include "gnss/CJavadReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/GrilCommands.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstdio>
#include <cstring>

CJavadReceiver::CJavadReceiver(CGnssProfileStore* store)
    : CGrilReceiver(store, false)
{
}

CJavadReceiver::~CJavadReceiver()
{
    // No reply may reach this make's parts of the parser once they go.
    StopMonitor();
}

int CJavadReceiver::SetAntenna()
{
    // Without a profile store both offsets go out as 0.000 and replace what the receiver held.
    const double phaseCentre = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
    const double referencePoint = ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(2) : 0.0;
    GrilSendf(*this, -1, 1, "%%ack%%set,/par/ref/ant/offs,{0,0,%.3f}", phaseCentre);
    GrilSendf(*this, -1, 1, "%%ack%%set,/par/ref/ant/arpoffs,{0,0,%.3f}", referencePoint);
    return 1;
}

// ---- output and settings ---------------------------------------------------------

int CJavadReceiver::StartOutput()
{
    // The five unused slots are null with length 0; a command and its length share an index.
    const char* const commands[8] = { kGrilPollBaseline, kGrilPollCovariance, kGrilPollPosition };
    const int lengths[8] = { static_cast<int>(strlen(kGrilPollBaseline)),
        static_cast<int>(strlen(kGrilPollCovariance)), static_cast<int>(strlen(kGrilPollPosition)) };
    SetPollCommands(commands, lengths, -1);
    return 1;
}

int CJavadReceiver::ResetFilter()
{
    // Both resets are sent even when the first one fails, because the results are combined only
    // afterwards.
    const int a = SendCommand("%ack%set,/par/pos/filt/reset,on") == 0;
    const int b = SendCommand("%ack%set,/par/pos/pd/reset,on") == 0;
    return a && b ? 1 : 0;
}

// ---- NTRIP -------------------------------------------------------------------------

int CJavadReceiver::RequestSourceTable(int)
{
    StopOutput();
    const int table = SendCommand("%req%print,/par/net/tcpcl/ntrip/table:on", 30);
    SendCommand("%req%print,/par/net/tcpcl/error:on");
    StartOutput();
    return table == 0 ? 1 : 0;
}

int CJavadReceiver::SelectMountpoint(const char* mountpoint, int formatClass, int ggaFlag)
{
    const char* name = mountpoint != nullptr ? mountpoint : "";
    // An empty name only takes the client off the caster.
    if (*name != 0 && !IsMountpointName(name))
        return Refuse("The mountpoint's name cannot be sent to the receiver.");
    StopOutput();
    int sum = 0;
    SendCommand("%ack%set,/par/net/tcpcl/mode,off");
    // If the switch-off is not confirmed, sum stays non-zero and the input mode below is not set,
    // even when the client connects later.
    sum += SendCommand("%req-off%print,/par/net/tcpcl/state:on", -1, 15);
    if (*name != 0) {
        SendCommand(ggaFlag == 1 ? "%ack%set,/par/net/tcpcl/ntrip/nmea,10" : "%ack%set,/par/net/tcpcl/ntrip/nmea,-1");
        GrilSendf(*this, -1, 1, "%%ack%%set,/par/net/tcpcl/ntrip/mountpt,%s", name);
        SendCommand("%ack%set,/par/net/tcpcl/mode,ntrip");
        sum += SendCommand("%req-connected%print,/par/net/tcpcl/state:on", -1, 30);
        if (sum == 0) {
            static const char* const kInputModes[] = { nullptr, "%ack%set,/par/dev/tcpcl/a/imode,rtcm",
                "%ack%set,/par/dev/tcpcl/a/imode,rtcm3", "%ack%set,/par/dev/tcpcl/a/imode,cmr" };
            // Slot 0 is null and must not be sent; class 2, for example, selects rtcm3.
            if (formatClass >= 1 && formatClass <= 3)
                SendCommand(kInputModes[formatClass]);
        }
    }
    SendCommand("%req%print,/par/net/tcpcl/error:on");
    StartOutput();
    return sum == 0 ? 1 : 0;
}
