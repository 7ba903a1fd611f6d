#pragma once
// Each benchmark binary runs our routine and a reference side by side. This reporter keeps the
// time of every run by name, so that main can print "ratio NAME: x" lines after the report.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // CPU time suits single-threaded kernels: a busy machine inflates real time.
    enum TClock { ctReal, ctCPU };
    explicit TRatioReporter(TClock AClock = ctReal) : Clock(AClock) {}

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& R : Runs)
            Times[R.benchmark_name()] = Clock == ctCPU ? R.GetAdjustedCPUTime() : R.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }

    // Ours / Reference, when both ran and took time.
    void PrintRatio(const char* Name, const std::string& Ours, const std::string& Reference, int Decimals = 2) const
    {
        const auto O = Times.find(Ours), R = Times.find(Reference);
        if (O != Times.end() && R != Times.end() && O->second > 0 && R->second > 0)
            std::printf("ratio %s: %.*f\n", Name, Decimals, O->second / R->second);
    }

    std::map<std::string, double> Times;

private:
    TClock Clock;
};
