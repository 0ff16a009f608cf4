// The census extraction checks its labels and prefix with the shared rule.
#pragma once

#include "common/file_name_part.h"

namespace censusflow {

using common::file_name_part_problem;

}  // namespace censusflow
