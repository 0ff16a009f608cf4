// Text, date-stamp and arithmetic utilities of the census extraction.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace censusflow {

struct CenflowRun;

void UPCASE(std::string& s);
void DOWNCASE(std::string& s);
void CLEARSTR(std::string& s);
// STR1 (its length kept) receives STR2 centred between blanks.
void CENTERSTR(std::string& STR1, const std::string& STR2);
// "MM-DD-YYYY     HH:MM:SS.sss" (27 characters), blank-padded to the length of s.
void DATE_TIME(std::string& s);
// The stamp of a given local time and milliseconds.
std::string date_time_stamp(const std::tm& local, int milliseconds);

// Arithmetic helpers offered to the rest of the program; TFLAG 0 hours, 1 minutes.
float VMT(float x, std::int32_t n);
float VHT(CenflowRun& run, std::int32_t n, float& time, std::int16_t TFLAG);
float VHD(CenflowRun& run, std::int32_t n, float x, float& time, std::int16_t TFLAG);
float SPEED(CenflowRun& run, float x, float& time, std::int16_t TFLAG);
float DTIME(float x, float y);

}  // namespace censusflow
