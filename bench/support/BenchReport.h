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

// The medians of `rounds` rounds that each time the program and the floor once,
// taking turns at going first; the first `warmUp` rounds are not counted.
struct Medians {
    double program = 0;
    double floor = 0;
};
template <typename Program, typename Floor>
Medians InterleavedMedians(int rounds, int warmUp, Program&& program, Floor&& floor) {
    std::vector<double> tProgram, tFloor;
    for (int r = 0; r < warmUp + rounds; ++r) {
        double p = 0, f = 0;
        for (int side = 0; side < 2; ++side) {
            const bool doProgram = (side == 0) == (r % 2 == 0);
            const auto t0 = Clock::now();
            if (doProgram)
                program();
            else
                floor();
            (doProgram ? p : f) = MsSince(t0);
        }
        if (r >= warmUp) {
            tProgram.push_back(p);
            tFloor.push_back(f);
        }
    }
    return {Median(tProgram), Median(tFloor)};
}

// Prints "<prefix>program median ... ms   bare median ... ms   ratio ...   OK"
// (or "OVER TARGET") and returns whether the program's median is under limitMs
// and at most maxRatio times the floor's.
bool ReportBesideFloor(const std::string& prefix, double program, double floor, double limitMs, double maxRatio);

}  // namespace benchsupport
