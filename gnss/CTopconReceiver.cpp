#include "gnss/CTopconReceiver.h"

#include "gnss/GrilCommands.h"

#include <cstring>

CTopconReceiver::CTopconReceiver(CGnssProfileStore* store)
    : CGrilReceiver(store, true)
{
}

CTopconReceiver::~CTopconReceiver()
{
    // No reply may reach this make's parts of the parser once they go.
    StopMonitor();
}

void CTopconReceiver::GrilSolutionType(int type)
{
    // On the monitor thread: the poll list changes without waiting for the
    // send mutex, which the poll thread holds while it waits for this reply.
    if (LastSolutionType.exchange(type) != type)
        LoadPolls(false);
}

void CTopconReceiver::LoadPolls(bool blocking)
{
    const int type = LastSolutionType.load();
    const bool rtk = type == 2048 || type == 32768;
    const char* commands[8] = {};
    int lengths[8] = {};
    if (rtk) {
        commands[0] = kGrilPollBaseline;
        commands[1] = kGrilPollCovariance;
        commands[2] = kGrilPollPosition;
    } else {
        commands[0] = kGrilPollPosition;
    }
    for (int i = 0; i < 8; ++i)
        lengths[i] = commands[i] != nullptr ? static_cast<int>(strlen(commands[i])) : 0;
    if (blocking)
        SetPollCommands(commands, lengths, -1);
    else
        ReplacePollCommands(commands, lengths, -1);
}

int CTopconReceiver::SetAntenna()
{
    SendCommand("%ack%set,/par/ref/ant/offs,{0,0,0}");
    return 1;
}

int CTopconReceiver::StartOutput()
{
    LoadPolls(true);
    return 1;
}
