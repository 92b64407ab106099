// An ASCII import into a project as the program opens it: the point table
// opened and read as a project load attaches it (its points drawn on the
// map), the project's raw file open and "Write SP record to raw file" on,
// as the import dialog leaves it. 100,000 and 1,000,000 points (Standard
// layout, comma) go into an empty project; each run starts from a fresh
// project folder.
//
// The baseline in the same run: a plain C++ read of the same file (getline,
// strtod) and shapelib writing the records read to a DBF with the point
// table's fields (DBFCloneEmpty of the project's table), the fields each
// point fills (ID, note, northing, easting, elevation, code, role), synced
// once at the end as the import syncs its table. Goal: the import within 2x
// the baseline ("vs_baseline").
//
// The import fails the run (SkipWithError) unless every point is in the
// project's collection, the table on file counts every one of them (its
// header read back from the file), the raw file holds an SP record for
// each, and the baseline's DBF counts as many records.
//
// The raw records' cost (`BM_AsciiImportWithAndWithoutRawRecords`): the
// same file imported into an empty project with "Write SP record to raw
// file" on and then off, in each iteration; the import with them writes and
// syncs them a batch at a time before the table's commit of the batch's
// points. Goal: with them within 2x of without ("with_vs_without"). Fails
// unless both imports store every point into the collection and the table
// on file, and the raw file then records each point or none.
// Line work following an overwrite import
// (`BM_OverwriteImportUnderFigures`): 100,000 points imported into a
// project whose figures table holds 50,000 nodes (500 figures of 100 nodes
// over every other point) and opened as a project load opens it, then the
// same points moved 0.5 m east and 0.25 m north imported again with
// "Overwrite Existing Coordinates": each point written over takes its
// figure nodes along. Timed: the second import, what the crew waits for.
// Fails unless every point moved and every node of every figure lies on
// its point as it now is.
// The suite's smoke run (SmokeRun.h) uses 2,000 and 20,000 points, and
// 2,000 points under 1,000 nodes, which show the same faults.
#include "AsciiBenchSupport.h"

#include "exchange/CImportCoordsDlg.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include "SmokeRun.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool SmallRun()
{
    return kwbench::SmokeRun();
}

// A project folder in /tmp with the app, the map view (made on no window:
// the scene is built, nothing painted), the point database and its
// collection opened as a project load opens it.
struct ImportProject {
    ImportProject()
    {
        char pattern[] = "/tmp/kw-project-import-bench-XXXXXX";
        folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        folder += "/";
        AttachResourceTable();
        app.SetAppDirectory(CString(folder.c_str()));
        app.SetProjectFolder(CString(folder.c_str()));
        app.SetAlphanumericIds(1);
        SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDNO; });
        app.CreateMapView(nullptr);
        theLandXmlDocument.BuildDisplay(false);
        app.SetPointDatabase(&db);
    }
    ~ImportProject()
    {
        Release();
        app.SetPointDatabase(nullptr);
        app.GetDbfContext()->Close();
        std::string command = "rm -rf '" + folder + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }
    void Release()
    {
        db.AttachCollection(nullptr);
        theLandXmlDocument.SetProjectPoints(nullptr);
        points.reset();
    }
    // An empty project: the table made and read, the raw file made, in the
    // order the program's project load takes.
    bool OpenEmpty()
    {
        Release();
        std::remove(TablePath().c_str());
        std::remove(RawPath().c_str());
        points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        if (points->OpenOrCreate(TablePath().c_str()) != 1)
            return false;
        points->SetName("job");
        points->CreateDisplay("job");
        points->MarkLoaded();
        points->SetDisplayed();
        points->ShowFaces();
        points->ShowText();
        points->ShowLines();
        points->ShowMarkers();
        points->SetVisible();
        points->SetFlags(points->GetFlags() | CLandXmlElement::kCurrent);
        points->LoadFromTable();
        db.AttachCollection(points.get());
        theLandXmlDocument.SetProjectPoints(points.get());
        CRawFile* raw = app.GetRawFile();
        if (!raw->OpenAndProcess(CString(RawPath().c_str()), CRawFile::kModeScan))
            return false;
        raw->Close();
        return true;
    }
    std::string TablePath() const { return folder + "job.dbf"; }
    std::string RawPath() const { return folder + "job.raw"; }

    std::string folder;
    CKestrelwickApp app;
    CPointDatabase db;
    std::unique_ptr<CCgPoints> points;
};

// The record count in a DBF file's header, as any reader takes it.
long CountOnFile(const std::string& path)
{
    unsigned char header[8] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const size_t n = file != nullptr ? std::fread(header, 1, sizeof header, file) : 0;
    if (file != nullptr)
        std::fclose(file);
    if (n != sizeof header)
        return -1;
    return static_cast<long>(header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24);
}

long RawStorePointRecords(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    long records = 0;
    char line[1100];
    while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr)
        records += std::strncmp(line, "SP,", 3) == 0;
    if (file != nullptr)
        std::fclose(file);
    return records;
}

void SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

// shapelib writing the records to a DBF with the project table's fields;
// the number of records its file counts.
int ShapelibWrite(const std::string& layoutPath, const std::string& path, const std::vector<cogo_point_rec>& records)
{
    DBFHandle layout = DBFOpen(layoutPath.c_str(), "rb");
    if (layout == nullptr)
        return -1;
    DBFHandle out = DBFCloneEmpty(layout, path.c_str());
    DBFClose(layout);
    if (out == nullptr)
        return -1;
    const int name = DBFGetFieldIndex(out, "NAME");
    const int desc = DBFGetFieldIndex(out, "DESC");
    const int north = DBFGetFieldIndex(out, "NORTH");
    const int east = DBFGetFieldIndex(out, "EAST");
    const int elevation = DBFGetFieldIndex(out, "ELEVATION");
    const int code = DBFGetFieldIndex(out, "CODE");
    const int role = DBFGetFieldIndex(out, "ROLE");
    int row = 0;
    for (const cogo_point_rec& record : records) {
        DBFWriteStringAttribute(out, row, name, record.id);
        DBFWriteStringAttribute(out, row, desc, record.note);
        DBFWriteDoubleAttribute(out, row, north, record.north);
        DBFWriteDoubleAttribute(out, row, east, record.east);
        DBFWriteDoubleAttribute(out, row, elevation, record.elevation);
        DBFWriteStringAttribute(out, row, code, record.code);
        DBFWriteIntegerAttribute(out, row, role, 6);
        ++row;
    }
    DBFClose(out);
    SyncFile(path);
    DBFHandle check = DBFOpen(path.c_str(), "rb");
    const int count = check != nullptr ? DBFGetRecordCount(check) : -1;
    if (check != nullptr)
        DBFClose(check);
    return count;
}

void BM_AsciiImportIntoProject(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ImportProject project;
    const std::string path = project.folder + "import.csv";
    WriteAsciiBenchFile(path, count);
    const std::string basePath = project.folder + "baseline.dbf";
    double import = 0, plain = 0, shapelib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!project.OpenEmpty()) {
            state.SkipWithError("the project cannot be opened");
            return;
        }
        std::remove(basePath.c_str());
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        CImportCoordsDlg dialog;
        dialog.SetInputPath(CString(path.c_str()));
        dialog.SetWriteRawRecords(1);
        const int imported = dialog.ReadCoordinateFile();
        const double importRun = SecondsSince(start);

        start = std::chrono::steady_clock::now();
        std::vector<cogo_point_rec> records;
        const size_t read = PlainAsciiRead(path, records);
        const double plainRun = SecondsSince(start);
        start = std::chrono::steady_clock::now();
        const int written = ShapelibWrite(project.TablePath(), basePath, records);
        const double shapelibRun = SecondsSince(start);

        import += importRun;
        plain += plainRun;
        shapelib += shapelibRun;
        if (imported != count || project.points->GetPointCount() != count) {
            state.SkipWithError("not every point was imported into the project");
            return;
        }
        if (CountOnFile(project.TablePath()) != count) {
            state.SkipWithError("the point table on file does not count every imported point");
            return;
        }
        if (RawStorePointRecords(project.RawPath()) != count) {
            state.SkipWithError("the raw file does not record every imported point");
            return;
        }
        if (read != static_cast<size_t>(count) || written != count) {
            state.SkipWithError("the baseline did not read and write every point");
            return;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["import_s"] = import / runs;
    state.counters["plain_read_s"] = plain / runs;
    state.counters["shapelib_write_s"] = shapelib / runs;
    state.counters["vs_baseline"] = plain + shapelib > 0 ? import / (plain + shapelib) : 0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void BM_AsciiImportWithAndWithoutRawRecords(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ImportProject project;
    const std::string path = project.folder + "import.csv";
    WriteAsciiBenchFile(path, count);
    double seconds[2] = { 0, 0 };
    for (auto _ : state) {
        for (int writeRaw : { 1, 0 }) {
            state.PauseTiming();
            if (!project.OpenEmpty()) {
                state.SkipWithError("the project cannot be opened");
                return;
            }
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            CImportCoordsDlg dialog;
            dialog.SetInputPath(CString(path.c_str()));
            dialog.SetWriteRawRecords(writeRaw);
            const int imported = dialog.ReadCoordinateFile();
            seconds[writeRaw] += SecondsSince(start);
            if (imported != count || project.points->GetPointCount() != count
                || CountOnFile(project.TablePath()) != count) {
                state.SkipWithError("not every point was imported into the project and its table");
                return;
            }
            if (RawStorePointRecords(project.RawPath()) != (writeRaw == 1 ? count : 0)) {
                state.SkipWithError("the raw file does not record the points as the import was set");
                return;
            }
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["with_raw_s"] = seconds[1] / runs;
    state.counters["without_raw_s"] = seconds[0] / runs;
    state.counters["with_vs_without"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count * 2);
}

// The Standard file of the first `count` points, each moved by (east,
// north).
void WriteMovedBenchFile(const std::string& path, int count, double east, double north)
{
    AsciiCoordinateFormat format;
    std::string text;
    for (int i = 0; i < count; ++i) {
        cogo_point_rec record = AsciiBenchRecord(i);
        record.east += east;
        record.north += north;
        AppendAsciiCoordinateLine(text, record, nullptr, format, 3);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// Every node of every figure on its point as the point now is; the nodes
// counted.
bool FiguresOnTheirPoints(CFigureDatabase& figures, CPointDatabase& points, long* nodes)
{
    *nodes = 0;
    for (const FigureRecord* figure = figures.GetFirstFigure(); figure != nullptr; figure = figure->next)
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
            ++*nodes;
            const CCgPoint* point = points.FindPoint(node->point.id);
            if (point == nullptr || std::fabs(node->point.east - point->GetX()) > 1e-6
                || std::fabs(node->point.north - point->GetY()) > 1e-6)
                return false;
        }
    return true;
}

void BM_OverwriteImportUnderFigures(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int figureCount = static_cast<int>(state.range(1));
    constexpr int kNodesPerFigure = 100;
    const double kEast = 0.5, kNorth = 0.25;
    ImportProject project;
    const std::string path = project.folder + "import.csv";
    const std::string movedPath = project.folder + "moved.csv";
    WriteAsciiBenchFile(path, count);
    WriteMovedBenchFile(movedPath, count, kEast, kNorth);
    const CString figuresBase = CString((project.folder + "job").c_str());
    for (auto _ : state) {
        state.PauseTiming();
        if (!project.OpenEmpty()) {
            state.SkipWithError("the project cannot be opened");
            return;
        }
        std::remove((project.folder + "job_figures.dbf").c_str());
        CImportCoordsDlg first;
        first.SetInputPath(CString(path.c_str()));
        first.SetWriteRawRecords(1);
        if (first.ReadCoordinateFile() != count) {
            state.SkipWithError("the points were not imported");
            return;
        }
        // The figures table, written once and opened as a project load
        // opens it: every node linked to its point and drawn.
        auto figures = std::make_unique<CFigureDatabase>();
        project.app.SetFigureDatabase(figures.get());
        {
            CFigureDatabase writer;
            writer.Open(&project.db, figuresBase);
            for (int f = 0; f < figureCount; ++f) {
                FigureRecord* figure = writer.NewFigure();
                figure->number = static_cast<int16_t>(f + 1);
                figure->created = 1;
                FigureNode* last = nullptr;
                for (int n = 0; n < kNodesPerFigure; ++n) {
                    const cogo_point_rec record = AsciiBenchRecord((2 * (f * kNodesPerFigure + n)) % count);
                    cogo_point_rec stored;
                    cogo_point_init(&stored);
                    project.db.FindPoint(record.id)->ToCogoPoint(&stored);
                    FigureNode* node = CFigureDatabase::NewNode(&stored, FigureNodeStraight);
                    node->figure = figure;
                    node->node_number = n + 1;
                    node->previous = last;
                    (last != nullptr ? last->next : figure->first_node) = node;
                    last = node;
                }
                figure->node_count = kNodesPerFigure;
                writer.AddFigure(figure, false);
            }
            writer.Save();
            writer.Close();
        }
        figures->Open(&project.db, figuresBase);
        state.ResumeTiming();

        CImportCoordsDlg moved;
        moved.SetInputPath(CString(movedPath.c_str()));
        moved.SetWriteRawRecords(1);
        moved.SetOverwrite(1);
        const int imported = moved.ReadCoordinateFile();

        state.PauseTiming();
        const CCgPoint* sample = project.db.FindPoint(AsciiBenchRecord(count - 1).id);
        if (imported != count || sample == nullptr
            || std::fabs(sample->GetX() - (AsciiBenchRecord(count - 1).east + kEast)) > 1e-6) {
            state.SkipWithError("the moved points were not imported over the project's");
            return;
        }
        long nodes = 0;
        if (!FiguresOnTheirPoints(*figures, project.db, &nodes)) {
            state.SkipWithError("a figure node did not follow its point");
            return;
        }
        if (nodes != static_cast<long>(figureCount) * kNodesPerFigure) {
            state.SkipWithError("the figures do not hold every node");
            return;
        }
        state.counters["nodes"] = static_cast<double>(nodes);
        figures->Close();
        project.app.SetFigureDatabase(nullptr);
        figures.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_OverwriteImportUnderFigures)
    ->Apply([](benchmark::internal::Benchmark* bench) {
        if (SmallRun())
            bench->Args({ 2000, 10 });
        else
            bench->Args({ 100000, 500 });
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void ImportSizes(benchmark::internal::Benchmark* bench)
{
    if (SmallRun())
        bench->Arg(2000)->Arg(20000);
    else
        bench->Arg(100000)->Arg(1000000);
}
BENCHMARK(BM_AsciiImportIntoProject)->Apply(ImportSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AsciiImportWithAndWithoutRawRecords)
    ->Apply(ImportSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
