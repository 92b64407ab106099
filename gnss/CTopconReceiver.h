// The driver of Topcon receivers, the GRIL twin of the Javad driver: the same
// command transport, most of the same commands and reply parser, but no
// network client (no NTRIP, no GSM modem of the receiver), no filter reset,
// a simpler correction link set-up, one attempt for every command, and
// baseline and covariance polled only while the solution is RTK float or
// fixed.
#pragma once

#include "gnss/CGrilReceiver.h"

class CTopconReceiver : public CGrilReceiver {
public:
    explicit CTopconReceiver(CGnssProfileStore* store);
    ~CTopconReceiver() override;

    int SetAntenna() override;
    // The position poll, and baseline and covariance while the solution is
    // RTK float or fixed.
    int StartOutput() override;
    // 1 when every counted command (the port's line settings and the radio
    // steps) was answered.
    int ConfigureLink(int mode, int data, double latitude, double longitude, double height, int referenceId) override;
    int DisconnectLink() override;
    int GetLinkInfoMask() override { return 111; }

    const char* GetPortLetter() const { return PortLetter; }
    int GetLastSolutionType() const { return LastSolutionType.load(); }

private:
    void GrilSolutionType(int type) override;
    // The poll list for the last solution type; `blocking` false from the
    // parser, which must not wait for the send mutex.
    void LoadPolls(bool blocking);
    int RadioSteps(int operation);
    void RoverSteps();

    char PortLetter[8] = {};
    std::atomic<int> LastSolutionType { 2 };
};
