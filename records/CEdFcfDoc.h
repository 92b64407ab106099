// The project's feature code library: the COGO library's one feature code
// list, filled from the project's automap file (or a ".FCF" file), with two
// sorted display lists of the code texts and the record that stands for
// points without a code.
//
// The list itself is process-wide (the COGO library keeps one), so there is
// one of these documents per process. User-interface thread only.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Collections.h"

#include <memory>

struct fcf_feature_rec;
class CAutomapLibrary;

class CEdFcfDoc {
public:
    CEdFcfDoc();
    virtual ~CEdFcfDoc();
    CEdFcfDoc(const CEdFcfDoc&) = delete;
    CEdFcfDoc& operator=(const CEdFcfDoc&) = delete;

    // The automap library that shares the codes with this document. Until
    // one is attached the document keeps its own.
    void AttachAutomapLibrary(CAutomapLibrary* library) { m_library = library; }
    CAutomapLibrary* GetAutomapLibrary() const { return m_library; }

    // A list of one default record.
    virtual BOOL OnNewDocument();
    // Loads an automap file, or a ".FCF" file when the name holds ".FCF" in
    // any case. FALSE only when an automap file does not open.
    virtual BOOL OnOpenDocument(const char* path);
    // Writes a ".FCF" file; FALSE for another name or a failed write.
    virtual BOOL OnSaveDocument(const char* path);

    BOOL IsModified() const { return m_modified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }

    // The head of the code list (the no-code record once a file is open).
    fcf_feature_rec* GetFirstCode();
    // A new record after `after` (at the head without one); none when no
    // record could be made.
    fcf_feature_rec* InsertCode(fcf_feature_rec* after);
    // A code the automap library does not know yet, right after the no-code
    // record; none when no record could be made.
    fcf_feature_rec* AddCode(const CString& code);
    // Unlinks and frees the record: 1, or 0 when the list holds fewer than
    // two records. Figures on the code are moved off it first.
    int DeleteCode(fcf_feature_rec* record);
    // Reads an automap file into the list and the library; the number of
    // codes read, or -1 (with a message) when the file does not open.
    int LoadAutomapCsv(const char* path);
    static CString FilterCode(const CString& code) { return code; }
    // The code text alone, or the code, a comma and the summary.
    static CString MakeListEntry(const char* text, const char* summary);

    int GetAutomapMode() const { return m_automapMode; }
    const CString& GetPath() const { return m_path; }
    int GetNameCount() const { return m_nameCount; }
    int GetNumberCount() const { return m_numberCount; }
    const CStringArray& GetNameList() const { return m_names; }
    const CStringArray& GetNumberList() const { return m_numbers; }
    fcf_feature_rec* GetNoCodeRecord() const { return m_noCode; }

private:
    fcf_feature_rec* MakeNoCodeRecord();
    void SortNames();
    void SortNumbers();
    // Figures keep pointers to code records: after a load (or before a code
    // goes) they are linked again by code name.
    static void RelinkFigures(const fcf_feature_rec* goingAway);

    int m_automapMode = 0;
    CString m_path;
    int m_nameCount = 0;
    int m_numberCount = 0;
    CStringArray m_numbers;
    CStringArray m_names;
    fcf_feature_rec* m_noCode = nullptr;
    BOOL m_modified = FALSE;
    CAutomapLibrary* m_library = nullptr;
    std::unique_ptr<CAutomapLibrary> m_ownLibrary;
};

// One field (0-based) of a comma-separated line, at most `width` characters
// of it, blanks trimmed, a leading double quote dropped with the last
// character; "(null)" reads as empty. Bytes from 0x80 up belong to the
// field. The text is left in `out` and returned.
const char* ReadCsvField(CString& out, const char* line, int width, int index);
// Sort orders of the number list (by the leading integer) and of the name
// list ("No Desc" first, then the code texts ignoring case).
int CompareCodeNumbers(const CString& a, const CString& b);
int CompareCodeNames(const CString& a, const CString& b);
// The first 32 characters of a text: the capacity of a feature code.
CString TruncateCode(const CString& text);
