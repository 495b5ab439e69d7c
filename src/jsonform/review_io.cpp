/*
 * Instantiates the JSON form of review comments and revisions, with the containers that hold them,
 * and defines entry points for a single comment or revision.
 */
#include "doc/review_fields.h"
#include "jsonform/document_instances.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Comment)
CALVERA_JSONFORM_INSTANTIATE(doc::Revision)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::Revision>)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::CommentMap>)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<std::vector<doc::Revision>>)
CALVERA_JSONFORM_ENTRY_POINTS(doc::Comment, comment)
CALVERA_JSONFORM_ENTRY_POINTS(doc::Revision, revision)
