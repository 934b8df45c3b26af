#pragma once
// The compiled-in images (":/brevinor/..."). They live in a static library,
// whose resource object the linker would drop unless something refers to it:
// the program and the tests call this before they use a resource path.

namespace quarvel {

// Safe to call more than once and from any thread.
void initResources();

} // namespace quarvel
