// Replies of a total station as the reader thread hands them on: any bytes
// under any model's parser, and the reply text operations (fields, strict
// numbers, fixed columns, check digits) over them. The reply sits in a
// buffer of exactly its own size, so a read past its length is a finding.
// The first input byte chooses the model and the port, the second the
// command part the reply is paired with (the texts the families compare);
// the rest is the reply (at most 2000 bytes, as a port slot holds).
// fuzz-options: -max_len=2100
#include "FuzzSupport.h"

#include "totalstation/CT2Instrument.h"
#include "totalstation/T2Model.h"

#include <cstring>
#include <memory>

namespace {

// Pending command parts the reply families pair their replies with.
const char* const kTsPending[] = { "", "Ea\r\n", "Ee\r\n", "A\r\n", "B\r\n", "C\r\n", "*ST1\r\n", "*SJ000000\r\n",
    "Dq\r\n", "De\r\n", "/Dm 1\r\n", "/Dp 8\r\n", "\x11", "%R1Q,2108,2108:30000,1\r\n", "%R1Q,2107,2107:1\r\n",
    "%R1Q,2117,2117:\r\n", "%R1Q,2003,2003:1\r\n", "%R1Q,5035,5035:\r\n", "%R1Q,5004,5004:\r\n",
    "%R1Q,6021,6021:\r\n", "%R1Q,110,110:\r\n", "GET/M/WI21\r\n", "GET/M/WI31\r\n", "GET/I/WI13\r\n",
    "CONF/90\r\n", "PASSWORD\r\n", "SET/160/0\r\n", "p\r\n", "u\r\n", "cfm\r\n", "$PLTIT,RQ,HV\r\n", "RG\r\n",
    "RG,7\r\n", "RG,9\r\n", "TG\r\n", "RG\x04", "RG,32\x04", "PV,20=0\x04", "PV,13\x04", "Distance", "Angle", "?\r\n",
    "a", "e", "C12064\x03", "C31065\x03", "C32066\x03", "C10066\x03", "C50070\x03", "C51071\x03", "C56064\x03",
    "\x02O81\x03", "\x02Y91\x03", "\x02T86\x03", "\x02I1072\x03", "ZRC000000075\x03", "ZBA1104\x03", "C067\x03",
    "C067\x03\r\n", "TMP073\x03", "Z34093\x03", "\x01" "CT\x02?CND\x03P\x04\r\n", "\x01" "CT\x02?HAN\x03R\x04\r\n",
    "\x01" "CT\x02!TGTN\x03Z\x04\r\n", "DISTANCE", "\x01" "CT\x02?BAT\x03R\x04\r\n", "FMS\r\n", "FMW\r\n",
    "?K00A\r\n" };

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(ts_reply_fuzz)(const uint8_t* data, size_t size)
{
    static CT2Instrument* instrument = [] {
        kwfuzz::QuietMessageBoxes();
        return new CT2Instrument();
    }();
    if (size < 2)
        return 0;
    const T2Model& model = T2ModelTable()[data[0] % kT2ModelCount];
    instrument->SelectModel(model.code, 0);
    int port = (data[0] >> 7) & 1;
    instrument->SetPendingCommand(kTsPending[data[1] % (sizeof kTsPending / sizeof kTsPending[0])]);
    size_t length = size - 2 > 2000 ? 2000 : size - 2;

    // The reader thread's copy: the bytes, then a zero.
    std::unique_ptr<char[]> line(new char[length + 1]);
    std::memcpy(line.get(), data + 2, length);
    line[length] = '\0';
    instrument->ParseResponse(line.get(), static_cast<int>(length), port);

    // The same bytes for the text operations (parsers may have edited the
    // line in place).
    std::memcpy(line.get(), data + 2, length);
    line[length] = '\0';
    const char separators[] = { ',', ' ', '\r', ';' };
    static char field[2000];
    for (char separator : separators) {
        int count = CT2Instrument::CountFields(line.get(), separator);
        for (int n = 0; n <= count && n < 64; ++n) {
            double value = 0.0;
            int whole = 0;
            CT2Instrument::GetField(line.get(), separator, n, field);
            CT2Instrument::GetFieldDouble(line.get(), separator, n, &value);
            CT2Instrument::GetFieldInt(line.get(), separator, n, &whole);
        }
    }
    int textLength = static_cast<int>(std::strlen(line.get()));
    for (int start = -1; start <= textLength && start < 40; start += 3) {
        double value = 0.0;
        CT2Instrument::GetSubstring(line.get(), start, start + 5, field);
        CT2Instrument::GetSubstringDouble(line.get(), start, start + 5, &value);
    }
    std::unique_ptr<char[]> withCheck(new char[length + 5]);
    std::memcpy(withCheck.get(), line.get(), length + 1);
    CT2Instrument::AppendBcc(withCheck.get());
    return 0;
}
