// The project's line work as the crew's exports put it on disk, written by
// the program and read back with readers of the tests' own: the polylines
// of a DXF file, the figures shapefile and the points and chains of a
// LandXML file (the last read by Python's XML reader, an outside reader).
#pragma once

#include "exchange/CDxfFile.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/tests/CommandOutput.h"
#include "records/CFeatureList.h"
#include "surfaces/CDxfLayers.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace line_work_exports {

struct Position {
    double east;
    double north;
};
using Vertices = std::vector<Position>;

// Exports the project's lines to a DXF file, as the DXF export does with
// lines on; true when written.
inline bool WriteDxfLines(const std::string& path)
{
    DxfWriteOptions options;
    options.path = path.c_str();
    options.exportLines = 1;
    options.textHeight = "0.2";
    return theLandXmlDocument.GetDxfLayers()->GetDxfFile().Write(options) == 1;
}

// The polylines of a DXF file, each its vertices in file order.
inline std::vector<Vertices> ReadDxfPolylines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
        auto trim = [](std::string& s) {
            while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
                s.pop_back();
            s.erase(0, s.find_first_not_of(' '));
        };
        trim(code);
        trim(value);
        pairs.emplace_back(code, value);
    }
    std::vector<Vertices> lines;
    std::string entity;
    for (const auto& [code, value] : pairs) {
        if (code == "0") {
            entity = value;
            if (value == "POLYLINE")
                lines.emplace_back();
            else if (value == "VERTEX" && !lines.empty())
                lines.back().push_back({ 0, 0 });
        } else if (entity == "VERTEX" && !lines.empty() && !lines.back().empty() && code == "10") {
            lines.back().back().east = std::stod(value);
        } else if (entity == "VERTEX" && !lines.empty() && !lines.back().empty() && code == "20") {
            lines.back().back().north = std::stod(value);
        }
    }
    return lines;
}

// Writes every shapefile of the project (the shapefile export), then reads
// the shapes of one of them: `base` is its path without ".shp".
inline std::vector<Vertices> ExportShapes(const std::string& base)
{
    CFeatureList list;
    list.ExportShapefiles();
    std::vector<Vertices> shapes;
    SHPHandle file = SHPOpen(base.c_str(), "rb");
    if (file == nullptr)
        return shapes;
    int count = 0, type = 0;
    SHPGetInfo(file, &count, &type, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        SHPObject* shape = SHPReadObject(file, i);
        shapes.emplace_back();
        for (int v = 0; v < shape->nVertices; ++v)
            shapes.back().push_back({ shape->padfX[v], shape->padfY[v] });
        SHPDestroyObject(shape);
    }
    SHPClose(file);
    return shapes;
}

// Saves the project's points and figures to a LandXML file; true when
// written.
inline bool SaveLandXml(const std::string& path)
{
    LandXmlSaveRequest request;
    request.fileName = path.c_str();
    request.writeProjectPoints = 1;
    request.writeFigures = 1;
    return theLandXmlDocument.SaveLandXmlFile(request) == 1;
}

struct LandXmlContent {
    std::map<std::string, Position> points;
    // name, code, DTMAttribute and IDs of each chain, in file order.
    std::vector<std::vector<std::string>> chains;
};

// The LandXML file as Python's own XML reader sees it.
inline LandXmlContent ReadLandXml(const std::string& path)
{
    const std::string script = "import sys, xml.etree.ElementTree as E\n"
                               "ns = {'x': E.parse(sys.argv[1]).getroot().tag[1:].split('}')[0]}\n"
                               "r = E.parse(sys.argv[1]).getroot()\n"
                               "for p in r.iter('{%s}CgPoint' % ns['x']):\n"
                               "    n, e = p.text.split()[:2]\n"
                               "    print('P', p.get('name'), e, n)\n"
                               "for c in r.iter('{%s}Chain' % ns['x']):\n"
                               "    print('C', c.get('name'), c.get('code'), c.get('DTMAttribute'), "
                               "*(c.text or '').split())\n";
    const std::string scriptPath = path + ".py";
    std::ofstream(scriptPath) << script;
    const std::string output = CommandOutput("/usr/bin/python3 '" + scriptPath + "' '" + path + "' 2>&1");
    LandXmlContent content;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "P") {
            std::string id;
            Position at {};
            words >> id >> at.east >> at.north;
            content.points[id] = at;
        } else if (kind == "C") {
            std::vector<std::string> chain;
            for (std::string word; words >> word;)
                chain.push_back(word);
            content.chains.push_back(chain);
        } else {
            ADD_FAILURE() << "the XML reader says: " << output;
            break;
        }
    }
    return content;
}

} // namespace line_work_exports
