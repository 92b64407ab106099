// The raw file, plain and enciphered: any bytes read record by record by the
// raw file reader in both forms, then opened as the project's raw file and
// processed in scan mode (every record interpreted, points stored into an
// in-memory point database).
// The reader must hand on records no longer than a record, move forward
// with every record, and never read past the file; processing must leave
// the file exactly as it was and keep the point IDs it stores sound.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "foundation/Blowfish.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/base/ResourceText.h"
#include "platform/win/UiDriver.h"
#include "records/CRawFile.h"
#include "records/CRawFileReader.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

CKestrelwickApp* RawApp()
{
    static CKestrelwickApp app;
    static CKestrelwickDoc document;
    static bool ready = false;
    if (!ready) {
        document.SetProjectName("FUZZ");
        app.SetProjectDoc(&document);
        ready = true;
    }
    return &app;
}

const CBlowfish& Cipher()
{
    static const CBlowfish cipher(reinterpret_cast<const unsigned char*>(CRawFile::kDefaultCipherKey),
        std::strlen(CRawFile::kDefaultCipherKey));
    return cipher;
}

// Reads every record of the file in one form.
void ReadAll(const std::string& path, size_t size, bool enciphered)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        kwfuzz::Fail("the input file cannot be opened");
    CRawFileReader reader;
    reader.Attach(fd, enciphered, enciphered ? &Cipher() : nullptr);
    char buffer[CRawFileReader::kBufferSize];
    int flags = 0;
    int length = 0;
    size_t records = 0;
    int64_t before = reader.Tell();
    while (reader.Next(buffer, &flags, &length)) {
        if (++records > size)
            kwfuzz::Fail("the raw file reader handed on more records than the file has bytes");
        if (reader.Tell() <= before || reader.Tell() > static_cast<int64_t>(size))
            kwfuzz::Fail("the raw file reader did not move forward inside the file");
        before = reader.Tell();
        if (length < 0 || length > CRawFileReader::kMaxRecordLength + 1 || buffer[length] != '\0')
            kwfuzz::Fail("a record handed on does not fit a record");
        if ((flags & CRawFileReader::kRecordUnreadable) == 0
            && std::strlen(buffer) != static_cast<size_t>(length))
            kwfuzz::Fail("a record called sound holds a zero byte");
        if (enciphered && flags != CRawFileReader::kRecordSound)
            kwfuzz::Fail("an enciphered record handed on is not sound");
    }
    if (reader.Tell() > static_cast<int64_t>(size))
        kwfuzz::Fail("the raw file reader ended past the end of the file");
    if (reader.HadReadError())
        kwfuzz::Fail("reading a plain file failed");
    reader.Detach();
    ::close(fd);
}

// Opens the file as the project's raw file and processes it in scan mode.
void Process(CKestrelwickApp* app, const std::string& path, const uint8_t* data, size_t size, bool enciphered)
{
    CPointDatabase database;
    app->SetPointDatabase(&database);
    cogo_point_reset_settings();
    CRawFile* raw = app->GetRawFile();
    raw->SetEncrypted(enciphered ? 1 : 0);
    if (!raw->OpenAndProcess(CString(path.c_str()), CRawFile::kModeScan))
        kwfuzz::Fail("an existing raw file could not be opened");
    kwfuzz::ExpectFileUnchanged(path, data, size);
    for (int i = 0; i < database.GetPointCount(); ++i) {
        CCgPoint* point = database.GetPointAt(i);
        if (point == nullptr)
            kwfuzz::Fail("the point database lists a point that is not there");
        const CString name = point->GetName();
        if (name.IsEmpty() || name.GetLength() > 32)
            kwfuzz::Fail("a point stored from the raw file has an ID no point may have");
    }
    raw->Close();
    app->SetPointDatabase(nullptr);
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(raw_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // A fixed clock: the records written nowhere still carry a time.
    SetClockOverride(1700000000);
    AttachResourceTable();
    RawApp();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(raw_fuzz)(const uint8_t* data, size_t size)
{
    CKestrelwickApp* app = RawApp();
    const std::string path = kwfuzz::WriteInput("survey.raw", data, size);
    for (bool enciphered : { false, true }) {
        ReadAll(path, size, enciphered);
        Process(app, path, data, size, enciphered);
    }
    // The progress window that processing showed is freed by the message
    // loop, as in the program. Running the loop here frees it within this
    // input: libFuzzer runs its leak check after every input that leaves
    // memory behind, which made this target crawl.
    UiPumpUntilIdle();
    return 0;
}
