// The parameter-file reader shared by the menu and the editor.
#pragma once

#include "mainmenu/parmfile/code_tables.h"
#include "mainmenu/parmfile/feed_keys.h"
#include "mainmenu/parmfile/key_table.h"
#include "mainmenu/parmfile/parameter_set.h"
#include "mainmenu/parmfile/read_parameter_file.h"
#include "mainmenu/parmfile/reader_messages.h"
#include "mainmenu/parmfile/rvalidate.h"
#include "mainmenu/parmfile/text_fields.h"
#include "mainmenu/parmfile/validation.h"
