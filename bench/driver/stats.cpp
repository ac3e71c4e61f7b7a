#include "bench/driver/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vornis::bench {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
  const auto i =
      static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size())));
  return values[i - 1];
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Ms(double ms) {
  const int decimals = ms < 10 ? 2 : ms < 100 ? 1 : 0;
  return Fixed(ms, decimals) + " ms";
}

std::string MiB(double kib) {
  return Fixed(kib / 1024.0, 1) + " MiB";
}

std::string Ratio(double value, double reference) {
  if (reference <= 0) return "-";
  return Fixed(value / reference, 2) + " x";
}

}  // namespace vornis::bench
