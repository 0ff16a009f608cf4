// How a start-up input reader reports: messages to the list and log, lines to
// the results report, and a fatal input error thrown with the way the run
// must end. The start-up sequence turns InputError into the run's error exit.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace tarvo::model {

enum class InputEnd {
  RunExit,       // message, "Error" box, the run ends (the common error exit)
  RunExitNoBox,  // message only, then the run ends
  ProgramEnd,    // message, "Error" box, the program ends at once
  ProgramEndNoBox,  // message only, then the program ends
};

struct InputError : std::runtime_error {
  InputEnd end;
  InputError(std::string text, InputEnd how = InputEnd::RunExit) : std::runtime_error(std::move(text)), end(how) {}
};

struct InputSink {
  std::function<void(const std::string&)> message;  // WRITEMESSAGE
  std::function<void(const std::string&)> box;      // an "Error" box that does not end the run
  std::function<void(const std::string&)> report;   // a line of the results report

  void say(const std::string& text) const {
    if (message) message(text);
  }
  void show(const std::string& text) const {
    if (box) box(text);
  }
  void line(const std::string& text) const {
    if (report) report(text);
  }
};

}  // namespace tarvo::model
