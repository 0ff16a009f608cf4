#pragma once
// Start-up inputs of a model run: everything read once before the passes.
// Members are grouped by the input that fills them; tables are sized to the
// run's own data and grown as read.

namespace tarvo::model {

struct StartupInputs {
};

}  // namespace tarvo::model
