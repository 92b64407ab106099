/*
 * Checks that clearing a job record gives a known state whatever it held before, and that each job
 * text index maps to its settings key.
 */
#include "foundation/cogo_job.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CogoJobSettings, ClearZeroesTheRecordAndSetsScaleOne)
{
    cogo_job_rec job;
    // A nonzero fill makes a byte that clearing misses show up, where fresh memory might happen to
    // hold zeros.
    std::memset(&job, 0xAB, sizeof job);
    cogo_job_settings_clear(&job);
    EXPECT_EQ(job.scale_factor, 1.0);
    for (const auto& text : job.job_text)
        EXPECT_STREQ(text, "");
    EXPECT_EQ(job.figure_number, 0);
    EXPECT_EQ(job.direction_code, 0);
    EXPECT_EQ(job.direction_mode, 0);
    EXPECT_EQ(job.linear_unit_index, 0);
    EXPECT_EQ(job.latest_observation.slope_distance, 0.0);
    // Every byte but those of the scale factor is zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&job);
    size_t scaleAt = offsetof(cogo_job_rec, scale_factor);
    // Going byte by byte also covers padding and the fields not named above.
    for (size_t i = 0; i < sizeof job; ++i) {
        if (i < scaleAt || i >= scaleAt + sizeof(double)) {
            ASSERT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
    cogo_job_settings_clear(nullptr);
}

TEST(CogoJobSettings, JobTextsHaveTheirSettingsKeysInRecordOrder)
{
    const char* expected[] = { "CrewMembers", "InstrumentName", "InstrumentSN", "Temperature", "Pressure",
        "PPM", "Note1", "Note2" };
    ASSERT_EQ(cogo_job_text_count, 8);
    for (int i = 0; i < cogo_job_text_count; ++i)
        EXPECT_STREQ(cogo_job_text_key(i), expected[i]);
    EXPECT_EQ(cogo_job_text_key(cogo_job_instrument_sn), std::string("InstrumentSN"));
    // The indexes just outside 0 to 7 give null, not a neighbouring key.
    EXPECT_EQ(cogo_job_text_key(-1), nullptr);
    EXPECT_EQ(cogo_job_text_key(8), nullptr);
    // Room for 64 characters and the terminating zero.
    EXPECT_EQ(sizeof(cogo_job_rec::job_text[0]), 65u);
}
