/*
 * Defines Document's copy constructor and copy assignment as plain memberwise copies.
 */
#include "doc/document.h"

namespace calvera::doc {

Document::Document(const Document& other) = default;
Document& Document::operator=(const Document& other) = default;

}
