// The parameter-file reader shared by the menu and the editor.
#pragma once

#include "common/parmfile/code_tables.h"
#include "common/parmfile/feed_keys.h"
#include "common/parmfile/key_table.h"
#include "common/parmfile/parameter_set.h"
#include "common/parmfile/read_parameter_file.h"
#include "common/parmfile/reader_messages.h"
#include "common/parmfile/rvalidate.h"
#include "common/parmfile/text_fields.h"
#include "common/parmfile/validation.h"
