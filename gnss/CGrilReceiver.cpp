/*
 * Turns calls for GRIL receivers into text command lines and hands their replies to a parser. Most
 * operations delegate to a shared Gril function with this object as host; that function sends
 * through SendCommand, and ParseMessage later feeds the answers to Replies, which works through
 * the same host. The Topcon flag chosen at construction selects the parser's rules, the first
 * commands and the number of attempts.
 */
#include "gnss/CGrilReceiver.h"

#include "gnss/CGPSSerial.h"
#include "gnss/GrilCommands.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstdio>
#include <cstring>

CGrilReceiver::CGrilReceiver(CGnssProfileStore* store, bool topcon)
    : CGnssReceiver(store)
    , Replies(topcon)
    , Topcon(topcon)
{
}

CGrilReceiver::~CGrilReceiver()
{
    // No reply may reach the parser of an object that is going.
    StopMonitor();
}

int CGrilReceiver::SendCommand(const char* text, int wait, int attempts, int pauseMs)
{
    if (IsDeviceLost())
        return 2;
    // The size passed to snprintf leaves room for the two end characters: at most 1997 characters
    // of text, then "\n\r" and the zero make 2000. Longer text is cut.
    char line[2000];
    snprintf(line, sizeof line - 2, "%s", text);
    strcat(line, "\n\r");
    return SendAndWait(line, 0, wait, Topcon ? 1 : attempts, pauseMs);
}

int CGrilReceiver::TextFits(const char* what, const char* text, const char* refused)
{
    if (IsCommandSafe(text, refused))
        return 1;
    CString message;
    message.Format("The %s holds a character that cannot be sent to the receiver (a quote, a comma, a separator "
                   "or a control character).",
        what);
    ShowJobStep(message);
    return Refuse(message);
}

bool CGrilReceiver::WantsCodeDifferential() const
{
    // Needs a profile store. A tolerance index outside 0 to 2, such as -1 or 3, selects set 0, as
    // in ApplyElevationMask.
    const GnssProfile& p = ProfileStore->GetProfile();
    const int set = p.Tolerance >= 0 && p.Tolerance < 3 ? p.Tolerance : 0;
    return p.Tolerances[set].Solution == 32;
}

double CGrilReceiver::GrilAntennaHeight()
{
    return ProfileStore != nullptr ? ProfileStore->GetAntennaHeight(1) : 0.0;
}

// Passing this object as host lets the parser fill Working, set the reply state and publish
// through the GrilHost overrides.
int CGrilReceiver::ParseMessage(const char* message, int length)
{
    return Replies.Parse(message, length, *this);
}

// ---- connection and set-up ---------------------------------------------------

int CGrilReceiver::Identify()
{
    Port->SetFramingMode(1);
    return GrilIdentify(*this);
}

int CGrilReceiver::Initialize()
{
    PreparePortForSetUp(1);
    Port->SetTerminators("\r\n");
    // Stops the output before the set-up commands go out. The results of the steps are not
    // collected, so 1 does not say that each was acknowledged.
    StopOutput();
    GrilInitialCommands(*this, Topcon);
    SetGlonass(1);
    SetDynamics(1, 1);
    SetAntenna();
    ApplyElevationMask();
    Port->SetInactivityCheck(1);
    return 1;
}

int CGrilReceiver::ApplyElevationMask()
{
    // Without a profile store no mask is sent, and the result is still 1.
    if (ProfileStore != nullptr) {
        const GnssProfile& p = ProfileStore->GetProfile();
        const int set = p.Tolerance >= 0 && p.Tolerance < 3 ? p.Tolerance : 0;
        SetElevationMask(p.Tolerances[set].SVMask);
    }
    return 1;
}

int CGrilReceiver::SetElevationMask(int mask)
{
    if (GrilSetElevationMask(*this, mask) != 1)
        return 0;
    // Kept only after success, so a refused mask leaves the earlier value; SetGlonass instead
    // records what was asked for, whatever the result.
    ElevationMask = mask;
    return 1;
}

int CGrilReceiver::StopOutput()
{
    SetPollCommands(nullptr, nullptr, -1);
    return GrilStopTerminalOutput(*this);
}

// ---- queries and settings ------------------------------------------------------

int CGrilReceiver::QueryStatus()
{
    return GrilQueryStatus(*this);
}

int CGrilReceiver::QueryReference()
{
    return GrilQueryReference(*this);
}

int CGrilReceiver::QuerySatellites()
{
    return GrilQuerySatellites(*this);
}

int CGrilReceiver::SetDynamics(int dynamic, int apply)
{
    return GrilSetDynamics(*this, dynamic, apply);
}

int CGrilReceiver::SetGlonass(int on)
{
    const int result = GrilSetGlonass(*this, on);
    GlonassOn = on;
    return result;
}

int CGrilReceiver::ResetReceiver()
{
    return GrilResetReceiver(*this);
}

int CGrilReceiver::ClearCorrectionMode()
{
    return GrilClearCorrectionMode(*this);
}

int CGrilReceiver::PowerOff()
{
    return GrilPowerOff(*this);
}

int CGrilReceiver::SetSerialEcho(int on, const char* letter)
{
    return GrilSetSerialEcho(*this, on, letter);
}

// ---- memory, files and raw logging -------------------------------------------------

int CGrilReceiver::QueryMemory()
{
    return GrilQueryMemory(*this);
}

int CGrilReceiver::QueryFileList()
{
    return GrilQueryFileList(*this);
}

// The buffer must hold 100 bytes; a longer name is cut to 99 characters. It is left untouched when
// the query fails or no published data can be had.
int CGrilReceiver::QueryLogFileName(char* buffer)
{
    const int result = QueryFileList();
    if (result == 1) {
        CGnssData copy;
        if (GetPublishedData(copy)) {
            CString name;
            copy.GetFileList()->GetCurrentName(name);
            snprintf(buffer, 100, "%s", name.c_str());
        }
    }
    return result;
}

int CGrilReceiver::StartLogging(const char* fileName, int intervalMs)
{
    if (!TextFits("file name", fileName, kGrilRefusedInName))
        return 0;
    return GrilStartLogging(*this, fileName, intervalMs);
}

int CGrilReceiver::StopLogging()
{
    return GrilStopLogging(*this);
}

int CGrilReceiver::DeleteFiles(const char* fileName, int)
{
    CString refusal;
    const int result = GrilDeleteFiles(*this, fileName, refusal);
    // A refusal text takes precedence over the numeric result and becomes the job's message.
    return refusal.IsEmpty() ? result : Refuse(refusal);
}
