// The automap library: the display style of every feature code of the
// project (point symbol, size and colour, line colour, layer, whether points
// of the code are joined by lines and whether they stay out of the surface
// model), kept in the project's automap file, a comma-separated text file
// with a header line and one line per code.
//
// Each entry is tied to a feature code record of the loaded feature code
// list, which holds the style values; the entry keeps the code's line of the
// file (at least 32 columns), so that columns the program does not use pass
// through unchanged.
//
// User-interface thread only.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "platform/base/Collections.h"

#include <utility>
#include <vector>

struct fcf_feature_rec;
class CAutomapLibrary;

class CAutomapEntry : public CLandXmlElement {
public:
    // The number of columns every line is kept with.
    static constexpr int kColumnCount = 32;

    CAutomapEntry();

    void Unload() override;

    void SetFeatureRecord(fcf_feature_rec* record) { m_record = record; }
    fcf_feature_rec* GetFeatureRecord() const { return m_record; }
    // The record's name (the code).
    CString GetCode() const;
    void SetCode(const CString& code) { m_code = code; }
    // The line without its line feeds, padded with commas to 32 columns.
    void SetCsvLine(const CString& line);
    CString GetCsvLine() const { return m_csvLine; }
    // Replaces the text of column `column` (1-based).
    void SetColumn(int column, const CString& text);
    void SetColumnInt(int column, int value);
    void SetColumnFloat(int column, float value);
    // Writes the record's style values into their columns.
    void ApplyFeatureCode();
    // Gives the code its style: symbol, size and colours from the record.
    void CreateStyleSegment(const CString& code);

    // Store the value in the record. The symbol index 0-26 (another is taken
    // as 10); 1. Size 0 to 9.99, colours 0-255: 1, or 0 (nothing stored)
    // outside.
    int SetPointSymbol(int index);
    int SetPointSize(float size);
    int SetPointColour(int colour);
    int SetLineColour(int colour);

    // The marker glyph of a symbol index ("+" for 2); "[]" outside 0-26.
    static const char* GetSymbolGlyph(int index);

private:
    fcf_feature_rec* m_record = nullptr;
    CString m_code;
    CString m_csvLine;
};

class CAutomapLibrary : public CLandXmlElement {
public:
    CAutomapLibrary() = default;
    ~CAutomapLibrary() override;

    int OnLayerGridClick(CGridCtrl* grid, int row, int column) override;
    // Deletes every entry and flips the loaded flag.
    void Unload() override;

    // The command posted to the coding bar when GetEntry hands out a code.
    static constexpr UINT kCodeChosenCommand = 2268;

    // The entry of the code, made (with a new feature code record) when
    // missing; none for a code CodeProblem refuses. Every entry handed out
    // is announced to the coding bar.
    CAutomapEntry* GetEntry(const CString& code);
    // Why a code cannot be made a new entry, or empty when it can: the file
    // must give it back exactly as stored, and its reader ends a column at
    // a comma or a control character, takes the blanks off its ends (also
    // inside quotes), reads "(null)" as nothing, and a code holds at most
    // 32 characters.
    static CString CodeProblem(const CString& code);
    // Why the code column of an automap line, as the file holds it, would be
    // read as another code (blanks at its ends inside quotes, quotes that do
    // not close around it, or what CodeProblem refuses); empty when the
    // reader gives it back as it stands, or the line has no code (blanks,
    // "(null)"). `code` gets the column's text without the blanks around it.
    static CString LoadedCodeProblem(const char* line, CString* code = nullptr);
    // The entry of the code when there is one; never makes one.
    CAutomapEntry* FindEntry(const CString& code) const;
    int GetEntryCount() const { return m_entries.GetCount(); }
    // Every entry, in the order of the code map.
    void GetEntries(CArray<CAutomapEntry*, CAutomapEntry*>& entries) const;
    // Takes the code's entry out of the map and deletes it; 1 when there
    // was one. The entry's feature code record stays.
    int RemoveEntry(const CString& code);
    // Writes the header and every entry's line (CR LF line ends), replacing
    // the file in one step. 1 written; 0 (and a message) when it cannot be.
    int SaveCsv(const char* path);
    void SetHeader(const CString& header) { m_header = header; }
    const CString& GetHeader() const { return m_header; }
    void SetPath(const CString& path) { m_path = path; }
    const CString& GetPath() const { return m_path; }
    // Files the entry under the code; an entry filed there before is
    // deleted.
    void AddEntry(const CString& code, CAutomapEntry* entry);
    // Deletes every entry.
    void Clear();

    // Reads an automap file: the feature code list is replaced by one record
    // per line (numbered 1, 2, ... in file order) and each gets an entry.
    // A code the file defines again (in any case) keeps its first
    // definition; the later lines are named in a message and saved back
    // unchanged after the code's line. A line whose code would be read as
    // another (LoadedCodeProblem) makes no code; it is named in the same
    // message and saved back unchanged after the codes. The number of
    // entries, or -1 (with a message) when the file does not open.
    int Load(const char* path);

    // Column `column` (1-based) of a line, at most `width` characters of it,
    // blanks trimmed and enclosing double quotes dropped; "(null)" reads as
    // empty. `present` says whether the line has the column at all.
    static CString ReadColumn(const char* line, int column, int width, bool* present = nullptr);

    // The editor's changes: each sets the value, writes its column and saves
    // the library to its file. The range-checked ones do nothing further
    // when the value is refused.
    void EditPointSize(CAutomapEntry* entry, float size);
    void EditPointSymbol(CAutomapEntry* entry, int index);
    void EditPointColour(CAutomapEntry* entry, int colour);
    void EditLineColour(CAutomapEntry* entry, int colour);
    void EditSummary(CAutomapEntry* entry, const CString& text);
    void EditLayer(CAutomapEntry* entry, const CString& text);
    void EditLineToggle(CAutomapEntry* entry, int on);
    void EditNoDtm(CAutomapEntry* entry, int on);

private:
    CMapStringToPtr m_entries;
    // Later definitions of a code, as read: the code of its entry and the
    // line.
    std::vector<std::pair<CString, CString>> m_keptLines;
    CString m_header;
    CString m_path;
};
