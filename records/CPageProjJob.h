// The job information page: who measured and with what (crew, instrument,
// serial number, temperature, pressure, PPM and two free notes). The texts
// belong to the project settings record (section JOB of the project
// settings file); every change is also written into the raw file as eight
// note records, so the raw file tells when the job information changed.
//
// This class holds the page's eight texts and what OK does with them; the
// window (eight edit boxes beside their labels) is drawn from them.
#pragma once

#include "foundation/cogo_job.h"
#include "platform/base/CString.h"

class CRawFile;

class CPageProjJob {
public:
    enum { IDD = 133 };
    // The capacity of a job text in the project settings record.
    static constexpr int kMaxTextLength = 64;

    CPageProjJob();
    virtual ~CPageProjJob();
    CPageProjJob(const CPageProjJob&) = delete;
    CPageProjJob& operator=(const CPageProjJob&) = delete;

    // Text `index` (cogo_job_text_index); a text longer than a box takes
    // is cut to kMaxTextLength characters, as the box would.
    const CString& GetText(int index) const;
    void SetText(int index, const CString& text);

    // The caption of the page as shown.
    static CString GetCaption();
    // The edit box id and the label of text `index`.
    static UINT GetControlId(int index);
    static CString GetLabel(int index);
    // The note written for text `index`: the label padded to 17 characters
    // and the value ("Temperature:     22").
    CString FormatNote(int index) const;

    // Takes the eight texts from the project settings record.
    void LoadFrom(const cogo_job_rec* job);
    // After OK: when any text differs from the record's, writes all eight
    // notes to the raw file in order; then copies the texts into the record.
    // Returns the number of notes written.
    int StoreInto(cogo_job_rec* job, CRawFile* raw) const;

private:
    CString m_texts[cogo_job_text_count];
};
