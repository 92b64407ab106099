// LandXML files: the whole reader (expat in chunks, every element it builds)
// into the program's one document, then the document reset to its start.
// A point set read must file every point under its own name with the set as
// its parent, and every coordinate it holds must be a finite number; the
// file is only read.
// The input's last byte chooses whether the document is unloaded first (so
// that a file's Units element is taken) or stays loaded.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <string>

namespace {

CKestrelwickApp* App()
{
    static CKestrelwickApp app;
    return &app;
}

void ResetDocument()
{
    theLandXmlDocument.SetProjectPoints(nullptr);
    // A document left unloaded is made loaded (and empty) first, so that the
    // rebuild below empties it again whichever way the input left it.
    if (!theLandXmlDocument.IsLoaded())
        theLandXmlDocument.Unload();
    theLandXmlDocument.BuildDisplay(false);
}

void CheckFinite(bool has, double value)
{
    if (has && !std::isfinite(value))
        kwfuzz::Fail("a point read holds a coordinate that is not a finite number");
}

void CheckPointSets()
{
    CCgPointsCollection* sets = theLandXmlDocument.GetCgPointsCollection();
    if (sets == nullptr)
        kwfuzz::Fail("the document has no point set collection");
    for (const auto& set : *sets) {
        if (set.second == nullptr)
            continue;
        if (sets->Find(set.first) != set.second)
            kwfuzz::Fail("a point set is not found by the name it is filed under");
        for (const auto& entry : set.second->GetPointMap()) {
            CCgPoint* point = entry.second;
            if (point == nullptr)
                continue;
            if (point->GetParent() != set.second)
                kwfuzz::Fail("a point read is filed in a set that is not its parent");
            if (point->GetName() != entry.first)
                kwfuzz::Fail("a point read is filed under a name that is not its own");
            CheckFinite(point->HasNorthing(), point->GetRawNorthing());
            CheckFinite(point->HasEasting(), point->GetRawEasting());
            CheckFinite(point->HasElevation(), point->GetRawElevation());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    AttachResourceTable();
    App();
    ResetDocument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.xml", data, size);
    // '>' and a line feed, the usual last bytes of a file, unload first.
    if (size > 0 && (data[size - 1] & 1) == 0)
        theLandXmlDocument.Unload();
    {
        CLandXmlReader reader;
        int read = reader.ReadFile(CString(path.c_str()), &theLandXmlDocument);
        if (read == 0 && reader.GetErrorText().IsEmpty())
            kwfuzz::Fail("a file that was not read gives no reason");
        if (read == 1 && !reader.GetErrorText().IsEmpty())
            kwfuzz::Fail("a file read to its end gives an error");
    }
    CheckPointSets();
    kwfuzz::ExpectFileUnchanged(path, data, size);
    ResetDocument();
    return 0;
}
