// A project's combined scale factor in use while the object lives, as an
// opened project has it: the COGO library's option on and its factor set,
// and the job's factor too when a job is given. What was there before is put
// back at the end.
#pragma once

#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"

class ScaleFactorScope {
public:
    explicit ScaleFactorScope(double factor, cogo_job_rec* job = nullptr)
        : m_option(cogo_get_scale_factor_option())
        , m_factor(cogo_get_scale_factor())
        , m_job(job)
        , m_jobFactor(job != nullptr ? job->scale_factor : 1.0)
    {
        if (m_job != nullptr)
            m_job->scale_factor = factor;
        cogo_set_scale_factor(factor);
        cogo_set_scale_factor_option(1);
    }
    ~ScaleFactorScope()
    {
        if (m_job != nullptr)
            m_job->scale_factor = m_jobFactor;
        cogo_set_scale_factor(m_factor);
        cogo_set_scale_factor_option(m_option);
    }
    ScaleFactorScope(const ScaleFactorScope&) = delete;
    ScaleFactorScope& operator=(const ScaleFactorScope&) = delete;

private:
    int m_option;
    double m_factor;
    cogo_job_rec* m_job;
    double m_jobFactor;
};
