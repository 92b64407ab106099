/*
 * Builds the text commands for the receiver and hands them to the host, whose send gives 0 for an
 * answered command. Ok and BothOk turn that into 1 for done, while GrilSendf fills in a format and
 * passes the host's result on. The queries return success or failure alone; what the receiver
 * reports comes back as lines that GrilReplyParser reads into the host's working data. No state is
 * kept here between calls: settings live in the receiver, so where two functions write the same
 * path, the later call stands.
 */
#include "gnss/GrilCommands.h"

#include "foundation/UnitsSettings.h"
#include "gnss/CGnssReceiver.h"
#include "platform/base/NumberText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

const char kGrilRefusedInName[] = "\",;*{}%=@";
const char kGrilRefusedInSecret[] = "\",";

int GrilSendf(GrilHost& host, int wait, int attempts, const char* format, ...)
{
    // Formats given to this function write a literal percent sign as "%%". Text beyond 1999
    // characters is cut off, and the shortened command is still sent.
    char text[2000];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return host.GrilSend(text, wait, attempts);
}

namespace {

// The command goes out as it stands, not through printf, so its percent signs are single ones,
// unlike those in the GrilSendf formats.
int Ok(GrilHost& host, const char* command)
{
    return host.GrilSend(command, -1, 1) == 0 ? 1 : 0;
}

int BothOk(GrilHost& host, const char* first, const char* second)
{
    // Both results are taken before they are compared, so the second command is sent even when the
    // first one failed.
    const int a = Ok(host, first);
    const int b = Ok(host, second);
    return a == 1 && b == 1 ? 1 : 0;
}

// An angle as the reference position takes it, "S33d15m00.00000s": the
// seconds rounded to the five decimals written (a carry goes up into the
// minutes), and the hemisphere the sign of the value written, so that an
// angle that shows as zero is on the positive side.
CString GrilAngle(double degrees, char positive, char negative)
{
    double sign = 1, whole = 0, minutes = 0, seconds = 0;
    CUnitsSettings::SplitDegrees(degrees, 5, &sign, &whole, &minutes, &seconds);
    CString text;
    // The seconds are padded to eight characters, so 5 is written "05.00000".
    text.Format("%.0lfd%.0lfm%08.5lfs", whole, minutes, seconds);
    // The minus is put in front of the digits so that TakeSignOfShownValue judges the sign by the
    // text as it will be sent; the hemisphere letter then stands for it.
    if (sign < 0)
        text.Insert(0, '-');
    const bool below = TakeSignOfShownValue(text);
    return (below ? negative : positive) + text;
}

} // namespace

int GrilIdentify(GrilHost& host)
{
    // QUIT is the text that GrilSetSerialEcho sets to end a pass-through. Sent first, it brings a
    // receiver left in that state back to reading commands; its result does not matter, because
    // without a pass-through there is nothing to end.
    host.GrilSend("QUIT", 0, 1);
    return Ok(host, "%req%print,/par/rcv:on");
}

int GrilSetElevationMask(GrilHost& host, int mask)
{
    // The sum counts failed commands. All three are sent whatever the earlier ones gave, so a
    // result of 0 can mean that some of the masks were changed.
    int sum = GrilSendf(host, -1, 1, "%%ack%%set,/par/pos/elm,%d", mask) != 0;
    sum += GrilSendf(host, -1, 1, "%%ack%%set,/par/out/elm/cur/log,%d", mask) != 0;
    sum += GrilSendf(host, -1, 1, "%%ack%%set,/par/out/elm/cur/term,%d", mask) != 0;
    return sum == 0 ? 1 : 0;
}

int GrilQueryStatus(GrilHost& host)
{
    return BothOk(host, "%req%print,/par/rcv:on", "%req%print,/par/pwr:on");
}

int GrilQueryReference(GrilHost& host)
{
    // The two answers take different ways through the parser: the first is found by its path and
    // read by ReferencePosition, the second is a DLINK line read by DataLink.
    return BothOk(host, "%req%print,/par/pos/pd/ref/pos/geo:on", "out,/cur/term,/msg/jps/DL:0");
}

int GrilQuerySatellites(GrilHost& host)
{
    // These constants are also what the parser compares with the pending command to see whether a
    // GSA or GSV sentence answers this query, so the same text must be sent here.
    return BothOk(host, kGrilQueryGsa, kGrilQueryGsv);
}

int GrilStopTerminalOutput(GrilHost& host)
{
    return Ok(host, "%ack%dm,/cur/term");
}

int GrilSetDynamics(GrilHost& host, int dynamic, int apply)
{
    // With `apply` other than 1 nothing is sent, and the 0 returned looks the same as a failed
    // command.
    if (apply != 1)
        return 0;
    return Ok(host, dynamic == 1 ? "%ack%set,/par/pos/pd/dyn,1" : "%ack%set,/par/pos/pd/dyn,0");
}

int GrilSetGlonass(GrilHost& host, int on)
{
    // The finished command holds 20 letters and 19 commas between them, 68 characters in all with
    // the path and braces, so it fits the buffer. A longer list needs this size checked again, as
    // strcat does not look at it.
    char command[100];
    snprintf(command, sizeof command, "%%ack%%set,/par/lock/glo/fcn,{");
    for (int i = 0; i < 20; ++i)
        strcat(command, i == 0 ? (on == 1 ? "y" : "n") : (on == 1 ? ",y" : ",n"));
    strcat(command, "}");
    return Ok(host, command);
}

int GrilResetReceiver(GrilHost& host)
{
    return Ok(host, "%ack%set,/par/reset,yes");
}

int GrilClearCorrectionMode(GrilHost& host)
{
    return BothOk(host, "%ack%set,/par/base/mode/,off", "%ack%set,/par/rover/mode/,off");
}

int GrilPowerOff(GrilHost& host)
{
    return Ok(host, "%ack%set,/par/power,off");
}

int GrilQueryMemory(GrilHost& host)
{
    return Ok(host, "%req%print,/par/dev/blk/a:on");
}

int GrilQueryFileList(GrilHost& host)
{
    // The list must be asked for before the current file: FileList empties the list and enters its
    // files as not current, and the reply to the second command then sets the current one.
    return BothOk(host, "%req%print,/log:on", "%req%print,/cur/log:on");
}

int GrilStartLogging(GrilHost& host, const char* fileName, int intervalMs)
{
    if (!CGnssReceiver::IsCommandSafe(fileName, kGrilRefusedInName))
        return 0;
    // Logging is started even when the file could not be created, and the result is 1 only if both
    // were answered. The interval is sent in seconds: 500 ms becomes "0.500000".
    const int created = GrilSendf(host, -1, 1, "%%ack%%create,/log/%s", fileName) == 0;
    const int started = GrilSendf(host, -1, 1, "%%ack%%em,/cur/log,/msg/def:%f", intervalMs / 1000.0) == 0;
    return created && started ? 1 : 0;
}

int GrilStopLogging(GrilHost& host)
{
    return Ok(host, "%ack%dm,/cur/log");
}

int GrilDeleteFiles(GrilHost& host, const char* fileName, CString& refusal)
{
    // The star is tested first because it is among the characters refused in a name and would
    // otherwise be turned away below.
    if (strcmp(fileName, "*") == 0)
        return Ok(host, "%ack%remove,/log/");
    if (*fileName == 0 || !CGnssReceiver::IsCommandSafe(fileName, kGrilRefusedInName)) {
        refusal = "The file name cannot be sent to the receiver: it is empty or holds a quote, a separator or a "
                  "control character.";
        return 0;
    }
    // A command that fails here also gives 0 but leaves `refusal` as it was, which lets the caller
    // tell a refused name from a receiver that did not carry out the command.
    return GrilSendf(host, -1, 1, "%%ack%%remove,%s", fileName) == 0 ? 1 : 0;
}

void GrilInitialCommands(GrilHost& host, bool topcon)
{
    host.GrilSend("%ack%set,/par/pos/minsnr,30", -1, 1);
    host.GrilSend("%ack%set,/par/pos/mode/cur,sp", -1, 1);
    host.GrilSend("%ack%set,/par/pos/sp/meas,ca", -1, 1);
    if (topcon)
        host.GrilSend("%ack%set,/par/pos/sys,{on,on}", -1, 1);
    host.GrilSend("%ack%set,/par/pos/datum/cur,W84", -1, 1);
    if (!topcon)
        host.GrilSend("%ack%set,/par/nmea/gp,off", -1, 1);
    // The reply to this query is what Options reads to learn whether the receiver has its GLONASS
    // option.
    host.GrilSend("%req%print,/par/opts:on", -1, 1);
}

int GrilSetSerialEcho(GrilHost& host, int on, const char* letter)
{
    if (on == 1) {
        // The order matters: the text that ends the pass-through is set before the terminal goes
        // into echo mode, and its output stays on /dev/null until the last command joins it to the
        // serial port.
        int sum = GrilSendf(host, -1, 1, "%%ack%%set,/par/dev/ser/%s/echo,/cur/term", letter);
        sum += GrilSendf(host, -1, 1, "%%ack%%set,/par/dev/ser/%s/imode,echo", letter);
        sum += host.GrilSend("%ack%set,/par/cur/term/eoff,QUIT", -1, 1);
        sum += host.GrilSend("%ack%set,/par/cur/term/echo,/dev/null", -1, 1);
        sum += host.GrilSend("%ack%set,/par/cur/term/imode,echo", -1, 1);
        sum += GrilSendf(host, -1, 1, "%%ack%%set,/par/cur/term/echo,/dev/ser/%s", letter);
        return sum;
    }
    // The echo-off text set above ends the pass-through.
    host.GrilSend("QUIT", 0, 1);
    // These undo the settings made above: the terminal and the serial port go back to command
    // mode, and the port's echo no longer reaches the terminal.
    host.GrilSend("%ack%set,/par/cur/term/imode,cmd", -1, 1);
    GrilSendf(host, -1, 1, "%%ack%%set,/par/dev/ser/%s/echo,/dev/null", letter);
    GrilSendf(host, -1, 1, "%%ack%%set,/par/dev/ser/%s/imode,cmd", letter);
    return 0;
}

void GrilRoverList(GrilHost& host, bool topcon, const char* letter)
{
    static const char* const kFirst[] = { "%ack%set,/par/rtcm/rover/ver,v2.3", "%ack%set,/par/rtcm/rover/locdtm,off",
        "%ack%set,/par/rtcm/rover/usenm,on", "%ack%set,/par/rtcm/rover/seqnum,on", "%ack%set,/par/rtcm/rover/mmi,off",
        "%ack%set,/par/rtcm/rover/full,def", "%ack%set,/par/cmr/rover/glo/type,3" };
    static const char* const kLast[] = { "%ack%set,/par/pos/pd/aflevel,medium", "%ack%set,/par/pos/pd/fixpos,off",
        "%ack%set,/par/pos/pd/meas/ca,on", "%ack%set,/par/pos/pd/meas/p1,on", "%ack%set,/par/pos/pd/meas/p2,on",
        "%ack%set,/par/pos/pd/scale,1", "%ack%set,/par/pos/pd/period,1", "%ack%set,/par/pos/pd/ion,on",
        "%ack%set,/par/pos/pd/ionr,4000", "%ack%set,/par/pos/pd/mem,0.9995", "%ack%set,/par/pos/pd/si,{off,off}",
        "%ack%set,/par/pos/pd/se,on", "%ack%set,/par/pos/pd/check,17", "%ack%set,/par/pos/pd/minsat,4",
        "%ack%set,/par/pos/pd/dyn,1", "%ack%set,/par/pos/pd/env,open", "%ack%set,/par/pos/pd/ionf,4.0",
        "%ack%set,/par/pos/pd/ref/clean,on", "%ack%set,/par/pos/pd/ref/keep,off" };
    // The lists go out in their written order with the make's own settings between them. kLast
    // sets "dyn" to 1, so a GrilSetDynamics call that asks for 0 must come after this function to
    // have effect.
    for (const char* command : kFirst)
        host.GrilSend(command, -1, 1);
    if (topcon) {
        host.GrilSend("%ack%set,/par/pos/cd/maxage,1", -1, 1);
    } else {
        host.GrilSend("%ack%set,/par/pos/cd/maxage,10", -1, 1);
        host.GrilSend("%ack%set,/par/pos/cd/port,any", -1, 1);
        host.GrilSend("%ack%set,/par/pos/cd/src/mode,any", -1, 1);
    }
    host.GrilSend("%ack%set,/par/pos/pd/mode,extrap", -1, 1);
    if (topcon)
        GrilSendf(host, -1, 1, "%%ack%%set,/par/pos/pd/port,/dev/ser/%s", letter);
    else
        host.GrilSend("%ack%set,/par/pos/pd/port,any", -1, 1);
    for (const char* command : kLast)
        host.GrilSend(command, -1, 1);
}

void GrilRoverModes(GrilHost& host, bool codeDifferential, bool floatMode)
{
    GrilSendf(host, -1, 1, "%%ack%%set,/par/pos/mode/cur,%s", codeDifferential ? "cd" : "pd");
    host.GrilSend("%ack%set,/par/pos/mode/sp,on", -1, 1);
    host.GrilSend("%ack%set,/par/pos/mode/cd,on", -1, 1);
    // The float mode is only switched on here; with `floatMode` false no command is sent and the
    // receiver keeps what it had.
    if (floatMode)
        host.GrilSend("%ack%set,/par/pos/mode/pf,on", -1, 1);
}

void GrilInputMode(GrilHost& host, const char* path, int correctionType, bool rtcm3)
{
    // A null input means that no command is sent, so for an unlisted type the port keeps its
    // former input mode.
    const char* input = nullptr;
    switch (correctionType) {
    case 7:
        input = "rtcm";
        break;
    case 8:
        input = rtcm3 ? "rtcm3" : nullptr;
        break;
    case 11:
    case 12:
        input = "cmr";
        break;
    case 14:
        input = "jps";
        break;
    default:
        break;
    }
    if (input != nullptr)
        GrilSendf(host, -1, 1, "%%ack%%set,/par/%s/imode,%s", path, input);
}

void GrilReferenceList(GrilHost& host, int stationId)
{
    static const char* const kList[] = { "%ack%set,/par/rtcm/base/ver,v2.3", "%ack%set,/par/rtcm/base/locdtm,off",
        "%ack%set,/par/rtcm/base/sys,{on,on}", "%ack%set,/par/rtcm/base/svm,0", "%ack%set,/par/rtcm/base/health,good",
        "%ack%set,/par/rtcm/base/meas/ca,on", "%ack%set,/par/rtcm/base/meas/p1,off",
        "%ack%set,/par/rtcm/base/meas/p2,off", "%ack%set,/par/cmr/base/motion,unknown",
        "%ack%set,/par/cmr/base/meas/p2,on", "%ack%set,/par/cmr/base/pcode,off", "%ack%set,/par/cmr/base/glo/type,3",
        "%ack%set,/par/ref/avg/mode,off" };
    for (const char* command : kList)
        host.GrilSend(command, -1, 1);
    GrilSendf(host, -1, 1, "%%ack%%set,/par/rtcm/base/stid,%d", stationId);
    // The identifier fills all three quoted fields: station 5 gives {"5","5","5"}.
    GrilSendf(host, -1, 1, "%%ack%%set,/par/cmr/base/desc,{\"%d\",\"%d\",\"%d\"}", stationId, stationId, stationId);
    GrilSendf(host, -1, 1, "%%ack%%set,/par/cmr/base/stid,%d", stationId);
}

int GrilReferencePosition(GrilHost& host, double latitude, double longitude, double height, bool antennaPoint)
{
    const CString lat = GrilAngle(latitude, 'N', 'S');
    const CString lon = GrilAngle(longitude, 'E', 'W');
    const char* const paths[] = { "pos/gps", "pos/glo", "arp/gps", "arp/glo" };
    int failures = 0;
    // Without `antennaPoint` the first two paths are sent, with it all four. A failure does not
    // stop the loop, so the result runs from 0 to 4 and some of the positions may be set when it
    // is not 0.
    for (int i = 0; i < (antennaPoint ? 4 : 2); ++i)
        failures += GrilSendf(host, -1, 1, "%%ack%%set,/par/ref/%s/geo,{W84,%s,%s,%+.3lf}", paths[i],
                        lat.c_str(), lon.c_str(), ShownValue(height, 3))
            != 0;
    return failures;
}

void GrilReferenceOutput(GrilHost& host, const char* target, int correctionType, int rtcmVersion, bool javad)
{
    // Version 7 carries the messages of versions 5 and 6 together, with message 3 named once. A
    // combination not listed leaves `messages` null and sends nothing; type 14 has its own full
    // path and does not use it.
    const char* messages = nullptr;
    if (correctionType == 7 && rtcmVersion == 5)
        messages = "rtcm{/18:1,/19:1,/22:15,/3:15}";
    else if (correctionType == 7 && rtcmVersion == 6)
        messages = "rtcm{/1:1,/31:1,/3:15}";
    else if (correctionType == 7 && rtcmVersion == 7)
        messages = "rtcm{/18:1,/19:1,/22:15,/3:15,/1:1,/31:1}";
    else if (correctionType == 8 && javad)
        messages = "rtcm3{/1004:1,/1012:1,/1006:10,/1008:10}";
    else if (correctionType == 11)
        messages = "cmr{/10:1,/0:1,/1:10}";
    else if (correctionType == 12)
        messages = "cmr{/10:1,/0:1,/9:1}";
    if (correctionType == 14)
        GrilSendf(host, -1, 1, "%%ack%%em,%s,/msg/rtk/jps/max", target);
    else if (messages != nullptr)
        GrilSendf(host, -1, 1, "%%ack%%em,%s,%s%s", target, javad ? "/msg/" : "", messages);
}

int GrilPowerDbm(int milliwatts)
{
    if (milliwatts <= 0)
        return 15;
    // 500 mW gives 26.99, which the cast cuts to 26; 10 mW gives 20 - 10 = 10, which is raised to
    // 15. Zero and negative powers were answered above because they have no logarithm.
    int dbm = static_cast<int>(10.0 * std::log10(milliwatts / 1000.0) + 30.0);
    return dbm < 15 ? 15 : dbm > 30 ? 30 : dbm;
}
