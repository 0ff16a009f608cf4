// The quoted-CSV field readers in one include.
#pragma once

#include "pathbuilder/csv/field_locate.h"
#include "pathbuilder/csv/field_text.h"
#include "pathbuilder/csv/number_convert.h"
#include "pathbuilder/csv/read_field.h"
