#pragma once

// Puts the proofing module's paragraph pass behind layout's paragraph checker, so that laid-out
// paragraphs carry the marks of their misspelt words. Layout sits below the proofing services'
// users and cannot reach them itself.

namespace calvera::engine {

// Idempotent; every session calls it when it is made.
void install_spelling_checker();

}
