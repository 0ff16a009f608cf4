/*
 * Writes the level-of-service listing to the UTILITIES file, for the district pairs whose project
 * transit trips, taken over all purposes, are above zero. write_los_listing passes over the pairs
 * twice with the same test, first for a numbered index and then for the full tables, so the
 * numbers in the index match those in the body. For each pair it stores i and j in one Listing
 * object, prints the column heads and census flows itself, and hands each purpose to
 * purpose_block. The row helpers in Listing read that stored pair and lay out a 30-character label
 * followed by one 40-character band per scenario, so i and j must be set before any of them runs.
 */
#include "model/report/los_listing.h"

#include <cmath>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/report/table_layout.h"

namespace tarvo::model {
namespace {

using common::format_a;
using common::format_f;
using common::format_i;
using common::pad;
using report::value_in;

// Each index passes through a 16-bit key type, so scenario and district numbers must fit in an
// int16.
Scenario sc(int s) { return Scenario{static_cast<std::int16_t>(s)}; }
District dist(int d) { return District{static_cast<std::int16_t>(d)}; }

std::string label30(std::string_view text) { return common::format_text(text, 30); }
std::string f10(double v) { return report::real_field(v, 10, 2); }

// The skim set a mode-choice path was built in: 1 fixed guideway (FG),
// 2 fixed guideway with bus (TRN), 3 bus (BS).
int set_of(int path) { return path == 1 ? 2 : path == 2 ? 1 : 3; }

// Holds references to the run and the output file, so both must outlive it. i and j are the
// district pair being printed; the caller changes them between pairs and the const methods only
// read them.
struct Listing {
  MODELCOMMON& mc;
  TextFile& out;
  int i = 0, j = 0;

  // The names come from the first city's list whatever scenario is being printed. A district
  // number outside the list gives five blanks instead of failing.
  std::string name5(int d) const {
    const auto& n = mc.inputs.zones.city[0].DISTRICTNAME[0];
    return pad(d >= 0 && d < static_cast<int>(n.size()) ? n[static_cast<std::size_t>(d)] : std::string(), 5);
  }
  std::string pair_text() const {
    return format_i(i, 3, 3) + "-" + name5(i) + " -to- " + format_i(j, 3, 3) + "-" + name5(j);
  }
  // The pair text is 3+1+5 characters for each side plus 6 for the link, 24 in all, and 6 blanks
  // bring it to the 30 of the label column. The rule row has 12 fixed groups of 10, which is three
  // scenarios by four access columns; it must change if either number does.
  void column_heads() const {
    std::string a(30, ' '), b(30, ' '), c = pair_text() + std::string(6, ' '), d(30, '=');
    for (int s = 1; s <= kMaxScenarios; ++s) {
      a += " " + pad(mc.control.CITYNAME(sc(s)), 40).substr(0, 39);
      b += " " + std::string(39, '=');
      for (int acc = 1; acc <= 4; ++acc)
        c += " " + std::string("   ") + std::string(OUTACCNAME(Access{static_cast<std::int16_t>(acc)})) + "   ";
    }
    for (int k = 0; k < 12; ++k) d += " =========";
    for (const std::string& l : {a, b, c, d}) out.line(l);
  }
  // One value per scenario after 30 blanks each (A30, 3(30X, Fw.2)).
  void per_scenario(std::string_view label, const std::function<double(int s)>& v, int w = 10) const {
    // The 30 blanks skip the first three access columns, so a 10-wide value sits under the fourth.
    // A width of 12 makes each band 42 instead of 40: the values then end at columns 72, 114 and
    // 156 rather than 70, 110 and 150.
    std::string l = label30(label);
    for (int s = 1; s <= kMaxScenarios; ++s) l += std::string(30, ' ') + report::real_field(v(s), w, 2);
    out.line(l);
  }
  // Nine cells, scenario by access 1..3, each band closed by 10 blanks.
  void nine(std::string_view label, const std::function<std::string(int s, int a)>& cell, bool lead = true) const {
    // Each cell has to be exactly 10 characters, since nothing here pads it: 3 x 10 plus the
    // closing 10 blanks gives the 40-character band of the column heads. Without the lead the row
    // starts with 30 blanks, which is how continuation lines stay aligned.
    std::string l = lead ? label30(label) : std::string(30, ' ');
    for (int s = 1; s <= kMaxScenarios; ++s) {
      for (int a = 1; a <= 3; ++a) l += cell(s, a);
      l += std::string(10, ' ');
    }
    out.line(l);
  }

  void purpose_block(Purpose p) const {
    const ChoiceResults& ch = mc.choice;
    const DistrictKeyRecords& K = ch.keys;
    const LoadTables& L = mc.loads;
    // Home-based work reads the trip lists of period 1; every other purpose reads those of period
    // 2.
    const int period = p == Purpose::HBW ? 1 : 2;
    out.line(label30(common::pad(PURPNAME(p), 20) + std::string(10, ' ')));
    const auto& keyname = mc.inputs.zones.DISTRICTKEYNAME;
    out.line("  Travel Times and impedances " + pad(keyname[static_cast<std::size_t>(i)], 20) + "-" +
             pad(keyname[static_cast<std::size_t>(j)], 20));
    out.line("  " + std::string(69, '-'));
    column_heads();
    static constexpr std::array<std::string_view, 4> ordinal{"1st", "2nd", "3rd", "4th"};
    for (int k = 1; k <= 3; ++k) {
      const Path h{static_cast<std::int16_t>(k)};
      const std::string code(OUTPATHNAME(h));
      const auto acc = [](int a) { return Access{static_cast<std::int16_t>(a)}; };
      // Four legs are printed for each path even when the trip uses fewer; the cells of an unused
      // leg stay blank.
      for (int n = 1; n <= 4; ++n) {
        const std::string lead = "  " + code + "-" + std::string(ordinal[static_cast<std::size_t>(n - 1)]);
        nine(lead + " Leg Route_ID          ", [&](int s, int a) {
          const double t = value_in(K.DISTRICTKEYTRIP, n, sc(s), p, h, acc(a), dist(i), dist(j));
          // Only a positive trip number can be looked up; zero or less means there is no such leg
          // and leaves the cell blank.
          if (t <= 0) return std::string(10, ' ');
          // The trip's columns: the set its path was copied from, if any.
          const double stored = value_in(K.DISTRICTKEYTRIPSET, sc(s), p, h, acc(a), dist(i), dist(j));
          // A stored set of 1 to 3 wins; any other value falls back to the path's own set. For
          // example, path 1 with a stored 0 looks in set 2, and with a stored 3 it looks in set 3.
          // Looking in the wrong set would find another trip or none under the same number.
          const int set = stored >= 1 && stored <= 3 ? static_cast<int>(stored) : set_of(k);
          // The lookup can return null; the route cell is then blank rather than an error.
          const TripEntry* e = mc.inputs.list(s).trip(list_field(set, period), static_cast<std::int32_t>(t));
          return pad(e ? std::string_view(e->TRIP_ROUTEID) : std::string_view(), 10);
        });
        for (int which = 0; which < 2; ++which) {
          const auto& T = which == 0 ? K.DISTRICTKEYSTATON : K.DISTRICTKEYSTATOFF;
          const auto station = [&](int s, int a) -> const StationRecord* {
            // The stored value is a 1-based position in that scenario's own station list. The
            // range test comes before the cast and the subtraction, so 0 or a number past the end
            // gives null and a blank cell.
            const double m = value_in(T, n, sc(s), p, h, acc(a), dist(i), dist(j));
            const auto& st = mc.inputs.stations.city[static_cast<std::size_t>(s - 1)].stations;
            return m >= 1 && m <= static_cast<double>(st.size()) ? &st[static_cast<std::size_t>(m - 1)] : nullptr;
          };
          // std::string::substr throws when the start lies beyond the end, so the start is tested
          // first and a short text gives an empty piece.
          const auto part = [](const std::string& name, std::size_t from, std::size_t len) {
            return from < name.size() ? name.substr(from, len) : std::string();
          };
          nine(lead + (which == 0 ? " Leg Boarding Stat.   " : " Leg Alighting Stat.  "), [&](int s, int a) {
            const StationRecord* r = station(s, a);
            if (!r) return std::string(10, ' ');
            // A boarding name of 20 characters is split 9, 8 and 3: the first 9 stand here and the
            // rest go on the two continuation lines. The alighting row shows the station code
            // instead.
            return pad(" " + (which == 0 ? part(pad(r->STATIONNAME, 20), 0, 9) : pad(r->STATIONCODE, 9)), 10);
          });
          // Continuation lines with the rest of the station name, only when
          // one of their cells holds text.
          for (int c = 0; c < 2; ++c) {
            // Set by the cell function as a side effect; it starts afresh for each continuation
            // line, so text in the first does not force out the second.
            bool any = false;
            const auto cell = [&](int s, int a) {
              const StationRecord* r = station(s, a);
              if (!r) return std::string(10, ' ');
              const std::string nm = pad(r->STATIONNAME, 20);
              const std::string x = c == 0 ? "  " + part(nm, 9, 8) : "  " + part(nm, 17, 3) + std::string(5, ' ');
              if (!common::trim(x).empty()) any = true;
              return pad(x, 10);
            };
            // A trial run over all cells, made only to set the flag. It has to come before the row
            // is printed, because nine() writes its line as soon as it has built it and could not
            // take it back.
            for (int s = 1; s <= kMaxScenarios; ++s)
              for (int a = 1; a <= 3; ++a) cell(s, a);
            if (any) nine("", cell, false);
          }
        }
      }
      out.line();
      out.line("  Impedances in weighted minutes");
      out.line();
      out.line("  -------------------------------");
      // The order is that of the last index of DISTRICTKEYSKIM: row m takes its text from position
      // m-1 and its values from component m, so the two must be changed together.
      static constexpr std::array<std::string_view, 8> rows{
          "-Access Time              ", "-Inital Wait Time         ", "-Transfer Wait Time       ",
          "-Bus IV Time              ", "-FG IV Time               ", "-#Transfers               ",
          "-Transfer Walk Time       ", "-Egress Time              "};
      for (int m = 1; m <= 8; ++m)
        nine("  " + code + std::string(rows[static_cast<std::size_t>(m - 1)]), [&](int s, int a) {
          return f10(value_in(K.DISTRICTKEYSKIM, sc(s), p, h, acc(a), dist(i), dist(j), m));
        });
      static constexpr std::array<std::string_view, 3> utils{"-0 car Trn Utility (min)  ", "-1 car Trn Utility (min)  ",
                                                               "-2+car Trn Utility (min)  "};
      // Here the household class picks the row and the access the column; the labels must stay in
      // the order of classes 1 to 3.
      for (int o = 1; o <= 3; ++o)
        nine("  " + code + std::string(utils[static_cast<std::size_t>(o - 1)]), [&](int s, int a) {
          return f10(value_in(K.DISTRICTKEYSUBMODEUTIL, sc(s), p, h, Own{static_cast<std::int16_t>(o)}, acc(a),
                              dist(i), dist(j)));
        });
      out.line("  " + std::string(148, '-'));
    }
    // One value per scenario and household class, with no split by path or access, hence the
    // single-value row.
    for (int o = 1; o <= 3; ++o) {
      const Own O{static_cast<std::int16_t>(o)};
      per_scenario("  " + pad(OWNNAME(O), 6) + " Transit Util. (min) ",
                   [&](int s) { return value_in(L.DISTRICTKEYTRANSITUTIL, sc(s), p, O, dist(i), dist(j)); });
    }
    // The auto side is the same for every household class; class 1 holds it.
    per_scenario("  Auto Time                  ",
                 [&](int s) { return value_in(L.DISTRICTKEYAUTOTIME, sc(s), p, Own::Zero, dist(i), dist(j)); });
    per_scenario("  Auto Utility (min)         ",
                 [&](int s) { return value_in(L.DISTRICTKEYAUTOUTIL, sc(s), p, Own::Zero, dist(i), dist(j)); });
    out.line("  " + std::string(148, '-'));

    out.line();
    out.line("  Transit Trips by Path       ");
    out.line("  ---------------------       ");
    // The first round reads the key-zone table and the second the whole district pair; both print
    // the same rows in the same order.
    for (int whole = 0; whole < 2; ++whole) {
      out.line();
      out.line(whole == 0 ? "  For this zone-to-zone pair:" : "  For the entire district pair:");
      const auto& T = whole == 0 ? L.MODELTRIPDATAKYZ : L.MODELTRIPDATA;
      for (Path h : each<Path>(1, kPathSlots)) {
        std::string l = label30("  " + pad(PATHNAME(h), 20) + std::string(8, ' '));
        for (int s = 1; s <= kMaxScenarios; ++s)
          for (Access a : each<Access>(1, kAccessSlots)) l += f10(value_in(T, sc(s), p, h, a, Own::All, dist(i), dist(j)));
        out.line(l);
      }
    }
    out.line("  " + std::string(148, '-'));

    out.line();
    out.line("  Trips by Mode      ");
    out.line("  ---------------------       ");
    // One printed row: its label and table for the key-zone pair (key, k) and for the whole
    // district pair (whole, w). k2 and w2 are an optional second table added to the first, and are
    // null when the row has a single source.
    struct ModeRow {
      std::string_view key, whole;
      const DistrictTable *k, *w, *k2, *w2;
      int width;
    };
    // The order here is the print order. The last row reads the same total tables as the one
    // before and adds the station-factored transit trips: a total of 100 with 5 such trips prints
    // 100.00 and then 105.00.
    const ModeRow rows[] = {
        {"  Auto trips                ", "  Auto trips                 ", &L.MODELAUTOKYZ, &L.MODELAUTO, nullptr, nullptr, 12},
        {"  Walk trips                  ", "  Walk trips                   ", &L.MODELWALKKYZ, &L.MODELWALK, nullptr, nullptr, 10},
        {"  Transit trips (MC all tran) ", "  Transit trips (MC all tran)  ", &L.MODELTRANSITKYZ, &L.MODELTRANSIT, nullptr, nullptr, 10},
        {"  Transit trips (MC submodes) ", "  Transit trips (MC submodes)  ", &L.MODELTRANSIT1KYZ, &L.MODELTRANSIT1, nullptr, nullptr, 10},
        {"  Transit trips (stat. fact.) ", "  Transit trips (stat. fact.)  ", &L.MODELTRANSIT2KYZ, &L.MODELTRANSIT2, nullptr, nullptr, 10},
        {"  Transit trips (total      ) ", "  Transit trips (total      )  ", &L.MODELTRANSIT3KYZ, &L.MODELTRANSIT3, nullptr, nullptr, 10},
        {"  Unknown trips               ", "  Unknown trips                ", &L.MODELUNKNOWNKYZ, &L.MODELUNKNOWN, nullptr, nullptr, 10},
        {"  Total trips (no stat.fact.) ", "  Total trips (no stat.fact.)", &L.MODELTOTALKYZ, &L.MODELTOTAL, nullptr, nullptr, 10},
        {"  Total trips (w/ stat.fact.) ", "  Total trips (w/ stat.fact.)", &L.MODELTOTALKYZ, &L.MODELTOTAL, &L.MODELTRANSIT2KYZ, &L.MODELTRANSIT2, 10}};
    for (int whole = 0; whole < 2; ++whole) {
      out.line();
      out.line(whole == 0 ? "  For this zone-to-zone pair:" : "  For the entire district pair:");
      for (const ModeRow& r : rows) {
        const DistrictTable* t = whole == 0 ? r.k : r.w;
        const DistrictTable* t2 = whole == 0 ? r.k2 : r.w2;
        // The total rows of the whole district pair are wider (F12.2).
        const int w = r.width == 12 || (whole == 1 && r.k2 == nullptr && r.k == &L.MODELTOTALKYZ) ||
                              (whole == 1 && r.k2 != nullptr)
                          ? 12
                          : 10;
        per_scenario(whole == 0 ? r.key : r.whole, [&](int s) {
          double v = value_in(*t, sc(s), p, Own::All, dist(i), dist(j));
          if (t2) v += value_in(*t2, sc(s), p, Own::All, dist(i), dist(j));
          return v;
        }, w);
      }
    }
    // 150 characters is the full table width: the 30 of the label column and three bands of 40.
    out.line(std::string(150, '='));
  }
};

}  // namespace

int write_los_listing(MODELCOMMON& mc) {
  TextFile& out = mc.files.UTILITIES;
  // Only this blank line goes to the results report; everything after it is written to the
  // utilities file.
  mc.files.RESULTSREPORT.line();
  out.line();
  const auto& P = mc.outputs.MODELTRIPDATAP;
  const int last = mc.inputs.zones.DISTRICTMAX;
  // Both passes must use this one test; if they differed, the index would list numbers that belong
  // to other tables.
  const auto selected = [&](int i, int j) {
    return value_in(P, Purpose::All, Path::AllTransit, Access::All, Own::All, dist(i), dist(j)) > 0.0;
  };
  Listing l{mc, out};
  // The index itself is table 1. The counter is raised before each pair is printed, so the first
  // pair is table 2.
  int counter = 1;
  out.line("Table" + format_i(counter, 5));
  out.line("***** INDEX TO DISTRICT-DISTRICT L.O.S. AND SERVICE ANALYSIS (DISTRICTS WITH PROJECT TRIPS ONLY) ************");
  out.line(std::string(109, '='));
  for (int i = 1; i <= last; ++i)
    for (int j = 1; j <= last; ++j)
      if (selected(i, j)) {
        l.i = i, l.j = j;
        ++counter;
        out.line("Table " + format_i(counter, 4) + ", From District: " + format_i(i, 3, 3) + "-" + l.name5(i) +
                 " -to- " + format_i(j, 3, 3) + "-" + l.name5(j));
      }
  out.line();
  // Starting again from 1 gives each pair the same number as in the index. Pairs are counted
  // separately because the counter also includes the index.
  counter = 1;
  int pairs = 0;
  for (int i = 1; i <= last; ++i)
    for (int j = 1; j <= last; ++j) {
      if (!selected(i, j)) continue;
      l.i = i, l.j = j;
      ++pairs;
      out.line();
      ++counter;
      out.line("Table" + format_i(counter, 5));
      out.line("***** DISTRICT-DISTRICT L.O.S. AND SERVICE ANALYSIS (DISTRICTS WITH PROJECT TRIPS ONLY) ************");
      l.column_heads();
      const auto& pa = mc.market.census.CTPPDISTRICTPA;
      const auto flows = [&](std::string_view label, Own o, int k) {
        std::string line = label30(label);
        // Scenarios beyond the number of cities in the run are left off, so these lines can be
        // shorter than the other rows, which always cover every scenario slot.
        for (int s = 1; s <= std::min(mc.control.NCITY, kMaxScenarios); ++s) {
          // Adding 0.49 before truncating rounds an exact half down: 12.5 becomes 12.99 and prints
          // 12, while 12.6 becomes 13.09 and prints 13.
          const double v = std::trunc(value_in(pa, sc(s), o, dist(i), dist(j), k) + 0.49);
          // Converting an infinity or NaN to an integer is undefined in C++, so such a value
          // prints as ten asterisks instead.
          line += std::string(30, ' ') + (std::isfinite(v) ? format_i(static_cast<std::int64_t>(v), 10) : std::string(10, '*'));
        }
        out.line(line);
      };
      flows("JTW 0-Car Transit Flows       ", Own::Zero, 1);
      flows("JTW 0-Car Total Flows         ", Own::Zero, 2);
      flows("JTW All-Car Transit Flows     ", Own::All, 1);
      flows("JTW All-Car Total Flows       ", Own::All, 2);
      out.line(std::string(150, '='));
      for (Purpose p : each<Purpose>(1, kPurposeSlots)) l.purpose_block(p);
    }
  return pairs;
}

}  // namespace tarvo::model
