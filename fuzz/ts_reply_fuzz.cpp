// Replies of a total station as the reader thread hands them on: any bytes
// under any model's parser, and the reply text operations (fields, strict
// numbers, fixed columns, check digits) over them. The reply sits in a
// buffer of exactly its own size, so a read past its length is a finding.
// The first input byte chooses the model and the port; the rest is the
// reply (at most 2000 bytes, as a port slot holds).
// fuzz-options: -max_len=2100
#include "FuzzSupport.h"

#include "totalstation/CT2Instrument.h"
#include "totalstation/T2Model.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CT2Instrument* instrument = [] {
        kwfuzz::QuietMessageBoxes();
        return new CT2Instrument();
    }();
    if (size < 1)
        return 0;
    const T2Model& model = T2ModelTable()[data[0] % kT2ModelCount];
    instrument->SelectModel(model.code, 0);
    int port = (data[0] >> 7) & 1;
    size_t length = size - 1 > 2000 ? 2000 : size - 1;

    // The reader thread's copy: the bytes, then a zero.
    std::unique_ptr<char[]> line(new char[length + 1]);
    std::memcpy(line.get(), data + 1, length);
    line[length] = '\0';
    instrument->ParseResponse(line.get(), static_cast<int>(length), port);

    // The same bytes for the text operations (parsers may have edited the
    // line in place).
    std::memcpy(line.get(), data + 1, length);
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
