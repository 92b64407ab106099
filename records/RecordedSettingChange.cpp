#include "records/RecordedSettingChange.h"

#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

int ApplyRecordedSettingChange(const CString& caption, const CString& setting,
    const std::function<void(CRawFile*)>& writeRecords, const std::function<void()>& apply)
{
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    if (raw == nullptr || raw->GetPath().IsEmpty()) {
        if (raw != nullptr && writeRecords)
            writeRecords(raw);
        if (apply)
            apply();
        return 1;
    }
    // One append for the records of the change, so that the file holds all
    // of them or none; this routine says itself what a refusal cost.
    if (raw->WriteTogether(writeRecords, true) != 1) {
        CMessageDlg box(caption);
        box.ShowOk(setting + " not changed: " + raw->DescribeWriteFailure()
            + ". The values in force are kept; try again once the disk has room.");
        return 0;
    }
    if (apply)
        apply();
    return 1;
}
