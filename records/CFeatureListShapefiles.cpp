// The shapefile export: a point shapefile per point feature and of all
// points, a polyline shapefile of all figures, each beside a DBF table that
// is its attribute table (record n of the shapefile is record n of the
// table). shapelib writes the ".shp" and ".shx" files and their boxes, under
// a temporary name beside the files of the last export, which they replace
// only once both are whole and on the disk.
#include "records/CFeatureList.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/CPointTable.h"
#include "platform/base/AtomicFileWriter.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/dbf/Field4.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MessageDlg.h"

#include <shapefil.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kArcStep = 6.0; // degrees between the vertices of an arc
constexpr double kPi = 3.14159265358979323846;

// Grid azimuth from a to b in decimal degrees, [0, 360), clockwise from
// north.
double Azimuth(const cogo_point_rec& a, const cogo_point_rec& b)
{
    double azimuth = std::atan2(b.east - a.east, b.north - a.north) * 180.0 / kPi;
    return azimuth < 0.0 ? azimuth + 360.0 : azimuth;
}

// The Z of a vertex. A shapefile has no mark for a missing Z (only its
// measures have one): a point without elevation lies at 0, never at the
// no-value mark, and the export's message names it.
constexpr double kNoZ = 0.0;

// The project's files share this base: folder and project name.
CString ProjectPath()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetProjectDoc() == nullptr)
        return CString();
    return app->GetProjectFolder() + app->GetProjectDoc()->GetProjectName();
}

// Both files of one shapefile, closed on every path; the temporary files
// are removed unless they were put in place.
struct ShapeFiles {
    SHPHandle handle = nullptr;
    std::string temporary; // base name of the files being written
    ~ShapeFiles()
    {
        if (handle != nullptr)
            SHPClose(handle);
        if (!temporary.empty()) {
            ::unlink((temporary + ".shp").c_str());
            ::unlink((temporary + ".shx").c_str());
        }
    }
};

// Whether a ".shp" or ".shx" file is as long as its header says (the file
// length, in 16-bit words, big-endian at byte 24): a file that the disk cut
// short is not. `records` gets the length after the 100-byte header.
bool WholeShapeFile(const std::string& path, long long& records)
{
    unsigned char header[100] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    struct stat st {};
    if (!read || ::stat(path.c_str(), &st) != 0)
        return false;
    const long long words = (static_cast<long long>(header[24]) << 24) | (header[25] << 16) | (header[26] << 8)
        | header[27];
    records = words * 2 - 100;
    return words * 2 == static_cast<long long>(st.st_size);
}

bool SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = file_op::Sync(fd, path);
    ::close(fd);
    return synced;
}

// Puts the closed files of `files` in place of `base`'s when both are whole
// and hold `shapes` shapes (the index holds 8 bytes a shape); false, with
// the files of the last export as they were, when anything failed.
bool PutShapeFilesInPlace(ShapeFiles& files, const std::string& base, int shapes)
{
    const std::string& temp = files.temporary;
    long long shapeBytes = 0, indexBytes = 0;
    const bool whole = WholeShapeFile(temp + ".shp", shapeBytes) && WholeShapeFile(temp + ".shx", indexBytes)
        && indexBytes == 8LL * shapes;
    if (!whole || !SyncFile(temp + ".shp") || !SyncFile(temp + ".shx"))
        return false;
    // The index goes first, the last export's kept under a second name
    // until the shapes follow, and put back when they cannot: the two
    // files in place always belong to one export.
    const std::string keptIndex = temp + ".shx-last";
    ::unlink(keptIndex.c_str());
    const bool kept = ::link((base + ".shx").c_str(), keptIndex.c_str()) == 0;
    if (!file_op::Rename(temp + ".shx", base + ".shx")) {
        ::unlink(keptIndex.c_str());
        return false;
    }
    if (!file_op::Rename(temp + ".shp", base + ".shp")) {
        const int err = errno;
        if (kept)
            file_op::Rename(keptIndex, base + ".shx");
        else
            ::unlink((base + ".shx").c_str());
        ::unlink(keptIndex.c_str());
        errno = err;
        return false;
    }
    ::unlink(keptIndex.c_str());
    files.temporary.clear();
    AtomicFileWriter::SyncFolderOf(base + ".shp");
    return true;
}

} // namespace

uint32_t CFeatureList::ToBigEndian(uint32_t value)
{
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

int CFeatureList::ArcPointCount(const FigureNode* node, double step)
{
    m_arcDirection = 0;
    m_sweptAngle = 0.0;
    if (node == nullptr || node->previous == nullptr || node->next == nullptr || !(step > 0.0))
        return 0;
    m_arcStart = node->previous->point;
    m_arcEnd = node->next->point;
    if (node->node_type == FigureNodeOnArc) {
        // The centre of the circle through the three points; the turn from
        // start through the middle to the end gives the direction.
        if (!CFigureDatabase::GetSegmentArcCentre(node->previous, &m_arcCentre))
            return 0;
        const cogo_point_rec& s = m_arcStart;
        const cogo_point_rec& m = node->point;
        const cogo_point_rec& e = m_arcEnd;
        double cross = (m.east - s.east) * (e.north - m.north) - (m.north - s.north) * (e.east - m.east);
        m_arcDirection = cross < 0.0 ? 1 : -1; // a right turn runs clockwise
    } else if (node->node_type == FigureNodeArcCentre || node->node_type == FigureNodeArcCentreMajor) {
        m_arcCentre = node->point;
        // The arc turns as the element draws it, a half circle included; an
        // end on the start's radial is written as a whole turn.
        const int major = node->node_type == FigureNodeArcCentreMajor ? 1 : 0;
        m_arcDirection = cogo_arc_by_centre_turn(&m_arcStart, &m_arcCentre, &m_arcEnd, major);
        if (m_arcDirection == 0)
            m_arcDirection = major != 0 ? 1 : -1;
    } else {
        return 0;
    }
    m_startAzimuth = Azimuth(m_arcCentre, m_arcStart);
    m_endAzimuth = Azimuth(m_arcCentre, m_arcEnd);
    if (m_arcDirection == 1)
        m_sweptAngle = m_startAzimuth < m_endAzimuth ? m_endAzimuth - m_startAzimuth
                                                     : m_endAzimuth + 360.0 - m_startAzimuth;
    else if (m_arcDirection == -1)
        m_sweptAngle = m_startAzimuth > m_endAzimuth ? m_startAzimuth - m_endAzimuth
                                                     : m_startAzimuth + 360.0 - m_endAzimuth;
    double quotient = m_sweptAngle / step;
    // A quotient within rounding of a whole number is that number.
    int pieces = static_cast<int>(std::ceil(quotient - 1e-9));
    return pieces < 1 ? 1 : pieces;
}

void CFeatureList::ArcPoint(const FigureNode* node, int m, double step, double* x, double* y, double* z)
{
    int pieces = ArcPointCount(node, step);
    if (pieces == 0 || m < 0 || m >= pieces - 1)
        return;
    double angle = (m + 1) * step;
    double azimuth = m_startAzimuth + (m_arcDirection == 1 ? angle : -angle);
    azimuth = std::fmod(azimuth + 720.0, 360.0);
    double radius = std::hypot(m_arcStart.east - m_arcCentre.east, m_arcStart.north - m_arcCentre.north);
    double radians = azimuth * kPi / 180.0;
    if (x != nullptr)
        *x = m_arcCentre.east + radius * std::sin(radians);
    if (y != nullptr)
        *y = m_arcCentre.north + radius * std::cos(radians);
    if (z != nullptr) {
        // Heights are interpolated only between heights: an arc to or from a
        // point without elevation has none along it.
        const double start = m_arcStart.elevation, end = m_arcEnd.elevation;
        *z = cogo_is_valid(start) && cogo_is_valid(end)
            ? start + (m_sweptAngle > 0.0 ? angle / m_sweptAngle : 0.0) * (end - start)
            : kNoZ;
    }
}

int CFeatureList::ExportShapefiles()
{
    FeatureDef points;
    points.description = "CgPoints";
    points.shapeType = 11;
    FeatureDef figures;
    figures.description = "Figures";
    figures.shapeType = 13;
    size_t userCount = m_features.size();
    m_features.push_back(points);
    m_features.push_back(figures);

    int written = 0;
    CString failed;
    m_missingElevations = CMissingElevations();
    for (size_t i = 0; i < m_features.size(); ++i) {
        bool pseudo = i >= userCount;
        int result = ExportFeature(m_features[i], pseudo);
        if (result > 0)
            ++written;
        else if (result < 0)
            failed += "\n" + m_features[i].description;
    }
    m_features.resize(userCount);

    CMessageDlg box(LoadStr(21898, "Shapefile Export"));
    box.SetHelpTopic("shape_file_export.htm");
    // Complete only when every file that was due was written.
    CString text = failed.IsEmpty() ? CString(LoadStr(21899, "Shapefile export complete."))
                                    : "The shapefiles of these features could not be written; their \".shp\" and "
                                      "\".shx\" files hold what they held before the export:"
                + failed;
    if (!m_missingElevations.IsEmpty())
        text += "\n" + m_missingElevations.Text(LoadStr(0, "The shapefiles hold them at elevation 0."));
    box.ShowOk(text);
    return written;
}

// 1 written, 0 nothing to write, -1 a file or table that could not be
// written.
int CFeatureList::ExportFeature(FeatureDef& feature, bool pseudo)
{
    if (feature.shapeType == 15)
        return 0; // areas get no files
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figureDb = app != nullptr ? app->GetFigureDatabase() : nullptr;
    CPointDatabase* pointDb = app != nullptr ? app->GetPointDatabase() : nullptr;
    Code4& cb = Engine();
    const int errOpen = cb.errOpen;
    const int errCreate = cb.errCreate;
    const int safety = cb.safety;
    cb.errOpen = 0;
    cb.errCreate = 0;
    struct Restore {
        Code4& cb;
        int open, create, safety;
        ~Restore()
        {
            cb.errOpen = open;
            cb.errCreate = create;
            cb.safety = safety;
        }
    } restore { cb, errOpen, errCreate, safety };

    Data4 table;
    bool openedHere = false;
    CPointTable* projectTable = nullptr;
    if (pseudo && feature.description == "CgPoints") {
        if (pointDb != nullptr && pointDb->GetCollection() != nullptr
            && pointDb->GetCollection()->GetPointTable().IsOpen())
            projectTable = &pointDb->GetCollection()->GetPointTable();
        if (projectTable != nullptr) {
            table = cb.data("Alias");
        } else {
            CString base = ProjectPath();
            if (base.IsEmpty() || !FileExists(base + ".dbf"))
                return 0;
            if (table.open(cb, base + ".dbf") < 0)
                return -1;
            openedHere = true;
        }
    } else if (pseudo) {
        if (figureDb == nullptr || figureDb->GetFigureCount() < 1)
            return 0;
        CString base = ProjectPath();
        if (base.IsEmpty())
            return 0;
        static const FIELD4INFO kPolylineFields[] = { { "NAME", 'C', 32, 0 }, { nullptr, 0, 0, 0 } };
        cb.safety = 0; // the table of an earlier export is replaced
        if (table.create(cb, base + "_PolyLine.dbf", kPolylineFields) < 0)
            return -1;
        openedHere = true;
    } else {
        if (!OpenFeatureTable(feature))
            return 0; // no table yet: the feature has no points
        table = feature.table;
    }
    auto closeTable = [&]() {
        if (pseudo && openedHere) {
            table.flush();
            table.close();
        } else if (!pseudo) {
            CloseFeatureTable(feature);
        }
    };

    Field4 name;
    if (!table.isValid() || name.init(table, "NAME") < 0 || !name.isValid()
        || (feature.shapeType == 11 && table.recCount() < 1)) {
        closeTable();
        return 0;
    }

    CString tableFile = table.fileName();
    CString shapeBase = tableFile.GetLength() > 4 ? tableFile.Left(tableFile.GetLength() - 4) : tableFile;
    ShapeFiles files;
    const std::string base = OsPath(shapeBase);
    // No dot: shapelib takes what follows the last one for an extension.
    files.temporary = base + "-tmp-shp";
    files.handle = SHPCreate(files.temporary.c_str(), feature.shapeType == 13 ? SHPT_ARCZ : SHPT_POINTZ);
    if (files.handle == nullptr) {
        closeTable();
        return -1;
    }
    bool sound = true;
    int shapes = 0;

    if (feature.shapeType == 11) {
        // Walk the table in physical order, deleted records included, so
        // that shape n is record n.
        if (projectTable != nullptr)
            projectTable->CloseIndex();
        else
            table.select();
        bool toPack = false;
        for (int rc = table.top(); rc == r4success && !table.eof(); rc = table.skip()) {
            // A user feature's deleted record goes with the pack below, so
            // it gets no shape either.
            if (!pseudo && table.deleted()) {
                toPack = true;
                continue;
            }
            CString id = FieldText(name.str(), 0);
            id.Trim(' ');
            cogo_point_rec point {};
            SHPObject* shape = nullptr;
            if (pointDb != nullptr && !id.IsEmpty() && pointDb->GetPointRecord(&point, id) == 1
                && cogo_is_valid(point.east) && cogo_is_valid(point.north)) {
                double x = point.east, y = point.north, m = 0.0;
                double z = m_missingElevations.Has(point.id, point.elevation) ? point.elevation : kNoZ;
                shape = SHPCreateObject(SHPT_POINTZ, -1, 0, nullptr, nullptr, 1, &x, &y, &z, &m);
            } else if (!pseudo) {
                // A point no longer stored leaves the feature: its record
                // is deleted and packed away, and it gets no shape.
                if (table.deleteRec() < 0)
                    sound = false;
                toPack = true;
                continue;
            } else {
                // The point table keeps its record: an empty shape holds
                // its place.
                shape = SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr);
            }
            if (shape == nullptr || SHPWriteObject(files.handle, -1, shape) < 0)
                sound = false;
            else
                ++shapes;
            if (shape != nullptr)
                SHPDestroyObject(shape);
        }
        if (projectTable != nullptr)
            projectTable->RestoreIndex(1);
        if (toPack && table.pack() < 0)
            sound = false;
    } else {
        std::lock_guard<std::recursive_mutex> lock(figureDb->GetLock());
        for (FigureRecord* figure = figureDb->GetFirstFigure(); figure != nullptr; figure = figure->next) {
            if (figure->first_node == nullptr)
                continue;
            std::vector<double> xs, ys, zs;
            for (FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
                bool arcNode = node->node_type == FigureNodeArcCentre
                    || node->node_type == FigureNodeArcCentreMajor || node->node_type == FigureNodeOnArc;
                if (arcNode && node->next != nullptr) {
                    // The centre or middle point is no vertex: the arc is
                    // drawn through its pieces.
                    int pieces = ArcPointCount(node, kArcStep);
                    for (int m = 0; m + 1 < pieces; ++m) {
                        double x = 0.0, y = 0.0, z = 0.0;
                        ArcPoint(node, m, kArcStep, &x, &y, &z);
                        xs.push_back(x);
                        ys.push_back(y);
                        zs.push_back(z);
                    }
                } else {
                    xs.push_back(node->point.east);
                    ys.push_back(node->point.north);
                    zs.push_back(m_missingElevations.Has(node->point.id, node->point.elevation)
                            ? node->point.elevation
                            : kNoZ);
                }
            }
            std::vector<double> ms(xs.size(), 0.0);
            int partStart = 0;
            SHPObject* shape = SHPCreateObject(SHPT_ARCZ, -1, 1, &partStart, nullptr,
                static_cast<int>(xs.size()), xs.data(), ys.data(), zs.data(), ms.data());
            if (shape == nullptr || SHPWriteObject(files.handle, -1, shape) < 0)
                sound = false;
            else
                ++shapes;
            if (shape != nullptr)
                SHPDestroyObject(shape);
            CString code = figure->code != nullptr ? CString(figure->code->name) : CString(figure->code_name);
            code.TrimRight(' ');
            if (table.appendStart() < 0) {
                sound = false;
                continue;
            }
            table.blank();
            Field4 polylineName(table, "NAME");
            polylineName.assign(code);
            if (table.append() < 0)
                sound = false;
        }
        if (table.flush() < 0)
            sound = false;
    }
    SHPClose(files.handle);
    files.handle = nullptr;
    if (sound)
        sound = PutShapeFilesInPlace(files, base, shapes);
    closeTable();
    return sound ? 1 : -1;
}
