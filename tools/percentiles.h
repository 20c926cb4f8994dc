// The figures the benchmarks give of a series of measurements: the median, the 99th percentile
// and the worst.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tools {

struct Summary {
  double median = 0;
  double p99 = 0;
  double worst = 0;
};

// `values` holds at least one measurement.
inline Summary Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto at = [&](double share) {
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
  };
  return {at(0.5), at(0.99), values.back()};
}

}  // namespace tools
