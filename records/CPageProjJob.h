// The job information page: who measured and with what (crew, instrument,
// serial number, temperature, pressure, PPM and two free notes). The texts
// belong to the project settings record (section JOB of the project
// settings file); every change is also written into the raw file as eight
// note records, so the raw file tells when the job information changed.
//
// The page is a dialog run modally: the caller fills the eight texts, runs
// it and reads them back after IDOK (CKestrelwickApp::EditJobInformation).
#pragma once

#include "foundation/cogo_job.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CRawFile;

class CPageProjJob : public CXGDialog {
    DECLARE_DYNCREATE(CPageProjJob)
public:
    enum { IDD = 133 };
    // The capacity of a job text in the project settings record.
    static constexpr int kMaxTextLength = 64;

    CPageProjJob();
    explicit CPageProjJob(CWnd* parent);
    ~CPageProjJob() override;
    CPageProjJob(const CPageProjJob&) = delete;
    CPageProjJob& operator=(const CPageProjJob&) = delete;

    // Text `index` (cogo_job_text_index); a text longer than a box takes
    // is cut to kMaxTextLength characters, as the box would.
    const CString& GetText(int index) const;
    void SetText(int index, const CString& text);

    // The caption of the page as shown ("Job Information"; "Job Info" is
    // the page's short name, set at construction).
    static CString GetShownCaption();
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

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    CPointIdEdit& GetBox(int index) { return m_boxes[index]; }

protected:
    // Any box lost the focus: the texts always hold what the boxes show.
    afx_msg void OnFieldKillFocus();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_texts[cogo_job_text_count];
    CPointIdEdit m_boxes[cogo_job_text_count];
};
