#pragma once
// Summaries of repeated measurements, and their formatting for the table.

#include <string>
#include <vector>

namespace vornis::bench {

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> values);
// The value below which p percent of the values lie (nearest rank); 0 for none.
double Percentile(std::vector<double> values, double p);

std::string Ms(double ms);                          // "12.3 ms"
std::string MiB(double kib);                        // "5.4 MiB"
std::string Ratio(double value, double reference);  // "0.82 x"
std::string Fixed(double value, int decimals);

}  // namespace vornis::bench
