// The Ashtech and Thales receivers' replies: acknowledgements, position,
// baseline, accuracy, satellites, power, identification, the reference
// position, the modem and NTRIP answers, the sourcetable and the files.
#include "gnss/CAshtechReceiver.h"
#include "gnss/NtripSourceTableReader.h"

#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstring>
#include <ctime>
#include <string_view>

namespace {

bool AshtechContains(const char* text, const char* part)
{
    return strstr(text, part) != nullptr;
}

// Degrees from a "ddmm.mmmm" field and its hemisphere field.
bool Angle(const NmeaFieldSplit& f, int value, int hemisphere, double& degrees)
{
    const char* v = nullptr;
    const char* h = nullptr;
    size_t vn = 0, hn = 0;
    // Both fields must be present; if either is missing, the caller's value is left untouched.
    if (!f.Span(value, v, vn) || !f.Span(hemisphere, h, hn))
        return false;
    // Any result other than 1 counts as a failure. The field "4807.038" with "N" gives 48 + 7.038
    // / 60, about 48.1173 degrees.
    return CNmeaReceiver::DegreesMinutes(v, vn, h, hn, degrees) == 1;
}

} // namespace

// Runs one sentence through a row of separate tests, not an else-if chain, so a later test can
// still act on a sentence that an earlier one has seen. Parsed values go into Working and are
// announced through Publish. The result is 1 when the sentence was taken as an answer and 0
// otherwise; ReplyState separately carries the verdict on a command. Null or empty input and a
// failed checksum return before ReplyState is touched.
int CAshtechReceiver::ParseMessage(const char* message, int length)
{
    if (message == nullptr || length <= 0)
        return 0;
    // The text may end before the given length, so the size stops at the first zero byte and never
    // passes the length.
    const size_t size = strnlen(message, static_cast<size_t>(length));
    // A sentence whose checksum fails is dropped (the port hands over
    // printable characters only, so a line without "*" has none to check).
    if (memchr(message, '*', size) != nullptr && CheckNmeaChecksum(message, size) == -1) {
        ++BadChecksums;
        return 0;
    }
    NmeaFieldSplit f(message, size);
    // 2 stands for no answer until accept sets 0 or refuse sets 1. Publishing data leaves it at 2
    // and marks the sentence as handled only.
    ReplyState = 2;
    // The sentence's name and the reply's kind are looked at once.
    const char* nameText = nullptr;
    size_t nameSize = 0;
    f.Span(1, nameText, nameSize);
    auto nameIs = [&](const char* name) {
        // The sizes are compared first because a field is a span inside the message without a zero
        // of its own; a longer name that merely starts the same does not match.
        return nameText != nullptr && nameSize == strlen(name) && memcmp(nameText, name, nameSize) == 0;
    };
    const bool reply = nameIs("$PASHR");
    const char* kindText = nullptr;
    size_t kindSize = 0;
    // Stays false for any sentence other than "$PASHR", so the kind tests below cannot match a
    // standard NMEA sentence by its second field.
    const bool hasKind = reply && f.Span(2, kindText, kindSize);
    auto kindIs = [&](const char* kind) {
        return hasKind && kindSize == strlen(kind) && memcmp(kindText, kind, kindSize) == 0;
    };
    // Only an acknowledgement looks at the command it answers.
    char pending[sizeof LastCommand];
    pending[0] = 0;
    if (kindIs("ACK")) {
        // The copy is made under the lock, so the searches below work on a text that cannot change
        // between them. One byte is kept back for the closing zero.
        std::lock_guard<std::mutex> lock(LastCommandLock);
        size_t n = strnlen(LastCommand, sizeof pending - 1);
        memcpy(pending, LastCommand, n);
        pending[n] = 0;
    }
    int handled = 0;
    auto accept = [&] {
        ReplyState = 0;
        handled = 1;
    };
    auto refuse = [&] {
        ReplyState = 1;
        handled = 1;
    };
    auto publish = [&](int notice) {
        Publish(notice, 1);
        handled = 1;
    };

    // For these commands the bare acknowledgement does not settle the matter: the verdict comes
    // from the MDM or NTR reply handled further down. Accepting here would end the command too
    // early.
    if (kindIs("ACK") && !AshtechContains(pending, "$PASHS,MDM,INI")
        && !AshtechContains(pending, "$PASHS,NTR,LOD") && !AshtechContains(pending, "$PASHS,NTR,MTP"))
        accept();
    if (kindIs("NAK"))
        refuse();
    if (kindIs("POS")) {
        // Parsing comes before publishing, so the notice goes out with Working already filled.
        // Position is the one reply published with notice 1; the others use 0.
        ParsePosition(f);
        publish(1);
    }
    if (kindIs("VEC")) {
        ParseVector(f);
        publish(0);
    }
    if (IsGnssSentence(nameText, nameSize, "GST")) {
        CGnssSolution* solution = Working.GetSolution();
        f.GetDouble(7, solution->SigmaLatitude);
        f.GetDouble(8, solution->SigmaLongitude);
        f.GetDouble(9, solution->SigmaHeight);
        publish(0);
    }
    if (IsGnssSentence(nameText, nameSize, "GGA")) {
        CGnssLink* link = Working.GetLink();
        double age = 0;
        // An age of exactly zero is stored as 99, while 1.5 is stored as it is. When the field
        // cannot be read, the previous age stays.
        if (f.GetDouble(14, age))
            link->DataAge = age == 0 ? 99.0 : age;
        f.Get(15, link->ReferenceId);
        publish(0);
    }
    if (kindIs("SAT")) {
        ParseSatellites(f);
        publish(0);
    }
    if (kindIs("PWR")) {
        double value = 0;
        CString& power = Working.GetStatus()->Power[0];
        // The percentage in field 7 goes first and the external voltage in field 8 is the
        // fallback: 87 shows as "87%", 12.5 as "12.50V (Ext)". With neither, the sentence stays
        // unhandled.
        if (f.GetDouble(7, value)) {
            power.Format("%.0f%%", value);
            publish(0);
        } else if (f.GetDouble(8, value)) {
            power.Format("%.2fV (Ext)", value);
            publish(0);
        }
    }
    if (kindIs("RID")) {
        CGnssStatus* status = Working.GetStatus();
        f.Get(8, status->Sensor[0]);
        f.Get(5, status->Sensor[1]);
        f.Get(6, status->Sensor[2]);
        publish(0);
    }
    if (kindIs("OPTION") && f.Is(3, "S")) {
        // This flag is what IsGlonassEnabled reports.
        m_optionS = 1;
        accept();
    }
    if (kindIs("RDP") && f.Is(3, "PAR"))
        accept();
    if (kindIs("CPD") && f.Is(3, "POS")) {
        CGnssLink* link = Working.GetLink();
        Angle(f, 4, 5, link->ReferenceLatitude);
        Angle(f, 6, 7, link->ReferenceLongitude);
        f.GetDouble(8, link->ReferenceHeight);
        publish(0);
    }
    if (kindIs("MDM") && f.Is(3, "INI")) {
        if (f.Is(4, "OK"))
            accept();
        else
            refuse();
    }
    if (kindIs("NTR")) {
        if (f.Is(3, "OK"))
            accept();
        else
            refuse();
    }
    // Switching the mountpoint off is settled by its acknowledgement. It needs a test of its own
    // because its text also contains "$PASHS,NTR,MTP", which the first test leaves out.
    if (kindIs("ACK") && AshtechContains(pending, "$PASHS,NTR,MTP,OFF"))
        accept();
    if (kindIs("NTR") && f.Is(3, "TBL")) {
        // The table's lines follow; the query stays open until their end.
        Working.GetSourceTable()->Clear();
        handled = 0;
    }
    // The caster's sourcetable lines, as the receiver relays them.
    if (NtripSourceTableReader::ReadLine(std::string_view(message, size), *Working.GetSourceTable())
        == NtripSourceTableReader::Line::End)
        publish(0);
    if (kindIs("FLS")) {
        ParseFiles(f);
        publish(0);
    }
    if (kindIs("REC")) {
        const char* state = nullptr;
        size_t stateSize = 0;
        CGnssFileList* files = Working.GetFileList();
        // The last entry of the list is taken as the file being recorded, so the list has to be
        // filled by FLS replies beforehand; with an empty list nothing is set.
        if (f.Span(3, state, stateSize) && memchr(state, 'Y', stateSize) && files->GetCount() > 0)
            files->SetCurrent(files->GetAt(files->GetCount() - 1)->Name);
        publish(0);
    }
    return handled;
}

// Fields are counted from 1 with the sentence name as the first, so the position data starts at
// field 3. Type is set from the mode first and may be overruled once the coordinates are read.
void CAshtechReceiver::ParsePosition(const NmeaFieldSplit& f)
{
    CGnssSolution* solution = Working.GetSolution();
    int mode = 0;
    if (!f.GetInt(3, mode))
        solution->Type = 2;
    else if (mode >= 0 && mode <= 3) {
        // The mode indexes this table, so mode 2 gives type 2048. A mode outside 0 to 3 keeps the
        // previous type.
        static const int kTypes[4] = { 8, 32, 2048, 32768 };
        solution->Type = kTypes[mode];
    }
    f.GetInt(4, Working.GetSatList()->SatellitesUsed);
    const char* clock = nullptr;
    size_t clockSize = 0;
    if (f.Span(5, clock, clockSize) && clockSize >= 6) {
        // Today's date: the reply gives the time of day only.
        time_t now = time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        // Only the first six characters are used: "123519.00" becomes 12:35:19 and the fraction is
        // dropped.
        solution->Time.Set(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, LeadingInt(clock, 2),
            LeadingInt(clock + 2, 2), LeadingInt(clock + 4, 2));
    }
    // This must follow the mode: a reply with mode 3 but no readable latitude ends as type 2, not
    // 32768. A latitude that fails also skips the longitude.
    if (!Angle(f, 6, 7, solution->Latitude) || !Angle(f, 8, 9, solution->Longitude))
        solution->Type = 2;
    const double antenna = ProfileStore ? ProfileStore->GetAntennaHeight(1) : 0.0;
    double altitude = 0;
    if (f.GetDouble(10, altitude)) {
        // The antenna height is taken off here and HeightReduced records it, so that it is not
        // subtracted twice. An altitude of 125.0 with an antenna of 2.0 gives 123.0; without a
        // profile store nothing is taken off.
        solution->Height = altitude - antenna;
        solution->AntennaHeight = antenna;
        solution->HeightReduced = 1;
    }
    f.GetDouble(12, solution->Course);
    double knots = 0;
    // Knots to metres per second: 10 knots become about 5.14.
    if (f.GetDouble(13, knots))
        solution->Speed = knots * 0.51444444;
    CGnssSatList* sats = Working.GetSatList();
    f.GetDouble(15, sats->Pdop);
    f.GetDouble(16, sats->Hdop);
    f.GetDouble(17, sats->Vdop);
}

void CAshtechReceiver::ParseVector(const NmeaFieldSplit& f)
{
    CGnssSolution* solution = Working.GetSolution();
    for (int i = 0; i < 3; ++i)
        f.GetDouble(6 + i, solution->Baseline[i]);
    // A 3 by 3 matrix in nine consecutive values, row times 3 plus column, which puts the diagonal
    // at 0, 4 and 8.
    double* m = solution->VectorMatrix;
    f.GetDouble(9, m[0]);
    f.GetDouble(10, m[4]);
    f.GetDouble(11, m[8]);
    // Off the diagonal the receiver's correlations, mirrored.
    if (f.GetDouble(12, m[1]))
        m[3] = m[1];
    if (f.GetDouble(13, m[2]))
        m[6] = m[2];
    if (f.GetDouble(14, m[5]))
        m[7] = m[5];
}

void CAshtechReceiver::ParseSatellites(const NmeaFieldSplit& f)
{
    CGnssSatList* sats = Working.GetSatList();
    // Cleared before the count is read, so a reply without satellites leaves an empty list, not
    // the previous one.
    sats->ClearEntries();
    int count = 0;
    if (!f.GetInt(3, count) || count <= 0)
        return;
    // Each satellite takes five fields: the first uses 4 to 8, the second 9 to 13. The second
    // condition ends the loop when the sentence is shorter than its count claims: with a count of
    // 12 and f.Count() at 28, five are read.
    for (int i = 0; i < count && 5 * i + 4 <= f.Count(); ++i) {
        CGnssSatellite satellite;
        f.GetInt(5 * i + 4, satellite.Prn);
        f.GetInt(5 * i + 5, satellite.Azimuth);
        f.GetInt(5 * i + 6, satellite.Elevation);
        f.GetDouble(5 * i + 7, satellite.Snr);
        satellite.Used = f.Is(5 * i + 8, "U") ? 1 : 0;
        sats->Add(satellite);
    }
}

void CAshtechReceiver::ParseFiles(const NmeaFieldSplit& f)
{
    CGnssFileList* files = Working.GetFileList();
    f.GetInt(3, files->MemoryFree);
    int count = 0;
    if (f.GetInt(4, count)) {
        // Kept within 0 to 99: 120 becomes 99 and -3 becomes 0.
        m_fileCount = count < 0 ? 0 : count > 99 ? 99 : count;
        if (count == 0)
            files->Clear();
    } else {
        files->Clear();
    }
    // A negative index means that no listing is running; the reply then updates the free memory
    // and the count but adds no file.
    const int index = m_listingIndex.load();
    if (index < 0 || m_fileCount.load() <= 0)
        return;
    // The first reply of a listing starts the list afresh; later ones append to it.
    if (index == 0)
        files->Clear();
    CGnssFile file;
    f.Get(6, file.Name);
    f.GetInt(8, file.SizeKb);
    // WWWWDHHMM: GPS week, day of the week from 1, hours and minutes.
    const char* stamp = nullptr;
    size_t stampSize = 0;
    if (f.Span(7, stamp, stampSize) && stampSize == 9) {
        bool digits = true;
        for (size_t i = 0; i < stampSize; ++i)
            digits = digits && stamp[i] >= '0' && stamp[i] <= '9';
        if (digits) {
            int week = LeadingInt(stamp, 4), day = LeadingInt(stamp + 4, 1);
            int hours = LeadingInt(stamp + 5, 2), minutes = LeadingInt(stamp + 7, 2);
            // The day is counted from 1, hence the subtraction. "180031230" is week 1800, day 3,
            // 12:30, which gives 2 * 86400 + 45000 = 217800 seconds into the week.
            GpsTimeToDate(file.Time, week, (day - 1) * 86400.0 + hours * 3600.0 + minutes * 60.0);
        }
    }
    // The file is added even when its stamp was unusable; only its time is then left unset.
    files->Add(file);
}
