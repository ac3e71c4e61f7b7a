#pragma once
// The benchmark's sections, each measuring the program side by side with its reference and
// adding its rows to the report.

#include "bench/driver/bench_config.h"
#include "bench/driver/report.h"

namespace vornis::bench {

void MeasureIdle(const Config& config, Report& report);
void MeasureKeyLatency(const Config& config, Report& report);
void MeasureLargeDirectories(const Config& config, Report& report);
void MeasureSortAndMoves(const Config& config, Report& report);
void MeasureConversion(const Config& config, Report& report);

// The directory of `count` entries the directory maker built under the data folder.
std::string LargeDir(const Config& config, int count);

}  // namespace vornis::bench
