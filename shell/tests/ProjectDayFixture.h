// A project's field day made through the routines the crew's tools store
// through: control keyed in, a setup, side shots, traverse, stake and
// azimuth shots, GNSS stores, imports, edits, moves and deletions; and the
// project closed, opened again, or run in a child process that is killed
// at a chosen file operation, as a crash would leave its files.
#pragma once

#include "ProjectFixture.h"

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/FileIo.h"
#include "records/CRawFile.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Point ID and north, east, elevation.
struct HeldAt {
    double north = 0.0;
    double east = 0.0;
    double elevation = 0.0;
};
using HeldPointMap = std::map<std::string, HeldAt>;

class ProjectDayTest : public SiteProjectTest {
protected:
    static constexpr double kStationNorth = 5000.0;
    static constexpr double kStationEast = 1000.0;
    static constexpr double kStationElevation = 100.0;
    static constexpr double kInstrumentHeight = 1.5;

    std::string RawPath() const { return folder + "Site.raw"; }

    static cogo_point_rec Typed(const std::string& id, double north, double east, double elevation, const char* code)
    {
        cogo_point_rec r;
        cogo_point_init(&r);
        std::snprintf(r.id, sizeof r.id, "%s", id.c_str());
        std::snprintf(r.code, sizeof r.code, "%s", code);
        r.north = north;
        r.east = east;
        r.elevation = elevation;
        return r;
    }

    // A point keyed in on the store page: the table, then its SP record,
    // one action.
    void KeyIn(cogo_point_rec record)
    {
        CPointStoreAction action;
        action.Begin();
        action.TakePoint(Points(), record.id);
        ASSERT_EQ(Points().StorePoint(&record, 0, 1, cogo_role_user_entered(), 0, 0, 1, 0, 0, 1), 1);
        ASSERT_EQ(action.WriteRecords([&](CRawFile* raw) { raw->WriteStoredPoint(&record, 0); }), 1);
    }

    // Control 1 (the station) and 2 (the backsight, due north) keyed in,
    // and the setup on 1 with its records; the prism at `prism`.
    void GiveSetup(double prism)
    {
        ASSERT_NO_FATAL_FAILURE(KeyIn(Typed("1", kStationNorth, kStationEast, kStationElevation, "CP")));
        ASSERT_NO_FATAL_FAILURE(KeyIn(Typed("2", kStationNorth + 100.0, kStationEast, kStationElevation, "CP")));
        CT2Instrument* instrument = app->GetInstrument();
        instrument->SetObservation(kInstrumentHeight, 4);
        instrument->SetObservation(prism, 1);
        instrument->SetTargetHeightMode(1);
        CT2Setup* current = app->GetSetupManager()->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint("1");
        current->SetBacksightPoint("2");
        current->SetBacksightAzimuth(0.0);
        current->SetInstrumentHeight(kInstrumentHeight);
        current->SetReferences({ 0.0, 90.0, 100.0, prism });
        ASSERT_EQ(current->IsComplete(1), 1);
        ASSERT_EQ(Raw()->WriteSetupRecords(), 1);
    }

    static cogo_obs_rec Shot(double circle, double zenith, double slope, double prism)
    {
        return cogo_obs_rec { circle, zenith, slope, prism };
    }

    // An automatic side shot stored under the ID: the table, then LS and SS.
    void SideShot(const std::string& id, cogo_obs_rec observation)
    {
        app->GetInstrument()->SetObservation(observation.target_height, 1);
        app->GetSetupManager()->SetNextPointId(id.c_str(), 1);
        app->SetCurrentDescription("TREE");
        ASSERT_EQ(app->GetSetupManager()->StoreSideshotAuto(&observation), 1) << id << BoxTexts();
    }

    // A shot stored as a measuring tool stores it: the point where the
    // instrument lands the reading, then the tool's records.
    void ObservedShot(const std::string& id, cogo_obs_rec observation,
        const std::function<void(CRawFile*, const cogo_point_rec*, const cogo_point_rec*, const cogo_obs_rec*)>& records)
    {
        app->GetInstrument()->SetObservation(observation.target_height, 1);
        cogo_point_rec point = Typed(id, 0.0, 0.0, 0.0, "KERB");
        ASSERT_EQ(app->GetInstrument()->ComputeObservedPoint(observation.horizontal_angle, observation.zenith_angle,
                      observation.slope_distance, observation.target_height, &point, 1, nullptr),
            1);
        cogo_point_rec station = *app->GetSetupManager()->GetCurrentSetup()->GetStationCoords();
        ASSERT_EQ(CSetupManager::StoreMeasuredPoint(
                      &point, 1, 1, [&](CRawFile* raw) { records(raw, &station, &point, &observation); }),
            1)
            << id << BoxTexts();
    }

    // A GNSS point stored as the receiver's store does: the table, then the
    // epoch and the GS record.
    void GnssStore(const std::string& id, double north, double east, double elevation)
    {
        cogo_point_rec point = Typed(id, north, east, elevation, "GPS");
        RawGnssEpoch epoch {};
        epoch.time = 101500.0;
        epoch.latitude = 51.4769;
        epoch.longitude = -0.0005;
        epoch.height = elevation;
        ASSERT_EQ(CSetupManager::StoreMeasuredPoint(&point, 1, 1,
                      [&](CRawFile* raw) {
                          raw->WriteEpoch(epoch);
                          raw->WriteGnssStorePoint(&point);
                      }),
            1)
            << id << BoxTexts();
    }

    // Stored over the point of the same ID (the store page's "replace", a
    // benchmark's station): one action, the table changed in place, then
    // the crew's edit record.
    void StoreOver(const std::string& id, double north)
    {
        CCgPoint* held = Points().FindPoint(id.c_str());
        ASSERT_NE(held, nullptr) << id;
        cogo_point_rec record;
        held->ToCogoPoint(&record);
        record.north = north;
        CPointStoreAction action;
        action.Begin();
        action.TakePoint(Points(), record.id);
        ASSERT_EQ(Points().StorePoint(&record, 1, 1, held->GetRole(), 0, held->GetPntSurv(), 1, 0, 0, 1), 1);
        ASSERT_EQ(action.WriteRecords([&](CRawFile* raw) { raw->WriteStoredPoint(&record, 1); }), 1);
    }

    // Points moved together (a rotate, translate or scale; a restore): each
    // stored back in place in one commit of the table, then their edit
    // records in one append.
    void MovePoints(const std::vector<std::string>& ids, double dNorth, double dEast)
    {
        CPointStoreAction action;
        action.Begin();
        std::vector<CCgPoint*> moved;
        CCgPoints* collection = Points().GetCollection();
        collection->SetAutoFlush(0);
        for (const std::string& id : ids) {
            CCgPoint* held = Points().FindPoint(id.c_str());
            ASSERT_NE(held, nullptr) << id;
            cogo_point_rec record;
            held->ToCogoPoint(&record);
            record.north += dNorth;
            record.east += dEast;
            action.TakePoint(Points(), record.id);
            ASSERT_EQ(Points().StorePoint(&record, 1, 1, held->GetRole(), 0, held->GetPntSurv(), 1, 0, 0, 0), 1);
            moved.push_back(Points().FindPoint(id.c_str()));
        }
        collection->SetAutoFlush(1);
        ASSERT_EQ(action.WriteRecords([&](CRawFile* raw) {
            raw->WriteNote("Rotate/Translate/Scale");
            for (const CCgPoint* point : moved)
                raw->WriteEditedPoint(point);
        }),
            1);
    }

    void Delete(const std::string& id)
    {
        CCgPoint* held = Points().FindPoint(id.c_str());
        ASSERT_NE(held, nullptr) << id;
        ASSERT_TRUE(Points().DeletePointWithRecord(held, "Point Database")) << BoxTexts();
    }

    // The raw file processed again into the table, as the raw file
    // editor's "Reprocess File" does.
    void Reprocess() { ASSERT_EQ(Raw()->Process(CRawFile::kModeRecomputeUpdate, CString(), 1), 1); }

    // The project's points with their elevations.
    static HeldPointMap HeldWithHeights(const CPointDatabase& database)
    {
        HeldPointMap held;
        for (int i = 0; i < database.GetPointCount(); ++i)
            if (const CCgPoint* point = database.GetPointAt(i))
                held[std::string(point->GetName())] = { point->GetY(), point->GetX(), point->GetZ() };
        return held;
    }
    HeldPointMap Held3() { return HeldWithHeights(Points()); }

    // What `read` makes of the points a project rebuilt from its raw file
    // alone holds.
    template <class Read> auto FromRebuilt(Read read)
    {
        CPointDatabase rebuilt;
        CPointDatabase* project = app->GetPointDatabase();
        app->SetPointDatabase(&rebuilt);
        const bool processed
            = app->GetRawFile()->OpenAndProcess(CString(RawPath().c_str()), CRawFile::kModeRecomputeUpdate);
        app->SetPointDatabase(project);
        EXPECT_TRUE(processed);
        return read(static_cast<const CPointDatabase&>(rebuilt));
    }
    HeldPointMap Rebuilt3() { return FromRebuilt(HeldWithHeights); }

    // Two sets of points are the same points at the same places, to the
    // 0.1 mm a raw record holds.
    static ::testing::AssertionResult SamePoints(const HeldPointMap& a, const HeldPointMap& b)
    {
        std::string differences;
        for (const auto& [id, at] : a) {
            auto it = b.find(id);
            if (it == b.end()) {
                differences += " " + id + " only in the first;";
                continue;
            }
            auto near = [](double x, double y) {
                return (!cogo_is_valid(x) && !cogo_is_valid(y)) || std::fabs(x - y) <= 1e-4;
            };
            if (!near(at.north, it->second.north) || !near(at.east, it->second.east)
                || !near(at.elevation, it->second.elevation)) {
                char text[200];
                std::snprintf(text, sizeof text, " %s at %.4f %.4f %.4f and %.4f %.4f %.4f;", id.c_str(), at.north,
                    at.east, at.elevation, it->second.north, it->second.east, it->second.elevation);
                differences += text;
            }
        }
        for (const auto& [id, at] : b)
            if (a.count(id) == 0)
                differences += " " + id + " only in the second;";
        if (differences.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differences;
    }

    void CloseProject() { doc->OnNewDocument(); }

    // Opens the project; the texts of the boxes its open showed.
    std::string Reopen()
    {
        boxes->boxes.clear();
        EXPECT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
        return BoxTexts();
    }

    // In a child process: the project opened, `action` run, and the
    // process ended at once, nothing flushed or closed, just before its
    // file operation `killAt` + 1 after the open (a write, sync, truncate,
    // close or rename of any file); with `killAt` negative the action runs
    // to its end and the project is closed. Returns the number of file
    // operations the action made before it ended (all of them when it was
    // not killed). The project must be closed here.
    int RunInChild(int killAt, const std::function<void()>& action)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        if (child == 0) {
            ::close(pipeFds[0]);
            if (!doc->OnOpenDocument(folder.c_str()))
                ::_exit(2);
            ChildState& state = Child();
            state = ChildState { killAt, 0, pipeFds[1] };
            SetFileOpFaultHook(&KillHook);
            action();
            if (killAt < 0)
                doc->OnNewDocument();
            SetFileOpFaultHook(nullptr);
            ReportAndEnd();
        }
        ::close(pipeFds[1]);
        int count = -1;
        if (::read(pipeFds[0], &count, sizeof count) != static_cast<ssize_t>(sizeof count))
            count = -1;
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return count;
    }

private:
    struct ChildState {
        int killAt = -1;
        int seen = 0;
        int pipe = -1;
    };
    static ChildState& Child()
    {
        static ChildState state;
        return state;
    }
    [[noreturn]] static void ReportAndEnd()
    {
        const int seen = Child().seen;
        if (::write(Child().pipe, &seen, sizeof seen) != static_cast<ssize_t>(sizeof seen))
            ::_exit(3);
        ::_exit(0);
    }
    static FileOpFault KillHook(FileOp, const std::string&)
    {
        ChildState& state = Child();
        if (state.killAt >= 0 && state.seen >= state.killAt)
            ReportAndEnd();
        ++state.seen;
        return {};
    }
};
