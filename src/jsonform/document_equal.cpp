#include "jsonform/document_json.h"

#include "doc/document.h"

// Apart from the readers and writers: comparing two documents builds the equality and the copy of
// every record of the model, which doubled the cost of compiling the file that reads them.

namespace calvera::jsonform {

namespace {

bool same_bytes(const base::Bytes& a, const base::Bytes& b)
{
    if (a == b)
        return true;
    const bool a_empty = !a || a->empty();
    const bool b_empty = !b || b->empty();
    if (a_empty || b_empty)
        return a_empty && b_empty;
    return *a == *b;
}

bool same_media(const doc::MediaMap& a, const doc::MediaMap& b)
{
    if (a.size() != b.size())
        return false;
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || !same_bytes(ia->second, ib->second))
            return false;
    }
    return true;
}

}

bool documents_equal(const doc::Document& a, const doc::Document& b)
{
    if (!same_media(*a.media, *b.media) || !same_media(*a.passthrough, *b.passthrough))
        return false;
    // Every other member compares by value; the media were compared above.
    doc::Document a_rest = a;
    doc::Document b_rest = b;
    a_rest.media = base::Cow<doc::MediaMap>();
    a_rest.passthrough = base::Cow<doc::MediaMap>();
    b_rest.media = base::Cow<doc::MediaMap>();
    b_rest.passthrough = base::Cow<doc::MediaMap>();
    return a_rest == b_rest;
}

}
