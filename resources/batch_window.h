// The window every batch program shows: template 101.
#pragma once

#include "platform/ui.h"

namespace resources {

inline constexpr int kBatchWindowId = 101;
inline constexpr int kBatchOk = 1;
inline constexpr int kBatchCancel = 2;
inline constexpr int kBatchParmButton = 1004;
inline constexpr int kBatchFileField = 1006;
inline constexpr int kBatchMessageList = 1028;

const platform::ui::DialogTemplate& batch_window();

}  // namespace resources
