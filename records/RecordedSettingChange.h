// A change of a setting that the raw file records (the mode record's units,
// direction, scale factor and correction switch; the coordinate system):
// processing rebuilds the project's settings from those records, so a value
// in force without its record would give the point table one position and
// the raw file, and every project reopened or rebuilt from it, another.
//
// The records of the new value are written first, all or none; only once
// they are on the disk does `apply` put the value in force. When they cannot
// be written nothing changes, and the crew is told which setting kept its
// old value and why. Without a project's raw file the change is applied at
// once (there is nothing to keep in step with).
#pragma once

#include "platform/base/CString.h"

#include <functional>

class CRawFile;

// 1 when the change is in force, 0 when it was refused (the message shown).
// `setting` names what changes at the head of the message ("Unit settings"
// gives "Unit settings not changed: the raw file ... could not be written:
// No space left on device. The values in force are kept; try again once the
// disk has room.").
int ApplyRecordedSettingChange(const CString& caption, const CString& setting,
    const std::function<void(CRawFile*)>& writeRecords, const std::function<void()>& apply);
