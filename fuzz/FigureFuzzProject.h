// The project the figures fuzz targets work in: an application object with a
// point database of the points "1" to "40", made once per process.
#pragma once

#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>
#include <memory>

namespace kwfuzz {

constexpr int kFigureProjectPoints = 40;

struct FigureProject {
    CKestrelwickApp app;
    CPointDatabase points;
};

inline FigureProject& TheFigureProject()
{
    static FigureProject project;
    static bool ready = false;
    if (!ready) {
        project.app.SetPointDatabase(&project.points);
        for (int i = 1; i <= kFigureProjectPoints; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%d", i);
            auto point = std::make_unique<CCgPoint>(CString(id));
            point->SetX(i * 3.0);
            point->SetY((i % 7) * 2.0);
            point->SetZ(100.0 + i);
            project.points.AddPoint(std::move(point));
        }
        ready = true;
    }
    return project;
}

} // namespace kwfuzz
