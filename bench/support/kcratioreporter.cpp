/*
 * Stores the counters of each successful iteration run under its benchmark name while reporting,
 * so that two benchmarks can be compared once all have run.
 */
#include "kcratioreporter.h"

#include <cstdio>
#include <unistd.h>

// Colour codes are left out when stdout is not a terminal, as in a redirected log.
KcRatioReporter::KcRatioReporter()
    : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
{
}

void KcRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Aggregates such as means are skipped too; with repetitions, the last run's values stand.
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        for (const auto& counter : run.counters)
            m_values[run.benchmark_name()][counter.first] = counter.second.value;
    }
    ConsoleReporter::ReportRuns(runs);
}

void KcRatioReporter::printRatio(const char* label, const std::string& measured, const std::string& baseline,
                                 const std::string& counter) const
{
    const auto m = m_values.find(measured);
    const auto b = m_values.find(baseline);
    if (m == m_values.end() || b == m_values.end())
        return;
    const auto mv = m->second.find(counter);
    const auto bv = b->second.find(counter);
    // A baseline of zero prints nothing instead of dividing by it.
    if (mv != m->second.end() && bv != b->second.end() && bv->second > 0)
        std::printf("%s: %.3f\n", label, mv->second / bv->second);
}
