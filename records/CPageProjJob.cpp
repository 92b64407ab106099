#include "records/CPageProjJob.h"

#include "foundation/LoadStr.h"
#include "records/CRawFile.h"

#include <cstdio>
#include <cstring>

namespace {

struct JobField {
    UINT controlId;
    const char* label;
    UINT noteId;
    const char* noteFormat;
};

// In the order of cogo_job_text_index.
constexpr JobField kFields[cogo_job_text_count] = {
    { 2627, "Crew Members", 21991, "Crew:            %s" },
    { 2628, "Instrument", 21992, "Instrument Name: %s" },
    { 2629, "Serial Number", 21993, "Instrument SN:   %s" },
    { 2630, "Temperature", 21994, "Temperature:     %s" },
    { 2631, "Pressure", 21995, "Pressure:        %s" },
    { 2632, "PPM", 21996, "PPM:             %s" },
    { 805, "Note 1", 21997, "Note 1:          %s" },
    { 806, "Note 2", 21998, "Note 2:          %s" },
};

bool ValidIndex(int index)
{
    return index >= 0 && index < cogo_job_text_count;
}

} // namespace

CPageProjJob::CPageProjJob() = default;

CPageProjJob::~CPageProjJob() = default;

const CString& CPageProjJob::GetText(int index) const
{
    static const CString empty;
    return ValidIndex(index) ? m_texts[index] : empty;
}

void CPageProjJob::SetText(int index, const CString& text)
{
    if (ValidIndex(index))
        m_texts[index] = text.GetLength() > kMaxTextLength ? text.Left(kMaxTextLength) : text;
}

CString CPageProjJob::GetCaption()
{
    return LoadStr(23387, "Job Information");
}

UINT CPageProjJob::GetControlId(int index)
{
    return ValidIndex(index) ? kFields[index].controlId : 0;
}

CString CPageProjJob::GetLabel(int index)
{
    return ValidIndex(index) ? CString(kFields[index].label) : CString();
}

CString CPageProjJob::FormatNote(int index) const
{
    if (!ValidIndex(index))
        return CString();
    CString note;
    note.Format(LoadStr(kFields[index].noteId, kFields[index].noteFormat), m_texts[index].c_str());
    return note;
}

void CPageProjJob::LoadFrom(const cogo_job_rec* job)
{
    if (job == nullptr)
        return;
    for (int i = 0; i < cogo_job_text_count; ++i)
        SetText(i, CString(job->job_text[i], static_cast<int>(strnlen(job->job_text[i], kMaxTextLength))));
}

int CPageProjJob::StoreInto(cogo_job_rec* job, CRawFile* raw) const
{
    if (job == nullptr)
        return 0;
    bool changed = false;
    for (int i = 0; i < cogo_job_text_count && !changed; ++i)
        changed = m_texts[i].Compare(job->job_text[i]) != 0;
    int written = 0;
    if (changed && raw != nullptr)
        for (int i = 0; i < cogo_job_text_count; ++i)
            written += raw->WriteNote(FormatNote(i));
    for (int i = 0; i < cogo_job_text_count; ++i)
        std::snprintf(job->job_text[i], sizeof job->job_text[i], "%s", m_texts[i].c_str());
    return written;
}
