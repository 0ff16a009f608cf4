#include <stdexcept>
#include <vector>

#include "common/shell.h"

namespace common {

namespace {

using platform::ui::Buttons;

ProgramSettings make(std::string program, std::string title, std::string log_name,
                     std::string instance, bool always, bool started, std::size_t length) {
  ProgramSettings s;
  s.program = std::move(program);
  s.title = std::move(title);
  s.log_name = std::move(log_name);
  s.instance_name = std::move(instance);
  s.autorun_always = always;
  s.writes_started = started;
  s.message_length = length;
  return s;
}

std::vector<ProgramSettings> table() {
  std::vector<ProgramSettings> t;

  ProgramSettings tarvo = make("TARVO", "TARVO - KVO Corvane System", "TARVO.log", "TARVO", false, false, 120);
  tarvo.flush_denormals = true;
  tarvo.end_rule = EndRule::Model;
  t.push_back(tarvo);

  ProgramSettings sked = make("SKEDNET", "SKEDNET - Path Finder for GTF Data", "skednet.log", "Skednet",
                              false, false, 120);
  sked.flush_denormals = true;
  sked.log_name_from_part = true;
  sked.end_rule = EndRule::PathBuilder;
  t.push_back(sked);

  t.push_back(make("CENFLOW", "Cenflow", "cenflow.log", "Cenflow", true, false, 1200));

  // These programs show their instance box with Retry and Cancel.
  auto retry = [](ProgramSettings s) {
    s.instance_box_buttons = Buttons::RetryCancel;
    return s;
  };
  t.push_back(retry(make("LOSMERGE", "Losmerge", "losmerge.log", "Losmerge", true, true, 1200)));
  t.push_back(retry(make("YEARSCALE", "Yearscale CTPP/Skim Table", "yearscale.log", "Yearscale", true, true, 1200)));

  // The zone tools hide the file field and the parameter-file button.
  auto tool = [&](ProgramSettings s) {
    s = retry(std::move(s));
    s.file_field_visible = false;
    return s;
  };
  t.push_back(tool(make("CATCHMAP", "Catchmap", "Catchmap.log", "Catchmap", true, true, 1200)));
  t.push_back(tool(make("ZONEMATCH", "Create Zonematch", "Zonematch.log", "Zonematch", true, true, 1200)));
  t.push_back(tool(make("WALKFIELD", "Walkfield", "Walkfield.log", "Walkfield", true, true, 1200)));
  t.push_back(tool(make("AREATAB", "Areatab Shape File to ASC Format", "Areatab.log", "Areatab", true, true, 1200)));
  return t;
}

}  // namespace

const ProgramSettings& program_settings(std::string_view program) {
  static const std::vector<ProgramSettings> settings = table();
  for (const auto& s : settings)
    if (s.program == program) return s;
  throw std::invalid_argument("no batch program named " + std::string(program));
}

}  // namespace common
