#pragma once
// The benchmark's sections, each measuring the program side by side with its reference and
// adding its rows to the report.

#include <string>

#include "bench/driver/bench_config.h"
#include "bench/driver/report.h"

namespace vornis::bench {

void MeasureIdle(const Config& config, Report& report);
void MeasureKeyLatency(const Config& config, Report& report);
void MeasureKeyBurst(const Config& config, Report& report);
void MeasureLargeDirectories(const Config& config, Report& report);
void MeasureRealisticNames(const Config& config, Report& report);
void MeasureSortAndMoves(const Config& config, Report& report);
void MeasureMillionSorts(const Config& config, Report& report);
void MeasureConversion(const Config& config, Report& report);
// Parts of MeasureConversion, for a partial run.
void MeasureConversionOnScreen(const Config& config, Report& report);
void MeasureConversionBatchAlone(const Config& config, Report& report);
void MeasureIdentification(const Config& config, Report& report);
void MeasurePatching(const Config& config, Report& report);

// The directory of `count` entries the directory maker built under the data folder.
std::string LargeDir(const Config& config, int count);
// 1000000 as "1,000,000".
std::string Count(int n);

}  // namespace vornis::bench
