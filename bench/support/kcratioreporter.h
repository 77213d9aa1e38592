#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints as usual and keeps each benchmark's counters (rates, percentiles) for the closing ratios.
class KcRatioReporter : public benchmark::ConsoleReporter
{
public:
    KcRatioReporter();

    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints "label: measured / baseline" of one counter when both benchmarks ran without error.
    void printRatio(const char* label, const std::string& measured, const std::string& baseline,
                    const std::string& counter = "items_per_second") const;

private:
    std::map<std::string, std::map<std::string, double>> m_values;
};
