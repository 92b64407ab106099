// ASCII coordinate files: any bytes imported in every layout with both
// delimiters into an in-memory point database, every question answered
// with Yes so that every line is tried.
// The import must leave the file as it was, store no more points than the
// file has lines, and store only points whose ID and texts fit the point
// record.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "exchange/CImportCoordsDlg.h"
#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/base/ResourceText.h"
#include "platform/win/UiDriver.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

CKestrelwickApp* AsciiApp()
{
    static CKestrelwickApp app;
    static CKestrelwickDoc document;
    static bool ready = false;
    if (!ready) {
        document.SetProjectName("FUZZ");
        app.SetProjectDoc(&document);
        // Lettered IDs too: files from elsewhere hold them.
        app.SetAlphanumericIds(1);
        ready = true;
    }
    return &app;
}

void ImportOnce(CKestrelwickApp* app, const std::string& path, int layout, char delimiter, size_t lines)
{
    CPointDatabase database;
    app->SetPointDatabase(&database);
    CImportCoordsDlg dialog;
    dialog.SetInputPath(CString(path.c_str()));
    dialog.SetLayout(layout);
    dialog.SetDelimiter(delimiter);
    dialog.SetWriteRawRecords(0);
    const int stored = dialog.ReadCoordinateFile();
    if (stored < 0 || static_cast<size_t>(stored) > lines)
        kwfuzz::Fail("the import stored more points than the file has lines");
    if (stored > database.GetPointCount())
        kwfuzz::Fail("the import counted points the database does not hold");
    for (int i = 0; i < database.GetPointCount(); ++i) {
        CCgPoint* point = database.GetPointAt(i);
        if (point == nullptr)
            kwfuzz::Fail("the point database lists a point that is not there");
        cogo_point_rec record;
        point->ToCogoPoint(&record);
        if (record.id[0] == '\0' || std::strlen(record.id) > 32 || std::strlen(record.code) > 65
            || std::strlen(record.note) > 32)
            kwfuzz::Fail("an imported point does not fit the point record");
    }
    app->SetPointDatabase(nullptr);
}

// The lines of the file as the import reads them: each ends at LF, CR LF
// or a CR alone.
size_t CountLines(const uint8_t* data, size_t size)
{
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n')))
            ++lines;
    return lines;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(ascii_coords_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    SetClockOverride(1700000000);
    AttachResourceTable();
    AsciiApp();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(ascii_coords_fuzz)(const uint8_t* data, size_t size)
{
    CKestrelwickApp* app = AsciiApp();
    const std::string path = kwfuzz::WriteInput("points.txt", data, size);
    const size_t lines = CountLines(data, size);
    for (int layout = 0; layout < 4; ++layout)
        for (char delimiter : { ',', ' ' })
            ImportOnce(app, path, layout, delimiter, lines);
    kwfuzz::ExpectFileUnchanged(path, data, size);
    // The progress windows the imports showed are freed by the message loop.
    UiPumpUntilIdle();
    return 0;
}
