// The feature attribute tables: one DBF table per feature in the project
// folder, field NAME (the point ID) and one field per attribute.
#include "records/CFeatureList.h"

#include "foundation/LoadStr.h"
#include "platform/base/FeatureListRules.h"
#include "platform/base/PathUtil.h"
#include "platform/dbf/Field4.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Why a record was not filled: a field of an attribute is missing or of
// another type (the feature list changed after the table was made).
const char kFieldsDiffer[] = "the table's fields do not match the feature's attributes";

// Every file name goes through a buffer of 1000 characters.
constexpr int kPathCapacity = 999;

// The engine shows nothing of its own: opens, creates and writes answer
// through their results, and the feature list says once what a refusal
// means for the point's attributes (the engine's reason in its text).
struct QuietEngine {
    // Saves the engine's settings before changing them. The safety flag is saved too, though not
    // changed here, because CreateFeatureTable switches it off after making its guard. Guards may
    // nest: one made inside StorePointAttributes saves the already quiet values and puts those
    // back, so the engine stays quiet until the outer guard ends.
    explicit QuietEngine(Code4& cb)
        : m_cb(cb)
        , m_open(cb.errOpen)
        , m_create(cb.errCreate)
        , m_off(cb.errOff)
        , m_safety(cb.safety)
    {
        cb.errOpen = 0;
        cb.errCreate = 0;
        cb.errOff = 1;
    }
    // Runs on each way out of the guarded scope, early returns included. The error code is cleared
    // last, so that a refusal already dealt with does not stay behind in the engine.
    ~QuietEngine()
    {
        m_cb.errOpen = m_open;
        m_cb.errCreate = m_create;
        m_cb.errOff = m_off;
        m_cb.safety = m_safety;
        m_cb.errorSet(0);
    }
    // Held by reference: the engine must outlive the guard.
    Code4& m_cb;
    int m_open;
    int m_create;
    int m_off;
    int m_safety;
};

// The current record's fields as their bytes, and put back so: what a
// record held is restored exactly, blanks and all.
std::vector<std::string> RecordFields(Data4& table)
{
    // Works on the record the table stands on, so the caller goes to it first.
    std::vector<std::string> fields;
    // The engine numbers fields from 1 and the vector from 0: field j ends up in entry j - 1. The
    // length is passed along with the pointer, so trailing blanks are kept and no terminator is
    // relied on.
    for (int j = 1; j <= table.numFields(); ++j) {
        const Field4 field(table, j);
        fields.emplace_back(field.ptr(), field.len());
    }
    return fields;
}

// The counterpart of RecordFields. It fills the current record's buffer, so the caller first goes
// to an existing record or starts a blank one, and afterwards sees to the writing and checks its
// result.
void PutRecordFields(Data4& table, const std::vector<std::string>& fields)
{
    // Stops at the shorter of the two, as the table may have been made anew with more or fewer
    // fields since the bytes were taken.
    for (int j = 1; j <= table.numFields() && j <= static_cast<int>(fields.size()); ++j) {
        Field4 field(table, j);
        const std::string& bytes = fields[static_cast<size_t>(j - 1)];
        // Only a field of the same width takes its bytes back. 8 saved bytes are not copied into a
        // field of 10, nor 10 into a field of 8, where they would run into the next field.
        if (bytes.size() == field.len())
            std::memcpy(field.ptr(), bytes.data(), bytes.size());
    }
}

} // namespace

int CFeatureList::NumericFieldWidth(const NumericOption& option)
{
    // The width follows from the limits and the decimals alone. The option's current value has no
    // part in it, so the schema does not depend on what was last entered.
    return featurelist::NumericFieldWidth(option.minimum, option.maximum, option.decimals);
}

// A length of 0 or less means that the text ends at its terminator; a positive length takes
// exactly that many bytes, which must all be readable.
CString CFeatureList::FieldText(const char* text, int length)
{
    if (text == nullptr)
        return CString();
    std::string value = length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string(text);
    // Only blanks at the end are padding: "AB  " becomes "AB", while "  AB" keeps its leading
    // blanks. A field of nothing but blanks gives an empty text.
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return CString(value.c_str());
}

// An empty result means that no file can be named for the feature. Callers test for it before they
// touch the disk.
CString CFeatureList::GetTablePath(const FeatureDef& feature) const
{
    if (!IsValidTableName(feature.tableName))
        return CString();
    CKestrelwickApp* app = GetApp();
    CString folder = app != nullptr ? app->GetProjectFolder() : CString();
    CString path = PathJoin(folder, feature.tableName + ".dbf");
    // A path of 999 characters still passes and one of 1000 is refused, which leaves room for the
    // terminator in the buffer.
    if (path.GetLength() > kPathCapacity)
        return CString();
    // A table written by another program may carry its name in another
    // case.
    CString found = ResolvePathNoCase(path);
    // When no file of that name exists in any case, the path as composed is returned, and
    // CreateFeatureTable makes the new table there.
    return found.IsEmpty() ? path : found;
}

// Returns 1 only when this call opened the table. A table that is open already gives 0, just as
// one that cannot be opened does, so each operation has to close the table with CloseFeatureTable
// before the next one opens it.
int CFeatureList::OpenFeatureTable(FeatureDef& feature)
{
    if (feature.table.isValid())
        return 0;
    CString path = GetTablePath(feature);
    // No file is an ordinary state, not a problem: m_tableProblem stays as it was, which lets
    // CreateFeatureTable tell "no file yet" from "a file that does not open".
    if (path.IsEmpty() || !FileExists(path))
        return 0;
    Code4& cb = Engine();
    QuietEngine quiet(cb);
    Data4 data;
    if (data.open(cb, path) < 0 || !data.isValid()) {
        // The reason is read while the guard is still alive, since its destructor clears the
        // engine's error.
        m_tableProblem = cb.errorText().c_str();
        return 0;
    }
    // Records another program left deleted are packed away; a table
    // without any is not written at all (a rewrite of the whole file at
    // every look-up would fail first when the disk is full).
    bool deleted = false;
    // Records are numbered from 1. The scan ends at the first deleted record, as one is enough to
    // call for a pack.
    for (long rec = 1; rec <= data.recCount() && !deleted; ++rec)
        deleted = data.deletedAt(rec);
    // A pack that fails does not stop the open. The marked records then stay in the table, and
    // FindPointRecord passes over them.
    if (deleted)
        data.pack();
    feature.table = data;
    return 1;
}

// Makes the table from the feature's attributes and leaves it open in the feature. It is meant to
// follow a failed OpenFeatureTable, whose reason it keeps when the file exists but cannot be read.
int CFeatureList::CreateFeatureTable(FeatureDef& feature)
{
    if (feature.table.isValid())
        return 0;
    CString path = GetTablePath(feature);
    if (path.IsEmpty()) {
        m_tableProblem = "the name cannot name a file of the project folder";
        return 0;
    }
    struct stat existing { };
    // A file with any content is not replaced, because it may hold attributes that merely fail to
    // open at the moment. One of zero bytes has nothing to lose and is created over.
    if (::stat(OsPath(path).c_str(), &existing) == 0 && existing.st_size > 0) {
        // The engine's own reason from the open says more than this general one, so it is kept
        // when there is one.
        if (m_tableProblem.IsEmpty())
            m_tableProblem = "the file does not open as a table";
        return 0;
    }
    // The schema: NAME, then one field per attribute in definition order.
    std::vector<std::string> names;
    std::vector<FIELD4INFO> fields;
    names.emplace_back("NAME");
    // The field's name pointer stays null here and is filled in below, once the list of names has
    // stopped growing.
    fields.push_back({ nullptr, 'C', 32, 0 });
    if (feature.attributes) {
        for (const AttributeDef& def : *feature.attributes) {
            names.push_back(featurelist::TableFieldName(def.fieldName.str()));
            switch (def.kind) {
            case AttributeNumeric: {
                // An attribute without numeric options still gets its field, with the width of a
                // default option, so that the schema has one field per attribute.
                NumericOption option = def.numericOptions && !def.numericOptions->empty()
                    ? def.numericOptions->front()
                    : NumericOption();
                // A negative number of decimals is taken as 0.
                fields.push_back({ nullptr, 'N', NumericFieldWidth(option), std::max(option.decimals, 0) });
                break;
            }
            case AttributeText: {
                int width = def.textOptions && !def.textOptions->empty()
                    ? def.textOptions->front().maximumLength
                    : 0;
                // The width is held between 1 and 254: a text without options gets a field of 1,
                // and a maximum length of 300 gives 254.
                fields.push_back({ nullptr, 'C', std::clamp(width, 1, 254), 0 });
                break;
            }
            case AttributeMenu: {
                int width = 0;
                // The field is as wide as the longest item: "Oak" and "Birch" give 5. A menu
                // without items ends up with a width of 1 through the clamp.
                if (def.menuItems)
                    for (const MenuItem& item : *def.menuItems)
                        width = std::max(width, item.text.GetLength());
                fields.push_back({ nullptr, 'C', std::clamp(width, 1, 254), 0 });
                break;
            }
            default:
                fields.push_back({ nullptr, 'L', 1, 0 });
                break;
            }
        }
    }
    // The names are pointed to only now. While the vector grew, its strings could move, and a
    // pointer taken earlier would have been left dangling. From here on the names must not change
    // until the create is done.
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].name = names[i].c_str();
    // The engine gets no count of the fields: this entry without a name ends the list.
    fields.push_back({ nullptr, 0, 0, 0 });
    Code4& cb = Engine();
    QuietEngine quiet(cb);
    // With safety off the engine may replace an existing file, here an empty one that the size
    // check let through. The guard puts the flag back.
    cb.safety = 0;
    Data4 data;
    if (data.create(cb, path, fields.data()) < 0 || !data.isValid()) {
        m_tableProblem = cb.errorText().c_str();
        return 0;
    }
    feature.table = data;
    return 1;
}

// Does nothing for a table that is not open, so callers may close without asking.
void CFeatureList::CloseFeatureTable(FeatureDef& feature)
{
    if (!feature.table.isValid())
        return;
    // The result is not looked at here. The methods that write a record flush and check for
    // themselves before the table gets this far.
    feature.table.flush();
    feature.table.close();
    // A fresh handle makes isValid false again, which OpenFeatureTable requires before it will
    // open the table another time.
    feature.table = Data4();
}

// Fills the current record's buffer from the feature's options; AppendAttributeRecord or
// UpdateAttributeRecord then has it written. Fields are sought by name, so their order in the
// table does not matter, and fields that belong to no attribute are left alone. It stops with 0 at
// the first attribute that does not fit, with the earlier fields already changed.
int CFeatureList::WriteAttributeRecord(FeatureDef& feature, const char* pointId)
{
    if (!feature.table.isValid())
        return 0;
    Code4& cb = Engine();
    QuietEngine quiet(cb);
    Field4 name;
    if (name.init(feature.table, "NAME") < 0 || !name.isValid() || name.type() != 'C')
        return 0;
    name.assign(pointId != nullptr ? pointId : "");
    // A feature without attributes has a record of the point's name alone, and that counts as
    // written.
    if (!feature.attributes)
        return 1;
    for (const AttributeDef& def : *feature.attributes) {
        Field4 field;
        if (field.init(feature.table, featurelist::TableFieldName(def.fieldName.str()).c_str()) < 0 || !field.isValid())
            return 0;
        switch (def.kind) {
        case AttributeNumeric:
            // The type is checked before the value is assigned, as a table made before the feature
            // list changed may have a field of the same name but another kind.
            if (field.type() != 'N' || !def.numericOptions || def.numericOptions->empty())
                return 0;
            if (field.assignDouble(def.numericOptions->front().value) < 0)
                return 0;
            break;
        case AttributeText:
            if (field.type() != 'C' || !def.textOptions || def.textOptions->empty())
                return 0;
            field.assign(def.textOptions->front().value);
            break;
        case AttributeMenu:
            if (field.type() != 'C')
                return 0;
            // Cleared first, so that a menu with nothing chosen stores a blank instead of the
            // earlier choice. Should several items be marked, the last one stands.
            field.assign("");
            if (def.menuItems)
                for (const MenuItem& item : *def.menuItems)
                    if (item.chosen)
                        field.assign(item.text);
            break;
        default:
            if (field.type() != 'L' || !def.trueFalseOptions || def.trueFalseOptions->empty())
                return 0;
            // Only the value 1 is stored as true; any other value becomes "F".
            field.assign(def.trueFalseOptions->front().value == 1 ? "T" : "F");
            break;
        }
    }
    return 1;
}

// Adds the point's record at the end of the table. The record joins the table at append, so a
// mismatch found while filling it returns before anything was added.
int CFeatureList::AppendAttributeRecord(FeatureDef& feature, const char* pointId)
{
    if (!feature.table.isValid() || feature.table.appendStart() < 0) {
        m_tableProblem = Engine().errorText().c_str();
        return 0;
    }
    // Blanked before filling, so that a field no attribute writes to does not carry bytes over
    // from another record.
    feature.table.blank();
    if (!WriteAttributeRecord(feature, pointId)) {
        m_tableProblem = kFieldsDiffer;
        return 0;
    }
    if (feature.table.append() < 0 || feature.table.flush() < 0) {
        m_tableProblem = Engine().errorText().c_str();
        return 0;
    }
    return 1;
}

// Overwrites the record that m_recordNumber names, which FindPointRecord has set. The number is
// good only as long as no pack has moved the records since then.
int CFeatureList::UpdateAttributeRecord(FeatureDef& feature, const char* pointId)
{
    if (!feature.table.isValid() || feature.table.go(m_recordNumber) != r4success) {
        m_tableProblem = Engine().errorText().c_str();
        return 0;
    }
    if (!WriteAttributeRecord(feature, pointId)) {
        m_tableProblem = kFieldsDiffer;
        return 0;
    }
    if (feature.table.flush() < 0) {
        m_tableProblem = Engine().errorText().c_str();
        return 0;
    }
    return 1;
}

void CFeatureList::ReportAttributesNotStored(const FeatureDef& feature, const CString& pointId, bool tableMissing)
{
    ReportAttributeTable(feature, tableMissing, "the attributes of point " + pointId + " are not stored.");
}

// Puts the message together as table, kind of failure, reason in brackets and outcome. The outcome
// brings its own full stop, and m_tableProblem must still hold the reason of this failure.
void CFeatureList::ReportAttributeTable(const FeatureDef& feature, bool tableMissing, const CString& outcome)
{
    CString path = GetTablePath(feature);
    // Without a usable path the bare table name is shown, so that the message still says which
    // table is meant.
    if (path.IsEmpty())
        path = feature.tableName;
    CString text;
    if (tableMissing)
        text = "The attribute table " + path + " cannot be opened or made";
    else
        text = "The attribute table " + path + " cannot be written";
    // The engine names the file in front of its reason; the text names it
    // already.
    CString reason = m_tableProblem;
    // The prefix is cut only when it stands at the very front: "p/OAK.dbf: no room" becomes "no
    // room". The 2 added to the length covers the colon and the blank.
    if (reason.Find(path + ": ") == 0)
        reason = reason.Mid(path.GetLength() + 2);
    if (!reason.IsEmpty())
        text += " (" + reason + ")";
    text += "; " + outcome;
    CMessageDlg box(CString("Feature List"));
    box.ShowOk(text);
}

// The reverse of WriteAttributeRecord, with the same checks on type and options. It reads the
// current record into the feature's options and stops with 0 at the first field that does not fit;
// values loaded up to then stay loaded.
int CFeatureList::LoadAttributeValues(FeatureDef& feature)
{
    if (!feature.table.isValid())
        return 0;
    if (!feature.attributes)
        return 1;
    for (AttributeDef& def : *feature.attributes) {
        Field4 field;
        if (field.init(feature.table, featurelist::TableFieldName(def.fieldName.str()).c_str()) < 0 || !field.isValid())
            return 0;
        switch (def.kind) {
        case AttributeNumeric:
            if (field.type() != 'N' || !def.numericOptions || def.numericOptions->empty())
                return 0;
            def.numericOptions->front().value = field.getDouble();
            break;
        case AttributeText:
            if (field.type() != 'C' || !def.textOptions || def.textOptions->empty())
                return 0;
            def.textOptions->front().value = FieldText(field.str(), 0);
            break;
        case AttributeMenu: {
            if (field.type() != 'C')
                return 0;
            CString text = FieldText(field.str(), 0);
            // Each item is set or cleared, so a stored text that matches no item leaves the menu
            // with nothing chosen.
            if (def.menuItems)
                for (MenuItem& item : *def.menuItems)
                    item.chosen = item.text == text ? 1 : 0;
            break;
        }
        default:
            if (field.type() != 'L' || !def.trueFalseOptions || def.trueFalseOptions->empty())
                return 0;
            def.trueFalseOptions->front().value = field.isTrue() ? 1 : 0;
            break;
        }
    }
    return 1;
}

// Returns 1 when the record is gone, and also when there was none to delete: a closed table or a
// number that cannot be reached is not a failure here.
int CFeatureList::DeletePointRecord(FeatureDef& feature)
{
    if (!feature.table.isValid() || feature.table.go(m_recordNumber) != r4success)
        return 1;
    if (feature.table.deleteRec() < 0) {
        m_tableProblem = Engine().errorText().c_str();
        return 0;
    }
    // The pack replaces the file whole. One that fails may have left the
    // record's deletion mark in the file: the record is made whole again,
    // so that it is there or gone, never half of it.
    if (feature.table.pack() < 0) {
        // Read before the recall below, whose own engine calls could replace the reason.
        m_tableProblem = Engine().errorText().c_str();
        if (feature.table.go(m_recordNumber) == r4success && feature.table.deleted()) {
            feature.table.recall();
            feature.table.flush();
        }
        return 0;
    }
    feature.table.flush();
    return 1;
}

// Searches the features in list order and stops at the first record with the point's name. A hit
// sets m_currentFeature and m_recordNumber and loads the values into the feature; without one
// these members keep what they held.
int CFeatureList::FindPointRecord(const char* pointId)
{
    CString id = pointId != nullptr ? pointId : "";
    for (size_t i = 0; i < m_features.size(); ++i) {
        FeatureDef& feature = m_features[i];
        if (!OpenFeatureTable(feature))
            continue;
        Field4 name;
        if (name.init(feature.table, "NAME") < 0 || !name.isValid()) {
            CloseFeatureTable(feature);
            return 0;
        }
        for (int rc = feature.table.top(); rc == r4success && !feature.table.eof();
             rc = feature.table.skip()) {
            // A record marked deleted (its pack at the open failed) holds
            // no point's attributes.
            if (feature.table.deleted())
                continue;
            // The stored name is compared without its trailing blanks, since the field is padded
            // to its full width.
            if (FieldText(name.str(), 0) == id) {
                m_currentFeature = static_cast<int>(i);
                LoadAttributeValues(feature);
                // The record number is taken before the table is closed. It is what
                // UpdateAttributeRecord and DeletePointRecord later go by.
                m_recordNumber = feature.table.recNo();
                CloseFeatureTable(feature);
                return 1;
            }
        }
        CloseFeatureTable(feature);
    }
    return 0;
}

// ------------------------------------------------------------ the flow

void CFeatureList::EditPointAttributes(int lookUp, const char* pointId, const char* defaultFeature)
{
    CString id = pointId != nullptr ? pointId : "";
    if (!m_loaded || id.IsEmpty())
        return;
    // A point found in a table starts from its stored feature and values, so the remembered point
    // and default feature are dropped.
    if (lookUp == 1 && FindPointRecord(id)) {
        m_selectedFeature = -1;
        m_pointId.Empty();
        m_defaultFeature.Empty();
    } else if (id != m_pointId) {
        // A point other than the remembered one starts afresh: no current feature, none selected,
        // and the caller's default on offer. When the same point comes again, the last branch
        // leaves the current and selected feature as they are.
        m_currentFeature = -1;
        m_selectedFeature = -1;
        m_pointId = id;
        m_defaultFeature = defaultFeature != nullptr ? defaultFeature : "";
    } else {
        m_defaultFeature.Empty();
    }
    if (m_runEntryDialog != nullptr)
        m_runEntryDialog(this, LoadStr(21896, "Point ") + id);
}

// Acts on the selection: -2 leaves the tables alone, -1 takes the point's record away, and an
// index stores the values in that feature's table. With an index, m_currentFeature decides how: -1
// appends, the same feature updates in place, another feature moves the record. What was done is
// kept in m_lastWrite for TakeBackPointAttributes.
void CFeatureList::StorePointAttributes(const char* pointId)
{
    CString id = pointId != nullptr ? pointId : "";
    // Cleared even when nothing is stored afterwards, so that a later take-back cannot undo an
    // older write.
    m_lastWrite = AttributeWrite();
    if (m_selectedFeature == -2 || !m_loaded || id.IsEmpty())
        return;
    QuietEngine quiet(Engine());
    m_lastWrite.pointId = id;
    // The record about to be changed or taken away, as it is now.
    auto keepFormer = [this](FeatureDef& feature, int index, bool changed) {
        if (feature.table.go(m_recordNumber) != r4success)
            return;
        m_lastWrite.formerFeature = index;
        // A record number above 0 means that the record was changed in place; 0 means that it was
        // removed and has to be appended again to come back.
        m_lastWrite.formerRecord = changed ? m_recordNumber : 0;
        m_lastWrite.formerFields = RecordFields(feature.table);
    };
    auto keepAdded = [this](FeatureDef& feature, int index) {
        m_lastWrite.addedFeature = index;
        m_lastWrite.addedRecord = feature.table.recNo();
    };
    if (m_selectedFeature >= 0 && m_selectedFeature < GetFeatureCount()) {
        FeatureDef& selected = m_features[static_cast<size_t>(m_selectedFeature)];
        m_tableProblem.Empty();
        if (OpenFeatureTable(selected) || CreateFeatureTable(selected)) {
            bool written = false;
            bool partly = false;
            if (m_currentFeature == -1) {
                written = AppendAttributeRecord(selected, id) == 1;
                if (written)
                    keepAdded(selected, m_selectedFeature);
            } else if (m_currentFeature == m_selectedFeature) {
                // The bytes have to be copied before the update overwrites them: both the
                // take-back and the comparison below need them.
                keepFormer(selected, m_selectedFeature, true);
                written = UpdateAttributeRecord(selected, id) == 1;
                // A refused write leaves the record as it was; should even
                // putting it back have failed, the record may hold part of
                // the values, and the crew is told so.
                if (!written) {
                    partly = m_lastWrite.formerFeature >= 0 && selected.table.go(m_recordNumber) == r4success
                        && RecordFields(selected.table) != m_lastWrite.formerFields;
                    // The record still holds its earlier bytes, so there is nothing to restore and
                    // the former record is forgotten.
                    if (!partly)
                        m_lastWrite.formerFeature = -1;
                }
            } else if ((written = AppendAttributeRecord(selected, id) == 1) && m_currentFeature < GetFeatureCount()) {
                keepAdded(selected, m_selectedFeature);
                // The record moves: the old one goes only once the new one
                // is on the disk.
                FeatureDef& old = m_features[static_cast<size_t>(m_currentFeature)];
                if (OpenFeatureTable(old)) {
                    keepFormer(old, m_currentFeature, false);
                    if (!DeletePointRecord(old)) {
                        // The old record is still in its table. If it were kept as former, a
                        // take-back would append a second copy of it.
                        m_lastWrite.formerFeature = -1;
                        ReportAttributeTable(
                            old, false, "it still holds the earlier attributes of point " + id + ".");
                    }
                    CloseFeatureTable(old);
                }
            }
            if (!written && m_tableProblem.IsEmpty())
                m_tableProblem = Engine().errorText().c_str();
            CloseFeatureTable(selected);
            if (partly)
                ReportAttributeTable(
                    selected, false, "the attributes of point " + id + " may be stored in part: check them.");
            else if (!written)
                ReportAttributesNotStored(selected, id, false);
        } else {
            ReportAttributesNotStored(selected, id, true);
        }
    } else if (m_selectedFeature == -1 && m_currentFeature >= 0 && m_currentFeature < GetFeatureCount()) {
        FeatureDef& old = m_features[static_cast<size_t>(m_currentFeature)];
        m_tableProblem.Empty();
        if (OpenFeatureTable(old)) {
            keepFormer(old, m_currentFeature, false);
            if (!DeletePointRecord(old)) {
                m_lastWrite.formerFeature = -1;
                ReportAttributeTable(old, false, "it still holds the attributes of point " + id + ".");
            }
            CloseFeatureTable(old);
        }
    }
    ResetSelection();
}

// Undoes the last StorePointAttributes: the added record is removed first, then the former one is
// put back. Returns 1 when nothing is left to undo, which includes the case that nothing had been
// written, and 0 after telling the user which table refused.
int CFeatureList::TakeBackPointAttributes()
{
    const AttributeWrite last = std::move(m_lastWrite);
    // The note is used up before any work is done, so a second call finds nothing and cannot undo
    // twice.
    m_lastWrite = AttributeWrite();
    QuietEngine quiet(Engine());
    const int count = GetFeatureCount();
    // What each table that refused its part now holds, with the reason: the
    // message opens with it, so the crew knows what to check.
    std::vector<CString> held;
    auto hold = [&](const FeatureDef& feature, const CString& what) {
        const CString path = GetTablePath(feature).IsEmpty() ? feature.tableName : GetTablePath(feature);
        CString text = "The attribute table " + path + " " + what;
        // The engine names the file in front of its reason; the text names
        // it already.
        CString reason = Engine().errorText().c_str();
        if (reason.Find(path + ": ") == 0)
            reason = reason.Mid(path.GetLength() + 2);
        if (!reason.IsEmpty())
            text += " (" + reason + ")";
        held.push_back(text);
    };
    if (last.addedFeature >= 0 && last.addedFeature < count) {
        FeatureDef& feature = m_features[static_cast<size_t>(last.addedFeature)];
        // The chain ends at the first step that fails, and the engine then holds the reason of
        // that step for the message. The record is reached by its number, so the take-back has to
        // come before anything else renumbers the table.
        const bool taken = OpenFeatureTable(feature) && feature.table.go(last.addedRecord) == r4success
            && feature.table.deleteRec() >= 0 && feature.table.pack() >= 0 && feature.table.flush() >= 0;
        if (!taken)
            hold(feature, "still holds the attributes of point " + last.pointId + " just stored: they could not be "
                          "taken back");
        CloseFeatureTable(feature);
    }
    if (last.formerFeature >= 0 && last.formerFeature < count) {
        FeatureDef& feature = m_features[static_cast<size_t>(last.formerFeature)];
        bool restored = OpenFeatureTable(feature);
        if (restored && last.formerRecord > 0) {
            restored = feature.table.go(last.formerRecord) == r4success;
            if (restored) {
                PutRecordFields(feature.table, last.formerFields);
                restored = feature.table.flush() >= 0;
            }
        } else if (restored) {
            // A removed record comes back at the end of the table, not in its old place: the third
            // of five leaves four after the pack and returns as the fifth.
            restored = feature.table.appendStart() >= 0;
            if (restored) {
                feature.table.blank();
                PutRecordFields(feature.table, last.formerFields);
                restored = feature.table.append() >= 0 && feature.table.flush() >= 0;
            }
        }
        if (!restored && last.formerRecord > 0)
            hold(feature, "holds the new attributes of point " + last.pointId + ", not the earlier ones: those "
                          "could not be put back");
        else if (!restored)
            hold(feature, "no longer holds the earlier attributes of point " + last.pointId + ": they could not be "
                          "put back");
        CloseFeatureTable(feature);
    }
    if (held.empty())
        return 1;
    CString text;
    for (const CString& sentence : held)
        text += (text.IsEmpty() ? "" : " ") + sentence + ".";
    text += " Check the attributes of point " + last.pointId + ".";
    CMessageDlg box(CString("Feature List"));
    box.ShowOk(text);
    return 0;
}
