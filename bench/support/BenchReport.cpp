/*
 * Reduces timing samples to medians and judges a program's time against a floor's. Samples are
 * taken by value, so sorting leaves the caller's order intact.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>

namespace benchsupport {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Averages the middle pair for even counts: {1,2,3,4} gives 2.5, where Median gives 3.
double MedianMean(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Ratio(double program, double floor) { return floor > 0 ? program / floor : 0; }

bool ReportBesideFloor(const std::string& prefix, double program, double floor, double limitMs, double maxRatio) {
    const double razao = Ratio(program, floor);
    // The time must be strictly below limitMs, while a ratio equal to maxRatio still passes.
    const bool ok = program < limitMs && razao <= maxRatio;
    std::printf("%sprogram median %8.3f ms   bare median %8.3f ms   ratio %5.2f   %s\n", prefix.c_str(), program, floor,
                razao, ok ? "OK" : "OVER TARGET");
    return ok;
}

}  // namespace benchsupport
