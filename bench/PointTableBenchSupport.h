// What the benchmarks over a project's point table share: the table of
// `count` points they are measured on (IDs 1 to count, northings scattered
// by a fixed sequence, eastings rising, elevations, two codes and the
// roles in turn), appended as one batch.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/CPointTable.h"

#include <cstdio>

inline void AppendBenchPoints(CPointTable& table, int count)
{
    table.BeginBatch();
    unsigned s = 12345;
    for (int i = 1; i <= count; ++i) {
        s = s * 1103515245u + 12345u;
        CCgPoint point;
        char id[16];
        std::snprintf(id, sizeof id, "%d", i);
        point.SetName(id);
        point.SetNorthing(5000.0 + (s >> 8) % 100000 * 0.01);
        point.SetEasting(2000.0 + i * 0.5);
        point.SetElevation(100.0 + i % 50);
        point.SetCode(i % 3 == 0 ? "CURB" : "TREE");
        point.SetRole(1 + i % 7);
        table.Append(&point);
    }
    table.EndBatch();
}

// A project's `count` points stored as a crew's would be, through the point
// database (IDs 1 to count on a 1 m grid a thousand points wide), with the
// table flushed once at the end.
inline void StoreBenchGridPoints(CPointDatabase& database, int count)
{
    CCgPoints* points = database.GetCollection();
    points->SetAutoFlush(0);
    for (int i = 1; i <= count; ++i) {
        cogo_point_rec rec {};
        std::snprintf(rec.id, sizeof rec.id, "%d", i);
        rec.north = 5000.0 + (i / 1000);
        rec.east = 1000.0 + (i % 1000);
        rec.elevation = 100.0;
        database.StorePoint(&rec, 0, 0, 1, 0, 0, 1, 0, 0, 0);
    }
    points->SetAutoFlush(1);
}
