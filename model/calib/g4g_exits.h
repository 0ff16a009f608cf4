// The two guards of the group-for-group key store, shared by every place
// that stores a combination: each ends the program with its "Error" box.
#pragma once

#include <string>

namespace tarvo::model {

class RunMessages;

// The box text when the store is full; it names the store's limit.
std::string g4g_limit_text();

// A combination to store before the store was made: the program ends with
// the box alone (no message-list line).
[[noreturn]] void end_g4g_store_unallocated(const RunMessages& say);
// A new combination with the store full: the program ends.
[[noreturn]] void end_g4g_store_full(const RunMessages& say);

}  // namespace tarvo::model
