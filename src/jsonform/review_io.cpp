#include "doc/document.h"
#include "doc/review.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Comment)
CALVERA_JSONFORM_INSTANTIATE(doc::Revision)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::Revision>)
CALVERA_JSONFORM_INSTANTIATE(doc::Source)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::Source>)
CALVERA_JSONFORM_INSTANTIATE(doc::CustomProp)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::CustomProp>)
CALVERA_JSONFORM_INSTANTIATE(doc::CoreProps)
