// Clipping of the census Part 3 flow files to the study-area counties.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace censusflow {

struct CenflowRun;
struct SETUP;

// The worker table of one flow line: VAL[class-1][means-1].
using WorkerTable = std::array<std::array<float, 8>, 4>;

// One Part 3 line as read by the run's geography layout.
struct Part3Line {
  int residence_county = 0;
  std::string residence_zone;  // 7 characters, left-aligned
  int workplace_county = 0;
  std::string workplace_zone;
  WorkerTable VAL{};
  std::array<double, 9> MTT1{};  // MTT(J,1), J = 1..8 at [J]
  std::array<double, 9> ATT1{};
};

// Makes the worker table consistent: row 1 from the travel times where they
// are given, rows 2-4 scaled to row 1, column 1 the sum of columns 2-8.
void rebalance(Part3Line& l);

// The clipped record of a line (416 columns).
std::string clip3_record(const Part3Line& l, std::string_view geography, bool block_group);

// Appends v as a right-aligned fixed-point number of 12 columns, 2 decimals.
void append_f12_2(std::string& out, double v);

// Clips Part 3 file K (units 11 and 22 open) into its clip file.
void GETCTPP3(CenflowRun& run, int K);

// The clipping phase: every Part 3 file, with its messages and split.
void clip_part3_files(CenflowRun& run);

}  // namespace censusflow
