#pragma once

// Every field table of the model, for code that walks records of any kind: the tests of the
// records and of their JSON form. Other code includes the one beside each header it needs.

#include "doc/content_control_fields.h"
#include "doc/document_fields.h"
#include "doc/edit/fragment_blocks_fields.h"
#include "doc/inline_object_fields.h"
#include "doc/lists/numbering_fields.h"
#include "doc/math_fields.h"
#include "doc/paragraph_fields.h"
#include "doc/props/prop_types_fields.h"
#include "doc/props/props_fields.h"
#include "doc/props/resolved_fields.h"
#include "doc/props/table_props_fields.h"
#include "doc/review_fields.h"
#include "doc/section_fields.h"
#include "doc/styles/style_fields.h"
#include "doc/styles/style_sheet_fields.h"
#include "doc/styles/table_style_fields.h"
#include "doc/table_fields.h"
