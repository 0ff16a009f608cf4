// The quoted-CSV field readers in one include.
#pragma once

#include "common/csv/field_locate.h"
#include "common/csv/field_text.h"
#include "common/csv/number_convert.h"
#include "common/csv/read_field.h"
