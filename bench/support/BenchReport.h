#pragma once
// Timing and the report lines the benchmarks print: medians, the ratio to the
// bare floor and the verdict against a benchmark's targets.
#include <chrono>
#include <string>
#include <vector>

namespace benchsupport {

using Clock = std::chrono::steady_clock;

// Milliseconds from t0 to now.
inline double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The middle value; of an even count, the upper of the two middle ones (0 when empty).
double Median(std::vector<double> v);
// The median proper: of an even count, the mean of the two middle values (0 when empty).
double MedianMean(std::vector<double> v);
// program / floor; 0 when the floor is 0.
double Ratio(double program, double floor);

// Prints "<prefix>program median ... ms   bare median ... ms   ratio ...   OK"
// (or "OVER TARGET") and returns whether the program's median is under limitMs
// and at most maxRatio times the floor's.
bool ReportBesideFloor(const std::string& prefix, double program, double floor, double limitMs, double maxRatio);

}  // namespace benchsupport
