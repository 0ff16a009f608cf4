/*
 * Turns the text lines of a run's control file into a filled RUNSETTINGS. apply_control_line takes
 * one line at a time, splits it at the equals sign and hands the value to the handler that a
 * keyword table holds for that key; handlers parse, check and store. Some handlers depend on what
 * earlier lines left in the settings, such as the feed count and the root suffix, so lines must be
 * applied in file order. After the last line, finish_control_file clamps ranges, supplies a feed
 * if none was named and resolves the roots. Bad input ends in a thrown ControlError carrying the
 * message.
 */
#include "pathbuilder/control/control_file.h"

#include <cstdio>
#include <functional>
#include <limits>
#include <unordered_map>

#include "pathbuilder/control/control_values.h"

namespace pathbuilder {

namespace cv = control_values;

namespace {

// What a key's handler sees of its line.
struct Line {
  // The views and the key reference point into apply_control_line's argument and locals, so a
  // handler must copy whatever it keeps beyond its own call.
  std::string_view text;   // whole line
  std::string_view value;  // after "=", trailing blanks removed
  const std::string& key;
  DatePacker pack_date;
};

// Does not return, which is why the value readers below can end in a call to it without a return
// statement. ControlError holds a list of messages; this fills it with one.
[[noreturn]] void fail(std::string message) { throw ControlError{{std::move(message)}}; }

// The message quotes the first 60 characters of the whole line rather than the value alone, so the
// user can see which key was at fault.
float real_value(const Line& l) {
  if (auto v = cv::read_real(l.value, 20)) return *v;
  fail("Invalid real number in control file: >" + std::string(l.text.substr(0, 60)));
}

// Reads in 64 bits and checks lo and hi, both inclusive, before a caller narrows the result. A
// 16-bit setting given 40000 is therefore refused here instead of wrapping to -25536 in the cast.
std::int64_t integer_value(const Line& l, std::size_t width, std::int64_t lo, std::int64_t hi) {
  auto v = cv::read_integer(l.value, width);
  // A value that does not fit the setting cannot be read either.
  if (!v || *v < lo || *v > hi)
    fail("Invalid integer in control file: >" + std::string(l.text.substr(0, 60)));
  return *v;
}

std::int16_t int16_value(const Line& l) {
  return static_cast<std::int16_t>(integer_value(l, 20, INT16_MIN, INT16_MAX));
}
std::int32_t int32_value(const Line& l) {
  return static_cast<std::int32_t>(integer_value(l, 20, INT32_MIN, INT32_MAX));
}

// A word value: blanks removed, upper-cased; the message and the first 20
// characters of the word when it is not one of the accepted words.
int choice_value(const Line& l, std::initializer_list<const char*> words, const char* error) {
  // The result is the word's position in the list, so the order in which a caller writes its words
  // fixes the stored number. Reordering a list changes the meaning of the setting without any
  // compile error.
  const std::string word = cv::upper_noblank(l.value);
  int i = 0;
  for (const char* w : words) {
    if (word == w) return i;
    ++i;
  }
  fail(std::string(error) + word.substr(0, 20));
}

// FALSE sits at position 0 and TRUE at 1, hence the comparison with 1. Blanks and case do not
// matter: " true" passes as TRUE.
bool switch_value(const Line& l, const char* error) {
  return choice_value(l, {"FALSE", "TRUE"}, error) == 1;
}

// Settings whose out-of-range values would quietly build fewer skims or
// none: refused with the key's name when the line is read.
[[noreturn]] void out_of_range(const char* key, const char* rule, const Line& l) {
  fail(std::string("***Error: ") + key + " must be " + rule + " instead of " + std::string(l.value.substr(0, 20)));
}

using Handler = std::function<void(RUNSETTINGS&, const Line&)>;
using KeyTable = std::unordered_map<std::string, Handler>;

// The factories from here on return closures that capture by value. The member pointer, length and
// message pointer are copied into the handler, which must outlive the factory call because the
// table keeps it. When a given field is passed, it is set as soon as the key appears, even with a
// blank value.
Handler text(std::string RUNSETTINGS::*field, std::size_t length,
             bool RUNSETTINGS::*given = nullptr) {
  return [=](RUNSETTINGS& s, const Line& l) {
    s.*field = cv::cut(l.value, length);
    if (given) s.*given = true;
  };
}
Handler real(float RUNSETTINGS::*field) {
  return [=](RUNSETTINGS& s, const Line& l) { s.*field = real_value(l); };
}
// The index is used unchecked when the handler runs, so the table must register only slots that
// the array has.
template <std::size_t N>
Handler real_at(std::array<float, N> RUNSETTINGS::*field, std::size_t i) {
  return [=](RUNSETTINGS& s, const Line& l) { (s.*field)[i] = real_value(l); };
}
Handler int16(std::int16_t RUNSETTINGS::*field) {
  return [=](RUNSETTINGS& s, const Line& l) { s.*field = int16_value(l); };
}
Handler int32(std::int32_t RUNSETTINGS::*field) {
  return [=](RUNSETTINGS& s, const Line& l) { s.*field = int32_value(l); };
}
// Same words as logical, but stored as 0 or 1 in a 32-bit integer field.
Handler flag(std::int32_t RUNSETTINGS::*field, const char* error) {
  return [=](RUNSETTINGS& s, const Line& l) { s.*field = switch_value(l, error) ? 1 : 0; };
}
Handler logical(bool RUNSETTINGS::*field, const char* error) {
  return [=](RUNSETTINGS& s, const Line& l) { s.*field = switch_value(l, error); };
}

// The per-feed keys set every feed slot until the first GTFRoot line, then the latest feed.
template <typename T>
Handler per_feed(T FeedControl::*field, std::function<T(const Line&)> read) {
  return [=](RUNSETTINGS& s, const Line& l) {
    // Read once before any slot is touched, so a bad value throws with the feeds unchanged.
    const T v = read(l);
    if (s.NFEEDS == 0) {
      // Filling every slot makes the value a default for feeds named later. For example,
      // TRIPIDBEGCOL=3 ahead of the first GTFROOT reaches all feeds, while the same line after the
      // second GTFROOT changes FEED[1] alone. A later feed starts from these defaults, not from
      // the values of the feed before it.
      for (auto& f : s.FEED) f.*field = v;
    } else {
      s.FEED[s.NFEEDS - 1].*field = v;
    }
  };
}

// Splits a value written as year, month and day without separators: 20240315 gives 2024, 3 and 15,
// which the caller's pack_date turns into the stored number. A blank value gives 0 without calling
// pack_date.
std::int64_t calendar_day_value(const Line& l) {
  const std::string_view v = l.value;
  // A blank value names no service day.
  if (cv::rtrim(v).empty()) return 0;
  auto y = cv::read_integer(v.substr(0, std::min<std::size_t>(4, v.size())), 4);
  // The size tests guard substr, which throws std::out_of_range when the start lies past the end
  // of the view. A short value yields an empty part instead.
  auto m = cv::read_integer(v.size() > 4 ? v.substr(4, 2) : std::string_view{}, 2);
  auto d = cv::read_integer(v.size() > 6 ? v.substr(6, 2) : std::string_view{}, 2);
  if (!y || !m || !d)
    fail("Invalid integer in control file: >" + std::string(l.text.substr(0, 60)));
  // A date that does not exist would silently select another service day.
  if (*y < 1970 || *m < 1 || *m > 12 || *d < 1 || *d > 31)
    fail("Invalid date in control file: >" + std::string(l.text.substr(0, 60)));
  return l.pack_date(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
}

const KeyTable& key_table() {
  // Built once, on the first call, and shared by later calls. Keys must be written here in upper
  // case without blanks, because apply_control_line brings the file's key to that form before the
  // lookup; any other spelling could not be matched.
  static const KeyTable table = [] {
    using S = RUNSETTINGS;
    KeyTable t;
    t["SYSTEMNAME"] = text(&S::SYSTEMNAME, 80);
    t["RUNNAME"] = text(&S::RUNNAME, 80);
    t["PATHNAME"] = text(&S::PATHNAME, 80);
    // CSVSKIM and BINSKIM write the same field, so when both are TRUE the later line decides. A
    // FALSE leaves the format as it was.
    t["CSVSKIM"] = [](S& s, const Line& l) { if (l.value == "TRUE") s.SKIMFORMAT = 1; };
    t["BINSKIM"] = [](S& s, const Line& l) { if (l.value == "TRUE") s.SKIMFORMAT = 2; };
    t["WALKSPEED"] = [](S& s, const Line& l) {
      s.WALKSPEED = real_value(l);
      // Written as a negated comparison so that a NaN, for which every ordering test is false, is
      // refused along with zero and negative speeds. The value is already stored when the check
      // throws, so settings must not be used after a ControlError.
      if (!(s.WALKSPEED > 0.0f)) out_of_range("WalkSpeed", "above 0", l);
    };
    t["PNRSPEED"] = real(&S::PNRSPEED);
    t["KNRSPEED"] = real(&S::KNRSPEED);
    t["WAITMINIMUM"] = real(&S::WAITMINIMUM);
    t["WALKCOST"] = real(&S::WALKCOST);
    t["PNRCOST"] = real(&S::PNRCOST);
    t["KNRCOST"] = real(&S::KNRCOST);
    t["WAITCOST"] = real_at(&S::WAITCOST, 0);
    t["WAITCOSTEXPONENT"] = real_at(&S::WAITCOSTEXPONENT, 0);
    t["WAITCOSTEXPFACTOR"] = real_at(&S::WAITCOSTEXPFACTOR, 0);
    t["ARRIVALTIMECOST"] = real(&S::ARRIVALTIMECOST);
    t["WAIT2COST"] = real_at(&S::WAITCOST, 1);
    t["WAIT2COSTEXPONENT"] = real_at(&S::WAITCOSTEXPONENT, 1);
    t["WAIT2COSTEXPFACTOR"] = real_at(&S::WAITCOSTEXPFACTOR, 1);
    t["BOARDCOST"] = real(&S::BOARDCOST);
    t["IVTTCOST"] = real(&S::IVTTCOST);
    // The parentheses are part of the key, as in WARNSPEED(3). Keys count from 1 and slots from 0,
    // so that line fills WARNSPEED[2]. k is captured by value since the loop variable is gone when
    // the handler runs.
    for (int k = 1; k <= 9; ++k)
      t["WARNSPEED(" + std::to_string(k) + ")"] = [k](S& s, const Line& l) {
        s.WARNSPEED[k - 1] = real_value(l);
        s.WARNSPEEDGIVEN = true;
      };
    for (int k = 1; k <= 4; ++k) t["PNRLIMIT(" + std::to_string(k) + ")"] = real_at(&S::PNRLIMIT, k - 1);
    t["WALKLIMIT"] = real(&S::WALKLIMIT);
    t["KNRLIMIT"] = real(&S::KNRLIMIT);
    t["XFERLIMIT"] = real(&S::XFERLIMIT);
    t["WALKCONSTANT"] = real(&S::WALKCONSTANT);
    t["ZONETOSKIMLOOKUP"] = text(&S::ZONETOSKIMLOOKUP, 300);
    t["AUTOSKIMFILE"] = text(&S::AUTOSKIMFILE, 300, &S::AUTOSKIMGIVEN);
    t["WALKSHAPEFILE"] = text(&S::WALKSHAPEFILE, 300, &S::WALKSHAPEGIVEN);
    // NPEF grows to the highest k seen in either family and does not shrink. A file with only
    // PEFBREAK3 gives NPEF 3, and the slots not named keep the values they had.
    for (int k = 1; k <= 9; ++k) {
      t["PEFBREAK" + std::to_string(k)] = [k](S& s, const Line& l) {
        s.PEFBREAK[k - 1] = real_value(l);
        if (s.NPEF < k) s.NPEF = static_cast<std::int16_t>(k);
      };
      t["PEFFACTOR" + std::to_string(k)] = [k](S& s, const Line& l) {
        s.PEFFACTOR[k - 1] = real_value(l);
        if (s.NPEF < k) s.NPEF = static_cast<std::int16_t>(k);
      };
    }
    t["PNRCONSTANT"] = real(&S::PNRCONSTANT);
    t["KNRCONSTANT"] = real(&S::KNRCONSTANT);
    // per_feed is given its type explicitly below because T cannot be deduced from a lambda that
    // still has to convert to std::function.
    auto col = [](const Line& l) { return int16_value(l); };
    t["TRIPIDBEGCOL"] = per_feed<std::int16_t>(&FeedControl::TRIPIDBEGCOL, col);
    t["TRIPIDENDCOL"] = per_feed<std::int16_t>(&FeedControl::TRIPIDENDCOL, col);
    t["ROUTEIDBEGCOL"] = per_feed<std::int16_t>(&FeedControl::ROUTEIDBEGCOL, col);
    t["ROUTEIDENDCOL"] = per_feed<std::int16_t>(&FeedControl::ROUTEIDENDCOL, col);
    t["STOPIDBEGCOL"] = per_feed<std::int16_t>(&FeedControl::STOPIDBEGCOL, col);
    t["STOPIDENDCOL"] = per_feed<std::int16_t>(&FeedControl::STOPIDENDCOL, col);
    // Modes count from 0, so the digit in the key is the slot itself, unlike the keys above that
    // start at 1.
    for (int k = 0; k <= 8; ++k) {
      t["IVTTMODE" + std::to_string(k)] = real_at(&S::IVTTMODE, k);
      t["CONSTMODE" + std::to_string(k)] = real_at(&S::CONSTMODE, k);
    }
    t["STOP_TOLERANCE"] = real(&S::STOP_TOLERANCE);
    t["FGBUS_COST_ADJUSTMENT"] = real(&S::FGBUS_COST_ADJUSTMENT);
    t["STOPTM_TOLERANCE"] = real(&S::STOPTM_TOLERANCE);
    t["CHOICETIMEFACTOR"] = real(&S::CHOICETIMEFACTOR);
    t["CHOICECOSTFACTOR"] = real(&S::CHOICECOSTFACTOR);
    t["ACTUAL-AVGWAITCOSTFACTOR"] = real(&S::ACTUAL_AVGWAITCOSTFACTOR);
    t["BANDBUFFERDISTANCE"] = real(&S::BANDBUFFERDISTANCE);
    t["STRICTFREQTIMES"] = [](S& s, const Line& l) {
      s.STRICTFREQTIMES = static_cast<std::int32_t>(integer_value(l, 10, INT32_MIN, INT32_MAX));
    };
    t["DAYTYPE"] = [](S& s, const Line& l) {
      if (s.DAYTYPE.size() >= kMaxDayTypes)
        fail("***Error: Number of day types exceeds program dimensions" + std::to_string(kMaxDayTypes));
      std::string v = cv::cut(l.value, 100);
      // NUL characters become blanks, so the stored name holds none that would end it early when
      // used as a C string.
      for (char& c : v)
        if (c == '\0') c = ' ';
      s.DAYTYPE.push_back(std::move(v));
      // DAYTYPE and DAYTYPESUFFIX run in parallel: entry i of one belongs to entry i of the other,
      // so they must be pushed together. The suffix is the one in force at this line, which means
      // a GTFROOTSUFFIX line affects only the day types after it.
      s.DAYTYPESUFFIX.push_back(s.GTFROOTSUFFIX);
    };
    t["GTFCALENDARDAY"] = per_feed<std::int64_t>(&FeedControl::CALENDARDAY, calendar_day_value);
    t["STARTHR"] = [](S& s, const Line& l) {
      s.STARTHR = int16_value(l);
      if (s.STARTHR < 0 || s.STARTHR > 47) out_of_range("StartHr", "an hour from 0 to 47", l);
    };
    t["STARTMIN"] = int16(&S::STARTMIN);
    t["HWSTARTHR"] = int16(&S::HWSTARTHR);
    t["HWSTARTMIN"] = int16(&S::HWSTARTMIN);
    t["ARRIVALHR"] = int16(&S::ARRIVALHR);
    t["ARRIVALMIN"] = int16(&S::ARRIVALMIN);
    // The two ends are treated differently: fewer than 1 sample is an error, while more than
    // kMaxTimeSamples is quietly cut to that maximum.
    t["NTIMESAMPLES"] = [](S& s, const Line& l) {
      s.NTIMESAMPLES = int16_value(l);
      if (s.NTIMESAMPLES < 1) out_of_range("nTimeSamples", "1 or more", l);
      if (s.NTIMESAMPLES > kMaxTimeSamples) s.NTIMESAMPLES = kMaxTimeSamples;
    };
    t["SAMPLETIMERANGE"] = [](S& s, const Line& l) {
      s.SAMPLETIMERANGE = int16_value(l);
      if (s.SAMPLETIMERANGE < 0) out_of_range("SampleTimeRange", "0 or more minutes", l);
    };
    t["STARTTIMEMARGIN"] = real(&S::STARTTIMEMARGIN);
    t["STARTTIMEMARGINCOST"] = real(&S::STARTTIMEMARGINCOST);
    t["WALKTOLERANCE"] = real(&S::WALKTOLERANCE);
    t["XFERTOLERANCE"] = real(&S::XFERTOLERANCE);
    t["PNRTOLERANCE"] = real(&S::PNRTOLERANCE);
    t["DAILYFREQUENCYMINUTES"] = real(&S::DAILYFREQUENCYMINUTES);
    t["KNRTOLERANCE"] = real(&S::KNRTOLERANCE);
    t["MAXTRIPMIN"] = [](S& s, const Line& l) {
      // Blanks are refused before the number is read, so the user gets the message that names the
      // key and its rule rather than the general one for integers.
      if (cv::rtrim(l.value).find_first_not_of(' ') == std::string_view::npos)
        out_of_range("MaxTripMIN", "a period length above 0 minutes", l);
      s.MAXTRIPMIN = int16_value(l);
      if (s.MAXTRIPMIN < 1) out_of_range("MaxTripMIN", "a period length above 0 minutes", l);
    };
    // Test zone keys are compared with the centroids' full 12-character keys.
    t["TESTICENT"] = text(&S::TESTICENT, 12);
    t["TESTJCENT"] = text(&S::TESTJCENT, 12);
    // Entries beyond kMaxPrintCentroids are dropped without a message, whereas too many DAYTYPE
    // lines stop the run.
    t["PRINTICENTROID"] = [](S& s, const Line& l) {
      if (s.PRINTICENTROID.size() < kMaxPrintCentroids) s.PRINTICENTROID.push_back(cv::cut(l.value, 12));
    };
    t["PRINTJCENTROID"] = [](S& s, const Line& l) {
      if (s.PRINTJCENTROID.size() < kMaxPrintCentroids) s.PRINTJCENTROID.push_back(cv::cut(l.value, 12));
    };
    t["RUNONE"] = [](S& s, const Line& l) {
      s.RUNONE = switch_value(l, "***Error: RunOne control must equal true or false instead of ");
      // RUNONE and PERSON_TRIPS exclude each other: a TRUE on one clears the other, so the later
      // TRUE wins. A FALSE changes nothing but its own field.
      if (s.RUNONE) s.PERSON_TRIPS = false;
    };
    t["ARRIVALBASEDS2S"] =
        flag(&S::ARRIVALBASEDS2S, "***Error: ArrivalBasedS2S control must equal true or false instead of ");
    t["SKIMROUTEDESC"] = [](S& s, const Line& l) {
      s.SKIMROUTEDESC = choice_value(
          l, {"ID", "SHORT_NAME", "LONG_NAME", "DESC"},
          "***Error: SkimRouteDesc control must equal ID, SHORT_NAME, LONG_NAME, or DESC instead of ");
    };
    t["TERSEPATHS"] =
        logical(&S::TERSEPATHS, "***Error: TersePaths control must equal true or false instead of ");
    t["FASTPATHS"] = flag(&S::FASTPATHS, "***Error: FastPaths control must equal true or false instead of ");
    t["TERSEKNRLINKS"] =
        flag(&S::TERSEKNRLINKS, "***Error: TerseKNRLinks control must equal true or false instead of ");
    t["OUTPUTPATH"] = flag(&S::OUTPUTPATH, "***Error: OutputPath control must equal true or false instead of ");
    t["PERSON_TRIPS"] = [](S& s, const Line& l) {
      s.PERSON_TRIPS = switch_value(l, "***Error: Person_trips control must equal true or false instead of ");
      if (s.PERSON_TRIPS) s.RUNONE = false;
    };
    t["BANDSFROMSTOPS"] = [](S& s, const Line& l) {
      s.BANDSFROMSTOPS =
          switch_value(l, "***Error: Bandsfromstops control must equal true or false instead of ");
      // A TRUE here clears RUNONE as well, but leaves PERSON_TRIPS as it was.
      if (s.BANDSFROMSTOPS) s.RUNONE = false;
    };
    // The limits span the full 64-bit range, so only an unreadable value is refused. The field is
    // read with a width of 10, not the 20 of the other integer settings.
    t["PERSON_TRIPSTART"] = [](S& s, const Line& l) {
      s.PERSON_TRIPSTART = integer_value(l, 10, INT64_MIN, INT64_MAX);
    };
    t["PERSON_TRIPEND"] = [](S& s, const Line& l) {
      s.PERSON_TRIPEND = integer_value(l, 10, INT64_MIN, INT64_MAX);
    };
    t["DEBUG"] = [](S& s, const Line& l) {
      const int c = choice_value(l, {"FALSE", "TRUE", "FULL"},
                                 "***Error: Debug control must equal true, false, or full instead of ");
      s.DEBUG = c;
    };
    t["PATHTYPE"] = [](S& s, const Line& l) {
      // The word positions are shifted by one, so TIME, COST and TIME-COST are stored as 1, 2 and
      // 3.
      s.PATHTYPE = 1 + choice_value(l, {"TIME", "COST", "TIME-COST"},
                                    "***Error: Pathtype control must equal time, cost or time-cost instead of ");
    };
    t["EXPORTROOT"] = text(&S::EXPORTROOT, 400);
    t["MAXEXPORTRECORDS"] = int32(&S::MAXEXPORTRECORDS);
    t["IMPORTROOT"] = text(&S::IMPORTROOT, 400);
    // Keeps a single character: AB gives A, and an empty value gives a blank. It applies to the
    // GTFROOT and DAYTYPE lines that follow, each of which copies the suffix in force when it is
    // read.
    t["GTFROOTSUFFIX"] = [](S& s, const Line& l) { s.GTFROOTSUFFIX = l.value.empty() ? ' ' : l.value[0]; };
    t["GTFEXPORTROOT"] = text(&S::GTFEXPORTROOT, 400);
    t["GTFEXPORTFREQUENCIESFILE"] = flag(
        &S::GTFEXPORTFREQUENCIESFILE, "***Error: GTFExportFrequency control must equal true or false instead of ");
    t["GTFEXPORT"] = flag(&S::GTFEXPORT, "***Error: GTFExport control must equal true or false instead of ");
    t["GTFEXPORTAGENCYURL"] = text(&S::GTFEXPORTAGENCYURL, 400);
    t["GTFEXPORTTIMEZONE"] = text(&S::GTFEXPORTTIMEZONE, 64);
    t["GTFROOT"] = [](S& s, const Line& l) {
      // Tested before the count is raised, so NFEEDS cannot pass kMaxFeeds and NFEEDS - 1 stays
      // the index of the latest feed, which per_feed relies on.
      if (s.NFEEDS >= kMaxFeeds) {
        char n[8];
        std::snprintf(n, sizeof n, "%4d", kMaxFeeds);
        fail(std::string("***Error: Number of GTFRoot controls exceeds program dimnensions ") + n);
      }
      ++s.NFEEDS;
      s.FEED[s.NFEEDS - 1].GTFROOT = cv::cut(l.value, 400);
      s.FEED[s.NFEEDS - 1].GTFROOTSUFFIXOF = s.GTFROOTSUFFIX;
    };
    t["TAZROOT"] = text(&S::TAZROOT, 400);
    t["OUTPUTROOT"] = text(&S::OUTPUTROOT, 400);
    t["EXPORTONLY"] = flag(&S::EXPORTONLY, "***Error: ExportOnly control must equal true or false instead of ");
    t["EXPORTESTIMATEONLY"] = flag(
        &S::EXPORTESTIMATEONLY, "***Error: ExportEstimateOnly control must equal true or false instead of ");
    t["ACCESSTYPELOW"] = int32(&S::ACCESSTYPELOW);
    t["ACCESSTYPEHIGH"] = int32(&S::ACCESSTYPEHIGH);
    t["WAITCALCTYPE"] = [](S& s, const Line& l) {
      // Stored as 0 to 3 in the order of the words listed.
      s.WAITCALCTYPE = choice_value(
          l, {"STARTTIME", "FREQUENCY", "FREQ-WAIT1/START-WAITX", "USER-WAIT-TIME"},
          "***Error: WaitCalcType control must equal StartTime, Frequency, Freq-Wait1/Start-WaitX, or "
          "User-Wait-Time instead of ");
    };
    t["MAXBOARD"] = int32(&S::MAXBOARD);
    t["IMPORTACCESSLINKS"] =
        flag(&S::IMPORTACCESSLINKS, "***Error: ImportAccessLinks control must equal true or false instead of ");
    t["EXPORTACCESSLINKS"] =
        flag(&S::EXPORTACCESSLINKS, "***Error: ExportAccessLinks control must equal true or false instead of ");
    t["DAILYFREQUENCY"] =
        flag(&S::DAILYFREQUENCY, "***Error: DailyFrequency control must equal true or false instead of ");
    t["PROCFULLDAY"] = flag(&S::PROCFULLDAY, "***Error: ProcFullDay control must equal true or false instead of ");
    t["STOP_PROJECT_PENALTY"] = text(&S::STOP_PROJECT_PENALTY, 400, &S::PENALTYGIVEN);
    t["TARVO_FARE_STRUCTURE"] = text(&S::TARVO_FARE_STRUCTURE, 400, &S::FAREGIVEN);
    return t;
  }();
  return table;
}

template <typename T>
void limit(T& v, T lo, T hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
}

// Fixed four decimals for the error text, so 0.05 prints as 0.0500. snprintf cuts a longer number
// to the buffer and still terminates it.
std::string format_real(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
  return buf;
}

}  // namespace

// Applies one line to s, or throws ControlError when the key is unknown or its value is refused.
// Blank lines, comments and lines without a key or an equals sign are skipped silently.
void apply_control_line(RUNSETTINGS& s, std::string_view line, DatePacker pack_date) {
  // Lines from a file with CRLF endings still carry the CR. Removing it first lets an otherwise
  // blank line count as empty and keeps the CR out of the value.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line[0] == '!' || line[0] == '*') return;
  // Splits at the first equals sign, so a value such as a path may contain further ones.
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq == 0) return;
  std::string key = cv::upper_noblank(line.substr(0, eq));
  if (key.size() > 100) key.resize(100);
  // The earlier test sees only the first column. With blanks removed, an indented comment that
  // happens to contain an equals sign is caught here instead of being reported as an unknown key.
  if (!key.empty() && key[0] == '!') return;
  // Only trailing blanks go; leading ones stay in the value and are left to each handler.
  const std::string_view value = cv::rtrim(line.substr(eq + 1));
  const Line l{line, value, key, pack_date};

  const auto& table = key_table();
  // Uses find because the table is const and because indexing would add an empty handler for an
  // unknown key.
  if (auto it = table.find(key); it != table.end()) {
    it->second(s, l);
    return;
  }
  // The one family matched by prefix: the mode digit is the key's last character.
  if (key.size() == 12 && key.compare(0, 11, "MODEUSEFLAG") == 0) {
    // Eleven letters plus one character make the 12 tested above, so MODEUSEFLAG3 sets slot 3. A
    // longer or shorter key falls through to the unknown-key error.
    const char d = key.back();
    if (d < '0' || d > '9')
      fail(std::string("***Error: MODEUSEFLAG must refer to a mode between 0 and 9 instead of ") + d);
    s.MODEUSEFLAG[d - '0'] =
        switch_value(l, "***Error: ModeUseFlag control must equal true or false instead of ") ? 1 : 0;
    return;
  }
  // Carries two messages: the start of the line as written, and the key as it was looked up, which
  // shows what was left after blanks were removed and case was changed.
  throw ControlError{{"***Error: unrecognized control: " + std::string(line.substr(0, 45)), "ss1>" + key + "<"}};
}

// Must run after the last control line, since it fills gaps and derives prefixes from the final
// values; a line applied later would not be clamped or resolved. It can throw ControlError too.
void finish_control_file(RUNSETTINGS& s, const std::string& controldir) {
  // Covers every slot, used or not, so the default feed set up further down has valid columns as
  // well.
  for (auto& f : s.FEED) {
    for (auto* c : {&f.TRIPIDBEGCOL, &f.TRIPIDENDCOL, &f.ROUTEIDBEGCOL, &f.ROUTEIDENDCOL, &f.STOPIDBEGCOL,
                    &f.STOPIDENDCOL})
      limit<std::int16_t>(*c, 1, 100);
    // Runs after the clamp, and a reversed pair falls back to the full 1 to 100. Begin 20 with end
    // 5 becomes 1 to 100, but 150 with 120 is first clamped to 100 and 100, which is in order and
    // stays.
    auto order = [](std::int16_t& b, std::int16_t& e) {
      if (e < b) {
        b = 1;
        e = 100;
      }
    };
    order(f.STOPIDBEGCOL, f.STOPIDENDCOL);
    order(f.TRIPIDBEGCOL, f.TRIPIDENDCOL);
    order(f.ROUTEIDBEGCOL, f.ROUTEIDENDCOL);
  }
  // Out-of-range values are moved to the nearest limit without a message: a MAXBOARD of 9 becomes
  // 4.
  limit<std::int32_t>(s.MAXBOARD, 1, 4);
  limit<std::int32_t>(s.ACCESSTYPELOW, 1, 5);
  limit<std::int32_t>(s.ACCESSTYPEHIGH, 1, 5);
  // Without a GTFROOT line there is still one feed, with an empty root. Its other per-feed values
  // were already set, because such lines write all slots while the count is 0.
  if (s.NFEEDS == 0) {
    s.NFEEDS = 1;
    s.FEED[0].GTFROOT.clear();
    s.FEED[0].GTFROOTSUFFIXOF = s.GTFROOTSUFFIX;
  }

  // The wait-curve term takes the log of 1 - exp(exponent x ...): an exponent
  // of 0 or more gives no number, so such a curve is refused here.
  static const char* const names[2][2] = {{"WaitCostExponent", "WaitCostExpFactor"},
                                          {"Wait2CostExponent", "Wait2CostExpFactor"}};
  // A factor of 0 skips the check, so any exponent is accepted then. With WaitCostExpFactor 1.5
  // and WaitCostExponent 0.05 the run stops, and the message ends in 0.0500.
  for (int k = 0; k < 2; ++k)
    if (s.WAITCOSTEXPFACTOR[k] != 0.0f && s.WAITCOSTEXPONENT[k] >= 0.0f)
      fail(std::string("***Error: ") + names[k][0] + " must be below 0 when " + names[k][1] +
           " is not 0 instead of " + format_real(s.WAITCOSTEXPONENT[k]));

  set_default_roots(s, controldir);
  // Comes after set_default_roots, so a root named in the control file has the last word on its
  // prefix. An empty root is skipped here and below, which leaves its prefix as it stands.
  for (int k = 0; k < s.NFEEDS; ++k)
    if (!s.FEED[k].GTFROOT.empty()) s.FEED[k].FEEDROOT = resolve_root(s.FEED[k].GTFROOT, controldir);
  if (!s.GTFEXPORTROOT.empty()) s.GTFEXPORTPREFIX = resolve_root(s.GTFEXPORTROOT, controldir);
  if (!s.TAZROOT.empty()) s.TAZPREFIX = resolve_root(s.TAZROOT, controldir);
  if (!s.OUTPUTROOT.empty()) s.OUTPUTPREFIX = resolve_root(s.OUTPUTROOT, controldir);
  if (!s.IMPORTROOT.empty()) s.IMPORTPREFIX = resolve_root(s.IMPORTROOT, controldir);
  if (!s.EXPORTROOT.empty()) s.EXPORTPREFIX = resolve_root(s.EXPORTROOT, controldir);
}

}  // namespace pathbuilder
