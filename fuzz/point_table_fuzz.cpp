// A project point table (".dbf") written by another program, as the point
// collection opens and loads it (CCgPoints::OpenOrCreate, LoadFromTable)
// into the point database: any bytes as the table. A table opened loads only
// points whose IDs and texts fit the point record, each found by its ID (a
// record whose ID holds a zero byte or is too long, or whose values are no
// point's, is left out with a message).
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

CKestrelwickApp& PointTableApp()
{
    static CKestrelwickApp app;
    return app;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(point_table_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    PointTableApp().SetAlphanumericIds(1);
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(point_table_fuzz)(const uint8_t* data, size_t size)
{
    CKestrelwickApp& app = PointTableApp();
    const std::string path = kwfuzz::WriteInput("points.dbf", data, size);
    {
        auto points = std::make_unique<CCgPoints>();
        CPointDatabase database;
        app.SetPointDatabase(&database);
        if (points->OpenOrCreate(path.c_str()) == 1 && points->LoadFromTable() == 1) {
            database.AttachCollection(points.get());
            for (int i = 0; i < database.GetPointCount(); ++i) {
                CCgPoint* point = database.GetPointAt(i);
                if (point == nullptr)
                    kwfuzz::Fail("the point database lists a point that is not there");
                // The ID as loaded, before the point record cuts it.
                if (point->GetName().GetLength() > 32)
                    kwfuzz::Fail("a loaded point's ID is longer than a point ID");
                if (point->GetRole() < 0 || point->GetRole() > 7 || point->GetPntSurv() < 0 || point->GetPntSurv() > 3)
                    kwfuzz::Fail("a loaded point has a role or survey type no point has");
                cogo_point_rec record;
                cogo_point_init(&record);
                point->ToCogoPoint(&record);
                if (std::strlen(record.id) > 32 || std::strlen(record.code) > 65 || std::strlen(record.note) > 32)
                    kwfuzz::Fail("a loaded point does not fit the point record");
                if (database.FindPoint(point->GetName()) != point)
                    kwfuzz::Fail("a loaded point is not found by its ID");
            }
            database.AttachCollection(nullptr);
        }
        app.SetPointDatabase(nullptr);
        points.reset();
    }
    app.GetDbfContext()->Close();
    kwfuzz::RemoveTemp("points.dbf");
    return 0;
}
