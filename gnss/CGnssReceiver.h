// The GNSS receiver driver: what every make shares. This holds the
// published and working records, publishing under the data mutex, the
// reply state and the GSV/GSA reader. The monitor and poll threads,
// sending, jobs and the connection procedure complete it with the
// controller; until then a driver is fed its messages by its owner.
#pragma once

#include "gnss/CGnssData.h"

#include <atomic>
#include <mutex>
#include <vector>

class CGnssProfileStore;

class CGnssReceiver {
public:
    explicit CGnssReceiver(CGnssProfileStore* store);
    virtual ~CGnssReceiver();
    CGnssReceiver(const CGnssReceiver&) = delete;
    CGnssReceiver& operator=(const CGnssReceiver&) = delete;

    // The make's parser: one received message; 1 when it was recognised.
    virtual int ParseMessage(const char* message, int length) = 0;

    // Copies `Working` into `Published` (skipped when the data mutex is not
    // free within 100 ms); `markAnswered` sets the reply state to 0.
    void Publish(int postNotice, int markAnswered);
    // 1 copied, 0 the data mutex was not free within 100 ms.
    int GetPublishedData(CGnssData& destination);
    // 1 for a GSV sentence that completed a group or a GSA sentence.
    int ParseGsvGsa(const char* sentence);

    int GetReplyState() const { return ReplyState; }
    void SetReplyState(int state) { ReplyState = state; }
    // Sentences dropped for a wrong checksum since construction.
    int GetBadChecksumCount() const { return BadChecksums; }
    // Update notices ("G2_Message") published since construction.
    int GetNoticeCount() const { return Notices; }

protected:
    std::timed_mutex DataMutex;
    CGnssData Published;
    CGnssData Working;
    CGnssProfileStore* ProfileStore;
    std::atomic<int> ReplyState { 0 };
    CGnssSatList SatAccumulator;
    std::vector<int> GsaList; // satellites of the latest GSA, at most 12
    std::atomic<int> BadChecksums { 0 };
    std::atomic<int> Notices { 0 };
};
