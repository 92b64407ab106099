// The project's feature list: the GIS features a point can belong to and,
// for each, the attributes recorded for its points, read from the feature
// list file (".fea") that the feature list program writes. Each feature
// keeps its points' attribute values in a DBF table of the project folder
// (one record per point, the point ID in NAME); the list also writes the
// shapefile export.
//
// User-interface thread only; the DBF engine context is the application's.
#pragma once

#include "foundation/cogo_point.h"
#include "model/MissingElevations.h"
#include "platform/base/CString.h"
#include "platform/base/Collections.h"
#include "platform/dbf/Data4.h"

#include <memory>
#include <string>
#include <vector>

class Code4;
class CComboBox;
struct FigureNode;

struct NumericOption {
    double minimum = 0.0;
    double maximum = 0.0;
    int spare = 0;
    int decimals = 0;
    double defaultValue = 0.0;
    double value = 0.0;
};

struct TextOption {
    int maximumLength = 0;
    CString defaultText;
    CString value;
};

struct MenuItem {
    int spare = 0;
    CString text;
    int isDefault = 0;
    int chosen = 0;
};

struct TrueFalseOption {
    int defaultValue = 0;
    int value = 0;
};

enum AttributeKind { AttributeNumeric = 0, AttributeText = 1, AttributeMenu = 2, AttributeTrueFalse = 3 };

// One attribute definition; copies share the option arrays.
struct AttributeDef {
    CString name;
    CString fieldName;
    int kind = AttributeNumeric;
    int entryType = 0; // 0 normal, 1 required, 2 not permitted
    std::shared_ptr<std::vector<NumericOption>> numericOptions;
    std::shared_ptr<std::vector<TextOption>> textOptions;
    std::shared_ptr<std::vector<MenuItem>> menuItems;
    std::shared_ptr<std::vector<TrueFalseOption>> trueFalseOptions;
};

// One feature; copies share the attribute array.
struct FeatureDef {
    CString description;
    CString tableName;
    int shapeType = 11; // 11 point, 13 line, 15 area (shapefile shape types)
    std::shared_ptr<std::vector<AttributeDef>> attributes;
    Data4 table; // open only inside one table operation
};

class CFeatureList {
public:
    CFeatureList();
    virtual ~CFeatureList();
    CFeatureList(const CFeatureList&) = delete;
    CFeatureList& operator=(const CFeatureList&) = delete;

    // --- The file ------------------------------------------------------

    int Clear();
    // Reads the file: 1 when it was read, 0 when it did not open. What the
    // attribute tables could not keep whole (CheckFeatureList, a file cut
    // short or in characters the program cannot hold) is named in one
    // message before any point is taken. Field names are cut by the one rule
    // (featurelist::TableFieldName) the tables are made and written with.
    int Parse(const char* fileName);
    // The ways the loaded list breaks the rule of what a feature list may
    // hold (featurelist::CheckFeatureList).
    std::vector<std::string> CheckFeatureList() const;
    int IsLoaded() const { return m_loaded; }
    int GetFeatureCount() const { return static_cast<int>(m_features.size()); }

    static int CountFields(const char* line);
    // Field `index` of a line: the text up to the comma after it, exactly as
    // written; empty when no comma follows it.
    static const char* GetField(CString& out, const char* line, int index);
    static int GetInt(const char* line, int index);
    static double GetDouble(const char* line, int index);
    static CString MakeDbfFieldName(const CString& text);
    // A table name that may name a file of the project folder: no path
    // separator, no "..", no control character and none of the characters
    // a file name cannot hold elsewhere (< > : " | ? *).
    static bool IsValidTableName(const CString& name);

    // --- Selection state of the attribute entry ------------------------

    void ResetSelection();
    void SetSelectedFeature(int feature) { m_selectedFeature = feature; }
    int GetSelectedFeature() const { return m_selectedFeature; }
    int GetCurrentFeature() const { return m_currentFeature; }
    void SetCurrentFeature(int feature) { m_currentFeature = feature; }
    long GetRecordNumber() const { return m_recordNumber; }
    const CString& GetPointId() const { return m_pointId; }
    const CString& GetDefaultFeature() const { return m_defaultFeature; }
    // A copy of the feature (sharing its arrays); an empty one for -1 or
    // an index out of range.
    FeatureDef& GetFeature(FeatureDef& out, int index) const;
    // The entries for the attribute entry dialog's feature list: "<None>"
    // (item data -1), then every description (item data its index); the
    // entry to select. 1 when the default feature text chose it.
    int FillFeatureList(CStringArray& texts, CArray<int, int>& itemData, int& selected) const;
    // The same entries in the entry dialog's combo box (not sorted), the
    // chosen one selected.
    int FillFeatureCombo(CComboBox& combo) const;

    // --- Attribute tables ----------------------------------------------

    // The flow of the store-point dialog. The entry dialog itself is run by
    // `runEntryDialog` when one is set.
    void EditPointAttributes(int lookUp, const char* pointId, const char* defaultFeature);
    void StorePointAttributes(const char* pointId);
    // Takes back what the last StorePointAttributes wrote, for a store put
    // back because its raw record could not be written: a record it added
    // goes, a record it changed, moved or removed holds again what it held.
    // 1 when done (or nothing was written), 0 when a table refused it (the
    // crew is told).
    int TakeBackPointAttributes();
    void SetEntryDialogRunner(int (*runner)(CFeatureList* list, const CString& caption))
    {
        m_runEntryDialog = runner;
    }

    // The table's file: the table name in the project folder with ".dbf";
    // empty (and a message) for a name that could reach outside the folder.
    CString GetTablePath(const FeatureDef& feature) const;
    int OpenFeatureTable(FeatureDef& feature);
    // Never over a file of that name that holds anything (a table that did
    // not open still holds the other points' attributes).
    int CreateFeatureTable(FeatureDef& feature);
    void CloseFeatureTable(FeatureDef& feature);
    int WriteAttributeRecord(FeatureDef& feature, const char* pointId);
    int AppendAttributeRecord(FeatureDef& feature, const char* pointId);
    int UpdateAttributeRecord(FeatureDef& feature, const char* pointId);
    int LoadAttributeValues(FeatureDef& feature);
    // Takes the point's record (m_recordNumber) out of the table: 1 when it
    // is gone (or there was none), 0 when the table still holds it whole
    // (why in m_tableProblem).
    int DeletePointRecord(FeatureDef& feature);
    int FindPointRecord(const char* pointId);
    static CString FieldText(const char* text, int length);
    // The width of a numeric attribute's field.
    static int NumericFieldWidth(const NumericOption& option);

    // --- Shapefile export ----------------------------------------------

    // Writes the shapefiles of every point feature, of all points and of
    // all figures, then reports. Returns the number of shapefiles written.
    // A point no longer stored leaves a feature's attribute table (deleted
    // and packed) and its shapefile; in the all-points shapefile it keeps
    // its place with an empty shape.
    int ExportShapefiles();
    // The pieces the arc at this node is cut into at `step` degrees; 0 when
    // the node is not an arc node (or has no previous or next node).
    int ArcPointCount(const FigureNode* node, double step);
    // The end of piece m of the arc last counted by ArcPointCount.
    void ArcPoint(const FigureNode* node, int m, double step, double* x, double* y, double* z);
    static uint32_t ToBigEndian(uint32_t value);

    std::vector<FeatureDef>& Features() { return m_features; }

private:
    Code4& Engine() const;
    void ReadFeatureLine(const CString& line);
    void ReadAttributeLine(const CString& line);
    int ExportFeature(FeatureDef& feature, bool pseudo);
    // Says that the point's attributes were not stored in the feature's
    // table, and why (the engine's last reason, kept in m_tableProblem).
    void ReportAttributesNotStored(const FeatureDef& feature, const CString& pointId, bool tableMissing);
    // The same for any outcome: which table could not be opened, made or
    // written, why, and then `outcome` (the end of the sentence).
    void ReportAttributeTable(const FeatureDef& feature, bool tableMissing, const CString& outcome);

    std::vector<FeatureDef> m_features;
    int m_loaded = 0;
    int m_currentFeature = -1;
    int m_selectedFeature = -1;
    long m_recordNumber = 0;
    CString m_pointId;
    CString m_defaultFeature;
    int (*m_runEntryDialog)(CFeatureList*, const CString&) = nullptr;
    // Why the last table operation that failed did so.
    CString m_tableProblem;
    // What the last StorePointAttributes wrote, to be taken back: the
    // record it added (feature index and record number), and the record it
    // changed or took away (feature index, record number for a change or 0
    // for one taken away, and the record's field bytes before).
    struct AttributeWrite {
        CString pointId;
        int addedFeature = -1;
        long addedRecord = 0;
        int formerFeature = -1;
        long formerRecord = 0;
        std::vector<std::string> formerFields;
    };
    AttributeWrite m_lastWrite;

    // The arc last counted: direction (1 clockwise, -1 counter-clockwise),
    // azimuths and swept angle in degrees, centre, start and end.
    int m_arcDirection = 0;
    double m_startAzimuth = 0.0;
    double m_endAzimuth = 0.0;
    double m_sweptAngle = 0.0;
    cogo_point_rec m_arcCentre {};
    cogo_point_rec m_arcStart {};
    cogo_point_rec m_arcEnd {};
    // The points the shapefiles of the export running hold without an
    // elevation, named in its closing message.
    CMissingElevations m_missingElevations;
};
