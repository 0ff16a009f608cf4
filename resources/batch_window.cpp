/*
 * Builds the fixed template of the batch window on the first call and returns the same constant
 * object from then on.
 */
#include "resources/batch_window.h"

namespace resources {

using platform::ui::ControlKind;
using platform::ui::ControlTemplate;
using platform::ui::DialogTemplate;

// The template is a function-local static, so the reference stays valid while the program runs
// normally.
const DialogTemplate& batch_window() {
  // OK starts hidden and disabled, and the parameter button starts visible but disabled, so both
  // must be enabled before they can be pressed. The picture and the frame share id -1 and cannot
  // be told apart by id.
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = kBatchWindowId;
    d.caption = "";  // each program sets its title at start
    d.font = "MS Sans Serif";
    d.font_points = 8;
    d.cx = 554;
    d.cy = 310;
    //            id                 kind                         text                     x    y    cx   cy  visible enabled styles
    d.controls = {
        ControlTemplate{kBatchOk, ControlKind::DefPushButton, "OK", 119, 285, 85, 14, false, false, {}},
        ControlTemplate{kBatchCancel, ControlKind::PushButton, "Cancel", 234, 285, 85, 14, true, true, {}},
        ControlTemplate{-1, ControlKind::Picture, "", 14, 19, 15, 13, true, true, {}},
        ControlTemplate{kBatchParmButton, ControlKind::PushButton, "Select Parameter File", 22, 14, 91, 16,
                        true, false, {}},
        ControlTemplate{kBatchFileField, ControlKind::Edit, "", 118, 15, 368, 13, true, true, {"hscroll"}},
        ControlTemplate{-1, ControlKind::GroupBox, "Messages", 21, 39, 512, 236, true, true, {}},
        ControlTemplate{kBatchMessageList, ControlKind::ListBox, "", 29, 52, 492, 214, true, true,
                        {"sorted", "notify", "nointegralheight"}},
    };
    return d;
  }();
  return t;
}

}  // namespace resources
