// A model run reduced to what the output steps read: the control values of
// an application-type-0 run with its output data in a temporary folder, the
// pair's trip vector and the pass state of the output pass.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/model_common.h"
#include "model/output/pair_output.h"
#include "model/model_error.h"
#include "tests/support/temp_folder.h"

namespace model_output_test {

using namespace tarvo::model;

inline std::array<char, 12> key12(const std::string& s) {
  std::array<char, 12> k;
  k.fill(' ');
  std::copy_n(s.begin(), std::min<std::size_t>(s.size(), 12), k.begin());
  return k;
}

inline std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct OutRun {
  TempFolder tmp;
  MODELCOMMON mc;

  explicit OutRun(int ncity = 3) {
    mc.control.NCITY = ncity;
    mc.control.APPLICATIONTYPE = 0;
    mc.control.OUTPUTDATA = tmp / "out";
    mc.control.NCALDISTCONST = 1;
    mc.calib.NITER = 1;
    mc.calib.ITER = 2;
    mc.calib.LASTFLAG = 1;
    mc.calib.STEP = 1;
    mc.loads.DATAOUT.resize(axis<Access>(4), axis<Own>(4), axis<Path>(5));
  }

  // Trips of a detailed cell, added to its total cells as the cell-trip step does.
  void trips(int a, int o, int h, float v) {
    for (int ax : {a, 4})
      for (int ox : {o, 4})
        for (int hx : {h, 4, h <= 2 ? 5 : 0})
          if (hx) mc.loads.DATAOUT(static_cast<Access>(ax), static_cast<Own>(ox), static_cast<Path>(hx)) += v;
  }
  // Person trips of class o without calibration factors: carried and market alike.
  void persons(int o, float v) {
    mc.loads.PERSONTRIPSOUT(static_cast<Own>(o)) += v;
    mc.loads.PERSONTRIPSOUT(Own::All) += v;
    mc.loads.PERSONTRIPSMARKET(static_cast<Own>(o)) += v;
  }
  // A new pair of the table: the record's keys, districts and distance, trips cleared.
  void pair(const std::string& p, const std::string& a, int PDIST = 1, int ADIST = 2, float dist = 3.5f) {
    mc.market.record.P_ZONE = key12(p);
    mc.market.record.A_ZONE = key12(a);
    mc.market.PDIST = static_cast<std::int16_t>(PDIST);
    mc.market.ADIST = static_cast<std::int16_t>(ADIST);
    mc.market.AUTODIST = dist;
    mc.loads.DATAOUT.clear();
    mc.loads.PERSONTRIPSOUT.fill(0.0f);
    mc.loads.PERSONTRIPSMARKET.fill(0.0f);
    mc.stations.reset_group_factors();
  }

  std::string out(const std::string& name) const { return mc.control.OUTPUTDATA + name; }
};

// The message a run ended with; "" when it did not end.
template <class F>
std::string run_end(F&& f) {
  try {
    f();
  } catch (const ModelRunEnded& e) {
    return e.message;
  }
  return "";
}

}  // namespace model_output_test
