// The mode choice of one segment of the zone pair being worked, in the
// model's order: input-trip district tables, auto and walk utilities, then
// for every transit alternative its classification, skim measures, density
// constant, circuity and utility, the key-zone records, and last the direct
// and indirect splits and the transit nest.
#pragma once

namespace tarvo::model {

struct MODELCOMMON;
struct SegmentChoice;

// Once at start-up (the first purpose step calls it): the settings of the
// mode choice from the control file, the run-level tables sized.
void prepare_mode_choice(MODELCOMMON& mc);
// The input-trip tables start over (the first purpose step of every pass
// calls it).
void clear_choice_pass_tables(MODELCOMMON& mc);
// Head of a purpose step of scenario k: the saved PNR density measures start
// over where this step forms them afresh.
void start_choice_step(MODELCOMMON& mc, int k, int PURP, int STEP);

// Whether the pair's two zones are district key zones (scenario k).
bool key_zone_pair(MODELCOMMON& mc, int k);

// The segment (scenario k, purpose, ownership, period) of the current pair,
// after its person trips (mc.market.PT) and path stations. Results go to
// mc.choice. Returns false when the segment is not computed (no trips and
// not a key-zone pair). `debug`: the debug pair, purpose 1 (traced).
bool choose_segment(MODELCOMMON& mc, int k, int PURP, int OWN, int period, bool debug);

}  // namespace tarvo::model
