#!/usr/bin/env python3
"""Prints one table from Google Benchmark JSON files: for each benchmark, the
minimum and median of its time over the repetitions, and the median of each
of its counters."""
import json
import statistics
import sys
from collections import OrderedDict


def main(paths):
    runs = OrderedDict()
    for path in paths:
        with open(path) as f:
            text = f.read()
        if not text.strip():
            continue  # a benchmark program of which the filter chose nothing
        data = json.loads(text)
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" or b.get("error_occurred"):
                continue
            runs.setdefault(b["run_name"], []).append(b)
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
            "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label"}
    print(f"{'benchmark':<64} {'min':>11} {'median':>11}  counters (median)")
    for name, reps in runs.items():
        unit = reps[0]["time_unit"]
        times = [r["real_time"] for r in reps]
        counters = []
        for key in reps[0]:
            if key in skip or not isinstance(reps[0][key], (int, float)):
                continue
            value = statistics.median(r[key] for r in reps if key in r)
            counters.append(f"{key}={value:.4g}")
        print(f"{name:<64} {min(times):>9.4g}{unit:>2} {statistics.median(times):>9.4g}{unit:>2}  "
              + " ".join(counters))


if __name__ == "__main__":
    main(sys.argv[1:])
