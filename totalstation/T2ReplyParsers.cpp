// The reply parsers of the model families. Each family reads its own reply
// grammar; what they all share is the acknowledgement: an ACK as the first
// character answers the pending command (NAK does not). These are the shares the reader
// thread reaches; the family grammars complete them.
#include "totalstation/CT2Instrument.h"

namespace {

constexpr char kAck = 0x06;

} // namespace

int CT2Instrument::ParseAcknowledgement(const char* line, int length) const
{
    // Nothing pending is not tested: a command of one zero byte leaves
    // LastCommand empty, and an unasked ACK ends no later wait, since the
    // sender resets the response event before every send.
    if (line == nullptr || length < 1)
        return 0;
    // Line framing may leave a CR or LF before the reply.
    int i = 0;
    while (i < length && (line[i] == '\r' || line[i] == '\n'))
        ++i;
    return i < length && line[i] == kAck ? 1 : 0;
}

int CT2Instrument::ParseGeoComReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseGsiReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseGsi8Reply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseDistoReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseImpulseReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseSrxReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseSetReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseAngleStream(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseFoifReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseGeodimeterReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::Parse5600RobotReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::Parse5600Reply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParsePentaxReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseTopconRoboticReply(char* line, int length, int port)
{
    return ParseAcknowledgement(line, length);
}
int CT2Instrument::ParseTopconReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseSouthReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseNikonReply(char* line, int length) { return ParseAcknowledgement(line, length); }
int CT2Instrument::ParseEltaReply(char* line, int length) { return ParseAcknowledgement(line, length); }
