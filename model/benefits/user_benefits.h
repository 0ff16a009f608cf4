// The user-benefit analysis, the last step of the results report: the zone
// equivalence file and the no-build and build trip files of the run become
// transit trips and changes in person-minutes by district pair, district and
// zone, the section's tables and the benefit-class zone map.
#pragma once

namespace tarvo::model {

struct MODELCOMMON;

namespace benefits {

// Runs after the section header. A missing or bad equivalence or trip file,
// trip files that disagree (headers, record pairs, records that fit
// nowhere) or a map that cannot be made end the analysis with its report
// lines, a box and a log message, and the run goes on: the rest of the
// report is already whole. A record cut short ends the program after its
// report line, without the completion message.
void QMVQUORIX(MODELCOMMON& mc);

}  // namespace benefits
}  // namespace tarvo::model
