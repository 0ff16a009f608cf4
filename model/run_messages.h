// Where a step of the run reports: the numbered messages of the list and the
// log, plain log lines, and the fatal errors that end the run. A step that
// takes `RunMessages` rather than the whole run shows in its signature that,
// of the run's state, it only reports. While a block of pairs is read, its
// thread's messages and fatal errors wait in the block's held steps, to be
// reported in record order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {
struct SHELLGLOBALS;
}

namespace tarvo::model {

class RunMessages {
 public:
  // shell: the shell's message list, log and boxes (null in tests, where the
  // messages go to `list`).
  RunMessages(common::SHELLGLOBALS* shell, std::vector<std::string>& list) : shell_(shell), list_(&list) {}

  // A numbered message in the list and the log.
  void message(std::string_view text) const;
  // A plain line in the log.
  void log_line(std::string_view text) const;
  // Message, "Error" box, end of the run.
  [[noreturn]] void error(std::string_view text) const;
  // Message and end of the run without a box.
  [[noreturn]] void error_no_box(std::string_view text) const;
  // The boxes in order, then the end of the run; list_message: the first
  // text also goes to the message list and the log.
  [[noreturn]] void end_with_boxes(const std::vector<std::string>& boxes, bool list_message) const;

 private:
  common::SHELLGLOBALS* shell_;
  std::vector<std::string>* list_;
};

}  // namespace tarvo::model
