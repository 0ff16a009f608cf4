// Clipping of the census Part 1 (residence) and Part 2 (workplace) tables to
// the lines of the run's summary level in study-area counties.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace censusflow {

struct CenflowRun;
struct SETUP;

// What one family member keeps of a line.
enum class Ctpp12Part { One, Two };

// The clip record of a kept line, or an empty text when the line is dropped.
// counties6 holds the study-area county codes as six digits, in row order.
std::string clip12_record(std::string_view line, Ctpp12Part part, std::string_view sumlevel3,
                          const std::vector<std::string>& counties6, bool tz);

// The study-area counties as six-digit texts, rows 1..NUMCTPP3 in order.
std::vector<std::string> study_area_counties6(const SETUP& s);

void GETCTPP1(CenflowRun& run);
void GETCTPP2(CenflowRun& run);

// The Part 1 and Part 2 clipping loops, with their messages and splits.
void clip_part12_files(CenflowRun& run, Ctpp12Part part);

}  // namespace censusflow
